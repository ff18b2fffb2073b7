// The closing bridge over small tables of the two products: bridge table
// made and held, rows prepared per co-owner and sub-rubric, shown, appended
// and released; settlement files read into their flags.
#include "common/data/pontdorsemi.h"

#include <map>

#include "fixtures.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

class Syndic : public zd::MetierSyndic {
  public:
    std::string recherche_code_exercice(const std::string& imm, const Value&, const Value&) override {
        return imm == "IMM001" ? "EX24" : "????";
    }
};

// Amounts per co-owner, each call a new cursor.
class Parts : public zd::QuotePart {
  public:
    std::map<std::string, std::vector<std::vector<Value>>> montants;
    std::vector<std::string> appels;
    std::string appeler(const std::string& methode, const std::string& copro) override {
        appels.push_back(methode + ":" + copro);
        auto c = std::make_shared<xbase::MemCursor>(
            std::vector<xbase::FieldDef>{{"CODE", Type::Character, 6},
                                         {"MONTANT", Type::Numeric, 12, 2},
                                         {"TVA", Type::Numeric, 12, 2}},
            montants[std::string(xbase::trimRight(copro))]);
        const std::string alias = "qp" + std::to_string(appels.size());
        xbase::workAreas().useCursor(c, alias);
        return alias;
    }
};

class Pont : public zdtest::MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        xbase::workAreas().closeAll();
        d = std::filesystem::current_path().string() + "/";
        std::filesystem::create_directories(d + "gerance");
        std::filesystem::create_directories(d + "dorsemi/001");
        mapper = plat::winpath::mapper();
        plat::winpath::mapper().addRoot("Q:", std::filesystem::current_path().string());
        xbase::setPathMapper([](std::string_view p) {
            return p.empty() || p.front() == '/' ? std::string(p) : plat::winpath::toHost(p);
        });
        auto& g = zd::globals();
        g.gsys2023 = "Q:";
        g.gpontdorsemiinstalle = true;
        g.grepgerance = "Q:\\gerance\\";
        g.grepdatadorsemi = "Q:\\dorsemi\\";
        g.gfichiercloturechargestmp = "Q:\\clotch";
        g.gfichierclotureexcptmp = "Q:\\clotex";
        g.gkpt_prop = "450000";
        g.gkpt_trav = "450100";
        zd::setMetierSyndic(std::make_shared<Syndic>());
        table(d + "dorsemi/001/Jolot", {{"K_IMM", Type::Character, 6}, {"K_COPROP", Type::Character, 6},
                                        {"PREL_K", Type::Logical, 1}},
              {{Value::text("IMM001"), Value::text("CP1"), Value::logical(true)},
               {Value::text("IMM001"), Value::text("CP2"), Value::logical(true)},
               {Value::text("IMM001"), Value::text("CP3"), Value::logical(false)},
               {Value::text("IMM002"), Value::text("CP4"), Value::logical(true)}},
              false);
        table(d + "hkrub", {{"CLE", Type::Character, 16}, {"RU_LIBE", Type::Character, 30},
                            {"RU_RECUP", Type::Character, 1}},
              {{Value::text("IMM001EX24101000"), Value::text("Entretien "), Value::text("N")},
               {Value::text("IMM001EX24101001"), Value::text("Nettoyage"), Value::text("O")},
               {Value::text("IMM001EX24205002"), Value::text("Toiture"), Value::text("N")}},
              true, {"ru_codex", "cle"});
        table(d + "hkimm", {{"NUM", Type::Character, 6}, {"IM_NOM", Type::Character, 30}},
              {{Value::text("IMM001"), Value::text("Les Tilleuls")}}, true, {"NUM", "num"});
        parts.montants["CP1"] = {{Value::text("101001"), Value::number(120.5, 12, 2), Value::number(0, 12, 2)},
                                 {Value::text("205002"), Value::number(80, 12, 2), Value::number(16, 12, 2)}};
        zd::setFormulaireAffDorsemi([this](const std::string& alias) {
            auto& c = xbase::workAreas().cursor(alias);
            for (c.goTop(); !c.eof(); c.skip())
                vu.push_back(std::string(xbase::trimRight(c.get("num_copair").str())) + "|" +
                             std::string(xbase::trimRight(c.get("codex").str())) + "|" +
                             std::string(xbase::trimRight(c.get("nom_copro").str())) + "|" +
                             std::string(xbase::trimRight(c.get("titre").str())));
            affichage = plat::winpath::toHost(xbase::workAreas().dbf(alias));
        });
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        zd::setMetierSyndic(nullptr);
        zd::setFormulaireAffDorsemi(nullptr);
        plat::winpath::mapper() = mapper;
        xbase::setPathMapper(nullptr);
        MessagesTest::TearDown();
    }
    void table(const std::string& chemin, const std::vector<xbase::FieldDef>& champs,
               const std::vector<std::vector<Value>>& lignes, bool ouvrir,
               std::pair<std::string, std::string> tag = {}) {
        zdtest::tableDbf(chemin, champs, lignes,
                         tag.first.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                           : std::vector{tag},
                         ouvrir);
    }
    std::vector<std::string> lignes(xbase::Cursor& c) {
        std::vector<std::string> out;
        for (c.goTop(); !c.eof(); c.skip()) {
            std::string l;
            for (int i = 0; i < int(c.fields().size()); ++i) {
                const Value v = c.get(i);
                l += (i ? "|" : "") + (v.type() == Type::Date        ? v.dtos()
                                       : v.type() == Type::Logical   ? std::string(v.boolean() ? "T" : "F")
                                       : v.isNumber()                ? std::to_string(v.num())
                                                                     : std::string(xbase::trimRight(v.str())));
            }
            out.push_back(l);
        }
        return out;
    }

    std::string d;
    plat::winpath::Mapper mapper;
    Parts parts;
    std::vector<std::string> vu;
    std::string affichage;
};

