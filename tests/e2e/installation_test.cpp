// End to end: an installation with sources 001 (xBase tables), 009 (the
// Velcomira export) and 010 (registry, kprofile.ini, hklot) goes through the
// real start sequence: settings, linking, then the main window's first
// activation, which runs the intake. The register must come out as the
// intake promises, and a second start must leave every file as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "common/data/globals.h"
#include "platform/registry/store.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/frmkdprcpl.h"
#include "shell/hostwindow.h"
#include "shell/kit/erreur.h"
#include "shell/kit/tables.h"
#include "shell/sources/intake.h"
#include "shell/sources/liaison.h"
#include "shell/sources/pssource.h"
#include "shell/startup.h"
#include "shell/startup_hooks.h"
#include "shell/startup_tables.h"
#include "tests/e2e/start_support.h"
#include "tests/support/qt_environment.h"

namespace {

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so the pointer is never deleted here.
[[maybe_unused]] ::testing::Environment* const kQtEnv =
    ::testing::AddGlobalTestEnvironment(new zdtest::QtEnvironment("test_e2e"));

namespace fs = std::filesystem;
using xbase::Type;
using xbase::Value;

// One record of the register in the form the tests compare: text fields trimmed, the date as a day
// number with 0 for an empty one. The defaulted equality covers every member, so a member added
// here takes part in all comparisons.
struct Row {
    std::string source, mandataire, numero, numk;
    int br, a2;
    bool f, aTr, aSup;
    int dt;
    bool operator==(const Row&) const = default;
};
// Lets GoogleTest print a readable row when two registers differ; it finds the operator through
// the namespace of Row.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.source << "|" << r.mandataire << "|" << r.numero << "|" << r.numk
              << " br=" << r.br << " a2=" << r.a2 << " f=" << r.f << " aTr=" << r.aTr
              << " aSup=" << r.aSup << " dt=" << r.dt;
}

// Reads bytes without newline translation, since the result is compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folders on the way and replaces any former content. The temporary stream is closed
// at the end of the statement, so the file is complete on return.
void put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Writes a memory-variable file: for each variable a 32-byte header, then the value and its
// closing zero, and one end mark after the last. The name starts the header and must stay shorter
// than 11 characters, or it would run into the type byte.
std::string mem(const std::vector<std::pair<std::string, std::string>>& vars) {
    std::string out;
    for (const auto& [name, value] : vars) {
        std::string h(32, '\0');
        std::copy(name.begin(), name.end(), h.begin());
        h[11] = static_cast<char>('C' | 0x80);
        // The length counts the closing zero: "000001" is stored as 7. It has to fit in one byte
        // here, so values must stay short.
        h[16] = static_cast<char>(value.size() + 1);
        out += h + value + '\0';
    }
    return out + '\x1A';
}

