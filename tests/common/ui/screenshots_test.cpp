// Pictures of the dialog base and of the button states, drawn offscreen with
// the program's own picture set. They go to docs/ when ZD_WRITE_SCREENSHOTS
// is set, to a temporary folder otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "common/ui/vcxbtncaption.h"
#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxchkstd.h"
#include "common/ui/vcxcpville.h"
#include "common/ui/vcxgroupes.h"
#include "common/ui/vcxsaisie.h"
#include "common/ui/vcxfrmdialogp.h"
#include "common/ui/vcximgbtn.h"
#include "common/ui/vcxlabel.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "ui_support.h"

using namespace zd;

namespace {

// SetUp() points the library at the pictures of the source tree, and TearDown() replaces that
// folder, which is set outside this object. The members undo the rest: tmp deletes its folder and
// guard puts back the globals a test has changed.
struct Screenshots : ::testing::Test {
    zdtest::GlobalsGuard guard;
    zdtest::TempDir tmp;
    QString outFolder;
    void SetUp() override {
        setPictureFolder(QStringLiteral(ZD_SOURCE_DIR "/resources/pictures"));
        // Only the presence of the variable counts, so setting it to "0" also writes to docs/.
        // Without it the pictures vanish with tmp, and a plain run leaves the source tree
        // unchanged while save() is still exercised.
        outFolder = qEnvironmentVariableIsSet("ZD_WRITE_SCREENSHOTS")
                        ? QStringLiteral(ZD_SOURCE_DIR "/docs")
                        : tmp.path;
    }
    void TearDown() override { setPictureFolder(QString()); }
    // Counts the pixels of the grab that differ from the background.
    static int inked(const QImage& img, const QRect& r, const QColor& background) {
        // QRect::bottom() and right() name the last row and column inside the rectangle, hence <=
        // in both loops: a 40 x 40 rectangle visits 1600 pixels. The comparison is exact, so a
        // blended edge pixel counts as inked. The rectangle must lie inside the image.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixelColor(x, y) != background) ++n;
        return n;
    }
};

// Every child is created with the dialog as parent, so Qt deletes them with it and cbo stays a
// plain pointer.
class GenreDialog : public VcxFrmDialogP {
  public:
    GenreDialog() {
        resize(420, 190);
        setWindowTitle(QString::fromUtf8("Nouveau genre"));
        auto* lbl = new VcxLabel(this);
        lbl->setText(QString::fromUtf8("Genre du portail"));
        lbl->setGeometry(20, 24, 130, 22);
        cbo = new VcxCboStd(this);
        cbo->setGeometry(160, 22, 220, 23);
        cbo->init();
        cbo->addItem("Appartement");
        cbo->addItem("Maison");
        // With two items, index 2 is in range only when counting starts at 1, which makes it
        // "Maison".
        cbo->setListIndex(2);
        auto* chk = new VcxChkStd(this);
        chk->move(160, 62);
        chk->setCaption(QString::fromUtf8("Transférer les photos"));
        chk->init();
        chk->setValue(1.0);
    }
    VcxCboStd* cbo;
};

}  // namespace

TEST_F(Screenshots, DialogWithItsBar) {
    // The number is red + 256 * green + 65536 * blue: 248 * 65793 = 16316664. It is set before the
    // dialog is built, and guard restores it.
    globals().gintfondecran = "16316664";  // RGB(248,248,248)
    GenreDialog d;
    d.show();
    // Opening finishes in the event loop, which qWaitFor keeps running for up to two seconds. A
    // grab taken while pinit() is still true could picture a half-opened dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.pinit(); }, 2000));
    const QImage img = d.grab().toImage();
    // A grab is measured in device pixels, so this holds only at a pixel ratio of 1. The
    // rectangles below rely on that, since they use widget coordinates as pixel positions.
    ASSERT_EQ(img.size(), QSize(420, 190));
    // Each button's picture is drawn inside the bar.
    for (VcxBtnCaption* b : {d.ocmdstd1(), d.ocmdstd2(), d.ocmdstd3()}) {
        // The picture sits deep inside the button, so its corner is mapped to dialog coordinates,
        // those of the grab. The rectangle has 1600 pixels; more than a quarter of them must
        // differ from white.
        const QRect pic(b->cntImgBtn()->mapTo(&d, QPoint(0, 0)), QSize(40, 40));
        EXPECT_GT(inked(img, pic, QColor(255, 255, 255)), 400) << b->objectName().toStdString();
    }
    EXPECT_TRUE(img.save(QDir(outFolder).filePath(QStringLiteral("ui-dialog.png"))));
}

