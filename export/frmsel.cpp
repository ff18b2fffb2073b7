/*
 * Shows the listings of one work area in a grid where the user sorts, searches, filters and clicks
 * transfer modes. The logic half works directly on the cursor of its alias: a sort, search or
 * filter changes that cursor, and the window then re-reads it and selects the row it stands on. In
 * the other direction, a row chosen in the grid moves the cursor. Charging the lists comes first,
 * since the column titles and hidden columns depend on the advertiser slots read there. Column
 * places and widths are restored from the ini file on opening and written back by the close
 * button.
 */
#include "export/frmsel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "common/data/globals.h"
#include "common/ui/apparence.h"
#include "common/ui/conventions.h"
#include "common/ui/vcximgbtn.h"
#include "common/ui/vcxlabel.h"
#include "export/contexte.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/ini_procs.h"
#include "shell/kit/settings.h"

namespace zd {

using plat::text::cp;

namespace {

// A value that is not text gives an empty text, so callers need no type check of their own.
std::string texte(const xbase::Value& v) {
    return v.isText() ? v.str() : std::string();
}

// The two parts are joined as they are: gcrepexec has to end with its own separator.
std::string fichierIni() {
    return globals().gcrepexec + globals().gcinifile;
}

}  // namespace

// The row order is a contract: the rows are indexed by ColonneSel and by the grid's logical column
// number. The advertiser columns must stay together at the end, because their slot is found by
// subtracting colBralune.
const std::array<ColonneSelDef, kColonnesSel>& colonnesSel() {
    static const std::array<ColonneSelDef, kColonnesSel> c = {{
        {"colSource", "Source", "srlib", "srlib", "Source", 75},
        {"colGenre", "Genre", "grlib", "grlib", "Genre", 69},
        {"colTrans", "Transaction", "trlib", "trlib", "Transaction", 56},
        {"colMandataire", "Mandataire", "mandataire", "mandataire", "Mandataire", 70},
        {"colMandat", "Mandat", "mandat", "mandat", "Mandat", 50},
        {"colNumero", "Numéro", "numk", "numero", "Numero", 62},
        {"colAvancemnt", "Avancement", "avancemnt", "avancemnt", "Avancement", 27},
        {"colVendeur", "Vendeur", "vendeur", "vendeur", "Vendeur", 142},
        {"colPrix", "Prix", "prix", "prix", "Prix", 71},
        {"colBralune", "Annonceur1", "tr_bral", "tr_bral", "Transfert", 90},
        {"Column11", "Annonceur2", "tr_bral2", "tr_bral2", nullptr, 90},
        {"Column12", "Annonceur3", "tr_bral3", "tr_bral3", nullptr, 90},
        {"Column13", "Annonceur4", "tr_bral4", "tr_bral4", nullptr, 90},
        {"Column14", "Annonceur5", "tr_bral5", "tr_bral5", nullptr, 90},
    }};
    return c;
}

// The columns whose place and width are kept in the ini file. The order counts, because places are
// applied one move at a time and a later move can shift an earlier column: with A B C, putting A
// third gives B C A, then putting B third gives C A B, so A ends second.
const std::array<ColonneSel, 10>& ordreDisposition() {
    static const std::array<ColonneSel, 10> o = {colVendeur,    colGenre,  colPrix,   colBralune,
                                                 colMandataire, colNumero, colMandat, colAvancemnt,
                                                 colTrans,      colSource};
    return o;
}

// ---------------------------------------------------------------- logic

FrmSelLogique::FrmSelLogique(std::string alias) : alias_(std::move(alias)) {}

// Looked up by alias at each call; no cursor is kept here.
xbase::Cursor& FrmSelLogique::curseur() const {
    return xbase::workAreas().cursor(alias_);
}

const std::vector<std::string>& FrmSelLogique::annonceurs() const {
    return globals().laannonceur;
}

void FrmSelLogique::charger() {
    auto& w = xbase::workAreas();
    xbase::WorkAreas::Saved garde(w);
    gsele("pgrbral");
    xbase::Cursor& g = w.cursor("pgrbral");
    // A negative index means that the table lacks the field. The reads below test for it, so a
    // missing column only leaves its list shorter.
    const int fOvG = g.fieldIndex("ovrin_g"), fOvTr = g.fieldIndex("ovrin_tr"),
              fTr = g.fieldIndex("bral_tr"), fLib = g.fieldIndex("lib_g"),
              fG = g.fieldIndex("bral_g");
    genres_.clear();
    // The sets sort the pairs by label, then code, and drop repeats. The same label with two
    // different codes still gives two entries.
    std::set<std::pair<std::string, std::string>> transac, genres;
    for (g.goTop(); !g.eof(); g.skip()) {
        // Each code as stored, trailing blanks included.
        if (fOvG >= 0) genres_ += texte(g.get(fOvG));
        if (fOvTr >= 0 && fTr >= 0)
            transac.emplace(alltrim(texte(g.get(fOvTr))), alltrim(texte(g.get(fTr))));
        if (fLib >= 0 && fG >= 0)
            genres.emplace(alltrim(texte(g.get(fLib))), alltrim(texte(g.get(fG))));
    }
    // The first entry carries no value, the same state that choisirTransaction sets for an index
    // outside the list.
    transac_ = {{cp("Toutes transactions"), std::nullopt}};
    for (auto& [t, v] : transac) transac_.push_back({t, v});
    genre_ = {{cp("Tous genres"), std::nullopt}};
    for (auto& [t, v] : genres) genre_.push_back({t, v});

    if (w.areaOf("ptrsfrt") == 0) gsele("ptrsfrt");
    emplacements_ = emplacementsDe(w.cursor("ptrsfrt"));
    // annonceurs() returns this global, so it must be filled before the window loads its
    // advertiser box.
    globals().laannonceur = listeAnnonceurs(emplacements_);

    std::set<std::string> agences;
    xbase::Cursor& t = curseur();
    const int fM = t.fieldIndex("mandataire");
    const int64_t n = t.recordCount();
    // Goes by record number, not by skip, so the names come from the whole table whatever its
    // order. Without the field the loop does not run and the list holds only "Tous".
    for (int64_t r = 1; r <= n && fM >= 0; ++r) {
        t.go(r);
        // Trailing blanks are cut so that the set sees one name once. Rows with a blank mandataire
        // add a single empty entry.
        agences.insert(rtrim(texte(t.get(fM))));
    }
    mandataires_ = {cp("Tous")};
    mandataires_.insert(mandataires_.end(), agences.begin(), agences.end());
    // The loop left the cursor on the last record it read; the window has to start from the top.
    t.goTop();
}

// Restores the stored layout and resets the filter state. The grid must already have its model,
// since columns are moved and sized here. Filtre is not called: the state reaches the cursor at
// the first choice in a box.
void FrmSelLogique::ouvrir(DispositionSel& grille) {
    globals().gcseleann.clear();
    const std::string ini = fichierIni();
    std::map<int, std::string> places, tailles;
    for (ColonneSel c : ordreDisposition()) {
        std::string v;
        places[c] = alltrim(gini("Position", colonnesSel()[c].cle, v, ini));
    }
    for (ColonneSel c : ordreDisposition()) {
        std::string v;
        tailles[c] = alltrim(gini("Taille", colonnesSel()[c].cle, v, ini));
    }
    // A column with no stored place stays where it is, apart from shifts caused by the other
    // moves.
    for (ColonneSel c : ordreDisposition())
        if (!places[c].empty()) grille.placer(c, int(settingNumber(places[c])));
    for (ColonneSel c : ordreDisposition())
        if (!tailles[c].empty()) grille.setLargeur(c, int(settingNumber(tailles[c])));
    etat_ = EtatFiltre{};
    // Matches the boxes as the window first shows them: the first transfer entry, "Tous", and no
    // advertiser.
    etat_.transfert = entreesTransfert()[0];
    etat_.mandataire = cp("Tous");
    gras_.reset();
}

// Places are written counting from 1, as place() gives them and placer() expects them: visual
// index 3 is stored as "4" and comes back as 3.
void FrmSelLogique::fermer(const DispositionSel& grille) {
    const std::string ini = fichierIni();
    for (ColonneSel c : ordreDisposition())
        giniwr("Position", colonnesSel()[c].cle, std::to_string(grille.place(c)), ini);
    for (ColonneSel c : ordreDisposition())
        giniwr("Taille", colonnesSel()[c].cle, std::to_string(grille.largeur(c)), ini);
}

// An advertiser column takes its title from its slot when that slot is shown: Column12, two
// columns after colBralune, reads emplacements_[2]. Other columns, and slots not shown, use the
// fixed title. The result is cp1252. charger must have filled the slots first.
std::string FrmSelLogique::entete(int colonne) const {
    if (colonne >= colBralune && colonne < kColonnesSel) {
        const Emplacement& e = emplacements_[size_t(colonne - colBralune)];
        if (e.montre) return e.entete;
    }
    return cp(colonnesSel()[size_t(colonne)].entete);
}

bool FrmSelLogique::masquee(int colonne) const {
    return colonne >= colBralune && colonne < kColonnesSel &&
           !emplacements_[size_t(colonne - colBralune)].montre;
}

// Moves the cursor to the record, asks cliquerMode for the mode that follows the present one,
// given the row's genre and progress, and writes it to the slot's label field. True means that a
// write took place.
bool FrmSelLogique::cliquer(int64_t recno, int emplacement) {
    xbase::Cursor& t = curseur();
    t.go(recno);
    const std::string champ = champLibelle(emplacement);
    const std::string avant = texte(t.get(champ));
    std::string apres = cliquerMode(avant, texte(t.get("genre")), texte(t.get("avancemnt")),
                                    genres_, globals().gcapp);
    // Trailing blanks do not count as a change: "X" against "X  " returns without writing. A field
    // holding only blanks, or nothing, goes on to the write even when the new text is blank too.
    if (rtrim(apres) == rtrim(avant) && avant.find_first_not_of(' ') != std::string::npos)
        return false;
    t.put(champ, xbase::conformValue(t.field(t.fieldIndex(champ)), xbase::Value::text(apres)));
    return true;
}

// Changes the order but keeps the same record current, so the user's row is found again at its new
// position.
void FrmSelLogique::trier(int colonne) {
    xbase::Cursor& t = curseur();
    const int64_t courant = t.eof() ? 0 : t.recno();
    xbase::setOrder(colonnesSel()[size_t(colonne)].tag, alias_);
    if (courant > 0) {
        t.go(courant);
    } else {
        // No record was current, so the cursor is put past the end again. On an empty table
        // goBottom already leaves it there, and the test avoids a skip beyond the end.
        t.goBottom();
        if (!t.eof()) t.skip();  // still past the last row
    }
    gras_ = colonne;
}

// The result goes back to the window, which leaves its selection alone when the search was
// impossible.
ResultatRecherche FrmSelLogique::chercher(const std::string& texteTape) {
    ResultatRecherche r = rechercher(texteTape, alias_);
    if (r == ResultatRecherche::Impossible) {
        plat::ui::boxes().bell();
        plat::ui::boxes().notice(cp("Impossible de rechercher"), 1500);
    }
    return r;
}

void FrmSelLogique::choisirTransaction(size_t i) {
    etat_.transaction = i < transac_.size() ? transac_[i].valeur : std::nullopt;
    Filtre();
}

void FrmSelLogique::choisirGenre(size_t i) {
    etat_.genre = i < genre_.size() ? genre_[i].valeur : std::nullopt;
    Filtre();
}

void FrmSelLogique::choisirTransfert(size_t i) {
    const auto& e = entreesTransfert();
    etat_.transfert = i < e.size() ? e[i] : e[0];
    Filtre();
}

// Also publishes the choice in gcseleann, which ouvrir clears. An index outside the list means no
// advertiser, as an empty text.
void FrmSelLogique::choisirAnnonceur(size_t i) {
    const auto& a = annonceurs();
    etat_.annonceur = i < a.size() ? alltrim(a[i]) : std::string();
    globals().gcseleann = etat_.annonceur;
    Filtre();
}

void FrmSelLogique::choisirMandataire(size_t i) {
    etat_.mandataire = i < mandataires_.size() ? mandataires_[i] : cp("Tous");
    Filtre();
}

// Rebuilds the filter from the whole state, so a choice in one box keeps those made in the others.
// An empty result means no restriction and removes the old filter. goTop then puts the cursor on
// the first row that passes, the row the window selects next.
void FrmSelLogique::Filtre() {
    xbase::Cursor& t = curseur();
    auto f = construireFiltre(etat_, emplacements_);
    if (f)
        t.setFilter(std::move(f));
    else
        t.clearFilter();
    t.goTop();
}

// ---------------------------------------------------------------- model

namespace {

// Titles are read when the model is built, so charger must have run. headerData asks for them
// again later, which keeps the header current.
std::vector<ColonneGrille> colonnesGrille(const FrmSelLogique& l) {
    std::vector<ColonneGrille> out;
    for (int i = 0; i < kColonnesSel; ++i) {
        const ColonneSelDef& d = colonnesSel()[size_t(i)];
        ColonneGrille c;
        c.champ = d.champ;
        c.entete = fromCp1252(l.entete(i));
        c.largeur = d.largeur;
        c.lectureSeule = true;  // mode cells change by click only
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

ModeleSel::ModeleSel(std::shared_ptr<xbase::Cursor> cursor, const FrmSelLogique& logique,
                     QObject* parent)
    : CursorTableModel(std::move(cursor), colonnesGrille(logique), parent), logique_(logique) {}

QVariant ModeleSel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    switch (role) {
        case Qt::BackgroundRole: {
            // The colour belongs to the row: whichever cell is painted, the progress field of that
            // row decides. It is read as stored bytes, the form couleurLigne takes.
            const QVariant a =
                CursorTableModel::data(this->index(index.row(), colAvancemnt), OctetsRole);
            const Rgb c = couleurLigne(a.toByteArray().toStdString());
            return QColor(c.r, c.g, c.b);
        }
        case Qt::FontRole: {
            // Only the advertiser columns show a mode by their style; the others keep the view's
            // font.
            if (index.column() < colBralune) return {};
            const QVariant l = CursorTableModel::data(index, OctetsRole);
            const StyleMode s = styleMode(l.toByteArray().toStdString());
            if (s == StyleMode::Normal) return {};
            // Only weight and slant are set; Qt completes the family and size from the view's
            // font.
            QFont f;
            f.setBold(s == StyleMode::Gras);
            f.setItalic(s == StyleMode::Italique);
            return f;
        }
        case Qt::DisplayRole:
            if (index.column() == colPrix) {
                // The price is taken from the displayed text, so " 125000 " is trimmed and read as
                // 125000 before formatting. A blank or unreadable text counts as 0.
                const QVariant v = CursorTableModel::data(index, Qt::DisplayRole);
                return fromCp1252(formatPrix(v.toString().trimmed().toDouble()));
            }
            break;
        case Qt::TextAlignmentRole:
            if (index.column() == colPrix) return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            break;
    }
    return CursorTableModel::data(index, role);
}

// Title and weight are asked of the logic at each call, so a sort shows as soon as the header is
// redrawn. Before the first sort no section is bold.
QVariant ModeleSel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && section >= 0 && section < columnCount()) {
        if (role == Qt::DisplayRole) return fromCp1252(logique_.entete(section));
        if (role == Qt::FontRole) {
            return policeWindows(QStringLiteral("MS Sans Serif"), 8,
                                 logique_.colonneGrasse() == section);
        }
    }
    return CursorTableModel::headerData(section, o, role);
}

// ---------------------------------------------------------------- window

namespace {

// grdSel: typing letters in a cell moves nowhere; the navigation keys keep
// their usual moves.
class GrilleSel : public QTableView {
  public:
    using QTableView::QTableView;
    // The inherited search would change the current row, and with it the cursor, through the
    // currentRowChanged connection.
    void keyboardSearch(const QString&) override {}
};

}  // namespace

// The steps depend on one another: charger fills the slots that grille needs for its titles, and
// the grid must exist before ouvrirFiltres restores the layout. The window flags leave a title bar
// without a close button, in keeping with the empty reject().
FrmSel::FrmSel(QWidget* parent, std::string alias)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), logique_(alias) {
    setObjectName(QStringLiteral("frmSel"));
    setWindowTitle(QString::fromUtf8("Sélection des biens"));
    setModal(true);
    logique_.charger();
    grille(alias);
    QWidget* cadreRecherche = recherche();
    QWidget* cadreFiltre = filtres();
    QLayout* colFermer = boutonFermer();
    auto* bas = new QHBoxLayout;
    bas->addWidget(cadreRecherche, 1);
    bas->addWidget(cadreFiltre, 4);
    bas->addLayout(colFermer);
    auto* tout = new QVBoxLayout(this);
    tout->addWidget(grid_, 1);
    tout->addLayout(bas);
    resize(1000, 620);

    ouvrirFiltres();
    relier();
    // Done after relier, so that selecting the first row also moves the cursor to it.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
}

