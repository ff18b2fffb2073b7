/*
 * Turns the header of a table file into fields, offsets and null bits, and lays out the same,
 * header bytes included, for new fields. Reading goes through parseLayout, which checks the fixed
 * part, reads the whole header and lets parseFields walk the descriptors. Building goes through
 * buildLayout, which settles the version first, because memo width, descriptor flags and header
 * length follow from it. Both place the first field at offset 1, and both take fixed widths from
 * storedForm. The remaining helpers work from a finished layout to blank records, convert memo
 * block numbers and place locks, or find the memo file by the table's name.
 */
#include "platform/xbase/tablelayout.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>
#include <set>

#include "platform/xbase/error.h"
#include "platform/xbase/names.h"

namespace xbase::detail {

namespace {

// Raised by parseLayout before its checks, so a header that is then refused counts too.
uint64_t gHeaderParses = 0;

// The version bytes of the tables we read.
bool knownVersion(uint8_t v) {
    static constexpr uint8_t kKnown[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31,
                                         0x32, 0x83, 0x8B, 0xF5, 0xFB};
    return std::find(std::begin(kKnown), std::end(kKnown), v) != std::end(kKnown);
}

// Storage letters and the engine type each is read as (G, P, W and Q hold
// bytes, not text).
struct Letter {
    char letter;
    Type type;
    bool binary;
};
// Several letters fold into one engine type, so the type alone cannot give back the stored letter;
// parseFields keeps that in TableLayout::letters.
constexpr Letter kLetters[] = {
    {'C', Type::Character, false}, {'N', Type::Numeric, false},   {'F', Type::Float, false},
    {'D', Type::Date, false},      {'T', Type::DateTime, false},  {'@', Type::DateTime, false},
    {'L', Type::Logical, false},   {'M', Type::Memo, false},      {'G', Type::Memo, true},
    {'P', Type::Memo, true},       {'W', Type::Memo, true},       {'I', Type::Integer, false},
    {'+', Type::Integer, false},   {'Y', Type::Currency, false},  {'B', Type::Double, false},
    {'O', Type::Double, false},    {'V', Type::Character, false}, {'Q', Type::Character, true}};

// The match is exact, so a lower-case letter gives nullptr, and parseFields then refuses the
// table. The letter '0' is absent because parseFields handles it before asking here.
const Letter* letterOf(char c) {
    for (const Letter& l : kLetters)
        if (l.letter == c) return &l;
    return nullptr;
}

// How a type is stored: its width when fixed (0: the field's own), its
// decimals then, and whether its bytes are binary (blank as zeros).
struct StoredForm {
    int width;
    int decimals;  // -1: the field's own
    bool binary;
};

// One rule with three uses: the least width parseFields accepts, the width buildLayout imposes,
// and the fill byte blankField picks. Memo falls under the default because its width and form
// depend on the table version, not on the type alone.
StoredForm storedForm(Type t) {
    switch (t) {
        case Type::Date:
            return {8, 0, false};
        case Type::DateTime:
            return {8, 0, true};
        case Type::Logical:
            return {1, 0, false};
        case Type::Integer:
            return {4, 0, true};
        case Type::Currency:
            return {8, 4, true};
        case Type::Double:
            return {8, -1, true};
        default:
            return {0, -1, false};
    }
}

// Fills the field vectors of L in step, so index i means the same field in fields, letters,
// offsets and nullBits. It needs version, recordLength and the full header bytes set beforehand.
void parseFields(TableLayout& L, const std::string& path) {
    const uint8_t* h = L.header.data();
    size_t pos = dbf::Header::kSize;
    // Byte 0 of a record is the deletion mark. A C field of 10 and an N field of 5 therefore get
    // offsets 1 and 11, and the record must be at least 16 bytes long.
    uint32_t offset = 1;
    int nextBit = 0;
    bool terminated = false;
    while (pos < L.header.size()) {
        if (h[pos] == dbf::kFieldTerminator) {
            terminated = true;
            break;
        }
        // A remainder too short for a descriptor ends the walk with pos short of the header's end,
        // which the check after the loop reports as an unterminated list.
        if (pos + dbf::FieldDescriptor::kSize > L.header.size()) break;
        const uint8_t* d = h + pos;
        std::string name(reinterpret_cast<const char*>(d), dbf::FieldDescriptor::kNameLength + 1);
        // Without a NUL, find gives npos and min keeps the full length; otherwise the name ends at
        // the first NUL and whatever bytes follow it are dropped.
        name.resize(std::min(name.find('\0'), name.size()));
        char letter = char(d[dbf::FieldDescriptor::kType]);
        uint32_t len = d[dbf::FieldDescriptor::kLength];
        uint8_t dec = d[dbf::FieldDescriptor::kDecimals];
        uint8_t flags = d[dbf::FieldDescriptor::kFlags];
        // The decimals byte serves as the high byte of the length here: length 44 with decimals 1
        // means 44 + 256 = 300 characters.
        if (letter == 'C' && !dbf::isVfp(L.version))
            len |= uint32_t(dec) << 8;  // Clipper long text
        if (len == 0) notATable(path, "field " + name + " has length 0");
        // Checked before the field is stored, so code that uses offsets and widths later can rely
        // on each field ending inside the record.
        if (offset + len > L.recordLength) notATable(path, "fields longer than the record");
        // This column takes up room in the record but is not a user field: only its place is kept,
        // and offset still moves past it below.
        if (letter == '0') {
            // _NullFlags: the bits of nullable fields.
            L.nullOffset = offset;
            L.nullLength = len;
        } else {
            FieldDef f;
            const Letter* known = letterOf(letter);
            if (!known)
                notATable(path, std::string("field ") + name + " of unknown type '" + letter + "'");
            const Type t = known->type;
            // Values of these types are read and written whole: a narrower
            // field would run past the record.
            if (len < uint32_t(storedForm(t).width))
                notATable(path, "field " + name + " too narrow for its type");
            f.name = upperAscii(name);
            f.type = t;
            f.width = static_cast<int>(len);
            f.decimals = dec;
            f.nullable = (flags & dbf::kFieldNullable) != 0;
            f.binary = known->binary || (flags & dbf::kFieldBinary) != 0;
            if (t == Type::Memo) L.memo = true;
            // The byte was already used as part of the length, so it must not show up as decimals
            // too.
            if (letter == 'C' && !dbf::isVfp(L.version)) f.decimals = 0;
            L.fields.push_back(f);
            L.letters.push_back(letter);
            L.offsets.push_back(offset);
            // Bits are numbered among the nullable fields only: with the second and fourth of four
            // fields nullable, nullBits is -1, 0, -1, 1.
            L.nullBits.push_back(f.nullable ? nextBit++ : -1);
        }
        offset += len;
        pos += dbf::FieldDescriptor::kSize;
    }
    // A list that fills the header exactly to its end is accepted without a terminator.
    if (!terminated && pos != L.header.size()) notATable(path, "field list not terminated");
    if (offset > L.recordLength) notATable(path, "record length inconsistent");
    if (L.nullLength == 0 && nextBit > 0) notATable(path, "nullable fields without _NullFlags");
    // Each nullable field needs its own bit: 8 fit in one byte, a ninth needs a second one.
    if (L.nullLength > 0 && uint32_t(nextBit) > L.nullLength * 8)
        notATable(path, "_NullFlags too short");
    if (L.fields.empty()) notATable(path, "no field");
}

}  // namespace

[[noreturn]] void notATable(const std::string& path, const std::string& why) {
    throw Error(kNotATable, "'" + path + "' is not a table (" + why + ").", path);
}

[[noreturn]] void typeMismatch(const FieldDef& def) {
    throw Error(kTypeMismatch, "Data type mismatch for field '" + def.name + "'.");
}

[[noreturn]] void numericOverflow(const FieldDef& def) {
    throw Error(kNumericOverflow, "Numeric overflow in field '" + def.name + "'. Data was lost.");
}

uint64_t headerParses() {
    return gHeaderParses;
}

// The flags come separately from L because a layout is shared and constant, while the structural
// index bit in the file's header can be set or cleared during its life.
lock::Places placesFor(const TableLayout& L, uint8_t flags) {
    return lock::Places{(flags & dbf::kFlagCdx) != 0, L.headerLength, L.recordLength};
}

// The memo file beside a table, extension in the table's case first, else
// in the other; empty when neither exists (first: the name a new one takes).
std::string memoPathFor(const std::string& dbfPath, MemoFile::Kind kind, std::string* first) {
    std::string stem = dbfPath;
    auto slash = stem.find_last_of('/');
    auto dot = stem.find_last_of('.');
    bool upperExt = false;
    // A dot before the last slash belongs to a directory name, so the table then has no extension
    // and the memo's is added to the whole path.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        // Only the first letter of the extension decides: both "A.DBF" and "A.Dbf" look for
        // "A.FPT" first and "A.fpt" second.
        upperExt = dot + 1 < stem.size() && stem[dot + 1] >= 'A' && stem[dot + 1] <= 'Z';
        stem.resize(dot);
    }
    std::string ext = kind == MemoFile::Kind::Fpt ? ".fpt" : ".dbt";
    std::string own = stem + (upperExt ? upperAscii(ext) : ext);
    // Set before the look at the disk, so the caller has the name for a new file even when the
    // result is empty.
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
    // Room for the fixed part, one descriptor and one more byte for the terminator; a table
    // without fields is not accepted.
    if (L->headerLength < dbf::Header::kSize + dbf::FieldDescriptor::kSize + 1)
        notATable(path, "header length too small");
    // Compared with the file size before the buffer is sized and read.
    if (L->headerLength > size) notATable(path, "header longer than the file");
    // The deletion mark and at least one byte of data.
    if (L->recordLength < 2) notATable(path, "record length too small");
    L->header.resize(L->headerLength);
    if (f.readAt(L->header.data(), L->headerLength, 0) != L->headerLength)
        notATable(path, "short header");
    parseFields(*L, path);
    if (L->version == dbf::kVersionDbase3Memo || L->version == 0x8B)
        L->memoKind = MemoFile::Kind::Dbt;
    // The flag or the version can announce a memo file even when no memo field was found. A plain
    // kVersionDbase3 table is the exception: there the flag is ignored and only its fields decide.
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
        // Names are compared in upper case, so "Name" and "NAME" collide.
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
    // This must come before the memo rule below. A kVersionDbase3 table with a memo and an integer
    // field becomes Visual FoxPro here; with the memo alone it becomes kVersionFoxMemo on the next
    // line.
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
        const StoredForm form = storedForm(f.type);
        // The caller's width is overridden for these types. Decimals are too, except for Double,
        // whose -1 leaves the field's own.
        if (form.width > 0) {
            f.width = form.width;
            if (form.decimals >= 0) f.decimals = form.decimals;
        } else if (f.type == Type::Character) {
            if (f.width < 1 || f.width > 254)
                throw Error(kInvalidArgument, "Invalid width for '" + f.name + "'.");
            f.decimals = 0;
        } else if (f.type == Type::Numeric || f.type == Type::Float) {
            // Decimals must leave room for the point and one digit before it: width 5 allows 3
            // decimals, as in 9.999, but not 4.
            if (f.width < 1 || f.width > 20 || f.decimals < 0 ||
                (f.decimals > 0 && f.decimals > f.width - 2))
                throw Error(kInvalidArgument, "Invalid width for '" + f.name + "'.");
        } else if (f.type == Type::Memo) {
            // Four binary bytes in Visual FoxPro tables, ten digits elsewhere, which is enough for
            // any 32-bit block number.
            f.width = vfp ? 4 : 10;
            f.decimals = 0;
            letter = 'M';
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
        // Rounded up to whole bytes: 9 nullable fields give (9 + 7) / 8 = 2.
        L->nullLength = static_cast<uint32_t>((bit + 7) / 8);
        offset += L->nullLength;
    }
    // The length is stored in 16 bits, so this has to precede the narrowing cast.
    if (offset > 65535) throw Error(kInvalidArgument, "Record too long.");
    L->recordLength = static_cast<uint16_t>(offset);
    size_t nDesc = L->fields.size() + (hasNull ? 1 : 0);
    if (nDesc > dbf::kMaxFields) throw Error(kInvalidArgument, "Too many fields.");
    size_t hlen = dbf::Header::kSize + nDesc * dbf::FieldDescriptor::kSize + 1 +
                  (vfp ? dbf::kBacklinkSize : 0);
    L->headerLength = static_cast<uint16_t>(hlen);
    // The memo bit is worked out afresh since the fields may have changed; the other flags of keep
    // carry over. Layouts other than Visual FoxPro get no memo bit.
    L->flags = static_cast<uint8_t>((keep ? keep->flags & ~dbf::kFlagMemo : 0) |
                                    (hasMemo && vfp ? dbf::kFlagMemo : 0));

