// The transfer screen: its opening state, the portal choice, the run with
// its ticks and refusals, the log around a run, the Qt window offscreen,
// and the entry ptransf.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>

#include "platform/text/cp1252.h"
#include "transfer/pcomm.h"
#include "transfer/pcomm_fenetre.h"
#include "transfer/ptransf2_fenetre.h"
#include "transfert_fixture.h"
#include "support/qt_environment.h"

namespace fs = std::filesystem;
using plat::text::cp;
using transfertest::B;
using transfertest::C;
using transfertest::L;
using transfertest::N;
using transfertest::Nb;
using transfertest::T;

namespace {

QApplication& app() {
    return zdtest::application();
}

const std::string kRefus = "Action impossible, vous devez s\xE9lectionner un annonceur";

class PcommTest : public transfertest::Installation {
  protected:
    void SetUp() override {
        app();
        Installation::SetUp();
        fs::create_directories(dir / "log");
        comptes({{false, "Inactif"},
                 {true, "Portail Un", "11"},
                 {true, "Double", "22"},
                 {false, "Portail Un", "33"},
                 {true, "Double", "44"},
                 {true, "Sixieme", "66"}},
                0);
    }
    std::string journal() { return read(dir / "log" / zd::nomPrTrLog(transfertest::heureFixe())); }
    bool journalExiste() {
        return fs::exists(dir / "log" / zd::nomPrTrLog(transfertest::heureFixe()));
    }
};

const std::string kFin =
    "\r\n" + std::string(18, '*') + "\r\n* Fin \xE0 09:05:07 *\r\n" + std::string(18, '*') + "\r\n";

TEST_F(PcommTest, OpeningDeclaresTheRunAndListsTheOfferedPortals) {
    zd::etatRun().gnNbValides = 9;
    zd::etatRun().gnNocolplsbi = 4;
    zd::etatRun().gcbralrapporttransfert = "ancien";
    zd::globals().gcseleann = "choisi dans la selection";
    zd::PcommLogique p;
    p.ouvrir();
    EXPECT_EQ(zd::etatRun().gnNbValides, 0);
    EXPECT_EQ(zd::etatRun().gnNocolplsbi, 1);
    EXPECT_EQ(zd::etatRun().gcbralrapporttransfert, "");
    EXPECT_EQ(zd::globals().gcseleann, "");
    EXPECT_EQ(zd::globals().gacommann,
              (std::vector<std::string>{"Portail Un", "Double", "Double"}));
    const zd::EcranPcomm& e = p.ecran();
    EXPECT_EQ(e.annonceurs, zd::globals().gacommann);
    EXPECT_EQ(e.choix, -1);
    EXPECT_TRUE(e.chkPrep);
    EXPECT_TRUE(e.chkTransf);
    EXPECT_EQ(e.lblDLL, "Mode de communication : TxFTP");
    EXPECT_EQ(e.cntRapportPrep, cp("Rapport Préparation Zelbor Diffusion"));
    EXPECT_EQ(e.cntTransfert, "Rapport Transfert Zelbor Diffusion");
    EXPECT_EQ(e.lblTotbiens1, "0");
    EXPECT_EQ(e.lblValValides, "");
    EXPECT_FALSE(e.imgbtndetail);
    // No prp row: the folder Commun beside the current folder.
    EXPECT_EQ(zd::globals().gcrepcommun,
              plat::winpath::mapper().normalize(windows(dir) + "\\..\\Commun\\"));
}

TEST_F(PcommTest, CommonFolderComesFromTheFirstDorsemiDataFolder) {
    data("prp", {C("SOURCE", 3), C("TYPE", 1), C("DOSSIER", 4), L("ACTIF"), C("REP", 100)},
         {{T("005"), T("P"), T(""), B(true), T("C:\\PHOTOS\\")},
          {T("005"), T("D"), T("B"), B(true), T("C:\\DORSEMI\\SECOND\\")},
          {T("005"), T("D"), T("A"), B(true), T("  C:\\DORSEMI\\DATA\\  ")}},
         {{"code", "source+type+dossier"}});
    EXPECT_EQ(zd::PcommLogique::repertoireCommun(), "C:\\DORSEMI\\Commun\\");
}

TEST_F(PcommTest, EachEntryKeepsItsOwnAccount) {
    zd::PcommLogique p;
    p.ouvrir();
    struct Case {
        int entree;
        std::string nom;
        int slot;
        std::string adherent;
    } cases[] = {{0, "Portail Un", 2, "11"}, {1, "Double", 3, "22"}, {2, "Double", 5, "44"}};
    for (const auto& c : cases) {
        p.choisir(c.entree);
        EXPECT_EQ(zd::globals().gcseleann, c.nom);
        EXPECT_EQ(zd::etatRun().gnNocolplsbi, c.slot);
        EXPECT_EQ(zd::compteCourant(zd::comptes()).adherent, c.adherent);
    }
}

TEST_F(PcommTest, RunWithoutAPortalIsRefusedAndOpensNoLog) {
    int appels = 0;
    zd::HooksPcomm h;
    h.preparation = h.transfert = [&] { ++appels; };
    zd::PcommLogique p(h);
    p.ouvrir();
    boxes->answer(plat::ui::Ok);
    p.lancer();
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text, kRefus);
    EXPECT_EQ(boxes->messages()[0].icon, plat::ui::Icon::Stop);
    EXPECT_EQ(appels, 0);
    EXPECT_FALSE(journalExiste());
}

