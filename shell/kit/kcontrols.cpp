#include "shell/kit/kcontrols.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QProxyStyle>
#include <cstdio>
#include <cstdlib>

#include "common/ui/apparence.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/ui/cp1252.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/texte.h"

namespace zd {

namespace {

QString q(const std::string& cp1252) {
    return plat::ui::qstringFromCp1252(cp1252);
}
std::string b(const QString& s) {
    return plat::ui::cp1252FromQString(s);
}

// Shows '*' for every typed character, whatever the platform's choice.
class EtoileStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* o, const QWidget* w,
                  QStyleHintReturn* r) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, o, w, r);
    }
};

// The entry pair of cntrep and cntfic: both take the smaller height, the
// button on the right edge, the text box up to it, a border of 1.
void disposer(QFrame* c, QLineEdit* t, QPushButton* btn) {
    const int h = std::min(t->height(), btn->height());
    t->resize(t->width(), h);
    btn->resize(btn->width(), h);
    c->resize(c->width(), h);
    btn->move(c->width() - btn->width(), 0);
    t->setGeometry(0, 0, c->width() - btn->width(), h);
    c->setLineWidth(1);
    c->setFrameStyle(QFrame::Box | QFrame::Plain);
}

}  // namespace

QFont policeFixe() {
    return policeWindows(QStringLiteral("MS Sans Serif"), 8);
}

FrmSecond::FrmSecond(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Ecran"));
    setModal(true);
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void FrmSecond::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // A window laid out by a layout and never sized takes what its
        // contents ask; one laid out in pixels keeps the size it was given.
        if (!testAttribute(Qt::WA_Resized)) adjustSize();
        setFixedSize(size().expandedTo(minimumSizeHint()));
        if (QWidget* p = parentWidget()) {
            const QPoint c = p->mapToGlobal(p->rect().center());
            move(c.x() - width() / 2, c.y() - height() / 2);
        }
    }
    QDialog::setVisible(visible);
}

void FrmSecondParFermer::reject() {
    // Escape comes here from the event loop.
    if (fermeture_)
        FrmSecond::reject();
    else
        RecoveryUnit(objectName().toStdString() + ".fermer").entry([this] { fermer(); });
}

void FrmSecondParFermer::closeEvent(QCloseEvent* e) {
    if (!fermeture_) {
        e->ignore();
        return;
    }
    FrmSecond::closeEvent(e);
}

FrmImp::FrmImp(QWidget* parent) : FrmSecond(parent) {
    setWindowTitle(QStringLiteral("Impression"));
}

KCmdQuitter::KCmdQuitter(QWidget* parent) : KCmdAuto(QStringLiteral("&Quitter"), parent) {
    setToolTip(QString::fromUtf8("Quitter l'écran"));
    connect(this, &QPushButton::clicked, this, entryPoint("kcmdquitter.click", [this] {
                QWidget* w = window();
                w->close();
                w->deleteLater();
            }));
}

CmdDel::CmdDel(QWidget* parent) : QPushButton(parent) {
    setIcon(QIcon(QStringLiteral("../boutons/delete.bmp")));
    connect(this, &QPushButton::clicked, this, entryPoint("cmddel.click", [] {
                xbase::WorkAreas& w = xbase::workAreas();
                if (w.used() && !w.eof()) w.cursor().remove();
            }));
}

CmdAdd::CmdAdd(QWidget* parent) : QPushButton(parent) {
    setIcon(QIcon(QStringLiteral("../boutons/add.bmp")));
    connect(this, &QPushButton::clicked, this, entryPoint("cmdadd.click", [] {
                xbase::WorkAreas& w = xbase::workAreas();
                if (w.used()) w.cursor().appendBlank();
            }));
}

CntReport::CntReport(QWidget* parent) : QFrame(parent) {
    chkSel = new KChkAuto(QStringLiteral("#Report"), this);
    chkSel->setObjectName(QStringLiteral("chkSel"));
    cmdMod = new KCmdAuto(this);
    cmdMod->setObjectName(QStringLiteral("cmdMod"));
    cmdMod->setIcon(QIcon(QStringLiteral("../boutons/modrepor.bmp")));
    placer();
    setFrameStyle(QFrame::NoFrame);
}

void CntReport::placer() {
    cmdMod->move(chkSel->sizeHint().width() + 4, 0);
}

CntImp::CntImp(QWidget* parent) : QFrame(parent) {
    cmdApercu = new KCmdAuto(QString::fromUtf8("&Aperçu"), this);
    cmdApercu->setObjectName(QString::fromUtf8("cmdAperçu"));
    cmdImpression = new KCmdAuto(QStringLiteral("&Impression"), this);
    cmdImpression->setObjectName(QStringLiteral("cmdImpression"));
    chkConfig = new KChkAuto(QStringLiteral("Configuration avant impression"), this);
    chkConfig->setObjectName(QStringLiteral("chkConfig"));
    chkImpPhotos = new KChkAuto(QStringLiteral("Impression des photos"), this);
    chkImpPhotos->setObjectName(QStringLiteral("chkImpPhotos"));
    cmdQuitter = new KCmdQuitter(this);
    cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    int x = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdApercu, cmdImpression, chkConfig,
                                                      chkImpPhotos, cmdQuitter}) {
        w->move(x, 0);
        x += w->sizeHint().width() + 6;
    }
    setFrameStyle(QFrame::NoFrame);
}

CntCadre::CntCadre(QWidget* parent) : QFrame(parent) {
    setLineWidth(1);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    shpCadre = new QFrame(this);
    shpCadre->setObjectName(QStringLiteral("shpCadre"));
    shpCadre->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblTitre = new LblAuto(QStringLiteral("Titre"), this);
    lblTitre->setObjectName(QStringLiteral("lblTitre"));
    lblTitre->setAutoFillBackground(true);
    lblTitre->move(8, 0);
}

