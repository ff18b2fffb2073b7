#include "shell/kit/gsele.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"

namespace {

namespace fs = std::filesystem;
using xbase::Value;

class GseleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_gsele_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        saved_ = zd::globals();
        // The program's folder spells its data folder in capitals.
        fs::create_directories(dir_ / "DATA");
        fs::create_directories(dir_ / "ovrin");
        plat::winpath::mapper().startIn(dir_.string());
        zd::globals().gcrepexec = plat::winpath::mapper().startFolder();
        // Codes in reverse physical order, so the tag's order shows.
        table(dir_ / "DATA" / "ptr.dbf", {"V", "L", "A"});
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        zd::globals() = saved_;
        fs::remove_all(dir_);
    }

    // The fixture table open exclusively under FIXTURE.
    static xbase::Cursor& fixture(const fs::path& path) {
        xbase::UseOptions o;
        o.alias = "FIXTURE";
        o.area = xbase::kFreeArea;
        o.exclusive = true;
        return *xbase::workAreas().use(path.string(), o).cursor;
    }

    // A table of one field "code", with a tag "code" on it.
    static void table(const fs::path& path, const std::vector<std::string>& codes) {
        xbase::Table::create(path.string(), {{"CODE", xbase::Type::Character, 1, 0},
                                             {"REP", xbase::Type::Character, 60, 0}});
        xbase::Cursor& f = fixture(path);
        for (const std::string& c : codes) f.appendRecord({Value::text(c)});
        xbase::indexOn({"code", "code", ""}, "FIXTURE");
        xbase::workAreas().close("FIXTURE");
    }

    // prp with the given key and folder rows (key in the "code" field).
    void prp(const std::vector<std::pair<std::string, std::string>>& rows) {
        xbase::Table::create((dir_ / "DATA" / "prp.dbf").string(),
                             {{"SOURCE", xbase::Type::Character, 3, 0},
                              {"TYPE", xbase::Type::Character, 1, 0},
                              {"DOSSIER", xbase::Type::Character, 4, 0},
                              {"REP", xbase::Type::Character, 200, 0}});
        xbase::Cursor& f = fixture(dir_ / "DATA" / "prp.dbf");
        for (const auto& [key, rep] : rows)
            f.appendRecord({Value::text(key.substr(0, 3)), Value::text(key.substr(3, 1)),
                            Value::text(key.substr(4)), Value::text(rep)});
        xbase::indexOn({"code", "source+type+dossier", ""}, "FIXTURE");
        xbase::workAreas().close("FIXTURE");
    }

    static std::vector<std::string> walk(xbase::Cursor& c) {
        std::vector<std::string> out;
        for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.get("code").str());
        return out;
    }

    fs::path dir_;
    zd::Globals saved_;
};

TEST_F(GseleTest, OpensSharedUnderItsNameSelectsAndSetsTheOrder) {
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkArea& a = zd::gsele(" ptr ", "code");
    EXPECT_EQ(a.alias, "PTR");
    EXPECT_EQ(w.alias(), "PTR");
    EXPECT_FALSE(a.table->exclusive());
    // Shared: another program may open it too.
    EXPECT_NO_THROW(xbase::Table::open((dir_ / "DATA" / "ptr.dbf").string()));
    EXPECT_EQ(walk(*a.cursor), (std::vector<std::string>{"A", "L", "V"}));

    // Open already: selected again, order and record left as they were.
    a.cursor->go(2);
    w.select(0);
    zd::gsele("ptr");
    EXPECT_EQ(w.alias(), "PTR");
    EXPECT_EQ(w.recno(), 2);
    EXPECT_EQ(xbase::orderName("ptr"), "CODE");

    // Orders written in digits are index numbers; "0" is physical order.
    zd::gsele("ptr", "0");
    EXPECT_EQ(xbase::orderName("ptr"), "");
    EXPECT_EQ(walk(*a.cursor), (std::vector<std::string>{"V", "L", "A"}));
    zd::gsele("ptr", "1");
    EXPECT_EQ(xbase::orderName("ptr"), "CODE");
}

TEST_F(GseleTest, MissingTableAndUnknownTagRaise) {
    try {
        zd::gsele("absente");
        FAIL() << "no error";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::kFileNotFound);
    }
    EXPECT_EQ(xbase::workAreas().areaOf("absente"), 0);
    EXPECT_THROW(zd::gsele("ptr", "inconnu"), xbase::Error);
}

TEST_F(GseleTest, GcloseClosesAndSelectsTheFormerAliasAgain) {
    xbase::WorkAreas& w = xbase::workAreas();
    table(dir_ / "DATA" / "psr.dbf", {"1"});
    zd::gsele("psr");
    zd::gsele("ptr");
    w.select("psr");
    zd::gclose("ptr");
    EXPECT_EQ(w.areaOf("ptr"), 0);
    EXPECT_EQ(w.alias(), "PSR");
    zd::gclose("pas_ouverte");  // nothing open under it: no error
    EXPECT_EQ(w.alias(), "PSR");
    // Closing the current table leaves no alias to go back to.
    zd::gclose("psr");
    EXPECT_EQ(w.alias(), "");
}

TEST_F(GseleTest, GseleelTakesTheFirst002DataFolderElseTheCurrentOne) {
    xbase::WorkAreas& w = xbase::workAreas();
    table(dir_ / "ovrin" / "evb.dbf", {"M"});
    table(dir_ / "evb.dbf", {"X"});
    const std::string ovrin = plat::winpath::fromHost((dir_ / "ovrin").string()).value();
    // The folder is written without its final backslash.
    prp({{"001D", "C:\\AILLEURS\\"}, {"002D", ovrin}, {"002DZZ", "C:\\AUTRE\\"}});
    xbase::settings().exact = true;
    w.select(0);
    xbase::WorkArea& a = zd::gseleel("evb", "code");
    EXPECT_EQ(walk(*a.cursor), (std::vector<std::string>{"M"}));
    EXPECT_EQ(w.alias(), "EVB");
    EXPECT_TRUE(xbase::settings().exact);  // the search leaves the setting as it was
    xbase::settings().exact = false;

    // No source-002 row: the current folder.
    zd::gclose("evb");
    zd::gclose("prp");
    prp({{"001D", "C:\\AILLEURS\\"}});
    EXPECT_EQ(walk(*zd::gseleel("evb").cursor), (std::vector<std::string>{"X"}));
}

}  // namespace
