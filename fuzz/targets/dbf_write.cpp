// A damaged table opened exclusively and changed: values of every type put
// in every field, an append, a deletion, then pack, add field and zap.
#include "fuzz/support.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memo.h"
#include "platform/xbase/table.h"

namespace {

using xbase::Type;
using xbase::Value;

// Gives two values per type, chosen by round. A Character field five wide gets three bytes in
// round 0, which fit, and 300 in round 1, which do not.
Value sample(const xbase::FieldDef& f, int round) {
    switch (f.type) {
        case Type::Character:
            return Value::text(round ? std::string(300, 'x') : "ab\xE9");
        case Type::Memo:
            // Three bytes, then 700: the second is far longer than the 64 passed to
            // MemoFile::create below.
            return Value::text(std::string(round ? 700 : 3, 'm'), true);
        case Type::Numeric:
        case Type::Float:
            return Value::number(round ? -1e18 : 12.5);
        case Type::Integer:
            return Value::integer(round ? -7 : 2147483647);
        case Type::Currency:
            return Value::number(round ? 1e300 : 3.25);
        case Type::Double:
            return Value::number(round ? -0.0 : 1e-300);
        case Type::Date:
            return Value::dateYmd(2024, 2, 29);
        case Type::DateTime:
            return Value::dateTime(round ? 0 : 2460000, 1000);
        case Type::Logical:
            return Value::logical(round != 0);
        case Type::Null:
            break;
    }
    // Reached for Type::Null, and for a type value outside the cases above.
    return Value();
}

}  // namespace

ZD_FUZZ_TARGET(dbf_write) {
    using zdfuzz::attempt;
    static const std::string table = zdfuzz::path("ecriture.dbf");
    static const std::string memo = zdfuzz::path("ecriture.fpt");
    zdfuzz::writeFile(table, zdfuzz::bytes(data, size));
    // The memo file is made afresh, so no text written for the previous input remains.
    std::remove(memo.c_str());
    xbase::MemoFile::create(memo, 64).close();
    attempt([&] {
        auto t = xbase::Table::open(table, xbase::Table::OpenOptions{true, false, true});
        // A copy, used for both rounds; the read after addField() asks the table again, so that
        // AJOUT is included.
        const auto fields = t->fields();
        for (int round = 0; round < 2; ++round) {
            attempt([&] { t->appendBlank(); });
            // The count is read again at each step. A table of one record grows to two in round 0,
            // and both are changed; round 1 makes it three. With four or more, the appended record
            // is not visited.
            for (int64_t r = 1; r <= std::min<int64_t>(t->recordCount(), 4); ++r) {
                attempt([&] { t->go(r); });
                for (size_t f = 0; f < fields.size(); ++f)
                    attempt([&] { t->put(int(f), sample(fields[f], round)); });
                // Marks the record after its fields are written, which gives pack() something to
                // drop.
                attempt([&] { t->remove(); });
            }
        }
        attempt([&] { t->pack(); });
        attempt([&] { t->addField({"AJOUT", Type::Character, 5, 0}); });
        attempt([&] {
            for (t->goTop(); !t->eof(); t->skip())
                for (int f = 0; f < int(t->fields().size()); ++f) (void)t->get(f);
        });
        // Last of the changes, because it empties the table and would leave the walk above nothing
        // to read.
        attempt([&] { t->zap(); });
        t->close();
    });
    zdfuzz::forgetEngineState();
}
