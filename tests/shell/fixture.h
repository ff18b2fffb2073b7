// Start folders for the frame tests: param.ini, DATA/ptrsfrt.dbf, and the
// helpers to read what a run left.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/xbase/table.h"

namespace zdtest {

namespace fs = std::filesystem;

inline fs::path makeTempDir(const char* stem) {
    std::string tmpl = std::string("/tmp/") + stem + "_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp");
    return fs::path(buf.data());
}

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Account {
    bool actif;
    std::string site;
    std::string compte;
};

// DATA/ptrsfrt.dbf with the account fields the start-up reads.
inline void writePtrsfrt(const fs::path& start, const std::vector<Account>& accounts) {
    fs::create_directories(start / "DATA");
    std::string path = (start / "DATA" / "ptrsfrt.dbf").string();
    using xbase::Type;
    xbase::Table::create(path, {{"ACTIF", Type::Logical, 1, 0},
                                {"ANNONCEUR", Type::Character, 30, 0},
                                {"SITE", Type::Character, 60, 0},
                                {"COMPTE", Type::Character, 30, 0},
                                {"PASSE", Type::Character, 30, 0}});
    auto t = xbase::Table::open(path, true);
    for (const Account& a : accounts) {
        t->appendRecord({xbase::Value::logical(a.actif), xbase::Value::text("Portail"),
                         xbase::Value::text(a.site), xbase::Value::text(a.compte),
                         xbase::Value::text("")});
    }
    t->close();
}

// A start folder that passes every check up to the screen gate.
inline void writeInstallation(const fs::path& start) {
    writeFile(start / "param.ini", "[SITE]\r\n");
    writePtrsfrt(start, {{true, "ftp.portail.test", "agence"}});
}

inline std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.push_back(fs::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zdtest
