// A start folder mapped as K:\AGENCE\ with the application's tables in
// DATA, built with their tags, for the tests of the mirrors, the Velcomira
// import and the data revision.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/index.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/tables.h"

namespace zdtest {

namespace fs = std::filesystem;

class StartFolder {
  public:
    StartFolder() {
        std::string tmpl = "/tmp/zd_srcA_XXXXXX";
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        root_ = tmpl;
        fs::create_directories(start() / "DATA");
        plat::winpath::mapper().addRoot("K:", root_.string());
        saved_ = zd::globals();
        zd::globals().gcrepexec = "K:\\AGENCE\\";
        zd::globals().gcinifile = "param.ini";
        settings_ = xbase::settings();
    }
    ~StartFolder() {
        xbase::workAreas().closeAll();
        xbase::settings() = settings_;
        zd::globals() = saved_;
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    fs::path start() const { return root_ / "AGENCE"; }
    fs::path data(const std::string& table) const { return start() / "DATA" / (table + ".dbf"); }

    // A table with the fields given and the tags (name, key), filled.
    void table(const std::string& name, const std::vector<xbase::FieldDef>& fields,
               const std::vector<std::pair<std::string, std::string>>& tags,
               const std::vector<std::vector<xbase::Value>>& rows, const fs::path& at = {}) {
        std::string path = (at.empty() ? data(name) : at).string();
        fs::create_directories(fs::path(path).parent_path());
        xbase::Table::create(path, fields);
        auto t = xbase::Table::open(path, true);
        for (const auto& r : rows) t->appendRecord(r);
        if (!tags.empty()) {
            auto ix = xbase::Indexes::openStructural(*t, path);
            for (const auto& [tag, key] : tags) ix->createTag({tag, key, "", false, false});
            ix->flush();
        }
        t->close();
    }
    // The application's own layout of the table, with its tags.
    void appTable(const std::string& name,
                  const std::vector<std::vector<xbase::Value>>& rows = {}) {
        const zd::TableLayout* l = zd::applicationLayout(name);
        if (!l) throw std::runtime_error("no layout " + name);
        std::vector<std::pair<std::string, std::string>> tags;
        for (const auto& t : l->tags) tags.emplace_back(t.name, t.expression);
        table(name, l->fields, tags, rows);
    }

    // Every record (deleted ones too, marked "*"), fields trimmed and
    // joined by "|".
    std::vector<std::string> rows(const std::string& name) const {
        auto t = xbase::Table::open(data(name).string(), false);
        bool saved = xbase::settings().deleted;
        xbase::settings().deleted = false;
        std::vector<std::string> out;
        for (t->goTop(); !t->eof(); t->skip()) out.push_back(rowText(*t));
        xbase::settings().deleted = saved;
        t->close();
        return out;
    }
    static std::string rowText(const xbase::Cursor& c) {
        std::string s = c.deleted() ? "*" : "";
        for (int i = 0; i < int(c.fields().size()); ++i) {
            if (i) s += "|";
            xbase::Value v = c.get(i);
            switch (v.type()) {
                case xbase::Type::Logical:
                    s += v.boolean() ? "T" : "F";
                    break;
                case xbase::Type::Date:
                    s += v.dtos();
                    break;
                case xbase::Type::Numeric:
                case xbase::Type::Float: {
                    std::string n = std::to_string(v.num());
                    n.erase(n.find_last_not_of('0') + 1);
                    if (!n.empty() && n.back() == '.') n.pop_back();
                    s += n;
                    break;
                }
                default: {
                    std::string t = v.str();
                    t.erase(t.find_last_not_of(' ') + 1);
                    s += t;
                }
            }
        }
        return s;
    }

    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const fs::path& p, const std::string& bytes) const {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Every file under the start folder with its bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(start()))
            if (e.is_regular_file()) out[fs::relative(e.path(), start()).string()] = read(e.path());
        return out;
    }

  private:
    fs::path root_;
    zd::Globals saved_;
    xbase::Settings settings_;
};

inline xbase::Value C(const std::string& s) {
    return xbase::Value::text(s);
}
inline xbase::Value N(double v) {
    return xbase::Value::number(v);
}
inline xbase::Value L(bool b) {
    return xbase::Value::logical(b);
}

}  // namespace zdtest