TEST_F(Pont, ChargesClosingFromPreparationToRelease) {
    ASSERT_TRUE(zd::initCloturePourDorsemi(zd::globals().gfichiercloturechargestmp, "pontk"));
    EXPECT_TRUE(std::filesystem::exists(d + "gerance/pontk.dbf"));
    EXPECT_TRUE(xbase::workAreas().table("pontk")->exclusive());

    zd::preparationClotureCharges("IMM001", Value::dateYmd(2024, 1, 1), Value::dateYmd(2024, 12, 31),
                                  parts);
    EXPECT_EQ(parts.appels, (std::vector<std::string>{"Donner_montants_qp_charges_ssrub:CP1   ",
                                                      "Donner_montants_qp_charges_ssrub:CP2   "}));
    auto& tmp = xbase::workAreas().cursor("clotch");
    EXPECT_EQ(lignes(tmp),
              (std::vector<std::string>{
                  "20241231|CP1|450000|001|IMM001|Entretien - Nettoyage|120.500000|0.000000|T|20240101|20241231|",
                  "20241231|CP1|450000|002|IMM001| - Toiture|80.000000|16.000000|F|20240101|20241231|"}));
    // Shown with the three added columns; the display copy is gone after.
    EXPECT_EQ(vu, (std::vector<std::string>{cp("CP1|EX24|Les Tilleuls|Clôture de charges"),
                                            cp("CP1|EX24|Les Tilleuls|Clôture de charges")}));
    EXPECT_FALSE(affichage.empty());
    EXPECT_FALSE(std::filesystem::exists(affichage));
    EXPECT_FALSE(xbase::workAreas().used("coproDorsemi"));

    zd::validationCloture(zd::globals().gfichiercloturechargestmp, "pontk");
    zd::finCloture(zd::globals().gfichiercloturechargestmp, "pontk");
    EXPECT_FALSE(std::filesystem::exists(d + "clotch.dbf"));
    EXPECT_FALSE(xbase::workAreas().used("pontk"));
    auto pont = xbase::Table::open(d + "gerance/pontk.dbf", true);  // released
    EXPECT_EQ(pont->recordCount(), 2);
}

