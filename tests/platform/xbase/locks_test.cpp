// Record, file and share-mode locks between processes: ours exclude each
// other whatever opened first, and they lie on the bytes FoxPro-family
// engines use on POSIX systems, so another program's locks and ours exclude
// each other too. The "other program" here takes plain POSIX locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/index.h"
#include "platform/xbase/lock.h"
#include "platform/xbase/table.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::errorNumber;
using xbasetest::fd;
using xbasetest::TempDir;

// Five rows; with a tag when structural (the header's index flag set).
void makeTable(const std::string& path, bool structural) {
    // A stored record is 13 bytes long: the deletion mark, 8 for NAME and 4 for N. The record
    // offsets worked out further down depend on that length.
    Table::create(path, {fd("NAME", Type::Character, 8), fd("N", Type::Numeric, 4)});
    auto t = Table::open(path, true);
    for (int i = 1; i <= 5; ++i)
        t->appendRecord({Value::text("row" + std::to_string(i)), Value::number(i)});
    // The tag is built over rows already stored. The table and index objects then go at the end of
    // the function, so the exclusive open is over before a test opens the table shared.
    if (structural) {
        auto ix = Indexes::openStructural(*t, path);
        ix->createTag({"NAME", "NAME", "", false, false});
    }
}

// A process of ours on the same table: "o" opens it shared, "r" locks
// record 1, "f" the table, "u" unlocks all, "a" appends.
class Peer {
  public:
    // The callback runs in the child and its result is the answer to ask(). "o" has to come first,
    // because every other command uses t_. "r" and "f" answer with the lock's own result, the
    // others with true unless they throw; a refused append throws, and the test counts on that
    // reaching ask() as false.
    explicit Peer(const std::string& path)
        : child_([this, path](const std::string& c) {
              if (c == "o") t_ = Table::open(path);
              if (c == "r") return t_->lockRecord(1);
              if (c == "f") return t_->lockTable();
              if (c == "u") t_->unlockAll();
              if (c == "a") t_->appendBlank();
              return true;
          }) {}
    bool ask(char c) { return child_.ask(std::string(1, c)); }

  private:
    // Declared before child_, so it is constructed before the callback can run and destroyed after
    // child_ is gone.
    std::unique_ptr<Table> t_;  // the child's
    xbasetest::CommandedChild child_;
};

}  // namespace

// Four rounds: with and without an index, each with either process opening first. Within a round
// each side in turn holds a record lock, then the table lock, while the other tries to get in.
TEST(Locks, RecordAndFileLocksExcludeEachOtherBetweenProcesses) {
    for (bool structural : {false, true})
        for (bool peerFirst : {false, true}) {
            SCOPED_TRACE(std::string(structural ? "with" : "without") + " an index, " +
                         (peerFirst ? "the other process" : "this one") + " opened first");
            TempDir dir;
            std::string path = dir.file("shared.dbf");
            makeTable(path, structural);
            Peer peer(path);
            std::unique_ptr<Table> t;
            // Just one of the two opens of t runs in a round, on either side of the peer's own
            // open.
            if (!peerFirst) t = Table::open(path);
            ASSERT_TRUE(peer.ask('o'));
            if (peerFirst) t = Table::open(path);

            ASSERT_TRUE(t->lockRecord(1));
            EXPECT_FALSE(peer.ask('r'));
            EXPECT_FALSE(peer.ask('f'));
            EXPECT_TRUE(peer.ask('a')) << "a record lock leaves appends free";
            t->unlockAll();

            ASSERT_TRUE(t->lockTable());
            EXPECT_FALSE(peer.ask('r'));
            EXPECT_FALSE(peer.ask('f'));
            EXPECT_FALSE(peer.ask('a'));
            t->unlockAll();

            // The roles are now swapped. Record 2 must still be lockable after the two refusals,
            // so the peer's lock covers record 1 and not its neighbour.
            ASSERT_TRUE(peer.ask('r'));
            EXPECT_FALSE(t->lockRecord(1));
            EXPECT_FALSE(t->lockTable());
            EXPECT_TRUE(t->lockRecord(2));
            t->unlockAll();
            ASSERT_TRUE(peer.ask('u'));

            ASSERT_TRUE(peer.ask('f'));
            EXPECT_FALSE(t->lockRecord(1));
            EXPECT_FALSE(t->lockTable());
            EXPECT_EQ(errorNumber([&] { t->appendBlank(); }), kFileInUseByOther);
            // Nobody has locked record 3 by itself, so the refusal of this edit can come from the
            // peer's table lock alone. The same edit goes through once the peer unlocks; a throw
            // there would fail the test.
            t->go(3);
            EXPECT_EQ(errorNumber([&] { t->put("N", Value::number(9)); }), kRecordInUse);
            ASSERT_TRUE(peer.ask('u'));
            t->put("N", Value::number(9));
        }
}

