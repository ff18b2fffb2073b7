/*
 * Shows the mapping wizard as a modal dialog of three stacked pages above a shared row of buttons.
 * User actions are passed to PbralwizLogique, and the widgets are then repainted from its state,
 * through afficher() after a move and through remplirCatalogue() and remplirRubriques() while page
 * 2 is in use. remplissage_ mutes the table signals during those repaints, sens_ carries an arrow
 * key from eventFilter() to the catalogue handler, and fin_ opens the way out once the logic has
 * agreed to close. Strings from the logic are cp1252 and are converted on the way in and out,
 * whereas literals here are UTF-8.
 */
#include "transfer/pbralwiz_fenetre.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/data/globals.h"
#include "common/ui/apparence.h"
#include "common/ui/conventions.h"
#include "export/contexte.h"
#include "shell/kit/erreur.h"

namespace zd {

namespace {

// Places one line of instructions at height y of a page. The default h holds a single line;
// callers pass 32 where the sentence wraps onto a second one. The parent owns the label, so the
// returned pointer can be ignored.
QLabel* texte(QWidget* parent, const QString& t, int y, int h = 18) {
    auto* l = new QLabel(t, parent);
    l->setGeometry(8, y, 740, h);
    l->setWordWrap(true);
    return l;
}

const QColor kTitre(255, 210, 160);
const QColor kCourant(160, 210, 255);

}  // namespace

// The order matters: the pages join the stack as 1, 2, 3 because afficher() turns gnPage() into an
// index, relierRubriques() needs the widgets that pageRubriques() creates, and afficher() comes
// last because it touches the title, the pages and the buttons.
Pbralwiz::Pbralwiz(PbralwizLogique& logique, QWidget* parent) : QDialog(parent), l_(logique) {
    setObjectName(QStringLiteral("pbralwiz"));
    setWindowTitle(fromCp1252(l_.caption()));
    setModal(true);
    // Without the title bar's close button, leaving goes through Annuler, Terminer or Escape;
    // closeEvent() refuses other close requests.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    resize(780, 560);
    const QString part = fromCp1252(globals().gcpart);

    lblTitre = new QLabel(this);
    lblTitre->setObjectName(QStringLiteral("lblTitre"));
    lblTitre->setGeometry(12, 8, 756, 24);
    lblTitre->setFont(policeWindows(QStringLiteral("MS Sans Serif"), 11, true));

    pages = new QStackedWidget(this);
    pages->setGeometry(12, 36, 756, 470);
    // Each page is built without a parent; addWidget() hands its ownership to the stack.
    pages->addWidget(pageGenres(part));
    pages->addWidget(pageRubriques(part));
    relierRubriques();
    pages->addWidget(pageAnnonce());
    boutons();
    afficher();
}

// Page 1: each portal genre with its Ovrin genre to choose.
QWidget* Pbralwiz::pageGenres(const QString& part) {
    auto* p1 = new QWidget;
    texte(p1,
          QString::fromUtf8(
              "Faites correspondre le bon genre d'Ovrin avec le genre correspondant pour le "
              "transfert"),
          0);
    texte(p1,
          QString::fromUtf8(
              "Il suffit pour cela de sélectionner dans la liste déroulante, en colonne de "
              "droite, le genre dans Ovrin"),
          22);
    texte(p1,
          QString::fromUtf8("Correspondant au genre dans ") + part +
              QString::fromUtf8(" (colonne de gauche)"),
          40);
    texte(p1,
          QString::fromUtf8(
              "Cliquez sur le bouton \"Suivant >\" lorsque vous avez fini le paramétrage."),
          62);
    grdGenres = new QTableWidget(p1);
    grdGenres->setObjectName(QStringLiteral("grdGenres"));
    grdGenres->setGeometry(8, 90, 740, 370);
    grdGenres->setColumnCount(2);
    grdGenres->setHorizontalHeaderLabels(
        {QString::fromUtf8("Genre dans ") + part, QString::fromUtf8("Genre dans Ovrin")});
    grdGenres->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdGenres->verticalHeader()->hide();
    grdGenres->setRowCount(int(l_.curGBral().size()));
    // Table row i is also the index into curGBral(), and the combo handler captures it by value.
    // Sorting or filtering this table would therefore send choices to the wrong genre.
    for (int i = 0; i < grdGenres->rowCount(); ++i) {
        auto* it = new QTableWidgetItem(fromCp1252(l_.curGBral()[size_t(i)].libG));
        // Enabled alone leaves out the editable and selectable flags, so the portal label cannot
        // be typed over.
        it->setFlags(Qt::ItemIsEnabled);
        grdGenres->setItem(i, 0, it);
        auto* cbo = new QComboBox;
        for (const std::string& g : l_.gaGOvrin()) cbo->addItem(fromCp1252(g));
        // findText() gives -1 for a label that is not in the list, and max() turns that into 0,
        // the first entry. The signal is connected only after this line: filling a combo changes
        // its current text, and an earlier connection would call choisirGenre() for rows the user
        // never touched.
        cbo->setCurrentIndex(std::max(0, cbo->findText(fromCp1252(l_.curGBral()[size_t(i)].corr))));
        connect(cbo, &QComboBox::currentTextChanged, this,
                entryPoint("pbralwiz.cbo.interactivechange", [this, i](const QString& t) {
                    l_.choisirGenre(size_t(i), toCp1252(t));
                }));
        grdGenres->setCellWidget(i, 1, cbo);
    }
    return p1;
}

// Page 2: the rubrics of one portal genre, the Ovrin catalogue beside them.
QWidget* Pbralwiz::pageRubriques(const QString& part) {
    auto* p2 = new QWidget;
    texte(p2,
          QString::fromUtf8("Faire correspondre les rubriques ovrin avec les rubriques ") + part +
              ".",
          0);
    texte(p2,
          QString::fromUtf8(
              "1) Cliquer dans le tableau de gauche, sur la rubrique Ovrin que vous souhaitez "
              "faire correspondre."),
          18);
    texte(
        p2,
        QString::fromUtf8("2) Cliquer dans le tableau de droite la ligne contenant la rubrique ") +
            part + QString::fromUtf8(" correspondante."),
        36);
    texte(p2,
          QString::fromUtf8(
              "3) Recommencez la même opération ; quand vous repassez sur le tableau de gauche, "
              "le tableau de droite est mis à jour."),
          54, 32);
    texte(p2,
          QString::fromUtf8(
              "Dans le tableau de gauche, les lignes en gras correspondent aux rubriques qui sont "
              "déjà associées à des rubriques ") +
              part,
          86, 32);
    texte(p2,
          QString::fromUtf8(
              "Le bouton \"mettre à blanc la rubrique\" vous permet d'effacer une rubrique."),
          118);
    texte(p2,
          QString::fromUtf8(
              "Cliquez sur le bouton \"Suivant >\" lorsque vous avez fini le paramétrage."),
          136);
    lblCandidat = new QLabel(QStringLiteral("---"), p2);
    lblCandidat->setObjectName(QStringLiteral("lblCandidat"));
    lblCandidat->setGeometry(8, 160, 400, 20);
    grdCatalogue = new QTableWidget(p2);
    grdCatalogue->setObjectName(QStringLiteral("grdCatalogue"));
    grdCatalogue->setGeometry(8, 184, 250, 244);
    grdCatalogue->setColumnCount(1);
    grdCatalogue->setHorizontalHeaderLabels({QString::fromUtf8("Rubrique dans Ovrin")});
    grdCatalogue->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdCatalogue->verticalHeader()->hide();
    grdCatalogue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is off because the current row is shown by the background colour set in
    // remplirCatalogue().
    grdCatalogue->setSelectionMode(QAbstractItemView::NoSelection);
    // The filter sits on the table itself, which receives the key presses and focus changes that
    // eventFilter() looks for.
    grdCatalogue->installEventFilter(this);
    grdRubriques = new QTableWidget(p2);
    grdRubriques->setObjectName(QStringLiteral("grdRubriques"));
    grdRubriques->setGeometry(266, 184, 482, 244);
    grdRubriques->setColumnCount(2);
    grdRubriques->setHorizontalHeaderLabels(
        {QString::fromUtf8("Rubriques dans ") + part,
         QString::fromUtf8("Rubrique correspondante dans  Ovrin")});
    grdRubriques->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdRubriques->horizontalHeader()->setStretchLastSection(true);
    grdRubriques->verticalHeader()->hide();
    grdRubriques->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRubriques->setSelectionMode(QAbstractItemView::NoSelection);
    cmdBlanc = new QPushButton(QString::fromUtf8("mettre à blanc la rubrique"), p2);
    cmdBlanc->setObjectName(QStringLiteral("cmdBlanc"));
    cmdBlanc->setGeometry(548, 436, 200, 26);
    return p2;
}

void Pbralwiz::relierRubriques() {
    // The logic decides where the move ends, since a title row is passed over. Suppose row 3 is a
    // title reached with the down arrow: allerCatalogue(3, 1) can answer 4, and the table must
    // then follow to 4. sens_ is read and cleared at once so that the direction serves for one
    // move only.
    connect(grdCatalogue, &QTableWidget::currentCellChanged, this,
            entryPoint("pbralwiz.grdcatalogue.interactivechange", [this](int row, int, int, int) {
                if (remplissage_ || row < 0) return;
                const int sens = sens_;
                sens_ = 0;
                const int k = l_.allerCatalogue(row, sens);
                // setCurrentCell() emits currentCellChanged again when k differs from row. The
                // flag makes that nested call return at once; otherwise the corrected row would be
                // handled as a second move, with direction 0.
                remplissage_ = true;
                grdCatalogue->setCurrentCell(k, 0);
                remplissage_ = false;
                remplirCatalogue();
                remplirRubriques();
            }));
    // Only the right-hand table is repainted here, to show the pending candidate. The catalogue
    // and its bold rows catch up in eventFilter(), when the focus returns there and the candidate
    // is stored.
    connect(grdRubriques, &QTableWidget::currentCellChanged, this,
            entryPoint("pbralwiz.grdrubriques.interactivechange", [this](int row, int, int, int) {
                if (remplissage_ || row < 0) return;
                l_.allerRubrique(row);
                remplirRubriques();
            }));
    connect(cmdBlanc, &QPushButton::clicked, this, entryPoint("pbralwiz.cmdblanc.click", [this] {
                l_.blanc();
                remplirCatalogue();
                remplirRubriques();
                // The click moved the focus to the button; this gives the keyboard back to the
                // rubric rows.
                grdRubriques->setFocus();
            }));
}

// Page 3: the Ovrin text published as the advert.
QWidget* Pbralwiz::pageAnnonce() {
    auto* p3 = new QWidget;
    texte(
        p3,
        QString::fromUtf8("Indiquez quel texte dans Ovrin vous souhaitez publier sur Internet pour "
                          "présenter vos biens."),
        0);
    texte(p3,
          QString::fromUtf8(
              "Vérifiez bien dans Ovrin que ces textes ne contiennent pas d'informations "
              "confidentielles."),
          22);
    texte(p3,
          QString::fromUtf8(
              "Sélectionnez dans la liste déroulante le texte que vous souhaitez publier sur "
              "Internet."),
          44);
    texte(p3,
          QString::fromUtf8(
              "Cliquez sur le bouton \"Terminer\" lorsque vous avez fini le paramétrage."),
          66);
    texte(p3, QString::fromUtf8("Texte de l'annonce :"), 100);
    optAnnonce = new QButtonGroup(p3);
    optAnnonce->setExclusive(true);
    for (size_t i = 0; i < gatabannonce().size(); ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(gatabannonce()[i].caption), p3);
        b->setObjectName(QStringLiteral("optAnnonce%1").arg(i + 1));
        b->setGeometry(160, 100 + int(i) * 24, 300, 20);
        // Ids start at 1, so the first text is 1, the second 2, and a gnannonce of 0 matches no
        // button.
        optAnnonce->addButton(b, int(i) + 1);
    }
    // idClicked answers to clicks, not to setChecked(), so the loop in afficher() does not write
    // back into gnannonce.
    connect(optAnnonce, &QButtonGroup::idClicked, this,
            entryPoint("pbralwiz.optannonce.click", [this](int id) { l_.gnannonce = id; }));
    return p3;
}

