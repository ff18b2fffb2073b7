// On-disk layouts of .dbf tables and their memo files, as byte arrays with
// one offset per field. Everything is read and written through the
// little/big-endian helpers below, never by casting structs onto buffers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace xbase::dbf {

// Version byte (offset 0 of the header).
inline constexpr uint8_t kVersionDbase3 = 0x03;      // no memo
inline constexpr uint8_t kVersionVfp = 0x30;         // Visual FoxPro
inline constexpr uint8_t kVersionVfpAutoinc = 0x31;  // Visual FoxPro with autoincrement
inline constexpr uint8_t kVersionDbase3Memo = 0x83;  // dBase III with .dbt
inline constexpr uint8_t kVersionFoxMemo = 0xF5;     // FoxPro 2 with .fpt

// Table header, 32 bytes.
struct Header {
    static constexpr size_t kSize = 32;
    static constexpr size_t kVersion = 0;        // 1 byte, see above
    static constexpr size_t kUpdateYear = 1;     // 1 byte, year - 1900
    static constexpr size_t kUpdateMonth = 2;    // 1 byte
    static constexpr size_t kUpdateDay = 3;      // 1 byte
    static constexpr size_t kRecordCount = 4;    // uint32 LE
    static constexpr size_t kHeaderLength = 8;   // uint16 LE: first record's offset
    static constexpr size_t kRecordLength = 10;  // uint16 LE, deletion flag included
    static constexpr size_t kReserved = 12;      // 16 bytes
    static constexpr size_t kTableFlags =
        28;  // 1 byte: 0x01 has .cdx, 0x02 has memo, 0x04 is a database
    static constexpr size_t kCodePage = 29;   // 1 byte: language driver id (0x03 = Windows 1252)
    static constexpr size_t kReserved2 = 30;  // 2 bytes
    using Bytes = std::array<uint8_t, kSize>;
};
static_assert(Header::kReserved2 + 2 == Header::kSize);

inline constexpr uint8_t kFlagCdx = 0x01;
inline constexpr uint8_t kFlagMemo = 0x02;
inline constexpr uint8_t kCodePage1252 = 0x03;

// Field descriptor, 32 bytes, one per field after the header; the list ends
// with kFieldTerminator. Visual FoxPro tables then carry kBacklinkSize bytes
// (the path of the owning database, zeros for a free table).
struct FieldDescriptor {
    static constexpr size_t kSize = 32;
    static constexpr size_t kName = 0;           // 11 bytes, NUL-padded
    static constexpr size_t kType = 11;          // 1 byte, type letter
    static constexpr size_t kDisplacement = 12;  // uint32 LE, offset in the record (Visual FoxPro)
    static constexpr size_t kLength = 16;        // 1 byte
    static constexpr size_t kDecimals = 17;      // 1 byte
    static constexpr size_t kFlags =
        18;  // 1 byte: 0x01 system, 0x02 nullable, 0x04 binary, 0x0C autoinc
    static constexpr size_t kAutoincNext = 19;  // uint32 LE
    static constexpr size_t kAutoincStep = 23;  // 1 byte
    static constexpr size_t kReserved = 24;     // 8 bytes
    static constexpr size_t kNameLength = 10;   // usable bytes of the name
};
static_assert(FieldDescriptor::kReserved + 8 == FieldDescriptor::kSize);

inline constexpr uint8_t kFieldSystem = 0x01;
inline constexpr uint8_t kFieldNullable = 0x02;
inline constexpr uint8_t kFieldBinary = 0x04;

inline constexpr uint8_t kFieldTerminator = 0x0D;
inline constexpr uint8_t kEndOfFile = 0x1A;
inline constexpr size_t kBacklinkSize = 263;
inline constexpr char kNullFlagsName[] = "_NullFlags";
inline constexpr size_t kMaxFields = 255;

// Record: one deletion byte (' ' live, '*' deleted) then the fields.
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';

// .fpt memo file: 512-byte header, then blocks of blockSize bytes. Its
// numbers are big-endian.
struct FptHeader {
    static constexpr size_t kSize = 512;
    static constexpr size_t kNextFree = 0;   // uint32 BE: next free block number
    static constexpr size_t kUnused = 4;     // 2 bytes
    static constexpr size_t kBlockSize = 6;  // uint16 BE
    static constexpr size_t kRest = 8;       // 504 bytes, zeros
};
static_assert(FptHeader::kRest + 504 == FptHeader::kSize);

// Start of each memo entry in an .fpt block.
struct FptBlock {
    static constexpr size_t kSize = 8;
    static constexpr size_t kType = 0;    // uint32 BE: 0 picture, 1 text
    static constexpr size_t kLength = 4;  // uint32 BE: data bytes that follow
};
static_assert(FptBlock::kLength + 4 == FptBlock::kSize);

inline constexpr uint32_t kFptText = 1;
inline constexpr uint16_t kDefaultBlockSize = 64;

// dBase III .dbt: 512-byte blocks, header block with the next free block as
// uint32 LE at offset 0; a memo ends with two 0x1A bytes.
inline constexpr size_t kDbtBlockSize = 512;

inline uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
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
inline uint16_t be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void putLe64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * (3 - i)));
}
inline void putBe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

inline bool isVfp(uint8_t version) {
    return version == kVersionVfp || version == kVersionVfpAutoinc || version == 0x32;
}

}  // namespace xbase::dbf
