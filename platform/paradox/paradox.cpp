#include "platform/paradox/paradox.h"

extern "C" {
#include <paradox.h>
}
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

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

// Days of the years 1 to 9999; a value outside is a damaged record.
constexpr long kLastDay = 3652059;
constexpr double kMsPerDay = 86400000.0;

[[noreturn]] void outOfRange() {
    throw ParadoxError(xbase::kNotATable, "Paradox value out of range");
}

Value dateFromDays(long days) {
    if (days < 1 || days > kLastDay) outOfRange();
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
            // The engine's currency: 64-bit ten-thousandths.
            if (!(std::fabs(v->value.dval) < 9e14)) outOfRange();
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
            if (!(v->value.dval >= kMsPerDay && v->value.dval < (kLastDay + 1) * kMsPerDay))
                outOfRange();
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

namespace {

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool isBlob(char pxType) {
    return pxType == pxfMemoBLOb || pxType == pxfFmtMemoBLOb || pxType == pxfBLOb ||
           pxType == pxfGraphic || pxType == pxfOLE;
}

// Memo and blob fields: the record keeps the first bytes, then a pointer
// (offset with the entry index in its low byte), the length and a
// modification number. Longer values lie in the .mb: 0xFF as index is a
// block of its own (9-byte header), any other index an entry of the
// sub-allocated block's table (5 bytes each after a 12-byte header: start
// in 16-byte units first). Read here rather than by the library, whose
// memo-file opening overruns its stack on this platform.
class MemoFile {
  public:
    explicit MemoFile(const std::string& path) {
        if (path.empty()) return;
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // nullopt: the value cannot be found (damaged or missing memo file).
    std::optional<std::string> read(const unsigned char* field, int len, int header) const {
        const int leader = len - 10;
        const unsigned char* tail = field + leader;
        const uint32_t size = le32(tail + 4);
        if (size == 0) return std::string();
        if (size <= uint32_t(leader))
            return std::string(reinterpret_cast<const char*>(field), size);
        const uint32_t pointer = le32(tail);
        const size_t block = pointer & 0xFFFFFF00u;
        const unsigned index = pointer & 0xFFu;
        size_t start = 0;
        if (index == 0xFF) {
            start = block + size_t(header);
        } else {
            const size_t entry = block + 12 + size_t(index) * 5;
            if (entry + 5 > bytes_.size()) return std::nullopt;
            start = block + size_t(static_cast<unsigned char>(bytes_[entry])) * 16;
        }
        if (start + size > bytes_.size() || start < block) return std::nullopt;
        return bytes_.substr(start, size);
    }

  private:
    std::string bytes_;
};

// The library's text results are its own allocations.
struct PxText {
    pxdoc_t* doc;
    char* text = nullptr;
    ~PxText() {
        if (text) doc->free(doc, text);
    }
};

Value decode(pxdoc_t* doc, const FieldDef& def, const pxfield_t& f, std::vector<char> data,
             const MemoFile& memos, const std::string& hostPath) {
    const int len = f.px_flen;
    switch (f.px_ftype) {
        case pxfAlpha: {
            PxText t{doc};
            if (PX_get_data_alpha(doc, data.data(), len, &t.text) <= 0 || !t.text)
                return Value::null(def.type);
            return Value::text(t.text);
        }
        case pxfBCD: {
            PxText t{doc};
            if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(data.data()), f.px_fdc,
                                &t.text) <= 0 ||
                !t.text)
                return Value::null(def.type);
            return Value::number(std::strtod(t.text, nullptr), def.width, def.decimals);
        }
        case pxfShort: {
            short v = 0;
            if (PX_get_data_short(doc, data.data(), len, &v) <= 0) return Value::null(def.type);
            return Value::number(double(v), def.width, 0);
        }
        case pxfDate:
        case pxfLong:
        case pxfAutoInc:
        case pxfTime: {
            long v = 0;
            if (PX_get_data_long(doc, data.data(), len, &v) <= 0) return Value::null(def.type);
            pxval_t pv{};
            pv.value.lval = v;
            return valueFor(def, f.px_ftype, &pv);
        }
        case pxfCurrency:
        case pxfNumber:
        case pxfTimestamp: {
            double v = 0;
            if (PX_get_data_double(doc, data.data(), len, &v) <= 0) return Value::null(def.type);
            pxval_t pv{};
            pv.value.dval = v;
            return valueFor(def, f.px_ftype, &pv);
        }
        case pxfLogical: {
            char v = 0;
            if (PX_get_data_byte(doc, data.data(), len, &v) <= 0) return Value::null(def.type);
            return Value::logical(v != 0);
        }
        default:
            break;
    }
    if (isBlob(f.px_ftype)) {
        auto text = memos.read(reinterpret_cast<const unsigned char*>(data.data()), len,
                               f.px_ftype == pxfGraphic ? 17 : 9);
        if (!text) throw ParadoxError(xbase::kMemoCorrupt, "Paradox memo unreadable", hostPath);
        return Value::text(std::move(*text), true);
    }
    return Value::text(std::string(data.begin(), data.end()), true);  // bytes
}

uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

[[noreturn]] void damaged(const std::string& hostPath, const std::string& why) {
    throw ParadoxError(xbase::kNotATable, "Damaged Paradox table: " + why, hostPath);
}

// What the library trusts without looking, looked at first: a header that
// lies about its sizes or a chain of blocks that runs in a circle makes it
// read out of bounds or loop for ever. Offsets of the table header: record
// size, header size, file type, block size in KB, record count, block
// count, first block, field count, encryption, file version.
void checkStructure(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    if (!in || end < 0) damaged(hostPath, "unreadable");
    const uint64_t size = uint64_t(end);
    constexpr size_t kHeader = 0x58;
    if (size < kHeader) damaged(hostPath, "shorter than its header");
    const size_t headerSize = std::min<uint64_t>(size, 0xFFFF);
    std::vector<unsigned char> h(headerSize);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(h.data()), std::streamsize(h.size()));
    if (!in) damaged(hostPath, "unreadable header");

    const unsigned recordSize = le16(&h[0x00]);
    const unsigned declaredHeader = le16(&h[0x02]);
    const unsigned fileType = h[0x04];
    const unsigned blockKb = h[0x05];
    const int32_t records = int32_t(le32(&h[0x06]));
    const unsigned fileBlocks = le16(&h[0x0C]);
    const unsigned firstBlock = le16(&h[0x0E]);
    const int fields = int16_t(le16(&h[0x21]));
    const unsigned version = h[0x39];
    if (fileType != 0 && fileType != 2) damaged(hostPath, "not a data table");
    if (blockKb != 1 && blockKb != 2 && blockKb != 3 && blockKb != 4 && blockKb != 8 &&
        blockKb != 16 && blockKb != 32)
        damaged(hostPath, "block size");
    if (version < 3 || version > 12) damaged(hostPath, "file version");
    // Versions 4.0 to 7 carry a second header, with the encryption key when
    // the first says 0xFF00FF00. An encrypted table is read through a
    // decryption whose block chain cannot be checked here: it is refused.
    const bool dataHeader = version >= 5;
    if (dataHeader && size < 0x78) damaged(hostPath, "shorter than its header");
    uint32_t key = le32(&h[0x25]);
    if (key == 0xFF00FF00u) key = dataHeader ? le32(&h[0x5C]) : 1;
    if (key != 0) damaged(hostPath, "encrypted");
    const uint64_t blockSize = uint64_t(blockKb) * 1024;
    constexpr unsigned kBlockHead = 6;  // next, previous, last record offset
    if (recordSize == 0 || recordSize + kBlockHead > blockSize) damaged(hostPath, "record size");
    if (declaredHeader < kHeader || declaredHeader > size) damaged(hostPath, "header size");
    if (fields < 1 || fields > 255) damaged(hostPath, "field count");

    // Field types and sizes, the table name's pointer, the field names'
    // pointers, the table name, then the field names, each ending in NUL:
    // all inside the header.
    size_t pos = (dataHeader ? 0x78 : kHeader) + size_t(fields) * (2 + 4) + 4 +
                 (version == 12 ? 261 : 79);
    for (int i = 0; i < fields; ++i) {
        while (pos < declaredHeader && h[pos] != 0) ++pos;
        if (pos >= declaredHeader) damaged(hostPath, "field names");
        ++pos;
    }

    if (records < 0) damaged(hostPath, "record count");
    if (declaredHeader + uint64_t(fileBlocks) * blockSize > size)
        damaged(hostPath, "blocks beyond the end of the file");
    if (fileBlocks == 0 || firstBlock == 0) {
        if (records > 0) damaged(hostPath, "records without blocks");
        return;
    }
    // The chain from the first block: every block within the file, none
    // visited twice, room for the records the header counts.
    std::vector<bool> seen(fileBlocks + 1, false);
    uint64_t held = 0;
    for (unsigned b = firstBlock; b != 0;) {
        if (b > fileBlocks || seen[b]) damaged(hostPath, "block chain");
        seen[b] = true;
        unsigned char head[kBlockHead];
        in.seekg(std::streamoff(declaredHeader + uint64_t(b - 1) * blockSize));
        in.read(reinterpret_cast<char*>(head), sizeof head);
        if (!in) damaged(hostPath, "block chain");
        const int lastOffset = int16_t(le16(head + 4));
        if (lastOffset >= 0 && uint64_t(lastOffset) + recordSize + kBlockHead <= blockSize)
            held += uint64_t(lastOffset) / recordSize + 1;
        b = le16(head);
    }
    if (uint64_t(records) > held) damaged(hostPath, "fewer records than counted");
}

}  // namespace

