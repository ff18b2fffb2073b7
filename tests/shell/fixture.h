// Start folders for the frame tests: param.ini, DATA/ptrsfrt.dbf, the
// application tables the data revision and the linking read, a source
// package reached through lecteurs.ini, and the helpers to read what a run
// left.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/xbase/table.h"
#include "shell/kit/tables.h"
#include "tests/shell/sources/miroirs_fixture.h"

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

// The sale the agency package of the installation holds.
inline const char* kVenteNumero = "V1";

// One table of the application's layout, with its tags, at path.
inline void writeAppTable(const std::string& name, const fs::path& path,
                          const std::vector<std::vector<xbase::Value>>& rows = {}) {
    const zd::TableLayout* l = zd::applicationLayout(name);
    if (!l) throw std::runtime_error("no layout " + name);
    std::vector<std::pair<std::string, std::string>> tags;
    for (const auto& t : l->tags) tags.emplace_back(t.name, t.expression);
    StartFolder maker;
    maker.table(name, l->fields, tags, rows, path);
}

// DATA as the installation ships it: sales fed by the agency package (001),
// an empty register, the rubrics and their reference copy in stru. The
// package lives in "C:\BRALUNE\DATA\", which lecteurs.ini maps into the
// folder "c" of the start folder.
inline void writeApplicationTables(const fs::path& start) {
    using xbase::Type;
    using xbase::Value;
    auto data = [&](const std::string& t) { return start / "DATA" / (t + ".dbf"); };
    writeAppTable("ptr", data("ptr"), {{C("V"), C("Vente"), C("001")}});
    writeAppTable("psr", data("psr"), {{C("001"), C("Bralune")}});
    writeAppTable("pst", data("pst"), {{C("V"), C("001")}});
    writeAppTable("prp", data("prp"));
    writeAppTable("plsbi", data("plsbi"));
    writeAppTable("bralvelc", data("bralvelc"));
    const std::vector<Value> reference = {C("A"), C("V"), C("001"), C("reference"), C("C"), C(""),
                                          N(10),  N(0),   C("O"),   C("\"001\""),   L(true)};
    writeAppTable("prbbral", data("prbbral"));
    writeAppTable("prbbral", start / "stru" / "prbbral.dbf", {reference});
    StartFolder maker;
    maker.table("pobbral",
                {{"SOURCE", Type::Character, 3},
                 {"MANDATAIRE", Type::Character, 6},
                 {"NUMERO", Type::Character, 10},
                 {"MANQUE", Type::Character, 100}},
                {}, {}, data("pobbral"));
    writeFile(start / "lecteurs.ini", "C:=c\n");
    maker.table("ebien",
                {{"TYPE_TRANS", Type::Character, 20, 0},
                 {"MANDATAIRE", Type::Character, 6, 0},
                 {"NUMERO", Type::Character, 8, 0},
                 {"AVANCEMNT", Type::Character, 3, 0}},
                {}, {{C("Vente"), C("000001"), C(kVenteNumero), C("")}},
                start / "c" / "BRALUNE" / "DATA" / "ebien.dbf");
}

// A start folder that passes every check up to the screen gate, and runs
// the linking, the revision and the intake.
inline void writeInstallation(const fs::path& start) {
    writeFile(start / "param.ini", "[SITE]\r\n");
    writePtrsfrt(start, {{true, "ftp.portail.test", "agence"}});
    writeApplicationTables(start);
}

inline std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.push_back(fs::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zdtest
