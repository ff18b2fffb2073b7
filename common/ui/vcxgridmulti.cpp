#include "common/ui/vcxgridmulti.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <map>
#include <set>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "platform/text/case.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

struct Entree {
    EtatTriCurseur etat;
    int refs = 0;
};
std::map<std::string, Entree>& registre() {
    static std::map<std::string, Entree> r;
    return r;
}
std::string cleAlias(const std::string& alias) {
    return plat::text::upper(alltrim(alias));
}

// Key codes of Shift+Down and Shift+Up as the key-press events give them.
constexpr int kShiftBas = 50;
constexpr int kShiftHaut = 56;

}  // namespace

EtatTriCurseur* etatTriCurseur(const std::string& alias) {
    auto it = registre().find(cleAlias(alias));
    return it == registre().end() ? nullptr : &it->second.etat;
}

// --- marked-row colours ------------------------------------------------------

void ModeleLignesMarquees::setCouleurs(QColor fondMarque, QColor texteMarque, QColor fond,
                                       QColor texte) {
    fondMarque_ = fondMarque;
    texteMarque_ = texteMarque;
    fond_ = fond;
    texte_ = texte;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

bool ModeleLignesMarquees::marquee(int row) const {
    if (colonne_ < 0 || !sourceModel()) return false;
    return sourceModel()->index(row, colonne_).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

QVariant ModeleLignesMarquees::data(const QModelIndex& index, int role) const {
    if (index.isValid() && fond_.isValid()) {
        if (role == Qt::BackgroundRole) return marquee(index.row()) ? fondMarque_ : fond_;
        if (role == Qt::ForegroundRole) return marquee(index.row()) ? texteMarque_ : texte_;
    }
    return QIdentityProxyModel::data(index, role);
}

// --- inner grid --------------------------------------------------------------

GrMulti::GrMulti(VcxGridMulti* owner) : VcxGrid(owner), owner_(owner) {
    setObjectName(QStringLiteral("grMulti"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (owner_->liaisons(logical + 1) & VcxGridMulti::kTri) owner_->mtricolonne(logical + 1);
    });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (QApplication::mouseButtons() & Qt::RightButton) return;
        if (owner_->liaisons(i.column() + 1) & VcxGridMulti::kClic) owner_->mgrclic();
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (owner_->liaisons(i.column() + 1) & VcxGridMulti::kDouble) owner_->mgrdblclic();
    });
}

void GrMulti::initMulti() {
    if (owner_->alias_.empty()) return;
    if (productIs("K")) {
        if (!owner_->gridId_.empty()) grid_id = owner_->gridId_;
        const bool fichier = QFileInfo::exists(localPath(QStringLiteral("grid_dim.dbf")));
        if (!fichier || !owner_->ligneDisposition(1, nullptr)) resizeColumnsToContents();
    }
    init();
    const Globals& g = globals();
    auto couleur = [](const std::string& s) { return colourThroughComponents(textNumber(s)); };
    owner_->lignes_->setCouleurs(couleur(g.gintcouleurlignsel), couleur(g.gintcouleurtexte),
                                 couleur(g.gintlignenonsel), couleur(g.ginttextenonsel));
}

void GrMulti::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    owner_->pioldrow = previous.isValid() ? previous.row() + 1 : 0;
    VcxGrid::currentChanged(current, previous);
    owner_->pinewrow = current.isValid() ? current.row() + 1 : 0;
}

void GrMulti::mousePressEvent(QMouseEvent* e) {
    // The grid takes its new row first; the handlers then see it current.
    VcxGrid::mousePressEvent(e);
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid()) return;
    const int bound = owner_->liaisons(i.column() + 1);
    const int bouton = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        if (bound & VcxGridMulti::kDroit) owner_->mgrrightclic();
        return;
    }
    if (bound & VcxGridMulti::kAppui)
        owner_->mmultiselection(bouton, shiftAltCtrl(e->modifiers()), p.x(), p.y());
}

