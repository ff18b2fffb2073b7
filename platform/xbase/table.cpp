#include "platform/xbase/table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "platform/xbase/dbfformat.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/lock.h"
#include "platform/xbase/memo.h"
#include "platform/xbase/names.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/stale.h"

namespace xbase {

// Parsed header of one table file: shared by every open of an unchanged file.
struct TableLayout {
    uint8_t version = dbf::kVersionDbase3;
    uint8_t flags = 0;
    uint8_t codePage = dbf::kCodePage1252;
    uint16_t headerLength = 0;
    uint16_t recordLength = 1;
    std::vector<FieldDef> fields;   // user fields, _NullFlags left out
    std::vector<char> letters;      // type letter as stored (G, V ... read as M, C)
    std::vector<uint32_t> offsets;  // of each field in the record
    std::vector<int> nullBits;      // bit in _NullFlags, -1 when none
    uint32_t nullOffset = 0;
    uint32_t nullLength = 0;  // 0: no _NullFlags field
    bool memo = false;
    MemoFile::Kind memoKind = MemoFile::Kind::Fpt;
    uint16_t memoBlockSize = dbf::kDefaultBlockSize;
    std::vector<uint8_t> header;  // header bytes as read (reserved areas, backlink)

    bool binaryMemoPointers() const { return dbf::isVfp(version); }
};

struct TableFile {
    std::string path;
    File dbf;
    MemoFile memo;
    // The memo file is opened on first use: most opens never read a memo.
    // Its presence is checked at open, and while the table is open no one
    // may rewrite it (that takes the exclusive lock), so a late open finds
    // the same file.
    std::string memoPath;
    // Its descriptor, taken by a reopen in place of the look that the file
    // is there (a kept one costs a stat), until the first use adopts it.
    File memoFile;
    struct stat memoStat {};
    FileStamp opened;  // as the open found the file
    std::shared_ptr<const TableLayout> layout;
    int64_t count = 0;
    bool exclusive = false;
    bool readOnly = false;
    bool closed = false;
    uint64_t generation = 0;  // bumped by every write, drops read-ahead blocks
    std::set<int64_t> lockedRecords;
    bool tableLocked = false;
    lock::Places places;  // where this table's record and file locks lie
    bool modified = false;       // records edited: the header date is set at close
    bool wrote = false;          // anything written: a close must report its errors
    uint64_t* writes = nullptr;  // this file's counter of local writes

    TableFile() = default;
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;
    // A table dropped without close() gives its descriptors back too.
    ~TableFile() {
        if (!closed && !wrote) {
            memoFile.release(true);
            memo.release();
            dbf.release();
        }
    }
};

namespace {

uint64_t gHeaderParses = 0;

lock::Places placesFor(const TableLayout& L, uint8_t flags) {
    return lock::Places{(flags & dbf::kFlagCdx) != 0, L.headerLength, L.recordLength};
}

// A reopen reuses the layout when the file's size and time are those of
// the entry and the header bytes read again are the same.
struct CacheEntry {
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    std::shared_ptr<const TableLayout> layout;
    std::string memoPath;  // found beside the table
};

std::map<std::pair<uint64_t, uint64_t>, CacheEntry>& layoutCache() {
    static std::map<std::pair<uint64_t, uint64_t>, CacheEntry> c;
    return c;
}

[[noreturn]] void notATable(const std::string& path, const std::string& why) {
    throw Error(kNotATable, "'" + path + "' is not a table (" + why + ").", path);
}

std::map<std::pair<uint64_t, uint64_t>, uint64_t>& writeCounters() {
    static std::map<std::pair<uint64_t, uint64_t>, uint64_t> c;
    return c;
}

FileStamp stampOf(const struct stat& st, uint32_t count) {
    FileStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = static_cast<uint64_t>(st.st_size);
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.recordCount = count;
    auto it = writeCounters().find(std::make_pair(s.device, s.inode));
    if (it != writeCounters().end()) s.localWrites = it->second;
    return s;
}

FileStamp statStamp(int fd, uint32_t count) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) st = {};
    return stampOf(st, count);
}

bool knownVersion(uint8_t v) {
    switch (v) {
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x30:
        case 0x31:
        case 0x32:
        case 0x83:
        case 0x8B:
        case 0xF5:
        case 0xFB:
            return true;
        default:
            return false;
    }
}

// Storage letter -> engine type; false for letters we cannot read.
bool typeOfLetter(char c, Type& t, bool& binary) {
    binary = false;
    switch (c) {
        case 'C':
            t = Type::Character;
            return true;
        case 'N':
            t = Type::Numeric;
            return true;
        case 'F':
            t = Type::Float;
            return true;
        case 'D':
            t = Type::Date;
            return true;
        case 'T':
        case '@':
            t = Type::DateTime;
            return true;
        case 'L':
            t = Type::Logical;
            return true;
        case 'M':
            t = Type::Memo;
            return true;
        case 'G':
        case 'P':
        case 'W':
            t = Type::Memo;
            binary = true;
            return true;
        case 'I':
        case '+':
            t = Type::Integer;
            return true;
        case 'Y':
            t = Type::Currency;
            return true;
        case 'B':
        case 'O':
            t = Type::Double;
            return true;
        case 'V':
            t = Type::Character;
            return true;
        case 'Q':
            t = Type::Character;
            binary = true;
            return true;
        default:
            return false;
    }
}

// The memo file beside a table, extension in the table's case first, else
// in the other; empty when neither exists (first: the name a new one takes).
std::string memoPathFor(const std::string& dbfPath, MemoFile::Kind kind,
                        std::string* first = nullptr) {
    std::string stem = dbfPath;
    auto slash = stem.find_last_of('/');
    auto dot = stem.find_last_of('.');
    bool upperExt = false;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        upperExt = dot + 1 < stem.size() && stem[dot + 1] >= 'A' && stem[dot + 1] <= 'Z';
        stem.resize(dot);
    }
    std::string ext = kind == MemoFile::Kind::Fpt ? ".fpt" : ".dbt";
    std::string own = stem + (upperExt ? upperAscii(ext) : ext);
    if (first) *first = own;
    if (fileExists(own)) return own;
    std::string other = stem + (upperExt ? ext : upperAscii(ext));
    if (fileExists(other)) return other;
    return {};
}

// The memo path a table uses: the existing file, else the name to create.
std::string memoPathOrNew(const std::string& dbfPath, MemoFile::Kind kind) {
    std::string first;
    std::string p = memoPathFor(dbfPath, kind, &first);
    return p.empty() ? first : p;
}

// Bytes a value of the type takes in the record; 1 for the kinds read
// within whatever width they have.
uint32_t fixedWidth(Type t) {
    switch (t) {
        case Type::Date:
        case Type::DateTime:
        case Type::Currency:
        case Type::Double:
            return 8;
        case Type::Integer:
            return 4;
        default:
            return 1;
    }
}