void FrmSel::grille(const std::string& alias) {
    auto& w = xbase::workAreas();
    // The model shares the work area's own cursor. Sorts and filters made by the logic therefore
    // act on what the grid reads, and the model must be reloaded after them. The alias must be
    // open.
    std::shared_ptr<xbase::Cursor> partage = w.area(alias)->cursor;
    grid_ = new GrilleSel(this);
    grid_->setObjectName(QStringLiteral("grdSel"));
    model_ = new ModeleSel(partage, logique_, grid_);
    grid_->setModel(model_);
    const QFont police = policeWindows(QStringLiteral("MS Sans Serif"), 8);
    grid_->setFont(police);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(true);  // record selector
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(18);
    QHeaderView* h = grid_->horizontalHeader();
    // Users drag columns, so a visual position can differ from the logical number. Code that
    // handles clicks uses the logical one; only place and placer deal with positions.
    h->setSectionsMovable(true);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSectionsClickable(true);
    // Only the sorted header is bold.
    h->setHighlightSections(false);
    // Needs the model in place, because largeurEntete asks it for the title. The wider of the
    // default and the bold title wins, so sorting a column does not cut its header.
    for (int c = 0; c < kColonnesSel; ++c)
        grid_->setColumnWidth(c, std::max(colonnesSel()[size_t(c)].largeur, largeurEntete(c)));
}

