/*
 * Holds the process-wide state the targets share: the table of registered targets, one temporary
 * folder and the engine's open files and caches. Registration objects fill the table during static
 * initialisation. A target then builds names with path(), puts its input there with writeFile(),
 * and drops what the engine kept with forgetEngineState().
 */
#include "fuzz/support.h"

#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/xbase/fileio.h"
#include "platform/xbase/index.h"
#include "platform/xbase/workarea.h"
#include "tests/support/gui_application.h"

namespace zdfuzz {

namespace {

// A function-local static, so the map exists for the first Registration, whichever source file is
// initialised first.
std::map<std::string, Target>& table() {
    static std::map<std::string, Target> t;
    return t;
}

struct Folder {
    std::string path;
    Folder() {
        char tmpl[] = "/tmp/zd_fuzz_XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
        path = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        // With the error_code overload a failed removal at exit throws nothing out of the
        // destructor.
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

Registration::Registration(const char* name, Target target) {
    table()[name] = target;
}

const std::map<std::string, Target>& targets() {
    return table();
}

const std::string& workFolder() {
    static Folder f;
    return f.path;
}

std::string path(std::string_view name) {
    return workFolder() + "/" + std::string(name);
}

void writeFile(const std::string& p, std::string_view b) {
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + p);
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

void forgetEngineState() {
    xbase::workAreas().closeAll();
    xbase::closeKeptFiles();
    xbase::clearIndexCache();
}

void ensureGui() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    zdtest::ensureGuiApplication();
}

}  // namespace zdfuzz
