// Writes Paradox fixtures with pxlib itself, so the reader is checked
// against the library's own files rather than against hand-made bytes.
#pragma once

extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace pxfixture {

struct Column {
    std::string name;
    // pxfAlpha, pxfLong, pxfShort, pxfDate, pxfNumber, pxfCurrency,
    // pxfLogical, pxfMemoBLOb (text kept in the .mb beside the table)
    char type = pxfAlpha;
    int width = 0;  // alpha and memo (the memo's bytes kept in the record)
};

struct Date {
    int y, m, d;
};

// One cell: nullopt writes a null (blank) field.
using Cell = std::optional<std::variant<std::string, long, double, bool, Date>>;

inline int widthOf(const Column& c) {
    switch (c.type) {
        case pxfAlpha:
            return c.width;
        case pxfShort:
            return 2;
        case pxfLogical:
            return 1;
        case pxfMemoBLOb:
            return c.width > 10 ? c.width : 11;
        case pxfLong:
        case pxfDate:
            return 4;
        default:
            return 8;
    }
}

inline void writeTable(const std::string& path, const std::vector<Column>& columns,
                       const std::vector<std::vector<Cell>>& rows) {
    PX_boot();
    pxdoc_t* doc = PX_new();
    if (!doc) throw std::runtime_error("PX_new");
    auto* fields = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * columns.size()));
    int recordSize = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = strdup(columns[i].name.c_str());
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = widthOf(columns[i]);
        fields[i].px_fdc = 0;
        recordSize += fields[i].px_flen;
    }
    if (PX_create_file(doc, fields, int(columns.size()), path.c_str(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        throw std::runtime_error("PX_create_file " + path);
    }
    for (const Column& c : columns)
        if (c.type == pxfMemoBLOb) {
            std::string mb = path.substr(0, path.size() - 3) + ".mb";
            if (PX_set_blob_file(doc, mb.c_str()) < 0) {
                PX_delete(doc);
                throw std::runtime_error("PX_set_blob_file " + mb);
            }
            break;
        }
    std::vector<char> data(static_cast<size_t>(recordSize));
    for (const auto& row : rows) {
        std::fill(data.begin(), data.end(), 0);
        int offset = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            char* at = data.data() + offset;
            int len = widthOf(columns[i]);
            offset += len;
            if (i >= row.size() || !row[i]) continue;
            const auto& v = *row[i];
            switch (columns[i].type) {
                case pxfAlpha: {
                    std::string s = std::get<std::string>(v);
                    PX_put_data_alpha(doc, at, len, s.data());
                    break;
                }
                case pxfLong:
                    PX_put_data_long(doc, at, len, int(std::get<long>(v)));
                    break;
                case pxfShort:
                    PX_put_data_short(doc, at, len, short(std::get<long>(v)));
                    break;
                case pxfDate: {
                    Date d = std::get<Date>(v);
                    PX_put_data_long(doc, at, len, int(PX_GregorianToSdn(d.y, d.m, d.d) - 1721425));
                    break;
                }
                case pxfMemoBLOb: {
                    std::string text = std::get<std::string>(v);
                    PX_put_data_blob(doc, at, len, text.data(), int(text.size()));
                    break;
                }
                case pxfLogical:
                    PX_put_data_byte(doc, at, len, std::get<bool>(v) ? 1 : 0);
                    break;
                default:
                    PX_put_data_double(doc, at, len, std::get<double>(v));
                    break;
            }
        }
        if (PX_put_record(doc, data.data()) < 0) {
            PX_delete(doc);
            throw std::runtime_error("PX_put_record " + path);
        }
    }
    PX_close(doc);
    PX_delete(doc);
}

}  // namespace pxfixture
