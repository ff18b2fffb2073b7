// The line builder over a small program folder: the register, the portal
// settings and one Bralune package, lines compared byte for byte.
#include <gtest/gtest.h>

#include <array>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "export/contexte.h"
#include "export/lignes.h"
#include "export/prtrlog.h"
#include "export_fixture.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/memcursor.h"
#include "shell/kit/erreur.h"
#include "sql_server.h"

namespace {

using namespace exporttest;

std::vector<FieldDef> plsbiFields() {
    return {C("SOURCE", 3),     C("MANDATAIRE", 6), C("NUMERO", 10),
            C("NUMK", 15),      N("TR_ABLE_BR", 1), N("TR_ABLE_A2", 1),
            N("TR_ABLE_A3", 1), N("TR_ABLE_A4", 1), N("TR_ABLE_A5", 1)};
}

std::vector<Value> listing(const char* source, const char* mand, const char* num, int slot1,
                           int slot2 = 0, const char* numk = "") {
    return {T(source), T(mand), T(num), T(numk), Nb(slot1), Nb(slot2), Nb(0), Nb(0), Nb(0)};
}

std::vector<FieldDef> rubricFields() {
    return {C("BRAL_G", 1),  C("BRAL_TR", 1),     C("ORDRE", 3),    C("BRAL_CHP", 30),
            C("TYPE", 1),    C("CONTROLE", 100),  N("LONGUEUR", 4), N("DEC", 2),
            C("OBLIGAT", 1), C("OVRIN_CHP", 100), L("MODIFIABLE")};
}

std::vector<Value> rubric(const char* g, const char* tr, const char* ordre, const char* chp,
                          const char* type, const char* controle, double len, double dec,
                          const char* obligat, const std::string& expr) {
    return {T(g),    T(tr),   T(ordre),   T(chp),  T(type), T(controle),
            Nb(len), Nb(dec), T(obligat), T(expr), B(false)};
}

std::vector<Value> comp(const char* g, const char* tr, const char* chp, const std::string& expr,
                        bool transferer, bool confident) {
    return {T(g), T(tr), T("001"), T(chp), T(expr), B(false), B(transferer), B(confident)};
}

class Builder : public ProgramFolder {
  protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        src = dir / "bralune";
        data("ptr", {C("CODE", 1), C("LIBELLE", 30), C("SOURCE", 3)},
             {{T("V"), T("Vente"), T("001")},
              {T("L"), T("Location"), T("004")},
              {T("S"), T("Saisonnier"), T("002")},
              {T("A"), T("Vente VEK"), T("010")}},
             {{"code", "code"}});
        data("prp", {C("SOURCE", 3), C("TYPE", 1), C("DOSSIER", 4), L("ACTIF"), C("REP", 200)},
             {{T("001"), T("D"), T(""), B(true), T(windows(src) + "\\")},
              {T("004"), T("D"), T("G001"), B(true), T(windows(dir / "dorsemi") + "\\")}},
             {{"code", "source+type+dossier"}});
        data("pgrbral",
             {C("BRAL_G", 1), C("BRAL_TR", 1), C("LIB_G", 40), C("OVRIN_G", 4), C("OVRIN_TR", 20)},
             {{T("A"), T("V"), T("Appartement"), T("A"), T("")},
              {T("M"), T("V"), T("Maison"), T("M"), T("")},
              {T("H"), T("L"), T("Habitation"), T("HAB"), T("")}},
             {{"ov_g", "ovrin_g"}});
        const std::string pm = "\"\xb5\"";
        data("prbbral", rubricFields(),
             {rubric("A", "V", "001", "CODE_AGENCE", "C", "", 10, 0, "N", "\"AG01\""),
              rubric("A", "V", "002", "PHOTO", "C", "", 1, 0, "N", pm),
              rubric("A", "V", "003", "REFERENCE", "C", "", 4, 0, "O", "ebien.numero"),
              rubric("A", "V", "004", "PRIX", "N", "", 10, 0, "O", "ebien.prix"),
              rubric("A", "V", "005", "SURFACE", "F", "", 8, 2, "N", "ebien2.surface"),
              rubric("A", "V", "006", "DISPO", "D", "", 8, 0, "O", "ebien.dispo"),
              rubric("A", "V", "007", "VILLE", "C", "pcbrcpvi with 2", 40, 0, "O",
                     "ebien.adr1,ebien.adr2"),
              rubric("A", "V", "008", "CP", "C", "pcbrcpvi with 1", 5, 0, "N",
                     "ebien.adr1,ebien.adr2"),
              rubric("A", "V", "009", "TEXTE", "M", "", 0, 0, "O", "ebien.texte"),
              rubric("A", "V", "010", "COMPLEMENT", "C", "", 0, 0, "N", "XML"),
              rubric("A", "V", "011", "NB_PIECES", "N", "", 3, 0, "N", "ebien.pieces"),
              rubric("A", "V", "012", "VIDE", "C", "pcbrcuis", 3, 0, "N", ""),
              // Another genre, and a genre mapped but without rubrics (M).
              rubric("H", "L", "001", "LOT", "C", "", 10, 0, "O", "jolot.no_lot")},
             {{"gr_ordre", "bral_g+bral_tr+ordre"}});
        data("prbbralcomp",
             {C("BRAL_G", 1), C("BRAL_TR", 1), C("ORDRE", 3), C("BRAL_CHP", 30),
              C("OVRIN_CHP", 100), L("MODIFIABLE"), L("TRANSFERER"), L("CONFIDENT")},
             {comp("A", "V", "Etage bis", "ebien.etage", true, false),
              comp("A", "V", "Note", "'a<b>c|d & \"e\"'", true, false),
              comp("A", "V", "Vide", "\"   \"", true, false),
              comp("A", "V", "Proprio", "ebien.nom", false, true),
              comp("A", "V", "Non transmis", "\"non\"", false, false),
              comp("M", "V", "Autre genre", "\"x\"", true, false),
              comp("A", "V", "Mauvais", "ebien.inexistant", true, false),
              comp("A", "V", "Sans expression", "", true, false),
              comp("A", "V", "Logique", ".T.", true, false),
              comp("A", "V", "Surface", "ebien2.surface", true, false)});
        data("pobbral", {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 15), C("MANQUE", 254)},
             {});
        data("tmpbrlbi",
             {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 15), M("LIGNE"), L("PHOTO")}, {},
             {{"smn", "source+mandataire+numero"}});

        std::vector<FieldDef> eb = {C("MANDATAIRE", 6), C("NUMERO", 10), C("TYPE_TRANS", 30),
                                    C("GENRE", 4),      C("NOM", 30),    N("PRIX", 12, 2),
                                    D("DISPO"),         C("ADR1", 40),   C("ADR2", 40),
                                    M("TEXTE"),         N("PIECES", 3),  N("ETAGE", 3)};
        auto row = [](const char* num, const char* tt, const char* genre, double prix,
                      const char* adr2) {
            return std::vector<Value>{T("000042"),
                                      T(num),
                                      T(tt),
                                      T(genre),
                                      T("Durand & fils"),
                                      Nb(prix),
                                      Value::dateYmd(2025, 7, 1),
                                      T(""),
                                      T(adr2),
                                      Value::text("Bel \"appart\" | vue", true),
                                      Nb(0),
                                      Nb(2)};
        };
        // Listing 18 lacks its price and town, and its mandatory date and
        // memo are empty too.
        auto row18 = row("18", "", "A", 0, "");
        row18[6] = Value::date(0);
        row18[9] = Value::text("", true);
        table(
            src, "ebien", eb,
            {row("12", "Vente", "A", 125000, "6000 Nice"),
             row("15", "Location saisonni\xe8re", "A", 1, "6000 Nice"),
             row("16", "Viager", "A", 1, "6000 Nice"), row("17", "  VENTE  ", "ZZ", 1, "6000 Nice"),
             row18, row("20", "vente", "M", 1, "6000 Nice")},
            {{"mandataire", "mandataire+numero"}});
        table(src, "ebien2", {C("MANDATAIRE", 6), C("NUMERO", 10), F("SURFACE", 8, 2)},
              {{T("000042"), T("12"), Nb(45.5)}}, {{"code2", "mandataire+numero"}});

        std::tm start{};
        start.tm_year = 124;
        start.tm_mon = 2;
        start.tm_mday = 5;
        start.tm_hour = 9;
        start.tm_min = 7;
        ASSERT_TRUE(zd::ouvrirPrTrLog(windows(dir / "log"), start));
    }

    void register_(const std::vector<std::vector<Value>>& rows, const std::vector<int>& del = {}) {
        data("plsbi", plsbiFields(), rows, {}, del);
    }

    // Runs the builder as the preparation does: register selected, work
    // tables open.
    void build(int slot = 1) {
        zd::gsele("tmpbrlbi", "smn");
        zd::gsele("pobbral");
        zd::gsele("plsbi");
        zd::trtprepa(slot, [this] { ++raffs; });
    }

    std::vector<std::string> lines() {
        std::vector<std::string> out;
        auto& c = xbase::workAreas().cursor("tmpbrlbi");
        xbase::setOrder(0, "tmpbrlbi");
        for (c.goTop(); !c.eof(); c.skip())
            out.push_back(std::string(xbase::trimRight(c.get("source").str())) + "." +
                          std::string(xbase::trimRight(c.get("mandataire").str())) + "." +
                          std::string(xbase::trimRight(c.get("numero").str())) + "=" +
                          c.get("ligne").str());
        return out;
    }

    std::vector<std::string> rejects() {
        return rowsOf("pobbral", {"source", "mandataire", "numero", "manque"});
    }

    std::string log() {
        std::tm end{};
        zd::fermerPrTrLog(end);
        return read(dir / "log" / "PrTr_20240305_0907.log");
    }

    std::filesystem::path src;
    int raffs = 0;
};

