// Every window and box of the program on the demo installation, opened as
// the user opens them (the main window's first activation, the selection,
// a preparation and transfer run to a loopback server, the rejected
// listings and their preview, the settings and each window they open, the
// wizard's pages, the source set-up), each measured on screen: a window
// smaller than what it holds, a caption cut by its control, a header
// narrower than its title, a picture button smaller than its picture, or a
// window titled after the executable fails the test.
//
// A watcher looks at every visible window on a timer, so it also sees the
// windows a treatment shows while it runs: the transfer window is only
// seen when the run lets paint and timer events through.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <cstdlib>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "common/data/globals.h"
#include "common/ui/apparence.h"
#include "common/ui/pictures.h"
#include "common/ui/vcximgbtn.h"
#include "export/frmrejets.h"
#include "export/frmsel.h"
#include "export/pssel.h"
#include "platform/report/presenter.h"
#include "platform/secret/seal.h"
#include "platform/ui/boxes.h"
#include "platform/ui/qtboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/workarea.h"
#include "shell/frmkdprcpl.h"
#include "shell/kit/erreur.h"
#include "shell/kit/kthermo.h"
#include "shell/sources/intake.h"
#include "shell/sources/pssource.h"
#include "tests/e2e/start_support.h"
#include "tests/support/ftpserver.h"
#include "transfer/frmnouvgenre_fenetre.h"
#include "transfer/paramtxftp_fenetre.h"
#include "transfer/pbraltr.h"
#include "transfer/pbralwiz_fenetre.h"
#include "transfer/pcomm_fenetre.h"
#include "transfer/pgrbral_fenetre.h"
#include "transfer/prbbral_fenetre.h"
#include "transfer/psparam_fenetre.h"
#include "transfer/psparaph.h"

