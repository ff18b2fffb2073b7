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

// Copies s to out, calling onMarker for each named marker instead of
// copying it.
template <class OnMarker>
void scan(std::string_view s, std::string& text, OnMarker onMarker) {
    text.reserve(s.size());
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
            onMarker(s.substr(i + 1, j - i - 1));
            i = j;
            continue;
        } else {
            text += c;
            ++i;
            continue;
        }
        text.append(s.substr(i, end - i));
        i = end;
    }
}

}  // namespace

MarkedText rewriteMarkers(std::string_view s) {
    MarkedText out;
    scan(s, out.text, [&](std::string_view name) {
        out.names.emplace_back(name);
        out.text += '?';
    });
    return out;
}

std::string substituteMarkers(std::string_view s,
                              const std::function<std::string(std::string_view name)>& literal) {
    std::string text;
    scan(s, text, [&](std::string_view name) { text += literal(name); });
    return text;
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
