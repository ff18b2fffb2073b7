// The second procedure file: its text log byte for byte, UTC time across
// daylight-saving changes, the lookups over small tables of the management
// products, and its twenty-square progress procedures.
#include "common/data/stdvek.h"

#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <sstream>

#include "common/data/bdsele.h"
#include "common/data/progression.h"
#include "fixtures.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

std::string lire(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Stdvek : public zdtest::MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        xbase::workAreas().closeAll();
        dossier = std::filesystem::current_path().string() + "/";
        zd::globals().gsys2023 = std::filesystem::current_path().string();
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        MessagesTest::TearDown();
    }
    // A table with its rows, opened in a new area with one tag per entry.
    void table(const std::string& nom, const std::vector<xbase::FieldDef>& champs,
               const std::vector<std::vector<Value>>& lignes,
               const std::vector<std::pair<std::string, std::string>>& tags = {}) {
        zdtest::tableDbf(dossier + nom, champs, lignes, tags);
    }
    static xbase::FieldDef c(const char* n, int w) { return {n, Type::Character, w}; }
    static Value t(const char* s) { return Value::text(s); }

    std::string dossier;
};

// --- Text log ---------------------------------------------------------

TEST_F(Stdvek, LogFileHeaderLinesAndHeadingsByteForByte) {
    zd::ecriredansfichier(cp("Début"), false, " a.log ");
    EXPECT_EQ(lire("a.log"), "*********\r\n* a.log *\r\n*********\r\n \r\n" + cp("Début") + "\r\n");
    zd::ecriredansfichier("Titre", true, "a.log");
    zd::ecriredansfichier("", false, "a.log");
    zd::ecriredansfichier("", true, "a.log");
    EXPECT_EQ(lire("a.log"), "*********\r\n* a.log *\r\n*********\r\n \r\n" + cp("Début") +
                                 "\r\n \r\n***********\r\n*  Titre  *\r\n***********\r\n \r\n \r\n");
}

TEST_F(Stdvek, LogFileFirstMadeByAHeadingHasNoHeaderAndDefaultsToLogGest) {
    zd::ecriredansfichier("Le 05/03", true);
    EXPECT_EQ(lire("LogGest.txt"), " \r\n**************\r\n*  Le 05/03  *\r\n**************\r\n");
    // A log that cannot be made is left alone, silently.
    zd::ecriredansfichier("x", false, "absent/b.log");
    EXPECT_FALSE(std::filesystem::exists("absent"));
}

// --- UTC time ---------------------------------------------------------

class HeureParis : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        avant = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Europe/Paris", 1);
        tzset();
    }
    void TearDown() override {
        if (avant)
            setenv("TZ", avant->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        zd::setHorlogeLocale(nullptr);
    }
    static Value heure(int a, int m, int j, int h, int mi) {
        return Value::dateTime(xbase::julianFromYmd(a, m, j), (h * 3600 + mi * 60) * 1000);
    }
    static std::string texte(const Value& v) {
        int a, m, j;
        xbase::ymdFromJulian(v.julian(), a, m, j);
        char b[32];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d", a, m, j, v.msOfDay() / 3600000,
                      v.msOfDay() / 60000 % 60);
        return b;
    }
    std::optional<std::string> avant;
};

TEST_F(HeureParis, UtcEitherSideOfTheDaylightSavingChanges) {
    const struct {
        Value local;
        const char* utc;
        int minutes;
    } cas[] = {
        {heure(2024, 3, 31, 1, 30), "2024-03-31 00:30", -60},  // winter time
        {heure(2024, 3, 31, 3, 30), "2024-03-31 01:30", -120},  // summer time
        {heure(2024, 10, 27, 1, 30), "2024-10-26 23:30", -120},
        {heure(2024, 10, 27, 3, 30), "2024-10-27 02:30", -60},
        {heure(2024, 1, 1, 0, 15), "2023-12-31 23:15", -60},
        {Value::dateYmd(2024, 7, 14), "2024-07-13 22:00", -120},
    };
    for (const auto& k : cas) {
        EXPECT_EQ(texte(zd::GetUtcTime(k.local)), k.utc) << texte(k.local);
        EXPECT_EQ(zd::GetTimeZone(k.local), k.minutes) << texte(k.local);
    }
}

