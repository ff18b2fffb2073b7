// The selection work table: built from a register of several source
// families, described from the packages, and written back by smn / smnk.
#include <gtest/gtest.h>

#include "common/data/sql.h"
#include "export/contexte.h"
#include "export/pssel.h"
#include "export/selection.h"
#include "platform/ui/scriptedboxes.h"
#include "sel_fixture.h"
#include "shell/kit/erreur.h"
#include "sql_server.h"

namespace {

using namespace seltest;

const std::vector<std::string> kDisplay = {
    "source",  "mandataire", "numk",     "srlib",    "tr",      "trlib",
    "vendeur", "genre",      "grlib",    "prix",     "mandat",  "avancemnt",
    "tr_bral", "tr_bral2",   "tr_bral3", "tr_bral4", "tr_bral5"};

class Pssel : public SelectionFolder {
  protected:
    std::string folder() { return windows(dir / "tmp") + "\\"; }

    void build() {
        files = zd::construireTmpsel(folder());
        zd::decrireBiens();
        zd::poserLibelles();
        zd::ecrireTmpsel(files);
    }

    // Sets a slot label of the tmpsel row of this source and number.
    void label(const std::string& source, const std::string& number, int slot,
               const std::string& text) {
        xbase::Cursor& t = xbase::workAreas().cursor("tmpsel");
        for (t.goTop(); !t.eof(); t.skip())
            if (xbase::trimRight(t.get("source").str()) == source &&
                xbase::trimRight(t.get("numk").str()) == number) {
                t.put(zd::champLibelle(slot), Value::text(xbase::padRight(text, 25)));
                return;
            }
        FAIL() << "no row " << source << " " << number;
    }