void parseFields(TableLayout& L, const std::string& path) {
    const uint8_t* h = L.header.data();
    size_t pos = dbf::Header::kSize;
    uint32_t offset = 1;
    int nextBit = 0;
    bool terminated = false;
    while (pos < L.header.size()) {
        if (h[pos] == dbf::kFieldTerminator) {
            terminated = true;
            break;
        }
        if (pos + dbf::FieldDescriptor::kSize > L.header.size()) break;
        const uint8_t* d = h + pos;
        std::string name(reinterpret_cast<const char*>(d), dbf::FieldDescriptor::kNameLength + 1);
        name.resize(std::min(name.find('\0'), name.size()));
        char letter = char(d[dbf::FieldDescriptor::kType]);
        uint32_t len = d[dbf::FieldDescriptor::kLength];
        uint8_t dec = d[dbf::FieldDescriptor::kDecimals];
        uint8_t flags = d[dbf::FieldDescriptor::kFlags];
        if (letter == 'C' && !dbf::isVfp(L.version))
            len |= uint32_t(dec) << 8;  // Clipper long text
        if (len == 0) notATable(path, "field " + name + " has length 0");
        if (offset + len > L.recordLength) notATable(path, "fields longer than the record");
        if (letter == '0') {
            // _NullFlags: the bits of nullable fields.
            L.nullOffset = offset;
            L.nullLength = len;
        } else {
            FieldDef f;
            Type t;
            bool binary;
            if (!typeOfLetter(letter, t, binary))
                notATable(path, std::string("field ") + name + " of unknown type '" + letter + "'");
            // Values of these types are read and written whole: a narrower
            // field would run past the record.
            if (len < fixedWidth(t))
                notATable(path, "field " + name + " too narrow for its type");
            f.name = upperAscii(name);
            f.type = t;
            f.width = static_cast<int>(len);
            f.decimals = dec;
            f.nullable = (flags & dbf::kFieldNullable) != 0;
            f.binary = binary || (flags & dbf::kFieldBinary) != 0;
            if (t == Type::Memo) L.memo = true;
            if (letter == 'C' && !dbf::isVfp(L.version)) f.decimals = 0;
            L.fields.push_back(f);
            L.letters.push_back(letter);
            L.offsets.push_back(offset);
            L.nullBits.push_back(f.nullable ? nextBit++ : -1);
        }
        offset += len;
        pos += dbf::FieldDescriptor::kSize;
    }
    if (!terminated && pos != L.header.size()) notATable(path, "field list not terminated");
    if (offset > L.recordLength) notATable(path, "record length inconsistent");
    if (L.nullLength == 0 && nextBit > 0) notATable(path, "nullable fields without _NullFlags");
    if (L.nullLength > 0 && uint32_t(nextBit) > L.nullLength * 8)
        notATable(path, "_NullFlags too short");
    if (L.fields.empty()) notATable(path, "no field");
}

std::shared_ptr<const TableLayout> parseLayout(const File& f, const uint8_t* head32,
                                               uint64_t size) {
    const std::string& path = f.path();
    ++gHeaderParses;
    auto L = std::make_shared<TableLayout>();
    L->version = head32[dbf::Header::kVersion];
    L->flags = head32[dbf::Header::kTableFlags];
    L->codePage = head32[dbf::Header::kCodePage];
    L->headerLength = dbf::le16(head32 + dbf::Header::kHeaderLength);
    L->recordLength = dbf::le16(head32 + dbf::Header::kRecordLength);
    if (!knownVersion(L->version)) notATable(path, "unknown version byte");
    if (L->headerLength < dbf::Header::kSize + dbf::FieldDescriptor::kSize + 1)
        notATable(path, "header length too small");
    if (L->headerLength > size) notATable(path, "header longer than the file");
    if (L->recordLength < 2) notATable(path, "record length too small");
    L->header.resize(L->headerLength);
    if (f.readAt(L->header.data(), L->headerLength, 0) != L->headerLength)
        notATable(path, "short header");
    parseFields(*L, path);
    if (L->version == dbf::kVersionDbase3Memo || L->version == 0x8B)
        L->memoKind = MemoFile::Kind::Dbt;
    if ((L->flags & dbf::kFlagMemo) || L->version == dbf::kVersionFoxMemo ||
        L->version == dbf::kVersionDbase3Memo)
        L->memo = L->memo || L->version != dbf::kVersionDbase3;
    return L;
}

// Field descriptors and header for a new layout; reserved areas and the
// backlink come from keep when given.
std::shared_ptr<TableLayout> buildLayout(const std::vector<FieldDef>& in, uint8_t version,
                                         uint8_t codePage, uint16_t blockSize,
                                         const TableLayout* keep) {
    if (in.empty()) throw Error(kInvalidArgument, "A table needs at least one field.");
    auto L = std::make_shared<TableLayout>();
    bool needVfp = false, hasMemo = false, hasNull = false;
    std::set<std::string> names;
    for (const auto& f : in) {
        std::string n = upperAscii(f.name);
        if (n.empty() || n.size() > dbf::FieldDescriptor::kNameLength)
            throw Error(kInvalidArgument, "Invalid field name '" + f.name + "'.");
        if (!names.insert(n).second) throw Error(kFieldExists, "Field '" + n + "' already exists.");
        switch (f.type) {
            case Type::Integer:
            case Type::Currency:
            case Type::Double:
            case Type::DateTime:
                needVfp = true;
                break;
            case Type::Memo:
                hasMemo = true;
                break;
            case Type::Null:
                throw Error(kInvalidArgument, "Invalid type for field '" + n + "'.");
            default:
                break;
        }
        if (f.nullable) needVfp = hasNull = true;
    }
    if (version == 0) version = needVfp || hasMemo ? dbf::kVersionVfp : dbf::kVersionDbase3;
    if (needVfp && !dbf::isVfp(version)) version = dbf::kVersionVfp;
    if (hasMemo && version == dbf::kVersionDbase3) version = dbf::kVersionFoxMemo;
    bool vfp = dbf::isVfp(version);
    L->version = version;
    L->codePage = codePage;
    L->memo = hasMemo;
    L->memoBlockSize = blockSize ? blockSize : dbf::kDefaultBlockSize;
    L->memoKind = version == dbf::kVersionDbase3Memo ? MemoFile::Kind::Dbt : MemoFile::Kind::Fpt;
    uint32_t offset = 1;
    int bit = 0;
    for (const auto& src : in) {
        FieldDef f = src;
        f.name = upperAscii(f.name);
        char letter = static_cast<char>(f.type);
        switch (f.type) {
            case Type::Character:
                if (f.width < 1 || f.width > 254)
                    throw Error(kInvalidArgument, "Invalid width for '" + f.name + "'.");
                f.decimals = 0;
                break;
            case Type::Numeric:
            case Type::Float:
                if (f.width < 1 || f.width > 20 || f.decimals < 0 ||
                    (f.decimals > 0 && f.decimals > f.width - 2))
                    throw Error(kInvalidArgument, "Invalid width for '" + f.name + "'.");
                break;
            case Type::Date:
                f.width = 8;
                f.decimals = 0;
                break;
            case Type::DateTime:
                f.width = 8;
                f.decimals = 0;
                break;
            case Type::Logical:
                f.width = 1;
                f.decimals = 0;
                break;
            case Type::Memo:
                f.width = vfp ? 4 : 10;
                f.decimals = 0;
                letter = 'M';
                break;
            case Type::Integer:
                f.width = 4;
                f.decimals = 0;
                break;
            case Type::Currency:
                f.width = 8;
                f.decimals = 4;
                break;
            case Type::Double:
                f.width = 8;
                break;
            case Type::Null:
                break;
        }
        if (f.type == Type::Memo && src.binary) letter = 'M';
        L->fields.push_back(f);
        L->letters.push_back(letter);
        L->offsets.push_back(offset);
        L->nullBits.push_back(f.nullable ? bit++ : -1);
        offset += static_cast<uint32_t>(f.width);
    }
    if (hasNull) {
        L->nullOffset = offset;
        L->nullLength = static_cast<uint32_t>((bit + 7) / 8);
        offset += L->nullLength;
    }
    if (offset > 65535) throw Error(kInvalidArgument, "Record too long.");
    L->recordLength = static_cast<uint16_t>(offset);
    size_t nDesc = L->fields.size() + (hasNull ? 1 : 0);
    if (nDesc > dbf::kMaxFields) throw Error(kInvalidArgument, "Too many fields.");
    size_t hlen = dbf::Header::kSize + nDesc * dbf::FieldDescriptor::kSize + 1 +
                  (vfp ? dbf::kBacklinkSize : 0);
    L->headerLength = static_cast<uint16_t>(hlen);
    L->flags = static_cast<uint8_t>((keep ? keep->flags & ~dbf::kFlagMemo : 0) |
                                    (hasMemo && vfp ? dbf::kFlagMemo : 0));

    std::vector<uint8_t>& h = L->header;
    h.assign(hlen, 0);
    if (keep) {
        std::copy(keep->header.begin() + dbf::Header::kReserved,
                  keep->header.begin() + dbf::Header::kTableFlags,
                  h.begin() + dbf::Header::kReserved);
        if (vfp && dbf::isVfp(keep->version) && keep->header.size() >= dbf::kBacklinkSize)
            std::copy(keep->header.end() - dbf::kBacklinkSize, keep->header.end(),
                      h.end() - dbf::kBacklinkSize);
    }
    h[dbf::Header::kVersion] = version;
    dbf::putLe16(&h[dbf::Header::kHeaderLength], L->headerLength);
    dbf::putLe16(&h[dbf::Header::kRecordLength], L->recordLength);
    h[dbf::Header::kTableFlags] = L->flags;
    h[dbf::Header::kCodePage] = codePage;
    size_t pos = dbf::Header::kSize;
    auto putDesc = [&](std::string_view name, char letter, uint32_t off, int width, int dec,
                       uint8_t flags) {
        uint8_t* d = &h[pos];
        std::memcpy(d + dbf::FieldDescriptor::kName, name.data(), name.size());
        d[dbf::FieldDescriptor::kType] = static_cast<uint8_t>(letter);
        if (vfp) dbf::putLe32(d + dbf::FieldDescriptor::kDisplacement, off);
        d[dbf::FieldDescriptor::kLength] = static_cast<uint8_t>(width);
        d[dbf::FieldDescriptor::kDecimals] = static_cast<uint8_t>(dec);
        d[dbf::FieldDescriptor::kFlags] = flags;
        pos += dbf::FieldDescriptor::kSize;
    };
    for (size_t i = 0; i < L->fields.size(); ++i) {
        const auto& f = L->fields[i];
        uint8_t flags = 0;
        if (vfp && f.nullable) flags |= dbf::kFieldNullable;
        if (vfp && f.binary && (f.type == Type::Character || f.type == Type::Memo))
            flags |= dbf::kFieldBinary;
        putDesc(f.name, L->letters[i], L->offsets[i], f.width, f.decimals, flags);
    }
    if (hasNull)
        putDesc(dbf::kNullFlagsName, '0', L->nullOffset, static_cast<int>(L->nullLength), 0,
                dbf::kFieldSystem | dbf::kFieldBinary);
    h[pos] = dbf::kFieldTerminator;
    return L;
}

