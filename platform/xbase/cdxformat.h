// Byte layout of the compound index file (.cdx). The file is a sequence of
// 512-byte pages. Page 0-1 is the header of the tag directory, itself a
// compact index whose keys are the tag names and whose "record numbers" are
// the file offsets of the tags' headers. Each tag has a 1024-byte header and
// a B-tree of 512-byte nodes. Header and node header fields are
// little-endian; record numbers and child pointers inside interior nodes are
// big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xbase::cdx {

inline constexpr size_t kPageSize = 512;
inline constexpr size_t kHeaderSize = 1024;     // tag header: fields page + expression pool
inline constexpr uint32_t kNone = 0xFFFFFFFFu;  // absent node pointer (-1)

// Tag header (and tag directory header), 1024 bytes.
struct TagHeader {
    static constexpr size_t kRoot = 0;             // 4: offset of the root node
    static constexpr size_t kFreeList = 4;         // 4: offset of the free node list, -1 when none
    static constexpr size_t kVersion = 8;          // 4: change counter
    static constexpr size_t kKeyLength = 12;       // 2: key length in bytes
    static constexpr size_t kOptions = 14;         // 1: kOpt* bits
    static constexpr size_t kSignature = 15;       // 1: index signature, 1
    static constexpr size_t kReserved = 16;        // 486: unused by readers
    static constexpr size_t kOwnMark = 36;         // 8: our "written for" mark (reserved area)
    static constexpr size_t kOwnKeyType = 44;      // 1: key type letter of our tags
    static constexpr size_t kOwnRecords = 48;      // 4: table record count the file was written for
    static constexpr size_t kOwnTableSize = 52;    // 8: table file size the file was written for
    static constexpr size_t kOwnChanging = 60;     // 1: pages being changed in place (1), else 0
    static constexpr size_t kDescending = 502;     // 2: 0 ascending, 1 descending
    static constexpr size_t kForOffset = 504;      // 2: offset of the FOR expression in the pool
    static constexpr size_t kForLength = 506;      // 2: FOR expression length, NUL included
    static constexpr size_t kKeyOffset = 508;      // 2: offset of the key expression in the pool
    static constexpr size_t kKeyExprLength = 510;  // 2: key expression length, NUL included
    static constexpr size_t kPool = 512;           // 512: expressions, NUL-terminated
    static constexpr size_t kPoolSize = 512;
    static constexpr size_t kSize = kPool + kPoolSize;
};
static_assert(TagHeader::kSize == kHeaderSize);
static_assert(TagHeader::kOwnChanging + 1 <= TagHeader::kDescending);

inline constexpr uint8_t kOptUnique = 0x01;
inline constexpr uint8_t kOptFor = 0x08;
inline constexpr uint8_t kOptCompact = 0x20;
inline constexpr uint8_t kOptCompound = 0x40;
inline constexpr uint8_t kOptStructure = 0x80;  // the tag directory
inline constexpr uint8_t kOwnMarkBytes[8] = {'Z', 'D', 'C', 'D', 'X', '0', '0', '1'};

// Common head of every node, 12 bytes.
struct NodeHeader {
    static constexpr size_t kAttributes = 0;  // 2: kNode* bits
    static constexpr size_t kKeyCount = 2;    // 2: number of keys in the node
    static constexpr size_t kLeft = 4;        // 4: left sibling, -1 when none
    static constexpr size_t kRight = 8;       // 4: right sibling, -1 when none
    static constexpr size_t kSize = 12;
};
inline constexpr uint16_t kNodeRoot = 0x01;
inline constexpr uint16_t kNodeLeaf = 0x02;
// A page on the free list (our own writer's mark): the next free page's
// offset where a node keeps its left sibling.
inline constexpr uint16_t kNodeFree = 0xFFFF;

// Interior node: after the head, kKeyCount entries of key bytes (the key
// length), then the record number and the child node offset (4 each,
// big-endian). Each entry carries the greatest key of its child.
inline constexpr size_t kInteriorSpace = kPageSize - NodeHeader::kSize;  // 500

// Leaf (exterior) node: after the head, the packing parameters, then the
// packed entries growing forwards from byte 24 and the key bytes growing
// backwards from the end of the node (first entry's key last).
struct LeafHeader {
    static constexpr size_t kFreeSpace = 12;   // 2: bytes unused between entries and keys
    static constexpr size_t kRecnoMask = 14;   // 4: mask of the record number bits
    static constexpr size_t kDupMask = 18;     // 1: mask of the duplicate count bits
    static constexpr size_t kTrailMask = 19;   // 1: mask of the trailing count bits
    static constexpr size_t kRecnoBits = 20;   // 1: bits of the record number
    static constexpr size_t kDupBits = 21;     // 1: bits of the duplicate count
    static constexpr size_t kTrailBits = 22;   // 1: bits of the trailing count
    static constexpr size_t kEntryBytes = 23;  // 1: bytes of one packed entry
    static constexpr size_t kSize = 24;
};
inline constexpr size_t kLeafSpace = kPageSize - LeafHeader::kSize;  // 488
// A packed entry is kEntryBytes little-endian bytes holding, from the low
// bit: record number, duplicate count (leading bytes shared with the
// previous key of the node), trailing count (pad bytes cut from the end).

inline uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t le64(const uint8_t* p) {
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}
inline uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void putLe64(uint8_t* p, uint64_t v) {
    putLe32(p, uint32_t(v));
    putLe32(p + 4, uint32_t(v >> 32));
}
inline void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * (3 - i)));
}

}  // namespace xbase::cdx
