// A machine for the preparation tests: drive C: mapped to a temporary
// folder, the program folder C:\ZELBOR\ with its DATA tables, and helpers
// that write the packages' tables and files.
#pragma once

#include <gtest/gtest.h>
#include <utime.h>

#include <QApplication>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/tables.h"
#include "support/qt_environment.h"

namespace preptest {

namespace fs = std::filesystem;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

inline FieldDef C(const char* n, int w) {
    return {n, Type::Character, w, 0};
}
inline FieldDef N(const char* n, int w, int d = 0) {
    return {n, Type::Numeric, w, d};
}
inline FieldDef L(const char* n) {
    return {n, Type::Logical, 1, 0};
}
inline FieldDef D(const char* n) {
    return {n, Type::Date, 8, 0};
}
inline FieldDef M(const char* n) {
    return {n, Type::Memo, 10, 0};
}

// One widget application for the whole test program, made before any test
// runs (image and window tests share the executable).
class AppEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        zdtest::application();
    }
};
inline const bool kAppEnvironment = (::testing::AddGlobalTestEnvironment(new AppEnvironment), true);

class Machine : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_prep_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "c" / "ZELBOR" / "DATA");
        plat::winpath::mapper().addRoot("C:", (root_ / "c").string());
        plat::winpath::mapper().setStartFolder("C:\\ZELBOR\\");
        zd::globals() = zd::Globals();
        zd::globals().gcrepexec = "C:\\ZELBOR\\";
        zd::globals().grepetat = "C:\\ZELBOR\\Etats\\";
        boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
        scope_ = std::make_unique<plat::ui::ScopedBoxes>(boxes_);
        zd::ErrorHandler::remove();
        xbase::setPathMapper([](std::string_view p) {
            if (!p.empty() && p[0] == '/') return std::string(p);
            return plat::winpath::mapper().toHost(p);
        });
        for (const char* t : {"prp", "psr", "ptr", "plsbi", "bralvelc"}) makeTable(t);
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        xbase::setPathMapper(nullptr);
        scope_.reset();
        fs::remove_all(root_);
    }

    fs::path host(const std::string& windows) const {
        std::string rest = windows.substr(3);
        for (char& c : rest)
            if (c == '\\') c = '/';
        return root_ / "c" / rest;
    }
    void file(const std::string& windows, const std::string& bytes) {
        fs::path p = host(windows);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Sets a file's last-write time to noon of that local day.
    void stamp(const std::string& windows, int y, int m, int d) {
        std::tm tm{};
        tm.tm_year = y - 1900, tm.tm_mon = m - 1, tm.tm_mday = d, tm.tm_hour = 12;
        tm.tm_isdst = -1;
        utimbuf b{std::mktime(&tm), std::mktime(&tm)};
        ASSERT_EQ(utime(host(windows).c_str(), &b), 0);
    }
    std::string read(const std::string& windows) const {
        std::ifstream in(host(windows), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& windows) const { return fs::exists(host(windows)); }

    // A table at a Windows path with rows and tags (key expressions).
    void dbf(const std::string& windows, const std::vector<FieldDef>& fields,
             const std::vector<std::vector<Value>>& rows = {},
             const std::vector<std::pair<std::string, std::string>>& tags = {}) {
        fs::path p = host(windows);
        fs::create_directories(p.parent_path());
        xbase::Table::create(p.string(), fields);
        xbase::UseOptions o;
        o.alias = "FIXTURE";
        o.exclusive = true;
        o.area = xbase::kFreeArea;
        xbase::WorkAreas& w = xbase::workAreas();
        w.use(p.string(), o);
        for (const auto& r : rows) w.cursor("FIXTURE").appendRecord(r);
        for (const auto& [name, expr] : tags) xbase::indexOn({name, expr, ""}, "FIXTURE");
        w.close("FIXTURE");
    }
    std::string data(const std::string& name) const { return "C:\\ZELBOR\\DATA\\" + name + ".dbf"; }
    void makeTable(const char* name, const std::vector<std::vector<Value>>& rows = {}) {
        const zd::TableLayout* l = zd::applicationLayout(name);
        std::vector<std::pair<std::string, std::string>> tags;
        for (const auto& t : l->tags) tags.push_back({t.name, t.expression});
        dbf(data(name), l->fields, rows, tags);
    }
    void prp(const std::string& source, const std::string& type, const std::string& dossier,
             const std::string& rep) {
        append("prp", {Value::text(source), Value::text(type), Value::text(dossier),
                       Value::logical(true), Value::text(rep)});
    }
    void append(const std::string& table, const std::vector<Value>& row) {
        xbase::WorkAreas& w = xbase::workAreas();
        w.close(table);
        xbase::UseOptions o;
        o.alias = "FIXTURE";
        o.exclusive = true;
        o.area = xbase::kFreeArea;
        w.use(data(table), o);
        w.cursor("FIXTURE").appendRecord(row);
        w.close("FIXTURE");
    }
    // A register row with the slot-1 mode.
    void listing(const std::string& source, const std::string& mand, const std::string& num, int br,
                 int a2 = 0) {
        append("plsbi", {Value::text(source), Value::text(mand), Value::text(num), Value::text(num),
                         Value::number(br), Value::number(a2)});
    }
    // Rows of a table as trimmed texts of the named fields, physical order.
    std::vector<std::vector<std::string>> rows(const std::string& windows,
                                               const std::vector<std::string>& fields) {
        auto t = xbase::Table::open(host(windows).string());
        std::vector<std::vector<std::string>> out;
        for (t->goTop(); !t->eof(); t->skip()) {
            std::vector<std::string> r;
            for (const auto& f : fields) {
                Value v = t->get(f);
                r.push_back(v.isText()                  ? std::string(xbase::trimRight(v.str()))
                            : v.type() == Type::Logical ? (v.boolean() ? "T" : "F")
                                                        : std::to_string((long long)v.num()));
            }
            out.push_back(r);
        }
        return out;
    }

    fs::path root_;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes_;
    std::unique_ptr<plat::ui::ScopedBoxes> scope_;
};

}  // namespace preptest
