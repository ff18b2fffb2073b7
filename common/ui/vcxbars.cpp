#include "common/ui/vcxbars.h"

#include <QPainter>
#include <QPainterPath>

#include "common/data/globals.h"
#include "common/ui/barlayout.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"

namespace zd {

namespace {
constexpr int kValidationBarHeight = 60;
constexpr std::array<int, 3> kValidationLefts = {16, 140, 264};
}  // namespace

VcxCtrTroisCmdVal::VcxCtrTroisCmdVal(QWidget* parent) : QWidget(parent) {
    resize(400, kValidationBarHeight);
    const char* names[3] = {"ocmdstd1", "Ocmdstd2", "Ocmdstd3"};
    for (size_t i = 0; i < 3; ++i) {
        buttons_[i] = new VcxBtnCaption(this);
        buttons_[i]->setObjectName(QString::fromLatin1(names[i]));
        buttons_[i]->move(kValidationLefts[i], 8);
    }
}

void VcxCtrTroisCmdVal::init() {
    if (QWidget* w = parentWidget()) {
        const BarGeometry g = validationBarGeometry(w->width(), w->height(), height());
        setGeometry(g.left, g.top, g.width, g.height);
    }
}

namespace {
struct StandardButton {
    const char* caption;
    const char* picture;
    const char* disabled;
};
constexpr StandardButton kStandardButtons[3] = {
    {"\\<Fermer", "..\\..\\vekcommun\\image\\Fermer40.bmp",
     "..\\..\\vekcommun\\image\\FermerDisable40.bmp"},
    {"\\<Annuler", "..\\..\\vekcommun\\image\\Annuler40.bmp",
     "..\\..\\vekcommun\\image\\AnnulerDisable40.bmp"},
    {"\\<Valider", "..\\..\\vekcommun\\image\\Valider40.bmp",
     "..\\..\\vekcommun\\image\\ValiderDisable40.bmp"},
};
}  // namespace

void VcxCtrTroisCmdVal::setStandardButtons() {
    for (size_t i = 0; i < 3; ++i) {
        buttons_[i]->setCaption(QString::fromUtf8(kStandardButtons[i].caption));
        buttons_[i]->setPictures(QString::fromLatin1(kStandardButtons[i].picture),
                                 QString::fromLatin1(kStandardButtons[i].disabled));
    }
}

void VcxCtrTroisCmdVal::layoutButtons(int paffichageboutons) {
    DialogButtons current;
    for (size_t i = 0; i < 3; ++i) {
        current.lefts[i] = buttons_[i]->x();
        current.visible[i] = !buttons_[i]->isHidden();
    }
    const DialogButtons next = dialogButtonsLayout(paffichageboutons, current);
    for (size_t i = 0; i < 3; ++i) {
        buttons_[i]->move(next.lefts[i], buttons_[i]->y());
        buttons_[i]->setVisible(next.visible[i]);
    }
}

void VcxCtrTroisCmdVal::paintEvent(QPaintEvent*) {
    // shFondGris, then ShFondBlanc with curved corners.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(214, 219, 226));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(4, 3, -4, -3), 10, 10);
    p.fillPath(path, QColor(255, 255, 255));
}

namespace {
struct ParamDef {
    int sep;
    const char* picture;
    const char* tip;
};
constexpr ParamDef kParamDefs[5] = {{1, kBoAjouter, kBiAjouter},
                                    {0, kBoModifier, kBiModifier},
                                    {0, kBoSupprimer, kBiSupprimer},
                                    {1, kBoImprimer, kBiImprimer},
                                    {1, kBoAide, kBiAide}};
constexpr int kToolSide = 36;
}  // namespace

VcxBoParam::VcxBoParam(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < 5; ++i) {
        auto* b = new VcxCmdBarreOutils(this);
        b->setObjectName(QStringLiteral("ocmdbarreoutils%1").arg(i + 1));
        b->setValSeparateur(kParamDefs[i].sep);
        b->setGeometry(i * kToolSide, 1, kToolSide, kToolSide);
        members_.push_back(b);
    }
    members_.back()->move(6 * kToolSide, 1);  // help stands apart as designed
    resize(7 * kToolSide, kToolSide + 2);
}

void VcxBoParam::init() {
    // Members first: each takes its picture and tooltip.
    const QString folder = fromCp1252(globals().gvekimage);
    for (size_t i = 0; i < members_.size() && i < 5; ++i) {
        members_[i]->setPicture(folder + QString::fromLatin1(kParamDefs[i].picture));
        members_[i]->setToolTip(QString::fromUtf8(kParamDefs[i].tip));
        members_[i]->init();
    }
    if (members_.size() <= 1) return;
    std::vector<BarMember> ms;
    for (auto* b : members_) ms.push_back({b->width(), b->x(), b->valSeparateur(), true, true});
    const std::vector<int> lefts = parameterBarLefts(ms, kBsPixel);
    for (size_t i = 0; i + 1 < members_.size(); ++i) members_[i]->move(lefts[i], 1);
}

