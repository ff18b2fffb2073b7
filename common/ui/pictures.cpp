#include "common/ui/pictures.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPixmapCache>

#include "common/data/globals.h"
#include "common/ui/conventions.h"

namespace zd {

namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

// File listing of one folder, lower-cased name -> real name. A name that is
// not in the listing makes it read again, so files added later are found.
QHash<QString, QString> readListing(const QString& folder) {
    QHash<QString, QString> names;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries) names.insert(e.toLower(), e);
    return names;
}

QString findInListing(const QString& folder, const QString& lowerName) {
    static QHash<QString, QHash<QString, QString>> cache;
    auto it = cache.find(folder);
    if (it != cache.end()) {
        auto hit = it->constFind(lowerName);
        if (hit != it->constEnd()) return *hit;
    }
    it = cache.insert(folder, readListing(folder));
    return it->value(lowerName);
}

// Finds one path component in a folder, letter case ignored.
QString findEntry(const QString& folder, const QString& name) {
    QDir dir(folder);
    if (dir.exists(name)) return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

}  // namespace

QString localPath(const QString& windowsPath) {
    QString p = windowsPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':')) p = p.mid(2);  // drive letter
    if (p.isEmpty()) return p;
    QString base = p.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QDir::currentPath();
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString cur = base;
    for (const QString& part : parts) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            cur = QFileInfo(cur).path();
            continue;
        }
        QString found = findEntry(cur, part);
        if (found.isEmpty()) return p;
        cur = QDir(cur).filePath(found);
    }
    return QDir::cleanPath(cur);
}

void setPictureFolder(const QString& localFolder) {
    folderOverride() = localFolder;
}

QString pictureFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    const Globals& g = globals();
    return localPath(fromCp1252(g.gcrepexec + g.grepimage));
}

QString resolvePicture(const QString& name) {
    QString file = name.trimmed();
    qsizetype cut = qMax(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/')));
    if (cut >= 0) file = file.mid(cut + 1);
    if (file.isEmpty()) return {};
    const QString folder = pictureFolder();
    const QString found = findInListing(folder, file.toLower());
    if (found.isEmpty()) return {};
    return QDir(folder).filePath(found);
}

QPixmap loadPicture(const QString& name) {
    const QString path = resolvePicture(name);
    if (path.isEmpty()) return {};
    const QString key = QStringLiteral("zdpic:") + path + QLatin1Char(':') +
                        QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    pm.load(path);
    if (!pm.isNull()) QPixmapCache::insert(key, pm);
    return pm;
}

}  // namespace zd
