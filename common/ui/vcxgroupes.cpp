/*
 * Builds small grouping widgets and a tab control whose bar paints its own tabs. In the option
 * groups a button's position in the list, counted from 1, is the value read and written. The tab
 * control creates ten pages up front; init() cuts them down to the wanted count, then applies
 * colours and access rights. A tab change passes through activated(), which recolours the tabs,
 * records the page number and emits the signal. Page numbers are 1-based at the interface and
 * 0-based inside Qt, and the bar keeps its looks by that 0-based index.
 */
#include "common/ui/vcxgroupes.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

#include "common/data/globals.h"
#include "common/ui/accesfonction.h"
#include "common/ui/conventions.h"

namespace zd {

// The caption list must hold at least one entry, because the first button is checked
// unconditionally. Each button sits 2 pixels below the previous one, using its real height after
// adjustSize().
VcxOptionsFixes::VcxOptionsFixes(const QStringList& captions, QWidget* parent) : QWidget(parent) {
    auto* group = new QButtonGroup(this);
    int top = 0;
    for (const QString& c : captions) {
        auto* b = new QRadioButton(c, this);
        b->setObjectName(QStringLiteral("Option%1").arg(buttons_.size() + 1));
        b->move(5, top + 5);
        b->adjustSize();
        top += b->height() + 2;
        group->addButton(b, int(buttons_.size()) + 1);
        buttons_.push_back(b);
    }
    resize(100, top + 10);
    buttons_.front()->setChecked(true);
    // idClicked comes from user clicks only, so setValue() changes the choice without emitting
    // either signal.
    connect(group, &QButtonGroup::idClicked, this, [this] {
        emit InteractiveChange();
        emit Click();
    });
}

int VcxOptionsFixes::value() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return int(i) + 1;
    return 0;
}

// A value outside 1 to the number of buttons is ignored and the previous choice stays.
void VcxOptionsFixes::setValue(int v) {
    if (v >= 1 && v <= int(buttons_.size())) buttons_[size_t(v - 1)]->setChecked(true);
}

VcxOuiNon::VcxOuiNon(QWidget* parent)
    : VcxOptionsFixes({QStringLiteral("Oui"), QStringLiteral("Non")}, parent) {}

VcxOuiNonTous::VcxOuiNonTous(QWidget* parent)
    : VcxOptionsFixes({QStringLiteral("Oui"), QStringLiteral("Non"), QStringLiteral("Tous")},
                      parent) {}

VcxOptChk::VcxOptChk(QWidget* parent)
    : QWidget(parent),
      lblLibelle(new VcxLabel(this)),
      chkOpt1(new VcxChkStd(this)),
      chkOpt2(new VcxChkStd(this)),
      chkOpt3(new VcxChkStd(this)) {
    lblLibelle->setObjectName(QStringLiteral("lblLibelle"));
    lblLibelle->setText(QString::fromUtf8("Libellé"));
    lblLibelle->move(0, 3);
    int top = 3, n = 1;
    for (VcxChkStd* c : {chkOpt1, chkOpt2, chkOpt3}) {
        c->setObjectName(QStringLiteral("chkOpt%1").arg(n));
        c->setCaption(QStringLiteral("Option %1").arg(n++));
        c->move(110, top);
        top += 20;
    }
    // After the loop top is 3 + 3 * 20 = 63, which gives a height of 66.
    resize(220, top + 3);
}

void VcxOptChk::setEnabled(bool v) {
    enabled_ = v;
    lblLibelle->setEnabled(v);
    for (VcxChkStd* c : {chkOpt1, chkOpt2, chkOpt3}) c->setEnabled(v);
}

void VcxOptChk::mraz(double n) {
    for (VcxChkStd* c : {chkOpt1, chkOpt2, chkOpt3}) c->setValue(n);
}