TEST_F(HeureParis, EmptyArgumentIsNowAndGivesTheRequestTimestamp) {
    // 2024-06-01 10:00:00 UTC, 12:00 in Paris.
    zd::setHorlogeLocale([] { return std::time_t(1717236000); });
    const Value u = zd::GetUtcTime();
    EXPECT_EQ(texte(u), "2024-06-01 10:00");
    EXPECT_EQ(zd::secondesDepuis1970(u), 1717236000);
    EXPECT_EQ(zd::GetTimeZone(), -120);
}

// --- Small helpers ----------------------------------------------------

TEST(VerifieNumeroTelephone, CleansAndPadsToTenCharacters) {
    const std::pair<const char*, const char*> cas[] = {
        {"01.23-45 67/8", "0012345678"},
        {"+33 1 23", "0000+33123"},
        {"  06 12 34 56 78  ", "0612345678"},
        {"01\\23\\45\\67\\89", "0123456789"},
        {"+33 6 12 34 56 78", "+33612345678"},
        {"", ""},
        {"    ", ""},
    };
    for (const auto& [numero, attendu] : cas) EXPECT_EQ(zd::VerifieNumeroTelephone(numero), attendu) << numero;
}

TEST(CharToBin, LeastSignificantByteFirst) {
    EXPECT_EQ(zd::CharToBin(std::string("\x01\x00\x00\x00", 4)), 1);
    EXPECT_EQ(zd::CharToBin(std::string("\x00\x01", 2)), 256);
    EXPECT_EQ(zd::CharToBin("\xff\xff\xff\xff"), 4294967295.0);
    EXPECT_EQ(zd::CharToBin(""), 0);
}

TEST(Affecte, TheNamedVariableTakesTheValue) {
    zd::SqlVariables v;
    zd::affecte(v, "lcNom", Value::text("Durand"));
    zd::affecte(v, "LCNOM", Value::text("Martin"));
    ASSERT_NE(v.variable("lcnom"), nullptr);
    EXPECT_EQ(v.variable("lcnom")->str(), "Martin");
}

// --- BIC --------------------------------------------------------------

TEST_F(Stdvek, BicFromTheBranchElseTheBank) {
    table("ribcode", {c("banque", 5), c("guichet", 5), c("bic", 11)},
          {{t("30002"), t("00550"), t("CRLYFRPPXXX")}, {t("30004"), t("00001"), t("BNPAFRPPXXX")}},
          {{"cle", "banque+guichet"}});
    table("ribcodes", {c("banque", 5), c("bic", 11)},
          {{t("30002"), t("CRLYFRPP")}, {t("10278"), t("CMCIFR2A")}}, {{"banque", "banque"}});
    const struct {
        const char *banque, *guichet, *bic, *selectionnee;
    } cas[] = {
        {"30002", "00550", "CRLYFRPPXXX", "RIBCODE"},
        {"30002", "09999", "CRLYFRPP   ", "RIBCODES"},
        {"10278", "00001", "CMCIFR2A   ", "RIBCODES"},
        {"99999", "00001", "", "RIBCODES"},
    };
    for (const auto& k : cas) {
        EXPECT_EQ(zd::calcul_bic(k.banque, k.guichet), k.bic) << k.banque << k.guichet;
        EXPECT_EQ(xbase::workAreas().alias(), k.selectionnee);
    }
}

// --- Parties of a record ----------------------------------------------