namespace {

namespace fs = std::filesystem;

std::string s(const QString& q) {
    return q.toStdString();
}

// The title comes first and the object name stands in for an untitled window. Surveillant looks up
// its actions by the same name, so changing this changes which windows are acted on.
QString nomFenetre(const QWidget* w) {
    return w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
}

// Caption as drawn: the access-key marker is not.
QString montre(QString text) {
    // A doubled ampersand is parked on a control character while single ones are removed, then
    // comes back as one: "&Biens && lots" is measured as "Biens & lots". Removing every ampersand
    // first would lose the one that is drawn.
    return text.replace(QLatin1String("&&"), QLatin1String("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Inside one of Qt's composite widgets (a list's viewport, a combo box's
// parts): laid out by Qt, not by the window.
bool interne(const QWidget* c, const QWidget* fenetre) {
    if (c->objectName().startsWith(QLatin1String("qt_"))) return true;
    // The walk starts at the parent, so a list or a combo box placed directly in the window is
    // still measured while its inner parts are not. A list's header falls inside too, which is why
    // mesurer reaches headers through their view.
    for (const QWidget* p = c->parentWidget(); p && p != fenetre; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QToolBar*>(p))
            return true;
    }
    return false;
}

// What the user of this window cannot read or reach.
std::set<std::string> mesurer(QWidget* fenetre) {
    // A set, because the watcher measures the same window on every look: identical fault texts
    // collapse into one entry.
    std::set<std::string> out;
    const QString nom = nomFenetre(fenetre);
    // Builds "window / control: fault". A control without an object name is reported by its class,
    // so the line still points somewhere.
    auto defaut = [&](const QWidget* c, const QString& quoi) {
        out.insert(s(nom + QStringLiteral(" / ") +
                     (c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className())
                                                : c->objectName()) +
                     QStringLiteral(": ") + quoi));
    };
    const QString titre = fenetre->windowTitle();
    // An untitled window passes only while the application name is the product's. The title
    // "braluweb" is a fault whatever the application name.
    if (titre == QLatin1String("braluweb") ||
        (titre.isEmpty() && QCoreApplication::applicationName() != QLatin1String("Zelbor Diffusion")))
        defaut(fenetre, QStringLiteral("titled \"") + QCoreApplication::applicationName() + "\"");
    // A plain widget has a meaningful minimum size hint only through its layout. Windows placed by
    // hand skip this test and are judged by the position of their controls further down.
    if (fenetre->layout()) {
        const QSize min = fenetre->minimumSizeHint();
        if (fenetre->width() < min.width() || fenetre->height() < min.height())
            defaut(fenetre, QStringLiteral("%1x%2 for contents of %3x%4")
                                .arg(fenetre->width())
                                .arg(fenetre->height())
                                .arg(min.width())
                                .arg(min.height()));
    }
    // A secondary window opens centred on the window that opened it (the
    // transfer window across it, 10 pixels below its top), wherever that
    // place lies on the screen.
    if (QWidget* p = fenetre->parentWidget();
        p && !(fenetre->windowState() & Qt::WindowMaximized) && fenetre->screen()) {
        // Both rectangles include the window frame, so title bars count on both sides. The
        // expected rectangle takes the window's own size and the opener's centre; for frmTransf
        // only its top is then moved, so an opener whose frame starts at y = 40 expects 50.
        const QRect chez = p->window()->frameGeometry(), r = fenetre->frameGeometry();
        QRect attendu(QPoint(0, 0), r.size());
        attendu.moveCenter(chez.center());
        const bool transfert = fenetre->objectName() == QLatin1String("frmTransf");
        if (transfert) attendu.moveTop(chez.top() + 10);
        // The place is judged only when the expected rectangle fits entirely in the usable screen
        // area. Centres may differ by 2 pixels each way, which leaves room for the rounding of odd
        // sizes.
        if (fenetre->screen()->availableGeometry().contains(attendu) &&
            (std::abs(r.center().x() - attendu.center().x()) > 2 ||
             std::abs(r.center().y() - attendu.center().y()) > 2))
            defaut(fenetre, QStringLiteral("opens at %1,%2, not centred on %3 (%4,%5)")
                                .arg(r.x())
                                .arg(r.y())
                                .arg(nomFenetre(p->window()))
                                .arg(attendu.x())
                                .arg(attendu.y()));
    }
    // Title, size and place have been checked by now; only the contents are left out.
    if (qobject_cast<QPrintPreviewDialog*>(fenetre)) return out;  // Qt's own dialog

    QStyle* style = fenetre->style();
    for (QWidget* c : fenetre->findChildren<QWidget*>()) {
        // findChildren goes down the whole tree, so it also returns dialogs owned by this window
        // and their controls: comparing window() drops them. isVisibleTo rather than isVisible
        // asks whether a control would show with its window, so a control hidden on purpose is not
        // reported.
        if (c->window() != fenetre || !c->isVisibleTo(fenetre) || interne(c, fenetre)) continue;
        // Geometry is relative to the direct parent, so a control nested in frames is mapped to
        // window coordinates before it is compared with the window. One that fits the window is
        // then compared with its own frame, and at most one of the two faults is reported.
        const QRect dans(c->mapTo(fenetre, QPoint(0, 0)), c->size());
        if (!fenetre->rect().contains(dans))
            defaut(c, QStringLiteral("lies outside the %1x%2 window at %3,%4 %5x%6")
                          .arg(fenetre->width())
                          .arg(fenetre->height())
                          .arg(dans.x())
                          .arg(dans.y())
                          .arg(dans.width())
                          .arg(dans.height()));
        else if (QWidget* p = c->parentWidget(); p != fenetre && !p->rect().contains(c->geometry()))
            defaut(c, QStringLiteral("cut by its frame"));
        const QFontMetrics fm(c->font());
        // A caption under another control of the same frame.
        auto legende = [](const QWidget* w) {
            // A blank label covers nothing that can be read, so it does not count. A button counts
            // even without a caption, since it can be clicked.
            if (auto* l = qobject_cast<const QLabel*>(w)) return !l->text().trimmed().isEmpty();
            return qobject_cast<const QAbstractButton*>(w) != nullptr;
        };
        if (legende(c) && c->parentWidget()) {
            // Only siblings are compared, because their geometries share one coordinate system.
            for (QObject* o : c->parentWidget()->children()) {
                auto* autre = qobject_cast<QWidget*>(o);
                // The address comparison keeps one order of each pair. Without it, two overlapping
                // controls would be reported twice, once under each name.
                if (!autre || autre == c || autre->isWindow() || !autre->isVisibleTo(fenetre) ||
                    !legende(autre) || interne(autre, fenetre) || autre < c)
                    continue;
                // Controls that only touch do not intersect: one at x = 0 with width 50 ends on
                // pixel 49, and its neighbour may start at 50.
                if (c->geometry().intersects(autre->geometry()))
                    defaut(c, QStringLiteral("overlaps ") + autre->objectName());
            }
        }

        if (auto* l = qobject_cast<QLabel*>(c)) {
            // A label showing a picture is judged on the picture alone. Rich text is left out
            // below, because plain font metrics would count its tags as characters.
            if (!l->pixmap().isNull()) {
                if (l->pixmap().width() > l->width() || l->pixmap().height() > l->height())
                    defaut(c, QStringLiteral("picture larger than its label"));
            } else if (!l->text().trimmed().isEmpty() && l->textFormat() != Qt::RichText &&
                       !Qt::mightBeRichText(l->text())) {
                // The contents rectangle leaves out the label's frame and margins, so it is the
                // room that the text really has.
                const QRect r = l->contentsRect();
                // Wrapped text adapts to the width it is given, so only its height can fall short.
                // Unwrapped text is checked in both directions.
                if (l->wordWrap()) {
                    if (l->heightForWidth(l->width()) > l->height())
                        defaut(c, QStringLiteral("\"%1\" cut at the bottom").arg(l->text()));
                } else {
                    // With no flags, line breaks are honoured and the width is that of the widest
                    // line. The access-key marker has to be taken out beforehand, because these
                    // metrics would count it as a drawn character.
                    const QSize need = fm.size(0, montre(l->text()));
                    if (need.width() > r.width() || fm.height() > r.height())
                        defaut(c, QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
                                      .arg(l->text())
                                      .arg(need.width())
                                      .arg(fm.height())
                                      .arg(r.width())
                                      .arg(r.height()));
                }
            }
        } else if (auto* b = qobject_cast<QCheckBox*>(c); b || qobject_cast<QRadioButton*>(c)) {
            // The branch is entered for a check box or a radio button, and both derive from
            // QAbstractButton, so the static cast holds even when b is null.
            auto* a = static_cast<QAbstractButton*>(c);
            // The size hint is used here and not the text width, because it also includes the
            // indicator and the gap before the caption.
            if (!a->text().trimmed().isEmpty() &&
                (a->sizeHint().width() > a->width() || fm.height() > a->height()))
                defaut(c, QStringLiteral("\"%1\" needs %2 pixels, has %3")
                              .arg(a->text())
                              .arg(a->sizeHint().width())
                              .arg(a->width()));
        } else if (auto* p = qobject_cast<QPushButton*>(c)) {
            if (!p->text().isEmpty()) {
                const int marge = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, p);
                // The need is the drawn caption plus the style's margin on both sides. A caption
                // of 60 pixels with a margin of 4 needs 68, and a 16-pixel icon with its 4-pixel
                // gap brings that to 88.
                int need = fm.horizontalAdvance(montre(p->text())) + marge;
                if (!p->icon().isNull()) need += p->iconSize().width() + 4;
                if (need > p->width() || fm.height() + 2 > p->height())
                    defaut(c, QStringLiteral("\"%1\" needs %2 pixels, has %3")
                                  .arg(p->text())
                                  .arg(need)
                                  .arg(p->width()));
            }
        } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
            // A title needs 16 pixels beyond its text: 84 pixels of text fit a box of 100, and 85
            // do not.
            if (fm.horizontalAdvance(g->title()) + 16 > g->width())
                defaut(c, QStringLiteral("title \"%1\" cut").arg(g->title()));
        } else if (auto* v = qobject_cast<zd::VcxImgBtn*>(c)) {
            // The picture is loaded again by its name to get its natural size, whatever the button
            // does when it draws it. A name that yields no picture is not judged.
            const QPixmap pm = zd::loadPicture(v->shownPicture());
            if (!pm.isNull() && (pm.width() > v->width() || pm.height() > v->height()))
                defaut(c, QStringLiteral("%1x%2 for a %3x%4 picture")
                              .arg(v->width())
                              .arg(v->height())
                              .arg(pm.width())
                              .arg(pm.height()));
        }

        if (auto* vue = qobject_cast<QAbstractItemView*>(c)) {
            QAbstractItemModel* m = vue->model();
            // Headers are children of the view and count as internal to it, so the loop over
            // controls skips them. They are measured here, and only the horizontal ones.
            for (QHeaderView* header : vue->findChildren<QHeaderView*>()) {
                if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(fenetre) || !m)
                    continue;
                const int marge = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                for (int i = 0; i < header->count(); ++i) {
                    if (header->isSectionHidden(i)) continue;
                    const QString t = m->headerData(i, Qt::Horizontal).toString();
                    if (t.trimmed().isEmpty()) continue;
                    // The model may give a column title its own font. Measuring with the header's
                    // font alone would underestimate a bold title, so the model's font wins when
                    // there is one.
                    const QVariant f = m->headerData(i, Qt::Horizontal, Qt::FontRole);
                    const QFontMetrics hm(f.isValid() ? f.value<QFont>() : header->font());
                    const int need = hm.horizontalAdvance(t) + marge;
                    // The comparison uses the current section width, not the width the section
                    // could be dragged to. A title is also at fault when its font is taller than
                    // the header.
                    if (need > header->sectionSize(i) || hm.height() > header->height())
                        defaut(header, QStringLiteral("header \"%1\" needs %2 pixels, has %3")
                                           .arg(t)
                                           .arg(need)
                                           .arg(header->sectionSize(i)));
                }
            }
        }
    }
    return out;
}