void Pbralwiz::boutons() {
    cmdAnnuler = new QPushButton(QString::fromUtf8("Annuler"), this);
    cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    cmdAnnuler->setGeometry(332, 518, 100, 28);
    cmdPrecedent = new QPushButton(QString::fromUtf8("< Précédent"), this);
    cmdPrecedent->setObjectName(QStringLiteral("cmdPrecedent"));
    cmdPrecedent->setGeometry(444, 518, 100, 28);
    cmdSuivant = new QPushButton(QString::fromUtf8("Suivant >"), this);
    cmdSuivant->setObjectName(QStringLiteral("cmdSuivant"));
    cmdSuivant->setGeometry(550, 518, 100, 28);
    cmdTerminer = new QPushButton(QString::fromUtf8("Terminer"), this);
    cmdTerminer->setObjectName(QStringLiteral("cmdTerminer"));
    cmdTerminer->setGeometry(662, 518, 100, 28);
    connect(cmdAnnuler, &QPushButton::clicked, this,
            entryPoint("pbralwiz.cmdannuler.click", [this] { annuler(); }));
    connect(cmdPrecedent, &QPushButton::clicked, this,
            entryPoint("pbralwiz.cmdprecedent.click", [this] { precedent(); }));
    connect(cmdSuivant, &QPushButton::clicked, this,
            entryPoint("pbralwiz.cmdsuivant.click", [this] { suivant(); }));
    connect(cmdTerminer, &QPushButton::clicked, this,
            entryPoint("pbralwiz.cmdterminer.click", [this] { terminer(); }));
}

