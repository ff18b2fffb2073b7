#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "common/connectors/formulaires.h"
#include "common/connectors/vekmaileva.h"
#include "common/data/applicationhote.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "common/ui/modulecourrier.h"
#include "common/ui/vcxcmdmaileva.h"
#include "platform/text/case.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

using namespace zd;
using xbase::Type;
using xbase::Value;
namespace fs = std::filesystem;

namespace {

struct Fenetre : FenetreImpression {
    std::string name = "krelimp2";
    std::string convPv;
    // Recipients the window writes when asked to prepare: building, co-owner.
    std::vector<std::pair<std::string, std::string>> destinataires;
    bool selectionVide = false;
    std::vector<std::string> calls;
    std::string nom() const override { return name; }
    void ApercuImpression(const std::string& mode) override {
        calls.push_back("ApercuImpression " + mode);
        xbase::Cursor& c = xbase::workAreas().cursor("FicDestMaileva");
        for (const auto& [imm, cop] : destinataires)
            c.appendRecord({Value::text(imm), Value::text(cop), Value::text(""),
                            Value::text("Nom " + cop), Value::text(""), Value::text(""),
                            Value::text(""), Value::text(""), Value::text(""), Value::text(""),
                            Value::text(""), Value::text(imm)});
    }
    std::string ConvPv() const override { return convPv; }
    bool ktempcoproVide() const override { return selectionVide; }
    std::string titreMessages() const override { return "Convocations"; }
    void prTelvio(const std::string& mode, const Value&) override {
        calls.push_back("prTelvio " + mode);
    }
    void cacher() override { calls.push_back("cacher"); }
    void montrer() override { calls.push_back("montrer"); }
};

using Hote = zdtest::HoteTest;

struct MailevaFixture : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::TempDir dir;
    std::string previousStart = plat::winpath::mapper().startFolder();
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
    fs::path root, tmp, dossier;
    std::vector<std::string> launches;

    void SetUp() override {
        root = dir.path.toStdString();
        tmp = root / "tmp";
        dossier = root / "dossier";
        fs::create_directories(tmp);
        fs::create_directories(dossier);
        plat::winpath::mapper().startIn(root.string());
        xbase::setPathMapper([](std::string_view p) { return plat::winpath::toHost(p); });
        auto w = [](const fs::path& p) { return *plat::winpath::fromHost(p.string()); };
        Globals& g = globals();
        g.gsys2023 = w(tmp);
        g.grepdossier = w(dossier) + "\\";
        g.glogiciel = "K";
        g.gcarchive = "O";
        g.gcsql = "N";
        moduleCourrier().vek_maileva = [this](const std::string& p, const std::string& k,
                                              const std::string& f) {
            launches.push_back(p + "," + k + "," + f);
        };
        VcxCmdMaileva::identification = [] { return std::string(200, 'x') + "POSTE1 # marie  "; };
    }
    void TearDown() override {
        auto& w = xbase::workAreas();
        for (const char* a : {"FicDestMaileva", "FicCmdeTelvio", "kmaileva", "kCmdTelvio",
                              "kCptTelvio", "hkimm"})
            w.close(a);
        moduleCourrier() = {};
        xbase::setPathMapper(nullptr);
        if (!previousStart.empty()) plat::winpath::mapper().setStartFolder(previousStart);
    }
    std::set<std::string> filesIn(const fs::path& p) const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(p)) out.insert(e.path().filename().string());
        return out;
    }
    static std::vector<std::string> structure(const std::string& alias) {
        std::vector<std::string> out;
        for (const auto& f : xbase::workAreas().cursor(alias).fields())
            out.push_back(f.name + " " + char(f.type) + std::to_string(f.width));
        return out;
    }
    static std::vector<std::string> tags(const std::string& alias) {
        std::vector<std::string> out;
        for (int i = 1; i <= xbase::tagCount(alias); ++i)
            out.push_back(xbase::tagName(i, alias));
        return out;
    }
};

