/*
 * Checks the probing, JPEG conversion and plain copying of pictures against real files, in a
 * temporary folder made afresh for each test. A test writes its source with Qt, with a hand-made
 * GIF writer or as raw bytes, calls the layer under test, then decodes or compares what landed on
 * disk. Failures are judged by the error thrown and, for damaged sources, also by the old target's
 * bytes and by a folder listing that would show a leftover file.
 */
#include "platform/image/image.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/gui_application.h"

namespace fs = std::filesystem;
using plat::image::ImageError;

namespace {

// Fixture shared by the tests below. The GUI application is set up once for the suite, while the
// folder is made before each test and removed after it, so no test sees another's files.
class ImageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { zdtest::ensureGuiApplication(); }
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so the template has to be a writable
        // array and not a string literal.
        char tmpl[] = "/tmp/zd-image-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // A picture that survives JPEG: four flat quadrants.
    static QImage quadrants(int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(0, 0, w / 2, h / 2, QColor(200, 30, 30));
        // The right and lower parts take the remainder, so odd sizes are covered to the last
        // pixel: 37 wide splits into 18 and 19, 23 high into 11 and 12.
        p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 200, 30));
        p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(30, 30, 200));
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(240, 240, 40));
        return img;
    }
    // Qt reads GIF but cannot write it: a four-colour GIF by hand, its LZW
    // stream reset every two pixels so that codes stay three bits wide.
    static bool saveGif(const QImage& img, const std::string& file) {
        // The same four colours as in quadrants(), so its pictures lose nothing in the GIF.
        const QRgb palette[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                                 qRgb(240, 240, 40)};
        // Index of the closest palette colour by the sum of the channel differences. That sum is
        // at most 765, so the first entry always beats the starting value; on a tie the lower
        // index stays.
        auto nearest = [&](QRgb c) {
            int best = 0, bestD = 1 << 30;
            for (int i = 0; i < 4; ++i) {
                int d = std::abs(qRed(c) - qRed(palette[i])) +
                        std::abs(qGreen(c) - qGreen(palette[i])) +
                        std::abs(qBlue(c) - qBlue(palette[i]));
                if (d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            return best;
        };
        std::string out = "GIF89a";
        // GIF stores its numbers low byte first: a width of 37 becomes 0x25 0x00.
        auto u16 = [&](int v) { out += char(v & 0xFF), out += char(v >> 8); };
        u16(img.width());
        u16(img.height());
        // In 0x81 the top bit announces a global colour table and the low three bits, here 1, give
        // its size as 2^(1+1) = 4 entries. The two zeros are the background index and the pixel
        // aspect ratio.
        out += char(0x81), out += char(0), out += char(0);  // global table of 4 colours
        for (QRgb c : palette) out += char(qRed(c)), out += char(qGreen(c)), out += char(qBlue(c));
        out += ',';
        // Position and size of the single frame, which covers the whole canvas. The zero byte
        // after it means no local colour table and no interlacing.
        u16(0), u16(0), u16(img.width()), u16(img.height());
        out += char(0);
        // With a minimum size of 2, codes 0 to 3 are the colours, 4 is clear and 5 is end, and
        // codes start out three bits wide.
        out += char(2);  // minimum code size
        std::string data;
        uint32_t acc = 0;
        int bits = 0;
        // Packs codes from the lowest bit up and moves each full byte to data. Codes 4, 0, 0 make
        // nine bits: the byte 0x04 goes out and one bit waits in acc for the next code.
        auto putCode = [&](int code) {
            acc |= uint32_t(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data += char(acc & 0xFF);
                acc >>= 8;
                bits -= 8;
            }
        };
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // After a clear the next free code is 6, and two pixels add one entry at most. The
                // table therefore never reaches 8 entries, where the decoder would switch to
                // four-bit codes. The count runs on across rows, so a pair may span two of them.
                if (n++ % 2 == 0) putCode(4);  // clear
                putCode(nearest(img.pixel(x, y)));
            }
        putCode(5);  // end
        // The last code rarely ends on a byte boundary; without this its remaining bits would be
        // lost.
        if (bits) data += char(acc & 0xFF);
        // Image data travels in blocks of at most 255 bytes, each led by its length. A 37 by 23
        // picture has 851 pixels, hence 426 clears, 851 colours and one end code: 3834 bits, or
        // 480 bytes, cut into blocks of 255 and 225.
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t len = std::min<size_t>(255, data.size() - i);
            out += char(len);
            out += data.substr(i, len);
        }
        // A block of length zero closes the image data, and the semicolon closes the file.
        out += char(0);
        out += ';';
        writeBytes(file, out);
        return true;
    }
    static bool save(const QImage& img, const std::string& file, const char* format) {
        if (std::string(format) == "gif") return saveGif(img, file);
        return img.save(QString::fromStdString(file), format);
    }
    static std::string bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void writeBytes(const std::string& file, const std::string& data) {
        std::ofstream(file, std::ios::binary) << data;
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        // The directory iterator gives no fixed order, so the names are sorted to be comparable
        // with a literal list. Capitals sort before small letters, as in "PHOTO.JPG", "dest.jpg".
        std::sort(names.begin(), names.end());
        return names;
    }
    static QImage decodeJpeg(const std::string& file) {
        QImageReader r(QString::fromStdString(file));
        // Makes the reader go by the bytes alone, so a file of another format that merely carries
        // a JPEG name fails the check below.
        r.setDecideFormatFromContent(true);
        EXPECT_EQ(r.format(), "jpeg") << file;
        return r.read();
    }

    fs::path dir_;
};