void stampToday(uint8_t* h) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    h[0] = static_cast<uint8_t>(tm.tm_year % 256);
    h[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    h[2] = static_cast<uint8_t>(tm.tm_mday);
}

// The bytes of an empty field: spaces for text forms, zeros for binary ones.
void blankField(const TableLayout& L, size_t i, uint8_t* rec) {
    const auto& f = L.fields[i];
    uint8_t* p = rec + L.offsets[i];
    bool zeros = false;
    switch (f.type) {
        case Type::Integer:
        case Type::Currency:
        case Type::Double:
        case Type::DateTime:
            zeros = true;
            break;
        case Type::Memo:
            zeros = L.binaryMemoPointers();
            break;
        default:
            break;
    }
    std::memset(p, zeros ? 0 : ' ', size_t(f.width));
}

void blankRecord(const TableLayout& L, uint8_t* rec) {
    std::memset(rec, ' ', L.recordLength);
    for (size_t i = 0; i < L.fields.size(); ++i) blankField(L, i, rec);
    if (L.nullLength) std::memset(rec + L.nullOffset, 0, L.nullLength);
}

// Right-aligned decimal text of v in width bytes. When the decimals do not
// fit they are dropped one by one (the run-time does the same); false when
// the integer part itself is too wide.
// Decimal text of r / 10^d for an integral r below 2^53: exact, no printf.
int integerText(double r, int d, char* buf) {
    bool neg = r < 0;
    uint64_t u = static_cast<uint64_t>(neg ? -r : r);
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n < d + 1) digits[n++] = '0';
    int k = 0;
    if (neg && std::strspn(digits, "0") < size_t(n)) buf[k++] = '-';
    for (int i = n - 1; i >= d; --i) buf[k++] = digits[i];
    if (d > 0) {
        buf[k++] = '.';
        for (int i = d - 1; i >= 0; --i) buf[k++] = digits[i];
    }
    return k;
}

bool formatNumber(double v, int width, int decimals, char* out) {
    if (!std::isfinite(v)) return false;
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    char buf[400];
    for (int d = std::clamp(decimals, 0, 20); d >= 0; --d) {
        double scale = kPow10[d];
        double scaled = v * scale;
        // Half away from zero, with a nudge for binary fractions like 2.675.
        double r = std::round(scaled + std::copysign(std::fabs(scaled) * 1e-14, scaled));
        int n;
        if (std::fabs(r) < 9e15) {
            n = integerText(r, d, buf);
        } else {
            n = std::snprintf(buf, sizeof buf, "%.*f", d, r / scale);
        }
        if (n > 0 && n <= width) {
            std::memset(out, ' ', size_t(width - n));
            std::memcpy(out + width - n, buf, size_t(n));
            return true;
        }
    }
    return false;
}

double parseNumber(const uint8_t* p, size_t n) {
    char buf[64];
    size_t k = 0;
    for (size_t i = 0; i < n && k + 1 < sizeof buf; ++i) {
        char c = char(p[i]);
        if (c == ' ' || c == '\0') continue;
        if (c == ',') c = '.';
        buf[k++] = c;
    }
    buf[k] = 0;
    if (k == 0) return 0;
    char* end = nullptr;
    double v = std::strtod(buf, &end);
    return end == buf ? 0 : v;
}

int32_t parseDate(const uint8_t* p) {
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 8; ++i)
        if (p[i] < '0' || p[i] > '9') return 0;
    for (int i = 0; i < 4; ++i) y = y * 10 + (p[i] - '0');
    m = (p[4] - '0') * 10 + (p[5] - '0');
    d = (p[6] - '0') * 10 + (p[7] - '0');
    if (!isValidYmd(y, m, d)) return 0;
    return julianFromYmd(y, m, d);
}

uint32_t memoPointer(const TableLayout& L, const uint8_t* p, int width) {
    if (L.binaryMemoPointers() && width == 4) return dbf::le32(p);
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
        if (p[i] >= '0' && p[i] <= '9') v = v * 10 + (p[i] - '0');
    }
    return v;
}

void putMemoPointer(const TableLayout& L, uint8_t* p, int width, uint32_t block) {
    if (L.binaryMemoPointers() && width == 4) {
        dbf::putLe32(p, block);
        return;
    }
    std::memset(p, ' ', size_t(width));
    if (block == 0) return;
    std::string s = std::to_string(block);
    if (s.size() > size_t(width)) throw Error(kMemoFileMissing, "Memo block number too large.");
    std::memcpy(p + width - int(s.size()), s.data(), s.size());
}

[[noreturn]] void mismatch(const FieldDef& def) {
    throw Error(kTypeMismatch, "Data type mismatch for field '" + def.name + "'.");
}

[[noreturn]] void overflow(const FieldDef& def) {
    throw Error(kNumericOverflow, "Numeric overflow in field '" + def.name + "'. Data was lost.");
}

std::string tempNameFor(const std::string& path, const char* tag) {
    return path + "." + tag + std::to_string(::getpid()) + ".tmp";
}

