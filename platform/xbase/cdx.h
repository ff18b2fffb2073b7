// Reading and writing compound index files (.cdx): the tag directory, each
// tag's definition and its keys in order. A file is always written whole,
// under a temporary name, then renamed over the old one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/keys.h"

namespace xbase {

struct CdxTagDef {
    std::string name;     // upper case, at most 10 bytes
    std::string keyExpr;  // as stored
    std::string forExpr;  // empty: no FOR clause
    bool descending = false;
    bool unique = false;
    int keyLength = 0;
    KeyType keyType = KeyType::Character;  // known only from our own files
    bool keyTypeKnown = false;
};

// One tag with its keys in stored (ascending) order: key i is
// keys.substr(i * keyLength, keyLength), its record recnos[i].
struct CdxTag {
    CdxTagDef def;
    uint32_t headerOffset = 0;  // where the file holds its header and root (as read)
    uint32_t root = 0;
    std::string keys;
    std::vector<uint32_t> recnos;
    size_t size() const { return recnos.size(); }
    std::string_view key(size_t i) const {
        return std::string_view(keys).substr(i * size_t(def.keyLength), size_t(def.keyLength));
    }
};

struct CdxFile {
    std::vector<CdxTag> tags;  // in the order of their headers (creation order)
    // Set when we wrote the file: the table's record count and size then.
    bool ownMark = false;
    uint32_t tableRecords = 0;
    uint64_t tableSize = 0;
};

// Reads a file (a host path). withKeys false reads the definitions only.
// Errors: kFileNotFound; kIndexMismatch for a damaged file.
CdxFile readCdx(const std::string& hostPath, bool withKeys = true);

// The entries of one leaf page (512 bytes) of a tag with keys of kl bytes:
// keys appended to keys (padded with pad where the page cut them), record
// numbers to recnos. kIndexMismatch, naming path, when the page is damaged.
void decodeLeaf(const uint8_t* page, size_t kl, char pad, const std::string& path,
                std::string& keys, std::vector<uint32_t>& recnos);

// How a leaf packs its entries: bits of the record number and of the two
// counts, bytes of an entry. For record numbers up to maxRecno.
struct LeafPacking {
    int recBits = 0, dupBits = 0, trailBits = 0;
    size_t entryBytes = 0;
    uint32_t recMask = 0;
};
LeafPacking leafPacking(uint32_t maxRecno, size_t kl);

// The bytes two keys share at their start, and the pad bytes ending one.
size_t commonPrefixBytes(const char* a, const char* b, size_t n);
size_t trailingPadBytes(const char* k, size_t n, char pad);

struct CdxEntry {
    std::string_view key;
    uint32_t recno;
};
// Lays out as many of the entries as fit in the leaf page n (512 bytes,
// cleared first; no siblings, not the root) and returns how many. Trailing
// pad bytes are cut when compressTrail.
size_t packLeaf(uint8_t* n, const CdxEntry* entries, size_t available, size_t kl, char pad,
                bool compressTrail, const LeafPacking& p);

// Writes tags (keys in ascending order) to hostPath through a temporary
// file and a rename; the mark records the table's count and size.
void writeCdx(const std::string& hostPath, const std::vector<const CdxTag*>& tags,
              uint32_t tableRecords, uint64_t tableSize);

}  // namespace xbase