TEST_F(Stdvek, PartiesOfADorsemiRecord) {
    zd::globals().glogiciel = "J";
    zd::globals().gvekdossier = "002\\";
    table("joprop", {c("prop", 6), c("nom_prop", 20), c("prnom_prop", 20)},
          {{t("P1"), t("Durand "), t("Lucie")}}, {{"joprop", "prop"}});
    table("jolot", {c("lot", 6), c("adresse1", 30)}, {{t("L1"), t(" 3 rue Haute  ")}},
          {{"jolot", "lot"}});
    table("joloc", {c("loc", 6), c("nom_loc", 20), c("pr_nom", 20)}, {}, {{"joloc", "loc"}});
    table("joloc2", {c("loc", 6), c("nom_loc", 20), c("pr_nom", 20)},
          {{t("C1"), t("Bernard"), t("Anne")}}, {{"joloc2", "loc"}});
    table("jofourn", {c("focode", 6), c("fonom", 20), c("forais", 20)},
          {{t("F1"), t("Dupont"), t("Plomberie SA")}}, {{"focode", "focode"}});
    table("utilisateurs", {c("login", 10), {"u_id", Type::Numeric, 5}, c("u_nom", 20), c("u_prenom", 20)},
          {{t("ADMIN"), Value::number(1, 5), t("Admin"), t("Chef")},
           {t("MARIE"), Value::number(7, 5), t("Roux"), t("Marie")},
           {t("PAUL"), Value::number(8, 5), t("Blanc"), t("Paul")}},
          {{"login", "login"}});
    table("utilisateurs_dossiers", {c("cle", 14)}, {{t("         7J002")}}, {{"dos", "cle"}});

    // Only lot and supplier found.
    EXPECT_EQ(zd::donnerintervenants("", "L1", "T9", "", "F1", ""),
              "Lot : 3 rue Haute\r Four. : Dupont Plomberie SA");
    EXPECT_EQ(zd::globals().gligne1, "Lot : 3 rue Haute\r Four. : Dupont Plomberie SA");
    EXPECT_EQ(zd::donnerintervenants(" P1 ", "", "", "C1", "", "ADMIN"),
              "Prop. : Durand Lucie\r CL : Bernard Anne\r Gestion. : Admin Chef");
    // A manager other than ADMIN counts only when attached to the dossier.
    EXPECT_EQ(zd::donnerintervenants("", "", "", "", "", "MARIE"), "Gestion. : Roux Marie");
    EXPECT_EQ(zd::donnerintervenants("", "", "", "", "", "PAUL"), "");
    zd::globals().glogiciel = "D";
    EXPECT_EQ(zd::donnerintervenants("P1", "L1", "", "", "", ""), "");
    EXPECT_EQ(zd::globals().gligne1, "");
}

TEST_F(Stdvek, PartiesOfAQuilvanaRecord) {
    zd::globals().glogiciel = "K";
    table("kutilisa", {c("code", 6), c("u_nom", 20), c("u_prenom", 20)}, {{t("G1"), t("Roux"), t("Marie")}},
          {{"code", "code"}});
    table("hkimm", {c("num", 6), c("im_nom", 30)}, {{t("IMM1"), t("Les Tilleuls")}}, {{"num", "num"}});
    table("hdemande", {c("tout", 8), c("de_nom", 20), c("g_prenom", 20)},
          {{t("OCP1"), t("Morel"), t("Jean")}}, {{"toutnum", "tout"}});
    table("hkcontra", {c("cle", 12), c("ct_ref", 20)}, {{t("IMM1CT1"), t("Ascenseur")}},
          {{"ct_num", "cle"}});
    table("hkbat", {c("cle", 12), c("bt_bat", 4), c("bt_lib", 20)}, {{t("IMM1A"), t("A"), t("Nord")}},
          {{"bt_bat", "cle"}});
    table("hktrav", {c("cle", 12), c("tv_trav", 4), c("tv_lib", 60)},
          {{t("IMM1T1"), t("T1"), Value::text(cp("réfection\r\ntoiture  ") + std::string(40, 'z'))}},
          {{"tv_trv", "cle"}});
    table("hkfourn", {c("num", 6), c("fonom", 20), c("forais", 20)}, {{t("F1"), t("Dupont"), t("SA")}},
          {{"num", "num"}});
    EXPECT_EQ(zd::donnerintervenants("CP1", "IMM1", "CT1", "A", "F1", "G1", "T1"),
              "Gestion. : Roux Marie\r" + cp("Copropriété : Les Tilleuls\rCopropriétaire : Morel Jean") +
                  "\rContrat : Ascenseur\r" + cp("Bâtiment : A - Nord") + "\rTravaux : T1 - " +
                  cp("RÉFECTION TOITURE  ") + std::string(20, 'Z') + "\rFour. : Dupont - SA");
}

