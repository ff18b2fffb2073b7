// What every window of a program of the product line looks like on this
// system: Qt's own texts (standard buttons, file and print dialogs) in
// French, and the Windows fonts the layouts were drawn for mapped to the
// installed font that measures closest, at the pixel size the layouts
// assume (96 dots per inch).
#pragma once

#include <QFont>
#include <QString>

class QApplication;

namespace zd {

// Pixel size of a Windows font size in points at 96 dpi: 8 points are 11
// pixels, as the layouts count them.
int pixelsWindows(double points);

// The installed family that stands for a Windows family ("MS Sans Serif",
// "Arial", "Tahoma" ...): the sans-serif family whose widths at that pixel
// size come closest to the Windows font's. Other names come back as given.
QString familleProche(const QString& familleWindows, int pixels = 11);

// A font of the layouts, named as they name it (the substitutions that
// habillerApplication installs map the family), its size in pixels.
QFont policeWindows(const QString& familleWindows, double points, bool gras = false);

// Loads Qt's French translations (qtbase, then qt) from Qt's translation
// folder; false when none was found.
bool installerTraductionsQt(QApplication& app);

// Everything above for a running application: the translations, the
// Windows families substituted, the default font "MS Sans Serif" 8, and
// the program's name as the title of windows and boxes that have none.
void habillerApplication(QApplication& app, const QString& nomProgramme);

}  // namespace zd
