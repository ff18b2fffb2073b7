#include "platform/ini/profile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/case.h"
#include "platform/text/replace.h"
#include "platform/winpath/winpath.h"

namespace fs = std::filesystem;

namespace plat::ini {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

enum class Kind { Other, Section, Key };

struct Line {
    std::size_t begin = 0;  // first byte
    std::size_t end = 0;    // end of the text, before CR LF / LF
    std::size_t next = 0;   // start of the next line
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed and unquoted
};

// The file cut into lines; views point into `bytes`.
struct Document {
    std::string bytes;
    std::vector<Line> lines;

    void parse() {
        lines.clear();
        std::size_t pos = 0;
        const std::size_t n = bytes.size();
        while (pos < n) {
            Line l;
            l.begin = pos;
            std::size_t nl = bytes.find('\n', pos);
            l.next = nl == std::string::npos ? n : nl + 1;
            l.end = nl == std::string::npos ? n : nl;
            if (l.end > l.begin && bytes[l.end - 1] == '\r') --l.end;
            std::string_view text = trim(std::string_view(bytes).substr(l.begin, l.end - l.begin));
            if (!text.empty() && text.front() == '[') {
                text.remove_prefix(1);
                const auto close = text.find(']');
                l.kind = Kind::Section;
                l.name = trim(text.substr(0, close));
            } else if (!text.empty() && text.front() != ';') {
                const auto eq = text.find('=');
                if (eq != std::string_view::npos) {
                    l.kind = Kind::Key;
                    l.name = trim(text.substr(0, eq));
                    std::string_view v = trim(text.substr(eq + 1));
                    if (v.size() > 1 && (v.front() == '"' || v.front() == '\'') &&
                        v.back() == v.front())
                        v = v.substr(1, v.size() - 2);
                    l.value = v;
                }
            }
            lines.push_back(l);
            pos = l.next;
        }
    }

    // Index of the section header, or lines.size().
    std::size_t findSection(std::string_view name) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Kind::Section && text::equalsNoCase(lines[i].name, name)) return i;
        return lines.size();
    }

    std::size_t sectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Kind::Section) ++i;
        return i;
    }

    std::size_t findKey(std::size_t header, std::string_view key) const {
        const std::size_t end = sectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == Kind::Key && text::equalsNoCase(lines[i].name, key)) return i;
        return end;
    }
};

std::optional<std::string> hostOf(std::string_view file) {
    return winpath::mapper().tryToHost(file);
}

// nullopt when the file exists but cannot be read; empty when missing.
std::optional<std::string> readBytes(const std::string& host, bool& exists) {
    std::error_code ec;
    exists = fs::exists(host, ec);
    if (!exists) return std::string();
    std::ifstream in(host, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool load(std::string_view file, Document& doc) {
    auto host = hostOf(file);
    if (!host) return false;
    bool exists = false;
    auto bytes = readBytes(*host, exists);
    if (!bytes || !exists) return false;
    doc.bytes = std::move(*bytes);
    doc.parse();
    return true;
}

seam::RenameFn renameFn = nullptr;

// Whole file to a temporary beside it, flushed, then renamed over it.
bool replaceFile(const std::string& host, const std::string& bytes) {
    return text::replaceFile(host, bytes, text::kKeepMode, renameFn);
}

// Loads the file for an edit; a missing file is an empty document.
std::optional<std::string> loadForEdit(std::string_view file, Document& doc) {
    auto host = hostOf(file);
    if (!host) return std::nullopt;
    bool exists = false;
    auto bytes = readBytes(*host, exists);
    if (!bytes) return std::nullopt;
    doc.bytes = std::move(*bytes);
    doc.parse();
    return host;
}

}  // namespace

void seam::setRename(RenameFn fn) {
    renameFn = fn;
}

std::size_t getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, char* buffer, std::size_t size,
                                    std::string_view file) {
    if (!buffer || size == 0) return 0;
    std::string_view value = defaultValue;
    while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
    Document doc;
    if (load(file, doc)) {
        const std::size_t header = doc.findSection(trim(section));
        if (header < doc.lines.size()) {
            const std::size_t k = doc.findKey(header, trim(key));
            if (k < doc.sectionEnd(header)) value = doc.lines[k].value;
        }
    }
    const std::size_t count = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}

