// Lock files of goSQLm: several held at once in one instance and released
// last first; excluded between instances and between processes, and free
// again once the holding process is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"

namespace {

namespace fs = std::filesystem;

class LockFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_lock_XXXXXX";
        dir = mkdtemp(tmpl);
        folder = *plat::winpath::fromHost(dir.string()) + "\\";
        g = zd::globals();
        m.Init();
    }
    void TearDown() override {
        while (m.pnidflock) m._mfunlock();
        zd::globals() = g;
        fs::remove_all(dir);
    }
    bool there(const char* name) const { return fs::exists(dir / name); }

    fs::path dir;
    std::string folder;
    zd::Globals g;
    zd::Methodes m;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    plat::ui::ScopedBoxes scoped{boxes};
};

TEST_F(LockFiles, TheSameFileTwiceIsOneLock) {
    EXPECT_FALSE(there("compta.lck"));
    EXPECT_TRUE(m._mflock("compta.lck", folder));  // created when missing
    EXPECT_TRUE(there("compta.lck"));
    const long long handle = m.pnidflock;
    EXPECT_GT(handle, 0);
    EXPECT_TRUE(m._mflock("compta.lck", folder));
    EXPECT_EQ(m.pnidflock, handle);
    EXPECT_EQ(m.palistflock.size(), 1u);
    m._mfunlock();
    EXPECT_FALSE(there("compta.lck"));
    EXPECT_EQ(m.pnidflock, 0);
    EXPECT_TRUE(m.palistflock.empty());
    m._mfunlock();  // nothing held: nothing happens
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(LockFiles, SeveralLocksAreReleasedLastFirst) {
    // Without a folder: the dossier folder, joined as it stands.
    zd::globals().grepdossier = folder;
    ASSERT_TRUE(m._mflock("a.lck"));
    const long long a = m.pnidflock;
    ASSERT_TRUE(m._mflock("b.lck", folder));
    const long long b = m.pnidflock;
    ASSERT_TRUE(m._mflock("c.lck", folder));
    EXPECT_EQ(m.palistflock.size(), 3u);
    EXPECT_EQ(m.palistflock[0].first, folder + "a.lck");

    m._mfunlock();
    EXPECT_FALSE(there("c.lck"));
    EXPECT_TRUE(there("b.lck"));
    EXPECT_EQ(m.pnidflock, b);
    m._mfunlock();
    EXPECT_FALSE(there("b.lck"));
    EXPECT_TRUE(there("a.lck"));
    EXPECT_EQ(m.pnidflock, a);
    // Taken again after a release, it is the most recent one.
    ASSERT_TRUE(m._mflock("b.lck", folder));
    m._mfunlock();
    EXPECT_FALSE(there("b.lck"));
    EXPECT_EQ(m.pnidflock, a);
    m._mfunlock();
    EXPECT_FALSE(there("a.lck"));
    EXPECT_EQ(m.pnidflock, 0);
}

TEST_F(LockFiles, AnotherInstanceWaitsForTheRelease) {
    zd::Methodes other;
    other.Init(std::string("2"));
    ASSERT_TRUE(m._mflock("compta.lck", folder));
    EXPECT_FALSE(other._mflock("compta.lck", folder));
    EXPECT_EQ(other.pnidflock, 0);
    EXPECT_TRUE(other.palistflock.empty());
    m._mfunlock();
    EXPECT_TRUE(other._mflock("compta.lck", folder));
    other._mfunlock();
}

TEST_F(LockFiles, AnotherProcessIsExcludedUntilTheHolderDies) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        zd::Methodes child;
        child.Init();
        char got = child._mflock("rappro.lck", folder) ? '1' : '0';
        if (write(ready[1], &got, 1) != 1) _exit(2);
        for (;;) pause();  // holds until killed
    }
    close(ready[1]);
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    close(ready[0]);
    ASSERT_EQ(got, '1');
    EXPECT_FALSE(m._mflock("rappro.lck", folder));
    EXPECT_EQ(m.pnidflock, 0);
    EXPECT_FALSE(m._mflock("rappro.lck", folder));

    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // The dead holder's file stays behind, empty and free.
    EXPECT_TRUE(there("rappro.lck"));
    EXPECT_TRUE(m._mflock("rappro.lck", folder));

    // And the other way round: this process holds, a child is refused.
    pid = fork();
    if (pid == 0) {
        zd::Methodes child;
        child.Init();
        _exit(child._mflock("rappro.lck", folder) ? 1 : 0);
    }
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    m._mfunlock();
    EXPECT_FALSE(there("rappro.lck"));
}

}  // namespace