namespace {
struct ModuleDef {
    int sep;
    bool visible;
    const char* enabled;
    const char* disabled;
    const char* selected;
    const char* tip;
};
constexpr ModuleDef kModuleDefs[15] = {
    {1, true, "preselectionner32.png", "preselectionnerDisable32.png", "preselectionner32.png",
     "Présélection ..."},
    {1, true, "ToutSelectionner32.png", "ToutSelectionnerdisable32.png", "ToutSelectionner32.png",
     "Sélectionner Tout / Désélectionner Tout ..."},
    {1, true, "imprimer32.png", "imprimerDisable32.png", "imprimer32.png", "Imprimer"},
    {1, true, "prelevements32.png", "PrelevementsDisable32.png", "", "Virement / Prélèvement"},
    {1, true, "valider32.png", "validerDisable32.png", "valider32.png", "Valider"},
    {1, true, "rechercher32.png", "rechercherDisable32.png", "rechercher32.png", "Rechercher"},
    {1, true, "", "", "", ""},
    {1, true, "immeuble32.png", "immeubleDisable32.png", "immeuble32.png",
     "Sélection niveau Copropriété"},
    {1, true, "Proprietaire32.png", "ProprietaireDisable32.png", "Proprietaire32.png",
     "Sélection niveau copropriétaire"},
    {1, true, "filtrer32.png", "filtrerDisable32.png", "filtrer32.png", "Filtres ..."},
    {0, false, "", "", "", ""},
    {0, false, "", "", "", ""},
    {0, false, "", "", "", ""},
    {0, false, "", "", "", ""},
    {1, false, "", "", "", ""},
};
constexpr int kModuleSide = 34;
}  // namespace

VcxBoModule::VcxBoModule(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < 15; ++i) {
        const ModuleDef& d = kModuleDefs[i];
        auto* b = new VcxImgBtn(this);
        b->setObjectName(QStringLiteral("ocmdbarreoutils%1").arg(i + 1));
        b->setGeometry(i * kModuleSide, 1, kModuleSide, kModuleSide);
        b->setValSeparateur(d.sep);
        b->setEnabledPicture(QString::fromLatin1(d.enabled));
        b->setDisabledPicture(QString::fromLatin1(d.disabled));
        b->setSelectedPicture(QString::fromLatin1(d.selected));
        b->setVisible(d.visible);
        members_.push_back(b);
        shown_.push_back(d.visible);
    }
    resize(15 * kModuleSide, kModuleSide + 2);
}

void VcxBoModule::setMemberShown(int i, bool shown) {
    shown_.at(size_t(i)) = shown;
    members_.at(size_t(i))->setVisible(shown);
}

void VcxBoModule::init() {
    for (size_t i = 0; i < members_.size(); ++i) {
        members_[i]->init();
        if (i < 15 && kModuleDefs[i].tip[0] != '\0')
            members_[i]->setToolTipText(QString::fromUtf8(kModuleDefs[i].tip));
    }
    std::vector<BarMember> ms;
    for (size_t i = 0; i < members_.size(); ++i)
        ms.push_back({members_[i]->width(), members_[i]->x(), members_[i]->valSeparateur(), true,
                      shown_[i]});
    const int windowWidth = parentWidget() ? parentWidget()->width() : width();
    const ModuleBarLayout l = moduleBarLayout(ms, kBsPixel, windowWidth);
    if (l.moved) {
        for (size_t i = 0; i < members_.size(); ++i)
            members_[i]->move(shown_[i] ? l.lefts[i] : members_[i]->x(), 1);
    }
    move(l.barLeft, l.barTop);
}

namespace {
struct ImageDef {
    int first;
    std::vector<const char*> pictures;
};
std::vector<QString> imageNames() {
    std::vector<QString> names(VcxImagesUtiles::kCount);
    const std::vector<ImageDef> defs = {
        {1, {"ajouter32.png", "ajouterdisable32.png"}},
        {3, {"modifier32.png", "modifierdisable32.png"}},
        {5, {"toutselectionner32.png", "toutselectionnerdisable32.png"}},
        {9, {"supprimer32.png", "supprimerdisable32.png"}},
        {15, {"valider32.png", "validerdisable32.png"}},
        {17, {"annuler32.png", "annulerdisable32.png"}},
        {21, {"rechercher32.png", "rechercherdisable32.png"}},
        {23, {"imprimer32.png", "imprimerdisable32.png"}},
        {55, {"preselectionner32.png", "preselectionnerdisable32.png"}},
        {83, {"infotel32.gif"}},
        {100, {"parametres32.png", "parametresdisable32.png"}},
        {102, {"visualiser32.png", "visualiserdisable32.png"}},
        {104, {"parametrerimpression32.png", "parametrerimpressiondisable32.png"}},
        {106, {"numeriser32.png", "numeriserdisable32.png"}},
    };
    for (const ImageDef& d : defs)
        for (size_t k = 0; k < d.pictures.size(); ++k)
            names[size_t(d.first - 1) + k] = QString::fromLatin1(d.pictures[k]);
    // Navigation pictures in sizes 24, 20 and 16.
    const char* nav[4] = {"premier", "precedent", "suivant", "dernier"};
    const std::pair<int, int> sizes[3] = {{27, 24}, {84, 20}, {92, 16}};
    for (auto [first, size] : sizes)
        for (int k = 0; k < 4; ++k) {
            names[size_t(first - 1 + 2 * k)] = QStringLiteral("%1%2.png").arg(nav[k]).arg(size);
            names[size_t(first + 2 * k)] = QStringLiteral("%1disable%2.png").arg(nav[k]).arg(size);
        }
    return names;
}
}  // namespace

VcxImagesUtiles::VcxImagesUtiles(QWidget* parent) : QWidget(parent), names_(imageNames()) {
    setVisible(false);
    pixmaps_.reserve(names_.size());
    for (const QString& n : names_) pixmaps_.push_back(loadPicture(n));
}

}  // namespace zd