    zd::FichiersSel files;
};

TEST_F(Pssel, WorkTableHoldsTheRegisterThenTheFourteenFields) {
    build();
    xbase::Cursor& t = xbase::workAreas().cursor("tmpsel");
    const zd::TableLayout* l = zd::applicationLayout("plsbi");
    const auto& extra = zd::champsSelection();
    ASSERT_EQ(t.fields().size(), l->fields.size() + 14);
    for (size_t i = 0; i < l->fields.size(); ++i) {
        EXPECT_EQ(t.field(int(i)).name, l->fields[i].name);
        EXPECT_EQ(t.field(int(i)).width, l->fields[i].width);
    }
    const char* names[] = {"SRLIB",    "TR",       "TRLIB",    "VENDEUR",   "GENRE",
                           "GRLIB",    "PRIX",     "MANDAT",   "AVANCEMNT", "TR_BRAL",
                           "TR_BRAL2", "TR_BRAL3", "TR_BRAL4", "TR_BRAL5"};
    const int widths[] = {20, 1, 40, 25, 1, 40, 13, 10, 3, 25, 25, 25, 25, 25};
    for (size_t i = 0; i < 14; ++i) {
        const FieldDef& f = t.field(int(l->fields.size() + i));
        EXPECT_EQ(f.name, names[i]);
        EXPECT_EQ(f.width, widths[i]) << names[i];
        EXPECT_EQ(f.name, extra[i].name);
    }
    EXPECT_EQ(t.field(t.fieldIndex("prix")).decimals, 2);
    // The structure list beside it, one row per field.
    EXPECT_EQ(xbase::workAreas().cursor("tmpstru").recordCount(), int64_t(t.fields().size()));
    // The window's tags, and the smn order on the first row.
    for (const char* tag :
         {"smn",       "numero", "mandataire", "vendeur",   "grlib",     "prix",      "mandat",
          "avancemnt", "trlib",  "srlib",      "tr_bral",   "tr_bral2",  "tr_bral3",  "tr_bral4",
          "tr_bral5",  "genre",  "tr_able_k",  "tr_able_f", "tr_able_m", "tr_able_s", "tr_able_i"})
        EXPECT_GT(xbase::indexesOf("tmpsel")->tagNumber(tag), 0) << tag;
    EXPECT_EQ(xbase::orderName("tmpsel"), "SMN");
    zd::effacerTmpsel(files);
}

TEST_F(Pssel, DescriptionFromEverySourceFamily) {
    build();
    const std::string P = cp("Avec la 1ère photo"), S = cp("Sans les photos"),
                      A = cp("Avec toutes les photos"), N = "Non", R = "|Non|Non|Non|Non";
    // In smn order: source, agency, number.
    const std::vector<std::string> expected = {
        "001|AG1|101|Ovrin|V|Vente|MARTIN|A|Appartement|150000.00|12|DIS|" + P + R,
        // Seasonal rental; a genre evb lacks; a mode 7 shows no label.
        "001|AG1|102|Ovrin|S|" + cp("Saisonnière") + "|DUPONT|Z|?|650.00|13|COM|" + R,
        // Not in ebien (1033 is no match for 103): fields stay empty.
        "001|AG1|103|Ovrin||||||0.00|||" + P + R,
        "004|1AG4|L1|Dorsemi|L|Location|DUBOIS|A|Appartement|750.00|M41|DIS|" + P + R,
        // Lot without detail: RET, "?", 0, and its owner as seller.
        "004|1AG4|L2|Dorsemi|L|Location|LEROY|?|?|0.00|M42|RET|" + N + R,
        // Another type_loca through pgrbral; owner missing: empty seller.
        "004|1AG4|L3|Dorsemi|L|Location||B|Box|60.00|M43|RET|" + A + R,
        // Dossier without a prp row: only labels.
        "005|9ZZ|5|Dorsemi SQL||||||0.00|||" + P + R,
        // No psr row for 007: no source label; null owner and mandate: empty.
        "007|12|345||V|Vente||M|Maison|200000.00||DIS|" + P + R,
        // Sale letter in lower case: the sale price.
        "009|VEL|AB1234|Velcomira|V|Vente|PETIT JEAN|M|Maison|180000.00||DIS|" + S + R,
        "010|HK|000001000100001|Quilvana|V|Vente|DURAND|?||0.00||DIS|" + S + R,
        "010|HK|000002000010001|Quilvana|V|Vente|?|?|?|0.00||RET|" + S + R,
    };
    EXPECT_EQ(dump("tmpsel", kDisplay), expected);
    // numk copied from numero for sources other than 010 (a stale one too).
    xbase::Cursor& t = xbase::workAreas().cursor("tmpsel");
    for (t.goTop(); !t.eof(); t.skip()) {
        if (xbase::trimRight(t.get("source").str()) == "010") continue;
        EXPECT_EQ(xbase::trimRight(t.get("numk").str()), xbase::trimRight(t.get("numero").str()));
    }
    // The pass closed what it opened.
    for (const char* a : {"ebien", "evb", "jolot", "jolot2", "joprop", "hklot", "hdemande"})
        EXPECT_EQ(xbase::workAreas().areaOf(a), 0) << a;
    zd::effacerTmpsel(files);
}

// Two lots with one composed key: the first in the order of tag lt_lot
// ("01" before "1") is the one found, whatever the physical order.
TEST_F(Pssel, ALotIsTheFirstOfItsKeyInTheOrderOfItsTag) {
    xbase::workAreas().closeAll();
    table(dir / "src010", "hklot",
          {C("LT_IMM", 6), C("LT_LOCAL", 5), C("LT_LOT", 4), C("LT_COP", 6)},
          {{T(" 1"), T("10"), T("1"), T("X")}, {T("1"), T("10"), T("01"), T("C1")}},
          {{"lt_lot", "lt_lot"}});
    build();
    bool vu = false;
    for (const std::string& r : dump("tmpsel", kDisplay))
        if (r.rfind("010|HK|000001000100001|", 0) == 0) {
            vu = true;
            EXPECT_NE(r.find("|DURAND|"), std::string::npos) << r;
        }
    EXPECT_TRUE(vu);
    zd::effacerTmpsel(files);
}

TEST_F(Pssel, WriteBackChangesExactlyTheModesChanged) {
    auto before = registre();
    build();
    label("001", "101", 0, "Non");
    label("001", "101", 4, cp("Avec toutes les photos"));
    label("010", "000001000100001", 1, cp("Avec la 1ère photo"));
    label("010", "000002000010001", 1, cp("Sans les photos"));
    label("010", "000002000010001", 0, "Non");
    label("004", "L3", 0, "Autre chose");  // unknown label: mode kept
    // The window may leave any order and filter behind.
    xbase::setOrder("vendeur", "tmpsel");
    xbase::workAreas().cursor("tmpsel").setFilter([](xbase::Cursor&) { return false; });
    zd::ecrireSelection();
    zd::effacerTmpsel(files);

    auto after = registre();
    const zd::TableLayout* l = zd::applicationLayout("plsbi");
    auto idx = [&](const char* n) {
        for (size_t i = 0; i < l->fields.size(); ++i)
            if (l->fields[i].name == n) return i;
        return size_t(0);
    };
    auto& e = before;
    e.at("001/AG1/101")[idx("TR_ABLE_BR")] = "0";
    e.at("001/AG1/101")[idx("TR_ABLE_A5")] = "3";
    e.at("010/HK/000001000100001")[idx("TR_ABLE_A2")] = "2";
    e.at("010/HK/000002000010001")[idx("TR_ABLE_A2")] = "1";
    e.at("010/HK/000002000010001")[idx("TR_ABLE_BR")] = "0";
    // numk takes numero for sources 001-009: the key of the map moves.
    std::map<std::string, std::vector<std::string>> expected;
    for (auto& [k, row] : e) {
        auto trim = [](const std::string& s) { return std::string(xbase::trimRight(s)); };
        if (row[idx("SOURCE")] != "010")
            row[idx("NUMK")] = xbase::padRight(trim(row[idx("NUMERO")]), 15);
        expected[row[idx("SOURCE")] + "/" + trim(row[idx("MANDATAIRE")]) + "/" +
                 trim(row[idx("NUMERO")]) + trim(row[idx("NUMK")])] = row;
    }
    EXPECT_EQ(after, expected);
    // The mode 7 stays 7.
    EXPECT_EQ(after.at("001/AG1/102102")[idx("TR_ABLE_BR")], "7");
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(Pssel, RunRefusedWithoutPortalAccount) {
    zd::globals().glannexiste = false;
    auto before = registre();
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    boxes->answer(plat::ui::Ok);
    plat::ui::ScopedBoxes scope(boxes);
    std::vector<std::string> waits;
    bool window = false;
    zd::PsselHooks h;
    h.attente = [&](const std::string& s) { waits.push_back(s); };
    h.finAttente = [] {};
    h.fenetre = [&] { window = true; };
    zd::pssel(h);
    EXPECT_FALSE(window);
    auto m = boxes->messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, cp("Les données enregistrées sur les annonceurs, ne permettent pas de "
                            "réaliser une sélection, vous devez compléter votre paramétrage"));
    EXPECT_EQ(m[0].icon, plat::ui::Icon::Stop);
    EXPECT_EQ(waits, std::vector<std::string>{cp("Lecture de la sélection")});
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(registre(), before);
}

TEST_F(Pssel, WholeRunWritesBackAndLeavesNoFile) {
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scope(boxes);
    // An interrupted earlier selection left something under the alias.
    xbase::workAreas().useCursor(
        std::make_shared<xbase::MemCursor>(std::vector<FieldDef>{C("X", 1)}), "tmpsel");
    std::vector<std::string> waits;
    zd::PsselHooks h;
    h.attente = [&](const std::string& s) { waits.push_back(s); };
    h.finAttente = [] {};
    h.fenetre = [&] {
        auto& w = xbase::workAreas();
        EXPECT_EQ(w.alias(), "TMPSEL");
        EXPECT_EQ(xbase::orderName("tmpsel"), "SMN");
        xbase::Cursor& t = w.cursor("tmpsel");
        EXPECT_EQ(xbase::trimRight(t.get("numk").str()), "101");  // first row
        EXPECT_EQ(tempFiles().size(), 2u);  // the table and its structure list
        label("009", "AB1234", 0, cp("Avec toutes les photos"));
        // A register row removed meanwhile: its choice is dropped.
        zd::gsele("plsbi", "smn");
        ASSERT_TRUE(zd::seekEgal("plsbi", Value::text("004" + xbase::padRight("1AG4", 6) + "L2")));
        w.cursor("plsbi").remove();
        label("004", "L2", 0, cp("Avec toutes les photos"));
    };
    zd::pssel(h);
    EXPECT_EQ(waits, (std::vector<std::string>{cp("Lecture de la sélection"),
                                               cp("Sauvegarde de la sélection")}));
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(xbase::workAreas().areaOf("tmpsel"), 0);
    EXPECT_EQ(xbase::workAreas().areaOf("tmpstru"), 0);
    auto after = registre();
    EXPECT_EQ(after.at("009/VEL/AB1234AB1234")[4], "3");
    EXPECT_EQ(after.count("004/1AG4/L2L2"), 0u);
}

TEST_F(Pssel, WorkFilesErasedWhenTheWindowFails) {
    zd::PsselHooks h;
    h.attente = [](const std::string&) {};
    h.finAttente = [] {};
    h.fenetre = [] { throw std::runtime_error("window"); };
    EXPECT_THROW(zd::pssel(h), std::runtime_error);
    EXPECT_TRUE(tempFiles().empty());
}

// A register row another program holds locked at write-back: told through
// the error handler, and the other listings' choices still reach the register.
TEST_F(Pssel, LockedRegisterRowDoesNotDropTheOthers) {
    auto shown = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scope(shown);
    std::unique_ptr<xbase::Table> other;
    zd::PsselHooks h;
    h.attente = [](const std::string&) {};
    h.finAttente = [] {};
    h.fenetre = [&] {
        label("009", "AB1234", 0, "Non");
        label("001", "101", 0, "Non");
        label("010", "000002000010001", 0, "Non");
        // Another holder of the register locks the 001/101 row.
        other = xbase::Table::open((dir / "data" / "plsbi.dbf").string(),
                                   xbase::Table::OpenOptions{false, false, true});
        ASSERT_TRUE(other->lockRecord(1));
    };
    zd::ErrorHandler::setLogFolder(dir.string());
    zd::ErrorHandler::install();
    shown->answer(plat::ui::Ok).answer(plat::ui::Ok).answer(plat::ui::Ok);
    zd::pssel(h);
    zd::ErrorHandler::remove();
    zd::ErrorHandler::setLogFolder({});
    other.reset();
    EXPECT_EQ(shown->messages().size(), 1u);
    auto after = registre();
    EXPECT_EQ(after.at("001/AG1/101")[4], "2");  // locked: kept, numk not written either
    EXPECT_EQ(after.at("009/VEL/AB1234AB1234")[4], "0");
    EXPECT_EQ(after.at("010/HK/000002000010001")[4], "0");
    EXPECT_TRUE(tempFiles().empty());
}

// A package table missing from its folder: told once through the error
// handler, the rows of that package stay empty, the others are described.
TEST_F(Pssel, MissingPackageTableToldOnceAndSkipped) {
    std::filesystem::remove(dir / "src001" / "ebien.dbf");
    auto shown = std::make_shared<plat::ui::ScriptedBoxes>();
    shown->answer(plat::ui::Ok);
    plat::ui::ScopedBoxes scope(shown);
    zd::ErrorHandler::setLogFolder(dir.string());
    zd::ErrorHandler::install();
    build();
    zd::ErrorHandler::remove();
    zd::ErrorHandler::setLogFolder({});
    auto rows = dump("tmpsel", {"source", "numk", "tr", "vendeur", "avancemnt"});
    zd::effacerTmpsel(files);
    ASSERT_EQ(shown->messages().size(), 1u);
    EXPECT_EQ(shown->messages()[0].title, "Information utilisateur");
    EXPECT_EQ(rows[0], "001|101|||");
    EXPECT_EQ(rows[2], "001|103|||");
    EXPECT_EQ(rows[3], "004|L1|L|DUBOIS|DIS");
    EXPECT_TRUE(std::filesystem::exists(dir / "error.log"));
}

// Sources 004 and 005 in SQL storage: each of the three tables fetched once
// for every dossier of both sources, rows matched on lot, dossier and folio.
TEST_F(Pssel, DorsemiLotsInSqlStorageFetchedOnce) {
    auto shown = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scope(shown);
    TestSqlServer server;
    int statements = 0;
    // Asked once by every statement run.
    zd::sqlEnvironment().callChain = [&statements] {
        ++statements;
        return std::vector<std::string>{"pssel"};
    };
    server.db.sqlite(R"(
CREATE TABLE jolot (pk_id INTEGER PRIMARY KEY, no_lot VARCHAR(10), num_mandat VARCHAR(10), nos_prop VARCHAR(8), nos_locact VARCHAR(8), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot VALUES (1,'12','M-2','P9','','002','G',0),(2,'12','M-1','P1','','001','G',0),(3,'13','M-3','P1','','001','G',1);
CREATE TABLE jolot2 (pk_id INTEGER PRIMARY KEY, no_lot2 VARCHAR(10), dispo INT, type_loca VARCHAR(1), loyech NUMERIC(10,2), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot2 VALUES (1,'12',1,'M',420.5,'001','G',0),(2,'12',0,'A',1,'002','G',0);
CREATE TABLE joprop (pk_id INTEGER PRIMARY KEY, no_prop VARCHAR(8), nom_prop VARCHAR(20), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO joprop VALUES (1,'P1','leroy','001','G',0),(2,'P9','autre','002','G',0);
)");
    zd::globals().gcsqldorsemi = "O";
    zd::gsele("plsbi");
    xbase::Cursor& r = xbase::workAreas().cursor("plsbi");
    auto add = [&r](const char* source, const char* dossier, const char* numero) {
        r.appendBlank();
        r.put("source", T(source));
        r.put("mandataire", T(dossier));
        r.put("numero", T(numero));
        r.put("tr_able_br", Nb(2));
    };
    add("004", "G001", "12");
    add("005", "G002", "12");
    add("004", "G001", "13");  // archived on the server
    zd::gsele("prp");
    xbase::Cursor& p = xbase::workAreas().cursor("prp");
    for (const char* d : {"G001", "G002"}) {
        p.appendBlank();
        p.put("source", T(d[3] == '1' ? "004" : "005"));
        p.put("type", T("D"));
        p.put("dossier", T(d));
        p.put("rep", T("C:\\DORSEMI\\"));
    }
    build();
    auto rows = dump("tmpsel", kDisplay);
    zd::effacerTmpsel(files);
    xbase::workAreas().closeAll();

    EXPECT_EQ(statements, 3);
    auto find = [&rows](const std::string& prefix) {
        for (auto& x : rows)
            if (x.rfind(prefix, 0) == 0) return x;
        return std::string();
    };
    const std::string R = "|Non|Non|Non|Non";
    const std::string P = cp("Avec la 1ère photo");
    EXPECT_EQ(find("004|G001|12|"),
              "004|G001|12|Dorsemi|L|Location|leroy|M|Maison|420.50|M-1|DIS|" + P + R);
    EXPECT_EQ(find("005|G002|12|"),
              "005|G002|12|Dorsemi SQL|L|Location|autre|A|Appartement|1.00|M-2|RET|" + P + R);
    EXPECT_EQ(find("004|G001|13|"), "004|G001|13|Dorsemi|L|Location|?|?|?|0.00||RET|" + P + R);
    // Lots of a dossier the server does not hold: not found there.
    EXPECT_EQ(find("004|1AG4|L1|"), "004|1AG4|L1|Dorsemi|L|Location|?|?|?|0.00||RET|" + P + R);
    EXPECT_TRUE(shown->messages().empty());
}

}  // namespace
