#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/ui/accesfonction.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "ui_support.h"

using namespace zd;

TEST(ColourSettings, TextToColour) {
    struct Case {
        std::string text;
        QColor expected;
    } cases[] = {
        {"16750899", QColor(51, 153, 255)},
        {"16777215", QColor(255, 255, 255)},
        {"8421631", QColor(255, 128, 128)},
        {"255", QColor(255, 0, 0)},
        {"", QColor(0, 0, 0)},
        {"N", QColor(0, 0, 0)},  // the default of ginttextesaisi
        {" 65280", QColor(0, 255, 0)},
        {"16777216", QColor(0, 0, 0)},
        {"-1", QColor(0, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(colourFromSetting(c.text), c.expected) << c.text;
}

TEST(ColourSettings, EmptyFallbackOnlyWhenEmpty) {
    EXPECT_EQ(colourFromSetting("", kBlockFallback), QColor(233, 233, 233));
    EXPECT_EQ(colourFromSetting(" ", kBlockFallback), QColor(233, 233, 233));
    EXPECT_EQ(colourFromSetting("abc", kBlockFallback), QColor(0, 0, 0));
    EXPECT_EQ(colourFromSetting("15329769", kBlockFallback), QColor(233, 233, 233));
}

TEST(ColourSettings, ListValidity) {
    struct Case {
        std::string text;
        long long expected;
    } cases[] = {
        {"", kColorDarkBlue}, {"-1", kColorDarkBlue},    {"16777216", kColorDarkBlue}, {"255", 255},
        {"abc", 0},           {"16777215", kColorWhite},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listColourNumber(c.text, kColorDarkBlue), c.expected) << c.text;
}

TEST(ColourSettings, ComponentsRoundTrip) {
    EXPECT_EQ(colourComponents(16777215), "255,255,255");
    EXPECT_EQ(colourComponents(128), "128,0,0");
    EXPECT_EQ(colourComponents(8388608), "0,0,128");
    EXPECT_EQ(colourComponents(0), "0,0,0");
    EXPECT_EQ(colourFromComponents("51,153,255"), QColor(51, 153, 255));
    EXPECT_EQ(colourThroughComponents(16750899), colourFromNumber(16750899));
}

TEST(FieldStyleSetting, ComparedAsWholeValue) {
    struct Case {
        std::string text;
        FieldStyle expected;
    } cases[] = {{"", FieldStyle::Flat},         {"1", FieldStyle::Flat},
                 {" ", FieldStyle::Flat},        {"2", FieldStyle::Boxed},
                 {"12", FieldStyle::AsDesigned}, {"3", FieldStyle::AsDesigned}};
    for (const auto& c : cases) EXPECT_EQ(fieldStyle(c.text), c.expected) << c.text;
}

TEST(Captions, AccessKeyMarkerAndQuotes) {
    EXPECT_EQ(mnemonicText(QStringLiteral("\\<Fermer")), QStringLiteral("&Fermer"));
    EXPECT_EQ(mnemonicText(QStringLiteral("A & \\<B")), QStringLiteral("A && &B"));
    EXPECT_EQ(plainCaption(QStringLiteral("\"\\<Valider\"")), QStringLiteral("Valider"));
    EXPECT_EQ(accessKeyLetter(QStringLiteral("\\<annuler")), QChar(u'A'));
    EXPECT_TRUE(accessKeyLetter(QStringLiteral("Aucun")).isNull());
}

TEST(Captions, Cp1252RoundTripsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    const QString q = fromCp1252(all);
    EXPECT_EQ(q.at(0x80), QChar(0x20AC));
    EXPECT_EQ(q.at(0xE9), QChar(u'é'));
    EXPECT_EQ(toCp1252(q), all);
    EXPECT_EQ(toCp1252(QString::fromUtf8("Paramètres")), "Param\xE8tres");
}

TEST(AccessRights, Lookup) {
    zdtest::GlobalsGuard guard;
    Globals& g = globals();
    g.accesfonctions = {{"10_16_00_00", true}, {"20_01", false}};
    struct Case {
        const char* acces;
        const char* gestionnaire;
        const char* code;
        bool expected;
    } cases[] = {
        {"N", "", "20_01", true},          // switch off: no question
        {"O", "", "10_16_00_00", true},    // granted
        {"O", "", "20_01", false},         // refused
        {"O", "", "99", false},            // unknown code
        {"O", "", "", true},               // empty code
        {"O", "ADMIN", "20_01", true},     // manager
        {"O", "DUPONT", "20_01 ", false},  // trailing blank ignored
    };
    for (const auto& c : cases) {
        g.gcacces = c.acces;
        g.GcCodeGest = c.gestionnaire;
        EXPECT_EQ(accesFonction(c.code), c.expected) << c.acces << " " << c.code;
        EXPECT_EQ(rightsAllow(c.code), c.expected);
    }
}

TEST(Pictures, ResolvedByFileNameInAnyCase) {
    zdtest::PictureFolder pics({QStringLiteral("Fermer40.bmp"), QStringLiteral("premier24.png")});
    EXPECT_EQ(resolvePicture(QStringLiteral("..\\..\\vekcommun\\image\\FERMER40.BMP")),
              pics.dir.file(QStringLiteral("Fermer40.bmp")));
    EXPECT_EQ(resolvePicture(QStringLiteral("PremieR24.png")),
              pics.dir.file(QStringLiteral("premier24.png")));
    EXPECT_TRUE(resolvePicture(QStringLiteral("premierDisable24.png")).isEmpty());
    EXPECT_TRUE(resolvePicture(QString()).isEmpty());
    EXPECT_FALSE(loadPicture(QStringLiteral("fermer40.bmp")).isNull());
    // A file added later is found without restarting.
    QFile::copy(pics.dir.file(QStringLiteral("premier24.png")),
                pics.dir.file(QStringLiteral("Suivant24.PNG")));
    EXPECT_FALSE(resolvePicture(QStringLiteral("suivant24.png")).isEmpty());
}

TEST(Pictures, FolderFromStartFolderAndGrepimage) {
    zdtest::GlobalsGuard guard;
    zdtest::TempDir root;
    ASSERT_TRUE(QDir(root.path).mkpath(QStringLiteral("VekCommun/IMAGE")));
    ASSERT_TRUE(QDir(root.path).mkpath(QStringLiteral("prg/app")));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(root.file(QStringLiteral("VekCommun/IMAGE/qul.png"))));
    globals().gcrepexec = (root.path + QStringLiteral("/prg/app/")).toStdString();
    globals().grepimage = "..\\..\\vekcommun\\image\\";
    EXPECT_EQ(QFileInfo(pictureFolder()).canonicalFilePath(),
              QFileInfo(root.file(QStringLiteral("VekCommun/IMAGE"))).canonicalFilePath());
    EXPECT_FALSE(resolvePicture(QStringLiteral("QUL.PNG")).isEmpty());
}