void GrMulti::mouseMoveEvent(QMouseEvent* e) {
    VcxGrid::mouseMoveEvent(e);
    const QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid() && (owner_->liaisons(i.column() + 1) & VcxGridMulti::kSurvol)) {
        const int bouton = e->buttons() & Qt::LeftButton ? 1 : 0;
        const QPoint p = e->position().toPoint();
        owner_->mgrmousemove(bouton, shiftAltCtrl(e->modifiers()), p.x(), p.y());
    }
}

void GrMulti::keyPressEvent(QKeyEvent* e) {
    const QModelIndex i = currentIndex();
    const bool bound = i.isValid() && (owner_->liaisons(i.column() + 1) & VcxGridMulti::kTouche);
    const int shift = shiftAltCtrl(e->modifiers());
    if (bound && shift == 1 && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up)) {
        owner_->mkeypress(e->key() == Qt::Key_Down ? kShiftBas : kShiftHaut, shift);
        return;  // the handler moves the grid itself
    }
    if (bound) owner_->mkeypress(keyCode(e), shift);
    VcxGrid::keyPressEvent(e);
}

// --- container ----------------------------------------------------------------

VcxGridMulti::VcxGridMulti(QWidget* parent)
    : QWidget(parent),
      grid_(new GrMulti(this)),
      selection_(new VcxSelection(this)),
      lignes_(new ModeleLignesMarquees(this)) {
    selection_->setObjectName(QStringLiteral("selection"));
    resize(400, 240);
    grid_->setGeometry(0, 0, 400, 216);
    selection_->move(4, 220);
}

VcxGridMulti::~VcxGridMulti() {
    munbind();
    if (etatPris_) {
        auto it = registre().find(cleAlias(alias_));
        if (it != registre().end() && --it->second.refs <= 0) registre().erase(it);
    }
    // The inner grid saves its layout as it goes, after this.
}

void VcxGridMulti::setMcficselection(const std::string& alias) {
    alias_ = alltrim(alias);
    selection_->McFicSelection = alias_;
}

void VcxGridMulti::setGrid_id(const std::string& id) {
    gridId_ = id;
    grid_->grid_id = id;
}

void VcxGridMulti::mchoixcaption(const std::string&, std::string&, bool&, std::string&) {}
void VcxGridMulti::mchoixfield(const std::string&, std::string&, bool&, std::string&) {}
void VcxGridMulti::mgrmousemove(int, int, int, int) {}

xbase::Cursor& VcxGridMulti::curseur() const {
    return xbase::workAreas().cursor(alias_);
}

int64_t VcxGridMulti::recnoCourant() const {
    xbase::Cursor& c = curseur();
    const QModelIndex i = grid_->currentIndex();
    if (i.isValid() && grid_->modele()) {
        const int64_t r = grid_->modele()->recnoAt(i.row());
        if (r > 0 && r != c.recno()) c.go(r);
    }
    return c.eof() ? 0 : c.recno();
}

void VcxGridMulti::allerA(int64_t recno) {
    xbase::Cursor& c = curseur();
    if (recno >= 1 && recno <= c.recordCount())
        c.go(recno);
    else
        c.goTop();
}

void VcxGridMulti::montrerCourant(int colonne) {
    if (!grid_->modele()) return;
    const int row = grid_->modele()->rowOf(curseur().recno());
    if (row < 0) return;
    const int col = colonne > 0 ? colonne - 1 : qMax(0, grid_->currentIndex().column());
    const int64_t garde = curseur().recno();
    grid_->setCurrentIndex(lignes_->index(row, col));
    allerA(garde);
}

void VcxGridMulti::inverser() {
    xbase::Cursor& c = curseur();
    if (c.eof()) return;
    const int f = c.fieldIndex("selection");
    if (f < 0) return;
    c.put(f, xbase::Value::logical(!c.get(f).boolean()));
}

void VcxGridMulti::compter() {
    selection_->Refresh();
}