VcxBloc::VcxBloc(QWidget* parent)
    : QWidget(parent), shFond(new QFrame(this)), lblTitre(new VcxLabel(this)), imgStd(new QLabel(this)) {
    shFond->setObjectName(QStringLiteral("shFond"));
    lblTitre->setObjectName(QStringLiteral("lblTitre"));
    imgStd->setObjectName(QStringLiteral("imgStd"));
    // Without auto-fill the frame would not paint the palette colour that init() sets.
    shFond->setAutoFillBackground(true);
    lblTitre->setText(QStringLiteral("Titre"));
    lblTitre->move(8, 4);
    resize(200, 120);
    shFond->setGeometry(0, 0, width(), height());
    shFond->lower();
}

// The frame is fitted to the size the block has at this moment, so call this once the final size
// is set.
void VcxBloc::init() {
    QPalette p = shFond->palette();
    p.setColor(QPalette::Window, colourFromSetting(globals().gintfondbloc, kBlockFallback));
    shFond->setPalette(p);
    shFond->setGeometry(0, 0, width(), height());
}

QColor VcxBloc::backgroundColour() const {
    return shFond->palette().color(QPalette::Window);
}

// An explicit hide() keeps the marker invisible even when its parent is shown.
VcxPage::VcxPage(QWidget* parent) : QLabel(QStringLiteral("page"), parent) {
    hide();
}

// The list grows on demand and any gap gets default looks: setting index 3 on an empty list
// creates entries 0 to 2 in black on white, not bold.
void VcxOngletBar::setLook(int index, const Look& look) {
    if (index < 0) return;
    if (size_t(index) >= looks_.size()) looks_.resize(size_t(index) + 1);
    looks_[size_t(index)] = look;
}

VcxOngletBar::Look VcxOngletBar::look(int index) const {
    if (index < 0 || size_t(index) >= looks_.size()) return {};
    return looks_[size_t(index)];
}

QSize VcxOngletBar::tabSizeHint(int index) const {
    // Room for the bold caption of the active tab.
    QSize s = QTabBar::tabSizeHint(index);
    QFont bold = font();
    bold.setBold(true);
    // Measured in bold for every tab, active or not, so moving the bold to another tab needs a
    // repaint but no new layout.
    const int w = QFontMetrics(bold).horizontalAdvance(tabText(index)) + 24;
    return {qMax(s.width(), w), s.height()};
}

void VcxOngletBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        const Look l = look(i);
        painter.fillRect(opt.rect.adjusted(1, 1, -1, 0), l.background);
        painter.setPen(QColor(160, 160, 160));
        // drawRect() with a one-pixel pen covers one pixel more than the given width and height,
        // so the rectangle is shrunk to keep the right and bottom edges inside the tab.
        painter.drawRect(opt.rect.adjusted(0, 0, -1, -1));
        QFont f = font();
        f.setBold(l.bold);
        painter.setFont(f);
        // A disabled tab gets a grey caption whatever its look says.
        painter.setPen(isTabEnabled(i) ? l.caption : QColor(191, 191, 191));
        painter.drawText(opt.rect, Qt::AlignCenter, tabText(i));
    }
}

namespace {
// The tab frame with our bar, set before the first page is added.
struct OngletFrame : QTabWidget {
    // QTabWidget::setTabBar() is protected, hence a derived class to install the bar.
    explicit OngletFrame(QWidget* parent) : QTabWidget(parent), bar(new VcxOngletBar(this)) {
        setTabBar(bar);
    }
    VcxOngletBar* bar;
};
}  // namespace

