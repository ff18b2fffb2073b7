#include "platform/paradox/paradox.h"

extern "C" {
#include <paradox.h>
}
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace plat::paradox {

using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

namespace {

void refuse() {
    throw ParadoxError(xbase::kReadOnly, "Paradox data are read only");
}

// pxlib reports through a callback; the last message becomes the error text.
void onPxError(pxdoc_t*, int, const char* msg, void* data) {
    if (data && msg) *static_cast<std::string*>(data) = msg;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Owner of a pxlib document.
class Doc {
  public:
    Doc() : doc_(PX_new3(onPxError, nullptr, nullptr, nullptr, &message_)) {}
    ~Doc() {
        if (!doc_) return;
        if (open_) PX_close(doc_);
        PX_delete(doc_);
    }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    pxdoc_t* get() const { return doc_; }
    void opened() { open_ = true; }
    const std::string& message() const { return message_; }

  private:
    std::string message_;
    pxdoc_t* doc_;
    bool open_ = false;
};

// Paradox dates count days from 1 January of year 1; the serial day numbers
// of pxlib start 1721425 days earlier.
constexpr long kSdnOffset = 1721425;

Value dateFromDays(long days) {
    int y = 0, m = 0, d = 0;
    PX_SdnToGregorian(days + kSdnOffset, &y, &m, &d);
    return Value::dateYmd(y, m, d);
}

FieldDef fieldFor(const pxfield_t& f) {
    FieldDef def;
    def.name = f.px_fname ? f.px_fname : "";
    def.nullable = true;
    switch (f.px_ftype) {
        case pxfAlpha:
            def.type = Type::Character;
            def.width = f.px_flen;
            break;
        case pxfDate:
            def.type = Type::Date;
            def.width = 8;
            break;
        case pxfShort:
            def.type = Type::Numeric;
            def.width = 6;
            break;
        case pxfLong:
        case pxfAutoInc:
            def.type = Type::Integer;
            def.width = 4;
            break;
        case pxfCurrency:
            def.type = Type::Currency;
            def.width = 8;
            def.decimals = 4;
            break;
        case pxfNumber:
            def.type = Type::Double;
            def.width = 8;
            def.decimals = 2;
            break;
        case pxfBCD:
            def.type = Type::Numeric;
            def.width = 20;
            def.decimals = f.px_fdc;
            break;
        case pxfLogical:
            def.type = Type::Logical;
            def.width = 1;
            break;
        case pxfTime:
            def.type = Type::Character;
            def.width = 8;
            break;
        case pxfTimestamp:
            def.type = Type::DateTime;
            def.width = 8;
            break;
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb:
            def.type = Type::Memo;
            def.width = 4;
            break;
        default:  // BLOb, OLE, graphic, bytes
            def.type = Type::Memo;
            def.width = 4;
            def.binary = true;
            break;
    }
    return def;
}

std::string twoDigits(long v) {
    std::string s;
    s += char('0' + (v / 10) % 10);
    s += char('0' + v % 10);
    return s;
}

Value valueFor(const FieldDef& def, char pxType, const pxval_t* v) {
    if (!v || v->isnull) return Value::null(def.type);
    switch (pxType) {
        case pxfAlpha:
            return Value::text(std::string(v->value.str.val, size_t(v->value.str.len)));
        case pxfDate:
            return dateFromDays(v->value.lval);
        case pxfShort:
            return Value::number(double(v->value.lval), def.width, 0);
        case pxfLong:
        case pxfAutoInc:
            return Value::integer(int32_t(v->value.lval));
        case pxfCurrency:
            return Value::currency(std::llround(v->value.dval * 10000.0));
        case pxfNumber:
            return Value::doubleValue(v->value.dval);
        case pxfBCD: {
            std::string text(v->value.str.val, size_t(v->value.str.len));
            return Value::number(std::strtod(text.c_str(), nullptr), def.width, def.decimals);
        }
        case pxfLogical:
            return Value::logical(v->value.lval != 0);
        case pxfTime: {
            long s = v->value.lval / 1000;
            return Value::text(twoDigits(s / 3600) + ":" + twoDigits(s / 60 % 60) + ":" +
                               twoDigits(s % 60));
        }
        case pxfTimestamp: {
            // Milliseconds since 1 January of year 1, day 1 included.
            auto ms = static_cast<long long>(v->value.dval);
            long days = long(ms / 86400000LL);
            int y = 0, m = 0, d = 0;
            PX_SdnToGregorian(days + kSdnOffset, &y, &m, &d);
            return Value::dateTime(xbase::julianFromYmd(y, m, d), int32_t(ms % 86400000LL));
        }
        default:
            return Value::text(
                std::string(v->value.str.val ? v->value.str.val : "", size_t(v->value.str.len)),
                true);
    }
}

// Types whose value pxlib hands over as an allocated text.
bool ownsText(char pxType) {
    switch (pxType) {
        case pxfAlpha:
        case pxfBCD:
        case pxfBytes:
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb:
        case pxfBLOb:
        case pxfGraphic:
        case pxfOLE:
            return true;
        default:
            return false;
    }
}

std::string blobPath(const std::string& hostPath) {
    auto dot = hostPath.find_last_of('.');
    auto slash = hostPath.find_last_of('/');
    std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                           ? hostPath.substr(0, dot)
                           : hostPath;
    for (const char* ext : {".mb", ".MB", ".Mb", ".mB"})
        if (exists(stem + ext)) return stem + ext;
    return {};
}

}  // namespace

void ReadOnlyCursor::rawPut(int, const Value&) {
    refuse();
}
void ReadOnlyCursor::rawSetDeleted(bool) {
    refuse();
}
int64_t ReadOnlyCursor::rawAppend() {
    refuse();
    return 0;
}
int64_t ReadOnlyCursor::rawAppendValues(const std::vector<Value>&) {
    refuse();
    return 0;
}

std::shared_ptr<ReadOnlyCursor> loadTable(const std::string& hostPath) {
    if (!exists(hostPath))
        throw ParadoxError(xbase::kFileNotFound, "File does not exist", hostPath);
    static const bool booted = [] {
        PX_boot();
        return true;
    }();
    (void)booted;

    Doc doc;
    if (!doc.get()) throw ParadoxError(xbase::kNotATable, "Paradox library unavailable", hostPath);
    if (PX_open_file(doc.get(), hostPath.c_str()) < 0)
        throw ParadoxError(xbase::kNotATable, "Not a Paradox table: " + doc.message(), hostPath);
    doc.opened();
    if (PX_has_recode_support() > 0) PX_set_targetencoding(doc.get(), "CP1252");

    std::string blob = blobPath(hostPath);
    if (!blob.empty() && PX_set_blob_file(doc.get(), blob.c_str()) < 0)
        throw ParadoxError(xbase::kMemoCorrupt, "Paradox memo file unreadable", blob);

    int n = PX_get_num_fields(doc.get());
    pxfield_t* pxf = PX_get_fields(doc.get());
    if (n <= 0 || !pxf)
        throw ParadoxError(xbase::kNotATable, "Paradox table without fields", hostPath);
    std::vector<FieldDef> defs;
    defs.reserve(size_t(n));
    for (int i = 0; i < n; ++i) defs.push_back(fieldFor(pxf[i]));

    int count = PX_get_num_records(doc.get());
    std::vector<std::vector<Value>> rows;
    rows.reserve(size_t(count > 0 ? count : 0));
    // Nulls are all-zero fields. Some builds of the library misread that
    // for numbers (a 64-bit compare over a 4-byte field), so the raw record
    // decides.
    std::vector<char> raw(size_t(std::max(PX_get_recordsize(doc.get()), 1)));
    for (int r = 0; r < count; ++r) {
        if (!PX_get_record(doc.get(), r, raw.data()))
            throw ParadoxError(xbase::kNotATable, "Damaged Paradox record " + std::to_string(r + 1),
                               hostPath);
        pxval_t** vals = PX_retrieve_record(doc.get(), r);
        if (!vals)
            throw ParadoxError(xbase::kNotATable, "Damaged Paradox record " + std::to_string(r + 1),
                               hostPath);
        std::vector<Value> row;
        row.reserve(size_t(n));
        size_t offset = 0;
        for (int i = 0; i < n; ++i) {
            bool zero = true;
            for (int k = 0; k < pxf[i].px_flen && offset + size_t(k) < raw.size(); ++k)
                if (raw[offset + size_t(k)] != 0) zero = false;
            offset += size_t(pxf[i].px_flen);
            if (zero && !ownsText(pxf[i].px_ftype))
                row.push_back(Value::null(defs[size_t(i)].type));
            else
                row.push_back(valueFor(defs[size_t(i)], pxf[i].px_ftype, vals[i]));
            if (vals[i]) {
                if (!vals[i]->isnull && ownsText(pxf[i].px_ftype) && vals[i]->value.str.val)
                    doc.get()->free(doc.get(), vals[i]->value.str.val);
                doc.get()->free(doc.get(), vals[i]);
            }
        }
        doc.get()->free(doc.get(), vals);
        rows.push_back(std::move(row));
    }
    return std::make_shared<ReadOnlyCursor>(std::move(defs), std::move(rows));
}

}  // namespace plat::paradox