void CntCadre::init() {
    shpCadre->setGeometry(0, 5, width(), height() - 5);
    lblTitre->raise();
    setFrameStyle(QFrame::NoFrame);
    setLineWidth(0);
}

void CntCadre::resizeEvent(QResizeEvent*) {
    if (lineWidth() == 0) shpCadre->setGeometry(0, 5, width(), height() - 5);
}

CntRech::CntRech(QWidget* parent) : CntCadre(parent) {
    lblTitre->setText(QStringLiteral("Recherche"));
    lblRecherche = new LblAuto(QStringLiteral("Recherche :"), this);
    lblRecherche->setObjectName(QStringLiteral("lblRecherche"));
    lblRecherche->move(8, 22);
    txtRecherche = new TxtAuto(this);
    txtRecherche->setObjectName(QStringLiteral("txtRecherche"));
    txtRecherche->move(90, 20);
}

bool validerHeure(const std::string& value, std::string& corrected) {
    const std::string v = value + std::string(5, ' ');
    int h = std::atoi(v.substr(0, 2).c_str());
    int m = std::atoi(v.substr(3, 2).c_str());
    bool ok = true;
    if (h < 0 || h > 23) {
        h = 0;
        ok = false;
    }
    if (m < 0 || m > 59) {
        m = 0;
        ok = false;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", h, m);
    corrected = buf;
    return ok;
}

TxtHeure::TxtHeure(QWidget* parent) : TxtAuto(parent) {
    setInputMask(QStringLiteral("99:99"));
    setText(QStringLiteral("00:00"));
}

bool TxtHeure::valid() {
    std::string corrected;
    if (validerHeure(b(text()), corrected)) return true;
    plat::ui::messageBox(plat::text::cp("L'heure que vous avez saisie est incorrecte"), 48,
                         "Heure");
    setText(q(corrected));
    return false;
}

void TxtHeure::focusOutEvent(QFocusEvent* e) {
    valid();
    TxtAuto::focusOutEvent(e);
}

TxtPasse::TxtPasse(QWidget* parent) : TxtAuto(parent) {
    auto* s = new EtoileStyle;
    s->setParent(this);
    setStyle(s);
    setEchoMode(QLineEdit::Password);
}

std::string dossierSaisi(const std::string& typed) {
    std::string d = alltrim(typed);
    if (d.empty() || d.back() != '\\') d += '\\';
    return d;
}

CntRep::CntRep(QWidget* parent) : QFrame(parent) {
    txtRep = new TxtAuto(this);
    txtRep->setObjectName(QStringLiteral("txtRep"));
    cmdRep = new KCmdAuto(QStringLiteral("..."), this);
    cmdRep->setObjectName(QStringLiteral("cmdRep"));
    txtRep->installEventFilter(this);
    connect(cmdRep, &QPushButton::clicked, this,
            entryPoint("kcontrols.cmdrep.click", [this] { cliquerRep(); }));
    resize(300, 24);
    txtRep->resize(270, 24);
    cmdRep->resize(26, 22);
}

void CntRep::init() {
    disposer(this, txtRep, cmdRep);
}

bool CntRep::eventFilter(QObject* o, QEvent* e) {
    if (o == txtRep && e->type() == QEvent::FocusOut) validerRep();
    return QFrame::eventFilter(o, e);
}

void CntRep::validerRep() {
    txtRep->setText(q(dossierSaisi(b(txtRep->text()))));
}

void CntRep::cliquerRep() {
    plat::ui::FolderRequest r;
    if (mcChemin.empty()) {
        r.initialFolder = b(txtRep->text());
    } else {
        r.initialFolder = mcChemin;
        if (!mcTexte.empty()) r.title = mcTexte;
    }
    const std::string chosen = plat::ui::boxes().chooseFolder(r);
    if (!chosen.empty()) txtRep->setText(q(dossierSaisi(chosen)));
}

CntFic::CntFic(QWidget* parent) : QFrame(parent) {
    txtFic = new TxtAuto(this);
    txtFic->setObjectName(QStringLiteral("txtFic"));
    cmdFic = new KCmdAuto(QStringLiteral("..."), this);
    cmdFic->setObjectName(QStringLiteral("cmdFic"));
    connect(cmdFic, &QPushButton::clicked, this,
            entryPoint("kcontrols.cmdfic.click", [this] { cliquerFic(); }));
    resize(300, 24);
    txtFic->resize(270, 24);
    cmdFic->resize(26, 22);
}

void CntFic::init() {
    disposer(this, txtFic, cmdFic);
}

void CntFic::cliquerFic() {
    // The open-button caption and button type have no counterpart in the
    // platform's chooser; the extension and caption do.
    plat::ui::FileRequest r;
    r.extension = mcExtensionsFichier;
    r.title = mcLegendeBoiteDialogue;
    const std::string chosen = plat::ui::boxes().chooseFile(r);
    if (!chosen.empty()) txtFic->setText(q(chosen));
}

GrdAuto::GrdAuto(QWidget* parent) : QTableView(parent) {
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    setFont(policeFixe());
    horizontalHeader()->setFont(policeFixe());
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

ChkGrille::ChkGrille(QWidget* parent) : QCheckBox(QStringLiteral("   "), parent) {
    setLayoutDirection(Qt::LeftToRight);
}

PgfAuto::PgfAuto(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(false);
    setUsesScrollButtons(true);
}

void PgfAuto::init() {
    for (int i = 0; i < count(); ++i) widget(i)->setFont(policeFixe());
}

ImgButton::ImgButton(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);  // kbutimg.cur is a hand
}

}  // namespace zd
