#include "common/ui/apparence.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLibraryInfo>
#include <QTranslator>
#include <cmath>
#include <map>
#include <utility>

namespace zd {

namespace {

// Advance widths, in thousandths of the em, of the Windows sans-serif
// faces the layouts were drawn with (Arial's, which MS Sans Serif and its
// TrueType successor follow closely), for the letters, digits and blank.
struct Largeur {
    char c;
    int milliemes;
};
constexpr Largeur kLargeurs[] = {
    {'a', 556}, {'b', 556}, {'c', 500}, {'d', 556}, {'e', 556}, {'f', 278}, {'g', 556},
    {'h', 556}, {'i', 222}, {'j', 222}, {'k', 500}, {'l', 222}, {'m', 833}, {'n', 556},
    {'o', 556}, {'p', 556}, {'q', 556}, {'r', 333}, {'s', 500}, {'t', 278}, {'u', 556},
    {'v', 500}, {'w', 722}, {'x', 500}, {'y', 500}, {'z', 500}, {'A', 667}, {'B', 667},
    {'C', 722}, {'D', 722}, {'E', 667}, {'F', 611}, {'G', 778}, {'H', 722}, {'I', 278},
    {'J', 500}, {'K', 667}, {'L', 556}, {'M', 833}, {'N', 722}, {'O', 778}, {'P', 667},
    {'Q', 778}, {'R', 722}, {'S', 667}, {'T', 611}, {'U', 722}, {'V', 667}, {'W', 944},
    {'X', 667}, {'Y', 667}, {'Z', 611}, {'0', 556}, {'1', 556}, {'2', 556}, {'3', 556},
    {'4', 556}, {'5', 556}, {'6', 556}, {'7', 556}, {'8', 556}, {'9', 556}, {' ', 278},
};

const char* const kFamillesWindows[] = {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg",
                                        "MS Shell Dlg 2", "Arial", "Helvetica"};

bool estFamilleWindows(const QString& f) {
    for (const char* w : kFamillesWindows)
        if (f.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// How far a face's widths lie from the Windows face's at that size: the
// sum over the sample of each character's difference, in pixels.
double ecartLargeurs(const QFont& f) {
    const QFontMetricsF m(f);
    const double pixels = f.pixelSize();
    double ecart = 0;
    for (const Largeur& l : kLargeurs)
        ecart += std::abs(m.horizontalAdvance(QLatin1Char(l.c)) - l.milliemes * pixels / 1000.0);
    return ecart;
}

// Faces that cannot stand for a sans-serif text face.
bool candidate(const QString& family) {
    if (QFontDatabase::isFixedPitch(family)) return false;
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin)) return false;
    const QString f = family.toLower();
    for (const char* no : {"mono", "math", "symbol", "awesome", "emoji", "dingbat"})
        if (f.contains(QLatin1String(no))) return false;
    if (f.contains(QLatin1String("serif")) && !f.contains(QLatin1String("sans"))) return false;
    return !estFamilleWindows(family);
}

}  // namespace

int pixelsWindows(double points) {
    return int(std::lround(points * 96.0 / 72.0));
}

QString familleProche(const QString& familleWindows, int pixels) {
    if (!estFamilleWindows(familleWindows)) return familleWindows;
    static std::map<int, QString> choisies;
    if (auto it = choisies.find(pixels); it != choisies.end()) return it->second;
    QString meilleure = familleWindows;
    double ecart = -1;
    for (const QString& family : QFontDatabase::families()) {
        if (!candidate(family)) continue;
        QFont f(family);
        f.setPixelSize(pixels);
        if (!QFontInfo(f).family().startsWith(family, Qt::CaseInsensitive)) continue;
        const double d = ecartLargeurs(f);
        if (ecart < 0 || d < ecart) {
            ecart = d;
            meilleure = family;
        }
    }
    choisies[pixels] = meilleure;
    return meilleure;
}

QFont policeWindows(const QString& familleWindows, double points, bool gras) {
    QFont f(familleWindows);
    f.setPixelSize(pixelsWindows(points));
    f.setBold(gras);
    return f;
}

bool installerTraductionsQt(QApplication& app) {
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool une = false;
    for (const char* catalogue : {"qtbase_fr", "qt_fr"}) {
        auto* t = new QTranslator(&app);
        if (t->load(QLatin1String(catalogue), dossier) && QApplication::installTranslator(t)) {
            une = true;
        } else {
            delete t;
        }
    }
    return une;
}

void habillerApplication(QApplication& app, const QString& nomProgramme) {
    installerTraductionsQt(app);
    const QString famille = familleProche(QStringLiteral("MS Sans Serif"), pixelsWindows(8));
    for (const char* w : kFamillesWindows) {
        QFont::removeSubstitutions(QLatin1String(w));
        QFont::insertSubstitution(QLatin1String(w), famille);
    }
    QApplication::setFont(policeWindows(QStringLiteral("MS Sans Serif"), 8));
    // Qt titles a window without a title of its own after the application.
    QCoreApplication::setApplicationName(nomProgramme);
}

}  // namespace zd