// Writes a complete table file under a temporary name: header, records
// handed in by fill, end-of-file byte, then the header again with the
// count. The file is synced and holds the exclusive open lock.
class NewTableWriter {
  public:
    NewTableWriter(const std::string& tmp, const TableLayout& L) : L_(L) {
        removeFile(tmp);
        file_ = File::open(tmp, O_RDWR | O_CREAT | O_EXCL);
        if (!lock::tryLock(file_.fd(), lock::kShareByte, 1, lock::Mode::Write))
            throw Error(kFileInUse, "File access is denied.", tmp);
        buf_.reserve(1 << 20);
        pos_ = L.headerLength;
    }
    void emit(const uint8_t* rec) {
        buf_.insert(buf_.end(), rec, rec + L_.recordLength);
        ++count_;
        if (buf_.size() >= (1u << 20)) flush();
    }
    File finish() {
        buf_.push_back(dbf::kEndOfFile);
        flush();
        std::vector<uint8_t> h = L_.header;
        stampToday(&h[dbf::Header::kUpdateYear]);
        dbf::putLe32(&h[dbf::Header::kRecordCount], static_cast<uint32_t>(count_));
        file_.writeAt(h.data(), h.size(), 0);
        file_.sync();
        return std::move(file_);
    }
    int64_t count() const { return count_; }

  private:
    void flush() {
        if (buf_.empty()) return;
        file_.writeAt(buf_.data(), buf_.size(), pos_);
        pos_ += buf_.size();
        buf_.clear();
    }
    const TableLayout& L_;
    File file_;
    std::vector<uint8_t> buf_;
    uint64_t pos_ = 0;
    int64_t count_ = 0;
};

// At an open, the look that the memo file is still there: a descriptor
// kept for it is taken at once (the same one stat), for its first use.
bool takeMemoFile(TableFile& tf) {
    const bool rw = !tf.readOnly && tf.layout->memoKind == MemoFile::Kind::Fpt;
    bool exists = false;
    tf.memoFile = File::takeKept(tf.memoPath, rw ? O_RDWR : O_RDONLY, tf.memoStat, exists);
    return exists;
}

}  // namespace

uint64_t tableHeaderParses() {
    return gHeaderParses;
}

FileStamp fileStamp(std::string_view path) {
    std::string host = mapPath(path);
    File f = File::open(host, O_RDONLY);
    uint8_t h[dbf::Header::kSize] = {};
    f.readAt(h, sizeof h, 0);
    return statStamp(f.fd(), dbf::le32(h + dbf::Header::kRecordCount));
}

// ---- conversion of values to fields ----

Value conformValue(const FieldDef& def, const Value& v) {
    if (v.isNull()) return Value::null(def.type);
    switch (def.type) {
        case Type::Character:
            if (!v.isText()) mismatch(def);
            return Value::text(padRight(v.str(), size_t(def.width)));
        case Type::Memo:
            if (!v.isText()) mismatch(def);
            return Value::text(v.str(), true);
        case Type::Numeric:
        case Type::Float: {
            if (!v.isNumber()) mismatch(def);
            char buf[32];
            if (def.width > 30 || !formatNumber(v.num(), def.width, def.decimals, buf))
                overflow(def);
            return Value::number(parseNumber(reinterpret_cast<uint8_t*>(buf), size_t(def.width)),
                                 def.width, def.decimals, def.type);
        }
        case Type::Integer: {
            if (!v.isNumber()) mismatch(def);
            double r = std::round(v.num());
            if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) overflow(def);
            return Value::integer(static_cast<int32_t>(r));
        }
        case Type::Currency: {
            if (!v.isNumber()) mismatch(def);
            if (v.type() == Type::Currency) return v;
            double r = std::round(v.num() * 10000.0);
            if (!std::isfinite(r) || std::fabs(r) >= 9.2e18) overflow(def);
            return Value::currency(static_cast<int64_t>(r));
        }
        case Type::Double:
            if (!v.isNumber()) mismatch(def);
            return Value::doubleValue(v.num(), def.decimals);
        case Type::Date:
            if (v.type() == Type::Date) return v;
            if (v.type() == Type::DateTime) return Value::date(v.julian());
            mismatch(def);
        case Type::DateTime:
            if (v.type() == Type::DateTime) return v;
            if (v.type() == Type::Date) return Value::dateTime(v.julian(), 0);
            mismatch(def);
        case Type::Logical:
            if (v.type() != Type::Logical) mismatch(def);
            return v;
        case Type::Null:
            break;
    }
    mismatch(def);
}

// ---- Table ----

Table::Table(std::shared_ptr<TableFile> file) : file_(std::move(file)) {
    syncLayout();
}

Table::~Table() {
    try {
        if (file_ && !file_->closed && dirty_) writeRecord();
    } catch (...) {
        // A destructor must not throw; close() reports write errors.
    }
}

std::unique_ptr<Table> Table::open(std::string_view path, OpenOptions opt) {
    auto tf = std::make_shared<TableFile>();
    tf->path = opt.hostPath ? std::string(path) : mapPath(path);
    tf->readOnly = opt.readOnly;
    tf->exclusive = opt.exclusive;
    // A descriptor kept from the last close of this path serves when the
    // path still names that file: the lock and the header read below see
    // the file as any open would.
    struct stat sb {};
    try {
        tf->dbf = File::reopen(tf->path, opt.readOnly ? O_RDONLY : O_RDWR, sb);
    } catch (const Error& e) {
        if (opt.readOnly || e.number() != kFileInUse) throw;
        tf->dbf = File::reopen(tf->path, O_RDONLY, sb);
        tf->readOnly = true;
    }
    int fd = tf->dbf.fd();
    bool locked = opt.exclusive && !tf->readOnly
                      ? lock::lockForExclusiveOpen(fd)
                      : !opt.exclusive && lock::tryLock(fd, lock::kShareByte, 1, lock::Mode::Read);
    if (!locked) throw Error(kFileInUse, "File access is denied.", tf->path, EAGAIN, true);
    // Held exclusively: what a killed rewrite of this table left is stale.
    if (opt.exclusive && !tf->readOnly) removeStaleTemporaries(tf->path);

    // One read for the header and the first record: an unchanged header
    // (the same bytes) keeps the layout built before, and the record is the
    // one the open positions on.
    auto& cache = layoutCache();
    FileStamp st;
    uint64_t size = 0;
    std::pair<uint64_t, uint64_t> key;
    decltype(cache.begin()) it;
    const TableLayout* known = nullptr;
    thread_local std::vector<uint8_t> head;  // grown once, not per open
    size_t got = 0;
    {
        st = stampOf(sb, 0);
        size = st.size;
        key = std::make_pair(st.device, st.inode);
        it = cache.find(key);
        known = it != cache.end() && it->second.size == size && it->second.mtimeNs == st.mtimeNs
                    ? it->second.layout.get()
                    : nullptr;
        if (known && size >= known->headerLength) {
            head.resize(size_t(known->headerLength) + known->recordLength);
            got = tf->dbf.readAt(head.data(), head.size(), 0);
            if (got < known->headerLength ||
                std::memcmp(head.data(), known->header.data(), known->headerLength) != 0)
                known = nullptr;
        } else {
            known = nullptr;
            head.resize(dbf::Header::kSize);
            got = size >= dbf::Header::kSize ? tf->dbf.readAt(head.data(), head.size(), 0) : 0;
        }
    }
    tf->writes = &writeCounters()[key];
    if (got < dbf::Header::kSize) notATable(tf->path, "file shorter than a header");
    const uint32_t headerCount = dbf::le32(head.data() + dbf::Header::kRecordCount);
    if (known) {
        tf->layout = it->second.layout;
        tf->memoPath = it->second.memoPath;
    } else {
        tf->layout = parseLayout(tf->dbf, head.data(), size);
        it = cache.insert_or_assign(key, CacheEntry{size, st.mtimeNs, tf->layout, {}}).first;
    }
    const TableLayout& L = *tf->layout;
    tf->places = placesFor(L, head[dbf::Header::kTableFlags]);
    // A header count beyond the file (a writer that died between the record
    // and the header, or a cut copy) is read as the records really there.
    uint64_t present = (size - L.headerLength) / L.recordLength;
    tf->count = std::min<int64_t>(headerCount, static_cast<int64_t>(present));
    st.recordCount = headerCount;
    st.localWrites = *tf->writes;
    tf->opened = st;
    if (L.memo) {
        if (tf->memoPath.empty() || !takeMemoFile(*tf)) {
            tf->memoPath = memoPathFor(tf->path, L.memoKind);
            it->second.memoPath = tf->memoPath;
        }
        if (tf->memoPath.empty()) {
            std::string want = memoPathOrNew(tf->path, L.memoKind);
            throw Error(kMemoFileMissing, "Memo file '" + want + "' is missing or is invalid.",
                        want, ENOENT);
        }
    }
    std::unique_ptr<Table> t(new Table(tf));
    if (known && tf->count > 0 && got >= size_t(L.headerLength) + L.recordLength) {
        t->block_.assign(head.begin() + L.headerLength,
                         head.begin() + L.headerLength + L.recordLength);
        t->blockFirst_ = 1;
        t->blockCount_ = 1;
        t->blockGeneration_ = tf->generation;
    }
    t->countFresh_ = true;  // just read: the first top need not read it again
    t->goTop();
    return t;
}

