#include "platform/image/image.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>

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

QImage readImage(const std::string& source) {
    requireSource(source);
    QImageReader reader(qpath(source));
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QImage img = reader.read();
    if (img.isNull())
        throw ImageError(ImageError::Code::Unreadable, source,
                         "cannot decode " + source + ": " + reader.errorString().toStdString());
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