TEST_F(PcommTest, NoOfferedPortalRefusesEveryRun) {
    xbase::workAreas().closeAll();
    comptes({{false, "A"}, {true, ""}}, 0);
    zd::HooksPcomm h;
    h.preparation = h.transfert = [] {};
    zd::PcommLogique p(h);
    p.ouvrir();
    EXPECT_TRUE(p.ecran().annonceurs.empty());
    p.choisir(0);  // nothing to pick
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    p.lancer();
    p.lancer();
    EXPECT_EQ(boxes->messages().size(), 2u);
}

TEST_F(PcommTest, RunShowsCountsReportAndKeepsButtonsOffDuringTheTransfer) {
    std::vector<std::string> ordre;
    long long rejets = 2;
    zd::HooksPcomm h;
    h.preparation = [&] {
        ordre.push_back("prep");
        zd::prtrlog("ligne de preparation");
        zd::etatRun().gnNbATransf = 12;
        zd::etatRun().gnNbValides = 10;
        zd::etatRun().gnNbNonValides = rejets;
    };
    zd::PcommLogique* ici = nullptr;
    h.transfert = [&] {
        ordre.push_back("transf");
        EXPECT_FALSE(ici->ecran().imgbtnTransfert);
        EXPECT_FALSE(ici->ecran().imgbtnQuitter);
        zd::etatRun().gcbralrapporttransfert = "Envoi de biens.txt...\r\n OK\r\n";
    };
    int details = 0;
    h.details = [&] { ++details; };
    zd::PcommLogique p(h);
    ici = &p;
    p.ouvrir();
    p.choisir(0);
    p.lancer();
    const zd::EcranPcomm& e = p.ecran();
    EXPECT_EQ(ordre, (std::vector<std::string>{"prep", "transf"}));
    EXPECT_EQ(e.lblTotbiens1, "12");
    EXPECT_EQ(e.lblTotbiens2, "12");
    EXPECT_EQ(e.lblValValides, "10");
    EXPECT_EQ(e.lblValNonValides, "2");
    EXPECT_TRUE(e.imgbtndetail);
    EXPECT_TRUE(e.imgbtnTransfert);
    EXPECT_TRUE(e.imgbtnQuitter);
    EXPECT_EQ(e.edtTransfert, "Envoi de biens.txt...\r\n OK\r\n");
    p.details();
    EXPECT_EQ(details, 1);
    EXPECT_EQ(journal(), "ligne de preparation\r\n" + kFin);

    // A later preparation without rejects disables the button again; the
    // second run of the same minute appends to the same log.
    rejets = 0;
    p.ecran().chkTransf = false;
    p.lancer();
    EXPECT_FALSE(e.imgbtndetail);
    p.details();
    EXPECT_EQ(details, 1);
    EXPECT_EQ(journal(), "ligne de preparation\r\n" + kFin + "ligne de preparation\r\n" + kFin);
}

TEST_F(PcommTest, FailingTransferStillClosesTheLogAndGivesTheButtonsBack) {
    zd::HooksPcomm h;
    h.preparation = [] {};
    h.transfert = [] { throw std::runtime_error("panne"); };
    zd::PcommLogique p(h);
    p.ouvrir();
    p.choisir(0);
    EXPECT_THROW(p.lancer(), std::runtime_error);  // no error handler in this test
    EXPECT_TRUE(p.ecran().imgbtnTransfert);
    EXPECT_TRUE(p.ecran().imgbtnQuitter);
    EXPECT_EQ(journal(), kFin);
}