const std::string kLine12 =
    "\"AG01\"|\"\xb5\"|\"12\"|\"125000\"|\"45.50\"|\"01/07/2025\"|\"Nice\"|\"06000\"|"
    "\"Bel \"appart\" | vue\"|"
    "\"<etage_bis>2</etage_bis><note>a&lt;b&gt;c d & \"e\"</note>"
    "<proprio>Durand & fils</proprio><surface>45.50</surface>\"|\"0\"|\"\"|";

TEST_F(Builder, LinesAndRejectionReasons) {
    register_(
        {listing("001", "000042", "12", 2), listing("001", "000042", "99", 1),
         listing("001", "000042", "13", 0), listing("001", "000042", "14", 3),  // deleted below
         listing("001", "000042", "15", 1), listing("001", "000042", "16", 3),
         listing("001", "000042", "17", 1), listing("001", "000042", "18", 1),
         listing("008", "000042", "1", 1), listing("001", "000042", "19", 0, 1),  // only for slot 2
         listing("001", "000042", "20", 1), listing("001", "000042", "..\\x", 1)},
        {4});
    build();
    EXPECT_EQ(lines(), std::vector<std::string>{"001.000042.12=" + kLine12});
    const std::vector<std::string> expected = {
        "001/000042/99/Affaire 00004299 non trouv\xe9"
        "e.",
        "001/000042/15/Type de transaction 'Location saisonni\xe8re' non g\xe9r\xe9"
        "e pour cette "
        "source.",
        "001/000042/16/Type de transaction 'Viager' inconnu.",
        "001/000042/17/Genre non g\xe9r\xe9 pour ce type de transaction (ZZV).",
        // Both missing rubrics, in rubric order; the empty memo and the
        // date are never tested.
        "001/000042/18/PRIX. VILLE.",
        "008/000042/1/Source '008' non g\xe9r\xe9"
        "e.",
        "001/000042/20/Rubriques introuvables (Genre = M ; Transaction = V).",
        "001/000042/..\\x/R\xe9"
        "f\xe9rence du bien invalide.",
    };
    EXPECT_EQ(rejects(), expected);
    EXPECT_EQ(zd::etatRun().gnNbValides, 1);
    EXPECT_EQ(zd::etatRun().gnNbNonValides, 8);
    EXPECT_EQ(raffs, 9);

    // The reference holds the register's fields as stored.
    const std::string ref = "001.000042.";
    EXPECT_EQ(log(), ref + "12         : OK\r\n" + ref +
                         "99         : PB Affaire Ovrin non trouv\xe9"
                         "e\r\n" +
                         ref +
                         "15         : PB Type de transaction 'Location saisonni\xe8re' non "
                         "g\xe9r\xe9"
                         "e pour cette source.\r\n" +
                         ref + "16         : PB Type de transaction 'Viager' inconnu.\r\n" + ref +
                         "17         : PB Genre non g\xe9r\xe9 pour ce type de transaction "
                         "(ZZV).\r\n" +
                         ref + "18         : PB champs obligatoires ; PRIX. VILLE. \r\n" +
                         "008.000042.1          : PB Source '008' non g\xe9r\xe9"
                         "e.\r\n" +
                         ref +
                         "20         : PB Rubriques introuvables (Genre = M ; Transaction "
                         "= V).\r\n" +
                         ref +
                         "..\\x       : PB R\xe9"
                         "f\xe9rence du bien invalide.\r\n" +
                         "\r\n******************\r\n* Fin \xe0 00:00:00 *\r\n"
                         "******************\r\n");
}

