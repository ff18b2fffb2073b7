// A machine for the linking tests: drive C: mapped to a temporary folder,
// the start folder C:\ZELBOR\ with its DATA tables ptr, prp and psr, a
// registry file of its own, scripted boxes and the linking's hooks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/data/globals.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/tables.h"
#include "shell/sources/liaison.h"
#include "shell/sources/mem_writer.h"

namespace liaisontest {

namespace fs = std::filesystem;
using xbase::Type;
using xbase::Value;

// Defaulted equality compares every field, including the letter case of rep, so a test can check a
// whole table against one list of rows.
struct PrpLine {
    std::string source, type, dossier;
    bool actif;
    std::string rep;
    bool operator==(const PrpLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PrpLine& r) {
    return os << r.source << "|" << r.type << "|" << r.dossier << "|" << (r.actif ? "T" : "F")
              << "|" << r.rep;
}

// The linking works on process-wide state: path mapper, globals, work areas and environment
// variables. SetUp therefore puts it in a known condition before each test.
class Machine : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's, so the template has to be a writable array
        // and root_ is taken from it only after the call.
        char tmpl[] = "/tmp/zd_liaison_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "c" / "ZELBOR" / "DATA");
        setenv("ZD_REGISTRY_FILE", (root_ / "registre.json").c_str(), 1);
        plat::winpath::mapper().addRoot("C:", (root_ / "c").string());
        plat::winpath::mapper().setStartFolder("C:\\ZELBOR\\");
        // Starting from a default object keeps a value set by one test from reaching the next.
        zd::globals() = zd::Globals();
        zd::globals().gcrepexec = "C:\\ZELBOR\\";
        zd::globals().gcrepfesric = "C:\\FESRIC\\LOCATION\\DATA\\";
        zd::globals().grepuser = "C:\\PROFIL\\";
        // The box script is shared between scope_ and the test, which goes on queuing answers and
        // reading what was shown.
        boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
        scope_ = std::make_unique<plat::ui::ScopedBoxes>(boxes_);
        liaisonHooks_ = zd::LiaisonHooks{};
        liaisonHooks_.dulvaren = [this] {
            ++registrations_;
            return 0L;
        };
        makeTable("ptr");
        makeTable("prp");
        makeTable("psr");
        // These are the only psr rows; other codes used by the tests, such as 002 or 010, have
        // none.
        appendRows("psr", {{Value::text("001"), Value::text("Bralune")},
                           {Value::text("005"), Value::text("Dorsemi 3")},
                           {Value::text("004"), Value::text("Location")}});
    }
    void TearDown() override {
        // Tables are closed before the folder that holds them is deleted.
        xbase::workAreas().closeAll();
        scope_.reset();
        unsetenv("ZD_REGISTRY_FILE");
        fs::remove_all(root_);
    }

