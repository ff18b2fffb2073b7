// The layout of a table file: its header parsed into fields and offsets,
// or laid out for new fields; the bytes of blank fields; memo pointers; the
// memo file beside a table. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/dbfformat.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/lock.h"
#include "platform/xbase/memo.h"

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

namespace detail {

[[noreturn]] void notATable(const std::string& path, const std::string& why);
[[noreturn]] void typeMismatch(const FieldDef& def);
[[noreturn]] void numericOverflow(const FieldDef& def);

// The layout of the table file f from its header (head32: its first bytes,
// size: the file's); kNotATable when the header cannot be a table's.
std::shared_ptr<const TableLayout> parseLayout(const File& f, const uint8_t* head32, uint64_t size);
uint64_t headerParses();  // by parseLayout, so far
// Field descriptors and header for a new layout; reserved areas and the
// backlink come from keep when given. kInvalidArgument, kFieldExists.
std::shared_ptr<TableLayout> buildLayout(const std::vector<FieldDef>& in, uint8_t version,
                                         uint8_t codePage, uint16_t blockSize,
                                         const TableLayout* keep);

lock::Places placesFor(const TableLayout& L, uint8_t flags);
// Today's date in the header's three bytes at h.
void stampToday(uint8_t* h);
// The bytes of an empty field, of an empty record.
void blankField(const TableLayout& L, size_t i, uint8_t* rec);
void blankRecord(const TableLayout& L, uint8_t* rec);
// A memo field's block number, as digits or (Visual FoxPro) 4 binary bytes.
uint32_t memoPointer(const TableLayout& L, const uint8_t* p, int width);
void putMemoPointer(const TableLayout& L, uint8_t* p, int width, uint32_t block);

// The memo file beside a table, extension in the table's case first, else
// in the other; empty when neither exists (first: the name a new one takes).
std::string memoPathFor(const std::string& dbfPath, MemoFile::Kind kind,
                        std::string* first = nullptr);
// The memo path a table uses: the existing file, else the name to create.
std::string memoPathOrNew(const std::string& dbfPath, MemoFile::Kind kind);

}  // namespace detail

}  // namespace xbase
