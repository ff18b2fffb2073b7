#include "common/ui/vcxselection.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "common/data/globals.h"
#include "common/data/stdvek.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "platform/xbase/index.h"
#include "platform/xbase/workarea.h"

namespace zd {

ComptesSelection compterSelection(xbase::Cursor& c) {
    ComptesSelection n;
    const int f = c.fieldIndex("selection");
    for (c.goTop(); !c.eof(); c.skip()) {
        if (c.deleted()) continue;
        ++n.total;
        if (f >= 0 && c.get(f).boolean()) ++n.selectionnes;
    }
    return n;
}

VcxSelection::VcxSelection(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    select_ = new VcxLabel(this);
    select_->setObjectName("LblNbreSelect");
    select_->setText("0");
    select_->setGeometry(0, 0, 40, 16);
    select_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    trait_ = new VcxLabel(this);
    trait_->setObjectName("lblTrait");
    trait_->setText("/");
    trait_->setGeometry(42, 0, 8, 16);
    total_ = new VcxLabel(this);
    total_->setObjectName("LblNbreTotal");
    total_->setText("0");
    total_->setGeometry(52, 0, 40, 16);
    resize(94, 16);
}

void VcxSelection::compter() {
    ComptesSelection n = compterSelection(xbase::workAreas().cursor(McFicSelection));
    npropNbreSelect = n.selectionnes;
    npropNbreTotal = n.total;
}

void VcxSelection::Init(std::string_view alias, int largeurEcran) {
    if (largeurEcran <= 0) {
        const QScreen* s = QGuiApplication::primaryScreen();
        largeurEcran = s ? s->geometry().width() : 800;
    }
    for (QLabel* l : {static_cast<QLabel*>(select_), static_cast<QLabel*>(trait_),
                      static_cast<QLabel*>(total_)})
        l->move(int(l->x() * (largeurEcran / 800.0)), l->y());
    if (alias.empty()) return;
    McFicSelection = std::string(alias);
    xbase::workAreas().select(McFicSelection);
    compter();
    xbase::workAreas().cursor(McFicSelection).goTop();
}

void VcxSelection::Refresh(bool sansCompter) {
    if (McFicSelection.empty()) return;
    auto& w = xbase::workAreas();
    w.select(McFicSelection);
    xbase::Cursor& c = w.cursor(McFicSelection);
    const int64_t ligne = (c.eof() || c.bof()) ? 0 : c.recno();
    if (!sansCompter) compter();
    select_->setText(QString::number(npropNbreSelect));
    total_->setText(QString::number(npropNbreTotal));
    if (ligne == 0)
        c.goTop();
    else
        c.go(ligne);
}

VcxThermoVek::VcxThermoVek(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Veuillez patienter !"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    const QPixmap icone = loadPicture(fromCp1252(globals().grepimage + "qul.ico"));
    if (!icone.isNull()) setWindowIcon(QIcon(icone));
    setFixedSize(300, 90);
    label1_ = new VcxLabel(this);
    label1_->setObjectName("LabelProcess");
    label1_->setGeometry(10, 8, 280, 18);
    cadre_ = new QFrame(this);
    cadre_->setObjectName("Shape16");
    cadre_->setFrameShape(QFrame::Box);
    cadre_->setGeometry(10, 32, 262, 18);
    for (int k = 0; k < kCarres; ++k) {
        QFrame* c = new QFrame(this);
        c->setObjectName(QStringLiteral("Carre%1").arg(k + 1));
        c->setGeometry(12 + k * 13, 34, 11, 14);
        c->setAutoFillBackground(true);
        QPalette p = c->palette();
        p.setColor(QPalette::Window, colourFromNumber(kColorDarkBlue));
        c->setPalette(p);
        c->hide();
        carres_[size_t(k)] = c;
    }
    label2_ = new VcxLabel(this);
    label2_->setObjectName("LabelProcess2");
    label2_->setGeometry(10, 58, 280, 18);
}

void VcxThermoVek::redraw() {
    label1_->setText(fromCp1252(labelProcess()));
    label2_->setText(fromCp1252(labelProcess2()));
    for (int k = 1; k <= kCarres; ++k) carres_[size_t(k - 1)]->setVisible(carre(k));
}

void VcxThermoVek::shown(bool visible) {
    if (!visible) {
        QDialog::hide();
        return;
    }
    if (const QScreen* s = screen()) move(s->geometry().center() - rect().center());
    QDialog::show();
}

void VcxThermoVek::release() {
    // FLUSH: field writes reach their files at once; index changes may still
    // wait in their sets.
    auto& w = xbase::workAreas();
    for (int n = 1; n <= xbase::WorkAreas::kMaxArea; ++n)
        if (xbase::WorkArea* a = w.areaNumber(n); a && a->indexes) a->indexes->flush();
    close();
}

void installerThermoVek() {
    stdvek::setFabriqueThermoVek([] { return std::make_unique<VcxThermoVek>(); });
}

VcxThermoNew::VcxThermoNew(QWidget* parent) : QWidget(parent) {
    convert_ = new QFrame(this);
    convert_->setObjectName("convert");
    convert_->setFrameShape(QFrame::NoFrame);
    convert_->setLineWidth(0);
    convert_->setGeometry(0, 0, 300, 60);
    image_ = new QLabel(convert_);
    image_->setObjectName("Image1");
    image_->setPixmap(loadPicture(QStringLiteral("..\\..\\q5dev_560\\image\\trait.bmp")));
    image_->setGeometry(0, 0, 300, 4);
    mess_ = new QLabel(QStringLiteral("Fichier en cours :"), convert_);
    mess_->setObjectName("mess");
    mess_->setGeometry(4, 8, 292, 18);
    barre_ = new QFrame(convert_);
    barre_->setObjectName("barre");
    barre_->setFrameShape(QFrame::Box);
    barre_->setGeometry(4, 32, 292, 16);
    resize(300, 60);
}

}  // namespace zd