const std::vector<std::string> kDest = {
    "QP_IMM C6",      "QP_COP C6",      "QP_INDIV C6",    "QP_NOM C60",     "QP_FICPJ C200",
    "QP_NOMDEST C60", "QP_AD1DEST C38", "QP_AD2DEST C38", "QP_CPDEST C5",   "QP_VILDEST C38",
    "QP_PAYDEST C30", "IV_IMM C6",      "IV_COP C6",      "IV_NOM C60",     "IV_NOMDEST C60",
    "IV_AD1DEST C38", "IV_AD2DEST C38", "IV_CPDEST C5",   "IV_VILDEST C38", "IV_PAYDEST C30",
    "IV_NOCMDE C10",  "SELECTION L1",   "QP_PJS M4",      "QP_FC M4",       "QP_DATENV D8",
    "AT_NOCMDE N15",  "AT_ORDRE N5",    "AT_TYPDOC C25",  "AT_DIFFERE C1",  "AT_DATENV D8",
    "AT_USER C70",    "AT_IDDOC N15",   "AT_ETAT C1",     "AT_RECNO N12"};
const std::vector<std::string> kCmd = {
    "AT_NOCMDE N15",   "AT_IDCMDE N15",   "AT_DATNEW T8",    "AT_TYPCMDE C1", "AT_INITM C6",
    "AT_EMAILM C254",  "AT_INITA C6",     "AT_EMAILA C254",  "AT_DATIMAG T8", "AT_NBEX N3",
    "AT_NBP N3",       "AT_IMM C6",       "AT_TYPENV C1",    "AT_DLA D8",     "AT_CMT M4",
    "AT_NOMGAR C40",   "AT_PHONGAR C30",  "AT_MAILGAR C254", "AT_ADRGAR M4",  "AT_INFOGAR M4",
    "AT_DATGAR D8",    "AT_DEPSEUL C1",   "AT_DATREC T8",    "AT_DIFFERE C1", "AT_DATENV T8",
    "AT_USER C70",     "AT_ETAT C1",      "AT_COMPTE C100",  "AT_PAPIER C1",  "AT_TIMBRE C1"};
const std::vector<std::string> kDestTags = {"_CODE", "_NOM", "_DATENV", "INOCMDE", "ICMDCOP"};
const std::vector<std::string> kCmdTags = {"IETATNO", "INOCMDA", "INOCMDK"};

}  // namespace

TEST_F(MailevaFixture, WorkAndHistoryTablesAndNothingLeftBehind) {
    globals().gcmaileva = "O";
    globals().gcTelvioPlus = "O";
    Fenetre f;
    {
        VcxCmdMaileva b(&f);
        b.Init("CONV", "001");
        EXPECT_TRUE(b.enabled());
        EXPECT_EQ(b.toolTipText(), QStringLiteral("Telvio (Courriers seulement)"));
        EXPECT_EQ(VcxCmdMaileva::gmailevadocaenvoyer, "CONV");
        auto& w = xbase::workAreas();
        ASSERT_TRUE(w.used("FicDestMaileva"));
        ASSERT_TRUE(w.used("FicCmdeTelvio"));
        EXPECT_EQ(structure("FicDestMaileva"), kDest);
        EXPECT_EQ(structure("FicCmdeTelvio"), kCmd);
        EXPECT_EQ(tags("FicDestMaileva"), kDestTags);
        EXPECT_EQ(tags("FicCmdeTelvio"), kCmdTags);
        EXPECT_TRUE(w.table("FicDestMaileva")->exclusive());
        // History tables of the dossier: same structures and tags, shared.
        EXPECT_EQ(structure("kmaileva"), kDest);
        EXPECT_EQ(structure("kCmdTelvio"), kCmd);
        EXPECT_EQ(tags("kmaileva"), kDestTags);
        EXPECT_EQ(tags("kCmdTelvio"), kCmdTags);
        EXPECT_FALSE(w.table("kmaileva")->exclusive());
        EXPECT_EQ(VcxCmdMaileva::gFicDestMAILEVA.rfind(globals().gsys2023 + "\\A", 0), 0u);
        EXPECT_NE(VcxCmdMaileva::gFicDestMAILEVA, VcxCmdMaileva::gFicCmdeTelvio);
        EXPECT_FALSE(filesIn(tmp).empty());
    }
    // Both services on: both work tables go, files and all; the history
    // tables stay open, and in the dossier.
    EXPECT_TRUE(filesIn(tmp).empty());
    EXPECT_FALSE(xbase::workAreas().used("FicDestMaileva"));
    EXPECT_FALSE(xbase::workAreas().used("FicCmdeTelvio"));
    EXPECT_TRUE(xbase::workAreas().used("kmaileva"));
    EXPECT_TRUE(xbase::workAreas().used("kCmdTelvio"));
    EXPECT_EQ(filesIn(dossier), (std::set<std::string>{"kCmdTelvio.Dbf", "kCmdTelvio.cdx",
                                                       "kCmdTelvio.FPT", "kMAILEVA.Dbf",
                                                       "kMAILEVA.cdx", "kMAILEVA.FPT"}));
    EXPECT_EQ(VcxCmdMaileva::gmailevadocaenvoyer, "");
    EXPECT_EQ(filesIn(root), (std::set<std::string>{"dossier", "tmp"}));

    // DEV.OPT keeps the work files for inspection.
    std::ofstream(root / "DEV.OPT") << "";
    {
        VcxCmdMaileva b(&f);
        b.Init();
    }
    EXPECT_EQ(filesIn(tmp).size(), 6u);
}