void Table::create(std::string_view path, const std::vector<FieldDef>& fields, CreateOptions opt) {
    std::string host = mapPath(path);
    // .dbt memos are read only: a new table with memos gets an .fpt.
    uint8_t version = opt.version == dbf::kVersionDbase3Memo ? dbf::kVersionFoxMemo : opt.version;
    auto L = buildLayout(fields, version, opt.codePage, opt.memoBlockSize, nullptr);
    // Replacing a table that someone has open would cut them off from it:
    // refused, as an exclusive open would be, and held until the rename.
    File existing;
    if (fileExists(host)) {
        existing = File::open(host, O_RDWR);
        if (!lock::lockForExclusiveOpen(existing.fd()))
            throw Error(kFileInUse, "File access is denied.", host, EAGAIN, true);
    }
    std::string tmp = tempNameFor(host, "new");
    std::string memoTmp, memoPath;
    try {
        NewTableWriter w(tmp, *L);
        File done = w.finish();
        if (L->memo) {
            memoPath = memoPathOrNew(host, MemoFile::Kind::Fpt);
            memoTmp = tempNameFor(memoPath, "new");
            MemoFile m = MemoFile::create(memoTmp, L->memoBlockSize);
            m.sync();
            m.close();
            renameFile(memoTmp, memoPath);
        }
        done.close();
        renameFile(tmp, host);
        syncFolder(host);
    } catch (...) {
        try {
            removeFile(tmp);
            if (!memoTmp.empty()) removeFile(memoTmp);
        } catch (...) {
        }
        throw;
    }
}

std::unique_ptr<Table> Table::openAgain() const {
    ensureOpen();
    file_->opened = stamp();  // what a layer opening its files now must compare
    std::unique_ptr<Table> t(new Table(file_));
    t->goTop();
    return t;
}

void Table::ensureOpen() const {
    if (!file_ || file_->closed) throw Error(kNoTableInUse, "No table is open.");
}

void Table::syncLayout() {
    if (layout_ == file_->layout) return;
    layout_ = file_->layout;
    rec_.assign(layout_->recordLength, ' ');
    bufRecno_ = 0;
    dirty_ = false;
    blockCount_ = 0;
}

const std::vector<FieldDef>& Table::fields() const {
    return layout_->fields;
}
int64_t Table::recordCount() const {
    return file_ ? file_->count : 0;
}
const std::string& Table::path() const {
    static const std::string none;
    return file_ ? file_->path : none;
}
bool Table::exclusive() const {
    return file_ && file_->exclusive;
}
bool Table::readOnly() const {
    return file_ && file_->readOnly;
}
uint8_t Table::version() const {
    return layout_->version;
}
uint8_t Table::codePage() const {
    return layout_->codePage;
}
MemoFile& Table::memo() const {
    TableFile& tf = *file_;
    if (!tf.memo.isOpen() && !tf.memoPath.empty() && !tf.closed) {
        if (tf.memoFile.isOpen())
            tf.memo = MemoFile::adopt(std::move(tf.memoFile), tf.memoStat, layout_->memoKind,
                                      !tf.readOnly);
        else
            tf.memo = MemoFile::open(tf.memoPath, layout_->memoKind, !tf.readOnly);
        if (tf.exclusive && !tf.readOnly) tf.memo.hold();
    }
    return tf.memo;
}
uint16_t Table::memoBlockSize() const {
    return hasMemoFile() ? file_->memo.blockSize() : 0;
}
bool Table::hasMemoFile() const {
    if (!file_) return false;
    try {
        return memo().isOpen();
    } catch (const Error&) {
        return false;
    }
}


const FileStamp& Table::openStamp() const {
    ensureOpen();
    return file_->opened;
}

FileStamp Table::stamp() const {
    ensureOpen();
    uint8_t c[4] = {};
    file_->dbf.readAt(c, 4, dbf::Header::kRecordCount);
    return statStamp(file_->dbf.fd(), dbf::le32(c));
}

void Table::refreshCount() {
    if (file_->exclusive || file_->closed) return;
    uint8_t c[4] = {};
    if (file_->dbf.readAt(c, 4, dbf::Header::kRecordCount) != 4) return;
    int64_t headerCount = dbf::le32(c);
    if (headerCount == file_->count) return;
    uint64_t size = file_->dbf.size();
    int64_t present =
        size >= layout_->headerLength
            ? static_cast<int64_t>((size - layout_->headerLength) / layout_->recordLength)
            : 0;
    file_->count = std::min(headerCount, present);
    ++file_->generation;
}

void Table::rawRefresh() {
    ensureOpen();
    syncLayout();
    if (countFresh_) {  // the open has just read the count and the first record
        countFresh_ = false;
        return;
    }
    refreshCount();
    blockCount_ = 0;  // shared files: records read afresh after a reposition
}

int64_t Table::reccount() {
    ensureOpen();
    refreshCount();
    return file_->count;
}

void Table::rawGo(int64_t recno) {
    ensureOpen();
    if (dirty_) writeRecord();
    if (prepared_ && !inChange_) releaseAutoLock();  // prepared for a change that never came
    syncLayout();
    const size_t rl = layout_->recordLength;
    if (blockCount_ > 0 && blockGeneration_ == file_->generation && recno >= blockFirst_ &&
        recno < blockFirst_ + blockCount_) {
        std::memcpy(rec_.data(), block_.data() + size_t(recno - blockFirst_) * rl, rl);
        bufRecno_ = recno;
        return;
    }
    // Read ahead only when walking forward; a random go reads one record.
    bool forward = bufRecno_ > 0 && recno == bufRecno_ + 1;
    int64_t want = forward ? std::max<int64_t>(1, int64_t(65536 / rl)) : 1;
    want = std::min(want, file_->count - recno + 1);
    if (want < 1) want = 1;
    block_.resize(size_t(want) * rl);
    size_t got = file_->dbf.readAt(block_.data(), block_.size(),
                                   layout_->headerLength + uint64_t(recno - 1) * rl);
    int64_t n = int64_t(got / rl);
    if (n < 1)
        notATable(file_->path, "record " + std::to_string(recno) + " beyond the end of the file");
    blockFirst_ = recno;
    blockCount_ = n;
    blockGeneration_ = file_->generation;
    std::memcpy(rec_.data(), block_.data(), rl);
    bufRecno_ = recno;
}

