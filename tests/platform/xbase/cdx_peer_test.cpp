// Our .cdx files read by an independent reader, Perl's XBase::Index (the
// index_dump tool of libdbd-xbase-perl): same keys, same order, same record
// numbers as our own walk, after appends, deletes and a pack. A missing
// peer fails the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/xbase/index.h"
#include "platform/xbase/keys.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workers.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::TempDir;

const std::string kPeers = std::string(ZD_SOURCE_DIR) + "/tests/platform/xbase/peers/";

// "key<TAB>recno" lines from the Perl reader, in the file's stored order.
std::vector<std::string> perlKeys(const std::string& cdx, const std::string& tag,
                                  const char* type) {
    std::string cmd =
        "/usr/bin/perl " + kPeers + "cdx_keys.pl '" + cdx + "' " + tag + " " + type + " 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr);
    if (!p) return {};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = ::pclose(p);
    EXPECT_EQ(status, 0) << "Perl XBase::Index failed (is libdbd-xbase-perl installed?): " << cmd
                         << "\n"
                         << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Our walk of tag n in the file's stored (ascending) order, as the peer
// prints it: text without trailing blanks, numbers, dates as julian days.
std::vector<std::string> ourKeys(Indexes& ix, int n) {
    const CdxTagDef& d = ix.tagDef(n);
    auto walk = ix.walk(n);
    if (d.descending) std::reverse(walk.begin(), walk.end());
    std::vector<std::string> lines;
    for (auto& [k, r] : walk) {
        std::string key = k;
        if (d.keyType == KeyType::Character) key = std::string(trimRight(key));
        if (d.keyType == KeyType::Date) {
            int y = std::stoi(k.substr(0, 4)), m = std::stoi(k.substr(4, 2)),
                dd = std::stoi(k.substr(6, 2));
            key = std::to_string(julianFromYmd(y, m, dd));
        }
        lines.push_back(key + "\t" + std::to_string(r));
    }
    return lines;
}

void comparePeer(Indexes& ix, const char* stage) {
    SCOPED_TRACE(stage);
    ix.flush();
    for (int n = 1; n <= ix.tagCount(); ++n) {
        const CdxTagDef& d = ix.tagDef(n);
        SCOPED_TRACE(d.name);
        const char* type = d.keyType == KeyType::Character ? "char" : "num";
        std::vector<std::string> ours = ourKeys(ix, n);
        EXPECT_EQ(perlKeys(ix.cdxPath(), d.name, type), ours);
        EXPECT_FALSE(ours.empty());
    }
}

}  // namespace

// With a unique tag the changes wait in memory and the file is written
// whole at each flush; without one every change is written in its pages.
static void peerRound(bool withUnique) {
    SCOPED_TRACE(withUnique ? "with a unique tag" : "tags changed in place");
    TempDir dir;
    std::string dbf = dir.file("plsbi.dbf");
    Table::create(dbf, {{"SOURCE", Type::Character, 3},
                        {"MANDATAIR", Type::Character, 6},
                        {"NUMERO", Type::Character, 12},
                        {"PRIX", Type::Numeric, 12, 2},
                        {"DATEMAJ", Type::Date, 8}});
    auto t = Table::open(dbf, true);
    auto ix = Indexes::openStructural(*t, dbf);
    // Enough rows for several leaves and an interior level; keys with long
    // common prefixes, blank tails, duplicates, negative and equal prices.
    for (int i = 0; i < 1500; ++i) {
        char num[16];
        std::snprintf(num, sizeof num, "%d", (i * 7919) % 2000);
        t->appendRecord({Value::text(i % 3 ? "001" : "002"), Value::text(i % 5 ? "AG" : "AGENCE"),
                         Value::text(num), Value::number(((i * 37) % 500) - 250.25, 12, 2),
                         Value::date(2450000 + (i * 13) % 900)});
    }
    ix->createTag(TagSpec{"SMN", "source+mandatair+numero", "", false, false});
    ix->createTag(TagSpec{"PRIX", "prix", "", false, false});
    ix->createTag(TagSpec{"DATEMAJ", "datemaj", "", true, false});
    if (withUnique) ix->createTag(TagSpec{"NUM", "numero", "source = '002'", false, true});
    comparePeer(*ix, "built");

    for (int i = 0; i < 40; ++i)
        t->appendRecord({Value::text("000"), Value::text("Z"), Value::text(std::to_string(i)),
                         Value::number(-1000 - i, 12, 2), Value::date(2460000 + i)});
    for (int r = 1; r <= 1540; r += 9) {
        t->go(r);
        t->put("NUMERO", Value::text("X" + std::to_string(r)));
    }
    comparePeer(*ix, "after appends and replaces");

    for (int r = 2; r <= 1540; r += 4) {
        t->go(r);
        t->remove();
    }
    comparePeer(*ix, "after deletes");
    t->pack();
    EXPECT_EQ(t->recordCount(), 1540 - 385);
    comparePeer(*ix, "after pack");
}

TEST(CdxPeer, PerlReadsOurKeysInOurOrder) {
    peerRound(true);
    peerRound(false);
}

// A large tag built on several threads, its leaves laid out in segments
// (each segment's last leaf part-full): the peer reads the same keys.
TEST(CdxPeer, PerlReadsATagBuiltOnThreads) {
    TempDir dir;
    std::string dbf = dir.file("grand.dbf");
    Table::create(dbf, {{"NUMERO", Type::Character, 12}, {"PRIX", Type::Numeric, 10, 2}});
    auto t = Table::open(dbf, true);
    for (int i = 0; i < 40000; ++i)
        t->appendRecord({Value::text("R" + std::to_string((i * 7919) % 30011)),
                         Value::number(((i * 37) % 5000) - 2500.5, 10, 2)});
    setBuildWorkers(4, 1000);
    auto ix = Indexes::openStructural(*t, dbf);
    ix->createTag(TagSpec{"NUMERO", "numero", "", false, false});
    ix->createTag(TagSpec{"PRIX", "prix", "", true, false});
    setBuildWorkers(0, 0);
    comparePeer(*ix, "built on threads");
}