TEST_F(Builder, SlotChoosesTheModeColumn) {
    register_({listing("001", "000042", "12", 0, 3), listing("001", "000042", "99", 1, 0)});
    build(2);
    EXPECT_EQ(lines(), std::vector<std::string>{"001.000042.12=" + kLine12});
    EXPECT_TRUE(rejects().empty());
    EXPECT_EQ(zd::colonneSlot(5), "tr_able_a5");
    EXPECT_EQ(zd::colonneSlot(6), "");
}

TEST_F(Builder, AgencyFilterOffAndConfidentialRubricsHeldBack) {
    zd::globals().glfiltreag = false;
    zd::globals().gcseloger = "N";
    register_({listing("001", "000042", "12", 1)});
    build();
    // The reference is the mandataire's last four characters and the number;
    // the confidential complementary rubric is left out.
    std::string expected = kLine12;
    expected.replace(expected.find("\"12\""), 4, "\"004212\"");
    expected.replace(expected.find("<proprio>"),
                     std::string("<proprio>Durand & fils</proprio>").size(), "");
    EXPECT_EQ(lines(), std::vector<std::string>{"001.000042.12=" + expected});
}

TEST_F(Builder, SourceTablesOfTheLastListingStayOnItsRow) {
    register_({listing("001", "000042", "99", 1), listing("001", "000042", "12", 1)});
    build();
    auto& eb = xbase::workAreas().cursor("ebien");
    ASSERT_FALSE(eb.eof());
    EXPECT_EQ(std::string(xbase::trimRight(eb.get("numero").str())), "12");
}