TEST_F(ImageTest, EverySourceFormatBecomesAJpegOfTheSameSize) {
    for (const char* format : {"png", "bmp", "gif", "tiff"}) {
        SCOPED_TRACE(format);
        // A missing plugin would otherwise look like a fault of the conversion, so it stops the
        // test with its own message.
        ASSERT_TRUE(QImageReader::supportedImageFormats().contains(format))
            << "Qt image plugin missing for " << format;
        std::string src = path(std::string("source.") + format);
        // Odd sides would reveal a conversion that rounds the size to even numbers or to whole
        // JPEG blocks.
        ASSERT_TRUE(save(quadrants(37, 23), src, format));
        ASSERT_EQ(plat::image::probe(src).format, format);
        std::string dst = path(std::string("out-") + format + ".JPG");
        plat::image::convertToJpeg(src, dst);

        QImage out = decodeJpeg(dst);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(out.size(), QSize(37, 23));
        // Pixel (4, 4) lies inside the red quadrant, which is 18 by 11 here. The margin of 40
        // allows for the colour loss of JPEG.
        QColor topLeft = out.pixelColor(4, 4);
        EXPECT_NEAR(topLeft.red(), 200, 40);
        EXPECT_NEAR(topLeft.green(), 30, 40);
        auto info = plat::image::probe(dst);
        EXPECT_EQ(info.format, "jpeg");
        EXPECT_EQ(info.width, 37);
    }
}