TEST_F(Screenshots, ButtonStates) {
    QWidget sheet;
    sheet.resize(560, 170);
    QPalette p = sheet.palette();
    // One plain colour lies behind all buttons, so the faces compared at the end can differ only
    // by what the buttons draw.
    p.setColor(QPalette::Window, Qt::white);
    sheet.setPalette(p);
    sheet.setAutoFillBackground(true);
    struct State {
        const char* title;
        bool enabled;
        double value;
    } states[] = {{"Actif", true, 0}, {"Inactif", false, 0}, {"Choisi", true, 1}};
    // Each state takes a column 90 wide: the buttons start at 40, 130 and 220, the titles at 20,
    // 110 and 200.
    int x = 20;
    std::vector<VcxImgBtn*> buttons;
    for (const State& s : states) {
        auto* b = new VcxImgBtn(&sheet);
        b->setGeometry(x + 20, 20, 32, 32);
        b->setEnabledPicture(QStringLiteral("imprimer32.png"));
        b->setDisabledPicture(QStringLiteral("imprimerDisable32.png"));
        b->setSelectedPicture(QStringLiteral("valider32.png"));
        b->init();
        b->setEnabled(s.enabled);
        // Only "Choisi" gets a value; the two others keep the one they have after init().
        if (s.value == 1) b->setValue(1);
        auto* l = new QLabel(QString::fromUtf8(s.title), &sheet);
        l->setGeometry(x, 56, 80, 18);
        l->setAlignment(Qt::AlignHCenter);
        buttons.push_back(b);
        x += 90;
    }
    const char* captions[2] = {"\\<Valider", "\\<Annuler"};
    for (int i = 0; i < 2; ++i) {
        for (int enabled = 1; enabled >= 0; --enabled) {
            auto* c = new VcxBtnCaption(&sheet);
            // The caption chooses the pair and the state the place in it, enabled first: the four
            // buttons start at 20, 145, 280 and 405.
            c->move(20 + i * 260 + (1 - enabled) * 125, 100);
            c->setCaption(QString::fromLatin1(captions[i]));
            c->setPictures(
                i == 0 ? QStringLiteral("Valider40.bmp") : QStringLiteral("Annuler40.bmp"),
                i == 0 ? QStringLiteral("ValiderDisable40.bmp")
                       : QStringLiteral("AnnulerDisable40.bmp"));
            c->init();
            c->setEnabled(enabled == 1);
        }
    }
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QImage img = sheet.grab().toImage();
    // The three states draw three different pictures.
    std::vector<QImage> faces;
    // geometry() is relative to the parent, here the sheet, so it also locates the button in the
    // grab. All copies measure 32 x 32, so unequal images mean unequal pixels, not unequal sizes.
    for (VcxImgBtn* b : buttons) faces.push_back(img.copy(b->geometry()));
    EXPECT_NE(faces[0], faces[1]);
    EXPECT_NE(faces[0], faces[2]);
    EXPECT_NE(faces[1], faces[2]);
    EXPECT_TRUE(img.save(QDir(outFolder).filePath(QStringLiteral("ui-buttons.png"))));
}

namespace {

// A small form holding one control under its caption.
QImage drawForm(QWidget& form, const QSize& size) {
    // Callers place the children first and pass the final size. The form stays shown and still
    // belongs to the caller, who can go on checking its controls; the returned image no longer
    // depends on it.
    form.resize(size);
    QPalette p = form.palette();
    p.setColor(QPalette::Window, QColor(248, 248, 248));
    form.setPalette(p);
    form.setAutoFillBackground(true);
    form.show();
    // Handles the events queued by show() before the grab is taken.
    QApplication::processEvents();
    return form.grab().toImage();
}

}  // namespace