QWidget* FrmSel::recherche() {
    recherche_ = new QLineEdit(this);
    recherche_->setObjectName(QStringLiteral("txtRecherche"));
    auto* cadreRecherche = new QGroupBox(QStringLiteral("Recherche"), this);
    cadreRecherche->setObjectName(QStringLiteral("CntRecherche"));
    auto* lr = new QHBoxLayout(cadreRecherche);
    lr->addWidget(recherche_);
    return cadreRecherche;
}

// The index of a box is its identity: ouvrirFiltres fills the boxes and relier connects them by
// the same numbers. A change of order here must be made in both.
QWidget* FrmSel::filtres() {
    auto* cadreFiltre = new QGroupBox(QStringLiteral("Filtre"), this);
    cadreFiltre->setObjectName(QStringLiteral("CntFiltre"));
    auto* lf = new QGridLayout(cadreFiltre);
    static const char* const noms[] = {"CboTransac", "CboGenre", "CboTransf", "CboAnnonceur",
                                       "cboMandataire"};
    static const char* const libelles[] = {"Transaction", "Genre", "Transfert", "Annonceur",
                                           "Mandataire"};
    for (int i = 0; i < 5; ++i) {
        cbo_[size_t(i)] = new QComboBox(cadreFiltre);
        cbo_[size_t(i)]->setObjectName(QString::fromLatin1(noms[i]));
        cbo_[size_t(i)]->setEditable(false);
        auto* l = new QLabel(QString::fromLatin1(libelles[i]), cadreFiltre);
        lf->addWidget(l, 0, i);
        lf->addWidget(cbo_[size_t(i)], 1, i);
    }
    return cadreFiltre;
}