// Builds a whole installation in a temporary folder: the program's folder under app, and the
// sources' data under c, which plays the C: drive. Scripted boxes answer in place of the user, so
// an unexpected question can be detected from the recorded messages.
class Installation : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char tmpl[] = "/tmp/zd_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        app_ = root_ / "app";
        c_ = root_ / "c";
        // Set before build, which already writes to the registry store. Registry and configuration
        // then live in the test's folder and go away with it.
        setenv("ZD_REGISTRY_FILE", (root_ / "registre.json").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
        previous_ = plat::ui::setBoxes(boxes_);
        // Windows-form table paths (bdsele's) meet the disk through the
        // drive map, as in the program; host paths pass as they are.
        xbase::setPathMapper([](std::string_view p) {
            // A colon in second place or a double backslash in front marks a Windows path:
            // "C:\\BRALUNE\\DATA\\" is mapped, while "/tmp/x" is returned unchanged.
            bool windows = (p.size() > 1 && p[1] == ':') || p.substr(0, 2) == "\\\\";
            return windows ? plat::winpath::mapper().toHost(p) : std::string(p);
        });
        // Comes last because it creates tables and registry values, which need the path mapper and
        // the registry file chosen above.
        build();
    }
    void TearDown() override {
        // The tables are closed before their paths lose the mapper and before the folder is
        // removed.
        xbase::workAreas().closeAll();
        xbase::setPathMapper(nullptr);
        zd::ErrorHandler::remove();
        zd::ErrorHandler::setCancelAction({});
        plat::ui::setBoxes(previous_);
        unsetenv("ZD_REGISTRY_FILE");
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
    }

    // Creates a table with its rows and tags, replacing one of the same name. The former index and
    // memo files go first: they belong to the old table and must not be found beside the new one.
    void table(const fs::path& path, const std::vector<xbase::FieldDef>& fields,
               const std::vector<std::vector<Value>>& rows, const std::vector<zd::TagSpec>& tags) {
        fs::create_directories(path.parent_path());
        fs::remove(fs::path(path).replace_extension(".cdx"));
        fs::remove(fs::path(path).replace_extension(".fpt"));
        xbase::Table::create(path.string(), fields);
        xbase::UseOptions o;
        o.alias = "E2E";
        o.exclusive = true;
        // Any free work area will do, since the table is reached by its alias E2E. The alias is
        // released at the end, so calls can follow one another.
        o.area = xbase::kFreeArea;
        xbase::workAreas().use(path.string(), o);
        for (const auto& r : rows) xbase::workAreas().cursor("E2E").appendRecord(r);
        // The tags are built once the rows are in, so each index covers all of them.
        for (const auto& t : tags) xbase::indexOn({t.name, t.expression, "", false, false}, "E2E");
        xbase::workAreas().close("E2E");
    }
    // Uses the program's own layout, so fields and tags are those the program expects; the name
    // must be one that applicationLayout knows. Without rows the table is left empty, which also
    // clears what the demo tool had put there.
    void appTable(const char* name, const std::vector<std::vector<Value>>& rows = {}) {
        const zd::TableLayout* l = zd::applicationLayout(name);
        table(app_ / "DATA" / (std::string(name) + ".dbf"), l->fields, rows, l->tags);
    }
    // The values follow the field order of the register layout. The flag f goes into three logical
    // fields together, and a dt of 0 is an empty date, so a plain listing needs only its key and
    // its two modes.
    static std::vector<Value> reg(const char* s, const char* m, const char* n, const char* k,
                                  int br, int a2, bool f = false, int dt = 0) {
        return {Value::text(s),        Value::text(m),    Value::text(n),    Value::text(k),
                Value::number(br),     Value::number(a2), Value::number(0),  Value::number(0),
                Value::number(0),      Value::logical(f), Value::logical(f), Value::logical(f),
                Value::logical(false), Value::date(dt)};
    }

    // The application tables this fixture does not fill itself come from the
    // demo tool, which writes every one of them with its tags.
    void applicationTables() {
        fs::path base = root_ / "base";
        std::string command =
            std::string(ZD_MAKE_DEMO) + " --out " + base.string() + " > /dev/null";
        // A failure here leaves this helper only, not the test that called it.
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::path from = base / "Zelbor" / "Diffusion";
        fs::create_directories(app_ / "DATA");
        for (const auto& e : fs::directory_iterator(from / "DATA"))
            fs::copy(e.path(), app_ / "DATA" / e.path().filename());
        fs::copy(from / "stru", app_ / "stru", fs::copy_options::recursive);
        fs::create_directories(app_ / "Etats");
        // Only the copied tables and structures are kept; the demo tool's own tree is not part of
        // the installation under test.
        fs::remove_all(base);
    }

    void build() {
        // Has to come first: fs::copy refuses to overwrite an existing file, and the calls below
        // replace some of the copied tables with the test's own.
        applicationTables();
        // The target is relative to the program's folder, so C: leads to the fixture's c folder
        // beside app.
        put(app_ / "lecteurs.ini", "C:=../c\r\n");
        put(app_ / "param.ini", "[SITE]\r\nFiltreAg=O\r\n[QUILVANA]\r\nDateVente=O\r\n");
        // Each line gives a type code, its label and the source that feeds it. Sales and seasonal
        // rentals come from 001 and rentals from 009, so the rental that 001 also holds must not
        // be taken from there.
        put(app_ / "ptr.ini",
            plat::text::cp("V,Vente,001\r\nL,Location,009\r\nS,Location saisonnière,001\r\n"
                           "A,Vente VEK,010\r\n"));
        // A real date on a listing that is about to become unavailable: the expected row has 0
        // there, which shows that the intake cleared it.
        sold_ = xbase::julianFromYmd(2024, 2, 1);
        appTable("plsbi", {reg("001", "000001", "V1", "", 3, 1),  // seen again: modes kept
                           reg("001", "000001", "V3", "", 3, 2, true, sold_),  // turned RET
                           reg("001", "000001", "GONE", "", 3, 0),             // vanished
                           reg("001", "000002", "V9", "", 2, 0),               // other agency
                           reg("004", "GS", "   12", "", 2, 0),     // source no type names
                           reg("009", "000009", "5555", "", 3, 0),  // vanished from the export
                           reg("010", "SS", "", "000012000030008", 3, 2)});  // sold lot: stays
        appTable("ptr");
        appTable("prp");
        appTable("psr", {{Value::text("001"), Value::text("Bralune")},
                         {Value::text("009"), Value::text("Velcomira")},
                         {Value::text("010"), Value::text("Quilvana 6")}});
        appTable("pst");
        appTable("bralvelc");
        table(app_ / "DATA" / "ptrsfrt.dbf",
              {{"ACTIF", Type::Logical, 1, 0},
               {"ANNONCEUR", Type::Character, 30, 0},
               {"SITE", Type::Character, 60, 0},
               {"COMPTE", Type::Character, 30, 0},
               {"PASSE", Type::Character, 30, 0}},
              {{Value::logical(true), Value::text("Portail"), Value::text("127.0.0.1"),
                Value::text("agence"), Value::text("")}},
              {});

        // 001: the Bralune package.
        put(c_ / "bralune" / "ereph.mem",
            mem({{"rep_data", "C:\\BRALUNE\\DATA\\"}, {"rep_phot", "C:\\BRALUNE\\PHOTO\\"}}));
        // Names the agency's own dossier. Listings filed under 000002 belong to another one and
        // are expected to stay out, both those already in the register and those in the package.
        put(c_ / "bralune" / "DATA" / "gwdoss.mem", mem({{"doss_code", "000001"}}));
        // One listing in the field order of the table below: type, dossier, number, progress code.
        // The type is converted because of its accented letters.
        auto e = [](const char* tt, const char* m, const char* n, const char* a) {
            return std::vector<Value>{Value::text(plat::text::cp(tt)), Value::text(m),
                                      Value::text(n), Value::text(a)};
        };
        table(
            c_ / "bralune" / "DATA" / "ebien.dbf",
            {{"TYPE_TRANS", Type::Character, 25, 0},
             {"MANDATAIRE", Type::Character, 6, 0},
             {"NUMERO", Type::Character, 8, 0},
             {"AVANCEMNT", Type::Character, 3, 0}},
            {e("Vente", "000001", "V1", ""), e("Vente", "000001", "V2", ""),
             e("vente", "000001", "V3", "RET"), e("Location saisonnière", "000001", "S1", ""),
             e("Vente", "000002", "V9", ""), e("Location", "000001", "L1", "")},  // L is fed by 009
            {{"mandataire", "mandataire+numero"}});
        fs::create_directories(c_ / "bralune" / "PHOTO");

        // 009: the export in the folder the linking defaults to; the first
        // character of a line is skipped.
        put(c_ / "BRALUNE.INT" / "bralune.txt",
            "*VE1001|AG|l|a|Mme Roux|0|650.00|\r\n*VE1002|AG|l|x|M. "
            "Girard|0|500|\r\n*VE1003|AG|v|m|M. Morel|250000|0|\r\n");

        // 010: profile folder in the registry, kprofile.ini, hklot.
        auto& st = plat::registry::store();
        st.createKey(plat::registry::Root::CurrentUser, "Software\\Zelbor\\quilvana");
        // First link of a chain: this value gives the profile folder, kprofile.ini in that folder
        // gives the data folder, and hklot.dbf is read there. A path changed in one place has to
        // be changed in the next.
        st.setValue(plat::registry::Root::CurrentUser, "Software\\Zelbor\\quilvana", "Repprofile",
                    {plat::registry::Type::String, "C:\\QUILVANA\\PROFIL\\", 0});
        put(c_ / "QUILVANA" / "PROFIL" / "kprofile.ini",
            "[System]\r\ngrepquilvana=C:\\QUILVANA\\DATA\\\r\n");
        // The register key joins the three fields padded with zeros to their widths of 6, 5 and 4.
        // Building 12, local 3, lot 7 gives 000012 00003 0007, written without spaces. The lot
        // that has a departure date is the sold one.
        table(c_ / "QUILVANA" / "DATA" / "hklot.dbf",
              {{"LT_DDEP", Type::Date, 8, 0},
               {"LT_IMM", Type::Character, 6, 0},
               {"LT_LOCAL", Type::Character, 5, 0},
               {"LT_LOT", Type::Character, 4, 0}},
              {{Value::date(0), Value::text("12"), Value::text("3"), Value::text("7")},
               {Value::dateYmd(2024, 1, 5), Value::text("12"), Value::text("3"), Value::text("8")},
               {Value::date(0), Value::text("4"), Value::text("10"), Value::text("21")}},
              {{"LT_LOT", "lt_lot"}});
    }

    // The program's hooks, with the linking bound where the program binds
    // it (its step of the start sequence).

    // One run of the program: the start sequence with the program's hooks,
    // the main window's first activation in place of its event loop.
    zd::StartOutcome start() {
        zd::StartHooks hooks = e2e::programHooks();
        hooks.runMainWindow = [this] {
            zd::FrmKdPrcplHooks h;
            h.pentree = [] { zd::pentree(); };
            // Counted rather than failed on the spot, so the test can state that the window was
            // not needed. The counter keeps growing over successive starts of the same fixture.
            h.pssource = [this] { ++setups_; };
            // Drives the window's logic class directly, so no widget and no event loop are needed
            // for the activation.
            zd::FrmKdPrcplLogique window(h);
            window.activation();
            window.activation();  // activated again: nothing runs twice
        };
        return e2e::start(app_, root_, hooks);
    }

    std::vector<Row> registerRows(int64_t* physical) {
        // Closes whatever the program left open, so that the register is read from complete files.
        xbase::workAreas().closeAll();
        auto t = xbase::Table::open((app_ / "DATA" / "plsbi.dbf").string());
        *physical = t->recordCount();
        std::vector<Row> out;
        // Makes deleted records visible to the loop. With the setting on they would be skipped,
        // and a row that was only marked as deleted would go unnoticed. It is switched back on
        // after the loop.
        xbase::settings().deleted = false;
        for (t->goTop(); !t->eof(); t->skip()) {
            auto s = [&](const char* f) { return std::string(xbase::trimRight(t->get(f).str())); };
            Row r{s("source"),
                  s("mandataire"),
                  s("numero"),
                  s("numk"),
                  int(t->get("tr_able_br").num()),
                  int(t->get("tr_able_a2").num()),
                  t->get("tr_able_f").boolean(),
                  t->get("a_tr_f").boolean(),
                  t->get("a_sup_f").boolean(),
                  t->get("dt_tr_f").julian()};
            // The prefix makes a deleted record differ from every expected row, so it shows up in
            // the comparison instead of passing for a live one.
            if (t->deleted()) r.source = "DELETED " + r.source;
            out.push_back(r);
        }
        xbase::settings().deleted = true;
        // Sorted by the full key, because the order of the records on disk is not part of what is
        // promised.
        std::sort(out.begin(), out.end(), [](const Row& a, const Row& b) {
            return std::tie(a.source, a.mandataire, a.numero, a.numk) <
                   std::tie(b.source, b.mandataire, b.numero, b.numk);
        });
        return out;
    }

    // Snapshot of what a second start must not touch: the register with its index, and the three
    // settings files.
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> out;
        for (const char* f :
             {"DATA/plsbi.dbf", "DATA/plsbi.cdx", "ptr.ini", "prp.ini", "param.ini"})
            out[f] = slurp(app_ / f);
        return out;
    }

    fs::path root_, app_, c_;
    int sold_ = 0;
    int setups_ = 0;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes_;
    std::shared_ptr<plat::ui::Boxes> previous_;
};

