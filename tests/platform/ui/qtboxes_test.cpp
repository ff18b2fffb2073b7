#include "platform/ui/qtboxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/cp1252.h"
#include "support/qt_environment.h"

namespace {

// Every box a test closes by hand also closes itself after this long, so a
// failed check inside the closing code cannot leave the test waiting.
constexpr int kSafety = 5000;

// One application for the whole binary, offscreen (set by the test runner).
class QtBoxesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        zdtest::application();
    }

    // Runs f on the first modal dialog that appears.
    static void whenModal(std::function<void(QWidget*)> f) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, f] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                timer->stop();
                timer->deleteLater();
                f(w);
            }
        });
        timer->start(20);
    }
};

TEST_F(QtBoxesTest, BoxClosedByTimerGivesTheAnswerOfTheButton) {
    plat::ui::QtBoxes boxes;
    QString seenTitle, seenText;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        EXPECT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        // Default button 256 is the second one: No.
        box->defaultButton()->click();
    });
    auto request =
        plat::ui::MessageBoxRequest::fromCode(plat::ui::cp1252FromUtf8("Première ligne\rdeuxième"),
                                              4 + 32 + 256, plat::ui::cp1252FromUtf8("Système"));
    request.timeoutMs = kSafety;
    const int r = boxes.messageBox(request);
    EXPECT_EQ(r, plat::ui::No);
    EXPECT_EQ(seenTitle, QString::fromUtf8("Système"));
    EXPECT_EQ(seenText, QString::fromUtf8("Première ligne\ndeuxième"));
}

TEST_F(QtBoxesTest, TimeoutsCloseTheBoxes) {
    plat::ui::QtBoxes boxes;
    auto r = plat::ui::MessageBoxRequest::fromCode("attente", 1);
    r.timeoutMs = 100;
    EXPECT_EQ(boxes.messageBox(r), plat::ui::TimedOut);
    EXPECT_EQ(boxes.inputValue({"Valeur", "Saisie", "défaut", 100}),
              std::optional<std::string>("défaut"));
}

TEST_F(QtBoxesTest, InputBoxGivesTheTypedValueOrNothing) {
    plat::ui::QtBoxes boxes;
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->setTextValue(QString::fromUtf8("été"));
        d->accept();
    });
    EXPECT_EQ(boxes.inputValue({"Valeur", "Saisie", "", kSafety}), plat::ui::cp1252FromUtf8("été"));
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(boxes.inputValue({"Valeur", "Saisie", "x", kSafety}), std::nullopt);
}

TEST_F(QtBoxesTest, NoticeDisappearsAfterItsTime) {
    plat::ui::QtBoxes boxes;
    boxes.notice("Patientez", 50);
    EXPECT_EQ(boxes.currentNotice(), "Patientez");
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(boxes.currentNotice(), "");
    boxes.notice("Reste", 0);
    boxes.clearNotice();
    EXPECT_EQ(boxes.currentNotice(), "");
}

TEST_F(QtBoxesTest, DefaultImplementationRefusesTheOffscreenPlatform) {
    plat::ui::setBoxes(nullptr);
    EXPECT_THROW(plat::ui::boxes(), std::logic_error);
}

TEST(Cp1252, AllBytesSurviveTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    EXPECT_EQ(plat::ui::cp1252FromQString(plat::ui::qstringFromCp1252(all)), all);
    EXPECT_EQ(plat::ui::qstringFromCp1252("\x80\x9c\xe9"), QString::fromUtf8("€œé"));
    EXPECT_EQ(plat::ui::cp1252FromUtf8("à € ☺"), "\xe0 \x80 ?");
}

}  // namespace