    // Host path of a Windows path under C:.
    fs::path host(const std::string& windows) const {
        // Drops the three characters of "C:\", so C:\ZELBOR\DATA becomes root_/c/ZELBOR/DATA.
        // Letter case is kept, which matters on a case-sensitive host.
        std::string rest = windows.substr(3);
        for (char& c : rest)
            if (c == '\\') c = '/';
        return root_ / "c" / rest;
    }
    void file(const std::string& windows, const std::string& bytes = "x") {
        fs::path p = host(windows);
        fs::create_directories(p.parent_path());
        // An existing file is replaced, which tests use to change a settings file between two
        // runs. Binary mode keeps line ends as given.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string read(const std::string& windows) const {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(host(windows), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void mem(const std::string& windows,
             const std::vector<std::pair<std::string, std::string>>& texts) {
        file(windows, memfixture::texts(texts));
    }
    // A DBF of a package (lists of character and logical fields).
    void dbf(const std::string& windows, const std::vector<xbase::FieldDef>& fields,
             const std::vector<std::vector<Value>>& rows = {}) {
        fs::path p = host(windows);
        fs::create_directories(p.parent_path());
        xbase::Table::create(p.string(), fields);
        // Opened exclusively to add the rows and closed at once, so that the linking can open the
        // table itself.
        auto t = xbase::Table::open(p.string(), true);
        for (const auto& r : rows) t->appendRecord(r);
        t->close();
    }
    void emptyTable(const std::string& folder, const char* name) {
        // The name is appended directly, so folder must end with a backslash. The single field is
        // arbitrary: the tests that use it need a table that opens, not its content.
        dbf(folder + name + ".dbf", {{"REF", Type::Character, 10, 0}});
    }
    // The shipped table with its index tags.
    void makeTable(const char* name) {
        // The result is dereferenced at once, so name must be one that has an application layout.
        const zd::TableLayout& layout = *zd::applicationLayout(name);
        std::string path =
            (root_ / "c" / "ZELBOR" / "DATA" / (std::string(name) + ".dbf")).string();
        zd::createFromLayout(path, layout);
        auto& w = xbase::workAreas();
        xbase::UseOptions o;
        // A separate alias in a free area keeps this work apart from the names ptr, prp and psr,
        // and lets the area be closed by name afterwards.
        o.alias = "FIXTAGS";
        o.area = xbase::kFreeArea;
        o.exclusive = true;
        w.use(path, o);
        for (const zd::TagSpec& t : layout.tags)
            xbase::indexOn({t.name, t.expression, "", false, false}, "FIXTAGS");
        xbase::indexesOf("FIXTAGS")->flush();
        w.close("FIXTAGS");
    }
    // Values are matched to fields by position, so each row follows the field order of the layout.
    // The open is exclusive: close the table elsewhere first.
    void appendRows(const char* name, const std::vector<std::vector<Value>>& rows) {
        auto t = xbase::Table::open(
            (root_ / "c" / "ZELBOR" / "DATA" / (std::string(name) + ".dbf")).string(), true);
        for (const auto& r : rows) t->appendRecord(r);
        t->close();
    }
    // {"V", "001"} becomes the row V, "Type V", 001. Rows are added to those already there.
    void types(const std::vector<std::pair<std::string, std::string>>& codeAndSource) {
        std::vector<std::vector<Value>> rows;
        for (const auto& [code, source] : codeAndSource)
            rows.push_back({Value::text(code), Value::text("Type " + code), Value::text(source)});
        appendRows("ptr", rows);
    }
    void addPrp(const PrpLine& r) {
        appendRows("prp", {{Value::text(r.source), Value::text(r.type), Value::text(r.dossier),
                            Value::logical(r.actif), Value::text(r.rep)}});
    }
    // prp as it stands, in physical order (closed first so the file is read).
    std::vector<PrpLine> prp() {
        xbase::workAreas().close("prp");
        auto t = xbase::Table::open((root_ / "c" / "ZELBOR" / "DATA" / "prp.dbf").string());
        std::vector<PrpLine> out;
        for (t->goTop(); !t->eof(); t->skip()) {
            auto trimmed = [&](const char* f) {
                // Character fields are padded with blanks to their width; without the trim "001"
                // would not equal the expected value.
                return std::string(xbase::trimRight(t->get(f).str()));
            };
            out.push_back({trimmed("source"), trimmed("type"), trimmed("dossier"),
                           t->get("actif").boolean(), trimmed("rep")});
        }
        return out;
    }
    // Covers message boxes only. Choosers and bells are in shown(), so an index in one list does
    // not fit the other.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : boxes_->messages()) out.push_back(m.text);
        return out;
    }
    int bells() const {
        int n = 0;
        for (const auto& s : boxes_->shown())
            if (s.kind == plat::ui::ScriptedBoxes::Kind::Bell) ++n;
        return n;
    }

    fs::path root_;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes_;
    std::unique_ptr<plat::ui::ScopedBoxes> scope_;
    int registrations_ = 0;
    // The linking's neighbours: none but a counted registration unless a
    // test gives them.
    zd::LiaisonHooks liaisonHooks_;
};

}  // namespace liaisontest
