// The application's interface classes: progress bar display, time entry,
// folder and file entries, and the buttons that act on the selected table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/kcontrols.h"
#include "shell/kit/kthermo.h"
#include "tests/support/qt_environment.h"

namespace {

// These tests need a widget application; the others of the folder run
// without one, so it is made here when missing.
[[maybe_unused]] ::testing::Environment* const kWidgets =
    ::testing::AddGlobalTestEnvironment(new zdtest::QtEnvironment("test_shell_kit"));

using Kind = plat::ui::ScriptedBoxes::Kind;

TEST(Thermo, DisplayOfCounts) {
    struct Case {
        double cnt, max;
        int pourcent, barre;
        const char* libelle;
        bool blanc;
    } cases[] = {
        {99, 200, 49, 147, " 49 %", false},
        {100, 200, 50, 150, " 50 %", true},
        {200, 200, 100, 300, "100 %", true},
        {0, 100, 0, 0, "", false},
        {1, 3, 33, 99, " 33 %", false},
        // Sources without listings: a maximum of 0 shows nothing, and fails not.
        {0, 0, 0, 0, "", false},
        {5, 0, 0, 0, "", false},
    };
    for (const Case& c : cases) {
        const zd::AffichageThermo a = zd::affichageThermo(c.cnt, c.max, 300);
        EXPECT_EQ(a.pourcent, c.pourcent) << c.cnt << "/" << c.max;
        EXPECT_EQ(a.largeurBarre, c.barre) << c.cnt << "/" << c.max;
        EXPECT_EQ(a.libelle, c.libelle) << c.cnt << "/" << c.max;
        EXPECT_EQ(a.blancSurMarine, c.blanc) << c.cnt << "/" << c.max;
    }
}

TEST(Thermo, WindowPassesCountsToItsBar) {
    zd::FrmThermo w;
    w.setlib("Lecture des biens \xe0 jour");
    EXPECT_EQ(w.lblInfo()->text(), QString::fromUtf8("Lecture des biens à jour"));
    w.setcntmax(200);
    w.setcnt(100);
    w.affiche(0);
    zd::CntThermo* t = w.Cntthermo();
    EXPECT_EQ(t->mnpourcent(), 50);
    EXPECT_EQ(t->lblPourcent()->text(), QStringLiteral(" 50 %"));
    EXPECT_EQ(t->shpThermo()->width(), 150);
    EXPECT_EQ(t->lblPourcent()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(t->lblPourcent()->palette().color(QPalette::Window), QColor(0, 0, 128));
    w.setcnt(99);
    w.affiche(0);
    EXPECT_EQ(t->lblPourcent()->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    w.setcnt(0);
    w.affiche(0);
    EXPECT_EQ(t->lblPourcent()->text(), QString());
    EXPECT_FALSE(t->shpThermo()->isVisibleTo(t));

    zd::FrmPatientez p;
    EXPECT_EQ(p.lbl01()->text(), QStringLiteral("Traitement en cours..."));
    EXPECT_EQ(p.lbl02()->text(), QStringLiteral("Veuillez patienter..."));
    EXPECT_TRUE(p.windowFlags() & Qt::FramelessWindowHint);
}

class KitBoxes : public ::testing::Test {
  protected:
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(KitBoxes, TimeEntryPutsWrongPartsRight) {
    struct Case {
        const char* typed;
        const char* after;
        bool message;
    } cases[] = {
        {"25:70", "00:00", true}, {"23:59", "23:59", false}, {"07:75", "07:00", true},
        {"24:00", "00:00", true}, {"00:00", "00:00", false},
    };
    for (const Case& c : cases) {
        boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        plat::ui::ScopedBoxes local{boxes};
        if (c.message) boxes->answer(plat::ui::Ok);
        zd::TxtHeure t;
        EXPECT_EQ(t.text(), QStringLiteral("00:00"));
        t.setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(t.valid(), !c.message) << c.typed;
        EXPECT_EQ(t.text(), QString::fromLatin1(c.after)) << c.typed;
        const auto shown = boxes->messages();
        ASSERT_EQ(shown.size(), c.message ? 1u : 0u) << c.typed;
        if (c.message) {
            EXPECT_EQ(shown[0].text, "L'heure que vous avez saisie est incorrecte");
            EXPECT_EQ(shown[0].title, "Heure");
            EXPECT_EQ(shown[0].icon, plat::ui::Icon::Exclamation);
        }
    }
}

TEST_F(KitBoxes, FolderEntryEndsWithABackslashAndOpensWhereItShould) {
    zd::CntRep rep;
    rep.init();
    EXPECT_EQ(rep.height(), 22);
    EXPECT_EQ(rep.cmdRep->x() + rep.cmdRep->width(), rep.width());
    EXPECT_EQ(rep.txtRep->width(), rep.cmdRep->x());
    rep.txtRep->setText(QStringLiteral("  C:\\Agence\\Photos "));
    rep.validerRep();
    EXPECT_EQ(rep.txtRep->text(), QStringLiteral("C:\\Agence\\Photos\\"));

    struct Case {
        const char *chemin, *texte, *initial, *title;
    } cases[] = {
        {"", "Choisir", "C:\\Agence\\Photos\\", ""},  // at the field's value
        {"D:\\Data\\", "", "D:\\Data\\", ""},
        {"D:\\Data\\", "Dossier des photos", "D:\\Data\\", "Dossier des photos"},
    };
    for (const Case& c : cases) {
        rep.mcChemin = c.chemin;
        rep.mcTexte = c.texte;
        boxes->answerFolder(" E:\\Images ");
        rep.cliquerRep();
        const auto& last = boxes->shown().back();
        EXPECT_EQ(last.kind, Kind::Folder);
        EXPECT_EQ(last.initialFolder, c.initial);
        EXPECT_EQ(last.title, c.title);
        EXPECT_EQ(rep.txtRep->text(), QStringLiteral("E:\\Images\\"));
        rep.txtRep->setText(QStringLiteral("C:\\Agence\\Photos\\"));
    }
    boxes->answerFolder("");  // cancelled: the field stays
    rep.cliquerRep();
    EXPECT_EQ(rep.txtRep->text(), QStringLiteral("C:\\Agence\\Photos\\"));
}

TEST_F(KitBoxes, FileEntryTakesTheChosenFile) {
    zd::CntFic fic;
    fic.mcExtensionsFichier = "txt";
    fic.mcLegendeBoiteDialogue = "Export Velcomira";
    boxes->answerFile("C:\\Velco\\bralune.txt");
    fic.cliquerFic();
    EXPECT_EQ(boxes->shown().back().extension, "txt");
    EXPECT_EQ(boxes->shown().back().title, "Export Velcomira");
    EXPECT_EQ(fic.txtFic->text(), QStringLiteral("C:\\Velco\\bralune.txt"));
    boxes->answerFile("");
    fic.cliquerFic();
    EXPECT_EQ(fic.txtFic->text(), QStringLiteral("C:\\Velco\\bralune.txt"));
}

TEST(KitBoutons, AddAndDeleteActOnTheSelectedTableAndQuitReleasesTheWindow) {
    char tmpl[] = "/tmp/zd_kit_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = std::string(tmpl) + "/";
    xbase::Table::create(dir + "ptr.dbf", {{"CODE", xbase::Type::Character, 1, 0}});
    xbase::workAreas().closeAll();
    xbase::UseOptions o;
    o.select = true;
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(dir + "ptr", o);
    zd::CmdAdd add;
    zd::CmdDel del;
    add.click();
    add.click();
    EXPECT_EQ(xbase::workAreas().reccount(), 2);
    del.click();
    EXPECT_TRUE(xbase::workAreas().cursor().deleted());
    xbase::workAreas().closeAll();

    QPointer<QDialog> w = new zd::FrmSecond;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ecran"));
    EXPECT_TRUE(w->isModal());
    auto* quit = new zd::KCmdQuitter(w);
    EXPECT_EQ(quit->text(), QStringLiteral("&Quitter"));
    EXPECT_EQ(quit->toolTip(), QString::fromUtf8("Quitter l'écran"));
    w->show();
    quit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    std::filesystem::remove_all(tmpl);
}

TEST(KitCadre, FrameSitsUnderItsTitleAndLosesItsBorder) {
    zd::CntRech r;
    r.resize(200, 60);
    r.init();
    EXPECT_EQ(r.shpCadre->geometry(), QRect(0, 5, 200, 55));
    EXPECT_EQ(r.lineWidth(), 0);
    EXPECT_EQ(r.lblTitre->text(), QStringLiteral("Recherche"));
    zd::TxtPasse p;
    EXPECT_EQ(p.echoMode(), QLineEdit::Password);
    EXPECT_EQ(p.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &p), '*');
}

// A window left only through fermer(): Escape runs it, the close box is
// refused until it has run.
class FenetreParFermer : public zd::FrmSecondParFermer {
  public:
    int fermetures = 0;
    bool finir = false;  // whether fermer() lets the window go

  private:
    void fermer() override {
        ++fermetures;
        if (!finir) return;
        fermeture_ = true;
        accept();
    }
};

TEST(KitFenetre, LeftOnlyThroughItsClosingStep) {
    FenetreParFermer w;
    w.show();
    EXPECT_FALSE(w.close());  // the close box
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.fermetures, 0);
    w.reject();  // Escape
    EXPECT_EQ(w.fermetures, 1);
    EXPECT_TRUE(w.isVisible());
    w.finir = true;
    w.reject();
    EXPECT_EQ(w.fermetures, 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

}  // namespace

TEST(LaisserPeindre, TimersGoThroughWhileInputIsDropped) {
    QWidget fenetre;
    auto* bouton = new QPushButton(QStringLiteral("Quitter"), &fenetre);
    fenetre.show();
    int clics = 0, ticks = 0;
    QObject::connect(bouton, &QPushButton::clicked, [&] { ++clics; });
    QTimer::singleShot(0, [&] { ++ticks; });
    const QPoint centre = bouton->rect().center();
    QCoreApplication::postEvent(bouton, new QMouseEvent(QEvent::MouseButtonPress, centre, bouton->mapToGlobal(centre),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(bouton, new QMouseEvent(QEvent::MouseButtonRelease, centre, bouton->mapToGlobal(centre),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(bouton, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    zd::laisserPeindre(true);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clics, 0);
    EXPECT_TRUE(fenetre.isVisible());
    // Afterwards input reaches the windows again.
    QCoreApplication::postEvent(bouton, new QMouseEvent(QEvent::MouseButtonPress, centre, bouton->mapToGlobal(centre),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(bouton, new QMouseEvent(QEvent::MouseButtonRelease, centre, bouton->mapToGlobal(centre),
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(clics, 1);
}