QLayout* FrmSel::boutonFermer() {
    fermer_ = new VcxImgBtn(this);
    fermer_->setObjectName(QStringLiteral("cmdFermer"));
    fermer_->setEnabledPicture(QStringLiteral("annuler32.png"));
    fermer_->setPicture(QStringLiteral("annuler32.png"));
    fermer_->setToolTipText(QStringLiteral("Fermer"));
    fermer_->setFixedSize(40, 40);
    fermer_->init();  // its picture takes the button's size
    auto* lblFermer = new QLabel(QStringLiteral("Fermer"), this);
    lblFermer->setAlignment(Qt::AlignCenter);
    auto* colFermer = new QVBoxLayout;
    colFermer->addWidget(fermer_, 0, Qt::AlignHCenter);
    colFermer->addWidget(lblFermer);
    return colFermer;
}

// The opening: the filter lists and the hidden columns.
void FrmSel::ouvrirFiltres() {
    // Comes before the columns are hidden, so the widths saved below are the restored ones.
    logique_.ouvrir(*this);
    enRemplissage_ = true;
    for (const Entree& e : logique_.filtreTransac()) cbo_[0]->addItem(fromCp1252(e.texte));
    for (const Entree& e : logique_.filtreGenre()) cbo_[1]->addItem(fromCp1252(e.texte));
    for (const std::string& e : logique_.filtreTransf()) cbo_[2]->addItem(fromCp1252(e));
    for (const std::string& e : logique_.annonceurs()) cbo_[3]->addItem(fromCp1252(e));
    for (const std::string& e : logique_.mandataires()) cbo_[4]->addItem(fromCp1252(e));
    // The advertiser box starts with nothing chosen, matching the empty advertiser in the filter
    // state; the others start on their first entry.
    for (int i = 0; i < 5; ++i) cbo_[size_t(i)]->setCurrentIndex(i == 3 ? -1 : 0);
    enRemplissage_ = false;
    for (int c = colBralune; c < kColonnesSel; ++c)
        if (logique_.masquee(c)) {
            // Read before hiding, since Qt reports a hidden column as 0 wide, and that 0 would
            // otherwise be written to the ini file on closing.
            largeursMasquees_[c] = grid_->columnWidth(c);
            grid_->setColumnHidden(c, true);
        }
    model_->entetesChanges();
}

