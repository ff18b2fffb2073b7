#include "shell/sources/miroirs_tables.h"
#include <cstdio>

#include "common/data/globals.h"
#include "platform/text/replace.h"
#include "platform/winpath/winpath.h"

namespace zd {

std::string startFile(std::string_view name) {
    return globals().gcrepexec + std::string(name);
}

std::string dataTable(std::string_view name) {
    return globals().gcrepexec + "data\\" + std::string(name);
}

bool isOpen(std::string_view alias) {
    return xbase::workAreas().areaOf(alias) != 0;
}

xbase::Table& openDataExclusive(std::string_view name) {
    xbase::WorkAreas& w = xbase::workAreas();
    w.close(name);
    xbase::UseOptions o;
    o.alias = std::string(name);
    o.area = xbase::kFreeArea;
    o.select = true;
    o.exclusive = true;
    w.use(plat::winpath::toHost(dataTable(name) + ".dbf"), o);
    return *w.table(name);
}

void packDataTable(std::string_view name) {
    openDataExclusive(name).pack();
    xbase::workAreas().close(name);
    gsele(name);
}

std::vector<std::string> splitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t n = bytes.size();
    while (start < n) {
        size_t i = start;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        lines.emplace_back(bytes.substr(start, i - start));
        if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

bool readTextFile(std::string_view path, std::string& bytes) {
    auto host = plat::winpath::mapper().tryToHost(path);
    if (!host) return false;
    std::FILE* f = std::fopen(host->c_str(), "rb");
    if (!f) return false;
    std::string out;
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    bytes = std::move(out);
    return true;
}

bool replaceTextFile(std::string_view path, std::string_view bytes) {
    auto host = plat::winpath::mapper().tryToHost(path);
    return host && plat::text::replaceFile(*host, bytes);
}

}  // namespace zd
