// Helpers shared by the engine's tests: a temporary folder, field
// definitions, a child process, the number of a thrown engine error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/xbase/error.h"
#include "platform/xbase/table.h"

namespace xbasetest {

// A folder under /tmp, removed with everything in it.
struct TempDir {
    std::string path;
    TempDir() {
        char t[] = "/tmp/zdxbaseXXXXXX";
        path = ::mkdtemp(t);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline xbase::FieldDef fd(const char* name, xbase::Type t, int w = 0, int d = 0,
                          bool nullable = false) {
    xbase::FieldDef f;
    f.name = name;
    f.type = t;
    f.width = w;
    f.decimals = d;
    f.nullable = nullable;
    return f;
}

// Runs body in a child process; its exit status: 0 done, 1 an error.
inline int inChild(const std::function<void()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        try {
            body();
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// The number of the engine error f throws, 0 when it throws none.
template <class F>
int errorNumber(F&& f) {
    try {
        f();
    } catch (const xbase::Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace xbasetest
