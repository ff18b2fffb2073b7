// The selection's rules without a window: the mode cycle and its refusals,
// colours, price text, transfer entries, the filter and the search.
#include <gtest/gtest.h>

#include <memory>

#include "export/selection.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace {

using plat::text::cp;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

const std::string& NON = cp("Non");
const std::string& SANS = cp("Sans les photos");
const std::string& PREM = cp("Avec la 1ère photo");
const std::string& TOUTES = cp("Avec toutes les photos");

TEST(ModeLabels, EachModeAndBackAgain) {
    EXPECT_EQ(zd::libelleMode(0), NON);
    EXPECT_EQ(zd::libelleMode(1), SANS);
    EXPECT_EQ(zd::libelleMode(2), PREM);
    EXPECT_EQ(zd::libelleMode(3), TOUTES);
    EXPECT_EQ(zd::libelleMode(7), "");
    EXPECT_EQ(zd::libelleMode(-1), "");
    for (int m = 0; m <= 3; ++m) EXPECT_EQ(zd::modeDuLibelle(zd::libelleMode(m) + "   "), m);
    EXPECT_EQ(zd::modeDuLibelle(""), std::nullopt);
    EXPECT_EQ(zd::modeDuLibelle("non"), std::nullopt);  // case counts
    EXPECT_EQ(zd::modeDuLibelle("Avec la 1ere photo"), std::nullopt);
}

struct CycleCase {
    std::string label, genre, avancemnt;
    std::string next;
    zd::RefusMode refus;
};

TEST(ModeCycle, TableOfClicks) {
    const std::string genres = "AMT ?";  // ovrin_g codes end to end
    const std::vector<CycleCase> cases = {
        {NON, "A", "DIS", PREM, zd::RefusMode::Aucun},
        {PREM, "A", "DIS", TOUTES, zd::RefusMode::Aucun},
        {TOUTES, "A", "DIS", SANS, zd::RefusMode::Aucun},
        {SANS, "A", "DIS", NON, zd::RefusMode::Aucun},
        {"", "A", "DIS", NON, zd::RefusMode::Aucun},
        {"garbage", "X", "COM", NON, zd::RefusMode::Aucun},  // no check off "Non"
        // Leaving "Non": genre first, then availability.
        {NON, "X", "DIS", NON, zd::RefusMode::GenreNonGere},
        {NON, "X", "COM", NON, zd::RefusMode::GenreNonGere},
        {NON, "", "DIS", NON, zd::RefusMode::GenreNonGere},
        {NON, "?", "DIS", PREM, zd::RefusMode::Aucun},  // "?" is mapped here
        {NON, "A", "COM", NON, zd::RefusMode::Indisponible},
        {NON, "A", "ACT", NON, zd::RefusMode::Indisponible},
        {NON, "A", "RET", NON, zd::RefusMode::Indisponible},
        {NON, "A", "EST", NON, zd::RefusMode::Indisponible},
        {NON, "A", "OFF", PREM, zd::RefusMode::Aucun},
        {NON, "A", "", PREM, zd::RefusMode::Aucun},
        // Unmanaged genre already published cycles down to "Non".
        {PREM, "X", "RET", TOUTES, zd::RefusMode::Aucun},
        {SANS, "X", "RET", NON, zd::RefusMode::Aucun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label + "|" + c.genre + "|" + c.avancemnt);
        auto r = zd::cycleMode(c.label + "  ", c.genre, c.avancemnt, genres);
        EXPECT_EQ(r.libelle, c.next);
        EXPECT_EQ(r.refus, c.refus);
    }
    // Without a "?" source genre, the source-010 listings cannot leave "Non".
    EXPECT_EQ(zd::cycleMode(NON, "?", "DIS", "AM").refus, zd::RefusMode::GenreNonGere);
}

