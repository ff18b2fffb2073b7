#include "common/ui/rowsource.h"

#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "platform/xbase/format.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {
RowSourceReader& reader() {
    static RowSourceReader r;
    return r;
}


// A field's text as a list shows it, trailing blanks dropped.
std::string shownText(const xbase::Value& v) {
    std::string t = xbase::displayText(v);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// Rows of a table or cursor open in the session, in its current order and
// under its filter; the record pointer is put back.
Rows readOpenCursor(const std::string& alias, const std::vector<std::string>& fieldNames,
                    int columnCount) {
    xbase::WorkAreas& w = xbase::workAreas();
    if (!w.used(alias)) return {};
    xbase::Cursor& c = w.cursor(alias);
    std::vector<int> fields;
    if (fieldNames.empty()) {
        const int n = columnCount > 0 ? columnCount : 1;
        for (int i = 0; i < n && i < int(c.fields().size()); ++i) fields.push_back(i);
    } else {
        for (const std::string& f : fieldNames) fields.push_back(c.fieldIndex(alltrim(f)));
    }
    const bool atEnd = c.eof();
    const int64_t keep = c.recno();
    Rows rows;
    for (c.goTop(); !c.eof(); c.skip()) {
        std::vector<std::string> row;
        for (int f : fields) row.push_back(f >= 0 ? shownText(c.get(f)) : std::string());
        rows.push_back(std::move(row));
    }
    if (!atEnd && keep >= 1 && keep <= c.recordCount())
        c.go(keep);
    else
        c.goBottom(), c.skip();
    return rows;
}
}  // namespace

void setRowSourceReader(RowSourceReader r) {
    reader() = std::move(r);
}

Rows readRowSource(int rowSourceType, const std::string& rowSource, int columnCount) {
    if (rowSource.find_first_not_of(' ') == std::string::npos) return {};
    if (rowSourceType == kRowSourceNone) return {};
    if (rowSourceType == kRowSourceValue) {
        const size_t columns = size_t(columnCount > 0 ? columnCount : 1);
        Rows rows;
        std::vector<std::string> row;
        size_t start = 0;
        while (true) {
            size_t comma = rowSource.find(',', start);
            row.push_back(rowSource.substr(
                start, comma == std::string::npos ? std::string::npos : comma - start));
            if (row.size() == columns) rows.push_back(std::move(row)), row.clear();
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!row.empty()) {
            row.resize(columns);
            rows.push_back(std::move(row));
        }
        return rows;
    }
    if (reader()) return reader()(rowSourceType, rowSource, columnCount);
    // Without a reader of the host's, tables and cursors open in the session.
    if (rowSourceType == kRowSourceAlias)
        return readOpenCursor(alltrim(rowSource), {}, columnCount);
    if (rowSourceType == kRowSourceFields) {
        const size_t dot = rowSource.find('.');
        if (dot == std::string::npos) return {};
        std::vector<std::string> names;
        size_t start = dot + 1;
        while (true) {
            const size_t comma = rowSource.find(',', start);
            names.push_back(rowSource.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return readOpenCursor(alltrim(rowSource.substr(0, dot)), names, columnCount);
    }
    return {};
}

}  // namespace zd
