// Lookups of the management products' tables over small fixtures, in table
// mode (tables written by the engine) and in SQL mode (SQLite through ODBC
// standing in for SQL Server).
#include "common/data/recherches.h"

#include <fstream>

#include "common/data/progression.h"
#include "common/data/sqlcursors.h"
#include "export/sql_server.h"
#include "fixtures.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/sources/mem_writer.h"

namespace {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

class Recherches : public zdtest::MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        xbase::workAreas().closeAll();
        dossier = std::filesystem::current_path().string() + "/";
        exact = xbase::settings().exact;
        zd::globals().gmdate1 = Value::dateYmd(2024, 3, 5);
        zd::globals().gcsql = "N";
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        xbase::settings().exact = exact;
        MessagesTest::TearDown();
    }
    // A table with its rows, opened in a new area with one tag per entry.
    void table(const std::string& nom, const std::vector<xbase::FieldDef>& champs,
               const std::vector<std::vector<Value>>& lignes,
               const std::vector<std::pair<std::string, std::string>>& tags = {}, bool ouvrir = true) {
        zdtest::tableDbf(dossier + nom, champs, lignes, tags, ouvrir);
    }
    static xbase::FieldDef c(const char* n, int w) { return {n, Type::Character, w}; }
    static Value t(const char* s) { return Value::text(s); }
    void rubrique(const char* categorie) {
        if (!xbase::workAreas().used("jorubriq"))
            table("jorubriq", {c("categorie", 4)}, {{t(categorie)}});
        auto& r = xbase::workAreas().cursor("jorubriq");
        r.goTop();
        r.put("categorie", t(categorie));
    }

    std::string dossier;
    bool exact = false;
};

TEST_F(Recherches, SortKeyOfTheCategoryInTableMode) {
    table("jocatego", {c("codcatego", 4), c("tri1catego", 1), c("tri2catego", 1)},
          {{t("LOY"), t("A"), t("B")}, {t("CHG"), t(""), t("")}, {t("TAX"), t("C"), t("")}},
          {{"code", "codcatego"}});
    const std::pair<const char*, const char*> cas[] = {
        {"LOY", "A20240305B"}, {"CHG", "9202403059"}, {"TAX", "C202403059"}, {"ZZZ", "9202403059"}};
    for (const auto& [categorie, cle] : cas) {
        rubrique(categorie);
        xbase::workAreas().select("jocatego");
        xbase::workAreas().select("jorubriq");
        EXPECT_EQ(zd::donner_triencais(), cle) << categorie;
        EXPECT_EQ(xbase::workAreas().alias(), "JORUBRIQ");
    }
}

TEST_F(Recherches, AccountsCheckedCollectiveThenIndividual) {
    table("comcompt", {c("ncompte", 6)}, {{t("411000")}, {t("401000")}}, {{"comcompt", "ncompte"}});
    table("comcompi", {c("ncompte", 12)}, {{t("411000DUR001")}}, {{"ncompte", "ncompte"}});
    table("verif", {c("compte", 12)}, {{t("411000DUR001")}, {t("401000")}});
    EXPECT_TRUE(zd::test_existence_compte("verif"));
    EXPECT_EQ(xbase::workAreas().alias(), "VERIF");
    EXPECT_TRUE(boxes->messages().empty());

    auto& v = xbase::workAreas().cursor("verif");
    v.appendRecord({t("411000MAR002")});
    v.appendRecord({t("512000")});
    boxes->answer(plat::ui::Ok);
    EXPECT_FALSE(zd::test_existence_compte("verif"));
    ASSERT_EQ(boxes->messages().size(), 1u);  // the first missing one only
    EXPECT_EQ(boxes->messages()[0].text,
              cp("Le compte individuel 411000MAR002 n'existe pas !\rveuillez le créer"));
    EXPECT_EQ(boxes->messages()[0].title, "Dorsemi");

    v.go(3);
    v.remove();
    boxes->answer(plat::ui::Ok);
    EXPECT_FALSE(zd::test_existence_compte("verif"));
    EXPECT_EQ(boxes->messages()[1].text,
              cp("Le compte collectif 512000 n'existe pas !\rveuillez le créer"));
}

// A lot table that lacks columns the walk reads stops it with an error: the
// procedure still leaves SET EXACT ON, as when the walk ends.
TEST_F(Recherches, LotWalkLeftByAnErrorStillLeavesSetExactOn) {
    table("hklot", {c("lt_imm", 4), c("lt_cop", 4), c("lt_lot", 3)}, {{t("I1"), t("C1"), t("12")}},
          {{"lt_lotc", "lt_imm+lt_cop+lt_lot"}});
    table("qp", {c("qp_imm", 4), c("qp_cop", 4)}, {{t("I1"), t("C1")}});
    xbase::settings().exact = false;
    EXPECT_THROW(zd::knumlots("qp"), xbase::Error);
    EXPECT_TRUE(xbase::settings().exact);
}

