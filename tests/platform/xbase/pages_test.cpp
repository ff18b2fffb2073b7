// A tag's tree changed in place page by page: whatever mix of additions and
// removals, splits up to new roots and freed leaves, the file reads back
// (through the whole-file reader too) as the same set of entries in order,
// and freed pages are used again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "platform/xbase/cdx.h"
#include "platform/xbase/pages.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using Entries = std::set<std::pair<std::string, uint32_t>>;

// One character tag of keyLength bytes holding entries, written whole.
void writeTag(const std::string& path, size_t keyLength, const Entries& entries) {
    CdxTag t;
    t.def.name = "K";
    t.def.keyExpr = "k";
    t.def.keyLength = int(keyLength);
    t.def.keyType = KeyType::Character;
    t.def.keyTypeKnown = true;
    for (auto& [k, r] : entries) {
        t.keys += k;
        t.recnos.push_back(r);
    }
    writeCdx(path, {&t}, 0, 0);
}

Entries readBack(TagTree& tree) {
    Entries out;
    std::string prev;
    uint32_t prevRec = 0;
    tree.each([&](std::string_view k, uint32_t r) {
        EXPECT_TRUE(prev.empty() || std::make_pair(prev, prevRec) < std::make_pair(std::string(k), r))
            << "out of order at " << k;
        prev = std::string(k);
        prevRec = r;
        out.emplace(std::string(k), r);
    });
    return out;
}

Entries readWhole(const std::string& path) {
    CdxTag t = readCdx(path).tags.at(0);
    Entries out;
    for (size_t i = 0; i < t.size(); ++i) out.emplace(std::string(t.key(i)), t.recnos[i]);
    EXPECT_EQ(out.size(), t.size()) << "an entry twice";
    return out;
}

std::string key(std::mt19937& rng, size_t kl) {
    // Shared prefixes and trailing blanks, so that packing varies.
    static const char* stems[] = {"AG", "AGENCE", "B", "BRAL", "ZZZZZZZZ"};
    std::string k = stems[rng() % 5];
    k += std::to_string(rng() % 5000);
    k.resize(kl, ' ');
    return k;
}

}  // namespace

// Deferred: the writes held in the cache (a table held alone) until the
// pages are flushed; the same tree must come out on the disk.
TEST(Pages, AdditionsAndRemovalsInPlaceKeepTheTreeWhole) {
    struct Case {
        size_t keyLength;
        size_t start;  // entries written whole first
        int changes;
        bool deferred;
    } cases[] = {{10, 0, 3000, false},  {10, 2000, 4000, false}, {40, 500, 3000, false},
                 {240, 10, 400, false}, {10, 2000, 4000, true},  {40, 500, 3000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("key length " + std::to_string(c.keyLength) + ", " +
                     std::to_string(c.start) + " entries first" + (c.deferred ? ", deferred" : ""));
        xbasetest::TempDir dir;
        std::string path = dir.file("t.cdx");
        std::mt19937 rng(unsigned(c.keyLength * 7 + c.start));
        Entries want;
        uint32_t next = 1;
        while (want.size() < c.start) want.emplace(key(rng, c.keyLength), next++);
        writeTag(path, c.keyLength, want);
        CdxTag def = readCdx(path, false).tags.at(0);
        auto file = std::make_shared<PageFile>(path, true);
        TagTree tree(file, def.headerOffset, def.root, c.keyLength, ' ');
        if (c.deferred) file->deferWrites();
        for (int i = 0; i < c.changes; ++i) {
            // Two additions for one removal, then removals only: the tree
            // grows, then shrinks back to nothing.
            bool add = i < c.changes * 2 / 3 ? rng() % 3 != 0 : false;
            if (add || want.empty()) {
                auto e = std::make_pair(key(rng, c.keyLength), next++);
                tree.insert(e.first, e.second);
                want.insert(e);
            } else {
                auto it = want.begin();
                std::advance(it, rng() % want.size());
                tree.remove(it->first, it->second);
                want.erase(it);
            }
        }
        EXPECT_EQ(readBack(tree), want);
        if (c.deferred) file->flushDeferred();
        EXPECT_EQ(readWhole(path), want);
        // Seeks find every key left.
        for (auto& [k, r] : want) {
            TreePos p = tree.atOrAfter(k, r);
            ASSERT_TRUE(p.valid());
            EXPECT_EQ(p.recno, r);
        }
        // Emptied and filled again twice: the second time the file does not
        // grow, its freed pages serve.
        std::uintmax_t size = 0;
        for (int round = 0; round < 2; ++round) {
            if (c.deferred) file->deferWrites();
            while (!want.empty()) {
                tree.remove(want.begin()->first, want.begin()->second);
                want.erase(want.begin());
            }
            EXPECT_FALSE(tree.first().valid());
            for (int i = 0; i < 300; ++i) {
                auto e = std::make_pair(key(rng, c.keyLength), next++);
                tree.insert(e.first, e.second);
                want.insert(e);
            }
            EXPECT_EQ(readBack(tree), want);
            if (c.deferred) file->flushDeferred();
            EXPECT_EQ(readWhole(path), want);
            if (round == 1) {
                EXPECT_LE(std::filesystem::file_size(path), size) << "the free list served";
            }
            size = std::filesystem::file_size(path);
        }
    }
}

// Records appended in key order add each key at the end of its leaf without
// repacking it: the pages must still read back the same, from the disk
// (another reader, no cached leaf) as through the writer, across the record
// numbers where the entries need one more byte, with duplicates, shared
// prefixes and trailing blanks.
TEST(Pages, KeysAppendedInOrderReadBackFromTheDisk) {
    struct Case {
        size_t keyLength;
        uint32_t firstRecno;
        int count;
    } cases[] = {{10, 1, 1500}, {10, 65000, 1500}, {24, 16700000, 800}, {240, 1, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE("key length " + std::to_string(c.keyLength) + ", from record " +
                     std::to_string(c.firstRecno));
        xbasetest::TempDir dir;
        std::string path = dir.file("t.cdx");
        writeTag(path, c.keyLength, {});
        CdxTag def = readCdx(path, false).tags.at(0);
        auto file = std::make_shared<PageFile>(path, true);
        TagTree tree(file, def.headerOffset, def.root, c.keyLength, ' ');
        Entries want;
        for (int i = 0; i < c.count; ++i) {
            // Runs of equal keys, then a longer one, then one with fewer
            // trailing blanks: prefixes and trails of every size.
            std::string k = "AG" + std::to_string(1000 + i / 3);
            if (i % 7 == 0) k += "X";
            k.resize(c.keyLength, ' ');
            uint32_t r = c.firstRecno + uint32_t(i);
            tree.insert(k, r);
            want.emplace(k, r);
        }
        EXPECT_EQ(readBack(tree), want);
        EXPECT_EQ(readWhole(path), want);
        auto again = std::make_shared<PageFile>(path, false);
        CdxTag now = readCdx(path, false).tags.at(0);
        TagTree fresh(again, now.headerOffset, now.root, c.keyLength, ' ');
        EXPECT_EQ(readBack(fresh), want);
        for (auto& [k, r] : want) {
            TreePos p = fresh.atOrAfter(k, r);
            ASSERT_TRUE(p.valid());
            EXPECT_EQ(p.recno, r);
        }
    }
}