// The screen gives pbraltr its window maker for its own run only: when the
// run throws, no transfer window is left current, and nothing the screen
// made outlives it.
TEST_F(PcommTest, FailingTransferLeavesNoTransferWindowBehind) {
    // A simulated run whose photo record fails (no work table) after the
    // screen's window was made.
    ini("O");
    boxes->answer(plat::ui::Ok);
    fichier("transfert/biens.txt", "ligne\r\n");
    fichier("transfert/photo/11@A1@1.JPG", "photo");
    zd::HooksPcomm h;
    h.preparation = [] {
        zd::etatRun().gnNbValides = 1;
        zd::etatRun().gnNbNonValides = 0;
    };
    {
        zd::Pcomm w(nullptr, h);
        w.logique().choisir(0);
        EXPECT_ANY_THROW(w.logique().lancer());  // no error handler in this test
        EXPECT_EQ(zd::ofrmbraltr(), nullptr);
    }
    EXPECT_EQ(zd::ofrmbraltr(), nullptr);
}

TEST_F(PcommTest, UntickedPhasesLeaveTheirPartAlone) {
    int prep = 0, transf = 0;
    zd::HooksPcomm h;
    h.preparation = [&] { ++prep; };
    h.transfert = [&] { ++transf; };
    zd::PcommLogique p(h);
    p.ouvrir();
    p.choisir(1);
    p.ecran().chkPrep = false;
    p.ecran().chkTransf = false;
    p.lancer();
    EXPECT_EQ(prep + transf, 0);
    EXPECT_EQ(p.ecran().lblTotbiens1, "0");
    EXPECT_EQ(p.ecran().lblValValides, "");
    EXPECT_EQ(journal(), kFin);  // only the closing block
}

TEST_F(PcommTest, TransferWithoutPreparationFindsNothingToSend) {
    zd::PcommLogique p;  // the real driver
    p.ouvrir();
    p.choisir(0);
    p.ecran().chkPrep = false;
    p.lancer();
    EXPECT_EQ(p.ecran().edtTransfert, cp("Rien à envoyer !\r\n"));
    EXPECT_EQ(zd::globals().gcbral_adh, "11");
}

TEST_F(PcommTest, QtScreenOffscreen) {
    int prep = 0;
    zd::HooksPcomm h;
    h.preparation = [&] {
        ++prep;
        zd::etatRun().gnNbATransf = 3;
        zd::etatRun().gnNbValides = 2;
        zd::etatRun().gnNbNonValides = 1;
    };
    h.transfert = [] { zd::etatRun().gcbralrapporttransfert = cp("Rien à envoyer !\r\n"); };
    zd::Pcomm w(nullptr, h);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Transfert des biens"));
    EXPECT_TRUE(w.isModal());
    ASSERT_EQ(w.cboAnnonceur->count(), 3);
    EXPECT_EQ(w.cboAnnonceur->itemText(1), QStringLiteral("Double"));
    EXPECT_EQ(w.cboAnnonceur->currentIndex(), -1);
    EXPECT_EQ(w.chkPrep->text(), QString::fromUtf8("Préparation"));
    EXPECT_TRUE(w.chkPrep->isChecked());
    EXPECT_TRUE(w.chkTransf->isChecked());
    EXPECT_EQ(w.lblDLL->text(), QStringLiteral("Mode de communication : TxFTP"));
    EXPECT_EQ(w.cntRapportPrep->lblTitre->text(),
              QString::fromUtf8("Rapport Préparation Zelbor Diffusion"));
    EXPECT_EQ(w.lblTotbiens1->text(), QStringLiteral("0"));
    EXPECT_FALSE(w.imgbtndetail->enabled());
    EXPECT_EQ(w.imgbtndetail->toolTipText(), QString::fromUtf8("Détails manquants "));

    boxes->answer(plat::ui::Ok);
    emit w.imgbtnTransfert->Click();
    EXPECT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(prep, 0);

    emit w.cboAnnonceur->activated(2);
    EXPECT_EQ(zd::etatRun().gnNocolplsbi, 5);
    w.chkTransf->setChecked(false);
    emit w.imgbtnTransfert->Click();
    EXPECT_EQ(prep, 1);
    EXPECT_EQ(w.lblValValides->text(), QStringLiteral("2"));
    EXPECT_EQ(w.lblValNonValides->text(), QStringLiteral("1"));
    EXPECT_EQ(w.lblTotbiens2->text(), QStringLiteral("3"));
    EXPECT_TRUE(w.imgbtndetail->enabled());
    EXPECT_TRUE(w.edtTransfert->toPlainText().isEmpty());

    w.chkPrep->setChecked(false);
    w.chkTransf->setChecked(true);
    emit w.imgbtnTransfert->Click();
    EXPECT_EQ(prep, 1);
    EXPECT_EQ(w.edtTransfert->toPlainText(), QString::fromUtf8("Rien à envoyer !\n"));
    EXPECT_TRUE(w.imgbtnTransfert->enabled());
    EXPECT_TRUE(w.imgbtnQuitter->enabled());
}