TEST(ModeCycle, RefusalsShownWithTheirMessages) {
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    plat::ui::ScopedBoxes scope(boxes);
    EXPECT_EQ(zd::cliquerMode(NON, "Z", "DIS", "AM", "Zelbor Diffusion"), NON);
    EXPECT_EQ(zd::cliquerMode(NON, "A", "EST", "AM", "Zelbor Diffusion"), NON);
    EXPECT_EQ(zd::cliquerMode(NON, "A", "DIS", "AM", "Zelbor Diffusion"), PREM);
    auto m = boxes->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, cp("Impossible de transférer ce bien. Ce genre n'est pas géré."));
    EXPECT_EQ(m[1].text, cp("Impossible de transférer ce bien. Il n'est pas disponible."));
    for (auto& b : m) {
        EXPECT_EQ(b.icon, plat::ui::Icon::Exclamation);
        EXPECT_EQ(b.title, "Zelbor Diffusion");
        EXPECT_EQ(b.buttons, plat::ui::Buttons::Ok);
    }
}

TEST(RowLook, ColoursStylesAndPrice) {
    const std::vector<std::pair<std::string, zd::Rgb>> colours = {
        {"COM", {255, 192, 192}}, {"ACT", {255, 192, 192}}, {"RET", {255, 192, 192}},
        {"OFF", {255, 224, 192}}, {"DIS", {192, 255, 192}}, {"EST", {255, 255, 255}},
        {"", {255, 255, 255}},    {"dis", {255, 255, 255}}};
    for (auto& [a, c] : colours) EXPECT_EQ(zd::couleurLigne(a), c) << a;

    EXPECT_EQ(zd::styleMode(SANS + " "), zd::StyleMode::Gras);
    EXPECT_EQ(zd::styleMode(NON), zd::StyleMode::Italique);
    EXPECT_EQ(zd::styleMode(PREM), zd::StyleMode::Normal);
    EXPECT_EQ(zd::styleMode(""), zd::StyleMode::Normal);

    const std::vector<std::pair<double, std::string>> prix = {{0, "0"},
                                                              {999, "999"},
                                                              {1000, "1 000"},
                                                              {123456.49, "123 456"},
                                                              {123456.5, "123 457"},
                                                              {1234567, "1 234 567"},
                                                              {-1500, "-1 500"},
                                                              {99999999999.99, "100 000 000 000"}};
    for (auto& [v, s] : prix) EXPECT_EQ(zd::formatPrix(v), s) << v;
}

TEST(TransferEntries, ConditionOnALabel) {
    const auto& e = zd::entreesTransfert();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0], cp("Tous"));
    EXPECT_EQ(e[1], cp("A transférer"));
    EXPECT_EQ(e[5], cp("A ne pas transférer"));
    // entry x label -> holds
    const std::vector<std::string> labels = {NON, SANS, PREM, TOUTES, ""};
    const bool expected[6][5] = {
        {true, true, true, true, true},      // Tous
        {false, true, true, true, true},     // A transférer: not "Non" (empty included)
        {false, false, true, false, false},  // Avec la 1ère photo
        {false, false, false, true, false},  // Avec toutes les photos
        {false, true, false, false, false},  // Sans les photos
        {true, false, false, false, false},  // A ne pas transférer
    };
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = 0; j < labels.size(); ++j)
            EXPECT_EQ(zd::conditionTransfert(e[i], labels[j] + "   "), expected[i][j])
                << i << " " << labels[j];
}

