// Behaviour between processes: open locks die with their holder, and a
// rewrite killed at any point leaves a whole table (the old one or the new).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::fd;
using xbasetest::TempDir;

int gSignal = -1;  // the child's end of the pipe

// Freezes the child in the middle of an operation. The byte releases the parent's read, and the
// child then sleeps until SIGKILL, so nothing after the call runs, neither further writes nor
// destructors.
void signalAndWait() {
    char c = 'p';
    (void)!::write(gSignal, &c, 1);
    for (;;) ::pause();
}

// Forks a child that runs body and then waits to be killed; returns its pid
// once it has written its byte ('r' ready, 'p' paused, 'e' error).
pid_t spawn(const std::function<void()>& body, char& said) {
    int p[2];
    if (::pipe(p) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        // Set before body runs, since body itself may call signalAndWait.
        gSignal = p[1];
        char c = 'r';
        try {
            body();
        } catch (...) {
            c = 'e';
        }
        (void)!::write(p[1], &c, 1);
        // The child must not return from here, or it would carry on with the test run as a second
        // copy of the parent.
        for (;;) ::pause();
    }
    ::close(p[1]);
    said = 0;
    // The parent has closed its own writing end by now, so a child that dies without a word gives
    // end of file and '?' instead of a read that never returns.
    if (::read(p[0], &said, 1) != 1) said = '?';
    ::close(p[0]);
    return pid;
}

