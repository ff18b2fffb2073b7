#include "export/imageconv.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <fstream>

#include "platform/winpath/winpath.h"
#include "tests/support/gui_application.h"

namespace fs = std::filesystem;

namespace {

class ImageConvTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { zdtest::ensureGuiApplication(); }
    void SetUp() override {
        char tmpl[] = "/tmp/zd-conv-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::create_directories(dir_ / "photos");
        fs::create_directories(dir_ / "transfert" / "photo");
        plat::winpath::mapper().addRoot("Q:", dir_.string());
        QImage img(120, 80, QImage::Format_ARGB32);
        img.fill(QColor(10, 120, 200, 255));
        ASSERT_TRUE(
            img.save(QString::fromStdString((dir_ / "photos" / "vue.png").string()), "png"));
    }
    void TearDown() override { fs::remove_all(dir_); }
    QSize jpegSize(const fs::path& p) {
        QImageReader r(QString::fromStdString(p.string()));
        r.setDecideFormatFromContent(true);
        EXPECT_EQ(r.format(), "jpeg");
        return r.read().size();
    }
    fs::path dir_;
};

TEST_F(ImageConvTest, GconvjpgWritesABoundedJpegAndAddsTheBackslash) {
    EXPECT_TRUE(
        zd::gconvjpg("Q:\\photos\\vue.png", "Q:\\transfert\\photo", "A@1@1.JPG", 60, 60, 80));
    EXPECT_EQ(jpegSize(dir_ / "transfert" / "photo" / "A@1@1.JPG"), QSize(60, 40));
    EXPECT_TRUE(zd::gconvjpg("Q:\\photos\\vue.png", "Q:\\transfert\\photo\\", "B.JPG", 0, 0, 80));
    EXPECT_EQ(jpegSize(dir_ / "transfert" / "photo" / "B.JPG"), QSize(120, 80));
}

TEST_F(ImageConvTest, FailuresAreFalseAndLeaveNoFile) {
    EXPECT_FALSE(zd::gconvjpg("Q:\\photos\\absent.png", "Q:\\transfert\\photo", "X.JPG", 0, 0, 80));
    std::ofstream(dir_ / "photos" / "bad.jpg") << "garbage";
    EXPECT_FALSE(zd::gconvjpg("Q:\\photos\\bad.jpg", "Q:\\transfert\\photo", "X.JPG", 0, 0, 80));
    EXPECT_TRUE(fs::is_empty(dir_ / "transfert" / "photo"));

    zd::frmnedconvert form;
    EXPECT_EQ(form.Caption, "Form2");
    EXPECT_FALSE(
        form.converttojpeg("Q:\\photos\\bad.jpg", "Q:\\transfert\\photo\\X.JPG", 0, 0, 80));
    EXPECT_FALSE(form.oleConv.lastError().empty());
}

TEST_F(ImageConvTest, SecondControlReportsThroughItsReturnCode) {
    struct Case {
        const char* source;
        int saveType;
        int code;
    } cases[] = {
        {"Q:\\photos\\vue.png", 1, zd::ConvertControl::kOk},
        {"Q:\\photos\\absent.png", 1, zd::ConvertControl::kSourceMissing},
        {"Q:\\photos\\vue.png", 2, zd::ConvertControl::kBadSaveType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        zd::ConvertControl ctl;
        ctl.ImageName = c.source;
        ctl.OutputName = "Q:\\transfert\\photo\\C.JPG";
        ctl.SaveType = c.saveType;
        ctl.WindowRight = 30;
        ctl.WindowBottom = 30;
        ctl.Convert();
        EXPECT_EQ(ctl.TBReturnCode, c.code);
    }
    EXPECT_EQ(jpegSize(dir_ / "transfert" / "photo" / "C.JPG"), QSize(30, 20));

    zd::frmconvert form;
    EXPECT_TRUE(form.converttojpeg("Q:\\photos\\vue.png", "Q:\\transfert\\photo\\D.JPG", 0, 0, 70));
    EXPECT_EQ(form.oleConvert.SaveType, 1);
    EXPECT_EQ(form.oleConvert.JPGQuality, 70);
}

}  // namespace