TEST_F(Recherches, CivilityShortAndLongForms) {
    zd::globals().grepquilvana = dossier;
    table("civilite", {c("code", 2), c("civabrege", 10), c("civlib1", 30)},
          {{t("01"), t("M."), t("Monsieur")}, {t("05"), t("Mme"), t("Madame")}},
          {{"code", "code"}}, false);
    table("fiche", {c("nom", 10)}, {{t("Durand")}});
    EXPECT_EQ(zd::p01_tabciv(5), "Madame");
    EXPECT_EQ(zd::p01_tabciv(5, 1), "Mme");
    EXPECT_EQ(zd::p01_tabciv(1, 1), "M.");
    EXPECT_EQ(zd::p01_tabciv(7), "");
    EXPECT_EQ(xbase::workAreas().alias(), "FICHE");
    EXPECT_EQ(zd::kseekciv("05", "fiche"), "Mme");
    EXPECT_EQ(zd::kseekciv("09", "fiche"), "");
    EXPECT_EQ(xbase::workAreas().alias(), "FICHE");
}

TEST_F(Recherches, LotListsOfACoOwner) {
    const Value sansDate = Value::date(0);
    table("hklot",
          {c("lt_imm", 4), c("lt_cop", 4), c("lt_lib", 12), c("lt_local", 3), c("lt_lot", 3),
           {"lt_ddep", Type::Date, 8}},
          {{t("I1"), t("C1"), t("Cave 3"), t("B"), t("12"), sansDate},
           {t("I1"), t("C1"), t("Appt 5"), t("A"), t("05"), Value::dateYmd(2024, 1, 31)},
           {t("I1"), t("C1"), t("Parking"), t("P"), t("01"), Value::dateYmd(2024, 6, 30)},
           {t("I1"), t("C2"), t("Autre"), t("A"), t("06"), sansDate},
           {t("I2"), t("C1"), t("Ailleurs"), t("A"), t("07"), sansDate}},
          {{"lt_lotc", "lt_imm+lt_cop+lt_lot"}});
    table("qp", {c("qp_imm", 4), c("qp_cop", 4), {"qp_date", Type::Date, 8}, {"qp_dat1", Type::Date, 8}},
          {{t("I1"), t("C1"), Value::dateYmd(2024, 3, 1), Value::dateYmd(2024, 1, 1)},
           {t("I9"), t("C9"), sansDate, sansDate}});
    const struct {
        std::string (*f)(std::string_view);
        const char* attendu;
    } cas[] = {{zd::knumlots, "Parking Appt 5 Cave 3 "},
               {zd::knumlota, "Parking - Cave 3"},
               {zd::knumlotr, "Parking - Appt 5 - Cave 3"},
               {zd::knumlotv, "B  12 Cave 3"}};
    for (const auto& k : cas) {
        xbase::settings().exact = false;
        EXPECT_EQ(k.f("qp"), k.attendu);
        EXPECT_EQ(xbase::workAreas().alias(), "QP");
        EXPECT_TRUE(xbase::settings().exact);
    }
    xbase::workAreas().cursor("qp").go(2);
    for (const auto& k : cas) EXPECT_EQ(k.f("qp"), "");
}

TEST_F(Recherches, AssignByNameAndSavedVariables) {
    zd::SqlVariables v;
    zd::kaffectetat(v, "lcEtat", Value::text("OK"));
    EXPECT_EQ(v.variable("lcetat")->str(), "OK");
    std::ofstream("cochiffr.mem", std::ios::binary)
        << memfixture::memFile({{"CHIFFR1", 'C', "Un"}, {"CHIFFR12", 'C', "Douze"}});
    zd::cochiffr(v, "lcChiffre", "12");
    EXPECT_EQ(v.variable("lcchiffre")->str(), "Douze");
    // The saved variables join the run's.
    EXPECT_EQ(v.variable("chiffr1")->str(), "Un");
    zd::cochiffr(v, "lcChiffre", "3");
    EXPECT_TRUE(v.variable("lcchiffre")->isNull());
}

TEST_F(Recherches, YearTwoThousandDatesCompletedOnce) {
    zd::globals().grepquilvana = dossier;
    table("commouvt", {c("date", 8), {"date_2000", Type::Date, 8}, c("piece", 6)},
          {{t("15/03/69"), Value::date(0), t("a1")},
           {t("15/03/70"), Value::date(0), t("a2")},
           {t("01/01/99"), Value::dateYmd(1999, 1, 1), t("a3")},
           {t("29/02/00"), Value::date(0), t("a4")}},
          {{"date2000", "DTOS(date_2000)+UPPER(piece)"}}, false);
    // The caption of the progress window the completion opens, if any.
    auto completer = [] {
        std::string caption;
        struct Espion : zd::Thermometre {
            std::string* c;
            void redraw() override { *c = labelprocess(); }
        };
        zd::setFabriqueThermometre([&] {
            auto w = std::make_unique<Espion>();
            w->c = &caption;
            return w;
        });
        zd::maj_date2000();
        zd::setFabriqueThermometre(nullptr);
        return caption;
    };
    EXPECT_EQ(completer(), cp("Mise à jour des dates en 2000 dans COMMOUVT"));
    EXPECT_EQ(zd::othermo(), nullptr);
    auto& m = xbase::workAreas().cursor("commouvt");
    std::vector<std::string> dates;
    for (int64_t r = 1; r <= 4; ++r) {
        m.go(r);
        dates.push_back(m.get("date_2000").dtos());
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"20690315", "19700315", "19990101", "20000229"}));
    EXPECT_TRUE(xbase::settings().exact);

    // Nothing left to do: no window at all.
    EXPECT_EQ(completer(), "");
}

