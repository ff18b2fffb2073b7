// A table closed and opened again at once (the treatments do it for every
// listing): the close keeps the table's shared-open lock a moment, so the
// reopen needs no new lock and no look at the file or its index. Programs
// of ours must still find the table free right after the close, see what
// others appended or edited, and never be let in behind an exclusive hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/index.h"
#include "platform/xbase/lock.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;
using namespace std::chrono_literals;

namespace {

using xbasetest::errorNumber;
using xbasetest::fd;
using xbasetest::inChild;
using xbasetest::TempDir;
using Clock = std::chrono::steady_clock;

bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

template <class F>
std::chrono::milliseconds timed(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

class LingerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        setLingerTime(kLingerTime);
        workAreas().closeAll();
        settings() = Settings{};
    }

    // A table of codes with a tag on CODE, closed.
    std::string keyedTable(const std::string& name, std::initializer_list<const char*> codes) {
        std::string p = dir.file(name);
        Table::create(p, {fd("CODE", Type::Character, 6), fd("NOM", Type::Character, 8)});
        auto t = Table::open(p, true);
        auto ix = Indexes::openStructural(*t, p);
        for (const char* c : codes) t->appendRecord({Value::text(c), Value::text("x")});
        ix->createTag(TagSpec{"CODE", "code", "", false, false});
        return p;
    }

    TempDir dir;
};

}  // namespace

TEST_F(LingerTest, AReopenWithinTheMomentTakesTheLockedDescriptorAndTheKeptOrders) {
    setLingerTime(10s);  // no test machine is that slow
    std::string p = keyedTable("moment.dbf", {"100", "200"});
    WorkAreas& w = workAreas();
    w.use(p);
    w.close();
    EXPECT_EQ(lingeringFiles(), 1u);
    const uint64_t builds = indexTagBuilds();
    for (int i = 0; i < 3; ++i) {
        w.use(p);
        EXPECT_TRUE(w.table()->lingered());
        EXPECT_EQ(lingeringFiles(), 0u) << "taken back";
        setOrder("code");
        EXPECT_TRUE(seek(Value::text("200")));
        EXPECT_EQ(w.recno(), 2);
        w.close();
    }
    EXPECT_EQ(indexTagBuilds(), builds);

    // Our own lock never stands in our way: an exclusive open right after a
    // shared close, by the same or another access mode, is granted at once.
    {
        auto ms = timed([&] {
            auto t = Table::open(p, true);
            t->close();
        });
        EXPECT_LT(ms, kLingerWait / 2);
        EXPECT_EQ(lingeringFiles(), 0u) << "an exclusive close does not linger";
    }
    Table::open(p, Table::OpenOptions{false, true, false})->close();  // read-only, shared
    EXPECT_EQ(lingeringFiles(), 1u);
    EXPECT_LT(timed([&] { Table::open(p, true)->close(); }), kLingerWait / 2);
    // Nor when replacing the table.
    Table::open(p)->close();
    EXPECT_LT(timed([&] { Table::create(p, {fd("AUTRE", Type::Numeric, 4)}); }), kLingerWait / 2);
    auto t = Table::open(p);
    EXPECT_FALSE(t->lingered());
    EXPECT_EQ(t->fieldIndex("AUTRE"), 0) << "the new file";
}

TEST_F(LingerTest, AnotherProgramsExclusiveOpenWaitsForTheMomentOnly) {
    std::string p = keyedTable("wait.dbf", {"100"});
    // A close of ours: the other program's exclusive open gets through once
    // the moment is over.
    Table::open(p)->close();
    EXPECT_EQ(inChild([&] { Table::open(p, true); }), 0);

    // A moment that does not end: the wait is bounded, then the table is in
    // use; given back, it is free.
    setLingerTime(10s);
    Table::open(p)->close();
    EXPECT_EQ(inChild([&] {
                  const auto start = Clock::now();
                  int n = errorNumber([&] { Table::open(p, true); });
                  if (n != kFileInUse || Clock::now() - start < kLingerWait)
                      throw std::runtime_error("not refused after the wait");
              }),
              0)
        << "refused after waiting kLingerWait";
    EXPECT_EQ(endLingering(), 1u);
    EXPECT_EQ(inChild([&] { Table::open(p, true); }), 0);

    // An open table is in use, and an exclusive hold refuses at once.
    auto t = Table::open(p);
    EXPECT_EQ(inChild([&] { Table::open(p, true); }), 1);
    t->close();
    endLingering();
    {
        auto held = Table::open(p, true);
        EXPECT_LT(timed([&] {
                      EXPECT_EQ(inChild([&] {
                                    if (errorNumber([&] { Table::open(p, true); }) != kFileInUse)
                                        throw std::runtime_error("not refused");
                                }),
                                0);
                  }),
                  kLingerWait / 2);
        EXPECT_EQ(inChild([&] {
                      if (errorNumber([&] { Table::open(p); }) != kFileInUse)
                          throw std::runtime_error("not refused");
                  }),
                  0);
    }
}

