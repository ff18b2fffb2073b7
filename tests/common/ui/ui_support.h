// Shared fixtures of the widget library tests.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <string>

#include "common/data/globals.h"
#include "common/ui/pictures.h"

namespace zdtest {

// Puts the run's globals back as they were.
struct GlobalsGuard {
    zd::Globals saved = zd::globals();
    ~GlobalsGuard() { zd::globals() = saved; }
};

// A unique temporary folder, removed afterwards.
struct TempDir {
    QString path;
    TempDir() {
        std::string tmpl = QDir::tempPath().toStdString() + "/zd_ui_XXXXXX";
        if (char* p = mkdtemp(tmpl.data())) path = QString::fromLocal8Bit(p);
    }
    ~TempDir() {
        if (!path.isEmpty()) QDir(path).removeRecursively();
    }
    QString file(const QString& name) const { return QDir(path).filePath(name); }
};

// A picture folder holding one small plain picture per name, made here, and
// set as the library's folder for the test.
struct PictureFolder {
    TempDir dir;
    explicit PictureFolder(const QStringList& names, int side = 8) {
        int k = 0;
        for (const QString& n : names) {
            QImage img(side, side, QImage::Format_RGB32);
            img.fill(QColor::fromHsv((k++ * 47) % 360, 200, 200));
            const QString ext = n.section(QLatin1Char('.'), -1).toLower();
            img.save(dir.file(n), ext == QLatin1String("bmp")   ? "BMP"
                                  : ext == QLatin1String("ico") ? "ICO"
                                                                : "PNG");
        }
        zd::setPictureFolder(dir.path);
    }
    ~PictureFolder() { zd::setPictureFolder(QString()); }
};

}  // namespace zdtest
