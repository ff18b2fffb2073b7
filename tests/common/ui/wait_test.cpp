/*
 * Checks where the waiting panel sits and what its caption says, then the progress bar's
 * arithmetic, by reading state back through the widgets' accessors. The bar tests set the maximum
 * by hand, call next, and compare the filled width with the percentage text.
 */
#include <gtest/gtest.h>

#include "common/ui/vcxwait.h"
#include "ui_support.h"

using namespace zd;

TEST(WaitPanel, CentredOnItsWindowWithItsTexts) {
    QWidget window;
    window.resize(600, 400);
    auto* w = new VcxWait(&window);
    w->init("Pointe de garantie", "01/02/2024", "Dossier 1/3");
    // Centred in 600x400: (600 - 432) / 2 = 84 and (400 - 200) / 2 = 100.
    EXPECT_EQ(w->geometry(), QRect(84, 100, 432, 200));
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(w->titre(), "Pointe de garantie");
    EXPECT_EQ(w->texte(), "01/02/2024\r\rDossier 1/3");
    w->mmodiftexte("Fin du traitement", "");
    EXPECT_EQ(w->titre(), "Pointe de garantie");
    // Both separators stay when the second part is empty.
    EXPECT_EQ(w->texte(), "Fin du traitement\r\r");
    // A caption holds 255 characters: a long first part hides the second.
    w->mmodiftexte(std::string(300, 'x'), "second");
    EXPECT_EQ(w->texte(), std::string(255, 'x'));
}

TEST(ProgressBar, StepsToTheNearestWholeNumber) {
    VcxProgessBar bar;
    bar.resize(336, 17);
    bar.init();
    EXPECT_EQ(bar.trackWidth(), 300);
    EXPECT_EQ(bar.lblVal()->x(), 300);
    EXPECT_EQ(bar.lblPourcent()->x(), 324);
    EXPECT_EQ(bar.lblVal()->y(), 17 / 2 - 3);
    EXPECT_EQ(bar.percentText(), "0");
    bar.max = 3;
    // With a maximum of 3 and a 300-pixel track, two steps give 66.7, shown as 67, and 200 pixels.
    // The fourth call stays at the maximum.
    struct Step {
        const char* label;
        int filled;
    } steps[] = {{"33", 100}, {"67", 200}, {"100", 300}, {"100", 300}};
    for (const auto& s : steps) {
        bar.next();
        EXPECT_EQ(bar.percentText(), s.label);
        EXPECT_EQ(bar.filledWidth(), s.filled);
    }
    EXPECT_EQ(bar.value, 3);
    // A changed step shows that initbar puts it back to 1.
    bar.step = 5;
    bar.initbar();
    EXPECT_EQ(bar.step, 1);
    EXPECT_EQ(bar.value, 0);
    EXPECT_EQ(bar.filledWidth(), 0);
    EXPECT_EQ(bar.percentText(), "0");
}

TEST(ProgressBar, ANonPositiveMaximumKeepsTheBarEmpty) {
    for (double max : {0.0, -4.0}) {
        VcxProgessBar bar;
        bar.resize(136, 17);
        bar.init();
        bar.max = max;
        bar.next();
        EXPECT_EQ(bar.filledWidth(), 0) << max;
        EXPECT_EQ(bar.percentText(), "0") << max;
    }
}
