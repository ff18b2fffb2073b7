// Descriptors kept from a close for the next open of the same table: the
// next open must still see the file as it is now (replaced, appended to),
// another program must find the table free, and the engine never holds
// more than a few of them nor one of a file it replaced itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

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

namespace {

using xbasetest::errorNumber;
using xbasetest::fd;
using xbasetest::inChild;
using xbasetest::TempDir;

// Descriptors of this process, and those naming a file no longer linked.
struct Descriptors {
    size_t open = 0;
    size_t deleted = 0;
};
Descriptors descriptors() {
    Descriptors d;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++d.open;
        std::error_code ec;
        auto target = std::filesystem::read_symlink(e.path(), ec);
        if (!ec && target.string().find(" (deleted)") != std::string::npos) ++d.deleted;
    }
    return d;
}

// A program of its own (not a fork of ours) holding an exclusive
// open-file-description lock on a table's open byte until told to stop.
class ExclusivePeer {
  public:
    explicit ExclusivePeer(const std::string& table) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            std::string script =
                "import fcntl, os, struct, sys\n"
                "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                "fl = struct.pack('hhqqi4x', fcntl.F_WRLCK, 0, " +
                std::to_string(lock::kShareByte) +
                ", 1, 0)\n"
                "try:\n"
                "    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, fl)\n"
                "    sys.stdout.write('L')\n"
                "except OSError:\n"
                "    sys.stdout.write('R')\n"
                "sys.stdout.flush()\n"
                "sys.stdin.read()\n";
            ::execl("/usr/bin/python3", "python3", "-c", script.c_str(), table.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toPeer_ = in[1];
        if (::read(out[0], &said_, 1) != 1) said_ = '?';
        ::close(out[0]);
    }
    ~ExclusivePeer() {
        if (toPeer_ >= 0) ::close(toPeer_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // 'L' it holds the lock, 'R' refused, '?' it did not start.
    char said() const { return said_; }

  private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    char said_ = '?';
};

class KeptFilesTest : public ::testing::Test {
  protected:
    void TearDown() override {
        workAreas().closeAll();
        settings() = Settings{};
    }

    // A table of codes with a tag on CODE, closed.
    std::string keyedTable(const std::string& name, std::initializer_list<const char*> codes) {
        std::string p = dir.file(name);
        Table::create(p, {fd("CODE", Type::Character, 6)});
        auto t = Table::open(p, true);
        auto ix = Indexes::openStructural(*t, p);
        for (const char* c : codes) t->appendRecord({Value::text(c)});
        ix->createTag(TagSpec{"CODE", "code", "", false, false});
        return p;
    }

    TempDir dir;
};

}  // namespace

TEST_F(KeptFilesTest, ReopenAfterAnotherProgramReplacedTheFileSeesTheNewOne) {
    // The two ways a table gets replaced: written beside and renamed over
    // the old one (whose inode is then gone), or the old one moved aside
    // first (its inode still linked, under another name).
    for (bool keepOld : {false, true}) {
        SCOPED_TRACE(keepOld ? "old one moved aside" : "renamed over");
        std::string p = keyedTable(keepOld ? "aside.dbf" : "over.dbf", {"100", "200"});
        WorkAreas& w = workAreas();
        w.use(p);
        setOrder("code");
        ASSERT_TRUE(seek(Value::text("200")));
        w.close();
        ASSERT_GE(keptFiles(), 1u) << "the descriptor is kept for the next open";

        ASSERT_EQ(
            inChild([&] {
                if (keepOld) std::filesystem::rename(p, p + ".old");
                Table::create(p, {fd("CODE", Type::Character, 6), fd("NOM", Type::Character, 8)});
                auto t = Table::open(p, true);
                auto ix = Indexes::openStructural(*t, p);
                for (const char* c : {"300", "400", "500"})
                    t->appendRecord({Value::text(c), Value::text("x")});
                ix->createTag(TagSpec{"CODE", "code", "", false, false});
            }),
            0);
        w.use(p);
        EXPECT_EQ(w.reccount(), 3);
        EXPECT_EQ(w.cursor().fieldIndex("NOM"), 1) << "the new file's fields";
        setOrder("code");
        EXPECT_FALSE(seek(Value::text("200"))) << "a key of the old file";
        EXPECT_TRUE(seek(Value::text("400")));
        EXPECT_EQ(w.recno(), 2);
        w.close();
    }
}

TEST_F(KeptFilesTest, ReopenAfterAnotherProgramAppendedSeesTheRowsAndKeys) {
    std::string p = keyedTable("grow.dbf", {"100", "300"});
    WorkAreas& w = workAreas();
    uint64_t builds = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        w.use(p);
        setOrder("code");
        EXPECT_TRUE(seek(Value::text("100")));
        w.close();
        ASSERT_GE(keptFiles(), 1u);
        if (round == 0) builds = indexTagBuilds();
        // Another program adds a row (table and index) between two opens.
        std::string code = std::to_string(150 + round);
        ASSERT_EQ(inChild([&] {
                      auto t = Table::open(p);
                      auto ix = Indexes::openStructural(*t, p);
                      t->appendRecord({Value::text(code)});
                  }),
                  0);
        w.use(p);
        EXPECT_EQ(w.reccount(), 3 + round);
        setOrder("code");
        EXPECT_TRUE(seek(Value::text(code)));
        EXPECT_EQ(w.recno(), 3 + round);
        EXPECT_TRUE(seek(Value::text("300")));
        w.close();
    }
    // Unchanged from here: the kept orders serve again.
    builds = indexTagBuilds();
    w.use(p);
    setOrder("code");
    EXPECT_TRUE(seek(Value::text("152")));
    w.close();
    EXPECT_EQ(indexTagBuilds(), builds);
}

TEST_F(KeptFilesTest, AnotherProgramOpensExclusivelyWhileTheDescriptorIsKept) {
    std::string p = dir.file("free.dbf");
    Table::create(p, {fd("A", Type::Character, 2)});
    {
        // Record and table locks are dropped with the open lock.
        auto t = Table::open(p);
        t->appendRecord({Value::text("x")});
        ASSERT_TRUE(t->lockRecord(1));
        t->close();
    }
    workAreas().use(p);
    ASSERT_TRUE(workAreas().table()->lockTable());
    workAreas().close();
    ASSERT_GE(keptFiles(), 1u);
    {
        ExclusivePeer peer(p);
        ASSERT_EQ(peer.said(), 'L') << "a separate program takes the table exclusively";
        // While it holds it, our next open is refused: the kept descriptor
        // does not let us in behind its back.
        EXPECT_EQ(errorNumber([&] { Table::open(p); }), kFileInUse);
    }
    // A forked child does not reuse our kept descriptor (it would share
    // its locks): its exclusive hold refuses our open too.
    Table::open(p)->close();
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        char c = 'e';
        try {
            auto t = Table::open(p, true);
            c = 'x';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(done[0], &c, 1);
        } catch (...) {
            (void)!::write(ready[1], &c, 1);
        }
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'x') << "the child opened exclusively";
    EXPECT_EQ(errorNumber([&] { Table::open(p); }), kFileInUse);
    (void)!::write(done[1], &c, 1);
    ::waitpid(pid, nullptr, 0);
    for (int f : {ready[0], ready[1], done[0], done[1]}) ::close(f);
    EXPECT_EQ(errorNumber([&] { Table::open(p, true); }), 0) << "free again";
}