// --- Supplier table of the dossier ------------------------------------

class Fournisseurs : public Stdvek {
  protected:
    void SetUp() override {
        Stdvek::SetUp();
        zd::globals().gcdossier = "002";
        table("jofourn", {c("focode", 6), c("fonom", 20), c("forais", 20)},
              {{t("F1"), t("Commun"), t("A")},
               {t("F2"), t("Du 001"), t("B")},
               {t("F3"), t("Du 002"), t("C")},
               {t("F4"), t("Lien efface"), t("D")}});
        table("jfourdos", {c("code_four", 6), c("code_dos", 3)},
              {{t("F2"), t("001")}, {t("F3"), t("002")}, {t("F4"), t("001")}});
        xbase::workAreas().cursor().go(3);
        xbase::workAreas().cursor().remove();
        xbase::workAreas().closeAll();
    }
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        auto& c = xbase::workAreas().cursor("JoFourn");
        for (c.goTop(); !c.eof(); c.skip())
            out.emplace_back(xbase::trimRight(c.get("focode").str()));
        return out;
    }
};

TEST_F(Fournisseurs, KeepsTheCommonSuppliersAndThoseOfTheDossier) {
    zd::ouverturejofourn("jofourn", dossier, "EXCL");
    auto& w = xbase::workAreas();
    EXPECT_EQ(w.alias(), "JOFOURN");
    EXPECT_FALSE(w.used("Fournisseur_Entier"));
    EXPECT_FALSE(w.used("JLiaison"));
    EXPECT_TRUE(w.table("JoFourn")->exclusive());
    EXPECT_EQ(codes(), (std::vector<std::string>{"F1", "F3", "F4"}));
    for (const char* tag : {"FORAIS", "FONOM", "FOCODE"}) {
        xbase::setOrder(tag, "JoFourn");
        EXPECT_EQ(xbase::orderName("JoFourn"), tag);
    }
    xbase::setOrder("fonom", "JoFourn");
    EXPECT_TRUE(xbase::seek(Value::text("Du 002"), "JoFourn"));
    // The work table is in the temporary folder, under a temporary name.
    EXPECT_EQ(w.dbf("JoFourn").find(zd::globals().gsys2023), 0u);
}

TEST_F(Fournisseurs, BdseleMakesTheTableForSeveralDossiersOnly) {
    zd::stdvek::bdsele("jofourn", "", dossier);
    EXPECT_EQ(xbase::workAreas().dbf("jofourn"), dossier + "jofourn.dbf");
    xbase::workAreas().closeAll();
    zd::globals().gmulti = true;
    zd::stdvek::bdsele("jofourn", "fonom", dossier);
    EXPECT_EQ(codes(), (std::vector<std::string>{"F1", "F3", "F4"}));
    EXPECT_EQ(xbase::orderName(), "FONOM");
    // Open already and asked again with a clause: made again.
    const std::string avant = xbase::workAreas().dbf("JoFourn");
    zd::stdvek::bdsele("jofourn", "", dossier, "EXCL");
    EXPECT_NE(xbase::workAreas().dbf("JoFourn"), avant);
    EXPECT_TRUE(xbase::workAreas().table("JoFourn")->exclusive());
}

