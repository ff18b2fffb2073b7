// The rejected-listings analysis over real tables: pobbral with its tags,
// ptr and psr, and one package per source family.
#include <gtest/gtest.h>

#include "common/data/sql.h"
#include "export/pobbral.h"
#include "photo_fixture.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/memcursor.h"
#include "shell/kit/erreur.h"
#include "sql_server.h"

namespace {

using namespace preptest;

// The text is matched whole, after trimming and without regard to case: "VENTE" gives V, but
// "vente maison" gives "?". An empty text counts as a sale, so "?" is left for text that is
// present but unknown.
TEST(PobbralRules, TransactionTextOfTheBraluneFamily) {
    struct Case {
        const char* text;
        const char* tr;
    } cases[] = {{"", "V"},
                 {"  Vente ", "V"},
                 {"VENTE", "V"},
                 {"location", "L"},
                 {"Location saisonnière", "S"},
                 {"saisonnier", "S"},
                 {"vente maison", "?"},
                 {"location meublée", "?"},
                 {"bail", "?"}};
    for (const Case& c : cases)
        EXPECT_EQ(zd::transactionBralune(plat::text::fromUtf8(c.text)), c.tr) << c.text;
}

// The order matters: the tests pick fields out of a row by position, for example 5 for tr, 7 for
// vendeur, 8 for genre, 11 for mandat and 12 for avancemnt. A column added anywhere but at the end
// shifts those checks.
const std::vector<std::string> kColumns = {
    "source", "mandataire", "numero", "manque", "srlib",     "tr",    "trlib", "vendeur",
    "genre",  "grlib",      "prix",   "mandat", "avancemnt", "ville", "cp",    "type"};

// Fixture with an empty pobbral and the label tables. A test lays out package tables in the folder
// it gives to prp, queues listings with rejected(), runs the analysis, then reads the described
// rows back with row().
class Pobbral : public Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        // The hook stands in for the wait message and keeps its text. It captures this, so it must
        // not outlive the fixture; the null handle it returns means there is nothing to close when
        // the wait ends.
        zd::setAttenteAnalyse([this](const std::string& t) {
            waits_.push_back(plat::text::toUtf8(t));
            return std::shared_ptr<void>();
        });
        dbf(data("pobbral"),
            {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 10), C("MANQUE", 200), C("SRLIB", 20),
             C("TR", 1), C("TRLIB", 40), C("VENDEUR", 25), C("GENRE", 1), C("GRLIB", 40),
             N("PRIX", 13, 2), C("MANDAT", 10), C("AVANCEMNT", 3), C("TR_BRAL", 25), C("VILLE", 50),
             C("CP", 5), C("TYPE", 20)},
            {}, {{"smn", "source+mandataire+numero"}, {"tgdn", "tr+genre+mandataire+numero"}});
        // The labels expected in srlib come from these rows. There is none for 002 or 005, and the
        // tests of those sources do not check srlib.
        append("psr", {Value::text("001"), Value::text("Bralune")});
        append("psr", {Value::text("004"), Value::text("Location")});
        append("psr", {Value::text("007"), Value::text("Dulvaren")});
        append("psr", {Value::text("009"), Value::text("Velcomira")});
        append("psr", {Value::text("010"), Value::text("Quilvana 6")});
        // There is no ptr row for "S" or "?". A listing whose transaction text is unknown
        // therefore shows which label is used when ptr has none.
        append("ptr", {Value::text("V"), Value::text("Vente"), Value::text("001")});
        append("ptr", {Value::text("L"), Value::text("Location"), Value::text("004")});
    }
    void TearDown() override {
        // Cleared before the base class tears down, since the hook still points into this object.
        zd::setAttenteAnalyse({});
        Machine::TearDown();
    }
    // Fills the first four fields by position and leaves the others blank, so whatever else a test
    // finds in the row was put there by the analysis. The trailing space of the default reason is
    // not seen in the text read back.
    void rejected(const std::string& source, const std::string& mand, const std::string& num,
                  const std::string& why = "Manque. ") {
        append("pobbral",
               {Value::text(source), Value::text(mand), Value::text(num), Value::text(why)});
    }
    // Returns the first row with this source and number; the mandataire is not compared, so two
    // dossiers with the same lot number need their own search.
    std::vector<std::string> row(const std::string& source, const std::string& num) {
        for (auto& r : rows(data("pobbral"), kColumns)) {
            // Lot numbers are stored right-aligned: "   12" is looked up as "12". A blank number
            // becomes empty, because erasing up to npos removes the whole text.
            r[2].erase(0, r[2].find_first_not_of(' '));
            if (r[0] == source && r[2] == num) return r;
        }
        ADD_FAILURE() << "no row " << source << " " << num;
        // An empty row of full width lets the caller go on indexing after the failure is recorded.
        return std::vector<std::string>(kColumns.size());
    }
    // The work areas are closed after the analysis, before row() reads the table again by its
    // path.
    void run() {
        zd::pobbral();
        xbase::workAreas().closeAll();
    }
    std::vector<std::string> waits_;
};