TEST_F(Builder, OneRubricForThePhotoPreparation) {
    register_({listing("001", "000042", "12", 1), listing("004", "G001", "L1", 0)});
    build();
    auto& plsbi = xbase::workAreas().cursor("plsbi");
    plsbi.goTop();
    // prbbral is put back on its order and record.
    xbase::setOrder("gr_ordre", "prbbral");
    auto& p = xbase::workAreas().cursor("prbbral");
    p.go(5);
    EXPECT_EQ(zd::ValRub("003"), "12");
    EXPECT_EQ(zd::ValRub("007"), "Nice");
    EXPECT_EQ(zd::ValRub("099"), "");
    EXPECT_EQ(xbase::orderName("prbbral"), "GR_ORDRE");
    EXPECT_EQ(p.recno(), 5);
    // The listing reference is cut to the rubric's length, unlike the line.
    zd::globals().glfiltreag = false;
    xbase::workAreas().close("prbbral");
    EXPECT_EQ(zd::ValRub("003"), "0042");
    EXPECT_EQ(xbase::workAreas().areaOf("prbbral"), 0);
    // Other sources have no value here.
    plsbi.skip();
    EXPECT_EQ(zd::ValRub("003"), "");
}

// Sources 007 (the Dulvaren views), 009 (Velcomira) and 010 (the VEK lots).
class OtherSources : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        auto d10 = dir / "vek";
        data("ptr", {C("CODE", 1), C("LIBELLE", 30), C("SOURCE", 3)},
             {{T("V"), T("Vente"), T("009")},
              {T("L"), T("Location"), T("007")},
              {T("A"), T("Vente VEK"), T("010")}},
             {{"code", "code"}});
        data("prp", {C("SOURCE", 3), C("TYPE", 1), C("DOSSIER", 4), L("ACTIF"), C("REP", 200)},
             {{T("007"), T("D"), T(""), B(true), T(windows(dir) + "\\")},
              {T("010"), T("D"), T("G001"), B(true), T(windows(d10) + "\\")}},
             {{"code", "source+type+dossier"}});
        data("prbbral", rubricFields(),
             {rubric(" ", "A", "001", "LOT", "C", "", 4, 0, "O", "hklot.lt_lot"),
              rubric(" ", "A", "002", "IMMEUBLE", "C", "", 20, 0, "O", "hkimm.im_nom"),
              rubric(" ", "A", "003", "PROPRIETAIRE", "C", "", 20, 0, "O", "hdemande.de_nom"),
              rubric("A", "V", "001", "NUMERO", "C", "", 12, 0, "O", "bralvelc.numero"),
              rubric("M", "L", "001", "AFFAIRE", "N", "", 6, 0, "O", "affaire.numeroaffaire"),
              rubric("M", "L", "002", "DETAIL", "C", "", 20, 0, "N", "affml.detail")},
             {{"gr_ordre", "bral_g+bral_tr+ordre"}});
        data("pgrbral", {C("BRAL_G", 1), C("BRAL_TR", 1), C("OVRIN_G", 4)},
             {{T("A"), T("V"), T("A")}, {T("M"), T("L"), T("M")}}, {{"ov_g", "ovrin_g"}});
        std::vector<FieldDef> velc = {C("NUMERO", 12), C("VELCO_TR", 1), C("VELCO_G", 1)};
        data("bralvelc", velc,
             {{T("AB123"), T("v"), T("A")},
              {T("AB124"), T("x"), T("A")},
              {T("AB125"), T("l"), T("A")},
              {T("AB126"), T(""), T("Q")}},
             {{"bien", "numero"}});
        table(d10, "hklot", {C("LT_IMM", 6), C("LT_LOCAL", 5), C("LT_LOT", 4), C("LT_COP", 8)},
              {{T("12"), T("3"), T("7"), T("C1")}, {T("13"), T("1"), T("1"), T("C1")}},
              {{"lt_lot", "lt_lot"}});
        table(d10, "hdemande", {C("DE_NUM", 8), C("DE_NOM", 20)}, {{T("C1"), T("Dupont")}},
              {{"_k_num", "de_num"}});
        table(d10, "hkimm", {C("IM_NUM", 6), C("IM_NOM", 20)}, {{T("12"), T("R\xe9sidence")}},
              {{"num", "im_num"}});
        auto view = [](std::vector<FieldDef> f, std::vector<std::vector<Value>> rows,
                       const char* alias) {
            auto c = std::make_shared<xbase::MemCursor>(std::move(f), std::move(rows));
            xbase::workAreas().useCursor(c, alias);
        };
        view({N("NUMEROAGENCE", 4), N("NUMEROAFFAIRE", 6), C("CODETRANSACTION", 1), C("TYPE", 1)},
             {{Nb(1), Nb(10), T("l"), T("m")}, {Nb(1), Nb(11), T("v"), T("m")}}, "affaire");
        view({N("NUMEROAGENCE", 4), N("NUMEROAFFAIRE", 6), C("DETAIL", 20)},
             {{Nb(1), Nb(10),
               T("Rez-de-chauss\xe9"
                 "e")}},
             "affml");
    }
};