namespace {

// How another program sees a byte of the file: F_UNLCK, F_RDLCK or
// F_WRLCK, asked from a child process with a POSIX lock query.
int foreignView(const std::string& path, uint64_t offset, uint64_t length = 1) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int f = ::open(path.c_str(), O_RDWR);
        struct flock fl {};
        // Asking as a would-be writer makes read locks show up as well as write locks; a read
        // query would pass over the read locks.
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(offset);
        fl.l_len = off_t(length);
        if (f < 0 || ::fcntl(f, F_GETLK, &fl) != 0) ::_exit(100);
        ::_exit(fl.l_type == F_UNLCK ? 0 : fl.l_type == F_RDLCK ? 1 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    return code == 0 ? F_UNLCK : code == 1 ? F_RDLCK : code == 2 ? F_WRLCK : -1;
}

// Another program holding a POSIX lock until the object goes.
class ForeignLock {
  public:
    ForeignLock(const std::string& path, uint64_t offset, uint64_t length, short type) {
        int p[2];
        if (::pipe(p) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(p[0]);
            int f = ::open(path.c_str(), O_RDWR);
            struct flock fl {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            fl.l_start = off_t(offset);
            fl.l_len = off_t(length);
            // F_SETLK does not wait: if the range is taken, the child reports 'x' at once and the
            // constructor is not left hanging.
            char c = f >= 0 && ::fcntl(f, F_SETLK, &fl) == 0 ? 'l' : 'x';
            (void)!::write(p[1], &c, 1);
            // A POSIX lock ends with its process, so the child stays alive until the destructor
            // kills it.
            for (;;) ::pause();
        }
        ::close(p[1]);
        // Blocks until the child has tried for its lock, so held() is settled when the constructor
        // returns. The parent's write end is closed by now, so a child that dies silently gives
        // end of file and '?'.
        if (::read(p[0], &said_, 1) != 1) said_ = '?';
        ::close(p[0]);
    }
    ~ForeignLock() {
        ::kill(pid_, SIGKILL);
        // Waiting for the child's end means its lock is gone before the next block starts.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool held() const { return said_ == 'l'; }

  private:
    pid_t pid_ = -1;
    char said_ = 0;
};

struct Shape {
    uint64_t header = 0, record = 0;
};

Shape shapeOf(const std::string& path) {
    uint8_t h[12] = {};
    int f = ::open(path.c_str(), O_RDONLY);
    (void)!::pread(f, h, sizeof h, 0);
    ::close(f);
    // Both lengths are stored low byte first: bytes 0x61 0x01 give 0x0161, or 353.
    return {uint64_t(h[8] | h[9] << 8), uint64_t(h[10] | h[11] << 8)};
}

}  // namespace

TEST(Locks, LocksLieWhereFoxProFamilyEnginesLookForThem) {
    for (bool structural : {false, true}) {
        SCOPED_TRACE(structural ? "with a structural index" : "without an index");
        TempDir dir;
        std::string path = dir.file("foreign.dbf");
        makeTable(path, structural);
        Shape s = shapeOf(path);
        // Record n's byte, the header's, the whole-table range.
        auto rec = [&](uint64_t n) {
            // With an index, records count down from the top: record 3 is at 0x7FFFFFFB. Without
            // one they follow the data layout: record 3 is at 0x40000000 plus the header length
            // plus 2 * 13.
            return structural ? 0x7FFFFFFEu - n : 0x40000000u + s.header + (n - 1) * s.record;
        };
        const uint64_t header = structural ? 0x7FFFFFFE : 0x40000000;
        const uint64_t fileStart = structural ? 0x7FFFFFFE - 0x07FFFFFF : 0x40000000;
        // With an index the range runs from 0x77FFFFFF to 0x7FFFFFFD, which is record 1's byte,
        // and stops just below the header's byte. Without one it runs from 0x40000000, the
        // header's byte, to 0x7FFFFFFC. Neither reaches 0x7FFFFFFF.
        const uint64_t fileLength = structural ? 0x07FFFFFF : 0x3FFFFFFD;

        {  // Ours, as the other program sees them.
            auto t = Table::open(path);
            EXPECT_EQ(foreignView(path, 0x7FFFFFFF), F_RDLCK) << "shared open";
            EXPECT_EQ(foreignView(path, header), F_UNLCK);
            ASSERT_TRUE(t->lockRecord(3));
            EXPECT_EQ(foreignView(path, rec(3)), F_WRLCK);
            EXPECT_EQ(foreignView(path, rec(2)), F_UNLCK);
            EXPECT_EQ(foreignView(path, rec(4)), F_UNLCK);
            t->unlockAll();
            ASSERT_TRUE(t->lockTable());
            EXPECT_EQ(foreignView(path, fileStart), F_WRLCK);
            EXPECT_EQ(foreignView(path, fileStart + fileLength - 1), F_WRLCK);
            EXPECT_EQ(foreignView(path, rec(1000000)), F_WRLCK) << "records still to come too";
            // With an index this byte lies outside the range checked above, so the table lock has
            // to take it as well.
            EXPECT_EQ(foreignView(path, header), F_WRLCK) << "no append meanwhile";
            EXPECT_EQ(foreignView(path, 0x7FFFFFFF), F_RDLCK) << "the share byte stays apart";
            t->unlockAll();
            // One query over the whole range: F_UNLCK means that no byte in it is still locked.
            EXPECT_EQ(foreignView(path, fileStart, fileLength), F_UNLCK);
        }
        {
            auto t = Table::open(path, true);
            EXPECT_EQ(foreignView(path, 0x7FFFFFFF), F_WRLCK) << "exclusive open";
        }

        // Theirs, as we meet them. Our closed opens first let go of the
        // descriptors they keep for a reopen.
        closeKeptFiles();
        {
            ForeignLock theirs(path, rec(3), 1, F_WRLCK);
            ASSERT_TRUE(theirs.held());
            auto t = Table::open(path);
            EXPECT_FALSE(t->lockRecord(3));
            // The table range includes record 3's byte, so one foreign record lock is enough to
            // refuse it.
            EXPECT_FALSE(t->lockTable());
            EXPECT_TRUE(t->lockRecord(2));
            t->go(3);
            EXPECT_EQ(errorNumber([&] { t->put("N", Value::number(0)); }), kRecordInUse);
        }
        closeKeptFiles();
        {
            ForeignLock theirs(path, header, 1, F_WRLCK);  // their append under way
            ASSERT_TRUE(theirs.held());
            auto t = Table::open(path);
            EXPECT_EQ(errorNumber([&] { t->appendBlank(); }), kFileInUseByOther);
            EXPECT_FALSE(t->lockTable());
            EXPECT_TRUE(t->lockRecord(1)) << "the header is no record";
        }
        closeKeptFiles();
        {
            ForeignLock theirs(path, fileStart, fileLength, F_WRLCK);  // their FLOCK()
            ASSERT_TRUE(theirs.held());
            auto t = Table::open(path);
            // Record 5 has no lock of its own; its byte merely falls inside the foreign range.
            EXPECT_FALSE(t->lockRecord(5));
            EXPECT_FALSE(t->lockTable());
        }
        closeKeptFiles();
        {
            ForeignLock theirs(path, 0x7FFFFFFF, 1, F_RDLCK);  // their shared USE
            ASSERT_TRUE(theirs.held());
            EXPECT_EQ(errorNumber([&] { Table::open(path, true); }), kFileInUse);
            // Two shared opens both hold read locks on this byte and get along, whereas an
            // exclusive open needs a write lock. An error number of 0 means nothing was thrown.
            EXPECT_EQ(errorNumber([&] { Table::open(path); }), 0);
        }
        // The shared open just above may still hold its read lock for a moment after closing, and
        // that would make the child's write lock on the same byte fail.
        closeKeptFiles();
        {
            ForeignLock theirs(path, 0x7FFFFFFF, 1, F_WRLCK);  // their exclusive USE
            ASSERT_TRUE(theirs.held());
            EXPECT_EQ(errorNumber([&] { Table::open(path); }), kFileInUse);
        }
    }
}