    std::vector<uint8_t>& h = L->header;
    // Starting from zeros pads the names and leaves the date and record count at 0 for whoever
    // writes the file.
    h.assign(hlen, 0);
    if (keep) {
        std::copy(keep->header.begin() + dbf::Header::kReserved,
                  keep->header.begin() + dbf::Header::kTableFlags,
                  h.begin() + dbf::Header::kReserved);
        // Copied relative to both ends, because the backlink is the last part of the header and
        // its start moves with the number of fields.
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
    // Writes at pos and moves it on, so the calls must follow record order. The name needs no
    // terminator of its own: its length was checked and the bytes behind it are zero.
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
    // Comes last, as its bytes follow the user fields in the record; parseFields knows it again by
    // the letter '0'.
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
    // tm_year counts from 1900, so 2024 is stored as 124.
    h[0] = static_cast<uint8_t>(tm.tm_year % 256);
    h[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    h[2] = static_cast<uint8_t>(tm.tm_mday);
}

// The bytes of an empty field: spaces for text forms, zeros for binary ones.
void blankField(const TableLayout& L, size_t i, uint8_t* rec) {
    const auto& f = L.fields[i];
    uint8_t* p = rec + L.offsets[i];
    // The memo case is decided here because storedForm does not know the version. Either filling
    // reads back through memoPointer as block 0, no memo.
    const bool zeros =
        storedForm(f.type).binary || (f.type == Type::Memo && L.binaryMemoPointers());
    std::memset(p, zeros ? 0 : ' ', size_t(f.width));
}

void blankRecord(const TableLayout& L, uint8_t* rec) {
    // Also sets the deletion mark at byte 0 to a space, meaning not deleted, and covers bytes that
    // belong to no field. rec must hold recordLength bytes.
    std::memset(rec, ' ', L.recordLength);
    for (size_t i = 0; i < L.fields.size(); ++i) blankField(L, i, rec);
    if (L.nullLength) std::memset(rec + L.nullOffset, 0, L.nullLength);
}

uint32_t memoPointer(const TableLayout& L, const uint8_t* p, int width) {
    // The width is tested as well because parseFields accepts memo fields of other widths, which
    // are then read as digits.
    if (L.binaryMemoPointers() && width == 4) return dbf::le32(p);
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
        // Anything but a digit is skipped, so padding on either side does no harm: "        42"
        // gives 42 and an all-blank field gives 0.
        if (p[i] >= '0' && p[i] <= '9') v = v * 10 + (p[i] - '0');
    }
    return v;
}

void putMemoPointer(const TableLayout& L, uint8_t* p, int width, uint32_t block) {
    if (L.binaryMemoPointers() && width == 4) {
        dbf::putLe32(p, block);
        return;
    }
    // Digits are right-aligned over spaces: block 42 in ten bytes is eight spaces and "42". Block
    // 0 stays blank, the same as in an empty record.
    std::memset(p, ' ', size_t(width));
    if (block == 0) return;
    std::string s = std::to_string(block);
    if (s.size() > size_t(width)) throw Error(kMemoFileMissing, "Memo block number too large.");
    std::memcpy(p + width - int(s.size()), s.data(), s.size());
}

}  // namespace xbase::detail