// Rows are positions in catalogue(), whose values index evb2(): with catalogue() holding 4, 5, 9,
// row 2 shows evb2()[9]. gras() and ligneCatalogue() work with the row, not with the evb2() index.
// remplissage_ stays set throughout, because changing the row count or the current cell can emit
// currentCellChanged.
void Pbralwiz::remplirCatalogue() {
    remplissage_ = true;
    const auto& cat = l_.catalogue();
    grdCatalogue->setRowCount(int(cat.size()));
    for (int k = 0; k < int(cat.size()); ++k) {
        const auto& c = l_.evb2()[cat[size_t(k)]];
        // Cells are created once and then reused, so text, font and background are all set again
        // on each pass; a value left unset would linger from the genre shown before.
        auto* it = grdCatalogue->item(k, 0);
        if (!it) {
            it = new QTableWidgetItem;
            grdCatalogue->setItem(k, 0, it);
        }
        it->setText(fromCp1252(c.libl));
        QFont f = grdCatalogue->font();
        f.setBold(l_.gras(k));
        it->setFont(f);
        // The current row's colour takes precedence over the title colour.
        it->setBackground(k == l_.ligneCatalogue() ? kCourant
                          : c.titre                ? kTitre
                                                   : QColor(Qt::white));
    }
    if (l_.ligneCatalogue() >= 0) grdCatalogue->setCurrentCell(l_.ligneCatalogue(), 0);
    lblCandidat->setText(fromCp1252(l_.candidat()));
    remplissage_ = false;
}