// SIGKILL cannot be caught, so the child gets no chance to tidy up. Waiting for it makes sure that
// it is gone, and its locks with it, before the caller looks at the table.
void killChild(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

int openError(const std::string& path, bool exclusive) {
    try {
        // The opened table is a temporary destroyed at the end of the statement, so a probe that
        // succeeds does not hold the table against the next one.
        Table::open(path, exclusive);
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(Processes, ExclusiveOpenRefusedWhileAnotherProcessHoldsTheTable) {
    TempDir dir;
    std::string path = dir.file("held.dbf");
    Table::create(path, {fd("A", Type::Character, 2)});
    for (bool childExclusive : {false, true}) {
        SCOPED_TRACE(childExclusive ? "child exclusive" : "child shared");
        char said;
        // Declared outside the body so that the child's copy outlives it and keeps the table open
        // while the child sleeps. The parent's own copy stays empty.
        std::unique_ptr<Table> kept;
        pid_t pid = spawn([&] { kept = Table::open(path, childExclusive); }, said);
        ASSERT_EQ(said, 'r');
        EXPECT_EQ(openError(path, true), kFileInUse);
        EXPECT_EQ(openError(path, false), childExclusive ? kFileInUse : 0);
        killChild(pid);
        EXPECT_EQ(openError(path, true), 0) << "the lock died with the process";
    }
}

TEST(Processes, RecordLockedByAnotherProcessIsRefusedAfterOneRetry) {
    TempDir dir;
    std::string path = dir.file("rec.dbf");
    Table::create(path, {fd("A", Type::Character, 2)});
    Table::open(path)->appendRecord({Value::text("x")});
    char said;
    std::unique_ptr<Table> kept;
    pid_t pid = spawn(
        [&] {
            kept = Table::open(path);
            // Throwing makes the child report 'e', so a lock that was not obtained stops the test
            // at the check below.
            if (!kept->lockRecord(1)) throw Error(0, "lock");
        },
        said);
    ASSERT_EQ(said, 'r');
    auto t = Table::open(path);
    try {
        t->put("A", Value::text("y"));
        ADD_FAILURE() << "write through another process's lock";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kRecordInUse);
        EXPECT_TRUE(e.canRetry());
    }
    killChild(pid);
    // The same open table succeeds once the holder is dead, with no reopening. The value reads
    // back padded to the field's width of two.
    t->put("A", Value::text("y"));
    EXPECT_EQ(t->get("A").str(), "y ");
}

namespace {

// Six rows with memos, two of them deleted.
void makeTable(const std::string& path) {
    Table::create(path, {fd("NAME", Type::Character, 6), fd("NOTES", Type::Memo)});
    auto t = Table::open(path, true);
    // Each memo follows from its row number: row 3 holds 300 times 'd'. checkTable works out the
    // same text again from the digit in NAME.
    for (int i = 1; i <= 6; ++i)
        t->appendRecord({Value::text("row" + std::to_string(i)),
                         Value::text(std::string(size_t(100 * i), char('a' + i)), true)});
    t->go(2);
    t->remove();
    t->go(5);
    t->remove();
}

enum class Op { Pack, Zap, AddField };
enum class Seen { Old, New };

void runOp(Table& t, Op op) {
    switch (op) {
        case Op::Pack:
            t.pack();
            break;
        case Op::Zap:
            t.zap();
            break;
        case Op::AddField:
            t.addField(fd("EXTRA", Type::Numeric, 5, 1));
            break;
    }
}

// Checks the table at path is whole and is the old or the new one.
void checkTable(const std::string& path, Op op, Seen seen) {
    // Deleted rows have to be visited, because rows 2 and 5 are what tells the old table from a
    // packed one.
    settings().deleted = false;
    auto t = Table::open(path, true);
    std::vector<int> rows;
    for (t->goTop(); !t->eof(); t->skip()) {
        // The digit is the fourth character, so "row4" gives 4; this holds for row numbers of one
        // digit only.
        int n = t->get("NAME").str()[3] - '0';
        rows.push_back(n);
        EXPECT_EQ(t->get("NOTES").str(), std::string(size_t(100 * n), char('a' + n)))
            << "row " << n;
        EXPECT_EQ(t->deleted(), n == 2 || n == 5);
    }
    settings().deleted = true;
    std::vector<int> all = {1, 2, 3, 4, 5, 6};
    if (seen == Seen::Old) {
        EXPECT_EQ(rows, all);
        EXPECT_EQ(t->fieldIndex("EXTRA"), -1);
        return;
    }
    switch (op) {
        case Op::Pack:
            EXPECT_EQ(rows, (std::vector<int>{1, 3, 4, 6}));
            break;
        case Op::Zap:
            EXPECT_TRUE(rows.empty());
            break;
        case Op::AddField:
            EXPECT_EQ(rows, all);
            EXPECT_GE(t->fieldIndex("EXTRA"), 0);
            break;
    }
}

}  // namespace

TEST(Processes, KilledRewriteLeavesTheOldOrTheNewTable) {
    // The rename is the turning point: a child killed in its first write or at "written" must
    // leave the old table, and one killed at "renamed" the new one. Each of the three operations
    // is tried at all three stages.
    struct Case {
        Op op;
        const char* stage;  // "write": first write of the new file
        Seen seen;
    } cases[] = {
        {Op::Pack, "write", Seen::Old},       {Op::Pack, "written", Seen::Old},
        {Op::Pack, "renamed", Seen::New},     {Op::Zap, "write", Seen::Old},
        {Op::Zap, "written", Seen::Old},      {Op::Zap, "renamed", Seen::New},
        {Op::AddField, "write", Seen::Old},   {Op::AddField, "written", Seen::Old},
        {Op::AddField, "renamed", Seen::New},
    };
    // Indexed by the value of Op, so the order must follow the enum.
    const char* names[] = {"pack", "zap", "add field"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(names[int(c.op)]) + " killed at " + c.stage);
        TempDir dir;
        std::string path = dir.file("victim.dbf");
        makeTable(path);
        char said;
        std::string stage = c.stage;
        pid_t pid = spawn(
            [&] {
                auto t = Table::open(path, true);
                // The interruption is set up after the open, so that it strikes the operation and
                // not the opening. It changes only the child's memory; the parent's later check
                // runs with the ordinary functions.
                if (stage == "write") {
                    io::ops().pwrite = [](int fd, const void* b, size_t n, off_t o) -> ssize_t {
                        // Of a 512-byte write, for example, only the first 256 bytes are asked
                        // for.
                        ssize_t r = ::pwrite(fd, b, n / 2, o);  // half a write, then death
                        (void)r;
                        signalAndWait();
                        return -1;
                    };
                } else {
                    io::setRewriteHook([stage](std::string_view s) {
                        if (s == stage) signalAndWait();
                    });
                }
                runOp(*t, c.op);
            },
            said);
        // 'r' here would mean that the operation ran to its end without meeting the stage, and 'e'
        // that it threw.
        ASSERT_EQ(said, 'p') << "the child never reached the stage";
        killChild(pid);
        checkTable(path, c.op, c.seen);
    }
}

// Two processes appending at once to a shared table lose no record, and a
// reader open all along sees their records after a reposition.
TEST(Processes, ConcurrentAppendsAreAllKeptAndSeenByAReader) {
    TempDir dir;
    std::string path = dir.file("shared.dbf");
    Table::create(
        path, {fd("WHO", Type::Character, 1), fd("N", Type::Numeric, 5), fd("NOTES", Type::Memo)});
    auto reader = Table::open(path);
    EXPECT_EQ(reader->recordCount(), 0);
    const int kEach = 300;
    std::vector<pid_t> kids;
    for (char who : {'a', 'b'}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int rc = 0;
            try {
                auto t = Table::open(path);
                // The memo lengths run from 70 to 369 letters, a different one for each record of
                // a writer, so a memo attached to the wrong record is noticed.
                for (int i = 0; i < kEach; ++i)
                    t->appendRecord({Value::text(std::string(1, who)), Value::number(i),
                                     Value::text(std::string(size_t(70 + i), who), true)});
            } catch (...) {
                // An exception must not leave the child's branch; it becomes the exit status that
                // the parent checks.
                rc = 1;
            }
            ::_exit(rc);
        }
        kids.push_back(pid);
    }
    for (pid_t k : kids) {
        int status = 0;
        ::waitpid(k, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(reader->reccount(), 2 * kEach);
    int next[2] = {0, 0};
    for (reader->goTop(); !reader->eof(); reader->skip()) {
        char who = reader->get("WHO").str()[0];
        // Also guards the index below, which has room for 'a' and 'b' only.
        ASSERT_TRUE(who == 'a' || who == 'b');
        // One counter for each writer, so any interleaving passes: a0, b0, b1, a1 is fine, but a1
        // before a0 is not.
        int& n = next[who - 'a'];
        EXPECT_EQ(reader->get("N").num(), n) << "each writer's records in its own order";
        EXPECT_EQ(reader->get("NOTES").str(), std::string(size_t(70 + n), who))
            << "memo blocks never shared";
        ++n;
    }
    // Both counters must reach the full number, which catches records missing from the end of a
    // writer's run.
    EXPECT_EQ(next[0], kEach);
    EXPECT_EQ(next[1], kEach);
}