TEST_F(MailevaFixture, SqlColumnsServicesAndArchive) {
    struct Case {
        const char* maileva;
        const char* telvio;
        const char* archive;
        const char* sql;
        bool enabled, dest, cmd, history;
        const char* tip;
    } cases[] = {
        {"O", "N", "N", "N", false, false, false, false, "Maileva (Courriers seulement)"},
        {"O", "N", "O", "N", true, true, false, true, "Maileva (Courriers seulement)"},
        {"N", "N", "O", "N", false, false, false, false, "Export partenaire (Courriers seulement)"},
        {"N", "O", "O", "O", true, true, true, false, "Telvio (Courriers seulement)"},
    };
    Fenetre f;
    for (const auto& c : cases) {
        Globals& g = globals();
        g.gcmaileva = c.maileva;
        g.gcTelvioPlus = c.telvio;
        g.gcarchive = c.archive;
        g.gcsql = c.sql;
        {
            VcxCmdMaileva b(&f);
            b.Init();
            auto& w = xbase::workAreas();
            EXPECT_EQ(b.enabled(), c.enabled) << c.tip;
            EXPECT_EQ(b.toolTipText().toStdString(), c.tip);
            EXPECT_EQ(w.used("FicDestMaileva"), c.dest) << c.tip;
            EXPECT_EQ(w.used("FicCmdeTelvio"), c.cmd) << c.tip;
            EXPECT_EQ(w.used("kmaileva"), c.history) << c.tip;
            if (std::string(c.sql) == "O") {
                auto withSql = kDest;
                withSql.push_back("PK_DOSSIER C3");
                withSql.push_back("PK_FOLIO C1");
                EXPECT_EQ(structure("FicDestMaileva"), withSql);
                EXPECT_EQ(structure("FicCmdeTelvio").back(), "PK_FOLIO C1");
            }
        }
        xbase::workAreas().close("kmaileva");
        EXPECT_TRUE(filesIn(tmp).empty()) << c.tip;
    }
    // The convocation window's tooltip.
    f.name = "KIMPCONV";
    globals().gcmaileva = "O";
    globals().gcTelvioPlus = "N";
    VcxCmdMaileva b(&f);
    b.Init();
    EXPECT_EQ(b.toolTipText(), QStringLiteral("Maileva (Envoi Courriers ET Mails)"));
}

TEST_F(MailevaFixture, SecondButtonEmptiesAndReusesTheOpenTable) {
    globals().gcmaileva = "O";
    Fenetre f;
    f.destinataires = {{"001", "C1"}};
    VcxCmdMaileva a(&f);
    a.Init();
    f.ApercuImpression("M");
    const std::string first = xbase::workAreas().dbf("FicDestMaileva");
    ASSERT_EQ(xbase::workAreas().reccount("FicDestMaileva"), 1);
    VcxCmdMaileva b(&f);
    b.Init();
    EXPECT_EQ(xbase::workAreas().dbf("FicDestMaileva"), first);
    EXPECT_EQ(xbase::workAreas().reccount("FicDestMaileva"), 0);
}

