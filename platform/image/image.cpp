#include "platform/image/image.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace plat::image {
namespace {

QString qpath(const std::string& p) {
    return QString::fromStdString(p);
}

void requireSource(const std::string& source) {
    QFileInfo info(qpath(source));
    if (!info.exists() || !info.isFile())
        throw ImageError(ImageError::Code::SourceMissing, source, "no such image file: " + source);
}

// A cut JPEG decodes without error, its missing part grey: the end-of-image
// marker must follow the last start of scan (0xFF in scan data is always
// stuffed, so no marker appears inside it).
bool jpegComplete(const QByteArray& d) {
    qsizetype sos = d.lastIndexOf(QByteArray("\xFF\xDA", 2));
    return sos >= 0 && d.indexOf(QByteArray("\xFF\xD9", 2), sos + 2) >= 0;
}

uint32_t le32(const QByteArray& d, int at) {
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
           uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
}

// A cut uncompressed BMP decodes too, its missing rows black: the pixel
// rows the header announces must all be in the file.
bool bmpComplete(const QByteArray& d) {
    if (d.size() < 54) return false;
    uint32_t offset = le32(d, 10), headerSize = le32(d, 14);
    if (headerSize < 40) return true;  // old OS/2 header: left to the decoder
    int32_t width = int32_t(le32(d, 18)), height = int32_t(le32(d, 22));
    uint16_t bits = uint16_t(uint8_t(d[28]) | uint8_t(d[29]) << 8);
    uint32_t compression = le32(d, 30);
    if (compression != 0 && compression != 3) return true;  // RLE: sizes vary
    uint64_t stride = ((uint64_t(std::abs(width)) * bits + 31) / 32) * 4;
    uint64_t need = uint64_t(offset) + stride * uint64_t(std::abs(int64_t(height)));
    return uint64_t(d.size()) >= need;
}

QImage readImage(const std::string& source) {
    requireSource(source);
    QFile file(qpath(source));
    if (!file.open(QIODevice::ReadOnly))
        throw ImageError(ImageError::Code::Unreadable, source,
                         "cannot read " + source + ": " + file.errorString().toStdString());
    QByteArray data = file.readAll();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();  // empty once the image is read
    QImage img = reader.read();
    if (img.isNull())
        throw ImageError(ImageError::Code::Unreadable, source,
                         "cannot decode " + source + ": " + reader.errorString().toStdString());
    if ((format == "jpeg" && !jpegComplete(data)) || (format == "bmp" && !bmpComplete(data)))
        throw ImageError(ImageError::Code::Unreadable, source, "truncated image: " + source);
    return img;
}

// JPEG has no alpha: what is transparent shows the white of paper.
QImage flattened(const QImage& img) {
    QImage out(img.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, img);
    p.end();
    return out;
}

QImage fitted(const QImage& img, int maxW, int maxH) {
    int w = img.width(), h = img.height();
    if ((maxW <= 0 || w <= maxW) && (maxH <= 0 || h <= maxH)) return img;
    QSize bound(maxW > 0 ? maxW : w, maxH > 0 ? maxH : h);
    return img.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

[[noreturn]] void writeFailed(const std::string& target, const QString& why) {
    throw ImageError(ImageError::Code::WriteFailed, target,
                     "cannot write " + target + ": " + why.toStdString());
}

}  // namespace

ImageInfo probe(const std::string& path) {
    requireSource(path);
    QImageReader reader(qpath(path));
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    QByteArray format = reader.format();
    if (format.isEmpty() || !size.isValid()) {
        // Some decoders only know the size once they have read the image.
        QImage img = readImage(path);
        size = img.size();
        if (format.isEmpty()) format = QImageReader::imageFormat(qpath(path));
    }
    return ImageInfo{format.toLower().toStdString(), size.width(), size.height()};
}

void copyFile(const std::string& source, const std::string& target) {
    requireSource(source);
    QFile in(qpath(source));
    if (!in.open(QIODevice::ReadOnly))
        throw ImageError(ImageError::Code::Unreadable, source,
                         "cannot read " + source + ": " + in.errorString().toStdString());
    QSaveFile out(qpath(target));
    if (!out.open(QIODevice::WriteOnly)) writeFailed(target, out.errorString());
    char buf[1 << 16];
    for (;;) {
        qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            throw ImageError(ImageError::Code::Unreadable, source,
                             "cannot read " + source + ": " + in.errorString().toStdString());
        if (n == 0) break;
        if (out.write(buf, n) != n) {
            out.cancelWriting();
            writeFailed(target, out.errorString());
        }
    }
    if (!out.commit()) writeFailed(target, out.errorString());
}

void convertToJpeg(const std::string& source, const std::string& target,
                   const JpegOptions& options) {
    QImage img = fitted(flattened(readImage(source)), options.maxWidth, options.maxHeight);
    QSaveFile out(qpath(target));
    if (!out.open(QIODevice::WriteOnly)) writeFailed(target, out.errorString());
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(std::clamp(options.quality, 0, 100));
    if (!writer.write(img)) {
        out.cancelWriting();
        writeFailed(target, writer.errorString());
    }
    if (!out.commit()) writeFailed(target, out.errorString());
}

}  // namespace plat::image
