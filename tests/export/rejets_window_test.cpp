// The window "Liste des biens non valides" offscreen: what it shows, and
// the report it hands to the report layer (a recording presenter, so no
// preview or printer dialog ever waits).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "export/frmrejets.h"
#include "photo_fixture.h"
#include "platform/report/areascontext.h"
#include "platform/report/document.h"
#include "platform/report/presenter.h"

namespace {

using namespace preptest;

class RejetsWindow : public Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        dbf(data("pobbral"),
            {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 10), C("MANQUE", 200), C("SRLIB", 20),
             C("TR", 1), C("TRLIB", 40), C("VENDEUR", 25), C("GENRE", 1), C("GRLIB", 40),
             N("PRIX", 13, 2), C("MANDAT", 10), C("AVANCEMNT", 3), C("TR_BRAL", 25), C("VILLE", 50),
             C("CP", 5), C("TYPE", 20)},
            {row("001", "AG0001", "7", "V", "M"), row("004", "GS", "   12", "L", "A"),
             row("001", "AG0001", "3", "V", "A"), row("011", "X", "1", "V", "A")},
            {{"smn", "source+mandataire+numero"}, {"tgdn", "tr+genre+mandataire+numero"}});
        append("psr", {Value::text("001"), Value::text("Bralune")});
        append("psr", {Value::text("004"), Value::text("Location")});
        fs::create_directories(host("C:\\ZELBOR\\Etats\\"));
        fs::copy_file(fs::path(ZD_SOURCE_DIR) / "resources" / "Etats" / "pobbral.json",
                      host("C:\\ZELBOR\\Etats\\pobbral.json"));
        recorder_ = std::make_shared<plat::report::RecordingPresenter>();
        presenter_ = std::make_unique<plat::report::ScopedPresenter>(recorder_);
    }
    void TearDown() override {
        presenter_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Machine::TearDown();
    }
    static std::vector<Value> row(const char* source, const char* mand, const char* num,
                                  const char* tr, const char* genre) {
        return {Value::text(source),   Value::text(mand), Value::text(num),
                Value::text("Prix. "), Value::text(""),   Value::text(tr),
                Value::text(""),       Value::text(""),   Value::text(genre)};
    }

    std::shared_ptr<plat::report::RecordingPresenter> recorder_;
    std::unique_ptr<plat::report::ScopedPresenter> presenter_;
};

TEST_F(RejetsWindow, ShowsOneChosenReportAndThePrintBar) {
    QPointer<zd::FrmPobbral> w = new zd::FrmPobbral();
    w->show();
    EXPECT_EQ(w->windowTitle().toStdString(), "Liste des biens non valides");
    EXPECT_EQ(w->cntReport->chkSel->text().toStdString(), "Liste des biens non valides");
    EXPECT_TRUE(w->cntReport->chkSel->isChecked());
    w->cntReport->chkSel->click();
    EXPECT_TRUE(w->cntReport->chkSel->isChecked());
    EXPECT_FALSE(w->cntReport->cmdMod->isEnabled());
    EXPECT_FALSE(w->cntImp->chkImpPhotos->isVisible());
    EXPECT_TRUE(w->cntImp->chkConfig->isVisible());
    EXPECT_TRUE(recorder_->shown().empty());
    w->cntImp->cmdQuitter->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());  // opened on the caller's stack: closing must not delete it
    EXPECT_FALSE(w->isVisible());
    delete w;
}

TEST_F(RejetsWindow, PreviewGoesToTheReportLayerMaximisedTitledAndClosesTheWindow) {
    QPointer<zd::FrmPobbral> w = new zd::FrmPobbral();
    w->show();
    w->cntImp->cmdApercu->click();

    ASSERT_EQ(recorder_->shown().size(), 1u);
    const auto& s = recorder_->shown()[0];
    EXPECT_TRUE(s.preview);
    EXPECT_TRUE(s.maximized);
    EXPECT_EQ(s.title, "Liste des biens non valides");
    EXPECT_EQ(s.closeCaption, "Fermer");
    EXPECT_EQ(s.layout, "pobbral");
    EXPECT_EQ(s.rows, 4u);
    EXPECT_FALSE(w->isVisible());
    delete w;
}

TEST_F(RejetsWindow, PrintAsksForThePrinterOnlyWhenConfigurationIsTicked) {
    for (bool configure : {false, true}) {
        QPointer<zd::FrmPobbral> w = new zd::FrmPobbral();
        w->show();
        w->cntImp->chkConfig->setChecked(configure);
        w->cntImp->cmdImpression->click();
        EXPECT_FALSE(w->isVisible());
        delete w;
    }
    ASSERT_EQ(recorder_->shown().size(), 2u);
    EXPECT_FALSE(recorder_->shown()[0].preview);
    EXPECT_FALSE(recorder_->shown()[0].prompt);
    EXPECT_TRUE(recorder_->shown()[1].prompt);
    EXPECT_EQ(recorder_->shown()[1].rows, 4u);
}

TEST_F(RejetsWindow, RowsComeByTransactionAndGenreWithTheirSourceLabel) {
    zd::EditionSource src = zd::EcranRejets::preparer();
    auto layout = plat::report::parseLayout(
        R"js({"columns": [{"caption": "N", "expr": "ALLTRIM(numero)"},
                        {"caption": "S", "expr": "psr.produit"}]})js",
        "essai");
    plat::report::AreasContext ctx(xbase::workAreas());
    plat::report::ReadOptions o;
    o.alias = src.alias;
    o.onRow = src.onRow;
    auto doc = plat::report::Document::read(std::move(layout), xbase::workAreas().cursor("pobbral"),
                                            ctx, o);
    std::vector<std::pair<std::string, std::string>> got;
    for (size_t r = 0; r < doc.rowCount(); ++r)
        got.push_back({doc.cell(r, 0).toStdString(), doc.cell(r, 1).trimmed().toStdString()});
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"12", "Location"}, {"3", "Bralune"}, {"1", ""}, {"7", "Bralune"}}));
}

TEST_F(RejetsWindow, OpenedModallyOnTheStackItEndsOnPreviewAndOnQuit) {
    for (bool apercu : {true, false}) {
        zd::FrmPobbral f;
        QTimer::singleShot(0, &f, [&f, apercu] {
            (apercu ? static_cast<QPushButton*>(f.cntImp->cmdApercu) : f.cntImp->cmdQuitter)
                ->click();
        });
        f.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(f.isVisible());
    }
    ASSERT_EQ(recorder_->shown().size(), 1u);
    EXPECT_TRUE(recorder_->shown()[0].preview);
}

}  // namespace