TEST_F(OtherSources, ViewsVelcomiraAndLots) {
    register_({listing("009", "", "AB123", 1), listing("009", "", "AB124", 1),
               listing("009", "", "AB125", 1), listing("009", "", "AB126", 1),
               listing("009", "", "AB999", 1), listing("007", "1", "10", 1),
               listing("007", "1", "11", 1), listing("010", "G001", "", 1, 0, "000012000030007"),
               listing("010", "G001", "", 1, 0, "000013000010001"),
               listing("010", "G001", "", 1, 0, "000099000010001")});
    build();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "009..AB123=\"AB123\"|",
                           "007.1.10=\"10\"|\"Rez-de-chauss\xe9"
                           "e\"|",
                           "010.G001.000012000030007=\"7\"|\"R\xe9sidence\"|\"Dupont\"|",
                       }));
    // Velcomira's reasons end without a period.
    EXPECT_EQ(rejects(), (std::vector<std::string>{
                             "009//AB124/Type de transaction 'x'inconnue.",
                             "009//AB125/Type de transaction 'L' non g\xe9r\xe9"
                             "e pour cette source",
                             "009//AB126/Genre non g\xe9r\xe9 pour ce type de transaction (QV).",
                             "009//AB999/Affaire Velcomira AB999 non trouv\xe9"
                             "e",
                             "007/1/11/Affaire 111 non trouv\xe9"
                             "e.",
                             "010/G001/000013000010001/Copropri\xe9t\xe9 non trouv\xe9"
                             "e.",
                             "010/G001/000099000010001/Lot non trouv\xe9.",
                         }));
    std::string l = log();
    EXPECT_NE(l.find("007.1     .11         : PB Affaire non trouv\xe9"
                     "e\r\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("010.G001  .000012000030007 : OK\r\n"), std::string::npos) << l;
}

// With the error handler in place a failing rubric is reported and left
// empty, and a listing whose package cannot be opened is rejected; the run
// goes on with the next ones.
class BuilderWithHandler : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        zd::ErrorHandler::setLogFolder(dir.string());
        zd::ErrorHandler::setCancelAction([] { FAIL() << "cancelled"; });
        zd::ErrorHandler::install();
    }
    void TearDown() override {
        zd::ErrorHandler::remove();
        zd::ErrorHandler::setCancelAction({});
        zd::ErrorHandler::setLogFolder({});
        Builder::TearDown();
    }
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(BuilderWithHandler, ErrorsGoToTheHandlerAndTheRunGoesOn) {
    data("prbbral", rubricFields(),
         {rubric("A", "V", "001", "REF", "C", "", 4, 0, "O", "ebien.numero"),
          rubric("A", "V", "002", "CONV", "C", "pcbrinconnu", 4, 0, "N", "ebien.nom"),
          rubric("A", "V", "003", "CHAMP", "C", "", 4, 0, "N", "ebien.absent"),
          rubric("A", "V", "004", "FIN", "C", "", 4, 0, "N", "\"fin\"")},
         {{"gr_ordre", "bral_g+bral_tr+ordre"}});
    data("prp", {C("SOURCE", 3), C("TYPE", 1), C("DOSSIER", 4), L("ACTIF"), C("REP", 200)},
         {{T("001"), T("D"), T(""), B(true), T(windows(src) + "\\")},
          {T("002"), T("D"), T(""), B(true), T(windows(dir / "absent") + "\\")}},
         {{"code", "source+type+dossier"}});
    data("ptr", {C("CODE", 1), C("LIBELLE", 30), C("SOURCE", 3)}, {{T("V"), T("Vente"), T("001")}},
         {{"code", "code"}});
    for (int i = 0; i < 3; ++i) boxes->answer(plat::ui::Ok);
    register_({listing("002", "000042", "12", 1), listing("001", "000042", "12", 1)});
    build();
    EXPECT_EQ(lines(), std::vector<std::string>{"001.000042.12=\"12\"|\"\"|\"\"|\"fin\"|"});
    EXPECT_EQ(rejects(),
              std::vector<std::string>{"002/000042/12/Erreur pendant la pr\xe9paration du bien."});
    std::string errors = read(dir / "error.log");
    EXPECT_NE(errors.find("pcbrinconnu"), std::string::npos) << errors;
    EXPECT_NE(errors.find("ABSENT"), std::string::npos) << errors;
}

