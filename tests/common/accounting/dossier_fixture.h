// A hosting product's dossier in a fresh temporary folder for the
// accounting classes: tables written with our engine, folders named in
// Windows form as the products hold them, scripted boxes, and the globals,
// settings and work areas put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace comptatest {

using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

inline Value d(int y, int m, int j) {
    return Value::dateYmd(y, m, j);
}
inline Value t(const std::string& s) {
    return Value::text(s);
}
inline Value n(double v) {
    return Value::number(v, 12, 2);
}
inline Value l(bool b) {
    return Value::logical(b);
}

struct Tag {
    std::string name;
    std::string key;
};

class Dossier : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd-compta-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        saved = zd::globals();
        savedSettings = xbase::settings();
        xbase::workAreas().closeAll();
        xbase::setPathMapper([](std::string_view p) {
            if (!p.empty() && p[0] == '/') return std::string(p);
            return plat::winpath::mapper().toHost(p);
        });
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        xbase::setPathMapper(nullptr);
        xbase::settings() = savedSettings;
        zd::globals() = saved;
        std::filesystem::remove_all(dir);
    }

    // Windows form of a folder below the temporary one, with its final
    // backslash; the folder is created.
    std::string folder(const std::string& sub = {}) const {
        auto p = sub.empty() ? dir : dir / sub;
        std::filesystem::create_directories(p);
        auto w = plat::winpath::mapper().fromHost(p.string());
        return (w ? *w : p.string()) + "\\";
    }
    std::filesystem::path host(const std::string& sub) const { return dir / sub; }

    // sub/name.dbf with these rows and tags; closed again.
    void table(const std::string& sub, const std::string& name, const std::vector<FieldDef>& fields,
               const std::vector<std::vector<Value>>& rows, const std::vector<Tag>& tags = {}) {
        folder(sub);
        const std::string path = (host(sub) / (name + ".dbf")).string();
        xbase::Table::create(path, fields);
        {
            auto tb = xbase::Table::open(path, xbase::Table::OpenOptions{true, false, true});
            for (auto& r : rows) tb->appendRecord(r);
            tb->close();
        }
        if (tags.empty()) return;
        xbase::UseOptions o;
        o.alias = "FIXTURE";
        o.exclusive = true;
        o.area = xbase::kFreeArea;
        xbase::workAreas().use(path, o);
        for (auto& tag : tags) xbase::indexOn({tag.name, tag.key, "", false, false}, "FIXTURE");
        xbase::workAreas().close("FIXTURE");
    }

    void file(const std::string& sub, const std::string& name, const std::string& bytes) {
        folder(sub);
        std::ofstream(host(sub) / name, std::ios::binary) << bytes;
    }

    // Every visible row of an open alias in its current order: the fields
    // trimmed on the right and joined by "/".
    static std::vector<std::string> rows(std::string_view alias,
                                         const std::vector<std::string>& fields) {
        std::vector<std::string> out;
        xbase::Cursor& c = xbase::workAreas().cursor(alias);
        for (c.goTop(); !c.eof(); c.skip()) {
            std::string line;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) line += "/";
                Value v = c.get(fields[i]);
                line += std::string(xbase::trimRight(xbase::displayText(v)));
            }
            out.push_back(line);
        }
        return out;
    }

    std::filesystem::path dir;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scopedBoxes{boxes};

  private:
    zd::Globals saved;
    xbase::Settings savedSettings;
};

}  // namespace comptatest