// Looks at every visible window every 25 milliseconds and runs, once per
// window, what the test does with it when it shows (by title or name).
class Surveillant {
  public:
    Surveillant() {
        timer_.setInterval(25);
        // The connection has no context object, but it cannot outlive this one: the timer is a
        // member and takes the connection with it.
        QObject::connect(&timer_, &QTimer::timeout, [this] { regarder(); });
        timer_.start();
    }
    // One action is kept for each name, and a second registration replaces the first. The name may
    // be a title or an object name.
    void quand(const QString& nom, std::function<void(QWidget*)> faire) {
        actions_[nom] = std::move(faire);
    }
    // Called by the timer and also directly by the test, for windows that might show and hide
    // between two ticks.
    void regarder() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            const QString nom = nomFenetre(w);
            vues_.insert(s(nom));
            // Both names are recorded, so a window whose title changes while it runs can still be
            // found by its object name.
            if (!w->objectName().isEmpty()) vues_.insert(s(w->objectName()));
            // Measured on every look, not just the first, so a caption set later is checked as
            // well.
            for (const std::string& d : mesurer(w)) defauts_.insert(d);
            if (auto* box = qobject_cast<QMessageBox*>(w)) repondre(box);
            auto it = actions_.find(nom);
            if (it == actions_.end()) it = actions_.find(w->objectName());
            // The window is marked as handled only when an action exists for it, because the
            // second test is not evaluated otherwise. A window already seen therefore still gets
            // an action registered later. The mark is on the widget and not on its name, so two
            // windows sharing a title each get the action once.
            if (it == actions_.end() || !faites_.insert(w).second) continue;
            // Deferred until this loop is over: an action may open a modal window or destroy one,
            // and run here it would hold up the remaining windows. With w as context, the call is
            // dropped if the window is destroyed first. The function is copied, so a later quand
            // does not change it.
            QTimer::singleShot(0, w, [faire = it->second, w] { faire(w); });
        }
    }
    // Shows the window the test made, looks at it, hides it again.
    void montrer(QWidget& w) {
        w.show();
        // Lets the pending show and layout events through, since sizes read before them would not
        // be the ones on screen.
        QApplication::processEvents();
        regarder();
        w.hide();
    }
    const std::set<std::string>& vues() const { return vues_; }
    const std::set<std::string>& defauts() const { return defauts_; }
    std::vector<std::string> questions;

  private:
    // Question boxes are answered "Oui" (the run goes on), others with
    // their default button.
    void repondre(QMessageBox* box) {
        // A box can be looked at again before its click is delivered, and this keeps the answer to
        // one click.
        if (repondues_.count(box)) return;
        repondues_.insert(box);
        questions.push_back(s(box->text()));
        // Yes comes first, then the default button, then whatever button comes first, so that a
        // box with at least one button does not block the run.
        QAbstractButton* choix = box->button(QMessageBox::Yes);
        if (!choix) choix = box->defaultButton();
        if (!choix && !box->buttons().isEmpty()) choix = box->buttons().first();
        // The click waits for the current look to end, and is dropped if the box has gone by then.
        QTimer::singleShot(0, box, [choix] { choix->click(); });
    }
    QTimer timer_;
    std::map<QString, std::function<void(QWidget*)>> actions_;
    std::set<std::string> vues_, defauts_;
    std::set<QMessageBox*> repondues_;
    std::set<QWidget*> faites_;
};