TEST_F(Builder, PackageTableFoundAgainAfterItMoved) {
    const std::string rep = windows(src) + "\\";
    zd::ouvrirSource(rep, "ebien", "mandataire");
    zd::gclose("ebien");
    // Another program renames the files: the kept host path is stale and
    // the Windows name is resolved again, letter case ignored.
    for (const char* ext : {".dbf", ".cdx", ".fpt"})
        std::filesystem::rename(src / (std::string("ebien") + ext),
                                src / (std::string("EBIEN") + ext));
    zd::ouvrirSource(rep, "ebien", "mandataire");
    EXPECT_TRUE(zd::seekEgal("ebien", T("000042"
                                        "12")));
    EXPECT_EQ(xbase::workAreas().cursor("ebien").recordCount(), 6);
}

// The failure names the log file and the OS's reason, for the caller that
// wants them; the message is the one the user saw.
TEST_F(ProgramFolder, PreparationTransferLogFailureSaysWhatFailed) {
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 7;
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped(boxes);
    boxes->answer(plat::ui::Ok);
    std::ofstream(dir / "bloque") << "x";
    const zd::Resultat r = zd::ouvrirPrTrLog(windows(dir / "bloque"), t);
    ASSERT_NE(r.erreur(), nullptr);
    EXPECT_EQ(r.erreur()->number(), 1105);
    EXPECT_EQ(r.erreur()->file(), (dir / "bloque" / "PrTr_20240305_0907.log").string());
    EXPECT_EQ(r.erreur()->osError(), ENOTDIR);
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(r.erreur()->what(), boxes->messages()[0].text);
    EXPECT_EQ(zd::ouvrirPrTrLog(windows(dir / "log"), t).erreur(), nullptr);
    zd::fermerPrTrLog(t);
}

TEST_F(ProgramFolder, PreparationTransferLogAppendsWithinTheMinute) {
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 7, t.tm_sec = 30;
    EXPECT_EQ(zd::nomPrTrLog(t), "PrTr_20240305_0907.log");
    // A folder that cannot be made (a file holds its name): the user is
    // told once, the lines are lost and nothing fails.
    {
        auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        plat::ui::ScopedBoxes scoped(boxes);
        boxes->answer(plat::ui::Ok);
        std::ofstream(dir / "bloque") << "x";
        EXPECT_FALSE(zd::ouvrirPrTrLog(windows(dir / "bloque"), t));
        zd::prtrlog("perdu");
        zd::prtrlog("perdu aussi");
        zd::fermerPrTrLog(t);
        ASSERT_EQ(boxes->messages().size(), 1u);
        EXPECT_NE(boxes->messages()[0].text.find(windows(dir / "bloque")), std::string::npos);
    }
    // A missing log folder is made: the first run's lines are kept.
    std::filesystem::remove_all(dir / "log");
    for (const char* line : {"premier", "second"}) {
        ASSERT_TRUE(zd::ouvrirPrTrLog(windows(dir / "log"), t));
        zd::prtrlog(line);
        zd::fermerPrTrLog(t);
    }
    const std::string end =
        "\r\n******************\r\n* Fin \xe0 09:07:30 *\r\n******************\r\n";
    EXPECT_EQ(read(dir / "log" / "PrTr_20240305_0907.log"),
              "premier\r\n" + end + "second\r\n" + end);
}

TEST(BuilderFormats, RubricValuesByType) {
    using xbase::Value;
    const std::vector<std::tuple<Value, std::string, double, double, std::string>> cases = {
        {Value::text("  a b  "), "C", 3, 0, "a b"},
        {Value::text("  long text kept whole "), "M", 2, 0, "long text kept whole"},
        {Value::number(1234.56), "N", 10, 0, "1235"},
        {Value::number(-2.5), "F", 8, 2, "-2.50"},
        {Value::number(0), "N", 3, 0, "0"},
        {Value::number(123456), "N", 3, 0, "***"},
        {Value::date(0), "D", 8, 0, ""},
        {Value::dateYmd(2024, 3, 5), "D", 8, 0, "05/03/2024"},
        {Value::text("x"), "Z", 8, 0, ""},
        {Value::null(xbase::Type::Character), "C", 8, 0, ""},
    };
    for (auto& [v, type, len, dec, out] : cases)
        EXPECT_EQ(zd::formaterRubrique(v, type, len, dec), out) << type;
}