// Four outcomes in one run: a listing fully described, one with an unknown transaction and genre,
// one absent from ebien, and one whose source has no folder in prp.
TEST_F(Pobbral, BraluneListingsAreDescribedFromEbienAndEvb) {
    prp("001", "D", "", "C:\\BRALUNE\\DATA\\");
    // The padded name and mandate check the cleaning: " durand " becomes DURAND and " M12 "
    // becomes M12. The price 250000.5 is compared without its fraction, as 250000.
    dbf("C:\\BRALUNE\\DATA\\ebien.dbf",
        {C("MANDATAIRE", 6), C("NUMERO", 8), C("TYPE_TRANS", 30), C("BIEN_CP", 5),
         C("BIEN_VILLE", 40), C("TYPE", 20), C("GENRE", 3), C("AVANCEMNT", 3), C("NOM", 30),
         C("MANDAT", 10), N("PRIX", 12, 2)},
        {{Value::text("AG0001"), Value::text("12"), Value::text("Vente"), Value::text("75011"),
          Value::text("PARIS"), Value::text("T3"), Value::text("A"), Value::text("DIS"),
          Value::text(" durand "), Value::text(" M12 "), Value::number(250000.5)},
         {Value::text("AG0001"), Value::text("13"), Value::text("vente maison"),
          Value::text("69001"), Value::text("LYON"), Value::text("Villa"), Value::text("Z"),
          Value::text("VEN"), Value::text(plat::text::fromUtf8("élodie")), Value::text("M13"),
          Value::number(1)}},
        {{"mandataire", "mandataire+numero"}});
    // Genre A has a label here and Z has none, which is why listing 13 ends with "?" in grlib.
    dbf("C:\\BRALUNE\\DATA\\evb.dbf", {C("VBCODGENRE", 3), C("VBLIBELLE", 40)},
        {{Value::text("A"), Value::text("Appartement")}}, {{"vbcodgenre", "vbcodgenre"}});
    rejected("001", "AG0001", "12");
    rejected("001", "AG0001", "13");
    rejected("001", "AG0001", "99");
    rejected("002", "X", "1");  // no data folder for 002
    run();

    EXPECT_EQ(row("001", "12"),
              (std::vector<std::string>{"001", "AG0001", "12", "Manque.", "Bralune", "V", "Vente",
                                        "DURAND", "A", "Appartement", "250000", "M12", "DIS",
                                        "PARIS", "75011", "T3"}));
    std::vector<std::string> r13 = row("001", "13");
    EXPECT_EQ(r13[5], "?");
    EXPECT_EQ(r13[6], "");  // no ptr row "?"
    EXPECT_EQ(r13[9], "?");
    // The accented first letter must be raised too, so the capitals cannot come from a conversion
    // limited to ASCII.
    EXPECT_EQ(plat::text::toUtf8(r13[7]), "ÉLODIE");
    // A listing absent from ebien keeps its source label but its other described fields stay empty
    // and the price is 0. A missing rental lot is treated differently: it gets "?" and RET.
    EXPECT_EQ(row("001", "99"),
              (std::vector<std::string>{"001", "AG0001", "99", "Manque.", "Bralune", "", "", "", "",
                                        "", "0", "", "", "", "", ""}));
    EXPECT_EQ(row("002", "1")[5], "");
    // The wait is announced once for the run, although four rows of two sources are handled.
    EXPECT_EQ(waits_, std::vector<std::string>{"Analyse des biens rejetés..."});
}

