#include "common/ui/rowsource.h"

namespace zd {

namespace {
RowSourceReader& reader() {
    static RowSourceReader r;
    return r;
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
    return {};
}

}  // namespace zd