TEST_F(Screenshots, DateFieldTabsAndPostcodePair) {
    globals().gstypechamp = "1";
    {
        QWidget form;
        auto* lbl = new VcxLabel(&form);
        lbl->setText(QString::fromUtf8("Date d'effet"));
        lbl->setGeometry(20, 22, 100, 20);
        auto* date = new VcxTxtDate(&form);
        date->setGeometry(130, 20, 90, 21);
        date->init();
        // A two-digit year goes in, and testdate() has to complete it: "14/07/25" is expected as
        // "14/07/2025" after the drawing.
        date->setValue("14/07/25");
        date->testdate();
        // A second field, left without a date and disabled, shows that state under the active one.
        auto* off = new VcxTxtDate(&form);
        off->setGeometry(130, 52, 90, 21);
        off->init();
        off->setEnabled(false);
        auto* lbl2 = new VcxLabel(&form);
        lbl2->setText(QString::fromUtf8("Date de fin"));
        lbl2->setGeometry(20, 54, 100, 20);
        const QImage img = drawForm(form, QSize(250, 90));
        EXPECT_EQ(date->value(), "14/07/2025");
        EXPECT_TRUE(img.save(QDir(outFolder).filePath(QStringLiteral("ui-date.png"))));
    }
    {
        QWidget form;
        auto* tabs = new VcxOnglet(&form);
        tabs->setGeometry(10, 10, 420, 200);
        tabs->init();
        const char* names[4] = {"Identité", "Adresse", "Banque", "Notes"};
        // Tab positions count from 0 here, so i runs from 0 to 3.
        for (int i = 0; i < 4; ++i) tabs->pageframe()->setTabText(i, QString::fromUtf8(names[i]));
        auto* bloc = new VcxBloc(tabs->page(2));
        bloc->setGeometry(12, 16, 390, 130);
        bloc->lblTitre->setText(QString::fromUtf8("Coordonnées"));
        bloc->init();
        auto* yn = new VcxOuiNon(bloc);
        yn->move(12, 36);
        // The page made active must be the one that holds bloc, or the picture would show a page
        // without it.
        tabs->setActivepage(2);
        const QImage img = drawForm(form, QSize(440, 220));
        EXPECT_TRUE(img.save(QDir(outFolder).filePath(QStringLiteral("ui-tabs.png"))));
    }
    {
        const std::string folder = tmp.path.toStdString() + "/";
        // Work areas are shared by the whole process, so tables left open are closed before the
        // new one is created.
        xbase::workAreas().closeAll();
        xbase::Table::create(folder + "CPVille.dbf", {{"CP", xbase::Type::Character, 5, 0},
                                                      {"VILLE", xbase::Type::Character, 30, 0}});
        xbase::UseOptions o;
        // Creating index tags needs exclusive use of the table in xBase.
        o.exclusive = true;
        xbase::workAreas().use(folder + "CPVille", o);
        // The first five characters are the code and the rest is the town, padded to the 30
        // characters of its field: "75001PARIS" gives "75001" and "PARIS".
        for (const char* r : {"69001LYON", "69002LYON", "75001PARIS", "13001MARSEILLE"})
            xbase::workAreas().cursor().appendRecord(
                {xbase::Value::text(std::string(r, 5)), xbase::Value::text(xbase::padRight(r + 5, 30))});
        xbase::indexOn({"IVILLE", "VILLE", "", false, false});
        xbase::indexOn({"ICP", "CP", "", false, false});
        xbase::indexOn({"ICPV", "CP+VILLE", "", false, false});
        // The table used for the setup is closed, so the control starts with no work area open and
        // finds the files through grepcommun.
        xbase::workAreas().closeAll();
        globals().grepcommun = folder;
        QWidget form;
        auto* lbl = new VcxLabel(&form);
        lbl->setText(QStringLiteral("CP / Ville / Pays"));
        lbl->setGeometry(20, 22, 110, 20);
        auto* pair = new VcxCpVille(&form);
        pair->setObjectName(QStringLiteral("adresse"));
        pair->move(140, 20);
        pair->init();
        pair->setPays("France");
        pair->mmajcp();
        // Only one of the four codes starts with 7, so this single key has to lead to 75001 and
        // its town, PARIS.
        QTest::keyClick(pair->cboCP()->cboStd(), '7');
        const QImage img = drawForm(form, QSize(600, 60));
        EXPECT_EQ(pair->villeText(), "PARIS");
        EXPECT_TRUE(img.save(QDir(outFolder).filePath(QStringLiteral("ui-cpville.png"))));
        // The pair goes while the work areas are still as it left them, before they are closed.
        // Deleting a child removes it from its parent, so the form does not delete it a second
        // time.
        delete pair;
        xbase::workAreas().closeAll();
    }
}