// Gives each test a demo installation of its own with real message boxes and previews in place,
// and puts the former boxes back at the end.
class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        demo_ = std::make_unique<e2e::Demo>("zd_e2e_fenetres", "demo-Passe1");
        start_ = demo_->start;
        // Real boxes and a real preview: the watcher answers and closes them.
        previousBoxes_ = plat::ui::setBoxes(std::make_shared<plat::ui::QtBoxes>());
        presenter_ = std::make_unique<plat::report::ScopedPresenter>(
            std::make_shared<plat::report::QtPresenter>());
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, with the installation last.
        presenter_.reset();
        plat::ui::setBoxes(previousBoxes_);
        demo_.reset();
    }

    // Runs the program's start sequence with road standing in for the main window, so the windows
    // are opened on settings and tables that the start has prepared.
    void run(const std::function<void()>& road) {
        zd::StartHooks hooks = e2e::programHooks();
        hooks.runMainWindow = road;
        // The program runs with its installation as current folder. The member initialiser reads
        // the old folder before the constructor body changes it, and the destructor restores it
        // even if road throws.
        struct Here {
            fs::path before = fs::current_path();
            explicit Here(const fs::path& p) { fs::current_path(p); }
            ~Here() { fs::current_path(before); }
        } here(start_);
        EXPECT_EQ(e2e::start(start_, demo_->root, hooks), zd::StartOutcome::Ran);
    }

    std::unique_ptr<e2e::Demo> demo_;
    fs::path start_;
    std::shared_ptr<plat::ui::Boxes> previousBoxes_;
    std::unique_ptr<plat::report::ScopedPresenter> presenter_;
};