Value Table::rawGet(int field) const {
    const TableLayout& L = *layout_;
    const FieldDef& f = L.fields[size_t(field)];
    const uint8_t* p = rec_.data() + L.offsets[size_t(field)];
    int bit = L.nullBits[size_t(field)];
    if (bit >= 0 && (rec_[L.nullOffset + size_t(bit / 8)] >> (bit % 8)) & 1)
        return Value::null(f.type);
    switch (f.type) {
        case Type::Character:
            return Value::text(std::string(reinterpret_cast<const char*>(p), size_t(f.width)));
        case Type::Numeric:
        case Type::Float:
            return Value::number(parseNumber(p, size_t(f.width)), f.width, f.decimals, f.type);
        case Type::Date:
            return Value::date(parseDate(p));
        case Type::DateTime: {
            int32_t jd = static_cast<int32_t>(dbf::le32(p));
            int32_t ms = static_cast<int32_t>(dbf::le32(p + 4));
            if (jd <= 0) return Value::dateTime(0, 0);
            return Value::dateTime(jd, ms);
        }
        case Type::Logical: {
            char c = char(p[0]);
            return Value::logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
        }
        case Type::Memo: {
            uint32_t block = memoPointer(L, p, f.width);
            if (block == 0) return Value::text({}, true);
            if (!memo().isOpen())
                throw Error(kMemoFileMissing, "Memo file is missing or is invalid.", file_->path);
            return Value::text(file_->memo.read(block), true);
        }
        case Type::Integer:
            return Value::integer(static_cast<int32_t>(dbf::le32(p)));
        case Type::Currency:
            return Value::currency(static_cast<int64_t>(dbf::le64(p)));
        case Type::Double: {
            uint64_t bits = dbf::le64(p);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return Value::doubleValue(d, f.decimals);
        }
        case Type::Null:
            break;
    }
    return Value();
}

void Table::encode(int field, const Value& in, uint8_t* rec) {
    const TableLayout& L = *layout_;
    const FieldDef& f = L.fields[size_t(field)];
    uint8_t* p = rec + L.offsets[size_t(field)];
    int bit = L.nullBits[size_t(field)];
    if (in.isNull()) {
        if (bit < 0)
            throw Error(kNullNotAllowed, "Field " + f.name + " does not accept null values.");
        // Blank bytes too: a reader that ignores the flags must not see the
        // old value (nor build its keys from it). A memo's blocks stay, as
        // with any cleared pointer.
        blankField(L, size_t(field), rec);
        rec[L.nullOffset + size_t(bit / 8)] |= uint8_t(1u << (bit % 8));
        return;
    }
    // Text and numbers, the bulk of every table, go straight to the record.
    if (f.type == Type::Character && in.isText()) {
        size_t n = std::min(in.str().size(), size_t(f.width));
        std::memcpy(p, in.str().data(), n);
        std::memset(p + n, ' ', size_t(f.width) - n);
        if (bit >= 0) rec[L.nullOffset + size_t(bit / 8)] &= uint8_t(~(1u << (bit % 8)));
        return;
    }
    if ((f.type == Type::Numeric || f.type == Type::Float) && in.isNumber() && f.width <= 30) {
        char buf[32];
        if (!formatNumber(in.num(), f.width, f.decimals, buf)) overflow(f);
        std::memcpy(p, buf, size_t(f.width));
        if (bit >= 0) rec[L.nullOffset + size_t(bit / 8)] &= uint8_t(~(1u << (bit % 8)));
        return;
    }
    Value v = conformValue(f, in);
    switch (f.type) {
        case Type::Character:
            std::memcpy(p, v.str().data(), size_t(f.width));
            break;
        case Type::Numeric:
        case Type::Float:
            formatNumber(v.num(), f.width, f.decimals, reinterpret_cast<char*>(p));
            break;
        case Type::Date: {
            std::string s = v.dtos();
            std::memcpy(p, s.data(), 8);
            break;
        }
        case Type::DateTime:
            dbf::putLe32(p, static_cast<uint32_t>(v.julian()));
            dbf::putLe32(p + 4, static_cast<uint32_t>(v.julian() ? v.msOfDay() : 0));
            break;
        case Type::Logical:
            p[0] = v.boolean() ? 'T' : 'F';
            break;
        case Type::Memo: {
            if (!memo().isOpen())
                throw Error(kMemoFileMissing, "Memo file is missing or is invalid.", file_->path);
            uint32_t old = memoPointer(L, p, f.width);
            // A table lock already holds the allocation byte.
            bool shared = !file_->exclusive && !file_->tableLocked;
            if (shared &&
                !lock::lockWithRetry(file_->dbf.fd(), file_->places.header(), 1, lock::Mode::Write))
                throw Error(kFileInUseByOther, "File is in use by another user.", file_->path,
                            EAGAIN, true);
            try {
                uint32_t block = file_->memo.write(old, v.str());
                putMemoPointer(L, p, f.width, block);
            } catch (...) {
                if (shared) lock::unlock(file_->dbf.fd(), file_->places.header(), 1);
                throw;
            }
            if (shared) lock::unlock(file_->dbf.fd(), file_->places.header(), 1);
            break;
        }
        case Type::Integer:
            dbf::putLe32(p, static_cast<uint32_t>(static_cast<int32_t>(v.num())));
            break;
        case Type::Currency:
            dbf::putLe64(p, static_cast<uint64_t>(v.currencyRaw()));
            break;
        case Type::Double: {
            double d = v.num();
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof d);
            dbf::putLe64(p, bits);
            break;
        }
        case Type::Null:
            break;
    }
    if (bit >= 0) rec[L.nullOffset + size_t(bit / 8)] &= uint8_t(~(1u << (bit % 8)));
}

// Lock (in shared mode) and re-read the record before its first change, so
// a write never puts back another program's older copy of the record.
void Table::prepareChange() {
    ensureOpen();
    if (file_->readOnly)
        throw Error(kReadOnly, "Cannot update the table: it is read-only.", file_->path);
    if (prepared_ || dirty_) return;
    if (!file_->exclusive && bufRecno_ > 0) {
        bool held = file_->tableLocked || file_->lockedRecords.count(bufRecno_);
        if (!held && !lock::lockWithRetry(file_->dbf.fd(), file_->places.record(bufRecno_), 1,
                                          lock::Mode::Write))
            throw Error(kRecordInUse, "Record is in use by another user.", file_->path, EAGAIN,
                        true);
        autoLocked_ = !held;
        lockedRecno_ = bufRecno_;
        file_->dbf.readAt(rec_.data(), rec_.size(),
                          layout_->headerLength + uint64_t(bufRecno_ - 1) * rec_.size());
    }
    prepared_ = true;
}

void Table::rawPrepare() {
    prepareChange();
    inChange_ = true;
}

// The change is over, made or not: its record lock goes now, after the
// listeners wrote its keys.
void Table::rawRelease() {
    inChange_ = false;
    if (!dirty_) releaseAutoLock();
}

void Table::rawPut(int field, const Value& v) {
    ensureOpen();
    if (file_->readOnly)
        throw Error(kReadOnly, "Cannot update the table: it is read-only.", file_->path);
    prepareChange();
    try {
        encode(field, v, rec_.data());
    } catch (...) {
        if (!dirty_) releaseAutoLock();
        throw;
    }
    dirty_ = true;
}

bool Table::rawDeleted() const {
    return rec_[0] == uint8_t(dbf::kDeleted);
}

void Table::rawSetDeleted(bool d) {
    ensureOpen();
    if (file_->readOnly)
        throw Error(kReadOnly, "Cannot update the table: it is read-only.", file_->path);
    prepareChange();
    rec_[0] = uint8_t(d ? dbf::kDeleted : dbf::kLive);
    dirty_ = true;
}

void Table::releaseAutoLock() {
    prepared_ = false;
    if (autoLocked_) {
        lock::unlock(file_->dbf.fd(), file_->places.record(lockedRecno_), 1);
        autoLocked_ = false;
    }
}