void FrmSel::relier() {
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            entryPoint("frmsel.grille.entete", [this](int c) { cliquerEntete(c); }));
    connect(grid_, &QTableView::clicked, this,
            entryPoint("frmsel.grille.click",
                       [this](const QModelIndex& i) { cliquerCellule(i.row(), i.column()); }));
    // Keeps the cursor on the grid's row when the user moves. An invalid index, as when
    // allerCourant clears the selection, leaves the cursor past the end.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            entryPoint("frmsel.grille.afterrowcolchange",
                       [this](const QModelIndex& cur, const QModelIndex&) {
                           if (cur.isValid()) model_->goRow(cur.row());
                       }));
    connect(recherche_, &QLineEdit::textChanged, this,
            entryPoint("frmsel.recherche.interactivechange", [this](const QString& t) {
                // Runs at each change of the text, not on Enter. The focus goes back to the box so
                // that typing can continue.
                ResultatRecherche r = logique_.chercher(toCp1252(t));
                if (r != ResultatRecherche::Impossible) allerCourant();
                grid_->viewport()->update();
                recherche_->setFocus();
            }));
    // Transaction, genre, transfer, advertiser and mandataire filters.
    using Choix = void (FrmSelLogique::*)(size_t);
    // Same order as the boxes in cbo_: entry k handles box k.
    const Choix choix[] = {&FrmSelLogique::choisirTransaction, &FrmSelLogique::choisirGenre,
                           &FrmSelLogique::choisirTransfert, &FrmSelLogique::choisirAnnonceur,
                           &FrmSelLogique::choisirMandataire};
    // Qt sends activated only for a choice by the user, so filling the boxes or setting their
    // index from code does not filter.
    for (size_t k = 0; k < std::size(choix); ++k)
        connect(cbo_[k], &QComboBox::activated, this,
                entryPoint("frmsel.filtre.interactivechange", [this, c = choix[k]](int i) {
                    (logique_.*c)(size_t(std::max(i, 0)));
                    filtrer();
                }));
    connect(fermer_, &VcxImgBtn::Click, this,
            entryPoint("frmsel.fermer.click", [this] { fermer(); }));
}

