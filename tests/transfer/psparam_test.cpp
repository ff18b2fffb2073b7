// Parameters window: transaction lines and the wizard button from ptr and
// psr, glannexiste on closing, the password cell masked and stored sealed,
// the FTP and photo option dialogs, and screenshots of the window and of a
// wizard page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableWidget>

#include "common/ui/pictures.h"
#include "export/contexte.h"
#include "param_fixture.h"
#include "platform/secret/seal.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "transfer/comptes.h"
#include "transfer/paramtxftp_fenetre.h"
#include "transfer/pbralwiz_fenetre.h"
#include "transfer/psparam_fenetre.h"
#include "transfer/psparaph.h"
#include "support/qt_environment.h"

namespace {

using namespace paramtest;

// Qt widgets need a live QApplication, so the fixture calls this before anything that may build a
// window.
void application() {
    zdtest::application();
}

// Gives each test a fresh ptr and ptrsfrt table with known rows. The cases below depend on the
// record numbers, which follow the order of the rows in SetUp.
class PsparamTest : public Installation {
  protected:
    void SetUp() override {
        application();
        Installation::SetUp();
        zd::setPictureFolder(QStringLiteral(ZD_SOURCE_DIR "/resources/pictures"));
        // Each type differs on purpose: L has the source 002 that the window names Ovrin, V a
        // source that psr lacks, S none, and X a letter the window does not list. Letter A is left
        // out so that its line shows the case without a row.
        ptr({{"V", "Ventes", "004"},
             {"L", "Locations", "002"},
             {"S", "Saisonnier", ""},
             {"X", "Autre", "001"}});
        // Record 6 is the only one with a password, kept in clear, so the sealing tests work on
        // it. Record 1 has none and serves as the empty case.
        comptes({{false, "Inactif", "ftp.un", "un", ""},
                 {true, "Portail", "ftp.deux", "  ", ""},
                 {true, "Sans serveur", " ", "trois", ""},
                 {false, "Quatre", "ftp.quatre", "quatre", ""},
                 {false, "Cinq", "", "", ""},
                 {false, "Sixieme", "ftp.six", "six", "clair"}});
    }
    // The picture folder is a process-wide setting, so it is put back to empty for the tests that
    // run next.
    void TearDown() override {
        zd::setPictureFolder(QString());
        Installation::TearDown();
    }
    // Looks the cursor up by alias at each call instead of keeping it, because one test closes
    // every work area and creates the table again, which would leave a kept reference stale.
    xbase::Cursor& ptrsfrt() { return xbase::workAreas().cursor("ptrsfrt"); }
    // Leaves the cursor on the record it wrote; a caller that depends on the position must move it
    // again.
    void activer(int64_t recno, bool on) {
        ptrsfrt().go(recno);
        ptrsfrt().put("actif", Value::logical(on));
    }
    // The pictures of docs/ are taken on the demo installation
    // (scripts/screenshots.sh); these stay in the fixture.
    QString dossierImages() { return QString::fromStdString((dir / "temp").string()); }
};

TEST_F(PsparamTest, TransactionLinesNameTheProductFeedingEachType) {
    zd::PsparamLogique p;
    p.ouvrir();
    EXPECT_EQ(p.lignes().at("L"), "Locations : Ovrin");
    EXPECT_EQ(p.lignes().at("V"), "Ventes : Non");      // no psr row for 004
    EXPECT_EQ(p.lignes().at("S"), "Saisonnier : Non");  // no source
    EXPECT_EQ(p.lignes().at("A"), "Ventes VEK :");      // no ptr row
    EXPECT_EQ(p.lignes().size(), 4u);                   // X has no line
    EXPECT_TRUE(p.assistantActif());
    // Reading the lines must leave the accounts on their first record, the one the grid starts
    // from.
    EXPECT_EQ(ptrsfrt().recno(), 1);
}

TEST_F(PsparamTest, WizardButtonFollowsTheSourcesChosenInTheSetUpWindow) {
    // SetUp has already created and opened ptr, so it is closed before being replaced by a version
    // where no type has source 002.
    xbase::workAreas().close("ptr");
    ptr({{"V", "Ventes", "001"}, {"L", "Locations", ""}});
    zd::PsparamHooks h;
    // Stands in for the set-up window: it gives the second row, L, the source 002. modifier() runs
    // it and must then read ptr again, since both the button and the L line are expected to
    // change.
    h.pssource = [] {
        zd::gsele("ptr");
        xbase::Cursor& c = xbase::workAreas().cursor("ptr");
        c.go(2);
        c.put("source", Value::text("002"));
    };
    zd::PsparamLogique p(h);
    p.ouvrir();
    EXPECT_FALSE(p.assistantActif());
    p.modifier();
    EXPECT_TRUE(p.assistantActif());
    EXPECT_EQ(p.lignes().at("L"), "Locations : Ovrin");
}

// Closing can raise the flag but does not lower it: with no usable account, false stays false and
// true stays true. With record 6 active, false becomes true.
TEST_F(PsparamTest, ClosingSetsGlannexisteOnlyWhenSomeAccountIsUsable) {
    struct Cas {
        std::vector<std::pair<int64_t, bool>> actifs;
        bool avant, apres;
    };
    // Record 2 has a blank account name, record 3 a blank server; record 6
    // alone is usable.
    for (const Cas& c :
         std::vector<Cas>{{{}, false, false}, {{}, true, true}, {{{6, true}}, false, true}}) {
        // Sets all six records again in each round, so that the activation of one case does not
        // leak into the next. Records 2 and 3 stay active to show that being active is not enough.
        for (int64_t r = 1; r <= 6; ++r) activer(r, r == 2 || r == 3);
        for (auto [r, on] : c.actifs) activer(r, on);
        zd::globals().glannexiste = c.avant;
        zd::PsparamLogique p;
        p.ouvrir();
        p.fermer();
        EXPECT_EQ(zd::globals().glannexiste, c.apres);
        // fermer() also leaves the accounts past their last record, so code that runs after it
        // cannot count on a current account.
        EXPECT_TRUE(ptrsfrt().eof());
    }
}

TEST_F(PsparamTest, PasswordCellShowsAMaskAndStoresTheTypedTextSealed) {
    xbase::Cursor& c = ptrsfrt();
    EXPECT_EQ(zd::affichagePasse(""), "");
    // The mask is the same whatever the text, so it does not give away the length of the password.
    EXPECT_EQ(zd::affichagePasse("clair  "), zd::kMasquePasse);
    // The mask given back unchanged: no write, the clear legacy value stays.
    const auto avant = octets("ptrsfrt");
    EXPECT_FALSE(zd::saisirPasse(c, 6, zd::kMasquePasse));
    // Record 1 has no password, so an empty entry changes nothing and answers false. The same call
    // further down answers true, because by then there is a password to erase.
    EXPECT_FALSE(zd::saisirPasse(c, 1, ""));
    EXPECT_EQ(octets("ptrsfrt"), avant);
    ASSERT_TRUE(zd::saisirPasse(c, 1, "s3cret"));
    c.go(1);
    // The field is padded with blanks to its width, and they are trimmed before the value is
    // tested as a sealed text.
    const std::string stored(xbase::trimRight(c.get("passe").str()));
    EXPECT_TRUE(plat::secret::isSealed(stored));
    EXPECT_EQ(zd::passeEnClair(c).view(), "s3cret");
    // Searches the raw bytes of the table, so a clear copy left anywhere in it would be found, not
    // just one in the field.
    EXPECT_EQ(octets("ptrsfrt").find("s3cret"), std::string::npos);
    ASSERT_TRUE(zd::saisirPasse(c, 1, ""));
    EXPECT_EQ(lignes("ptrsfrt", {"passe"})[0], "");
}

TEST_F(PsparamTest, GridEditsEveryRecordInPlaceAndNeverShowsThePassword) {
    zd::Psparam w;
    // Model rows count from 0 and records from 1: row 5 here is record 6, and row 0 is record 1.
    QAbstractItemModel* m = w.grdPtrsfrt->model();
    ASSERT_EQ(m->rowCount(), 6);
    ASSERT_EQ(m->columnCount(), 9);
    QStringList entetes;
    for (int i = 0; i < 9; ++i) entetes << m->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(entetes, (QStringList{"Actif", "Annonceur", QString::fromUtf8("N° adhérent"),
                                    "Pemrolan", "Serveur FTP", "Compte FTP", "Mot de passe",
                                    "Photos", QString::fromUtf8("Paramètres")}));
    EXPECT_TRUE(w.grdPtrsfrt->isColumnHidden(zd::Psparam::kPhotos));
    EXPECT_FALSE(w.grdPtrsfrt->isColumnHidden(zd::Psparam::kParametres));

    // Sixth record: its clear legacy password shows as the mask only.
    const QModelIndex passe = m->index(5, zd::Psparam::kPasse);
    EXPECT_EQ(m->data(passe, Qt::DisplayRole).toString(), QString::fromUtf8("********"));
    EXPECT_EQ(m->data(passe, Qt::EditRole).toString(), QString::fromUtf8("********"));
    // The role that hands out the bytes of a cell must answer nothing for this column, or the
    // password could be read around the mask.
    EXPECT_FALSE(m->data(passe, zd::CursorTableModel::OctetsRole).isValid());
    EXPECT_TRUE(m->data(m->index(0, zd::Psparam::kPasse), Qt::DisplayRole).toString().isEmpty());

    // Typing shows asterisks only.
    QStyleOptionViewItem option;
    // The editor is created straight from the column's delegate, without opening the cell. The
    // cast gives null if the delegate returns anything but a line edit, and the test deletes the
    // editor itself.
    auto* editeur =
        qobject_cast<QLineEdit*>(w.grdPtrsfrt->itemDelegateForColumn(zd::Psparam::kPasse)
                                     ->createEditor(w.grdPtrsfrt, option, passe));
    ASSERT_NE(editeur, nullptr);
    editeur->setText(QStringLiteral("abc"));
    EXPECT_EQ(editeur->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editeur->displayText(), QStringLiteral("***"));
    delete editeur;

    // Cells written as they are left; the record saved, its clear legacy
    // password is stored sealed and still reads the same.
    EXPECT_FALSE(m->setData(passe, QString::fromUtf8("********"), Qt::EditRole));
    EXPECT_EQ(lignes("ptrsfrt", {"passe"})[5], "clair") << "nothing saved yet";
    // Only the name is edited, yet saving the record also seals the password: any cell of the row
    // is enough to convert it.
    ASSERT_TRUE(
        m->setData(m->index(5, zd::Psparam::kAnnonceur), QStringLiteral("Nouveau"), Qt::EditRole));
    const std::string scelle = lignes("ptrsfrt", {"passe"})[5];
    EXPECT_TRUE(plat::secret::isSealed(scelle));
    EXPECT_EQ(octets("ptrsfrt").find("clair"), std::string::npos);
    ptrsfrt().go(6);
    EXPECT_EQ(zd::passeEnClair(ptrsfrt()).view(), "clair");
    // A second save of the same record must find the password already sealed and leave it byte for
    // byte as it was; sealing it again would make it unreadable after a single unseal.
    ASSERT_TRUE(m->setData(m->index(5, zd::Psparam::kActif), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(lignes("ptrsfrt", {"passe"})[5], scelle) << "sealed once";
    ASSERT_TRUE(
        m->setData(m->index(0, zd::Psparam::kAnnonceur), QStringLiteral("Un"), Qt::EditRole));
    EXPECT_EQ(lignes("ptrsfrt", {"passe"})[0], "") << "an empty password stays empty";
    ASSERT_TRUE(m->setData(passe, QStringLiteral("neuf"), Qt::EditRole));
    EXPECT_EQ(m->data(passe, Qt::DisplayRole).toString(), QString::fromUtf8("********"));
    // passeEnClair reads the current record, so the cursor is placed on record 6 first.
    ptrsfrt().go(6);
    EXPECT_EQ(zd::passeEnClair(ptrsfrt()).view(), "neuf");
    EXPECT_EQ(lignes("ptrsfrt", {"annonceur", "actif"})[5], "Nouveau/T");

    // The close button: the sixth record made usable counts.
    zd::globals().glannexiste = false;
    // The signal is emitted directly, and its slots run before the next line. Record 6 now has a
    // server, an account name and its active mark, so closing raises the flag.
    emit w.imgbtnAnnuler->Click();
    EXPECT_TRUE(zd::globals().glannexiste);
}

// Each hook notes what is in place when it is called. This checks that the window selects the
// right order on a table, or the right account, before it opens the screen.
TEST_F(PsparamTest, ButtonsOpenTheScreensOnTheirPreparedTables) {
    prbbral({});
    pgrbral({});
    std::vector<std::string> vus;
    zd::PsparamHooks h;
    h.pgrbral = [&] { vus.push_back("pgrbral:" + xbase::orderName("pgrbral")); };
    h.prbbral = [&] { vus.push_back("prbbral:" + xbase::orderName("prbbral")); };
    h.pbralwiz = [&] { vus.push_back("pbralwiz"); };
    h.paramtxftp = [&] { vus.push_back("paramtxftp:" + std::to_string(ptrsfrt().recno())); };
    zd::Psparam w(nullptr, h);
    w.cmdGenres->click();
    w.cmdRubriques->click();
    w.cmdAssistant->click();
    // Grid row 3 is record 4, hence "paramtxftp:4": the cursor must move to the clicked row before
    // the dialog opens. The click on the Photos column adds no entry to the list.
    emit w.grdPtrsfrt->boutonImageClique(3, zd::Psparam::kParametres);
    emit w.grdPtrsfrt->boutonImageClique(3, zd::Psparam::kPhotos);
    EXPECT_EQ(vus, (std::vector<std::string>{"pgrbral:OV_G_TR", "prbbral:GR_ORDRE", "pbralwiz",
                                             "paramtxftp:4"}));
    EXPECT_EQ(w.lblL->text(), QStringLiteral("Locations : Ovrin"));
    EXPECT_EQ(w.lblA->text(), QStringLiteral("Ventes VEK :"));
    EXPECT_TRUE(w.cmdAssistant->isEnabled());
    // Escape closes as the close button does.
    w.reject();
    EXPECT_TRUE(ptrsfrt().eof());
}

// Leading blanks are skipped and reading stops at the first character that cannot continue the
// number: "12.5x" gives 12.5. With no digit at the start, as in " x12", the result is 0 and not an
// error.
TEST(ValeurSaisie, ReadsTheLeadingNumber) {
    struct Cas {
        const char* texte;
        double valeur;
    };
    for (const Cas& c : std::vector<Cas>{{"990", 990},
                                         {"   21", 21},
                                         {"60 s", 60},
                                         {"12.5x", 12.5},
                                         {"-3", -3},
                                         {"abc", 0},
                                         {"", 0},
                                         {" x12", 0}})
        EXPECT_EQ(zd::valeurSaisie(c.texte), c.valeur) << c.texte;
    // Numbers are right-aligned on ten characters: 990 comes after seven blanks and 0 after nine.
    EXPECT_EQ(zd::texteNombre(990), "       990");
    EXPECT_EQ(zd::texteNombre(0), "         0");
}

TEST_F(PsparamTest, FtpOptionsAreStoredByQuitterOnly) {
    // The dialogs take no account as a parameter; they work on the current record, which must be
    // set before they are built.
    ptrsfrt().go(2);
    {
        zd::Paramtxftp d;
        EXPECT_EQ(d.txtPort->text(), QStringLiteral("         0"));
        EXPECT_TRUE(d.optFalse->isChecked());
        EXPECT_TRUE(d.optReprise->isChecked());  // empty ftp_posit
        d.txtPort->setText(QStringLiteral("990"));
        d.optTrue->setChecked(true);
        // Taken after the edits and before the click, so it also shows that typing alone writes
        // nothing.
        const auto avant = octets("ptrsfrt");
        d.cmdAnnuler->click();
        EXPECT_EQ(octets("ptrsfrt"), avant);
    }
    {
        zd::Paramtxftp d;
        EXPECT_EQ(d.txtPort->text(), QStringLiteral("         0"));
        d.txtPort->setText(QStringLiteral("990"));
        d.txtTimeout->setText(QStringLiteral("a30"));
        d.txtUpload->setText(QStringLiteral(" 20 ko"));
        d.optTrue->setChecked(true);
        d.cmdQuitter->click();
    }
    ptrsfrt().go(2);
    // " 20 ko" is stored as 20, "990" as it is, and "a30" as 0 since it does not start with a
    // number. The last value, 1, is the resume option, checked by default when the field was empty
    // and now written.
    EXPECT_EQ(
        lignes("ptrsfrt", {"ftp_upload", "ftp_port", "ftp_timeou", "ftp_mode", "ftp_posit"})[1],
        "20/990/0/T/1");
    EXPECT_TRUE(zd::compteCourant(ptrsfrt()).passif);
    zd::Paramtxftp d;
    EXPECT_EQ(d.txtPort->text(), QStringLiteral("       990"));
    EXPECT_TRUE(d.optTrue->isChecked());
    // The third option button is stored as 2, where the default one gave 1.
    d.optForcee->setChecked(true);
    d.cmdQuitter->click();
    EXPECT_EQ(lignes("ptrsfrt", {"ftp_posit"})[1], "2");
}

TEST_F(PsparamTest, PhotoChoicesAreWrittenByFermer) {
    ptrsfrt().go(3);
    zd::Psparaph d(7);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Paramétrage envoi des photos"));
    // The boxes are shifted by one from the field names: box 0 is stored in trovphoto1 and box 9
    // in trovphoto0. Unchecking both therefore gives F in the first and last of the four fields
    // read below.
    d.chkPhoto[0]->setChecked(false);
    d.chkPhoto[9]->setChecked(false);
    d.reject();  // Escape writes as "Fermer" does
    EXPECT_EQ(lignes("ptrsfrt", {"trovphoto1", "trovphoto2", "trovphoto9", "trovphoto0"})[2],
              "F/T/T/F");
    ptrsfrt().go(3);
    // The array read back uses the same positions as the boxes, not the digits of the field names.
    const zd::ChoixPhotos p = zd::lireChoixPhotos(ptrsfrt());
    EXPECT_FALSE(p[0]);
    EXPECT_TRUE(p[1]);
    EXPECT_FALSE(p[9]);
}

// Every save of an account stores a clear legacy password sealed: the FTP
// options and the photo choices of the sixth record, whose password is clear.
TEST_F(PsparamTest, OptionDialogsSaveTheClearPasswordSealed) {
    const std::vector<std::pair<const char*, std::function<void()>>> saves = {
        {"paramtxftp",
         [] {
             zd::Paramtxftp d;
             d.cmdQuitter->click();
         }},
        {"psparaph",
         [] {
             zd::Psparaph d(7);
             d.reject();
         }},
    };
    for (const auto& [what, save] : saves) {
        // The first dialog leaves its table sealed, so each round starts again from new tables
        // with a clear password in record 2.
        xbase::workAreas().closeAll();
        comptes({{true, "Un", "ftp.un", "un", ""}, {true, "Deux", "ftp.deux", "deux", "clair"}});
        ptrsfrt().go(2);
        save();
        EXPECT_TRUE(plat::secret::isSealed(lignes("ptrsfrt", {"passe"})[1])) << what;
        EXPECT_EQ(lignes("ptrsfrt", {"passe"})[0], "") << what;
        EXPECT_EQ(octets("ptrsfrt").find("clair"), std::string::npos) << what;
        ptrsfrt().go(2);
        EXPECT_EQ(zd::passeEnClair(ptrsfrt()).view(), "clair") << what;
    }
}

TEST_F(PsparamTest, ParametersWindowAndAWizardRubricPageDraw) {
    const QString out = dossierImages();
    {
        zd::Psparam w;
        w.show();
        // Lets the pending layout and paint events run, so that the picture shows the window in
        // its final state.
        QApplication::processEvents();
        const QImage img = w.grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(QDir(out).filePath(QStringLiteral("parameters.png"))));
        w.hide();
    }
    prp({{"002", windows(dir / "ovrin") + "\\"}});
    table(dir / "ovrin", "evb", {C("VBCODGENRE", 1), C("VBLIBELLE", 30)},
          {{T("1"), T("Appartement")}, {T("2"), T("Maison")}});
    table(dir / "ovrin", "evb2",
          {C("VBCODGENRE", 1), C("VBORDRE", 2), C("VBLIBL", 30), C("VBTYP", 1)},
          {{T("1"), T("01"), T("Situation"), T("I")},
           {T("1"), T("12"), T("Surface habitable"), T("")},
           {T("1"), T("13"), T("Ville"), T("")},
           {T("1"), T("14"), T(cp("Nombre de pièces")), T("")}});
    pgrbral({{"A", "L", "Appartement", "1", "Location"}, {"M", "L", "Maison", "2", "Location"}});
    // Only SURFACE already has an expression. Its b12 matches order 12 of evb2, "Surface
    // habitable", which is why garub() lists that label alone.
    prbbral({{"A", "L", "010", "SURFACE", "N", "int(val(ebien.b12))"},
             {"A", "L", "011", "VILLE", "C", ""},
             {"A", "L", "012", "PIECES", "N", ""}});
    zd::PbralwizLogique l;
    // The data is prepared before the window is built on it. The logic object is declared first
    // and so outlives the window that uses it.
    ASSERT_TRUE(l.preparer());
    zd::Pbralwiz w(l);
    w.suivant();
    w.show();
    QApplication::processEvents();
    // A candidate shown on a rubric row, not yet stored.
    l.allerCatalogue(2);
    // The moves are made on the logic object, behind the window's back, so afficher() is needed to
    // bring the grids up to date.
    l.allerRubrique(1);
    w.afficher();
    EXPECT_EQ(w.lblTitre->text(), QString::fromUtf8("2. Paramétrage Appartement"));
    EXPECT_EQ(w.grdRubriques->item(1, 1)->text(), QStringLiteral("Ville"));
    // "Ville" is shown in the grid but missing here: moving through the catalogue proposes a label
    // without storing it.
    EXPECT_EQ(l.garub(), (std::vector<std::string>{"Surface habitable"}));
    EXPECT_TRUE(w.grdCatalogue->item(1, 0)->font().bold());
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(QDir(out).filePath(QStringLiteral("wizard.png"))));
    w.hide();
}

}  // namespace