TEST_F(Installation, StartLinksAndFillsTheRegisterThenASecondStartChangesNothing) {
    ASSERT_EQ(start(), zd::StartOutcome::Ran);
    // The text after the stream operator is evaluated only when the check fails, so front() is
    // never called on an empty list.
    EXPECT_TRUE(boxes_->messages().empty()) << boxes_->messages().front().text;
    EXPECT_EQ(setups_, 0) << "types have sources: no set-up window";

    int64_t physical = 0;
    std::vector<Row> expected = {
        {"001", "000001", "S1", "", 2, 0, false, false, false, 0},  // new: default mode
        {"001", "000001", "V1", "", 3, 1, false, false, false, 0},  // modes kept
        {"001", "000001", "V2", "", 2, 0, false, false, false, 0},
        {"001", "000001", "V3", "", 0, 2, false, false, true, 0},  // RET: slot 1 reset, flags reset
        {"009", "000009", "1001", "", 2, 0, false, false, false, 0},
        {"010", "SS", "", "000004000100021", 1, 0, false, false, false, 0},  // zero-padded numk
        {"010", "SS", "", "000012000030007", 1, 0, false, false, false, 0},
        {"010", "SS", "", "000012000030008", 3, 2, false, false, false, 0},  // sold, row kept
    };
    // Of the seven seeded rows, GONE, V9, the 004 row and 5555 must have left the register, while
    // V1, V3 and the sold lot stay. V1 keeps modes 3 and 1, whereas the new V2 starts with 2 and
    // 0.
    EXPECT_EQ(registerRows(&physical), expected);
    // The physical count includes records that are only marked as deleted, so 8 here means that
    // the table was really compacted.
    EXPECT_EQ(physical, static_cast<int64_t>(expected.size())) << "no deleted rows left";
    // The linking must have written the data folder found through the registry and kprofile.ini.
    EXPECT_NE(slurp(app_ / "prp.ini").find("010,D,SS,O,C:\\QUILVANA\\DATA\\"), std::string::npos);

    // registerRows has closed every table by now, so the bytes read here are the final ones of the
    // first start.
    auto first = files();
    ASSERT_EQ(start(), zd::StartOutcome::Ran);
    auto second = files();
    for (const auto& [name, bytes] : first)
        EXPECT_TRUE(second[name] == bytes) << name << " changed";
}