TEST_F(Stdvek, OrderNamingSeparateIndexFiles) {
    std::ofstream(dossier + "cle.IDX") << "";
    const struct {
        const char *alias, *ordre;
        bool fichiers;
    } cas[] = {{"hkrub", "cle", true},      {"hkrub", "a.idx,b.idx", true}, {"hkrub", "rubidx", true},
               {"hkrub", "code", false},    {"joquitt", "a,b", false},       {"hkrub", "", false}};
    for (const auto& k : cas)
        EXPECT_EQ(zd::stdvek::ordreFichiersIndex(k.alias, k.ordre, dossier), k.fichiers)
            << k.alias << " " << k.ordre;
}

TEST_F(Stdvek, TestexclSaysWhyForItsTwoErrors) {
    zd::globals().nomappli = "Quilvana";
    zd::drapeauxOuverture() = {};
    zd::stdvek::testexcl(1705, true);
    EXPECT_TRUE(zd::drapeauxOuverture().ll_use_exclu);
    EXPECT_TRUE(boxes->messages().empty());
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    zd::stdvek::testexcl(1705);
    zd::stdvek::testexcl(114, true);
    zd::drapeauxOuverture() = {};
    zd::stdvek::testexcl(1);
    EXPECT_FALSE(zd::drapeauxOuverture().ll_use_exclu);
    const auto m = boxes->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, cp("Un autre utilisateur a déjà lancé ce module."));
    EXPECT_EQ(m[1].text, cp("Ce module ne peut être lancé.\rveuillez lancer la réorganisation des fichiers."));
    for (const auto& b : m) {
        EXPECT_EQ(b.icon, plat::ui::Icon::Exclamation);
        EXPECT_EQ(b.title, "Quilvana");
    }
}

// --- Twenty-square progress -------------------------------------------

TEST(ThermoVekProcedures, StepsFillTheBarAndTheFiveHundredthEmptiesIt) {
    std::vector<zd::Pointeur> pointeurs;
    auto avant = zd::setPointeurSouris([&](zd::Pointeur p) { pointeurs.push_back(p); });
    zd::stdvek::thermo_caption("rien");
    zd::stdvek::thermo_skip();
    EXPECT_EQ(zd::stdvek::othermo(), nullptr);

    zd::stdvek::thermo_creer();
    zd::ThermoVek* w = zd::stdvek::othermo();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->labelProcess(), "Recherche en cours");
    EXPECT_EQ(w->nboccmax(), 500);
    EXPECT_EQ(w->nbocc(), 1);
    EXPECT_EQ(w->carresVisibles(), 0);
    const struct {
        int pas, carre, visibles;
    } etapes[] = {{1, 1, 1}, {49, 2, 2}, {499, 20, 20}};
    int fait = 0;
    for (const auto& e : etapes) {
        while (fait < e.pas) {
            zd::stdvek::thermo_skip();
            ++fait;
        }
        EXPECT_TRUE(w->carre(e.carre)) << e.pas;
        EXPECT_EQ(w->carresVisibles(), e.visibles) << e.pas;
    }
    zd::stdvek::thermo_skip();  // the 500th
    EXPECT_EQ(w->nbocc(), 1);
    EXPECT_EQ(w->carresVisibles(), 0);

    zd::stdvek::thermo_caption("Ligne 2", 2);
    zd::stdvek::thermo_caption("Ligne 1", 3);
    EXPECT_EQ(w->labelProcess(), "Ligne 1");
    EXPECT_EQ(w->labelProcess2(), "Ligne 2");
    zd::stdvek::thermo_creer("Dix", 10);
    EXPECT_EQ(zd::stdvek::othermo()->nboccmax(), 10);
    zd::stdvek::thermo_detruire();
    zd::stdvek::thermo_detruire();
    EXPECT_EQ(zd::stdvek::othermo(), nullptr);
    EXPECT_EQ(pointeurs, (std::vector<zd::Pointeur>{zd::Pointeur::Sablier, zd::Pointeur::Sablier,
                                                     zd::Pointeur::Defaut}));
    zd::setPointeurSouris(avant);
}

}  // namespace
