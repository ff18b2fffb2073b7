// A writer killed at random moments: a child appends, replaces keys,
// deletes, recalls, packs, zaps and adds a field on a table with a memo and
// three tags (a field, an UPPER() expression, a FOR clause), saying what it
// is about to do and what it has done. After each kill every record it
// committed must be there, the table must open, and every tag must agree
// with the same tag built afresh on a copy, at a shared open (which must
// not trust a change cut short) and at an exclusive one (which mends it).
//
// A short round runs with the other tests; ZD_KILLS=1000 (see
// scripts/killtest.sh) runs a long one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "platform/xbase/fileio.h"
#include "platform/xbase/index.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workers.h"
#include "tests/platform/xbase/xbase_test_support.h"

using namespace xbase;

namespace {

using xbasetest::fd;
using xbasetest::TempDir;

const std::vector<TagSpec> kTags = {{"NAME", "name", "", false, false},
                                    {"UNAME", "upper(name)", "", false, false},
                                    {"LIVE", "name", "!deleted()", false, false}};

std::string randomName(std::mt19937& rng) {
    static const char* parts[] = {"ab", "Ab", "ZED", "mo", "Qu", "x", "Lune", "pi"};
    std::string s;
    for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i) s += parts[rng() % 8];
    return s.substr(0, 12);
}

// The child: works on the table until killed, one line before and one
// after each step on out.
[[noreturn]] void writer(const std::string& path, int out, unsigned seed, int64_t firstId) {
    FILE* say = ::fdopen(out, "w");
    std::mt19937 rng(seed);
    int code = 0;
    // Its rebuilds (pack, zap, new field) run on threads even on this small
    // table, so kills land in the middle of them too.
    setBuildWorkers(4, 1);
    try {
        auto t = Table::open(path, true);
        auto ix = Indexes::openStructural(*t, path);
        int64_t id = firstId;
        settings().deleted = false;
        auto tell = [&](const std::string& line) {
            std::fputs((line + "\n").c_str(), say);
            std::fflush(say);
        };
        auto idOf = [&](int64_t recno) {
            t->go(recno);
            return int64_t(t->get("ID").num());
        };
        for (;;) {
            unsigned r = rng() % 1000;
            int64_t n = t->recordCount();
            if (r < 500 || n == 0) {
                tell("B A " + std::to_string(id));
                t->appendRecord({Value::number(double(id)), Value::text(randomName(rng)),
                                 Value::text("note " + std::to_string(id), true)});
                tell("A " + std::to_string(id));
                ++id;
            } else if (r < 800) {
                int64_t rec = 1 + int64_t(rng() % uint64_t(n));
                int64_t which = idOf(rec);
                tell("B N " + std::to_string(which));
                t->put("NAME", Value::text(randomName(rng)));
                tell("N " + std::to_string(which));
            } else if (r < 900) {
                int64_t rec = 1 + int64_t(rng() % uint64_t(n));
                int64_t which = idOf(rec);
                tell("B D " + std::to_string(which));
                t->remove();
                tell("D " + std::to_string(which));
            } else if (r < 950) {
                int64_t rec = 1 + int64_t(rng() % uint64_t(n));
                int64_t which = idOf(rec);
                tell("B R " + std::to_string(which));
                t->recall();
                tell("R " + std::to_string(which));
            } else if (r < 985) {
                tell("B P");
                t->pack();
                tell("P");
            } else if (r < 993 && t->fields().size() < 8) {
                tell("B F");
                t->addField(fd(("X" + std::to_string(t->fields().size())).c_str(), Type::Numeric, 4));
                tell("F");
            } else {
                tell("B Z");
                t->zap();
                tell("Z");
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer: %s\n", e.what());
        code = 1;
    }
    ::_exit(code);
}

struct Model {
    std::map<int64_t, bool> rows;  // id -> deleted
    int64_t nextId = 1;
};

struct Pending {
    char op = 0;  // 0: none
    int64_t id = 0;
};

// Applies the child's report to the model; returns the step cut short.
Pending applyReport(Model& m, const std::string& report) {
    Pending open;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        char op = line[0];
        int64_t id = line.size() > 2 ? std::atoll(line.c_str() + 2) : 0;
        if (op == 'B') {
            open.op = line.size() > 2 ? line[2] : 0;
            open.id = line.size() > 4 ? std::atoll(line.c_str() + 4) : 0;
            continue;
        }
        open = {};
        switch (op) {
            case 'A':
                m.rows[id] = false;
                m.nextId = std::max(m.nextId, id + 1);
                break;
            case 'D':
                m.rows[id] = true;
                break;
            case 'R':
                m.rows[id] = false;
                break;
            case 'P':
                for (auto it = m.rows.begin(); it != m.rows.end();)
                    it = it->second ? m.rows.erase(it) : std::next(it);
                break;
            case 'Z':
                m.rows.clear();
                break;
            default:
                break;
        }
    }
    if (open.op == 'A') m.nextId = std::max(m.nextId, open.id + 1);
    return open;
}

using Walk = std::vector<std::pair<std::string, int64_t>>;

std::vector<Walk> walks(const std::string& path, bool exclusive) {
    clearIndexCache();
    auto t = Table::open(path, exclusive);
    auto ix = Indexes::openStructural(*t, path);
    std::vector<Walk> out;
    for (int n = 1; n <= ix->tagCount(); ++n) out.push_back(ix->walk(n));
    return out;
}

// The same tags built afresh on a copy of the table.
std::vector<Walk> fresh(const std::string& path, const std::string& copyDir) {
    std::filesystem::remove_all(copyDir);
    std::filesystem::create_directories(copyDir);
    std::string copy = copyDir + "/t.dbf";
    std::filesystem::copy_file(path, copy);
    std::string memo = path.substr(0, path.size() - 4) + ".fpt";
    std::filesystem::copy_file(memo, copyDir + "/t.fpt");
    auto t = Table::open(copy, true);
    auto ix = Indexes::openStructural(*t, copy);
    for (const TagSpec& s : kTags) ix->createTag(s);
    std::vector<Walk> out;
    for (int n = 1; n <= ix->tagCount(); ++n) out.push_back(ix->walk(n));
    return out;
}

}  // namespace