TEST_F(MailevaFixture, OrdersPerBuildingAndTheirTypes) {
    globals().gcTelvioPlus = "O";
    auto hote = std::make_shared<Hote>();
    for (const char* k : {"URL", "CleAppli", "CleSecrete", "Signature", "OAuth", "CallBack"})
        hote->ini.values[k] = "v";
    globals().goappli = hote;
    // One Telvio account.
    xbase::Table::create((dossier / "kcpttelvio.dbf").string(), {{"PK_ID", Type::Numeric, 10, 0}});
    {
        xbase::UseOptions o;
        o.alias = "kCptTelvio";
        o.area = xbase::kFreeArea;
        auto& a = xbase::workAreas().use((dossier / "kcpttelvio.dbf").string(), o);
        a.cursor->appendRecord({Value::number(1, 10, 0)});
    }
    struct Case {
        const char* window;
        const char* convPv;
        const char* type;
    } cases[] = {{"krelimp2", "", "4"}, {"kimpconv", "PV", "2"}, {"kimpconv", "CONV", "1"},
                 {"kimpconv", "", ""},  {"KIMPAPP", "", "3"},    {"kimpind", "", "4"}};
    for (const auto& c : cases) {
        Fenetre f;
        f.name = c.window;
        f.convPv = c.convPv;
        f.destinataires = {{"002", "C3"}, {"001", "C2"}, {"001", "C1"}};
        launches.clear();
        VcxCmdMaileva b(&f);
        b.Init("DOC", "001");
        b.Click("DOC", "001");
        auto& w = xbase::workAreas();
        xbase::Cursor& cmd = w.cursor("FicCmdeTelvio");
        ASSERT_EQ(w.reccount("FicCmdeTelvio"), 2) << c.window;
        cmd.go(1);
        EXPECT_EQ(cmd.get("AT_NOCMDE").num(), 1);
        EXPECT_EQ(zd::alltrim(cmd.get("AT_IMM").str()), "001");
        EXPECT_EQ(zd::alltrim(cmd.get("AT_TYPCMDE").str()), c.type) << c.window << c.convPv;
        EXPECT_EQ(zd::alltrim(cmd.get("AT_USER").str()),
                  (std::string(136, 'x') + "POSTE1 # marie").substr(0, 70));
        cmd.go(2);
        EXPECT_EQ(cmd.get("AT_NOCMDE").num(), 2);
        EXPECT_EQ(zd::alltrim(cmd.get("AT_IMM").str()), "002");
        // Recipients in physical order: 002, 001, 001.
        xbase::Cursor& dest = w.cursor("FicDestMaileva");
        std::vector<std::string> got;
        for (int r = 1; r <= 3; ++r) {
            dest.go(r);
            got.push_back(std::to_string(int(dest.get("AT_NOCMDE").num())) + "/" +
                          zd::alltrim(dest.get("IV_NOCMDE").str()) + "/" +
                          zd::alltrim(dest.get("AT_TYPDOC").str()));
        }
        // The order number is written on the first row of each building.
        EXPECT_EQ(got, (std::vector<std::string>{"2/2/nominative", "1//nominative",
                                                 "1/1/nominative"}))
            << c.window;
        EXPECT_EQ(launches, (std::vector<std::string>{"K,IMPR," + plat::text::lower(c.window)}));
        if (std::string(c.window) == "kimpconv") {
            EXPECT_EQ(f.calls, (std::vector<std::string>{"ApercuImpression M", "prTelvio TELVIOPLUS"}));
        }
    }
}