// Adds a rental package for dossier GS. A lot is followed from jolot to jolot2 by its number, and
// to joprop by nos_prop; type_loca gives the genre, through pgrbral when it is not one of the
// fixed letters.
class PobbralLots : public Pobbral {
  protected:
    void SetUp() override {
        Pobbral::SetUp();
        prp("004", "D", "GS", "C:\\FESRIC\\GS\\");
        // The gaps are deliberate: the owner P9 of lot 13 is not in joprop, lot 15 has no row in
        // jolot2, and lot 14 is in neither table.
        dbf("C:\\FESRIC\\GS\\jolot.dbf",
            {C("NO_LOT", 5), C("NUM_MANDAT", 10), C("NOS_PROP", 6), C("ADRESSE2", 40),
             C("ADRESSE3", 40)},
            {{Value::text("   12"), Value::text(" 501 "), Value::text("P1"),
              Value::text("12 rue des Lilas"), Value::text("75011 PARIS")},
             {Value::text("   13"), Value::text("502"), Value::text("P9"), Value::text(""),
              Value::text("69001 LYON")},
             {Value::text("   15"), Value::text("503"), Value::text("P1"), Value::text(""),
              Value::text("")}},
            {{"jolot", "no_lot"}});
        // DISPO true becomes DIS and false becomes RET. Type Y is a fixed letter, while X has to
        // be looked up in pgrbral.
        dbf("C:\\FESRIC\\GS\\jolot2.dbf",
            {C("NO_LOT2", 5), C("TYPE", 20), L("DISPO"), C("TYPE_LOCA", 1), N("LOYECH", 10, 2)},
            {{Value::text("   12"), Value::text("T2"), Value::logical(true), Value::text("Y"),
              Value::number(750)},
             {Value::text("   13"), Value::text("Box"), Value::logical(false), Value::text("X"),
              Value::number(80)}},
            {{"jolot2", "no_lot2"}});
        dbf("C:\\FESRIC\\GS\\joprop.dbf", {C("NO_PROP", 6), C("NOM_PROP", 30)},
            {{Value::text("P1"), Value::text("martin")}}, {{"joprop", "no_prop"}});
        dbf(data("pgrbral"),
            {C("BRAL_G", 1), C("BRAL_TR", 1), C("LIB_G", 40), C("OVRIN_G", 5), C("OVRIN_TR", 20)},
            {{Value::text("G"), Value::text("L"), Value::text("Garage"), Value::text("X"),
              Value::text("Location")}},
            {{"ov_g", "ovrin_g"}});
    }
};

TEST_F(PobbralLots, RentalLotsTakeTheirStateGenreAndOwner) {
    rejected("004", "GS", "   12");
    rejected("004", "GS", "   13");
    rejected("004", "GS", "   14");  // lot gone
    rejected("004", "GS", "   15");  // lot without detail
    run();

    // The postcode and town both come from adresse3: "75011 PARIS" is split into 75011 and PARIS.
    // The street in adresse2 is not used for them.
    EXPECT_EQ(row("004", "12"),
              (std::vector<std::string>{"004", "GS", "12", "Manque.", "Location", "L", "Location",
                                        "MARTIN", "A", "Appartement", "750", "501", "DIS", "PARIS",
                                        "75011", "T2"}));
    std::vector<std::string> r13 = row("004", "13");
    EXPECT_EQ(r13[8], "G");  // from the genre mapping
    EXPECT_EQ(r13[9], "Garage");
    EXPECT_EQ(r13[12], "RET");
    // An owner number without a joprop row gives an empty seller; "?" is kept for a lot that is
    // itself missing.
    EXPECT_EQ(r13[7], "");  // owner P9 missing
    EXPECT_EQ(r13[14], "69001");
    EXPECT_EQ(r13[13], "LYON");
    // The transaction is still L for a lot that is gone, so for source 004 it does not depend on
    // finding the lot.
    EXPECT_EQ(row("004", "14"),
              (std::vector<std::string>{"004", "GS", "14", "Manque.", "Location", "L", "Location",
                                        "?", "?", "?", "0", "", "RET", "", "", ""}));
    // Without a jolot2 row the state falls back to RET and the genre to "?", but the owner and
    // mandate still come from jolot and joprop.
    std::vector<std::string> r15 = row("004", "15");
    EXPECT_EQ(r15[12], "RET");
    EXPECT_EQ(r15[8], "?");
    EXPECT_EQ(r15[7], "MARTIN");
    EXPECT_EQ(r15[11], "503");
}