// No transaction type has a source yet: the intake finds nothing, then the
// set-up window is opened; choosing a source there links and takes in the
// listings.
TEST_F(Installation, FirstRunWithoutSourcesGoesThroughTheSetUpWindow) {
    // The same types as in the fixture, with the source left empty on each line.
    put(app_ / "ptr.ini",
        plat::text::cp("V,Vente,\r\nL,Location,\r\nS,Location saisonnière,\r\nA,Vente VEK,\r\n"));
    // Offers source 001 for sales, the pair that the set-up chooses further down.
    appTable("pst", {{Value::text("V"), Value::text("001")}});
    appTable("prbbral");
    appTable("prbbralg");
    appTable("prbbralcomp");
    appTable("prbbralcompg");
    // Exactly one answer is prepared, for the one message that the test expects.
    boxes_->answer(plat::ui::Ok);  // the missing-source message
    zd::StartHooks hooks = e2e::programHooks();
    std::vector<std::string> order;
    hooks.runMainWindow = [&] {
        zd::FrmKdPrcplHooks h;
        h.pentree = [&] {
            order.push_back("pentree");
            // The hook notes its turn and then runs the real intake, so the recorded order comes
            // from work really done.
            zd::pentree();
        };
        h.pssource = [&] {
            order.push_back("pssource");
            zd::SourcesSetup setup;
            setup.open();
            // Checked before anything is chosen, while no type has a source yet.
            EXPECT_FALSE(setup.cancelEnabled());
            setup.choose("V", "001");
            EXPECT_TRUE(setup.ok());
        };
        zd::FrmKdPrcplLogique window(h);
        window.activation();
    };
    ASSERT_EQ(e2e::start(app_, root_, hooks), zd::StartOutcome::Ran);
    // The intake hook appears once, before the set-up: the listings found afterwards were not
    // brought in through a second call to it.
    EXPECT_EQ(order, (std::vector<std::string>{"pentree", "pssource"}));
    ASSERT_EQ(boxes_->messages().size(), 1u);
    EXPECT_EQ(boxes_->messages()[0].text, zd::messageSourcesManquantes());
    int64_t physical = 0;
    std::vector<Row> rows = registerRows(&physical);
    // The first intake, with no source named, emptied the register; the
    // listings come back with their defaults (V3 is unavailable).
    std::vector<Row> expected = {{"001", "000001", "V1", "", 2, 0, false, false, false, 0},
                                 {"001", "000001", "V2", "", 2, 0, false, false, false, 0},
                                 {"001", "000001", "V3", "", 0, 0, false, false, false, 0}};
    // V1 returns with modes 2 and 0 instead of its former 3 and 1, because its old row had gone.
    // The rentals are absent, since only sales were given a source.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(physical, 3);
    EXPECT_NE(slurp(app_ / "ptr.ini").find("V,Vente,001"), std::string::npos);
}