TEST(BuilderFormats, ComplementaryValuesByTheirOwnType) {
    using xbase::Value;
    const std::vector<std::pair<Value, std::string>> cases = {
        {Value::text("  <b>|x  "), "&lt;b&gt; x"},
        {Value::number(12.7, 10, 2), "13"},
        {Value::number(12.7, 10, 2, xbase::Type::Float), "12.70"},
        {Value::integer(7), "7"},
        {Value::dateYmd(2025, 1, 2), "02/01/2025"},
        {Value::date(0), ""},
        {Value::logical(true), ""},
        {Value::currency(10000), ""},
        {Value::null(xbase::Type::Character), ""},
    };
    for (auto& [v, out] : cases) EXPECT_EQ(zd::valeurComplementaire(v), out) << out;
    EXPECT_EQ(zd::elementComplementaire(" Type de Chauffage ", "Gaz"),
              "<type_de_chauffage>Gaz</type_de_chauffage>");
    EXPECT_EQ(zd::elementComplementaire("Tag", ""), "");
}

// Sources 004-006: the Dorsemi lots, from folder tables or from SQL Server.
class RentalBuilder : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        data("prbbral", rubricFields(),
             {rubric("H", "L", "001", "LOT", "C", "", 10, 0, "O", "jolot.no_lot"),
              rubric("H", "L", "002", "LOCATAIRE", "C", "", 10, 0, "N", "joloc.nom_loc"),
              rubric("H", "L", "003", "PROPRIETAIRE", "C", "", 10, 0, "O", "joprop.nom_prop"),
              rubric("H", "L", "004", "COLOC", "C", "pcbrcol", 10, 0, "N", "C1jocoloc.nom"),
              rubric("A", "L", "001", "LOT", "C", "", 10, 0, "O", "jolot2.type_loca"),
              rubric("A", "L", "002", "LOCATAIRE", "C", "", 10, 0, "N", "joloc.nom_loc")},
             {{"gr_ordre", "bral_g+bral_tr+ordre"}});
        auto d = dir / "dorsemi";
        table(d, "jolot", {C("NO_LOT", 10), C("NOS_PROP", 8), C("NOS_LOCACT", 8)},
              {{T("L1"), T("P1"), T("T1")}, {T("L2"), T("P1"), T("")}, {T("L3"), T("P9"), T("")}},
              {{"jolot", "no_lot"}});
        table(d, "jolot2", {C("NO_LOT2", 10), C("TYPE_LOCA", 4)},
              {{T("L1"), T("HAB")}, {T("L2"), T("Y")}, {T("L3"), T("XX")}},
              {{"jolot2", "no_lot2"}});
        table(d, "joloc", {C("NO_LOC", 8), C("NO_LOT", 10), C("NOM_LOC", 20)},
              {{T("T1"), T("L1"), T("Martin")},
               {T("T7"), T("L2"), T("Ancien")},
               {T("T8"), T("L2"), T("Dernier")}},
              {{"joloc", "no_loc"}, {"jolotl", "no_lot"}});
        table(d, "joprop", {C("NO_PROP", 8), C("NOM_PROP", 20)}, {{T("P1"), T("Durand")}},
              {{"joprop", "no_prop"}});
        table(d, "jocoloc", {C("NO_LOC", 8), C("NO_COLOC", 4), C("NOM", 20)},
              {{T("T1"), T("C1"), T("Bernard")}}, {{"coloc", "no_loc+no_coloc"}});
    }
};

TEST_F(RentalBuilder, FolderTablesPerListing) {
    register_({listing("004", "G001", "L1", 1), listing("004", "G001", "L2", 1),
               listing("004", "G001", "L3", 1), listing("004", "G001", "L4", 1),
               listing("004", "S999", "L1", 1)});
    build();
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"004.G001.L1=\"L1\"|\"Martin\"|\"Durand\"|\"Bernard\"|",
                                        // No current tenant: the lot's latest lease.
                                        "004.G001.L2=\"Y\"|\"Dernier\"|"}));
    EXPECT_EQ(rejects(), (std::vector<std::string>{
                             "004/G001/L3/Genre 'XX' non g\xe9r\xe9.",
                             "004/G001/L4/Lot non trouv\xe9.",
                             "004/S999/L1/R\xe9pertoire de la source non trouv\xe9.",
                         }));
}

