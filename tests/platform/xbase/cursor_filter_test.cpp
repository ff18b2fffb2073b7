#include <gtest/gtest.h>

#include "platform/xbase/memcursor.h"

using xbase::FieldDef;
using xbase::MemCursor;
using xbase::Type;
using xbase::Value;

namespace {

MemCursor numbers() {
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 6; ++i) rows.push_back({Value::number(i, 3, 0)});
    return MemCursor({FieldDef{"N", Type::Numeric, 3, 0}}, std::move(rows));
}

}  // namespace

// A filter that reads fields must see the record it is asked about, also
// when the walk starts from end of file.
TEST(CursorFilter, FieldFilterHoldsFromEndOfFile) {
    MemCursor c = numbers();
    c.setFilter([](xbase::Cursor& cur) { return static_cast<int>(cur.get("N").num()) % 2 == 0; });
    struct Step {
        const char* action;
        int64_t recno;
        bool bof, eof;
    };
    const Step steps[] = {
        {"top", 2, false, false},    {"skip", 4, false, false}, {"skip", 6, false, false},
        {"skip", 7, false, true},    {"top", 2, false, false},  {"bottom", 6, false, false},
        {"back", 4, false, false},   {"back", 2, false, false}, {"back", 2, true, false},
        {"skip", 4, false, false},
    };
    for (const Step& s : steps) {
        std::string a = s.action;
        if (a == "top") c.goTop();
        if (a == "bottom") c.goBottom();
        if (a == "skip") c.skip(1);
        if (a == "back") c.skip(-1);
        EXPECT_EQ(c.recno(), s.recno) << a;
        EXPECT_EQ(c.bof(), s.bof) << a;
        EXPECT_EQ(c.eof(), s.eof) << a;
    }
    // From end of file a skip back lands on the last visible record.
    c.goBottom();
    c.skip(1);
    ASSERT_TRUE(c.eof());
    c.skip(-1);
    EXPECT_EQ(c.recno(), 6);
    EXPECT_FALSE(c.eof());
}
