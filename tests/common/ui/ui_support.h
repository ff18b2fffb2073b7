// Shared fixtures of the widget library tests.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <map>
#include <string>

#include "common/data/applicationhote.h"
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

// A hosting product's application object: settings by key, its menu
// reactivations and the count of its module windows.
struct HoteTest : zd::ApplicationHote {
    struct Ini : GestionIni {
        std::map<std::string, std::string> values;
        std::string getini(const std::string&, const std::string& cle,
                           const std::string&) override {
            auto it = values.find(cle);
            return it == values.end() ? std::string() : it->second;
        }
        void writeini(const std::string&, const std::string&, const std::string&,
                      const std::string&) override {}
    } ini;
    struct M : Menu {
        int reactivations = 0;
        void activew_actived() override { ++reactivations; }
        void activew_deactived() override {}
    } menu;
    int modules = 0;
    std::string appname() const override { return "K"; }
    std::string mois(int) const override { return {}; }
    GestionIni& pogestionini() override { return ini; }
    Menu& omenu() override { return menu; }
    void modifiermenugeneral(bool) override {}
    int propn_exist_module() const override { return modules; }
    void setPropn_exist_module(int n) override { modules = n; }
    std::string qulicone() const override { return "qul.ico"; }
};

}  // namespace zdtest