// A package table that cannot be opened goes to the handler once for its
// group, not once per row; after OK the rows take what the other tables
// give.
TEST_F(PobbralLots, AMissingTableGivesOneErrorForItsGroup) {
    std::filesystem::remove(host("C:\\FESRIC\\GS\\jolot2.dbf"));
    std::filesystem::remove(host("C:\\FESRIC\\GS\\jolot2.cdx"));
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped(boxes);
    // More answers are queued than the single box expected, so that a repeated error shows up in
    // the message count below.
    for (int i = 0; i < 4; ++i) boxes->answer(plat::ui::Ok);
    zd::ErrorHandler::setLogFolder(root_.string());
    zd::ErrorHandler::install();
    rejected("004", "GS", "   12");
    rejected("004", "GS", "   13");
    rejected("004", "GS", "   15");
    run();
    zd::ErrorHandler::remove();
    zd::ErrorHandler::setLogFolder({});
    EXPECT_EQ(boxes->messages().size(), 1u);
    for (const char* n : {"12", "13", "15"}) EXPECT_EQ(row("004", n)[12], "RET") << n;
    std::vector<std::string> r12 = row("004", "12");
    EXPECT_EQ(r12[7], "MARTIN");  // the owner, from joprop
    EXPECT_EQ(r12[11], "501");    // the mandate, from jolot
    EXPECT_EQ(r12[14], "75011");
    EXPECT_EQ(r12[6], "Location");
}

// The dossier's folder is found as the line builder finds it: a prefix
// search of source, "D" and the mandataire.
TEST_F(PobbralLots, TheDossiersFolderIsFoundByAPrefixSearch) {
    // The mandataire "G" is shorter than the dossier "GS" stored in prp; an exact comparison would
    // find no folder and mandate 501 would be missing.
    rejected("004", "G", "   12");
    run();
    EXPECT_EQ(row("004", "12")[11], "501");
    EXPECT_EQ(row("004", "12")[12], "DIS");
}

// Y shares the genre of A, and Z that of M. X and the empty text give no result, which leaves the
// caller free to try another source, as lot 13 does with pgrbral.
TEST(PobbralRules, RentalTypesOfFixedLetters) {
    struct Case {
        const char* loca;
        const char* genre;
        const char* label;
    } cases[] = {{"A", "A", "Appartement"}, {"Y", "A", "Appartement"},   {"M", "M", "Maison"},
                 {"Z", "M", "Maison"},      {"C", "C", "Commerce"},      {"I", "I", "Immeuble"},
                 {"P", "P", "Propriété"},   {"S", "S", "Stationnement"}, {"T", "T", "Terrain"}};
    for (const Case& c : cases) {
        auto g = zd::genreLocation(c.loca);
        ASSERT_TRUE(g) << c.loca;
        EXPECT_EQ(g->first, c.genre);
        EXPECT_EQ(plat::text::toUtf8(g->second), c.label);
    }
    EXPECT_FALSE(zd::genreLocation("X"));
    EXPECT_FALSE(zd::genreLocation(""));
}