TEST_F(RentalBuilder, TransactionNotFedByTheSource) {
    data("ptr", {C("CODE", 1), C("LIBELLE", 30), C("SOURCE", 3)},
         {{T("L"), T("Location"), T("005")}}, {{"code", "code"}});
    // Rejected before any of its tables is opened: the folder is missing too.
    register_(
        {listing("004", "G001", "L1", 1), listing("010", "G001", "", 1, 0, "000001000010001")});
    build();
    EXPECT_EQ(rejects(),
              (std::vector<std::string>{
                  "004/G001/L1/Type de transaction 'L' non g\xe9r\xe9"
                  "e pour la source.",
                  "010/G001/000001000010001/Type de transaction 'Vente VEK' non g\xe9r\xe9.",
              }));
    EXPECT_EQ(xbase::workAreas().areaOf("jolot"), 0);
}

class SqlRentalBuilder : public RentalBuilder {
  protected:
    void SetUp() override {
        RentalBuilder::SetUp();
        server.db.sqlite(R"(
CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, no_lot VARCHAR(10), nos_prop VARCHAR(8), nos_locact VARCHAR(8), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot VALUES (1,'L1','P1','T1','001','G',0),(2,'L1','P9','T9','002','G',0),(3,'L2','P1','T1','001','G',1);
CREATE TABLE jolot2 (pk_id INTEGER PRIMARY KEY, no_lot2 VARCHAR(10), type_loca VARCHAR(4), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot2 VALUES (1,'L1','HAB','001','G',0),(2,'L1','Y','002','G',0);
CREATE TABLE joloc (pk_id INTEGER PRIMARY KEY, no_loc VARCHAR(8), nom_loc VARCHAR(20), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO joloc VALUES (1,'T1','Autre','002','G',0),(2,'T1','Martin SQL','001','G',0);
CREATE TABLE joprop (pk_id INTEGER PRIMARY KEY, no_prop VARCHAR(8), nom_prop VARCHAR(20), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO joprop VALUES (1,'P1','Durand SQL','001','G',0),(2,'P9','Autre SQL','002','G',0);
CREATE TABLE jocoloc (pk_id INTEGER PRIMARY KEY, no_loc VARCHAR(8), no_coloc VARCHAR(8), nom VARCHAR(20), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jocoloc VALUES (1,'T1','C1','Coloc SQL','001','G',0);
)");
        zd::globals().gcsqldorsemi = "O";
    }
    TestSqlServer server;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(SqlRentalBuilder, CursorsLoadedOnceAndSearchedByDossier) {
    data("prp", {C("SOURCE", 3), C("TYPE", 1), C("DOSSIER", 4), L("ACTIF"), C("REP", 200)},
         {{T("004"), T("D"), T("G001"), B(true), T(windows(dir / "dorsemi") + "\\")},
          {T("004"), T("D"), T("G002"), B(true), T(windows(dir / "dorsemi") + "\\")},
          {T("006"), T("D"), T("G001"), B(true), T(windows(dir / "dorsemi") + "\\")}},
         {{"code", "source+type+dossier"}});
    data("ptr", {C("CODE", 1), C("LIBELLE", 30), C("SOURCE", 3)},
         {{T("L"), T("Location"), T("004")}}, {{"code", "code"}});
    // The 006 listing is in table storage: it closes the SQL cursors, which
    // the next 004 listing loads again.
    register_({listing("004", "G001", "L1", 1), listing("006", "G001", "L1", 1),
               listing("004", "G002", "L1", 1), listing("004", "G001", "L2", 1)});
    build();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "004.G001.L1=\"L1\"|\"Martin SQL\"|\"Durand SQL\"|\"Coloc SQL\"|",
                           // Its current tenant has no row in that dossier.
                           "004.G002.L1=\"Y\"|\"\"|"}));
    // L2 is archived on the server.
    EXPECT_EQ(rejects(),
              (std::vector<std::string>{"006/G001/L1/Type de transaction 'L' non g\xe9r\xe9"
                                        "e pour la source.",
                                        "004/G001/L2/Lot non trouv\xe9."}));
    // The four cursors are closed at the end of the run.
    for (const char* a : {"jolot", "jolot2", "joloc", "joprop"})
        EXPECT_EQ(xbase::workAreas().areaOf(a), 0) << a;
}

TEST_F(SqlRentalBuilder, AFailedStatementIsShownOnceForTheRun) {
    server.db.sqlite("DROP TABLE jolot;");
    boxes->answer(plat::ui::Ok);
    register_({listing("004", "G001", "L1", 1), listing("004", "G001", "L2", 1)});
    build();
    EXPECT_EQ(rejects(), (std::vector<std::string>{"004/G001/L1/Lot non trouv\xe9.",
                                                   "004/G001/L2/Lot non trouv\xe9."}));
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].title, "ERREUR SQLEXEC");
}

}  // namespace