std::shared_ptr<ReadOnlyCursor> loadTable(const std::string& hostPath) {
    if (!exists(hostPath))
        throw ParadoxError(xbase::kFileNotFound, "File does not exist", hostPath);
    static const bool booted = [] {
        PX_boot();
        return true;
    }();
    (void)booted;

    checkStructure(hostPath);
    Doc doc;
    if (!doc.get()) throw ParadoxError(xbase::kNotATable, "Paradox library unavailable", hostPath);
    if (PX_open_file(doc.get(), hostPath.c_str()) < 0)
        throw ParadoxError(xbase::kNotATable, "Not a Paradox table: " + doc.message(), hostPath);
    doc.opened();
    if (PX_has_recode_support() > 0) PX_set_targetencoding(doc.get(), "CP1252");

    int n = PX_get_num_fields(doc.get());
    pxfield_t* pxf = PX_get_fields(doc.get());
    if (n <= 0 || !pxf)
        throw ParadoxError(xbase::kNotATable, "Paradox table without fields", hostPath);
    std::vector<FieldDef> defs;
    defs.reserve(size_t(n));
    bool memoFields = false;
    int width = 0;
    for (int i = 0; i < n; ++i) {
        defs.push_back(fieldFor(pxf[i]));
        memoFields = memoFields || isBlob(pxf[i].px_ftype);
        width += pxf[i].px_flen;
    }
    const int recordSize = PX_get_recordsize(doc.get());
    if (recordSize < width)
        throw ParadoxError(xbase::kNotATable, "Paradox fields wider than the record", hostPath);
    const MemoFile memos(memoFields ? blobPath(hostPath) : std::string());

    int count = PX_get_num_records(doc.get());
    std::vector<std::vector<Value>> rows;
    rows.reserve(size_t(count > 0 ? count : 0));
    std::vector<char> raw(size_t(std::max(recordSize, 1)));
    for (int r = 0; r < count; ++r) {
        if (!PX_get_record(doc.get(), r, raw.data()))
            throw ParadoxError(xbase::kNotATable, "Damaged Paradox record " + std::to_string(r + 1),
                               hostPath);
        std::vector<Value> row;
        row.reserve(size_t(n));
        size_t offset = 0;
        for (int i = 0; i < n; ++i) {
            const size_t len = size_t(pxf[i].px_flen);
            std::vector<char> field(raw.begin() + long(offset), raw.begin() + long(offset + len));
            offset += len;
            // A null is an all-zero field; the library's own test reads past
            // four-byte fields on 64-bit builds, so it is made here.
            if (std::all_of(field.begin(), field.end(), [](char c) { return c == 0; }))
                row.push_back(Value::null(defs[size_t(i)].type));
            else
                try {
                    row.push_back(decode(doc.get(), defs[size_t(i)], pxf[i], std::move(field),
                                         memos, hostPath));
                } catch (const ParadoxError& e) {
                    if (!e.file().empty()) throw;
                    throw ParadoxError(e.number(),
                                       "Damaged Paradox record " + std::to_string(r + 1) + ": " +
                                           e.what(),
                                       hostPath);
                }
        }
        rows.push_back(std::move(row));
    }
    return std::make_shared<ReadOnlyCursor>(std::move(defs), std::move(rows));
}

}  // namespace plat::paradox
