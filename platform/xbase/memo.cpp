#include "platform/xbase/memo.h"

#include <fcntl.h>

#include <algorithm>
#include <vector>

#include "platform/xbase/dbfformat.h"
#include "platform/xbase/error.h"

namespace xbase {

namespace {

[[noreturn]] void bad(const std::string& path, const std::string& why) {
    throw Error(kMemoFileMissing,
                "Memo file '" + path + "' is missing or is invalid (" + why + ").", path);
}

}  // namespace

// Block sizes of memo files read lately, by identity, size and time: a
// reopen of an unchanged file reads no header.
struct KnownHeader {
    uint64_t device, inode, size;
    int64_t mtimeNs;
    uint16_t blockSize;
};
std::vector<KnownHeader>& knownHeaders() {
    static std::vector<KnownHeader> k;
    return k;
}
constexpr size_t kKnownHeaders = 32;

KnownHeader headerKey(const struct stat& st) {
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, 0};
}

bool sameFile(const KnownHeader& a, const KnownHeader& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.mtimeNs == b.mtimeNs;
}

MemoFile MemoFile::open(const std::string& hostPath, Kind kind, bool writable) {
    const bool rw = writable && kind == Kind::Fpt;
    struct stat st {};
    File f;
    try {
        f = File::reopen(hostPath, rw ? O_RDWR : O_RDONLY, st);
    } catch (const Error& e) {
        if (e.number() == kFileNotFound)
            throw Error(kMemoFileMissing, "Memo file '" + hostPath + "' is missing or is invalid.",
                        hostPath, e.osError());
        throw;
    }
    return adopt(std::move(f), st, kind, writable);
}

MemoFile MemoFile::adopt(File file, const struct stat& st, Kind kind, bool writable) {
    MemoFile m;
    m.kind_ = kind;
    m.writable_ = writable && kind == Kind::Fpt;
    m.file_ = std::move(file);
    const std::string& hostPath = m.file_.path();
    if (kind == Kind::Dbt) {
        uint8_t h[4] = {};
        if (m.file_.readAt(h, sizeof h, 0) < 4) bad(hostPath, "short header");
        m.blockSize_ = dbf::kDbtBlockSize;
        return m;
    }
    const KnownHeader key = headerKey(st);
    auto& known = knownHeaders();
    if (st.st_ino != 0)
        for (const KnownHeader& k : known)
            if (sameFile(k, key)) {
                m.blockSize_ = k.blockSize;
                return m;
            }
    uint8_t h[dbf::FptHeader::kSize] = {};
    size_t got = m.file_.readAt(h, sizeof h, 0);
    if (got < dbf::FptHeader::kBlockSize + 2) bad(hostPath, "short header");
    m.blockSize_ = dbf::be16(h + dbf::FptHeader::kBlockSize);
    if (m.blockSize_ == 0) bad(hostPath, "block size 0");
    if (st.st_ino != 0) {
        std::erase_if(known, [&](const KnownHeader& k) {
            return k.device == key.device && k.inode == key.inode;
        });
        if (known.size() >= kKnownHeaders) known.erase(known.begin());
        known.push_back(key);
        known.back().blockSize = m.blockSize_;
    }
    return m;
}

MemoFile MemoFile::create(const std::string& hostPath, uint16_t blockSize) {
    if (blockSize == 0) blockSize = dbf::kDefaultBlockSize;
    MemoFile m;
    m.kind_ = Kind::Fpt;
    m.writable_ = true;
    m.blockSize_ = blockSize;
    m.file_ = File::open(hostPath, O_RDWR | O_CREAT | O_TRUNC);
    std::vector<uint8_t> h(dbf::FptHeader::kSize, 0);
    uint32_t first = static_cast<uint32_t>((dbf::FptHeader::kSize + blockSize - 1) / blockSize);
    dbf::putBe32(h.data() + dbf::FptHeader::kNextFree, first);
    dbf::putBe16(h.data() + dbf::FptHeader::kBlockSize, blockSize);
    m.file_.writeAt(h.data(), h.size(), 0);
    return m;
}

uint32_t MemoFile::blocksFor(size_t bytes) const {
    return static_cast<uint32_t>((bytes + blockSize_ - 1) / blockSize_);
}

uint64_t MemoFile::size() const {
    if (!held_) return file_.size();
    if (end_ == 0) end_ = file_.size();
    return end_;
}