TEST_F(KeptFilesTest, KeptDescriptorsAreBoundedAndDroppedByCloseAll) {
    workAreas().closeAll();
    const Descriptors before = descriptors();
    const size_t tables = kKeptFilesMax * 2;
    for (size_t i = 0; i < tables; ++i) {
        std::string p = dir.file("t" + std::to_string(i) + ".dbf");
        Table::create(p, {fd("CODE", Type::Character, 4), fd("NOTE", Type::Memo)});
        workAreas().use(p);
        workAreas().cursor().appendRecord({Value::text("a"), Value::text("memo", true)});
        workAreas().close();
        // Read only, so both descriptors are kept.
        workAreas().use(p);
        EXPECT_EQ(workAreas().cursor().get("NOTE").str(), "memo");
        workAreas().close();
        EXPECT_LE(keptFiles(), kKeptFilesMax);
        EXPECT_LE(descriptors().open, before.open + kKeptFilesMax);
    }
    EXPECT_EQ(keptFiles(), kKeptFilesMax);
    workAreas().closeAll();
    EXPECT_EQ(keptFiles(), 0u);
    EXPECT_EQ(descriptors().open, before.open);

    // Out of descriptors: the kept ones give way to a new open.
    std::string last = dir.file("last.dbf");
    Table::create(last, {fd("CODE", Type::Character, 4)});
    EXPECT_EQ(inChild([&] {
                  for (size_t i = 0; i < 8; ++i)
                      Table::open(dir.file("t" + std::to_string(i) + ".dbf"))->close();
                  if (keptFiles() != 8) throw std::runtime_error("not kept");
                  struct rlimit lim {};
                  ::getrlimit(RLIMIT_NOFILE, &lim);
                  lim.rlim_cur = descriptors().open + 4;
                  ::setrlimit(RLIMIT_NOFILE, &lim);
                  while (::open("/dev/null", O_RDONLY) >= 0) {
                  }  // every descriptor left is taken
                  Table::open(last)->close();
              }),
              0);
}

