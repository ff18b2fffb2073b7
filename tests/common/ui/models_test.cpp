// Every item model of the library, driven through its owner's changes under
// Qt's model checker (the grids' models are checked beside their grids).
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "common/ui/rowsource.h"
#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxliste.h"
#include "ui_support.h"

using namespace zd;

TEST(LibraryModels, ListsUnderTheModelTester) {
    zdtest::GlobalsGuard guard;
    Rows rows{{"V", "Vente"}, {"L", "Location"}, {"S", "Saisonnier"}};
    setRowSourceReader([&rows](int, const std::string&, int) { return rows; });

    VcxCboStd cbo;
    cbo.setRowSourceType(kRowSourceAlias);
    cbo.setRowSource("ptr");
    cbo.setColumnCount(2);
    QAbstractItemModelTester cboTester(cbo.cboStd()->model(),
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
    cbo.init();
    EXPECT_EQ(cbo.listCount(), 3);
    cbo.addItem("X", 2);
    const int id = cbo.newItemId();
    cbo.addListItem("Autre", id, 2);
    cbo.setValue("L");
    rows.pop_back();
    cbo.setRowSource("ptr");
    cbo.clear();
    EXPECT_EQ(cbo.listCount(), 0);

    VcxListe liste;
    liste.setListColumnCount(2);
    QAbstractItemModelTester listTester(liste.model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    liste.setRowSource("ptr.tr,lib");
    EXPECT_EQ(liste.listCount(), 2);
    liste.addItem("Z");
    liste.setRowSource("");
    EXPECT_EQ(liste.listCount(), 0);
    setRowSourceReader(nullptr);
}