void Table::writeRecord() {
    if (!dirty_ || bufRecno_ < 1) {
        dirty_ = false;
        if (prepared_ && !inChange_) releaseAutoLock();
        return;
    }
    const size_t rl = rec_.size();
    uint64_t off = layout_->headerLength + uint64_t(bufRecno_ - 1) * rl;
    dirty_ = false;
    try {
        file_->dbf.writeAt(rec_.data(), rl, off);
    } catch (...) {
        releaseAutoLock();
        throw;
    }
    if (!inChange_) releaseAutoLock();  // else once the keys are written too
    ++file_->generation;
    ++*file_->writes;
    file_->modified = true;
    file_->wrote = true;
    if (blockCount_ > 0 && bufRecno_ >= blockFirst_ && bufRecno_ < blockFirst_ + blockCount_) {
        std::memcpy(block_.data() + size_t(bufRecno_ - blockFirst_) * rl, rec_.data(), rl);
        blockGeneration_ = file_->generation;
    }
}

void Table::rawCommit() {
    if (!file_ || file_->closed) return;
    syncLayout();
    if (dirty_) writeRecord();
}

int64_t Table::appendBuffer() {
    if (prepared_) releaseAutoLock();
    TableFile& tf = *file_;
    bool shared = !tf.exclusive && !tf.tableLocked;
    int fd = tf.dbf.fd();
    if (shared && !lock::lockWithRetry(fd, tf.places.header(), 1, lock::Mode::Write))
        throw Error(kFileInUseByOther, "File is in use by another user.", tf.path, EAGAIN, true);
    int64_t recno = 0;
    try {
        refreshCount();
        recno = tf.count + 1;
        const size_t rl = rec_.size();
        std::vector<uint8_t> out(rec_);
        out.push_back(dbf::kEndOfFile);
        // Record first, header after: a reader never sees a count that runs
        // past the records.
        tf.dbf.writeAt(out.data(), out.size(), layout_->headerLength + uint64_t(recno - 1) * rl);
        uint8_t h[7];
        stampToday(h);
        dbf::putLe32(h + 3, static_cast<uint32_t>(recno));
        tf.dbf.writeAt(h, sizeof h, dbf::Header::kUpdateYear);
    } catch (...) {
        if (shared) lock::unlock(fd, tf.places.header(), 1);
        throw;
    }
    if (shared) lock::unlock(fd, tf.places.header(), 1);
    tf.wrote = true;
    tf.count = recno;
    ++tf.generation;
    ++*tf.writes;
    bufRecno_ = recno;
    dirty_ = false;
    return recno;
}

int64_t Table::rawAppend() {
    ensureOpen();
    if (dirty_) writeRecord();
    syncLayout();
    if (file_->readOnly)
        throw Error(kReadOnly, "Cannot update the table: it is read-only.", file_->path);
    blankRecord(*layout_, rec_.data());
    return appendBuffer();
}

int64_t Table::rawAppendValues(const std::vector<Value>& values) {
    ensureOpen();
    if (dirty_) writeRecord();
    syncLayout();
    if (file_->readOnly)
        throw Error(kReadOnly, "Cannot update the table: it is read-only.", file_->path);
    blankRecord(*layout_, rec_.data());
    size_t n = std::min(values.size(), layout_->fields.size());
    for (size_t i = 0; i < n; ++i) encode(static_cast<int>(i), values[i], rec_.data());
    return appendBuffer();
}

void Table::refreshLockPlaces() {
    ensureOpen();
    TableFile& tf = *file_;
    if (tf.tableLocked || !tf.lockedRecords.empty() || autoLocked_) return;
    uint8_t flags = 0;
    if (tf.dbf.readAt(&flags, 1, dbf::Header::kTableFlags) == 1)
        tf.places = placesFor(*tf.layout, flags);
}

bool Table::lockRecord(int64_t recno) {
    ensureOpen();
    if (file_->exclusive || file_->tableLocked || file_->lockedRecords.count(recno)) return true;
    if (!lock::lockWithRetry(file_->dbf.fd(), file_->places.record(recno), 1, lock::Mode::Write))
        return false;
    file_->lockedRecords.insert(recno);
    return true;
}

bool Table::lockTable() {
    ensureOpen();
    if (file_->exclusive || file_->tableLocked) return true;
    int fd = file_->dbf.fd();
    // Every record and the header: no other program edits or appends.
    if (!lock::lockFile(fd, file_->places)) {
        // A refused header lock gave back the range, and our records with it.
        for (int64_t r : file_->lockedRecords)
            lock::tryLock(fd, file_->places.record(r), 1, lock::Mode::Write);
        return false;
    }
    file_->tableLocked = true;
    return true;
}

void Table::unlockRecord(int64_t recno) {
    ensureOpen();
    rawCommit();
    if (file_->lockedRecords.erase(recno) && !file_->tableLocked)
        lock::unlock(file_->dbf.fd(), file_->places.record(recno), 1);
}

void Table::unlockAll() {
    ensureOpen();
    rawCommit();
    int fd = file_->dbf.fd();
    if (file_->tableLocked) {
        lock::unlockFile(fd, file_->places);
    } else
        for (int64_t r : file_->lockedRecords) lock::unlock(fd, file_->places.record(r), 1);
    file_->tableLocked = false;
    file_->lockedRecords.clear();
}

void Table::close() {
    if (!file_ || file_->closed) return;
    std::shared_ptr<TableFile> tf = file_;
    if (dirty_) writeRecord();
    file_.reset();
    // Only the last cursor over the file closes it (USE AGAIN shares it).
    if (tf.use_count() == 1) {
        if (tf->modified && !tf->readOnly) {
            uint8_t d[3];
            stampToday(d);
            tf->dbf.writeAt(d, sizeof d, dbf::Header::kUpdateYear);
        }
        tf->closed = true;
        // A file written through this open is closed for real, so that a
        // late write error shows here; one only read is kept for the next
        // open of the same path (its locks released now).
        tf->memoFile.release(true);  // never used
        if (tf->wrote) {
            tf->memo.close();
            tf->dbf.close();
        } else {
            tf->memo.release();
            tf->dbf.release();
        }
    }
}

