// A program folder in a fresh temporary directory for the preparation
// tests: DATA tables and source packages written with our engine, the
// globals pointing at them, the current folder inside, everything closed
// and removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "export/prtrlog.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace exporttest {

using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

inline FieldDef C(const char* n, int w) {
    return {n, Type::Character, w, 0};
}
inline FieldDef N(const char* n, int w, int d = 0) {
    return {n, Type::Numeric, w, d};
}
inline FieldDef F(const char* n, int w, int d) {
    return {n, Type::Float, w, d};
}
inline FieldDef L(const char* n) {
    return {n, Type::Logical, 1, 0};
}
inline FieldDef D(const char* n) {
    return {n, Type::Date, 8, 0};
}
inline FieldDef M(const char* n) {
    return {n, Type::Memo, 4, 0};
}
inline Value T(std::string s) {
    return Value::text(std::move(s));
}
inline Value Nb(double v) {
    return Value::number(v);
}
inline Value B(bool b) {
    return Value::logical(b);
}

struct Tag {
    std::string name;
    std::string key;
};

class ProgramFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd-export-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(dir / "log");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        saved = zd::globals();
        savedSettings = xbase::settings();
        zd::globals().gcrepexec = windows(dir) + "\\";
        zd::etatRun() = zd::EtatRun{};
        // Tables are named in Windows form, as the data hold them.
        xbase::setPathMapper([](std::string_view p) {
            if (!p.empty() && p[0] == '/') return std::string(p);
            return plat::winpath::mapper().toHost(p);
        });
    }

    void TearDown() override {
        std::tm t{};
        zd::fermerPrTrLog(t);
        xbase::workAreas().closeAll();
        xbase::setPathMapper(nullptr);
        xbase::expressionCache().clear();
        xbase::settings() = savedSettings;
        zd::globals() = saved;
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }

    // Windows form of a host path (the default map gives Z: to "/").
    static std::string windows(const std::filesystem::path& p) {
        auto w = plat::winpath::mapper().fromHost(p.string());
        return w ? *w : p.string();
    }

    // Creates folder/name.dbf with these rows and tags (written to its
    // .cdx), then closes it.
    void table(const std::filesystem::path& folder, const std::string& name,
               const std::vector<FieldDef>& fields, const std::vector<std::vector<Value>>& rows,
               const std::vector<Tag>& tags = {}, const std::vector<int>& deleted = {}) {
        std::filesystem::create_directories(folder);
        std::string path = (folder / (name + ".dbf")).string();
        xbase::Table::create(path, fields);
        auto t = xbase::Table::open(path, xbase::Table::OpenOptions{true, false, true});
        for (auto& r : rows) t->appendRecord(r);
        for (int d : deleted) {
            t->go(d);
            t->remove();
        }
        t->close();
        t.reset();
        if (tags.empty()) return;
        xbase::UseOptions o;
        o.alias = "FIXTURE";
        o.exclusive = true;
        o.area = xbase::kFreeArea;
        xbase::workAreas().use(windows(folder / (name + ".dbf")), o);
        for (auto& tag : tags) {
            xbase::TagSpec s;
            s.name = tag.name;
            s.keyExpr = tag.key;
            xbase::indexOn(s, "FIXTURE");
        }
        xbase::workAreas().close("FIXTURE");
    }

    void data(const std::string& name, const std::vector<FieldDef>& fields,
              const std::vector<std::vector<Value>>& rows, const std::vector<Tag>& tags = {},
              const std::vector<int>& deleted = {}) {
        table(dir / "data", name, fields, rows, tags, deleted);
    }

    std::string read(const std::filesystem::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Every row of an open alias, the given fields trimmed on the right and
    // joined by "/".
    static std::vector<std::string> rowsOf(const std::string& alias,
                                           const std::vector<std::string>& fields) {
        std::vector<std::string> out;
        xbase::Cursor& c = xbase::workAreas().cursor(alias);
        for (c.goTop(); !c.eof(); c.skip()) {
            std::string r;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) r += "/";
                r += std::string(xbase::trimRight(c.get(fields[i]).str()));
            }
            out.push_back(r);
        }
        return out;
    }

    std::filesystem::path dir;
    std::filesystem::path previous;
    zd::Globals saved;
    xbase::Settings savedSettings;
};

}  // namespace exporttest