void VcxGridMulti::mmultiselection(int, int shift, int, int) {
    if (pioldrecno == 0 || shift != 1) return;
    xbase::Cursor& c = curseur();
    pinewrecno = recnoCourant();
    const int f = c.fieldIndex("selection");
    allerA(pioldrecno);
    if (f >= 0 && pioldrow != pinewrow) {
        const int pas = pioldrow < pinewrow ? 1 : -1;
        while (!(pas > 0 ? c.eof() : c.bof()) && c.recno() != pinewrecno) {
            if (!c.get(f).boolean()) c.put(f, xbase::Value::logical(true));
            c.skip(pas);
        }
    }
    allerA(pinewrecno);
}

void VcxGridMulti::mgrclic() {
    xbase::Cursor& c = curseur();
    const int64_t courant = recnoCourant();
    if (!pbmulti && pioldrecno != 0) {
        allerA(pioldrecno);
        inverser();
        if (courant == 0)
            c.goBottom(), c.skip();
        else
            c.go(courant);
    }
    inverser();
    pioldrecno = c.eof() ? 0 : c.recno();
    compter();
}

void VcxGridMulti::mbind(int colonne) {
    if (colonne < 1) return;
    if (liaisons_.size() < size_t(colonne)) liaisons_.resize(size_t(colonne), 0);
    int l = kTri | kDroit | kSurvol | kTouche;
    if (pbmulti || pbclick) l |= kClic;
    if (pbmulti) l |= kAppui;
    if (!pbmulti && pbdblclick) l |= kDouble;
    liaisons_[size_t(colonne - 1)] = l;
}

void VcxGridMulti::munbind() {
    const EtatTriCurseur* e = etatTriCurseur(alias_);
    if (!e || e->nbFields == 0) return;
    for (int i = 1; i <= e->nbFields && size_t(i) <= liaisons_.size(); ++i)
        liaisons_[size_t(i - 1)] = 0;
}

int VcxGridMulti::liaisons(int colonne) const {
    return colonne >= 1 && size_t(colonne) <= liaisons_.size() ? liaisons_[size_t(colonne - 1)]
                                                              : 0;
}

std::string VcxGridMulti::tagTri(const std::string& champ, char sens) const {
    const int i = curseur().fieldIndex(champ);
    if (i < 0 || size_t(i) >= bases_.size() || bases_[size_t(i)].empty()) return {};
    return "I" + bases_[size_t(i)] + sens;
}

void VcxGridMulti::mcreeindex(const std::string& champ) {
    xbase::Cursor& c = curseur();
    const int i = c.fieldIndex(champ);
    if (i < 0) return;
    const xbase::FieldDef& d = c.field(i);
    std::string cle;
    switch (d.type) {
        case xbase::Type::Memo:
            return;
        case xbase::Type::Character:
            cle = "UPPER(ALLTRIM(LEFT(" + d.name + ",239)))";
            break;
        case xbase::Type::Date:
            cle = "DTOS(" + d.name + ")";
            break;
        default:
            cle = d.name;
            break;
    }
    for (char sens : {'A', 'D'}) {
        xbase::TagSpec t;
        t.name = tagTri(champ, sens);
        t.keyExpr = cle;
        t.descending = sens == 'D';
        xbase::indexOn(t, alias_);
    }
}

void VcxGridMulti::mcaption(const std::string& champ, int colonne) {
    EtatTriCurseur* e = etatTriCurseur(alias_);
    if (!e || colonne < 1) return;
    std::string caption, tooltip;
    bool visible = true;
    mchoixcaption(champ, caption, visible, tooltip);
    if (e->captions.size() < size_t(colonne)) e->captions.resize(size_t(colonne));
    e->captions[size_t(colonne - 1)] = {champ, caption, tooltip, visible};
}

bool VcxGridMulti::ligneDisposition(int colonne, int* colOrder) const {
    auto& w = xbase::workAreas();
    if (w.areaOf("Grid_Dim") == 0) return false;
    xbase::Cursor& g = w.cursor("Grid_Dim");
    const int fId = g.fieldIndex("GRID_ID"), fNo = g.fieldIndex("COL_NO"),
              fOrd = g.fieldIndex("COL_ORDER");
    if (fId < 0 || fNo < 0 || fOrd < 0) return false;
    const std::string cle = alltrim(grid_->grid_id.empty() ? gridId_ : grid_->grid_id);
    for (g.goTop(); !g.eof(); g.skip()) {
        if (alltrim(g.get(fId).str()) != cle) continue;
        if (!colOrder) return true;  // any row of the key
        if (int(g.get(fNo).num()) == colonne) {
            *colOrder = int(g.get(fOrd).num());
            return true;
        }
    }
    return false;
}