template <class Fill>
void Table::rewrite(const std::shared_ptr<const TableLayout>& given, bool freshMemo, Fill fill) {
    ensureOpen();
    // The flags byte as it is on disk now: the index layer sets the
    // structural-index bit there itself.
    std::shared_ptr<const TableLayout> L = given;
    uint8_t onDisk = 0;
    if (file_->dbf.readAt(&onDisk, 1, dbf::Header::kTableFlags) == 1) {
        auto copy = std::make_shared<TableLayout>(*given);
        copy->flags = uint8_t((onDisk & ~dbf::kFlagMemo) | (given->flags & dbf::kFlagMemo));
        copy->header[dbf::Header::kTableFlags] = copy->flags;
        L = copy;
    }
    if (!file_->exclusive)
        throw Error(kExclusiveRequired, "File must be opened exclusively.", file_->path);
    if (file_->readOnly)
        throw Error(kReadOnly, "Cannot update the table: it is read-only.", file_->path);
    rawCommit();
    TableFile& tf = *file_;
    bool hadMemo = memo().isOpen();
    std::string tmp = tempNameFor(tf.path, "rw");
    std::string memoPath = L->memo ? memoPathOrNew(tf.path, L->memoKind) : std::string();
    std::string memoTmp;
    File fresh;
    int64_t count = 0;
    try {
        NewTableWriter w(tmp, *L);
        fill(w);
        count = w.count();
        fresh = w.finish();
        if (freshMemo && L->memo) {
            memoTmp = tempNameFor(memoPath, "rw");
            uint16_t bs = hadMemo ? tf.memo.blockSize() : L->memoBlockSize;
            MemoFile m = MemoFile::create(memoTmp, bs);
            m.sync();
            m.close();
        }
        io::rewritePoint("written");
        // Order of the renames: whatever a crash between them leaves must
        // be a table whose memo pointers are valid. A table that had a memo
        // is renamed first (its rows then point nowhere into the old memo
        // only when zapped, and there are none); a first memo goes first.
        if (!memoTmp.empty() && !hadMemo) renameFile(memoTmp, memoPath);
        renameFile(tmp, tf.path);
    } catch (...) {
        try {
            removeFile(tmp);
            if (!memoTmp.empty()) removeFile(memoTmp);
        } catch (...) {
        }
        throw;
    }
    // The new table is in place: adopt it whatever happens to the memo.
    tf.dbf = std::move(fresh);
    tf.wrote = true;
    tf.layout = L;
    tf.places = placesFor(*L, L->flags);
    tf.count = count;
    ++tf.generation;
    {
        FileStamp ns = statStamp(tf.dbf.fd(), 0);
        auto key = std::make_pair(ns.device, ns.inode);
        layoutCache().erase(key);
        tf.writes = &writeCounters()[key];
        ++*tf.writes;
    }
    io::rewritePoint("renamed");
    if (!memoTmp.empty() && hadMemo) renameFile(memoTmp, memoPath);
    syncFolder(tf.path);
    if (L->memo && (!memoTmp.empty() || !tf.memo.isOpen())) {
        tf.memo = MemoFile::open(memoPath, L->memoKind, true);
        tf.memo.hold();  // a rewrite holds the table alone
    }
    if (!L->memo && tf.memo.isOpen()) tf.memo.close();
    tf.memoPath = L->memo ? memoPath : std::string();
    tf.lockedRecords.clear();
    tf.tableLocked = false;
    syncLayout();
    notifyRewrite();
}

void Table::zap() {
    ensureOpen();
    auto L = file_->layout;
    rewrite(L, L->memo && L->memoKind == MemoFile::Kind::Fpt, [](NewTableWriter&) {});
}

void Table::pack() {
    ensureOpen();
    auto L = file_->layout;
    TableFile& tf = *file_;
    const size_t rl = L->recordLength;
    rewrite(L, false, [&](NewTableWriter& w) {
        std::vector<uint8_t> chunk;
        const int64_t per = std::max<int64_t>(1, int64_t((1 << 20) / rl));
        for (int64_t first = 1; first <= tf.count; first += per) {
            int64_t n = std::min(per, tf.count - first + 1);
            chunk.resize(size_t(n) * rl);
            size_t got = tf.dbf.readAt(chunk.data(), chunk.size(),
                                       L->headerLength + uint64_t(first - 1) * rl);
            if (got < chunk.size()) notATable(tf.path, "records missing at the end of the file");
            for (int64_t i = 0; i < n; ++i) {
                const uint8_t* r = chunk.data() + size_t(i) * rl;
                if (r[0] != uint8_t(dbf::kDeleted)) w.emit(r);
            }
        }
    });
}

void Table::addField(const FieldDef& field) {
    ensureOpen();
    auto old = file_->layout;
    if (fieldIndex(field.name) >= 0)
        throw Error(kFieldExists, "Field '" + upperAscii(field.name) + "' already exists.");
    std::vector<FieldDef> defs = old->fields;
    defs.push_back(field);
    auto L =
        buildLayout(defs, old->version, old->codePage,
                    memo().isOpen() ? file_->memo.blockSize() : dbf::kDefaultBlockSize, old.get());
    // Keep the letters of fields we only read through (G, V ...).
    for (size_t i = 0; i + 1 < defs.size(); ++i) L->letters[i] = old->letters[i];
    {
        // Re-lay the descriptors' letters in the header.
        for (size_t i = 0; i + 1 < defs.size(); ++i)
            L->header[dbf::Header::kSize + i * dbf::FieldDescriptor::kSize +
                      dbf::FieldDescriptor::kType] = static_cast<uint8_t>(L->letters[i]);
    }
    for (size_t i = 0; i + 1 < defs.size(); ++i)
        if (L->fields[i].width != old->fields[i].width && old->fields[i].type != Type::Memo)
            throw Error(kInvalidArgument,
                        "Field " + old->fields[i].name + " cannot keep its layout.", file_->path);
    if (old->memo && old->memoKind == MemoFile::Kind::Dbt && L->version != old->version)
        throw Error(kReadOnly, "A table with a .dbt memo cannot change its layout.", file_->path);
    bool firstMemo = L->memo && !file_->memo.isOpen();
    TableFile& tf = *file_;
    rewrite(L, firstMemo, [&](NewTableWriter& w) {
        const size_t orl = old->recordLength;
        std::vector<uint8_t> chunk, out(L->recordLength);
        const int64_t per = std::max<int64_t>(1, int64_t((1 << 20) / orl));
        for (int64_t first = 1; first <= tf.count; first += per) {
            int64_t n = std::min(per, tf.count - first + 1);
            chunk.resize(size_t(n) * orl);
            size_t got = tf.dbf.readAt(chunk.data(), chunk.size(),
                                       old->headerLength + uint64_t(first - 1) * orl);
            if (got < chunk.size()) notATable(tf.path, "records missing at the end of the file");
            for (int64_t i = 0; i < n; ++i) {
                const uint8_t* r = chunk.data() + size_t(i) * orl;
                blankRecord(*L, out.data());
                out[0] = r[0];
                for (size_t f = 0; f < old->fields.size(); ++f) {
                    if (old->fields[f].width != L->fields[f].width) {
                        // A memo pointer changing form with the version.
                        putMemoPointer(
                            *L, out.data() + L->offsets[f], L->fields[f].width,
                            memoPointer(*old, r + old->offsets[f], old->fields[f].width));
                    } else {
                        std::memcpy(out.data() + L->offsets[f], r + old->offsets[f],
                                    size_t(old->fields[f].width));
                    }
                    int ob = old->nullBits[f], nb = L->nullBits[f];
                    if (ob >= 0 && nb >= 0 &&
                        ((r[old->nullOffset + size_t(ob / 8)] >> (ob % 8)) & 1))
                        out[L->nullOffset + size_t(nb / 8)] |= uint8_t(1u << (nb % 8));
                }
                w.emit(out.data());
            }
        }
    });
}

// ---- utilities ----

void copyStructure(const Cursor& src, std::string_view path) {
    CreateOptions opt;
    if (auto* t = dynamic_cast<const Table*>(&src)) {
        opt.version = t->version();
        opt.codePage = t->codePage();
        if (t->memoBlockSize()) opt.memoBlockSize = t->memoBlockSize();
        if (opt.version == dbf::kVersionDbase3Memo) opt.version = dbf::kVersionFoxMemo;
    }
    Table::create(path, src.fields(), opt);
}

int64_t appendFrom(Cursor& dst, Cursor& src) {
    std::vector<int> map;
    for (const auto& f : dst.fields()) map.push_back(src.fieldIndex(f.name));
    int64_t keep = src.eof() ? 0 : src.recno();
    int64_t n = 0;
    std::vector<Value> row(dst.fields().size());
    for (src.goTop(); !src.eof(); src.skip()) {
        for (size_t i = 0; i < map.size(); ++i) {
            const FieldDef& d = dst.field(int(i));
            if (map[i] < 0) {
                row[i] = Value::blank(d.type, d.width, d.decimals);
                continue;
            }
            Value v = src.get(map[i]);
            if (v.isNull() && !d.nullable) v = Value::blank(d.type, d.width, d.decimals);
            row[i] = v;
        }
        dst.appendRecord(row);
        ++n;
    }
    if (keep > 0) src.position(keep);
    return n;
}

}  // namespace xbase