std::string readString(std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::string_view file, std::size_t size) {
    std::string buf(size == 0 ? 1 : size, '\0');
    const std::size_t n =
        getPrivateProfileString(section, key, defaultValue, buf.data(), size, file);
    buf.resize(n);
    return buf;
}

bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, std::string_view file) {
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty()) return false;
    // A line break would add lines of its own (another key, another
    // section); '=' in a key or ']' in a section would read back otherwise.
    const auto breaks = [](std::string_view t) {
        return t.find_first_of("\r\n") != std::string_view::npos;
    };
    if (breaks(section) || breaks(key) || (value && breaks(*value)) ||
        key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos)
        return false;
    Document doc;
    auto host = loadForEdit(file, doc);
    if (!host) return false;

    std::string out;
    const std::size_t header = doc.findSection(section);
    if (header == doc.lines.size()) {
        if (!value) return true;  // nothing to remove
        out = doc.bytes;
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        out.append("[").append(section).append("]\r\n");
        out.append(key).append("=").append(*value).append("\r\n");
        return replaceFile(*host, out);
    }
    const std::size_t end = doc.sectionEnd(header);
    const std::size_t k = doc.findKey(header, key);
    if (k < end) {
        const Line& l = doc.lines[k];
        if (value && l.value == *value) return true;
        out.append(doc.bytes, 0, l.begin);
        if (value) {
            // Keep the file's spelling of the key and the line's own ending.
            const std::string_view lineText =
                std::string_view(doc.bytes).substr(l.begin, l.end - l.begin);
            const auto eq = lineText.find('=');
            out.append(trim(lineText.substr(0, eq))).append("=").append(*value);
            out.append(doc.bytes, l.end, l.next - l.end);
        }
        out.append(doc.bytes, l.next, std::string::npos);
        return replaceFile(*host, out);
    }
    if (!value) return true;
    // After the last non-blank line of the section (its header at least).
    std::size_t after = header;
    for (std::size_t i = header + 1; i < end; ++i)
        if (!trim(std::string_view(doc.bytes).substr(doc.lines[i].begin,
                                                     doc.lines[i].end - doc.lines[i].begin))
                 .empty())
            after = i;
    const Line& a = doc.lines[after];
    out.append(doc.bytes, 0, a.next);
    if (a.next == a.end) out += "\r\n";  // that line had no ending
    out.append(key).append("=").append(*value).append("\r\n");
    out.append(doc.bytes, a.next, std::string::npos);
    return replaceFile(*host, out);
}

bool deleteSection(std::string_view section, std::string_view file) {
    Document doc;
    auto host = loadForEdit(file, doc);
    if (!host) return false;
    const std::size_t header = doc.findSection(trim(section));
    if (header == doc.lines.size()) return true;
    const std::size_t end = doc.sectionEnd(header);
    std::string out(doc.bytes, 0, doc.lines[header].begin);
    if (end < doc.lines.size()) out.append(doc.bytes, doc.lines[end].begin, std::string::npos);
    return replaceFile(*host, out);
}

std::vector<std::string> sectionNames(std::string_view file) {
    std::vector<std::string> names;
    Document doc;
    if (!load(file, doc)) return names;
    for (const auto& l : doc.lines)
        if (l.kind == Kind::Section) names.emplace_back(l.name);
    return names;
}

std::vector<std::string> keyNames(std::string_view section, std::string_view file) {
    std::vector<std::string> names;
    Document doc;
    if (!load(file, doc)) return names;
    const std::size_t header = doc.findSection(trim(section));
    if (header == doc.lines.size()) return names;
    const std::size_t end = doc.sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Kind::Key) names.emplace_back(doc.lines[i].name);
    return names;
}

}  // namespace plat::ini