// One entry of the portal list chosen as the user does.
void choisir(QComboBox* c, int i) {
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand after the index has changed.
    c->setCurrentIndex(i);
    emit c->activated(i);
}

TEST_F(Fenetres, EveryWindowOfTheDemoShowsWhatItHoldsWholeAndTitled) {
    zd::habillerApplication(*qApp, QStringLiteral("Zelbor Diffusion"));
    // Declared outside the run, so that its timer works through every event loop in it and its
    // findings can be read afterwards.
    Surveillant sv;
    bool transfertVuPendantLeRun = false;

    run([&] {
        // The main window; its first activation takes the listings in.
        QMainWindow host;
        zd::FrmKdPrcplHooks h;
        h.pentree = [] { zd::pentree(); };
        // The demo already has its sources, so reaching the set-up window from the activation is a
        // failure in itself.
        h.pssource = [] { ADD_FAILURE() << "set-up window opened"; };
        zd::FrmKdPrcpl main(&host, h);
        main.runInit();
        // The frame is maximised again once shown; then sized as on a
        // 1280-pixel screen (the offscreen one is smaller).
        QElapsedTimer attente;
        // Handling events for 300 milliseconds lets the late maximising happen first; coming after
        // showNormal, it would undo the size set below.
        attente.start();
        while (attente.elapsed() < 300) QApplication::processEvents();
        host.showNormal();
        host.resize(1016, 742);
        main.Activate();
        QApplication::processEvents();
        sv.regarder();

        // The selection.
        zd::PsselHooks sel;
        // Stands in for opening the selection: the form is built on the main window, shown just
        // long enough to be measured, and destroyed when the hook returns.
        sel.fenetre = [&] {
            zd::FrmSel f(&host);
            sv.montrer(f);
        };
        zd::pssel(sel);

        // The transfer screen and one run of slot 1, both ticked.
        {
            zd::Pcomm ecran(&host);
            ecran.show();
            QApplication::processEvents();
            sv.regarder();
            // A failed assertion in this lambda leaves only the lambda. The rest of the tour is
            // skipped, but the checks after the run are still made.
            ASSERT_GT(ecran.cboAnnonceur->count(), 0);
            choisir(ecran.cboAnnonceur, 0);
            // The transfer window: captioned by the driver while it runs.
            sv.quand(QStringLiteral("frmTransf"), [&](QWidget*) { transfertVuPendantLeRun = true; });
            // The flag turns true only if the watcher looks while the transfer window is visible
            // and events then pass once more before that window is destroyed. A run that never
            // returned to the event loop would leave it false.
            emit ecran.imgbtnTransfert->Click();
            sv.regarder();
            // The rejected listings, their preview closed by its own action.
            ASSERT_TRUE(ecran.imgbtndetail->isEnabled()) << "the demo rejects some listings";
            // The list and its preview are both met under this title, so the action tells them
            // apart by type: on the list it asks for the preview, on the preview it closes it.
            sv.quand(QStringLiteral("Liste des biens non valides"), [&](QWidget* w) {
                if (auto* f = dynamic_cast<zd::FrmPobbral*>(w)) {
                    f->cntImp->cmdApercu->click();
                    return;
                }
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w)) {
                    QAction* fermer = preview->findChild<QAction*>(QStringLiteral("closeAction"));
                    EXPECT_NE(fermer, nullptr) << "no close action beside print";
                    if (fermer) {
                        EXPECT_EQ(s(fermer->text()), "Fermer");
                        fermer->trigger();
                    } else {
                        // Without the close action the expectation above has already failed; the
                        // preview is still dismissed so that the run can end.
                        preview->reject();
                    }
                }
            });
            emit ecran.imgbtndetail->Click();
            ecran.hide();
        }

        // The settings and every window they open.
        {
            zd::Psparam p(&host);
            sv.montrer(p);
            // montrer has just hidden the settings window. It is shown again because it is the
            // parent of the windows that follow and their place is measured against it.
            p.show();
            zd::Paramtxftp ftp(&p);
            sv.montrer(ftp);
            zd::Psparaph photos(1, &p);
            sv.montrer(photos);
            zd::ouvrirPgrbral(&p,
                              [&](int argument) {
                                  zd::FrmNouvGenre d(argument, &p);
                                  // The form may already have closed itself during construction,
                                  // and is then not shown.
                                  if (!d.logique().ferme()) sv.montrer(d);
                              },
                              false);
            zd::Pgrbral genres(&p);
            sv.montrer(genres);
            zd::Prbbral rubriques(&p);
            sv.montrer(rubriques);
            zd::Prbbralcomp complementaires(&p);
            sv.montrer(complementaires);
            zd::pbralwizAvec([&](zd::PbralwizLogique& l) {
                zd::Pbralwiz wiz(l, &p);
                wiz.show();
                // Each page is looked at before moving to the next. A disabled button ends the
                // tour early, and three looks are the limit.
                for (int page = 0; page < 3; ++page) {
                    QApplication::processEvents();
                    sv.regarder();
                    if (!wiz.cmdSuivant->isEnabled()) break;
                    wiz.suivant();
                }
                wiz.hide();
            });
            zd::FrmSources sources({}, &p);
            sv.montrer(sources);
            p.hide();
        }

        // The progress windows with the longest texts the program gives them.
        {
            zd::FrmThermo thermo(&host);
            // The text goes through plat::text::cp because setlib takes program text, while the
            // label further down takes a QString and is given UTF-8.
            thermo.setlib(plat::text::cp(
                "Mise à jour des rubriques complémentaires pour les locations saisonnières..."));
            sv.montrer(thermo);
            zd::FrmPatientez attente(&host);
            attente.lbl01()->setText(QString::fromUtf8("Analyse des biens rejetés..."));
            sv.montrer(attente);
        }
        // A question box as the program asks it.
        plat::ui::messageBox(plat::text::cp("Voulez-vous quitter ?"),
                             int(plat::ui::Buttons::YesNo) + int(plat::ui::Icon::Question), "");
        host.hide();
    });

    std::string toutes;
    // Listed in the failure messages, so a missing window can be compared with the names that were
    // really met.
    for (const std::string& v : sv.vues()) toutes += "\n  " + v;
    for (const char* attendue :
         {"Zelbor Diffusion", "Sélection des biens", "Transfert des biens", "Liste des biens non valides",
          "Paramètres", "Paramétrage des sources"}) {
        EXPECT_TRUE(sv.vues().count(attendue)) << attendue << " not seen; seen:" << toutes;
    }
    EXPECT_TRUE(transfertVuPendantLeRun) << "the transfer window was never painted during the run";
    std::string liste;
    // All the faults go into one message, so a single run reports every window at once.
    for (const std::string& d : sv.defauts()) liste += "\n  " + d;
    EXPECT_TRUE(sv.defauts().empty()) << sv.defauts().size() << " faults:" << liste
                                      << "\nwindows seen:" << toutes;
}

}  // namespace