TEST_F(KeptFilesTest, OurOwnReplacementsLeaveNoDescriptorOfTheOldFile) {
    const size_t deletedBefore = descriptors().deleted;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> replace;
    };
    const Case cases[] = {
        {"created over",
         [](const std::string& p) { Table::create(p, {fd("CODE", Type::Character, 6)}); }},
        {"packed", [](const std::string& p) { Table::open(p, true)->pack(); }},
        {"zapped", [](const std::string& p) { Table::open(p, true)->zap(); }},
        {"field added",
         [](const std::string& p) { Table::open(p, true)->addField(fd("NEW", Type::Memo)); }},
        {"erased", [](const std::string& p) { removeFile(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string p = keyedTable(std::string(c.what).substr(0, 4) + ".dbf", {"100", "200"});
        workAreas().use(p);
        workAreas().close();
        ASSERT_GE(keptFiles(), 1u);
        c.replace(p);
        EXPECT_EQ(descriptors().deleted, deletedBefore);
        if (std::string(c.what) != "erased") {
            workAreas().use(p);
            setOrder("code");
            const bool rowsKept =
                std::string(c.what) == "packed" || std::string(c.what) == "field added";
            EXPECT_EQ(workAreas().reccount(), rowsKept ? 2 : 0);
            workAreas().close();
        }
    }
}

TEST_F(KeptFilesTest, AReadOnlyDescriptorNeverServesAWritableOpen) {
    std::string p = dir.file("modes.dbf");
    Table::create(p, {fd("CODE", Type::Character, 4), fd("NOTE", Type::Memo)});
    {
        auto t = Table::open(p, true);
        t->appendRecord({Value::text("a"), Value::text("first", true)});
    }
    UseOptions ro;
    ro.readOnly = true;
    workAreas().use(p, ro);
    EXPECT_EQ(workAreas().cursor().get("NOTE").str(), "first");
    EXPECT_EQ(errorNumber([] { workAreas().cursor().put("CODE", Value::text("b")); }), kReadOnly);
    workAreas().close();
    // Writable now, record and memo, shared and then exclusive.
    for (bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        UseOptions rw;
        rw.exclusive = exclusive;
        workAreas().use(p, rw);
        Cursor& c = workAreas().cursor();
        c.put("CODE", Value::text(exclusive ? "x" : "s"));
        c.put("NOTE", Value::text(std::string(200, exclusive ? 'x' : 's'), true));
        workAreas().close();
    }
    workAreas().use(p, ro);
    EXPECT_EQ(workAreas().cursor().get("CODE").str(), "x   ");
    EXPECT_EQ(workAreas().cursor().get("NOTE").str(), std::string(200, 'x'));
    workAreas().close();
}

namespace {
int gOpens = 0;
}  // namespace

TEST_F(KeptFilesTest, OnlyAChangedNameOrPermissionCostsAFreshOpen) {
    // Opens through the engine's seam are counted; the kept descriptor
    // serves as long as the path names the same file with the same
    // permissions, whatever was written into it meanwhile.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        int opens;
    };
    const Case cases[] = {
        {"unchanged", [](const std::string&) {}, 0},
        {"appended by another program",
         [](const std::string& p) {
             ASSERT_EQ(inChild([&] { Table::open(p)->appendRecord({Value::text("z")}); }), 0);
         },
         0},
        {"permissions changed",
         [](const std::string& p) { ASSERT_EQ(::chmod(p.c_str(), 0600), 0); }, 1},
        {"replaced",
         [](const std::string& p) {
             std::filesystem::copy_file(p, p + ".new");
             ASSERT_EQ(::rename((p + ".new").c_str(), p.c_str()), 0);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string p = dir.file(std::string(c.what).substr(0, 5) + ".dbf");
        Table::create(p, {fd("CODE", Type::Character, 4)});
        Table::open(p, true)->appendRecord({Value::text("a")});
        Table::open(p)->close();
        int64_t before = Table::open(p)->recordCount();
        c.change(p);
        gOpens = 0;
        io::ops().open = [](const char* path, int flags, mode_t mode) {
            ++gOpens;
            return io::systemOps().open(path, flags, mode);
        };
        auto t = Table::open(p);
        io::ops() = io::systemOps();
        EXPECT_EQ(gOpens, c.opens);
        EXPECT_EQ(t->recordCount(), before + (c.opens == 0 && c.what[0] == 'a' ? 1 : 0));
    }
}

TEST_F(KeptFilesTest, UseOfATableOpenInAnotherAreaIsRefusedWhateverTheModes) {
    // use() opens first and compares identities after, or after a refused
    // open: both ways end in the same error, with nothing left open.
    std::string p = dir.file("twice.dbf");
    Table::create(p, {fd("CODE", Type::Character, 4)});
    struct Case {
        bool heldExclusive, wantExclusive;
    };
    for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.heldExclusive ? "held exclusive" : "held shared") +
                     (c.wantExclusive ? ", wanted exclusive" : ", wanted shared"));
        WorkAreas& w = workAreas();
        UseOptions held;
        held.exclusive = c.heldExclusive;
        held.area = 1;
        w.use(p, held);
        const size_t open = descriptors().open - keptFiles();
        UseOptions want;
        want.exclusive = c.wantExclusive;
        want.area = 2;
        want.alias = "OTHER";
        EXPECT_EQ(errorNumber([&] { w.use(p, want); }), kFileInUseHere);
        EXPECT_FALSE(w.used("OTHER"));
        EXPECT_EQ(descriptors().open - keptFiles(), open) << "the second open is not left open";
        want.again = true;
        EXPECT_EQ(errorNumber([&] { w.use(p, want); }), 0);
        EXPECT_TRUE(w.used("OTHER"));
        w.closeAll();
    }
}
