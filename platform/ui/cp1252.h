// Code page 1252 at the edge of the dialogs: texts arrive as cp1252 bytes
// and leave as QString (the code page itself is platform/text's).
#pragma once

#include <string>
#include <string_view>

class QString;

namespace plat::ui {

// Every byte maps to one character (the five bytes unassigned by the code
// page keep their own value), so the conversion loses nothing.
QString qstringFromCp1252(std::string_view bytes);
// Characters outside the code page become '?'.
std::string cp1252FromQString(const QString& text);
// Same as plat::text::fromUtf8; prefer plat::text::cp for literals.
std::string cp1252FromUtf8(std::string_view utf8);

}  // namespace plat::ui