TEST_F(ImageTest, TransparencyBecomesWhite) {
    QImage img(40, 40, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so simply dropping the alpha channel would turn
    // the border black.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(10, 10, 20, 20, QColor(0, 0, 0));
    // The painter has to let go of the image before it is saved.
    p.end();
    std::string src = path("alpha.png");
    ASSERT_TRUE(img.save(QString::fromStdString(src), "png"));
    plat::image::convertToJpeg(src, path("alpha.jpg"));

    QImage out = decodeJpeg(path("alpha.jpg"));
    // The square covers 10 to 29 both ways, so (1, 1) is in the transparent border and (20, 20) in
    // the opaque black.
    QColor corner = out.pixelColor(1, 1), centre = out.pixelColor(20, 20);
    EXPECT_GE(corner.red(), 245);  // not the black that bare RGB under alpha would give
    EXPECT_GE(corner.green(), 245);
    EXPECT_GE(corner.blue(), 245);
    EXPECT_LE(centre.red(), 20);
}

TEST_F(ImageTest, ContentDecidesNotTheExtension) {
    std::string src = path("PHOTO1.jpg");  // a PNG under a JPEG name
    ASSERT_TRUE(quadrants(30, 20).save(QString::fromStdString(src), "png"));
    EXPECT_EQ(plat::image::probe(src).format, "png");
    plat::image::convertToJpeg(src, path("out.jpg"));
    EXPECT_EQ(decodeJpeg(path("out.jpg")).size(), QSize(30, 20));
}

TEST_F(ImageTest, BoundsShrinkKeepingTheAspectAndNeverEnlarge) {
    std::string src = path("big.png");
    ASSERT_TRUE(quadrants(400, 200).save(QString::fromStdString(src), "png"));
    // A bound of 0 leaves that side free. For a 400 by 200 source, 100 by 100 gives the factors
    // 0.25 and 0.5, and the smaller one wins: 100 by 50. A width bound of 1000 would mean a factor
    // of 2.5, and the size stays as it was.
    struct Case {
        int maxW, maxH;
        QSize expected;
    } cases[] = {
        {100, 100, {100, 50}},
        {0, 50, {100, 50}},
        {1000, 0, {400, 200}},
        {0, 0, {400, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxW << "x" << c.maxH);
        plat::image::convertToJpeg(src, path("fit.jpg"), {c.maxW, c.maxH, 80});
        EXPECT_EQ(decodeJpeg(path("fit.jpg")).size(), c.expected);
    }
}

TEST_F(ImageTest, QualityReachesTheEncoder) {
    QImage noisy(200, 200, QImage::Format_RGB32);
    // Colours that jump from pixel to pixel leave the encoder much detail to drop. On a flat
    // picture the two qualities would give files too close in size for the factor of two below.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            noisy.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x * y) % 256));
    std::string src = path("noisy.png");
    ASSERT_TRUE(noisy.save(QString::fromStdString(src), "png"));
    plat::image::convertToJpeg(src, path("low.jpg"), {0, 0, 10});
    plat::image::convertToJpeg(src, path("high.jpg"), {0, 0, 95});
    EXPECT_LT(fs::file_size(path("low.jpg")) * 2, fs::file_size(path("high.jpg")));
}

TEST_F(ImageTest, DamagedSourceFailsTypedAndLeavesTheTargetAlone) {
    std::string real = path("real.png");
    ASSERT_TRUE(quadrants(64, 64).save(QString::fromStdString(real), "png"));
    std::string png = bytes(real);
    // Only the bytes are needed from here on; the file itself would show up in the final listing.
    fs::remove(real);
    // Cut in the middle: Qt decodes these two without a word, filling the
    // missing part with grey or black.
    auto half = [&](const char* format) {
        std::string f = path(std::string("model.") + format);
        EXPECT_TRUE(quadrants(64, 64).save(QString::fromStdString(f), format));
        std::string b = bytes(f);
        fs::remove(f);
        return b.substr(0, b.size() / 2);
    };
    // Of the 40 bytes kept for cut.png, 8 are the PNG signature and 25 the header chunk, so the
    // cut falls within the next chunk's first bytes.
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"text.jpg", "this is no picture at all"},
        {"cut.png", png.substr(0, 40)},  // header only, no image data
        {"empty.png", ""},
        {"half.jpeg", half("jpeg")},
        {"half.bmp", half("bmp")},
        {"half.png", png.substr(0, png.size() / 2)},
    };
    // Not a picture on purpose: any write to it, even of a valid JPEG, changes the bytes compared
    // at the end.
    writeBytes(path("target.jpg"), "previous target");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(c.name), c.data);
        try {
            plat::image::convertToJpeg(path(c.name), path("target.jpg"));
            ADD_FAILURE() << "no error";
        } catch (const ImageError& e) {
            EXPECT_EQ(e.code(), ImageError::Code::Unreadable);
            // The error names the source that could not be read, not the target.
            EXPECT_EQ(e.path(), path(c.name));
        }
        // The same failure with no earlier target, where the conversion must not create one.
        try {
            plat::image::convertToJpeg(path(c.name), path("fresh.jpg"));
            ADD_FAILURE() << "no error";
        } catch (const ImageError&) {
        }
        EXPECT_FALSE(fs::exists(path("fresh.jpg")));
    }
    EXPECT_EQ(bytes(path("target.jpg")), "previous target");
    // Nothing half written is left beside the targets.
    EXPECT_EQ(listing(), (std::vector<std::string>{"cut.png", "empty.png", "half.bmp", "half.jpeg",
                                                   "half.png", "target.jpg", "text.jpg"}));
}