VcxOnglet::VcxOnglet(QWidget* parent)
    : QWidget(parent),
      shCadre_(new QFrame(this)),
      pageframe_(new OngletFrame(this)),
      bar_(static_cast<OngletFrame*>(pageframe_)->bar) {
    shCadre_->setObjectName(QStringLiteral("shCadre"));
    shCadre_->setFrameShape(QFrame::Box);
    pageframe_->setObjectName(QStringLiteral("Pageframe"));
    for (int i = 1; i <= kPages; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Page%1").arg(i));
        auto* fond = new QFrame(page);
        fond->setObjectName(QStringLiteral("shFond"));
        fond->setAutoFillBackground(true);
        fond->lower();
        auto* sep = new QFrame(page);
        sep->setObjectName(QStringLiteral("sepEntete"));
        sep->setFrameShape(QFrame::HLine);
        pageframe_->addTab(page, QStringLiteral("Page%1").arg(i));
        pages_.push_back(page);
    }
    bar_->installEventFilter(this);
    pageframe_->installEventFilter(this);
    resize(400, 250);
    // Connected after the pages are added, so the selection made by the first addTab() does not
    // reach activated(). Index -1 means that no tab is left.
    connect(pageframe_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0) activated(index);
    });
}

QWidget* VcxOnglet::page(int n) const {
    return n >= 1 && n <= int(pages_.size()) ? pages_[size_t(n - 1)] : nullptr;
}

// Surplus pages are deleted for good, so a later call with a larger pagecount does not bring them
// back. pagecount is clamped first: 0 keeps one page, 12 keeps ten.
void VcxOnglet::init() {
    const int keep = qBound(1, pagecount, kPages);
    while (pageframe_->count() > keep) {
        QWidget* p = pageframe_->widget(pageframe_->count() - 1);
        // removeTab() does not delete the page widget, hence the separate delete. Removing from
        // the end on both sides keeps pages_ aligned with the tab indexes.
        pageframe_->removeTab(pageframe_->count() - 1);
        delete p;
        pages_.pop_back();
    }
    pageframe_->setGeometry(0, 0, width(), height());
    shCadre_->setGeometry(0, 0, width(), height());
    for (QWidget* p : pages_) {
        if (auto* fond = p->findChild<QFrame*>(QStringLiteral("shFond"))) {
            fond->setGeometry(0, 0, width(), height());
            QPalette pal = fond->palette();
            pal.setColor(QPalette::Window, colourFromSetting(globals().gintfondonglet));
            fond->setPalette(pal);
        }
        if (auto* sep = p->findChild<QFrame*>(QStringLiteral("sepEntete")))
            sep->setGeometry(0, 0, width(), 2);
    }
    if (accessRightsOn()) {
        for (int i = 0; i < pageframe_->count(); ++i)
            if (!rightsAllow(pcodeaccespage[size_t(i)])) pageframe_->setTabEnabled(i, false);
    }
    // Needed for the first colouring, since activated() may not have run yet.
    mcouleurpage(pageframe_->currentIndex() + 1);
}

void VcxOnglet::setActivepage(int n) {
    activepage_ = n;
    // A real change of tab runs activated() before this call returns; choosing the tab already
    // shown emits nothing.
    if (n >= 1 && n <= pageframe_->count()) pageframe_->setCurrentIndex(n - 1);
}

// Rewrites the look of every tab, so the formerly active one turns plain again. setLook() only
// stores, hence the update() at the end.
void VcxOnglet::mcouleurpage(int n) {
    for (int i = 0; i < pageframe_->count(); ++i) {
        VcxOngletBar::Look l;
        if (i == n - 1) {
            l.background = QColor(127, 127, 127);
            l.caption = QColor(255, 255, 255);
            l.bold = true;
        }
        bar_->setLook(i, l);
    }
    bar_->update();
}

void VcxOnglet::activated(int index) {
    mcouleurpage(index + 1);
    pActivateEnCours = true;
    // Stored before the signal, so that directly connected handlers read the new page while the
    // flag is still true.
    activepage_ = index + 1;
    emit activepageChanged(activepage_);
    pActivateEnCours = false;
    if (accessRightsOn()) {
        if (QWidget* w = window())
            QMetaObject::invokeMethod(w, "maj_code_acces", Qt::DirectConnection);
    }
}

// Returning true consumes the event, so a right click on the bar is not also reported by the frame
// around it.
bool VcxOnglet::eventFilter(QObject* o, QEvent* e) {
    if ((o == bar_ || o == pageframe_) && e->type() == QEvent::ContextMenu) {
        emit RightClick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace zd
