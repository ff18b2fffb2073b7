/*
 * Translates between the text-based conventions of settings and captions and the types Qt works
 * with: keys, colours, field styles, access rights, cp1252 text and access-key markers. The colour
 * functions build on one another, with textNumber reading the digits and colourFromNumber
 * splitting them into bytes. Style, product and rights queries read globals() on each call, so a
 * changed setting counts from the next call. Right-clicks travel through an event filter up the
 * chain of parent widgets.
 */
#include "common/ui/conventions.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "common/data/couleurs.h"
#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/ui/accesfonction.h"
#include "platform/ui/cp1252.h"

namespace zd {

int shiftAltCtrl(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// Named keys are matched before the text, because Backspace and Delete have codes here that differ
// from their control characters. A key without text, such as an arrow, gives Qt's own key number.
int keyCode(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Backspace:
            return 127;
        case Qt::Key_Delete:
            return 7;
        default:
            break;
    }
    if (!e->text().isEmpty()) return e->text().at(0).unicode();
    return e->key();
}

long long textNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Once n reaches 10^12 further digits are passed over without being added, so a long run
        // of digits cannot overflow.
        if (n < 1000000000000LL) n = n * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -n : n;
}

QColor colourFromNumber(long long n) {
    if (n < 0 || n > kColorWhite) return QColor(0, 0, 0);
    // Red is the lowest byte: 8388608 is 0x800000, which gives red 0, green 0, blue 128.
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

QColor colourFromSetting(const std::string& text) {
    return colourFromNumber(textNumber(text));
}

QColor colourFromSetting(const std::string& text, const QColor& fallbackWhenEmpty) {
    if (alltrim(text).empty()) return fallbackWhenEmpty;
    return colourFromSetting(text);
}

// Text without digits, such as "abc", reads as 0, which is in range: it gives black, not the
// fallback.
long long listColourNumber(const std::string& text, long long fallback) {
    if (alltrim(text).empty()) return fallback;
    long long n = textNumber(text);
    if (n < 0 || n > kColorWhite) return fallback;
    return n;
}

std::string colourComponents(long long n) {
    return definircouleur(n);
}

// Parts that are absent stay 0 and each is held within 0..255: "300,20" gives 255, 20, 0.
QColor colourFromComponents(const std::string& rgb) {
    int parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
        size_t comma = rgb.find(',', start);
        parts[k] = int(textNumber(
            rgb.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (int& p : parts) p = p < 0 ? 0 : (p > 255 ? 255 : p);
    return QColor(parts[0], parts[1], parts[2]);
}

QColor colourThroughComponents(long long n) {
    return colourFromComponents(colourComponents(n));
}

FieldStyle fieldStyle(const std::string& gstypechamp) {
    // A missing setting reads back as one blank, which counts as empty.
    const std::string s = alltrim(gstypechamp);
    if (s.empty() || s == "1") return FieldStyle::Flat;
    if (s == "2") return FieldStyle::Boxed;
    return FieldStyle::AsDesigned;
}

FieldStyle currentFieldStyle() {
    return fieldStyle(globals().gstypechamp);
}

bool productIs(const char* letter) {
    return alltrim(globals().glogiciel) == letter;
}

bool accessRightsOn() {
    return alltrim(globals().gcacces) == "O";
}

// The rights lookup is not called at all while the switch is off.
bool rightsAllow(const std::string& codeAcces) {
    return !accessRightsOn() || accesFonction(codeAcces);
}

QString fromCp1252(const std::string& bytes) {
    return plat::ui::qstringFromCp1252(bytes);
}

std::string toCp1252(const QString& text) {
    return plat::ui::cp1252FromQString(text);
}

QString withoutQuotes(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char('"'));
    return s;
}

QString mnemonicText(const QString& caption) {
    QString s = caption;
    // Ampersands are doubled first; done second, this would also double the one written for the
    // marker. "\<R & D" becomes "&R && D".
    s.replace(QLatin1String("&"), QLatin1String("&&"));
    s.replace(QLatin1String("\\<"), QLatin1String("&"));
    return s;
}

QString plainCaption(const QString& caption) {
    QString s = withoutQuotes(caption);
    s.remove(QLatin1String("\\<"));
    return s;
}

QChar accessKeyLetter(const QString& caption) {
    qsizetype at = caption.indexOf(QLatin1String("\\<"));
    // A marker at the very end has no letter after it and counts as none.
    if (at < 0 || at + 2 >= caption.size()) return QChar();
    return caption.at(at + 2).toUpper();
}

namespace {

// Event filter that hands a released right button to the first RightClickHandler found from the
// watched widget upwards. When one is found the event is consumed; otherwise it goes on to the
// widget as usual.
class PasseClicDroit : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(e)->button() != Qt::RightButton)
            return false;
        for (QWidget* w = qobject_cast<QWidget*>(o); w; w = w->parentWidget())
            if (auto* h = dynamic_cast<RightClickHandler*>(w)) {
                h->RightClick();
                return true;
            }
        return false;
    }
};

}  // namespace

void passRightClick(QWidget* w) {
    // The filter is a child of w and is deleted with it.
    w->installEventFilter(new PasseClicDroit(w));
}

}  // namespace zd