// A damaged register: the intake's error goes to the handler and, after OK,
// the main window stays in its event loop and its buttons work; an error
// inside any button's treatment is taken back the same way. Nothing crosses
// the event loop (runFrmkdprcpl would throw).
TEST_F(Installation, AfterOkOnAnErrorTheMainWindowStaysAndItsButtonsWork) {
    // The length has to be given: built from the literal alone, the string would stop at its first
    // zero byte.
    put(app_ / "DATA" / "plsbi.dbf", std::string("\x03\x7a\x01\x01\x05\0\0\0\x41", 9));
    fs::remove(app_ / "DATA" / "plsbi.cdx");
    // More answers than the test counts on, since the number of error boxes for each treatment is
    // not fixed. Only their growth is checked at the end.
    for (int i = 0; i < 40; ++i) boxes_->answer(plat::ui::Ok);
    // Counts the error boxes among all recorded messages by their title, so other messages do not
    // disturb the figures.
    auto errorBoxes = [this] {
        int n = 0;
        for (const auto& m : boxes_->messages())
            if (m.title == "Information utilisateur") ++n;
        return n;
    };
    std::vector<std::string> ran;
    std::vector<int> errorsAfter;
    bool stillOpen = true;
    zd::StartHooks hooks = e2e::programHooks();
    hooks.runMainWindow = [&] {
        // Starts from the program's real hooks and replaces four of them, so the intake that meets
        // the damaged register is the real one.
        zd::FrmKdPrcplHooks h = zd::mainWindowHooks();
        h.pssource = [&] { ran.push_back("pssource"); };
        // The capture copies the real hook before the assignment replaces it. Calling h.pssel from
        // inside would call this lambda again without end.
        h.pssel = [&, real = h.pssel] {
            ran.push_back("pssel");
            real();  // the real selection, on the damaged register
        };
        h.ptransf = [&] {
            ran.push_back("ptransf");
            // This treatment fails with the shell's own error and the next one with a table error,
            // so both exception types have to be caught at the button.
            throw zd::ShellError(zd::kErreurSansNumero, "transfert");
        };
        h.psparam = [&] {
            ran.push_back("psparam");
            throw xbase::Error(xbase::kFileNotFound, "Fichier inexistant", "x.dbf");
        };
        QMainWindow host;
        int step = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // A window opened by a treatment would block the test, as nobody is there to close it.
            // It is closed first, and the next button waits for a later tick.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
                return;
            }
            zd::FrmKdPrcpl* w = zd::goapp();
            // Nothing is clicked until the window exists and mlwarn() is true; earlier ticks leave
            // the counters alone.
            if (!w || !w->mlwarn()) return;
            // Once false it stays false, so a window that disappeared for a single tick is still
            // reported at the end.
            stillOpen = stillOpen && host.centralWidget() == w && host.isVisible();
            // Taken before each click: entry 0 holds the errors of the activation, and entry 1
            // those present once the first button has been handled.
            errorsAfter.push_back(errorBoxes());
            zd::VcxImgBtn* buttons[] = {w->btnsele(), w->vcximgbtn2(), w->vcximgbtn3(),
                                        w->btnsele(), w->vcximgbtn4()};
            // The step moves on before the click runs, so a tick arriving during the treatment
            // cannot press the same button again.
            if (step < 5) buttons[step++]->cmdStd()->click();
        });
        // Started before runFrmkdprcpl, which holds the thread in its event loop; the timer is
        // what drives the test from inside.
        poll.start(10);
        zd::runFrmkdprcpl(&host, h);
    };
    ASSERT_EQ(e2e::start(app_, root_, hooks), zd::StartOutcome::Ran);
    // Five buttons are clicked and four entries expected: the selection runs a second time after
    // two failed treatments, and the last button records nothing.
    EXPECT_EQ(ran, (std::vector<std::string>{"pssel", "ptransf", "psparam", "pssel"}));
    EXPECT_TRUE(stillOpen);
    // Stops the test here if there are too few entries, because the lines below read indexes 0 to
    // 4.
    ASSERT_GE(errorsAfter.size(), 5u);
    // The intake's error came first; then one at least for each button.
    EXPECT_GE(errorsAfter[0], 1);
    // Strict growth from one entry to the next means that each of the first four clicks showed at
    // least one error box of its own.
    for (size_t i = 1; i < 5; ++i) EXPECT_GT(errorsAfter[i], errorsAfter[i - 1]) << i;
    EXPECT_NE(slurp(app_ / "error.log").find("frmkdprcpl"), std::string::npos);
}

}  // namespace