TEST_F(MailevaFixture, FailuresSendNothing) {
    globals().gcTelvioPlus = "O";
    auto hote = std::make_shared<Hote>();
    for (const char* k : {"URL", "CleAppli", "CleSecrete", "Signature", "OAuth", "CallBack"})
        hote->ini.values[k] = "v";
    globals().goappli = hote;
    Fenetre f;
    f.destinataires = {{"001", "C1"}};
    VcxCmdMaileva b(&f);
    b.Init();
    // Six keys but no account.
    EXPECT_FALSE(b.mtestparamtelvio());
    boxes->answer(plat::ui::Ok);
    b.Click("DOC", "001");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Paramètres incorrectes");
    EXPECT_EQ(boxes->shown()[0].icon, plat::ui::Icon::Stop);
    EXPECT_TRUE(f.calls.empty());
    // A key missing, with an account.
    xbase::Table::create((dossier / "kcpttelvio.dbf").string(), {{"PK_ID", Type::Numeric, 10, 0}});
    xbase::UseOptions o;
    o.alias = "kCptTelvio";
    o.area = xbase::kFreeArea;
    xbase::workAreas().use((dossier / "kcpttelvio.dbf").string(), o).cursor->appendBlank();
    EXPECT_TRUE(b.mtestparamtelvio());
    hote->ini.values["OAuth"] = " ";
    EXPECT_FALSE(b.mtestparamtelvio());
    hote->ini.values["OAuth"] = "x";

    // Convocation window without a co-owner selection.
    Fenetre conv;
    conv.name = "kimpconv";
    conv.selectionVide = true;
    VcxCmdMaileva c(&conv);
    c.Init();
    boxes->answer(plat::ui::Ok);
    c.Click("DOC", "001");
    EXPECT_EQ(boxes->shown().back().title, "Convocations");
    EXPECT_EQ(boxes->shown().back().icon, plat::ui::Icon::Exclamation);
    EXPECT_EQ(conv.calls, (std::vector<std::string>{"ApercuImpression M"}));

    // No order built (a product other than "K" builds none here).
    globals().glogiciel = "J";
    boxes->answer(plat::ui::Ok);
    b.Click("DOC", "001");
    EXPECT_EQ(boxes->shown().back().text, zd::toCp1252(QString::fromUtf8("Aucune commande n'a été créée.")));
    EXPECT_EQ(boxes->shown().back().title, "Envoi impossible");
    EXPECT_TRUE(launches.empty());
}

TEST_F(MailevaFixture, ProductJSwapsTheClassLibrariesAroundTheLaunch) {
    globals().glogiciel = "J";
    globals().gcmaileva = "O";
    globals().gJVekCommun = "C:\\VEKCOMMUN\\";
    std::vector<std::string> events;
    moduleCourrier().bibliotheque = [&](const std::string& lib, const std::string& dir, bool load) {
        events.push_back((load ? "+" : "-") + lib + dir);
    };
    moduleCourrier().vek_maileva = [&](const std::string& p, const std::string& k,
                                       const std::string& w) {
        events.push_back(p + " " + k + " " + w);
    };
    Fenetre f;
    f.name = "JImpRel";
    VcxCmdMaileva b(&f);
    b.Init();
    b.Click("DOC", "");
    EXPECT_EQ(events, (std::vector<std::string>{"-Jged", "+KgedC:\\VEKCOMMUN\\", "J IMPR jimprel",
                                                "-KgedC:\\VEKCOMMUN\\", "+Jged"}));
    EXPECT_EQ(f.calls, (std::vector<std::string>{"ApercuImpression M", "cacher", "montrer"}));
    // penvoivalide false: prepared, not launched.
    events.clear();
    b.penvoivalide = false;
    b.Click("DOC", "");
    EXPECT_TRUE(events.empty());
}

namespace {
struct Ouvreur : OuvreurFormulaires {
    std::vector<std::string> ouverts;
    void ouvrir(const std::string&, const std::string& nom, const std::vector<xbase::Value>& a) override {
        ouverts.push_back(nom + "," + (a.size() > 2 && a[2].isText() ? a[2].str() : std::string()));
    }
};
}  // namespace

TEST(ModuleCourrierParDefaut, TheButtonHandsOverToTheConnectorsLauncher) {
    zdtest::GlobalsGuard guard;
    zdtest::TempDir dir;
    const std::string profil = dir.file("Kprofile.ini").toStdString();
    std::ofstream(profil, std::ios::binary) << "[SYSTEM]\r\ngRepPrg=" << dir.path.toStdString() << "/\r\n";
    const std::string avant = profilQuilvanaParDefaut();
    profilQuilvanaParDefaut() = profil;
    auto ouvreur = std::make_shared<Ouvreur>();
    auto precedent = setOuvreurFormulaires(ouvreur);
    const bool deleted = xbase::settings().deleted;  // the launcher sets it for the run
    moduleCourrierParDefaut().vek_maileva("K", "IMPR", "kmain");
    xbase::settings().deleted = deleted;
    setOuvreurFormulaires(precedent);
    profilQuilvanaParDefaut() = avant;
    EXPECT_EQ(ouvreur->ouverts, std::vector<std::string>{"MailevaEnvoi,kmain"});
}