TEST_F(Pobbral, DulvarenVelcomiraAndQuilvanaListings) {
    prp("007", "D", "", "C:\\DULVAREN\\");
    std::vector<FieldDef> f = {
        N("NUMEROAGENCE", 6),     N("NUMEROAFFAIRE", 8), N("NUMEROMANDAT", 8),
        C("CODEPOSTAL", 5),       C("VILLE", 30),        N("PRIX", 12, 2),
        C("NOMPROPRIETAIRE", 30), C("TYPE", 1),          C("CODETRANSACTION", 1)};
    // The mandate number and owner name must accept null for the first row below. Null has to read
    // as empty text, not as "?", because the listing itself was found.
    f[2].nullable = true;
    f[6].nullable = true;
    auto affaire = std::make_shared<xbase::MemCursor>(
        f, std::vector<std::vector<Value>>{
               {Value::number(7), Value::number(31), Value::null(Type::Numeric),
                Value::text("13001"), Value::text("MARSEILLE"), Value::number(99000),
                Value::null(Type::Character), Value::text("d"), Value::text("v")},
               {Value::number(7), Value::number(32), Value::number(4410), Value::text("13002"),
                Value::text("MARSEILLE"), Value::number(600), Value::text(" bernard "),
                Value::text("m"), Value::text("x")}});
    // The cursor in memory is opened under the alias affaire before the run, and the analysis
    // takes its rows from there. Its numeric keys 7 and 31 must match the zero-filled texts
    // "000007" and "000031".
    xbase::workAreas().useCursor(affaire, "affaire");
    // The reference AB1234 must be found from the rejected number 1234. The lower-case "v" and "m"
    // must come out as V and M.
    append("bralvelc", {Value::text("AB1234"), Value::text("AG"), Value::text("v"),
                        Value::text("m"), Value::text(" dupont"), Value::number(150000)});
    // ptr labels replace the ones of the source walk.
    xbase::workAreas().close("ptr");
    makeTable("ptr");
    // This row carries 007, yet the listing of source 009 is expected to show the same label: the
    // transaction letter decides, not the third value.
    append("ptr", {Value::text("V"), Value::text("Vente (portail)"), Value::text("007")});

    rejected("007", "000007", "000031");
    rejected("007", "000007", "000032");
    rejected("007", "000007", "000033");
    rejected("009", "000009", "1234");
    // For source 010 only the source label is expected to be added, and the reason already stored
    // must survive unchanged.
    rejected("010", "K01", "0000010000", "Lot non trouvé.");
    zd::pobbral();
    xbase::workAreas().closeAll();

    EXPECT_EQ(row("007", "000031"),
              (std::vector<std::string>{"007", "000007", "000031", "Manque.", "Dulvaren", "V",
                                        "Vente (portail)", "", "D", "Demeures & Chateaux", "99000",
                                        "", "DIS", "MARSEILLE", "13001", ""}));
    std::vector<std::string> r32 = row("007", "000032");
    EXPECT_EQ(r32[11], "4410");
    EXPECT_EQ(r32[7], "BERNARD");
    EXPECT_EQ(r32[5], "?");
    EXPECT_EQ(r32[6], "?");  // no ptr row "?": the walk's label stays
    EXPECT_EQ(r32[8], "M");
    // The agency exists but has no listing 33: seller and genre become "?", the price 0 and the
    // state RET.
    std::vector<std::string> r33 = row("007", "000033");
    EXPECT_EQ((std::vector<std::string>{r33[7], r33[8], r33[9], r33[10], r33[12]}),
              (std::vector<std::string>{"?", "?", "?", "0", "RET"}));
    EXPECT_EQ(row("009", "1234"),
              (std::vector<std::string>{"009", "000009", "1234", "Manque.", "Velcomira", "V",
                                        "Vente (portail)", "DUPONT", "M", "Maison", "150000", "",
                                        "DIS", "", "", ""}));
    EXPECT_EQ(row("010", "0000010000"),
              (std::vector<std::string>{"010", "K01", "0000010000", "Lot non trouvé.", "Quilvana 6",
                                        "", "", "", "", "", "0", "", "", "", "", ""}));
}

