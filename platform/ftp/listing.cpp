#include "platform/ftp/listing.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/text/case.h"

namespace plat::ftp {

namespace {

template <typename F>
void eachLine(std::string_view body, F&& f) {
    size_t i = 0;
    while (i < body.size()) {
        size_t j = body.find('\n', i);
        if (j == std::string_view::npos) j = body.size();
        std::string_view line = body.substr(i, j - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) f(line);
        i = j + 1;
    }
}

int digits(std::string_view s, size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n && i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        if (v > 99999999) return -1;  // no date part has that many digits
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::vector<Entry> parseMlsd(std::string_view body) {
    std::vector<Entry> out;
    eachLine(body, [&out](std::string_view line) {
        // "fact=value;fact=value; name": the name follows the first blank.
        size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return;
        std::string_view facts = line.substr(0, blank);
        Entry e;
        e.name = std::string(line.substr(blank + 1));
        bool skip = false;
        size_t i = 0;
        while (i < facts.size()) {
            size_t j = facts.find(';', i);
            if (j == std::string_view::npos) j = facts.size();
            std::string_view fact = facts.substr(i, j - i);
            size_t eq = fact.find('=');
            if (eq != std::string_view::npos) {
                // Fact names and the type's value in any case.
                const std::string key = text::lowerAscii(fact.substr(0, eq));
                std::string_view val = fact.substr(eq + 1);
                if (key == "type") {
                    const std::string type = text::lowerAscii(val);
                    if (type == "cdir" || type == "pdir") skip = true;
                    e.folder = type == "dir";
                } else if (key == "size") {
                    e.size = std::strtoull(std::string(val).c_str(), nullptr, 10);
                } else if (key == "modify" && val.size() >= 14) {
                    e.year = digits(val, 0, 4);
                    e.month = digits(val, 4, 2);
                    e.day = digits(val, 6, 2);
                    e.hour = digits(val, 8, 2);
                    e.minute = digits(val, 10, 2);
                    e.second = digits(val, 12, 2);
                    if (e.year < 0 || e.month < 0 || e.day < 0 || e.hour < 0 || e.minute < 0 ||
                        e.second < 0)
                        e.year = e.month = e.day = e.hour = e.minute = e.second = 0;
                }
            }
            i = j + 1;
        }
        if (!skip && !e.name.empty()) out.push_back(std::move(e));
    });
    return out;
}

std::vector<Entry> parseList(std::string_view body, int currentYear) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (currentYear == 0) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        currentYear = tm.tm_year + 1900;
    }
    std::vector<Entry> out;
    eachLine(body, [&](std::string_view line) {
        // perms links owner group size month day time-or-year name
        std::string_view f[8];
        size_t pos = 0;
        for (int k = 0; k < 8; ++k) {
            while (pos < line.size() && line[pos] == ' ') ++pos;
            size_t end = line.find(' ', pos);
            if (end == std::string_view::npos) return;
            f[k] = line.substr(pos, end - pos);
            pos = end;
        }
        ++pos;  // the single blank before the name
        if (pos > line.size()) return;
        Entry e;
        e.name = std::string(line.substr(pos));
        if (f[0].empty() || e.name.empty() || e.name == "." || e.name == "..") return;
        e.folder = f[0][0] == 'd';
        e.size = std::strtoull(std::string(f[4]).c_str(), nullptr, 10);
        const std::string month = text::lowerAscii(f[5]);
        for (int m = 0; m < 12; ++m)
            if (month == kMonths[m]) e.month = m + 1;
        e.day = digits(f[6], 0, f[6].size());
        if (f[7].size() == 5 && f[7][2] == ':') {
            e.year = currentYear;
            e.hour = digits(f[7], 0, 2);
            e.minute = digits(f[7], 3, 2);
        } else {
            e.year = digits(f[7], 0, f[7].size());
        }
        if (e.month == 0 || e.day <= 0 || e.year <= 0 || e.hour < 0 || e.minute < 0)
            e.year = e.month = e.day = e.hour = e.minute = e.second = 0;
        out.push_back(std::move(e));
    });
    return out;
}

}  // namespace plat::ftp