// As in the catalogue, k is a row of the page: rubriquesPage() translates it into a tmpprb() index
// for the name in column 0, while valeurAffichee() takes k itself and includes the candidate not
// yet stored.
void Pbralwiz::remplirRubriques() {
    remplissage_ = true;
    const auto& rub = l_.rubriquesPage();
    grdRubriques->setRowCount(int(rub.size()));
    for (int k = 0; k < int(rub.size()); ++k) {
        for (int col = 0; col < 2; ++col) {
            auto* it = grdRubriques->item(k, col);
            if (!it) {
                it = new QTableWidgetItem;
                grdRubriques->setItem(k, col, it);
            }
            it->setText(col == 0 ? fromCp1252(l_.tmpprb()[rub[size_t(k)]].bralChp)
                                 : fromCp1252(l_.valeurAffichee(k)));
            it->setBackground(k == l_.ligneRubrique() ? kCourant : QColor(Qt::white));
        }
    }
    if (l_.ligneRubrique() >= 0) grdRubriques->setCurrentCell(l_.ligneRubrique(), 0);
    remplissage_ = false;
}

// Brings the window into line with the logic after a move. Page 2 is a single widget reused for
// the genres, so its tables are refilled at each display; page 1 is not, as its combos keep their
// own choices.
void Pbralwiz::afficher() {
    pages->setCurrentIndex(l_.gnPage() - 1);
    lblTitre->setText(fromCp1252(l_.titre()));
    if (l_.gnPage() == 2) {
        remplirCatalogue();
        remplirRubriques();
    }
    if (l_.gnPage() == 3) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // the boxes are set. This lets a gnannonce of 0 show no choice at all.
        optAnnonce->setExclusive(false);
        for (auto* b : optAnnonce->buttons()) b->setChecked(optAnnonce->id(b) == l_.gnannonce);
        optAnnonce->setExclusive(true);
    }
    cmdAnnuler->setEnabled(l_.annulerActif());
    cmdPrecedent->setEnabled(l_.precedentActif());
    cmdSuivant->setEnabled(l_.suivantActif());
    cmdTerminer->setEnabled(l_.terminerActif());
}

