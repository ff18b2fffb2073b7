// Source set-up window: offered sources, enabling, and the rubric copy,
// mirror, linking and intake that a changed source sets off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/error.h"
#include "shell/kit/erreur.h"
#include "shell/sources/liaison_fixture.h"
#include "shell/sources/pssource.h"
#include "tests/support/qt_environment.h"

namespace {

using xbase::Value;
using zd::SourceChoice;

class Pssource : public liaisontest::Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        for (const char* t : {"pst", "prbbral", "prbbralg", "prbbralcomp", "prbbralcompg"})
            makeTable(t);
        appendRows("psr", {{Value::text("009"), Value::text("Velcomira")}});
        appendRows("pst", {{Value::text("L"), Value::text("001")},
                           {Value::text("L"), Value::text("009")},
                           {Value::text("L"), Value::text("004")},
                           {Value::text("V"), Value::text("001")}});
        hooks_.ptrwr = [this] { calls_.push_back("ptrwr"); };
        hooks_.gliaison = [this] { calls_.push_back("gliaison"); };
        hooks_.pentree = [this] { calls_.push_back("pentree"); };
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        Machine::TearDown();
    }
    // Rubric rows: genre, transaction, order, field, expression (+ source for templates).
    void rubric(const char* table, const char* tr, const char* ordre, const char* chp,
                const char* source = nullptr) {
        std::vector<Value> r = {Value::text("A"),    Value::text(tr),
                                Value::text(ordre),  Value::text(chp),
                                Value::text("C"),    Value::text(""),
                                Value::number(10),   Value::number(0),
                                Value::text("O"),    Value::text(std::string("ebien.") + chp),
                                Value::logical(true)};
        if (source) r.push_back(Value::text(source));
        appendRows(table, {r});
    }
    void complementary(const char* table, const char* tr, const char* chp,
                       const char* source = nullptr) {
        std::vector<Value> r = {Value::text("A"),     Value::text(tr),      Value::text("001"),
                                Value::text(chp),     Value::text("x"),     Value::logical(false),
                                Value::logical(true), Value::logical(false)};
        if (source) r.push_back(Value::text(source));
        appendRows(table, {r});
    }
    // Rows of a table as "tr:field" in physical order, with the physical count.
    std::vector<std::string> rows(const char* table, int64_t* physical = nullptr) {
        xbase::workAreas().closeAll();
        auto t = xbase::Table::open(
            (root_ / "c" / "ZELBOR" / "DATA" / (std::string(table) + ".dbf")).string());
        if (physical) *physical = t->recordCount();
        std::vector<std::string> out;
        for (t->goTop(); !t->eof(); t->skip())
            out.push_back(std::string(xbase::trimRight(t->get("bral_tr").str())) + ":" +
                          std::string(xbase::trimRight(t->get("bral_chp").str())));
        return out;
    }
    std::string ptrSource(const char* code) {
        xbase::workAreas().closeAll();
        auto t = xbase::Table::open((root_ / "c" / "ZELBOR" / "DATA" / "ptr.dbf").string());
        for (t->goTop(); !t->eof(); t->skip())
            if (xbase::trimRight(t->get("code").str()) == code)
                return std::string(t->get("source").str());
        return "?";
    }

    zd::PssourceHooks hooks_;
    std::vector<std::string> calls_;
};

TEST_F(Pssource, FirstStartOffersSourcesByLabelAndWaitsForAChoice) {
    types({{"L", ""}, {"S", ""}, {"V", ""}, {"A", ""}});
    zd::SourcesSetup s(hooks_);
    s.open();
    std::vector<SourceChoice> rentals = {
        {"Bralune", "001"}, {"Location", "004"}, {"Velcomira", "009"}};
    EXPECT_EQ(s.offered("L"), rentals);
    EXPECT_EQ(s.offered("S"), std::vector<SourceChoice>(1)) << "one empty entry";
    EXPECT_EQ(zd::gaTr("V"), (std::vector<SourceChoice>{{"Bralune", "001"}}));
    EXPECT_EQ(s.value("L"), "   ");
    EXPECT_FALSE(s.cancelEnabled());
    EXPECT_FALSE(s.okEnabled());
    s.choose("L", "009");
    EXPECT_TRUE(s.okEnabled());
}

