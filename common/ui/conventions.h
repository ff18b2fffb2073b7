// What every class of the themed widget library shares: colour settings held
// as decimal text, the field style, the product letter, the access-rights
// switch and the caption conventions of the old forms toolkit.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <Qt>
#include <string>

class QKeyEvent;

namespace zd {

// Key codes as the run-time's key-press events give them (Enter 13, Tab 9,
// Escape 27, Backspace 127, Delete 7, else the character), and the
// shift (1) / ctrl (2) / alt (4) state.
int keyCode(const QKeyEvent* e);
int shiftAltCtrl(Qt::KeyboardModifiers m);

// Colour numbers are red + 256 * green + 65536 * blue.
inline constexpr long long kColorWhite = 16777215;
inline constexpr long long kColorDarkBlue = 8388608;  // RGB(0,0,128)

// Fixed greys of the library: underline of an enabled field, and underline of
// a disabled field / greyed captions.
inline const QColor kGreyEnabledLine{100, 100, 100};
inline const QColor kGreyDisabled{191, 191, 191};
// Block panels fall back on this when their setting is empty.
inline const QColor kBlockFallback{233, 233, 233};

// Numeric value of a text the way the run-time's VAL reads it: leading blanks,
// an optional sign, then digits up to the first other character; the whole
// part is kept. "N", "" and "abc" give 0.
long long textNumber(const std::string& text);

// A colour number as a colour; numbers outside 0..white give black.
QColor colourFromNumber(long long n);
// A colour global (decimal text) as a colour: non-numeric text gives black.
QColor colourFromSetting(const std::string& text);
// As above, but an empty (or blank) setting takes the fallback.
QColor colourFromSetting(const std::string& text, const QColor& fallbackWhenEmpty);
// Lists and grids: the setting is valid when it is not empty and its number
// lies within 0..white; otherwise the fallback number is used.
long long listColourNumber(const std::string& text, long long fallback);

// "r,g,b" of a colour number, as the colour-splitting procedure writes it.
std::string colourComponents(long long n);
// The colour rebuilt from an "r,g,b" text.
QColor colourFromComponents(const std::string& rgb);
// Passing a colour number through its components and back, as the window
// classes do.
QColor colourThroughComponents(long long n);

// Field style of the entry fields, from gstypechamp.
enum class FieldStyle { Flat, Boxed, AsDesigned };
FieldStyle fieldStyle(const std::string& gstypechamp);
FieldStyle currentFieldStyle();

// glogiciel compared as a whole value (trailing blanks ignored).
bool productIs(const char* letter);
// gcacces is "O": rights are checked per function.
bool accessRightsOn();
// Whether a control with this function code may be enabled: always true
// when the rights switch is off, otherwise the rights lookup's answer.
bool rightsAllow(const std::string& codeAcces);

// A window with a right-click handler of its own (the old toolkit's
// RightClick), to which its pictures and labels pass their right-clicks.
class RightClickHandler {
  public:
    virtual ~RightClickHandler() = default;
    virtual void RightClick() = 0;
};
// Makes a right-click (released on w) run RightClick of the nearest
// enclosing widget that has one; w does nothing of its own with it.
void passRightClick(QWidget* w);

// cp1252 bytes from tables and settings <-> QString, at the widget edge.
QString fromCp1252(const std::string& bytes);
std::string toCp1252(const QString& text);

// Definitions typed with quotes still work: every double quote removed.
QString withoutQuotes(const QString& text);
// "\<" marks the access key of a caption; Qt writes it "&" (and a literal
// ampersand as "&&").
QString mnemonicText(const QString& caption);
// The caption as shown: access-key marker and quotes removed.
QString plainCaption(const QString& caption);
// The letter after "\<" (upper case), or a null QChar.
QChar accessKeyLetter(const QString& caption);

}  // namespace zd