void Pbralwiz::suivant() {
    l_.suivant();
    afficher();
}

void Pbralwiz::precedent() {
    l_.precedent();
    afficher();
}

// The logic may refuse, in which case the window stays open. The qualified call goes straight to
// the base class and does not pass through the override below.
void Pbralwiz::annuler() {
    if (!l_.annuler()) return;
    fin_ = true;
    QDialog::reject();
}

// QDialog calls this for Escape, which is thus treated like a click on Annuler, under the same
// entry name. Once fin_ is set the base class closes the dialog.
void Pbralwiz::reject() {
    if (fin_)
        QDialog::reject();
    else
        RecoveryUnit("pbralwiz.cmdannuler.click").entry([this] { annuler(); });
}

// A false result keeps the wizard open with its choices. fin_ has to be set before accept(), since
// closeEvent() ignores a close while it is false.
void Pbralwiz::terminer() {
    if (!l_.terminer()) return;
    fin_ = true;
    accept();
}

void Pbralwiz::closeEvent(QCloseEvent* e) {
    if (!fin_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Both cases only observe, and the event goes on to the table. A key press is seen before the
// table moves, so sens_ is ready when currentCellChanged fires; keys other than Up and Down set it
// to 0.
bool Pbralwiz::eventFilter(QObject* o, QEvent* e) {
    if (o == grdCatalogue) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            // Up gives -1 and Down 1, the values allerCatalogue() expects.
            sens_ = k == Qt::Key_Up ? -1 : k == Qt::Key_Down ? 1 : 0;
        } else if (e->type() == QEvent::FocusIn && l_.enAttente()) {
            // A click gives the table the focus before the press reaches it, so the pending
            // candidate is stored in its rubric before the new row becomes the candidate.
            l_.entrerCatalogue();
            remplirCatalogue();
            remplirRubriques();
        }
    }
    return QDialog::eventFilter(o, e);
}

// The dialog lives on the stack inside the callback, so it is gone before pbralwizAvec() cleans
// up. The result of exec() is not needed: l_.terminer() has already done the writing by then.
void pbralwiz(QWidget* parent) {
    pbralwizAvec([parent](PbralwizLogique& l) {
        Pbralwiz w(l, parent);
        w.exec();
    });
}

}  // namespace zd