TEST_F(LingerTest, WhatAnotherProgramChangesDuringTheMomentIsSeen) {
    setLingerTime(10s);
    std::string p = keyedTable("seen.dbf", {"100", "300"});
    WorkAreas& w = workAreas();
    w.use(p);
    w.close();
    // Appends (table and index) and an edit of the first record, the one
    // an open reads with the header.
    ASSERT_EQ(inChild([&] {
                  auto t = Table::open(p);
                  auto ix = Indexes::openStructural(*t, p);
                  t->appendRecord({Value::text("200"), Value::text("neuf")});
                  t->go(1);
                  t->put("NOM", Value::text("change"));
                  t->close();
              }),
              0);
    w.use(p);
    ASSERT_TRUE(w.table()->lingered());
    EXPECT_EQ(w.reccount(), 3);
    EXPECT_EQ(w.cursor().get("NOM").str(), "change  ");
    setOrder("code");
    EXPECT_TRUE(seek(Value::text("200")));
    EXPECT_EQ(w.recno(), 3);
    EXPECT_TRUE(seek(Value::text("300")));
    EXPECT_EQ(w.recno(), 2);
    w.close();

    // Once the moment is over, another program may rebuild the index with
    // other tags: the next open reads it again.
    endLingering();
    ASSERT_EQ(inChild([&] {
                  auto t = Table::open(p, true);
                  auto ix = Indexes::openStructural(*t, p);
                  ix->createTag(TagSpec{"NOM", "nom", "", false, false});
              }),
              0);
    w.use(p);
    EXPECT_FALSE(w.table()->lingered());
    setOrder("nom");
    EXPECT_TRUE(seek(Value::text("change")));
    EXPECT_EQ(w.recno(), 1);
    w.close();
}

TEST_F(LingerTest, TheLocksGoBackWhenNoReopenComesInThisProcessAndInAChild) {
    std::string p = keyedTable("back.dbf", {"100"});
    for (int i = 0; i < 5; ++i) Table::open(p)->close();
    EXPECT_TRUE(within(2000ms, [] { return lingeringFiles() == 0; }));
    EXPECT_EQ(keptFiles(), 1u) << "the descriptor stays kept, without its lock";
    // Again after a pause with nothing lingering.
    Table::open(p)->close();
    EXPECT_TRUE(within(2000ms, [] { return lingeringFiles() == 0; }));
    // A forked child runs its own.
    Table::open(p)->close();
    EXPECT_EQ(inChild([&] {
                  Table::open(p)->close();
                  if (lingeringFiles() != 1) throw std::runtime_error("no linger");
                  if (!within(2000ms, [] { return lingeringFiles() == 0; }))
                      throw std::runtime_error("kept its lock");
              }),
              0);
}

TEST_F(LingerTest, ForgettingAFileDropsItsDescriptorsUnderAnySpelling) {
    setLingerTime(10s);
    std::string p = keyedTable("name.dbf", {"100"});
    closeKeptFiles();
    Table::open(p)->close();
    ASSERT_EQ(keptFiles(), 1u);
    forgetKeptFiles(dir.path + "/./name.dbf");
    EXPECT_EQ(keptFiles(), 0u);
    // Replaced by other means than the engine after that: the next open
    // finds the new file.
    Table::open(p)->close();
    std::string other = dir.file("other.dbf");
    Table::create(other, {fd("NEUF", Type::Character, 3)});
    forgetKeptFiles(p);
    std::filesystem::rename(other, p);
    auto t = Table::open(p);
    EXPECT_EQ(t->fieldIndex("NEUF"), 0);
}

TEST_F(LingerTest, AReopenRacingTheReaperIsNeverLeftWithoutItsLock) {
    // Pauses from none to twice the moment between a close and the next
    // open, so that the reaper gives locks back while opens take
    // descriptors back; every open table must hold its shared-open lock
    // (another descriptor of ours sees it).
    setLingerTime(200us);
    std::string p = keyedTable("race.dbf", {"100", "200"});
    const int probe = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    auto lockedByAnother = [&] {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(lock::kShareByte);
        fl.l_len = 1;
        return ::fcntl(probe, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_RDLCK;
    };
    WorkAreas& w = workAreas();
    int lingered = 0, unlocked = 0;
    for (int i = 0; i < 3000; ++i) {
        w.use(p);
        lingered += w.table()->lingered();
        if (!lockedByAnother()) ++unlocked;
        setOrder("code");
        EXPECT_TRUE(seek(Value::text(i % 2 ? "100" : "200")));
        w.close();
        if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(i % 401));
    }
    EXPECT_EQ(unlocked, 0);
    EXPECT_GT(lingered, 0) << "some reopens came within the moment";
    EXPECT_LT(lingered, 3000) << "and some after it";
    EXPECT_TRUE(within(2000ms, [] { return lingeringFiles() == 0; }));
    EXPECT_FALSE(lockedByAnother()) << "closed and given back";
    ::close(probe);
}

TEST_F(LingerTest, WhatAProgramNotTakingOurLocksDidShowsAfterTheSpanAtTheLatest) {
    // Reopens at once for longer than the span, while such a program puts a
    // new table and index in place: the reopen after the span finds them,
    // though every close before it lingered.
    setLingerTime(10s);
    std::string p = keyedTable("foreign.dbf", {"100"});
    std::string fresh = keyedTable("fresh.dbf", {"700", "800", "900"});
    WorkAreas& w = workAreas();
    w.use(p);
    w.close();
    const auto start = Clock::now();
    std::filesystem::rename(fresh, p);
    std::filesystem::rename(dir.file("fresh.cdx"), dir.file("foreign.cdx"));
    int trusted = 0;
    bool seen = false;
    while (!seen && Clock::now() - start < kLingerSpan + 500ms) {
        w.use(p);
        trusted += w.table()->lingered();
        setOrder("code");
        seen = seek(Value::text("800"));
        w.close();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(seen) << "within the span and a margin";
    EXPECT_GT(trusted, 0) << "the reopens went on lingering meanwhile";
}
