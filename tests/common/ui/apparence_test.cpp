// The program's look on this system: Qt's own buttons in French, the
// layouts' Windows fonts mapped to an installed font of the same widths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPushButton>

#include "common/ui/apparence.h"

using namespace zd;

namespace {

// Restores what habillerApplication changes for the whole executable.
struct ApplicationRestauree {
    QFont police = QApplication::font();
    QString nom = QCoreApplication::applicationName();
    ~ApplicationRestauree() {
        QApplication::setFont(police);
        QCoreApplication::setApplicationName(nom);
        for (const char* w : {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg",
                              "MS Shell Dlg 2", "Arial", "Helvetica"})
            QFont::removeSubstitutions(QLatin1String(w));
    }
};

}  // namespace

TEST(Apparence, QuestionBoxButtonsReadOuiAndNonOnceTheTranslationsAreLoaded) {
    ASSERT_TRUE(installerTraductionsQt(*qApp))
        << "Qt's French translations are missing (Debian package qt6-translations-l10n)";
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Continuer ?"),
                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')).toStdString(), "Oui");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')).toStdString(), "Non");
    QMessageBox ok(QMessageBox::Information, QString(), QStringLiteral("Fait."),
                   QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(ok.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')).toStdString(),
              "Annuler");
}

TEST(Apparence, WindowsPointSizesBecomeThePixelsOfA96DpiScreen) {
    const struct {
        double points;
        int pixels;
    } cases[] = {{8, 11}, {9, 12}, {10, 13}, {12, 16}, {15, 20}};
    for (const auto& c : cases) EXPECT_EQ(pixelsWindows(c.points), c.pixels) << c.points;
    const QFont f = policeWindows(QStringLiteral("MS Sans Serif"), 8, true);
    EXPECT_EQ(f.family().toStdString(), "MS Sans Serif");
    EXPECT_EQ(f.pixelSize(), 11);
    EXPECT_TRUE(f.bold());
}

TEST(Apparence, TheWindowsSansSerifIsTheInstalledFontOfTheSameWidths) {
    // Liberation Sans has Arial's widths: with it installed nothing else
    // may come closer.
    ASSERT_EQ(familleProche(QStringLiteral("MS Sans Serif"), 11).toStdString(), "Liberation Sans")
        << "fonts-liberation is missing";
    EXPECT_EQ(familleProche(QStringLiteral("arial"), 20).toStdString(), "Liberation Sans");
    // A family the layouts do not take from Windows stays as named.
    EXPECT_EQ(familleProche(QStringLiteral("DejaVu Sans Mono")).toStdString(), "DejaVu Sans Mono");

    // The caption a header was cut at ("Transaction", "Avancement") is as
    // wide as Windows draws it, within a pixel or two.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    const double transaction = QFontMetricsF(f).horizontalAdvance(QStringLiteral("Transaction"));
    EXPECT_NEAR(transaction, 57.5, 2.5);  // 5224 thousandths of the em at 11 pixels
}

TEST(Apparence, TheDressedApplicationDrawsTheLayoutsFontsWithTheChosenFamily) {
    ApplicationRestauree restauree;
    habillerApplication(*qApp, QStringLiteral("Zelbor Diffusion"));
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "Zelbor Diffusion");
    EXPECT_EQ(QApplication::font().pixelSize(), 11);
    for (const char* w : {"MS Sans Serif", "Arial", "Microsoft Sans Serif"}) {
        QFont f{QString::fromLatin1(w)};
        f.setPixelSize(11);
        EXPECT_EQ(QFontInfo(f).family().toStdString(), "Liberation Sans") << w;
    }
}