// A small tmpsel-like cursor under an alias, with the window's tags.
class WorkTable : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<FieldDef> f = {{"MANDATAIRE", Type::Character, 6, 0},
                                   {"TR", Type::Character, 1, 0},
                                   {"GENRE", Type::Character, 1, 0},
                                   {"VENDEUR", Type::Character, 25, 0},
                                   {"PRIX", Type::Numeric, 13, 2}};
        for (int i = 0; i < zd::kEmplacements; ++i)
            f.push_back({zd::champLibelle(i), Type::Character, 25, 0});
        auto t = std::make_shared<xbase::MemCursor>(f);
        auto row = [&](const char* m, const char* tr, const char* g, const char* v, double p,
                       std::vector<std::string> labels) {
            std::vector<Value> r = {Value::text(m), Value::text(tr), Value::text(g), Value::text(v),
                                    Value::number(p, 13, 2)};
            for (auto& l : labels) r.push_back(Value::text(l));
            t->appendRecord(r);
        };
        row("AG1", "V", "A", "MARTIN", 150000, {NON, NON, PREM, NON, NON});     // 1
        row("AG1", "V", "M", "DUPONT", 320000, {PREM, NON, NON, NON, NON});     // 2
        row("AG2", "L", "A", "BERNARD", 850, {NON, NON, NON, NON, NON});        // 3
        row("AG2", "V", "A", "martin", 99000, {SANS, NON, NON, NON, NON});      // 4
        row("ag2", "V", "T", "MARTINEZ", 45000, {NON, NON, TOUTES, NON, NON});  // 5
        xbase::workAreas().useCursor(t, "tsel");
        for (const char* n : {"vendeur", "prix", "mandataire", "tr_bral"})
            xbase::indexOn({n, n, "", false, false}, "tsel");
        xbase::indexOn({"genre", "genre", "", false, false}, "tsel");
        xbase::setOrder("", "tsel");
    }
    void TearDown() override { xbase::workAreas().close("tsel"); }

    // Record numbers shown under a filter, in physical order.
    std::vector<int64_t> shown(const zd::EtatFiltre& e, const zd::Emplacements& s) {
        xbase::Cursor& c = xbase::workAreas().cursor("tsel");
        auto f = zd::construireFiltre(e, s);
        if (f)
            c.setFilter(f);
        else
            c.clearFilter();
        std::vector<int64_t> out;
        for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.recno());
        c.clearFilter();
        return out;
    }

    static zd::Emplacements slots13() {
        zd::Emplacements s;
        s[0] = {true, "PORTAIL UN"};
        s[2] = {true, "PORTAIL TROIS"};
        return s;
    }
};

TEST_F(WorkTable, FilterConditionsCombine) {
    using V = std::vector<int64_t>;
    zd::Emplacements s = slots13();
    zd::EtatFiltre all;
    EXPECT_FALSE(zd::construireFiltre(all, s));  // no condition: no filter at all
    EXPECT_EQ(shown(all, s), (V{1, 2, 3, 4, 5}));

    zd::EtatFiltre e;
    e.transaction = "V";
    EXPECT_EQ(shown(e, s), (V{1, 2, 4, 5}));
    e.genre = "A";
    EXPECT_EQ(shown(e, s), (V{1, 4}));

    // "A transférer", every portal: slot 1 or slot 3 not "Non".
    zd::EtatFiltre t;
    t.transaction = "V";
    t.transfert = cp("A transférer");
    EXPECT_EQ(shown(t, s), (V{1, 2, 4, 5}));
    t.annonceur = cp("Tous");
    EXPECT_EQ(shown(t, s), (V{1, 2, 4, 5}));
    // Slot 1's portal chosen: slot 1 only.
    t.annonceur = "PORTAIL UN";
    EXPECT_EQ(shown(t, s), (V{2, 4}));
    t.annonceur = "PORTAIL TROIS  ";
    EXPECT_EQ(shown(t, s), (V{1, 5}));

    zd::EtatFiltre p;
    p.transfert = cp("Avec toutes les photos");
    EXPECT_EQ(shown(p, s), (V{5}));
    p.transfert = cp("A ne pas transférer");
    p.annonceur = "PORTAIL UN";
    EXPECT_EQ(shown(p, s), (V{1, 3, 5}));

    // A portal chosen while the transfer list is on "Tous" changes nothing.
    zd::EtatFiltre q;
    q.annonceur = "PORTAIL UN";
    EXPECT_EQ(shown(q, s), (V{1, 2, 3, 4, 5}));
}

TEST_F(WorkTable, FilterEdgeCases) {
    using V = std::vector<int64_t>;
    // No slot shown: the transfer entry sets no condition.
    zd::EtatFiltre e;
    e.transfert = cp("A ne pas transférer");
    EXPECT_EQ(shown(e, zd::Emplacements{}), (V{1, 2, 3, 4, 5}));

    // Two slots with one name: the first of them decides.
    zd::Emplacements s;
    s[1] = {true, "MEME"};
    s[2] = {true, "MEME"};
    e.annonceur = "MEME";
    e.transfert = cp("Avec toutes les photos");
    EXPECT_EQ(shown(e, s), (V{}));  // slot 2 is "Non" everywhere
    s[1].montre = false;
    EXPECT_EQ(shown(e, s), (V{5}));

    // Agency: trimmed value, case-insensitive "Tous", exact otherwise.
    zd::EtatFiltre a;
    a.mandataire = "tous";
    EXPECT_EQ(shown(a, s), (V{1, 2, 3, 4, 5}));
    a.mandataire = "AG2 ";
    EXPECT_EQ(shown(a, s), (V{3, 4}));
    a.mandataire = "ag2";
    EXPECT_EQ(shown(a, s), (V{5}));

    // A filter nothing satisfies leaves nothing shown.
    zd::EtatFiltre none;
    none.genre = "Q";
    EXPECT_EQ(shown(none, s), (V{}));
}