// Brings the grid to the cursor's record, keeping the current column, or the first when there is
// none. Past the end, as after a filter that no row passes, nothing stays selected. A record that
// the model does not show leaves the selection as it was.
void FrmSel::allerCourant() {
    xbase::Cursor& t = logique_.curseur();
    if (t.eof()) {
        grid_->selectionModel()->clearCurrentIndex();
        grid_->clearSelection();
        return;
    }
    const int64_t recno = t.recno();
    const int row = model_->rowOf(recno);
    if (row < 0) return;
    const int col = std::max(grid_->currentIndex().column(), 0);
    grid_->setCurrentIndex(model_->index(row, col));
    grid_->scrollTo(model_->index(row, col));
}

// The logic has already set the filter and gone to the top. The reload must precede allerCourant,
// which looks for the record among the model's rows.
void FrmSel::filtrer() {
    model_->reload();
    allerCourant();
    grid_->setFocus();
}

// Only advertiser cells react: the column just after colBralune gives slot 1. The row is turned
// into a record number because grid rows change with order and filter.
void FrmSel::cliquerCellule(int row, int column) {
    if (column < colBralune || column >= kColonnesSel) return;
    const int64_t recno = model_->recnoAt(row);
    if (recno <= 0) return;
    logique_.cliquer(recno, column - colBralune);
}