namespace {

// The demo installation that the run command opens: it starts without a
// question, links its Bralune package and takes in its listings.
TEST(DemoInstallation, StartsAndTakesInTheAgencysListings) {
    char tmpl[] = "/tmp/zd_e2e_demo_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path root = tmpl;
    // The start-up's registry key goes to a store of the test, never to the
    // user's own; the folder goes even when an assertion stops the test.
    struct Cleanup {
        fs::path root;
        // The object is declared before the boxes and the tables, so it is destroyed after them
        // and the folder is removed once they are released.
        ~Cleanup() {
            unsetenv("ZD_REGISTRY_FILE");
            unsetenv("XDG_CONFIG_HOME");
            fs::remove_all(root);
        }
    } cleanup{root};
    setenv("ZD_REGISTRY_FILE", (root / "registre.json").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    std::string command = std::string(ZD_MAKE_DEMO) + " --out " + (root / "demo").string() +
                          " --resources " + ZD_SOURCE_DIR +
                          "/resources --ftp-port 2121 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::path start = root / "demo" / "Zelbor" / "Diffusion";
    // Checks what the demo tool wrote before starting, so that an incomplete demo is not mistaken
    // for a fault of the start.
    ASSERT_TRUE(fs::exists(start / "DATA" / "ptrsfrt.dbf"));
    ASSERT_TRUE(fs::exists(root / "demo" / "VekCommun" / "Image"));

    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scope(boxes);
    // The same rule as in the fixture, repeated because this test does not use it.
    xbase::setPathMapper([](std::string_view p) {
        bool windows = (p.size() > 1 && p[1] == ':') || p.substr(0, 2) == "\\\\";
        return windows ? plat::winpath::mapper().toHost(p) : std::string(p);
    });
    zd::StartHooks hooks = e2e::programHooks();
    int setups = 0;
    hooks.runMainWindow = [&] {
        zd::FrmKdPrcplHooks h;
        h.pentree = [] { zd::pentree(); };
        h.pssource = [&] { ++setups; };
        // A temporary window logic, activated once: the first activation is what takes the
        // listings in.
        zd::FrmKdPrcplLogique(h).activation();
    };
    EXPECT_EQ(e2e::start(start, root, hooks), zd::StartOutcome::Ran);
    // No answer was prepared, and none must have been needed.
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_EQ(setups, 0);

    // Every listing of the agency's own dossier, none of the other one;
    // the withdrawn and sold ones with slot 1 off.
    std::map<std::string, bool> unavailable;
    // Bralune (001) feeds the sales and rentals, Ovrin (002) the seasonal
    // rentals.
    std::map<std::string, std::string> sourceOf;
    // Builds the expected register straight from the two packages' tables, independently of the
    // intake. The maps are keyed by listing number alone, so the count check below relies on
    // numbers that are not shared between the packages.
    for (auto [package, source] : {std::pair{"bralune", "001"}, std::pair{"ovrin5", "002"}}) {
        auto e =
            xbase::Table::open((root / "demo" / "c" / package / "DATA" / "ebien.dbf").string());
        for (e->goTop(); !e->eof(); e->skip()) {
            // Compared without trimming, since the dossier code is expected to fill its field.
            if (std::string(e->get("mandataire").str()) != "000001") continue;
            std::string a(xbase::trimRight(e->get("avancemnt").str()));
            std::string n(xbase::trimRight(e->get("numero").str()));
            // Any of these four progress codes makes a listing unavailable; another code, or none,
            // leaves it on offer.
            unavailable[n] = a == "COM" || a == "ACT" || a == "RET" || a == "EST";
            sourceOf[n] = source;
        }
    }
    // Without a listing from 002 the source comparison below would pass without having tested that
    // package.
    EXPECT_TRUE(std::any_of(sourceOf.begin(), sourceOf.end(), [](const auto& s) {
        return s.second == "002";
    })) << "the demo has seasonal rentals in Ovrin";
    auto p = xbase::Table::open((start / "DATA" / "plsbi.dbf").string());
    EXPECT_GE(p->recordCount(), 200);
    // Taken with the loop below, which requires a known number on every row, equal counts leave no
    // room for an extra listing. Records marked as deleted count too, so none may remain.
    EXPECT_EQ(p->recordCount(), static_cast<int64_t>(unavailable.size()));
    for (p->goTop(); !p->eof(); p->skip()) {
        std::string n(xbase::trimRight(p->get("numero").str()));
        // Must come before the lookups below, because operator[] on an unknown number would
        // quietly add an entry with default values.
        ASSERT_TRUE(unavailable.count(n)) << n;
        EXPECT_EQ(std::string(p->get("mandataire").str()), "000001");
        EXPECT_EQ(std::string(p->get("source").str()), sourceOf[n]) << n;
        // Slot 1 is 0 for an unavailable listing and 2, the default mode, for the others.
        EXPECT_EQ(p->get("tr_able_br").num(), unavailable[n] ? 0 : 2) << n;
    }
    p->close();
    xbase::workAreas().closeAll();
    // There is no fixture to do it here, so the mapper and the error handler are taken down by
    // hand and do not reach the next test.
    xbase::setPathMapper(nullptr);
    zd::ErrorHandler::remove();
    zd::ErrorHandler::setCancelAction({});
}

}  // namespace