TEST_F(ImageTest, MissingSourceAndUnwritableTarget) {
    try {
        plat::image::convertToJpeg(path("none.png"), path("out.jpg"));
        ADD_FAILURE();
    } catch (const ImageError& e) {
        EXPECT_EQ(e.code(), ImageError::Code::SourceMissing);
    }
    try {
        plat::image::copyFile(path("none.jpg"), path("out.jpg"));
        ADD_FAILURE();
    } catch (const ImageError& e) {
        EXPECT_EQ(e.code(), ImageError::Code::SourceMissing);
    }
    std::string src = path("ok.png");
    ASSERT_TRUE(quadrants(8, 8).save(QString::fromStdString(src), "png"));
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and the braced list could not be deduced.
    for (auto write :
         {+[](const std::string&s, const std::string&t) { plat::image::convertToJpeg(s, t); },
          +[](const std::string&s, const std::string&t) { plat::image::copyFile(s, t); }}) {
        try {
            write(src, path("no-such-folder/out.jpg"));
            ADD_FAILURE();
        } catch (const ImageError& e) {
            EXPECT_EQ(e.code(), ImageError::Code::WriteFailed);
        }
    }
}

TEST_F(ImageTest, CopyIsByteIdenticalAndReplacesTheTarget) {
    std::string data;
    // 7919 is odd, so the pattern runs through all 256 byte values, including zeros and line ends.
    // The largest product, about 1.58 billion, still fits an int.
    for (int i = 0; i < 200000; ++i) data += char((i * 7919) % 256);  // past one buffer
    writeBytes(path("PHOTO.JPG"), data);
    // If the old content were overwritten in place without being cut, its tail would remain and
    // the comparison would fail.
    writeBytes(path("dest.jpg"), std::string(500000, 'x'));  // longer than the source
    plat::image::copyFile(path("PHOTO.JPG"), path("dest.jpg"));
    EXPECT_EQ(bytes(path("dest.jpg")), data);
    EXPECT_EQ(listing(), (std::vector<std::string>{"PHOTO.JPG", "dest.jpg"}));
}

}  // namespace

// What the error handler shows: the run-time's number and the image named.
TEST_F(ImageTest, ErrorsCarryTheirNumberAndTheImage) {
    try {
        plat::image::convertToJpeg(path("none.png"), path("out.jpg"));
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.number(), plat::kFileNotFound);
        EXPECT_EQ(e.file(), path("none.png"));
    }
    std::string src = path("ok.png");
    ASSERT_TRUE(quadrants(8, 8).save(QString::fromStdString(src), "png"));
    try {
        plat::image::copyFile(src, path("no-such-folder/out.jpg"));
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.number(), plat::kCannotWrite);
        // For a failed write the file named is the target, whereas for a missing source it was the
        // source.
        EXPECT_EQ(e.file(), path("no-such-folder/out.jpg"));
    }
    writeBytes(path("texte.png"), "pas une image");
    try {
        plat::image::convertToJpeg(path("texte.png"), path("out.jpg"));
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        // The file exists but holds no picture, a case that carries no run-time number of its own.
        EXPECT_EQ(e.number(), plat::kUnnumbered);
    }
}