// The same record stays current through the sort, but its row number changes, hence the reload
// before it is looked up again.
void FrmSel::cliquerEntete(int column) {
    if (column < 0 || column >= kColonnesSel) return;
    logique_.trier(column);
    model_->reload();
    model_->entetesChanges();
    allerCourant();
}

// The layout is saved first, while the grid still holds it. The cursor's order and filter, and
// gcseleann, stay as the user left them.
void FrmSel::fermer() {
    logique_.fermer(*this);
    accept();
}

// Qt sends Escape and close requests here. Doing nothing leaves the close button as the way out,
// so the layout is saved.
void FrmSel::reject() {}

int FrmSel::place(int colonne) const {
    return grid_->horizontalHeader()->visualIndex(colonne) + 1;
}

// moveSection works with visual positions, so the column's present one is looked up first. Places
// outside the grid go to the nearest end: with 14 columns, 0 becomes the first and 99 the last.
void FrmSel::placer(int colonne, int p) {
    QHeaderView* h = grid_->horizontalHeader();
    const int to = std::clamp(p - 1, 0, h->count() - 1);
    h->moveSection(h->visualIndex(colonne), to);
}

// A hidden column answers with its remembered width, so closing stores a usable value for it.
int FrmSel::largeur(int colonne) const {
    auto it = largeursMasquees_.find(colonne);
    if (grid_->isColumnHidden(colonne) && it != largeursMasquees_.end()) return it->second;
    return grid_->columnWidth(colonne);
}

int FrmSel::largeurEntete(int colonne) const {
    // Bold, as the sorted column's header is drawn.
    const QFontMetrics fm(policeWindows(QStringLiteral("MS Sans Serif"), 8, true));
    const QString texte = model_->headerData(colonne, Qt::Horizontal).toString();
    QHeaderView* h = grid_->horizontalHeader();
    // The margin counts twice, once for each side of the title.
    return fm.horizontalAdvance(texte) + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
}

// Zero or negative widths are ignored. If a title needs 70 pixels, a stored 27 becomes 70, and
// that wider value is what closing writes back.
void FrmSel::setLargeur(int colonne, int l) {
    if (l <= 0) return;
    // The layouts' widths were counted for the Windows font: a stored width
    // never cuts the column's own title.
    l = std::max(l, largeurEntete(colonne));
    // A hidden column only has its remembered width changed; sizing it in the grid would not serve
    // largeur().
    if (grid_->isColumnHidden(colonne))
        largeursMasquees_[colonne] = l;
    else
        grid_->setColumnWidth(colonne, l);
}

// Returns once the window is closed. With no active window the parent is null and the dialog
// stands alone.
void executerFrmSel() {
    FrmSel f(QApplication::activeWindow());
    f.exec();
}

}  // namespace zd
