#include "platform/odbc/markers.h"

namespace plat::odbc {

namespace {

bool identStart(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}
bool identChar(char c) {
    return identStart(c) || (c >= '0' && c <= '9');
}

// Index just past a quoted run opened at i by quote (closing quote doubled
// inside stands for itself).
size_t skipQuoted(std::string_view s, size_t i, char close) {
    size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (j + 1 < s.size() && s[j + 1] == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

}  // namespace

MarkedText rewriteMarkers(std::string_view s) {
    MarkedText out;
    out.text.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        size_t end = i;
        if (c == '\'' || c == '"') {
            end = skipQuoted(s, i, c);
        } else if (c == '[') {
            end = skipQuoted(s, i, ']');
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            end = s.find('\n', i);
            end = end == std::string_view::npos ? s.size() : end;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            end = s.find("*/", i + 2);
            end = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '?' && i + 1 < s.size() && identStart(s[i + 1])) {
            size_t j = i + 1;
            while (j < s.size() && identChar(s[j])) ++j;
            if (j + 1 < s.size() && s[j] == '.' && identStart(s[j + 1])) {
                ++j;
                while (j < s.size() && identChar(s[j])) ++j;
            }
            out.names.emplace_back(s.substr(i + 1, j - i - 1));
            out.text += '?';
            i = j;
            continue;
        } else {
            out.text += c;
            ++i;
            continue;
        }
        out.text.append(s.substr(i, end - i));
        i = end;
    }
    return out;
}

BoundText bindMarkers(std::string_view statement, const Resolver& resolve) {
    MarkedText m = rewriteMarkers(statement);
    BoundText out;
    out.text = std::move(m.text);
    out.params.reserve(m.names.size());
    for (const auto& name : m.names) {
        std::optional<xbase::Value> v;
        if (resolve) v = resolve(name);
        if (!v) {
            out.missing = name;
            out.params.clear();
            return out;
        }
        out.params.push_back(std::move(*v));
    }
    return out;
}

}  // namespace plat::odbc
