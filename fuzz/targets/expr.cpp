// An expression as stored data hold it (rubric source, index key, filter):
// compiled, then evaluated against a row of every field type, variables and
// a fixed clock.
#include "fuzz/support.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/memcursor.h"

namespace {

using xbase::Type;
using xbase::Value;

// Both rows give their values in the order of the field list, so a field added there needs a value
// at the same place in each. The first row holds filled and extreme values, such as -2147483649 in
// W, one below the smallest 32-bit integer; the second is mostly empty or zero.
struct Scene {
    xbase::MemCursor rows{
        {{"NOM", Type::Character, 10, 0},
         {"PRIX", Type::Numeric, 12, 2},
         {"QUAND", Type::Date, 8, 0},
         {"VU", Type::Logical, 1, 0},
         {"NOTE", Type::Memo, 4, 0},
         {"N", Type::Integer, 4, 0},
         {"B", Type::Double, 8, 2},
         {"T", Type::DateTime, 8, 0},
         {"Y", Type::Currency, 8, 4},
         {"W", Type::Numeric, 20, 0}},
        {{Value::text("Dupont    "), Value::number(250000.5, 12, 2), Value::dateYmd(2024, 2, 29),
          Value::logical(true), Value::text("ligne 1\r\nligne 2", true), Value::integer(-7),
          Value::number(1e308), Value::dateTime(2460000, 3600000), Value::number(12.3456),
          Value::number(-2147483649.0)},
         {Value::text(""), Value::number(0), Value::date(0), Value::logical(false),
          Value::text("", true), Value::integer(0), Value::number(-0.0), Value::dateTime(0, 0),
          Value::number(0), Value::number(1e15)}}};
    // The context is handed the address of rows, so rows is declared first and a Scene should not
    // be copied.
    xbase::SimpleContext ctx;
    Scene() {
        ctx.setCursor("biens", &rows);
        ctx.setCurrent("biens");
        ctx.setVariable("gcrepexec", Value::text("C:\\AGENCE\\"));
        ctx.setVariable("gnnombre", Value::number(3));
        // A constant moment, so that an expression using the clock gives the same result when an
        // input is replayed.
        ctx.setNow(Value::dateTime(2460000, 43200000));
        rows.goTop();
    }
};

}  // namespace

// The scene is built once and shared by all inputs. A text that does not compile ends the run
// there; a typed error on row 1 still lets row 2 be evaluated.
ZD_FUZZ_TARGET(expr) {
    static Scene scene;
    const std::string text(zdfuzz::bytes(data, size));
    try {
        xbase::Expression e = xbase::Expression::compile(text);
        for (int64_t r = 1; r <= 2; ++r) {
            scene.rows.go(r);
            try {
                (void)e.evaluate(scene.ctx);
            } catch (const xbase::Error&) {
            }
        }
    } catch (const xbase::Error&) {
    }
}