TEST_F(PcommTest, PreparationWindowRunsThePreparationOnceAndClosesItself) {
    data("plsbi",
         {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 15), N("TR_ABLE_BR", 1),
          N("TR_ABLE_A2", 1), N("TR_ABLE_A3", 1), N("TR_ABLE_A4", 1), N("TR_ABLE_A5", 1)},
         {{T("001"), T("AG1"), T("1"), Nb(1), Nb(0), Nb(0), Nb(0), Nb(0)}});
    data("pobbral", {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 15), C("MANQUE", 100)}, {});
    fs::create_directories(dir / "transfert" / "photo");
    zd::comptes().go(2);
    int constructions = 0, analyses = 0;
    zd::HooksPreparation h;
    h.constructeur = [&](int, const zd::Raff&) { ++constructions; };
    h.photos = [](const zd::ContextePhotos&) {};
    h.analyseRejets = [&] { ++analyses; };
    zd::FenetrePbralpr f(nullptr, h);
    QTimer::singleShot(10000, &f, [&f] { f.done(1); });  // never hang the suite
    EXPECT_EQ(f.exec(), 0);
    EXPECT_TRUE(f.mlEntree);
    EXPECT_EQ(constructions, 1);
    EXPECT_EQ(analyses, 1);
    EXPECT_EQ(f.label("lblTraitement")->text(), QString::fromUtf8("Préparation terminée."));
    EXPECT_EQ(zd::etatRun().gnNbATransf, 1);
    EXPECT_TRUE(fs::exists(dir / "transfert" / "biens.txt"));
    // A second showing runs nothing more.
    f.show();
    QApplication::processEvents();
    f.hide();
    EXPECT_EQ(constructions, 1);
}

TEST_F(PcommTest, PtransfRefusesWithoutUsableAccount) {
    int ouvert = 0;
    zd::globals().glannexiste = false;
    boxes->answer(plat::ui::Ok);
    zd::ptransf([&] { ++ouvert; });
    EXPECT_EQ(ouvert, 0);
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text,
              cp("Les données enregistrées sur les annonceurs, ne permettent pas de réaliser un "
                 "transfert, vous devez compléter votre paramétrage"));
    EXPECT_EQ(boxes->messages()[0].icon, plat::ui::Icon::Stop);
    EXPECT_EQ(boxes->messages()[0].title, "");
    zd::globals().glannexiste = true;
    zd::ptransf([&] { ++ouvert; });
    EXPECT_EQ(ouvert, 1);
    EXPECT_EQ(boxes->messages().size(), 1u);
}

TEST_F(PcommTest, PreparationWindowShowsWhatTheRunTellsIt) {
    zd::FenetrePbralpr f(nullptr, {});
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Préparation Zelbor Diffusion"));
    EXPECT_EQ(f.label("lblATransf")->text(), QString::fromUtf8("Nombre de biens à transférer :"));
    f.compteurs(4, 3, 1);
    EXPECT_EQ(f.label("lblNbNonValides")->text(), QStringLiteral("1"));
    f.masquerBien();
    EXPECT_TRUE(f.label("lblBien")->isHidden());
}

}  // namespace

namespace {

// Records what the Qt transfer window showed when the driver closed it.
struct FenetreVue : zd::FenetreTransfert {
    static inline QString titre, texte;
    static inline bool visibleAvant = false, fermee = false;
    void close() override {
        titre = frmTransf()->windowTitle();
        texte = edtInfo()->toPlainText();
        visibleAvant = frmTransf()->isVisible();
        zd::FenetreTransfert::close();
        fermee = !frmTransf()->isVisible();
    }
};

TEST_F(PcommTest, QtTransferWindowShowsTheLogAsItGrows) {
    options.fenetre = [] { return std::make_unique<FenetreVue>(); };
    zd::comptes().go(2);
    zd::etatRun().gnNbValides = 0;
    ASSERT_TRUE(zd::ouvrirPrTrLog((dir / "log").string(), transfertest::heureFixe()));
    zd::pbraltr(options);
    EXPECT_EQ(FenetreVue::titre, QStringLiteral("Transfert vers Zelbor Diffusion..."));
    EXPECT_EQ(FenetreVue::texte, QString::fromUtf8("Rien à envoyer !\n"));
    EXPECT_TRUE(FenetreVue::visibleAvant);
    EXPECT_TRUE(FenetreVue::fermee);
    EXPECT_EQ(zd::ofrmbraltr(), nullptr);
}

}  // namespace
