#include "platform/ui/cp1252.h"

#include <QString>

#include "platform/text/cp1252.h"

namespace plat::ui {

QString qstringFromCp1252(std::string_view bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    // Every cp1252 code point lies in the basic plane: one QChar per byte.
    for (unsigned char b : bytes) out.append(QChar(char16_t(plat::text::codePoint(b))));
    return out;
}

std::string cp1252FromQString(const QString& text) {
    return plat::text::fromUtf8(text.toUtf8().toStdString());
}

std::string cp1252FromUtf8(std::string_view utf8) {
    return plat::text::fromUtf8(utf8);
}

}  // namespace plat::ui