void VcxGridMulti::maffecteindex() {
    EtatTriCurseur* e = etatTriCurseur(alias_);
    if (!e) return;
    xbase::Cursor& c = curseur();
    const int n = int(c.fields().size());
    e->nbFields = n;
    e->captions.assign(size_t(n), {});
    // Tag bases: the first eight characters of the name, unless an earlier
    // field has them; such a field takes six and its number instead.
    bases_.assign(size_t(n), {});
    std::set<std::string> prises;
    for (int i = 0; i < n; ++i) {
        const xbase::FieldDef& d = c.field(i);
        if (d.type == xbase::Type::Memo) continue;
        std::string b = plat::text::upper(d.name.substr(0, 8));
        if (prises.count(b)) {
            char num[4];
            std::snprintf(num, sizeof num, "%02d", (i + 1) % 100);
            b = plat::text::upper(d.name.substr(0, 6)) + num;
        }
        prises.insert(b);
        bases_[size_t(i)] = b;
    }
    // Creating a tag makes it the order: the order in force is kept.
    const std::string ordre = xbase::orderName(alias_);
    std::vector<ColonneGrille> colonnes;
    for (int i = 0; i < n; ++i) {
        const std::string& champ = c.field(i).name;
        mcaption(champ, i + 1);
        mcreeindex(champ);
        mbind(i + 1);
        ColonneGrille col;
        col.champ = champ;
        col.entete = fromCp1252(e->captions[size_t(i)].caption);
        col.lectureSeule = true;
        // Logical fields (the mark among them) show as check boxes.
        if (c.field(i).type == xbase::Type::Logical) col.genre = GenreColonne::Case;
        // Server date-times show as dates, a null as nothing.
        if (c.field(i).type == xbase::Type::DateTime && alltrim(globals().gcsql) == "O")
            col.affichage = [](const xbase::Value& v) {
                const xbase::Value d = Methodes::_mcvcur(v);
                return d.type() == xbase::Type::Date && d.julian() == 0 ? xbase::Value::null() : d;
            };
        colonnes.push_back(col);
    }
    xbase::setOrder(ordre, alias_);
    grid_->bind(alias_, std::move(colonnes));
    lignes_->setSourceModel(grid_->modele());
    lignes_->setColonneSelection(c.fieldIndex("selection"));
    grid_->setModel(lignes_);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    grid_->horizontalHeader()->setFont(f);
    std::vector<int> places;
    bool placees = false;
    for (int i = 0; i < n; ++i) {
        int ordreCol = i + 1;
        if (ligneDisposition(i + 1, &ordreCol)) placees = true;
        places.push_back(ordreCol);
        grid_->setColumnHidden(i, !e->captions[size_t(i)].visible);
    }
    if (placees) grid_->setPlaces(places);
    grid_->modele()->reload();
}

void VcxGridMulti::mrefreshindexorder() {
    EtatTriCurseur* e = etatTriCurseur(alias_);
    if (!e || !grid_->modele()) return;
    const int n = grid_->modele()->columnCount();
    if (e->captions.size() < size_t(n)) e->captions.resize(size_t(n));
    for (int p = 1; p <= n; ++p) {
        const int logical = grid_->horizontalHeader()->logicalIndex(p - 1);
        const std::string caption =
            toCp1252(grid_->modele()->headerData(logical, Qt::Horizontal).toString());
        std::string champ, tooltip;
        bool visible = true;
        mchoixfield(caption, champ, visible, tooltip);
        e->captions[size_t(p - 1)] = {champ, caption, tooltip, visible};
    }
}

