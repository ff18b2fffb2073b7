#include "platform/ui/cp1252.h"

#include <QList>
#include <QString>

namespace plat::ui {
namespace {

// 0x80-0x9F; the unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the C1 control of the same value, as Windows does.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t unicodeOf(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

char byteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c) return char(0x80 + i);
    }
    return '?';
}

}  // namespace

QString qstringFromCp1252(std::string_view bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (unsigned char b : bytes) out.append(QChar(unicodeOf(b)));
    return out;
}

std::string cp1252FromQString(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (char32_t c : text.toUcs4()) out.push_back(byteOf(c));
    return out;
}

std::string cp1252FromUtf8(std::string_view utf8) {
    return cp1252FromQString(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

}  // namespace plat::ui