TEST_F(Recherches, YearTwoThousandWalkEndsOnATextThatIsNoDate) {
    zd::globals().grepquilvana = dossier;
    table("commouvt", {c("date", 8), {"date_2000", Type::Date, 8}, c("piece", 6)},
          {{t("31/02/05"), Value::date(0), t("a1")}, {t("01/02/05"), Value::date(0), t("b1")}},
          {{"date2000", "DTOS(date_2000)+UPPER(piece)"}});
    zd::maj_date2000();  // returns
    auto& m = xbase::workAreas().cursor("commouvt");
    m.go(1);
    EXPECT_EQ(m.get("date_2000").dtos(), "        ");
}

// --- SQL mode -----------------------------------------------------------

class RecherchesSql : public Recherches {
  protected:
    void SetUp() override {
        Recherches::SetUp();
        zd::globals().gcsql = "O";
        zd::globals().gcdossier = "001";
        zd::globals().gcfolio = "G";
        server.db.sqlite(R"(
CREATE TABLE jocatego (pk_id INTEGER PRIMARY KEY, codcatego VARCHAR(4), tri1catego VARCHAR(1), tri2catego VARCHAR(1), pk_archive INT);
INSERT INTO jocatego VALUES (1,'LOY','X','Y',1),(2,'LOY','A','B',0),(3,'CHG','','',0);
CREATE TABLE comcompt (pk_id INTEGER PRIMARY KEY, ncompte VARCHAR(6), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO comcompt VALUES (1,' 411000 ','001','G',0),(2,'401000','002','G',0),(3,'512000','001','G',1);
CREATE TABLE comcompi (pk_id INTEGER PRIMARY KEY, ncompte VARCHAR(12), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO comcompi VALUES (1,'411000dur001','001','G',0);
CREATE TABLE civilite (pk_id INTEGER PRIMARY KEY, civcode VARCHAR(2), civabrege VARCHAR(10), civlib1 VARCHAR(30), pk_archive INT);
INSERT INTO civilite VALUES (1,'05','Mme','Madame',0),(2,'06','Mlle','Mademoiselle',1),(3,'x''','Quote','Quote',0);
)");
    }
    void TearDown() override {
        zd::sqlCursors().closeAll();
        Recherches::TearDown();
    }
    TestSqlServer server;
};

TEST_F(RecherchesSql, SortKeyReadsTheLiveCategory) {
    rubrique("LOY");
    EXPECT_EQ(zd::donner_triencais(), "A20240305B");
    EXPECT_EQ(xbase::workAreas().alias(), "JORUBRIQ");
    rubrique("CHG");
    EXPECT_EQ(zd::donner_triencais(), "9202403059");
    rubrique("ZZZ");
    EXPECT_EQ(zd::donner_triencais(), "9202403059");
    EXPECT_TRUE(boxes->messages().empty());
}

TEST_F(RecherchesSql, AccountsOfTheDossierAndFolioOnly) {
    table("verif", {c("compte", 12)}, {{t("411000DUR001")}});
    EXPECT_TRUE(zd::test_existence_compte("verif"));
    for (const char* compte : {"401000", "512000"}) {
        auto& v = xbase::workAreas().cursor("verif");
        v.goTop();
        v.put("compte", t(compte));
        boxes->answer(plat::ui::Ok);
        EXPECT_FALSE(zd::test_existence_compte("verif")) << compte;
        EXPECT_EQ(boxes->messages().back().text,
                  cp("Le compte collectif ") + compte + cp(" n'existe pas !\rveuillez le créer"));
    }
}

TEST_F(RecherchesSql, CivilityThroughABoundValue) {
    table("fiche", {c("nom", 10)}, {{t("Durand")}});
    EXPECT_EQ(zd::kseekciv("05", "fiche"), "Mme");
    EXPECT_EQ(zd::kseekciv("06", "fiche"), "");
    // A quote in the code is a value, not a piece of the statement.
    EXPECT_EQ(zd::kseekciv("x'", "fiche"), "Quote");
    EXPECT_EQ(zd::kseekciv("' OR '1'='1", "fiche"), "");
    EXPECT_EQ(xbase::workAreas().alias(), "FICHE");
    EXPECT_TRUE(boxes->messages().empty());
}

}  // namespace
