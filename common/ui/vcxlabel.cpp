#include "common/ui/vcxlabel.h"

#include <QFile>
#include <QMouseEvent>

#include "common/data/globals.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "platform/text/case.h"

namespace zd {

namespace {
std::string lowerTrimmed(std::string s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return plat::text::lowerAscii(std::string_view(s).substr(b, e - b + 1));
}
}  // namespace

std::string readIniValue(const QString& localFile, const std::string& section,
                         const std::string& key) {
    QFile f(localFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const std::string wantSection = lowerTrimmed(section), wantKey = lowerTrimmed(key);
    bool inSection = false;
    while (!f.atEnd()) {
        std::string line = f.readLine().toStdString();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::string t = lowerTrimmed(line);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            inSection =
                close != std::string::npos && lowerTrimmed(t.substr(1, close - 1)) == wantSection;
            continue;
        }
        if (!inSection) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (lowerTrimmed(line.substr(0, eq)) == wantKey) return line.substr(eq + 1);
    }
    return {};
}

VcxLabel::VcxLabel(QWidget* parent) : QLabel(QStringLiteral("Label1"), parent) {}

QColor VcxLabel::captionColour() const {
    return palette().color(QPalette::WindowText);
}

void VcxLabel::setCaptionColour(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void VcxLabel::init() {
    if (!productIs("K")) return;
    const Globals& g = globals();
    const QString file = localPath(fromCp1252(g.gsrepuser + kIniUserK));
    setCaptionColour(colourFromSetting(readIniValue(file, "INTERFACE", "IntLabel")));
}

VcxLblInvisible::VcxLblInvisible(QWidget* parent) : VcxLabel(parent) {
    setText(QString());
    setCursor(Qt::PointingHandCursor);
}

void VcxLblInvisible::mouseReleaseEvent(QMouseEvent* e) {
    VcxLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

}  // namespace zd
