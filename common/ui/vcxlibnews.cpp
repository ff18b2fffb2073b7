#include "common/ui/vcxlibnews.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QMetaObject>
#include <QMouseEvent>

#include "common/data/applicationhote.h"
#include "common/data/dates.h"
#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "platform/scope/scope.h"
#include "platform/text/case.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

int& giCptStop() {
    static int count = 0;
    return count;
}

namespace {


int32_t today() {
    const QDate d = QDate::currentDate();
    return xbase::julianFromYmd(d.year(), d.month(), d.day());
}

// The caller's current table, put back at the end of the tick, also when
// the tick is left by an exception.
struct CurrentTable {
    std::string alias, order;
    bool atEnd = false;
    int64_t recno = 0;
    int unwinding = std::uncaught_exceptions();

    CurrentTable(const CurrentTable&) = delete;
    CurrentTable& operator=(const CurrentTable&) = delete;
    // A failure to put the table back is raised, unless the tick is left by
    // an exception already.
    ~CurrentTable() noexcept(false) {
        plat::endOfScope(unwinding, [this] { restore(); });
    }
    CurrentTable() {
        xbase::WorkAreas& w = xbase::workAreas();
        alias = w.alias();
        if (alias.empty()) return;
        order = xbase::orderName();
        atEnd = w.eof();
        recno = w.recno();
    }
    void restore() const {
        if (alias.empty() || plat::text::upper(alias) == plat::text::upper(VcxLibNews::kAlias)) return;
        xbase::WorkAreas& w = xbase::workAreas();
        if (!w.used(alias)) return;
        w.select(std::string_view(alias));
        xbase::setOrder(order);
        xbase::Cursor& c = w.cursor();
        if (atEnd) {
            c.goBottom();
            c.skip();
        } else if (recno <= 0 || recno > c.recordCount()) {
            c.goTop();
        } else {
            c.go(recno);
        }
    }
};

// The hourglass for the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

VcxLibNews::VcxLibNews(QWidget* parent)
    : QWidget(parent),
      lblAccroche_(new VcxLabel(this)),
      tmNews_(new QTimer(this)),
      lblNews_(new VcxLabel(this)),
      lblDate_(new VcxLabel(this)) {
    const char* names[3] = {"lblAccroche", "lblNews", "lblDate"};
    const char* captions[3] = {"Accroche", "News", "Date"};
    int i = 0;
    for (VcxLabel* l : {lblAccroche_, lblNews_, lblDate_}) {
        l->setObjectName(QLatin1String(names[i]));
        l->setText(QLatin1String(captions[i++]));
        l->setCursor(Qt::PointingHandCursor);
        l->adjustSize();
        l->hide();
        l->installEventFilter(this);
        l->setMouseTracking(true);
    }
    tmNews_->setObjectName(QStringLiteral("tmNews"));
    connect(tmNews_, &QTimer::timeout, this, [this] {
        // A tick runs between the window's other events: it never lets an
        // error out into the event loop, it only stops the ticker.
        try {
            tick();
        } catch (...) {
            mstop();
        }
    });
    resize(400, 24);
}

std::string VcxLibNews::newsTablePath() {
    const Globals& g = globals();
    std::string folder = g.grepuser;
    if (g.goappli) {
        const std::string name = plat::text::upper(alltrim(g.goappli->appname()));
        if (name == "DORSEMI" || name == "FESRIC") folder += name + "\\";
    }
    return folder + "News.dbf";
}

void VcxLibNews::init() {
    giCptStop() = 0;
    for (VcxLabel* l : {lblAccroche_, lblNews_, lblDate_}) l->setText(QString());
}

void VcxLibNews::mstart() {
    if (preset) {
        ptopencours = height();
        giCptStop() = 0;
        psens = "G";
        preset = false;
    }
    tmNews_->start(pintervalrefresh);
}

void VcxLibNews::mstop() {
    tmNews_->stop();
    tmNews_->setInterval(0);
    for (VcxLabel* l : {lblAccroche_, lblNews_, lblDate_}) l->show();
}

int VcxLibNews::middleTop() const {
    return static_cast<int>(height() / 2.0 - lblDate_->height() / 2.0);
}

void VcxLibNews::placeSideBySide() {
    lblAccroche_->move(lblDate_->x() + lblDate_->width(), lblAccroche_->y());
    lblNews_->move(lblAccroche_->x() + lblAccroche_->width(), lblNews_->y());
}

void VcxLibNews::setTop(int top) {
    for (VcxLabel* l : {lblAccroche_, lblNews_, lblDate_}) l->move(l->x(), top);
}

// Moves on from the current row (from before the first row when fromTop)
// to the next unread item, going round once; false when there is none.
bool VcxLibNews::searchUnread(bool fromTop) {
    xbase::Cursor& c = xbase::workAreas().cursor(kAlias);
    const int lu = c.fieldIndex("LU");
    if (fromTop) {
        c.goTop();
        if (c.eof()) return false;
        if (!c.get(lu).boolean()) return true;
    }
    if (c.eof()) c.goTop();
    if (c.eof()) return false;
    const int64_t start = c.recno();
    while (true) {
        c.skip();
        if (c.eof()) c.goTop();
        if (!c.get(lu).boolean()) return true;
        if (c.recno() == start) return false;
    }
}

bool VcxLibNews::readNextItem() {
    xbase::WorkAreas& w = xbase::workAreas();
    if (!w.used(kAlias)) {
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.alias = kAlias;
        o.readOnly = true;
        w.use(newsTablePath(), o);
        xbase::setOrder("numordre", kAlias);
        xbase::Cursor& c = w.cursor(kAlias);
        const int statut = c.fieldIndex("STATUT"), datact = c.fieldIndex("DATACT"),
                  datech = c.fieldIndex("DATECH");
        const int32_t day = today();
        c.setFilter([=](xbase::Cursor& r) {
            return r.get(statut).boolean() && r.get(datact).julian() <= day &&
                   day <= r.get(datech).julian();
        });
        c.goTop();
    }
    xbase::Cursor& c = w.cursor(kAlias);
    bool found;
    if (paffichenews) {
        found = false;
        if (pnumnews != 0 && xbase::seek(xbase::Value::number(pnumnews), kAlias, false))
            found = !c.get("LU").boolean();
        // The first unread item from the top of the table.
        if (!found) found = searchUnread(true);
        paffichenews = false;
        pnumnews = 0;
        psens = "G";
    } else {
        found = searchUnread(false);
    }
    if (found) {
        lblDate_->setText(fromCp1252(fctDateLettres(c.get("DATACT"))));
        lblDate_->adjustSize();
        const std::string teaser = alltrim(c.get("ACCROCHE").str());
        lblAccroche_->setText(fromCp1252((teaser.empty() ? "" : "  " + teaser) + "  "));
        lblAccroche_->setCaptionColour(colourFromNumber(static_cast<long long>(c.get("COULEUR").num())));
        lblAccroche_->adjustSize();
        lblNews_->setText(fromCp1252(alltrim(c.get("TITRE").str())));
        lblNews_->adjustSize();
        shown_ = c.get("NUMORDRE").num();
    } else {
        for (VcxLabel* l : {lblAccroche_, lblNews_, lblDate_}) l->setText(QString());
        lblDate_->resize(0, lblDate_->height());
        lblAccroche_->resize(0, lblAccroche_->height());
        lblNews_->resize(width(), lblNews_->height());
        shown_ = 0;
    }
    return found;
}

void VcxLibNews::tick() {
    const CurrentTable caller;
    bool read = false, found = false;
    if (ptopencours >= height()) {
        const WaitCursor reading;
        ptopencours = -lblDate_->height();
        found = readNextItem();
        read = true;
        for (VcxLabel* l : {lblAccroche_, lblNews_, lblDate_}) l->show();
        lblDate_->move(0, lblDate_->y());
    }
    placeSideBySide();
    if (found || !read) {
        if (ptopencours == middleTop() && giCptStop() < ptempsarret) {
            if (!pmouseover) {
                ++giCptStop();
            } else {
                const int excess =
                    lblDate_->width() + lblAccroche_->width() + lblNews_->width() - width();
                if (excess > 0) {
                    if (lblDate_->x() >= 0) psens = "G";
                    if (lblDate_->x() <= -excess) psens = "D";
                    const int dx = psens == "G" ? -1 : 1;
                    for (VcxLabel* l : {lblAccroche_, lblNews_, lblDate_}) l->move(l->x() + dx, l->y());
                }
            }
        } else {
            giCptStop() = 0;
            ++ptopencours;
            setTop(ptopencours);
        }
    } else {
        ptopencours = middleTop();
        setTop(ptopencours);
        ++giCptStop();
        if (giCptStop() >= ptempsarret) ptopencours = height();
    }
}

bool VcxLibNews::eventFilter(QObject* o, QEvent* e) {
    if (o == lblAccroche_ || o == lblNews_ || o == lblDate_) {
        if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove)
            pmouseover = true;
        else if (e->type() == QEvent::Leave)
            pmouseover = false;
        else if (e->type() == QEvent::MouseButtonRelease) {
            if (QWidget* w = window())
                QMetaObject::invokeMethod(w, "mAfficheNews", Qt::DirectConnection);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace zd