bool VcxGridMulti::mtricolonne(int colonne) {
    EtatTriCurseur* e = etatTriCurseur(alias_);
    if (!e || !grid_->modele()) return false;
    mrefreshindexorder();
    const int place = grid_->place(colonne);
    if (place < 1 || size_t(place) > e->captions.size()) return false;
    const std::string champ = e->captions[size_t(place - 1)].champ;
    // A memo column (or no field) leaves order and state as they are.
    const std::string tagA = tagTri(champ, 'A');
    if (tagA.empty()) return false;
    const std::string cle = plat::text::upper(champ);
    if (e->champTri == cle) {
        e->sens = e->sens == "D" ? "A" : "D";
    } else {
        e->champTri = cle;
        e->sens = "A";
    }
    xbase::setOrder(tagTri(champ, e->sens[0]), alias_);
    grid_->modele()->reload();
    allerA(pioldrecno);
    if (!pbmulti) compter();
    montrerCourant(colonne);
    grid_->setFocus();
    return true;
}

void VcxGridMulti::mtri(int colonne) {
    EtatTriCurseur* e = etatTriCurseur(alias_);
    if (!e) return;
    xbase::Cursor& c = curseur();
    int ordre = 0;
    if (ligneDisposition(colonne, &ordre) && ordre >= 1 && ordre <= int(c.fields().size())) {
        const std::string champ = c.field(ordre - 1).name;
        const std::string tag = tagTri(champ, 'A');
        if (tag.empty()) return;
        e->champTri = plat::text::upper(champ);
        e->sens = "A";
        xbase::setOrder(tag, alias_);
    } else if (!alltrim(psindex).empty()) {
        xbase::setOrder(alltrim(psindex), alias_);
    } else {
        return;
    }
    if (grid_->modele()) grid_->modele()->reload();
    c.goTop();
}

void VcxGridMulti::mkeypress(int nKeyCode, int nShiftAltCtrl) {
    if (nShiftAltCtrl != 1 || (nKeyCode != kShiftBas && nKeyCode != kShiftHaut)) return;
    xbase::Cursor& c = curseur();
    const int64_t depart = recnoCourant();
    if (depart == 0) return;
    c.skip(nKeyCode == kShiftBas ? 1 : -1);
    if (c.eof() || c.bof()) {
        c.go(depart);
        return;
    }
    const int f = c.fieldIndex("selection");
    if (f >= 0) c.put(f, xbase::Value::logical(true));
    const int64_t arrivee = c.recno();
    Refresh();
    allerA(arrivee);
    montrerCourant();
}

void VcxGridMulti::setEnabled(bool on) {
    QWidget::setEnabled(on);
    grid_->setEnabled(on);
}

std::string VcxGridMulti::fichierGridDim() const {
    return productIs("K") ? std::string("grid_dim.dbf") : globals().grepdossier + "grid_dim.dbf";
}

void VcxGridMulti::Init() {
    if (alias_.empty()) return;
    Entree& en = registre()[cleAlias(alias_)];
    if (!etatPris_) {
        etatPris_ = true;
        ++en.refs;
    }
    maffecteindex();
    selection_->Init(alias_, 800);  // the grid's counter keeps its layout
    if (!pbmulti) {
        grid_->setRecordMark(true);
        grid_->setGeometry(rect());
        selection_->setVisible(false);
    }
    const bool fichier = QFileInfo::exists(localPath(fromCp1252(fichierGridDim())));
    if (!fichier || !ligneDisposition(1, nullptr)) grid_->resizeColumnsToContents();
    xbase::Cursor& c = curseur();
    if (!alltrim(psindex).empty()) {
        xbase::setOrder(alltrim(psindex), alias_);
        grid_->modele()->reload();
    }
    c.goTop();
    if (!pbmulti && !c.eof()) {
        inverser();
        pioldrecno = c.recno();
        compter();
    }
    grid_->initMulti();
}

void VcxGridMulti::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!pbmulti && etatPris_) grid_->setGeometry(rect());
}

void VcxGridMulti::Refresh() {
    grid_->viewport()->update();
    compter();
}

}  // namespace zd