TEST_F(Pobbral, DorsemiLotsInSqlStorageAreFoundInTheirDossier) {
    TestSqlServer server;
    // Lot 12 exists in two dossiers, and the row of 002 comes first, so a match on the number
    // alone would return the wrong owner and mandate. Dossier G001 corresponds to folio G and
    // dossier 001. The server holds "12" where the rejected row holds "   12".
    server.db.sqlite(R"(
CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, no_lot VARCHAR(10), num_mandat VARCHAR(10), nos_prop VARCHAR(8), adresse2 VARCHAR(40), adresse3 VARCHAR(40), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot VALUES (1,'12','M-2','P9','','13001 MARSEILLE','002','G',0),(2,'12','M-1','P1','4 place Carnot','33000 BORDEAUX','001','G',0),(3,'13','M-3','P1','','','001','G',1);
CREATE TABLE jolot2 (pk_id INTEGER PRIMARY KEY, no_lot2 VARCHAR(10), type VARCHAR(20), dispo INT, type_loca VARCHAR(1), loyech NUMERIC(10,2), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot2 VALUES (1,'12','Studio',1,'M',420.5,'001','G',0),(2,'12','Autre',0,'A',1,'002','G',0);
CREATE TABLE joprop (pk_id INTEGER PRIMARY KEY, no_prop VARCHAR(8), nom_prop VARCHAR(20), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO joprop VALUES (1,'P1','leroy','001','G',0),(2,'P9','autre','002','G',0);
)");
    // With this setting the lots are read from the server; the two folders given below contain no
    // tables in this test.
    zd::globals().gcsqldorsemi = "O";
    prp("005", "D", "G001", "C:\\DORSEMI\\G001\\");
    prp("005", "D", "G002", "C:\\DORSEMI\\G002\\");
    rejected("005", "G001", "   12");
    rejected("005", "G001", "   13");  // archived
    rejected("005", "G002", "   12");
    zd::pobbral();
    xbase::workAreas().closeAll();

    auto r = row("005", "12");
    EXPECT_EQ((std::vector<std::string>{r[1], r[5], r[7], r[8], r[9], r[10], r[11], r[12], r[13],
                                        r[14], r[15]}),
              (std::vector<std::string>{"G001", "L", "LEROY", "M", "Maison", "420", "M-1", "DIS",
                                        "BORDEAUX", "33000", "Studio"}));
    // Lot 13 is in jolot with pk_archive 1 and must be treated as missing, although its owner P1
    // exists.
    EXPECT_EQ(row("005", "13")[12], "RET");
    EXPECT_EQ(row("005", "13")[7], "?");
    std::vector<std::string> other;
    // Searched by mandataire, because row("005", "12") stops at the lot of G001, which was added
    // first.
    for (auto& x : rows(data("pobbral"), kColumns))
        if (x[1] == "G002") other = x;
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(other[7], "AUTRE");
    EXPECT_EQ(other[12], "RET");
    EXPECT_TRUE(boxes_->messages().empty());
}

// The tag joins mandataire and numero, so the key must pad to the package's width of 8: "AG01",
// four spaces, then "5". Padded to the 6 of pobbral, the "5" would fall two places early and the
// listing would be missed.
TEST_F(Pobbral, AWiderMandataireFieldOfThePackageIsSoughtAtItsOwnWidth) {
    prp("002", "D", "", "C:\\OVRIN\\");
    dbf("C:\\OVRIN\\ebien.dbf",
        {C("MANDATAIRE", 8), C("NUMERO", 8), C("TYPE_TRANS", 30), C("BIEN_CP", 5),
         C("BIEN_VILLE", 40), C("TYPE", 20), C("GENRE", 3), C("AVANCEMNT", 3), C("NOM", 30),
         C("MANDAT", 10), N("PRIX", 12, 2)},
        {{Value::text("AG01"), Value::text("5"), Value::text("Location")}},
        {{"mandataire", "mandataire+numero"}});
    // The table has no rows but must exist, so that opening it raises no error.
    dbf("C:\\OVRIN\\evb.dbf", {C("VBCODGENRE", 3), C("VBLIBELLE", 40)}, {},
        {{"vbcodgenre", "vbcodgenre"}});
    rejected("002", "AG01", "5");
    run();
    // The letter is enough to prove the listing was found: tr stays empty for one absent from
    // ebien.
    EXPECT_EQ(row("002", "5")[5], "L");
}

}  // namespace