TEST_F(WorkTable, SearchBySoftSeekInTheOrder) {
    xbase::Cursor& c = xbase::workAreas().cursor("tsel");
    using R = zd::ResultatRecherche;
    // No order (or a slot order 2-5 in the window): refused.
    EXPECT_EQ(zd::rechercher("MAR", "tsel"), R::Impossible);
    xbase::setOrder("genre", "tsel");
    EXPECT_EQ(zd::rechercher("A", "tsel"), R::Impossible);

    xbase::setOrder("vendeur", "tsel");
    struct Case {
        const char* text;
        R result;
        int64_t recno;  // 0: end of file
    };
    const std::vector<Case> cases = {
        {"MARTIN", R::Placee, 1},  {"MARTINE", R::Placee, 5},
        {"  MART ", R::Placee, 1}, {"C", R::Placee, 2},
        {"martin", R::Placee, 4},  {"Z", R::Placee, 4},  // lower after upper
        {"zz", R::Fin, 0},         {"", R::Debut, 3},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(zd::rechercher(k.text, "tsel"), k.result);
        if (k.recno)
            EXPECT_EQ(c.recno(), k.recno);
        else
            EXPECT_TRUE(c.eof());
    }

    xbase::setOrder("prix", "tsel");
    EXPECT_EQ(zd::rechercher("99000", "tsel"), R::Placee);
    EXPECT_EQ(c.recno(), 4);
    EXPECT_EQ(zd::rechercher("100000", "tsel"), R::Placee);
    EXPECT_EQ(c.recno(), 1);
    EXPECT_EQ(zd::rechercher("1000000", "tsel"), R::Fin);
    EXPECT_TRUE(c.eof());

    // The search keeps the filter: hidden rows are passed over.
    xbase::setOrder("vendeur", "tsel");
    zd::EtatFiltre e;
    e.transaction = "L";
    c.setFilter(zd::construireFiltre(e, {}));
    EXPECT_EQ(zd::rechercher("A", "tsel"), R::Placee);
    EXPECT_EQ(c.recno(), 3);
    EXPECT_EQ(zd::rechercher("C", "tsel"), R::Fin);
}

TEST(PortalSlots, FromTheFirstFiveAccounts) {
    std::vector<FieldDef> f = {{"ACTIF", Type::Logical, 1, 0},
                               {"ANNONCEUR", Type::Character, 20, 0}};
    xbase::MemCursor p(f, {{Value::logical(false), Value::text("UN")},
                           {Value::logical(true), Value::text("   ")},
                           {Value::logical(true), Value::text("  TROIS ")},
                           {Value::logical(true), Value::text("QUATRE")},
                           {Value::logical(false), Value::text("")},
                           {Value::logical(true), Value::text("SIX")}});
    p.goBottom();
    p.skip();  // the accounts table left past its last record stays there
    zd::Emplacements s = zd::emplacementsDe(p);
    EXPECT_TRUE(p.eof());
    EXPECT_FALSE(s[0].montre);
    EXPECT_FALSE(s[1].montre);  // active, no name
    EXPECT_TRUE(s[2].montre);
    EXPECT_EQ(s[2].entete, "TROIS");
    EXPECT_TRUE(s[3].montre);
    EXPECT_FALSE(s[4].montre);
    EXPECT_EQ(zd::listeAnnonceurs(s), (std::vector<std::string>{"Tous", "TROIS", "QUATRE"}));
    xbase::MemCursor vide(f);
    EXPECT_EQ(zd::listeAnnonceurs(zd::emplacementsDe(vide)), (std::vector<std::string>{"Tous"}));
}

}  // namespace
