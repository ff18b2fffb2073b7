#include "shell/kit/scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "platform/xbase/memcursor.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

namespace fs = std::filesystem;

TEST(SwapGuard, PutsTheHookBackWhenTheScopeThrows) {
    std::function<int()> hook = [] { return 1; };
    try {
        zd::SwapGuard guard(hook, std::function<int()>([] { return 2; }));
        EXPECT_EQ(hook(), 2);
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(hook(), 1);
}

// The pointer comes back to its record, or to end of file when it was there
// or when its record has gone, whether the scope ends normally or not.
TEST(RecordScope, PutsThePointerBackOnEveryWayOut) {
    struct Case {
        int64_t start;  // 0: end of file
        bool zapped;
        bool throws;
    };
    for (Case k : {Case{2, false, false}, Case{2, false, true}, Case{0, false, false},
                   Case{0, false, true}, Case{3, true, false}}) {
        SCOPED_TRACE(testing::Message() << k.start << k.zapped << k.throws);
        xbase::MemCursor c(
            {{"CODE", xbase::Type::Character, 3, 0}},
            {{xbase::Value::text("A")}, {xbase::Value::text("B")}, {xbase::Value::text("C")}});
        if (k.start) {
            c.go(k.start);
        } else {
            c.goBottom();
            c.skip();
        }
        try {
            zd::RecordScope scope(c);
            c.go(1);
            if (k.zapped) c.zap();
            if (k.throws) throw std::runtime_error("panne");
        } catch (const std::runtime_error&) {
        }
        if (k.start && !k.zapped) {
            EXPECT_FALSE(c.eof());
            EXPECT_EQ(c.recno(), k.start);
        } else {
            EXPECT_TRUE(c.eof());
        }
    }
}

class AreaScopeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_scope_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "prbbral.dbf").string();
        xbase::Table::create(path_, {{"CODE", xbase::Type::Character, 3, 0}});
        auto t = xbase::Table::open(path_);
        for (const char* code : {"A", "B", "C"}) {
            t->appendBlank();
            t->put("CODE", xbase::Value::text(code));
        }
    }
    void TearDown() override {
        xbase::workAreas().closeAll();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string path_;
};

// Each way out, normal or by an exception, leaves the table as it was found.
TEST_F(AreaScopeTest, LeavesTheTableAsFoundOnEveryWayOut) {
    auto& w = xbase::workAreas();
    struct Case {
        bool open;
        bool atEnd;
        bool throws;
    };
    for (Case k : {Case{false, false, false}, Case{false, false, true}, Case{true, false, false},
                   Case{true, false, true}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << k.open << k.atEnd << k.throws);
        w.closeAll();
        if (k.open) {
            w.use(path_, {});
            if (k.atEnd) {
                w.cursor().goBottom();
                w.cursor().skip();
            } else {
                w.cursor().go(2);
            }
        }
        try {
            zd::AreaScope scope("prbbral");
            EXPECT_EQ(scope.wasOpen(), k.open);
            if (!k.open) w.use(path_, {});
            w.cursor("prbbral").go(3);
            if (k.throws) throw std::runtime_error("panne");
        } catch (const std::runtime_error&) {
        }
        ASSERT_EQ(w.areaOf("prbbral") != 0, k.open);
        if (!k.open) continue;
        if (k.atEnd)
            EXPECT_TRUE(w.cursor("prbbral").eof());
        else
            EXPECT_EQ(w.cursor("prbbral").recno(), 2);
    }
}

TEST_F(AreaScopeTest, ClosedAtEndClosesWhatTheQueryMade) {
    auto& w = xbase::workAreas();
    {
        zd::ClosedAtEnd scope("prbbral");
        w.use(path_, {});
    }
    EXPECT_EQ(w.areaOf("prbbral"), 0);
    { zd::ClosedAtEnd nothing("absente"); }
}

}  // namespace