TEST(Kill, WriterKilledAtRandomLosesNoRecordAndLeavesNoWrongTag) {
    const char* env = std::getenv("ZD_KILLS");
    const int kills = env ? std::max(1, std::atoi(env)) : 12;
    TempDir dir;
    std::string path = dir.file("t.dbf");
    Table::create(path, {fd("ID", Type::Numeric, 8), fd("NAME", Type::Character, 12),
                         fd("NOTE", Type::Memo)});
    {
        auto t = Table::open(path, true);
        auto ix = Indexes::openStructural(*t, path);
        for (const TagSpec& s : kTags) ix->createTag(s);
    }
    Model model;
    std::mt19937 rng(20);
    int lost = 0, disagreeing = 0, cutShort = 0;
    const bool deletedWas = settings().deleted;
    settings().deleted = false;
    for (int round = 0; round < kills; ++round) {
        clearIndexCache();
        closeKeptFiles();
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            writer(path, p[1], unsigned(round + 1), model.nextId);
        }
        ::close(p[1]);
        ::usleep(useconds_t(2000 + rng() % 40000));
        ::kill(pid, SIGKILL);
        std::string report;
        char buf[4096];
        for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
        ::close(p[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << report;
        Pending open = applyReport(model, report);
        cutShort += open.op != 0;

        // Every committed record, as committed.
        std::map<int64_t, bool> found;
        {
            auto t = Table::open(path);
            for (t->goTop(); !t->eof(); t->skip()) {
                int64_t id = int64_t(t->get("ID").num());
                found[id] = t->deleted();
                if (t->get("NOTE").str() != "note " + std::to_string(id)) ++lost;
            }
        }
        const bool zapMaybe = open.op == 'Z' && found.empty();
        for (auto& [id, deleted] : model.rows) {
            if (zapMaybe) break;
            auto it = found.find(id);
            const bool packMaybe = open.op == 'P' && deleted;
            if (it == found.end()) {
                if (!packMaybe) ++lost;
                continue;
            }
            const bool flagMaybe = (open.op == 'D' || open.op == 'R') && open.id == id;
            if (!flagMaybe && it->second != deleted) ++lost;
        }
        for (auto& [id, deleted] : found)
            if (!model.rows.count(id) && !(open.op == 'A' && open.id == id)) ++lost;
        model.rows = found;  // what the next round starts from

        // Every tag as built afresh: at a shared open, then an exclusive one.
        std::vector<Walk> want = fresh(path, dir.file("copy"));
        for (bool exclusive : {false, true}) {
            std::vector<Walk> got = walks(path, exclusive);
            if (got.size() != want.size()) {
                disagreeing += int(want.size());
                continue;
            }
            for (size_t i = 0; i < want.size(); ++i) disagreeing += got[i] != want[i];
        }
        EXPECT_EQ(lost, 0) << "round " << round << ", cut short: " << open.op;
        EXPECT_EQ(disagreeing, 0) << "round " << round << ", cut short: " << open.op;
        if (lost || disagreeing) break;
    }
    settings().deleted = deletedWas;
    std::printf("kill test: %d kills (%d in the middle of a step), %d records lost, %d tags that "
                "disagree\n",
                kills, cutShort, lost, disagreeing);
}