uint32_t MemoFile::nextFree() const {
    uint8_t b[4] = {};
    if (file_.readAt(b, 4, 0) < 4) bad(file_.path(), "short header");
    return kind_ == Kind::Fpt ? dbf::be32(b) : dbf::le32(b);
}

std::string MemoFile::read(uint32_t block) const {
    if (block == 0) return {};
    uint64_t off = uint64_t(block) * blockSize_;
    if (kind_ == Kind::Fpt) {
        // One read for the block's header and a short memo's text.
        uint8_t head[512];
        size_t got = off < dbf::FptHeader::kSize ? 0 : file_.readAt(head, sizeof head, off);
        if (got < dbf::FptBlock::kSize)
            bad(file_.path(), "block " + std::to_string(block) + " past the end");
        uint32_t len = dbf::be32(head + dbf::FptBlock::kLength);
        if (dbf::FptBlock::kSize + uint64_t(len) <= got)
            return std::string(reinterpret_cast<const char*>(head) + dbf::FptBlock::kSize, len);
        if (off + dbf::FptBlock::kSize + len > file_.size())
            bad(file_.path(), "memo of block " + std::to_string(block) + " runs past the end");
        std::string out(len, '\0');
        file_.readAt(out.data(), len, off + dbf::FptBlock::kSize);
        return out;
    }
    uint64_t size = file_.size();
    // .dbt: text up to the first 0x1A, read a block at a time.
    if (off < dbf::kDbtBlockSize || off >= size)
        bad(file_.path(), "block " + std::to_string(block) + " past the end");
    std::string out;
    std::vector<char> buf(dbf::kDbtBlockSize);
    while (off < size) {
        size_t got = file_.readAt(buf.data(), buf.size(), off);
        for (size_t i = 0; i < got; ++i) {
            if (buf[i] == char(dbf::kEndOfFile)) return out;
            out.push_back(buf[i]);
        }
        off += got;
        if (got == 0) break;
    }
    return out;
}

uint32_t MemoFile::write(uint32_t oldBlock, std::string_view text) {
    if (!writable_)
        throw Error(kReadOnly, "Cannot update the memo file '" + file_.path() + "'.", file_.path());
    if (text.empty()) return 0;
    size_t need = dbf::FptBlock::kSize + text.size();
    uint32_t block = 0;
    if (!checked_) (void)nextFree();  // a header too short is damage
    checked_ = held_;
    if (oldBlock != 0) {
        uint64_t off = uint64_t(oldBlock) * blockSize_;
        uint8_t bh[dbf::FptBlock::kSize];
        if (off >= dbf::FptHeader::kSize && off + sizeof bh <= size() &&
            file_.readAt(bh, sizeof bh, off) == sizeof bh) {
            uint32_t oldLen = dbf::be32(bh + dbf::FptBlock::kLength);
            if (blocksFor(dbf::FptBlock::kSize + oldLen) >= blocksFor(need)) block = oldBlock;
        }
    }
    bool grow = block == 0;
    if (grow) {
        // A new memo goes at the end of the file, not where the header's
        // free pointer says: one behind the end would overwrite memos, one
        // far beyond it would make a file of that size.
        const uint64_t end = (size() + blockSize_ - 1) / blockSize_;
        const uint64_t first = (dbf::FptHeader::kSize + blockSize_ - 1) / blockSize_;
        const uint64_t at = std::max(end, first);
        if (at + blocksFor(need) > 0xFFFFFFFFu) bad(file_.path(), "memo file full");
        block = static_cast<uint32_t>(at);
    }
    std::vector<uint8_t> buf(size_t(blocksFor(need)) * blockSize_, 0);
    dbf::putBe32(buf.data() + dbf::FptBlock::kType, dbf::kFptText);
    dbf::putBe32(buf.data() + dbf::FptBlock::kLength, static_cast<uint32_t>(text.size()));
    std::memcpy(buf.data() + dbf::FptBlock::kSize, text.data(), text.size());
    // Data first, then the header's free pointer: a crash in between leaves
    // unused blocks at the end, never a memo pointing at nothing.
    file_.writeAt(buf.data(), grow ? buf.size() : need, uint64_t(block) * blockSize_);
    if (grow && held_) end_ = uint64_t(block) * blockSize_ + buf.size();
    if (grow) {
        uint8_t nf[4];
        dbf::putBe32(nf, block + blocksFor(need));
        file_.writeAt(nf, 4, 0);
    }
    return block;
}

}  // namespace xbase
