#include "fuzz/fixtures.h"

#include "platform/xbase/index.h"
#include "platform/xbase/table.h"
#include "tests/platform/paradox/paradox_writer.h"
#include "tests/shell/sources/miroirs_fixture.h"

namespace zdfuzz {

using xbase::Type;
using xbase::Value;

void writeKeyTable(const std::string& dbfPath) {
    xbase::Table::create(dbfPath, {{"CODE", Type::Character, 8, 0},
                                   {"NUM", Type::Numeric, 6, 0},
                                   {"QUAND", Type::Date, 8, 0},
                                   {"NOTE", Type::Memo, 4, 0}});
    auto t = xbase::Table::open(dbfPath, xbase::Table::OpenOptions{true, false, true});
    for (int i = 0; i < 40; ++i)
        t->appendRecord({Value::text("C" + std::to_string(i * 7 % 40)), Value::number(i % 9),
                         Value::dateYmd(2020 + i % 5, 1 + i % 12, 1 + i % 28),
                         Value::text(i % 3 ? "" : "note", true)});
    t->close();
}

void indexKeyTable(const std::string& dbfPath) {
    auto t = xbase::Table::open(dbfPath, xbase::Table::OpenOptions{true, false, true});
    auto ix = xbase::Indexes::openStructural(*t, dbfPath);
    ix->createTag({"CODE", "code", "", false, false});
    ix->createTag({"NUMDATE", "str(num,6)+dtos(quand)", "", true, false});
    ix->createTag({"PAIRS", "code", "num > 3", false, true});
    ix->flush();
    ix.reset();
    t->close();
}

void writeParadoxMemoTable(const std::string& dbPath) {
    using pxfixture::Cell;
    const std::string longText(3000, 'l');
    pxfixture::writeTable(dbPath, {{"Ref", pxfAlpha, 8},
                                   {"Texte", pxfMemoBLOb, 11}},
                          {{std::string("R0"), std::string("")},
                           {std::string("R1"), std::string("court")},
                           {std::string("R2"),
                            std::string("un texte de memo plus long que la partie gardee")},
                           {std::string("R3"), longText}});
}

const std::string& startFolder() {
    // The tests' start folder, kept for the whole run.
    static zdtest::StartFolder folder;
    static const std::string root = [] {
        for (const char* name : {"ptr", "prp", "bralvelc"}) folder.appTable(name);
        return folder.start().string();
    }();
    return root;
}

}  // namespace zdfuzz