TEST_F(Pont, ExceptionalClosingKeepsTheWorksNumberNotTheDates) {
    ASSERT_TRUE(zd::initCloturePourDorsemi(zd::globals().gfichierclotureexcptmp, "pontk"));
    zd::preparationClotureExcp("IMM001", Value::dateYmd(2024, 1, 1), Value::dateYmd(2024, 12, 31),
                               parts, "T07");
    auto& tmp = xbase::workAreas().cursor("clotex");
    const auto l = lignes(tmp);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "20241231|CP1|450100|001|IMM001|Entretien - Nettoyage|120.500000|0.000000|T|        |        |T07");
    EXPECT_EQ(vu.front(), cp("CP1|EX24|Les Tilleuls|Clôture d'appel exceptionnel"));
    zd::finCloture(zd::globals().gfichierclotureexcptmp, "pontk");
}

TEST_F(Pont, BridgeTableInUseRefusesTheClosing) {
    xbase::Table::create(d + "gerance/pontk.dbf", zd::champsCloture());
    auto ailleurs = xbase::Table::open(d + "gerance/pontk.dbf", true);
    boxes->answer(plat::ui::Ok);
    EXPECT_FALSE(zd::initCloturePourDorsemi(zd::globals().gfichiercloturechargestmp, "pontk"));
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text,
              cp("Impossible de valider la clôture : \r - Soit un autre utilisateur valide une autre "
                 "clôture \r - Soit le service Gérance est en cours de règlement \rVeuillez réessayer "
                 "ultérieurement."));
    EXPECT_EQ(boxes->messages()[0].title, "Quilvana");
    EXPECT_EQ(boxes->messages()[0].icon, plat::ui::Icon::Exclamation);
    EXPECT_FALSE(std::filesystem::exists(d + "clotch.dbf"));
}

TEST_F(Pont, NotInstalledDoesNothing) {
    zd::globals().gpontdorsemiinstalle = false;
    EXPECT_TRUE(zd::initCloturePourDorsemi(zd::globals().gfichiercloturechargestmp, "pontk"));
    zd::preparationClotureCharges("IMM001", Value::dateYmd(2024, 1, 1), Value::dateYmd(2024, 12, 31),
                                  parts);
    zd::validationCloture(zd::globals().gfichiercloturechargestmp, "pontk");
    zd::finCloture(zd::globals().gfichiercloturechargestmp, "pontk");
    EXPECT_FALSE(std::filesystem::exists(d + "gerance/pontk.dbf"));
    EXPECT_FALSE(std::filesystem::exists(d + "clotch.dbf"));
    EXPECT_TRUE(parts.appels.empty());
    EXPECT_TRUE(vu.empty());
    // The lot list works whatever the flag.
    EXPECT_EQ(zd::copaireParamDansDorsemi(" IMM001 "), "coproDorsemi");
    EXPECT_EQ(xbase::workAreas().cursor("coproDorsemi").recordCount(), 2);
}

TEST_F(Pont, SettlementFilesGiveTheirFlags) {
    auto& g = zd::globals();
    const std::vector<xbase::FieldDef> f = {{"X", Type::Character, 2}};
    table(d + "regle_plein", f, {{Value::text("a")}}, false);
    table(d + "regle_efface", f, {{Value::text("a")}}, false);
    {
        auto t = xbase::Table::open(d + "regle_efface.dbf", true);
        t->go(1);
        t->remove();
        t->close();
    }
    table(d + "regle_tenu", f, {{Value::text("a")}}, false);
    auto tenu = xbase::Table::open(d + "regle_tenu.dbf", true);
    g.gdorsemifichierappelsprov = d + "regle_plein.dbf";
    g.gdorsemifichierappelsexcp = d + "regle_efface.dbf";
    g.gdorsemifichiercloturechargesregle = d + "regle_tenu.dbf";
    g.gdorsemifichierclotureexcpregle = d + "absent.dbf";
    g.gclotureexcpreglee = true;
    zd::majReglementsFaitsParDorsemi();
    EXPECT_TRUE(g.gappelsprovregles);
    EXPECT_FALSE(g.gappelsexcpregles);
    EXPECT_FALSE(g.gcloturechargereglee);
    EXPECT_FALSE(g.gclotureexcpreglee);
    // The deleted row is gone for good.
    EXPECT_EQ(xbase::Table::open(d + "regle_efface.dbf")->recordCount(), 0);
}

}  // namespace