TEST_F(Pssource, ChangedSourceReplacesThatTypesRubricsOnly) {
    types({{"L", "001"}, {"V", "001"}});
    rubric("prbbral", "L", "001", "OLD_L");
    rubric("prbbral", "V", "001", "KEEP_V");
    rubric("prbbralg", "L", "001", "NEW1", "009");
    rubric("prbbralg", "L", "002", "NEW2", "009");
    rubric("prbbralg", "L", "001", "OTHER", "004");
    rubric("prbbralg", "V", "001", "VSALE", "009");
    complementary("prbbralcomp", "L", "OLDC");
    complementary("prbbralcompg", "L", "NEWC", "009");
    zd::SourcesSetup s(hooks_);
    s.open();
    EXPECT_TRUE(s.cancelEnabled());
    EXPECT_EQ(s.value("L"), "001");
    s.choose("L", "009");
    EXPECT_TRUE(s.ok());

    int64_t physical = 0;
    EXPECT_EQ(rows("prbbral", &physical),
              (std::vector<std::string>{"V:KEEP_V", "L:NEW1", "L:NEW2"}));
    EXPECT_EQ(physical, 3) << "packed";
    EXPECT_EQ(rows("prbbralcomp"), (std::vector<std::string>{"L:NEWC"}));
    EXPECT_EQ(ptrSource("L"), "009");
    EXPECT_EQ(ptrSource("V"), "001");
    EXPECT_EQ(calls_, (std::vector<std::string>{"ptrwr", "gliaison", "pentree"}));
}

// An error inside the linking goes to the handler; after OK the pack and
// the intake still run.
TEST_F(Pssource, AfterOkOnAnErrorOfTheLinkingThePackAndTheIntakeStillRun) {
    types({{"L", "001"}});
    rubric("prbbral", "L", "001", "OLD_L");
    rubric("prbbralg", "L", "001", "NEW1", "009");
    auto boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped(boxes);
    boxes->answer(plat::ui::Ok);
    zd::ErrorHandler::setLogFolder(root_.string());
    zd::ErrorHandler::install();
    hooks_.gliaison = [this] {
        calls_.push_back("gliaison");
        throw xbase::Error(xbase::kFileNotFound, "Fichier inexistant", "lparame.dbf");
    };
    zd::SourcesSetup s(hooks_);
    s.open();
    s.choose("L", "009");
    EXPECT_TRUE(s.ok());
    zd::ErrorHandler::remove();
    zd::ErrorHandler::setLogFolder({});
    EXPECT_EQ(calls_, (std::vector<std::string>{"ptrwr", "gliaison", "pentree"}));
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].title, "Information utilisateur");
    int64_t physical = 0;
    EXPECT_EQ(rows("prbbral", &physical), (std::vector<std::string>{"L:NEW1"}));
    EXPECT_EQ(physical, 1) << "packed";
}

TEST_F(Pssource, SameSourceOrMissingTypeChangesNothing) {
    types({{"L", "001"}});
    rubric("prbbral", "L", "001", "MINE");
    rubric("prbbralg", "L", "001", "TEMPLATE", "001");
    zd::SourcesSetup s(hooks_);
    s.open();
    s.choose("L", "001");
    s.choose("V", "001");  // no ptr row for V
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(rows("prbbral"), (std::vector<std::string>{"L:MINE"}));
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(ptrSource("V"), "?");
}

TEST_F(Pssource, TemplateWithoutRowsLeavesTheTypeWithoutRubrics) {
    types({{"L", "001"}});
    rubric("prbbral", "L", "001", "MINE");
    zd::SourcesSetup s(hooks_);
    s.open();
    s.choose("L", "004");
    EXPECT_TRUE(s.ok());
    EXPECT_TRUE(rows("prbbral").empty());
}

TEST_F(Pssource, WindowListsAndButtonsFollowTheLogic) {
    zdtest::application();
    types({{"L", ""}, {"V", ""}});
    zd::FrmSources w(hooks_);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Paramétrage des sources"));
    EXPECT_FALSE(w.cmdAnnuler()->isEnabled());
    EXPECT_FALSE(w.cmdOk()->isEnabled());
    QComboBox* l = w.list("L");
    ASSERT_EQ(l->count(), 3);
    EXPECT_EQ(l->itemText(0), "Bralune");
    EXPECT_FALSE(l->isEditable());
    l->setCurrentIndex(2);
    emit l->activated(2);
    EXPECT_TRUE(w.cmdOk()->isEnabled());
    EXPECT_EQ(w.logic().value("L"), "009");
    w.cmdOk()->click();
    EXPECT_EQ(ptrSource("L"), "009");
    EXPECT_EQ(calls_, (std::vector<std::string>{"ptrwr", "gliaison", "pentree"}));
}

}  // namespace
