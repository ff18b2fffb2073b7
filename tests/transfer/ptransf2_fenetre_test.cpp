// The Qt transfer window offscreen: what it shows as the log grows, and
// how it comes back over the transfer screen after a box asked mid-run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include "support/qt_environment.h"
#include "transfer/ptransf2_fenetre.h"

namespace {

// Counts the restacking requests a window receives.
class Empilements : public QObject {
  public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ZOrderChange) ++n;
        return false;
    }
};

void attendreActive(QWidget* w) {
    QElapsedTimer t;
    t.start();
    while (QApplication::activeWindow() != w && t.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A question box answered during the run hands the activation back to
// the screen that opened it; the window manager then stacks that screen
// over the transfer window, which stays hidden behind it for the whole
// run unless it comes back on top.
TEST(FenetreTransfertQt, ComesBackOnTopOnceABoxAnsweredMidRunCloses) {
    zdtest::application();
    QDialog ecran;
    ecran.resize(520, 420);
    ecran.show();
    zd::FenetreTransfert f(&ecran);
    f.setCaption("Transfert vers Portail...");
    f.show();
    attendreActive(f.frmTransf());
    ASSERT_TRUE(f.frmTransf()->isVisible());

    // The box comes up over the screen: the window manager had not yet
    // activated the transfer window when it was asked.
    ecran.activateWindow();
    attendreActive(&ecran);
    Empilements pile;
    f.frmTransf()->installEventFilter(&pile);
    QMessageBox question(QMessageBox::Question, QStringLiteral("Transfert Portail"),
                         QStringLiteral("Voulez-vous lancer le transfert ?"),
                         QMessageBox::Yes | QMessageBox::No, &ecran);
    QTimer::singleShot(0, &question, [&] { question.done(QMessageBox::Yes); });
    ASSERT_EQ(question.exec(), QMessageBox::Yes);
    attendreActive(f.frmTransf());
    EXPECT_GE(pile.n, 1);
    EXPECT_EQ(QApplication::activeWindow(), f.frmTransf());

    // The log goes on in it.
    f.info("Photo 1 sur 2");
    EXPECT_EQ(f.edtInfo()->toPlainText(), QStringLiteral("Photo 1 sur 2\n"));
    EXPECT_EQ(f.frmTransf()->windowTitle(), QStringLiteral("Transfert vers Portail..."));

    // Once the run closed it, a later box leaves it closed.
    f.close();
    pile.n = 0;
    QMessageBox fin(QMessageBox::Information, QStringLiteral("Transfert Portail"),
                    QStringLiteral("Fin"), QMessageBox::Ok, &ecran);
    QTimer::singleShot(0, &fin, [&] { fin.done(QMessageBox::Ok); });
    fin.exec();
    QApplication::processEvents();
    EXPECT_FALSE(f.frmTransf()->isVisible());
    EXPECT_EQ(pile.n, 0);
}

}  // namespace
