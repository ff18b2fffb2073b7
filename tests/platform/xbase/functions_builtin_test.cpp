// The built-in functions, a few rows each with their edges; expected values
// worked out by hand from the run-time's documented behaviour.
#include <gtest/gtest.h>

#include "tests/platform/xbase/expr_test_rows.h"

using namespace xbase;
using exprtest::ExactScope;
using exprtest::field;
using exprtest::outcome;
using exprtest::RowsCursor;

namespace {

// Each row pairs an expression with the text its result should have, and check() evaluates the
// expression through outcome() in the context a test supplies. A test builds its own
// SimpleContext, adds a clock or cursors where its rows need them, then hands over its rows.
// Expected text starts with a type letter, or with E and an error number when evaluation should
// fail. Date display and the treatment of deleted records also depend on settings(), which
// outlives a single test, so tests that change it put the old value back.
struct Case {
    // Bytes above 0x7F are written as hex escapes. An escape takes in every hex digit that follows
    // it, so a letter from a to f straight after one needs the literal split in two.
    const char* expr;
    // Character results stand in brackets so that leading and trailing blanks count in the
    // comparison. A null keeps its type letter but has no brackets, as in "C .NULL.".
    const char* expected;
};

// A mismatch is recorded with EXPECT_EQ and the loop goes on, so one run reports all the failing
// rows. The expression is printed because the reported source line is this one for every row.
void check(const SimpleContext& ctx, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(outcome(c.expr, ctx), c.expected) << c.expr;
}

// Inner blanks survive, and a text of blanks alone becomes empty. A number is refused with error
// 11 instead of being turned into text first.
TEST(Functions, Trimming) {
    SimpleContext ctx;
    check(ctx, {
                   {"alltrim('  a b  ')", "C [a b]"},
                   {"alltrim('   ')", "C []"},
                   {"ltrim('  a ')", "C [a ]"},
                   {"rtrim(' a  ')", "C [ a]"},
                   {"trim(' a  ')", "C [ a]"},
                   {"alltrim(12)", "E 11"},
               });
}

// A fixed offset between cases is not enough here: E9 to C9 is 0x20 apart, 9C to 8C is 0x10, and
// FF to 9F is 0x60. F7 and D7 are also 0x20 apart, yet they are signs and must stay unchanged. The
// proper() rows need both directions, since DUPONT has to lose its capitals after the first
// letter.
TEST(Functions, CaseFollowsTheWindowsCodePage) {
    SimpleContext ctx;
    check(ctx, {
                   {"upper('\xE9\xE0\xE7\xE8\xEA\xF4\xFB\xEF\x9C\xFF abc')",
                    "C [\xC9\xC0\xC7\xC8\xCA\xD4\xDB\xCF\x8C\x9F ABC]"},
                   {"lower('\xC9\xC0\xC7\xC8\x8C\x8A ABC')", "C [\xE9\xE0\xE7\xE8\x9C\x9A abc]"},
                   // sharp s, micro sign, division and multiplication signs have no other case
                   {"upper('\xDF\xB5\xF7')", "C [\xDF\xB5\xF7]"},
                   {"lower('\xD7')", "C [\xD7]"},
                   {"proper('jean DUPONT')", "C [Jean Dupont]"},
                   {"proper('\xE9ric de la tour')", "C [\xC9ric De La Tour]"},
               });
}

// Counts past the end are cut to what is there, and negative counts give an empty text. A start of
// 0 is not moved up to 1: substr('abc', 0, 2) is empty, not 'a' or 'ab'. A null in either the text
// or the count makes the result null, still of character type.
TEST(Functions, Extracting) {
    SimpleContext ctx;
    check(ctx, {
                   {"left('abc', 2)", "C [ab]"},
                   {"left('abc', 0)", "C []"},
                   {"left('abc', -1)", "C []"},
                   {"left('abc', 5)", "C [abc]"},
                   {"right('abc', 2)", "C [bc]"},
                   {"right('abc', 9)", "C [abc]"},
                   {"right('abc', -2)", "C []"},
                   {"substr('abcdef', 2, 3)", "C [bcd]"},
                   {"substr('abcdef', 4)", "C [def]"},
                   {"substr('abc', 4)", "C []"},
                   {"substr('abc', 9, 2)", "C []"},
                   {"substr('abc', 2, 10)", "C [bc]"},
                   {"substr('abc', 2, 0)", "C []"},
                   {"substr('abc', 2, -1)", "C []"},
                   {"substr('abc', 0, 2)", "C []"},
                   {"left(.NULL., 2)", "C .NULL."},
                   {"left('abc', .NULL.)", "C .NULL."},
               });
}

// Text longer than the width keeps its left part even in padl, so 'abcdef' at 3 gives 'abc'. padc
// shares the fill between the sides: 6 - 2 leaves four dashes, two each side. Numbers are turned
// into text before padding, but a logical is refused. The last two rows ask for 200,000,000 and
// 1e12 characters and must end in error 1903.
TEST(Functions, Padding) {
    SimpleContext ctx;
    check(ctx, {
                   {"padl('ab', 5)", "C [   ab]"},
                   {"padr('ab', 5, '*')", "C [ab***]"},
                   {"padc('ab', 6, '-')", "C [--ab--]"},
                   {"padl(12, 5, '0')", "C [00012]"},
                   {"padl('abcdef', 3)", "C [abc]"},
                   {"padl(.T., 3)", "E 11"},
                   {"padr('ab', 0)", "C []"},
                   {"padr('ab', -3)", "C []"},
                   {"space(3)", "C [   ]"},
                   {"space(0)", "C []"},
                   {"space(-2)", "C []"},
                   {"replicate('ab', 3)", "C [ababab]"},
                   {"replicate('ab', 0)", "C []"},
                   {"replicate('ab', -1)", "C []"},
                   {"replicate('ab', 100000000)", "E 1903"},
                   {"space(1e12)", "E 1903"},
               });
}

// strtran scans left to right without overlap: in 'aaa' the first 'aa' becomes 'b' and the lone
// 'a' left over stays, giving 'ba'. Its fourth argument is the first occurrence to replace and its
// fifth how many. chrtran pairs characters by position and drops those without a partner, so 'ac'
// to 'x' turns a into x and removes c. stuff may start one past the end, which appends.
TEST(Functions, Replacing) {
    SimpleContext ctx;
    check(ctx, {
                   {"strtran('a-b-c', '-', '+')", "C [a+b+c]"},
                   {"strtran('a-b-c', '-')", "C [abc]"},
                   {"strtran('a-b-c-d', '-', '+', 2)", "C [a-b+c+d]"},
                   {"strtran('a-b-c-d', '-', '+', 2, 1)", "C [a-b+c-d]"},
                   {"strtran('abc', '', 'x')", "C [abc]"},
                   {"strtran('aaa', 'aa', 'b')", "C [ba]"},
                   {"chrtran('abcabc', 'ac', 'x')", "C [xbxb]"},
                   {"chrtran('abc', 'abc', 'ABC')", "C [ABC]"},
                   {"stuff('abcdef', 2, 3, 'XY')", "C [aXYef]"},
                   {"stuff('abc', 4, 0, 'd')", "C [abcd]"},
                   {"stuff('abc', 2, 0, 'Z')", "C [aZbc]"},
                   {"stuff('abc', 2, 9, '')", "C [a]"},
               });
}

// Positions count from 1, and 0 means not found, which is also the answer for an empty search
// text. rat counts occurrences from the right but still reports the position from the left, so the
// second 'b' of 'abcb' from the right is at 2. asc must read its byte as unsigned: E9 is 233,
// where a signed char would give -23.
TEST(Functions, Searching) {
    SimpleContext ctx;
    check(ctx, {
                   {"at('b', 'abcb')", "N 2"},
                   {"at('b', 'abcb', 2)", "N 4"},
                   {"at('b', 'abcb', 3)", "N 0"},
                   {"at('z', 'abc')", "N 0"},
                   {"at('', 'abc')", "N 0"},
                   {"atc('B', 'abc')", "N 2"},
                   {"atc('\xC9', 'caf\xE9')", "N 4"},
                   {"rat('b', 'abcb')", "N 4"},
                   {"rat('b', 'abcb', 2)", "N 2"},
                   {"rat('b', 'abcb', 3)", "N 0"},
                   {"occurs('a', 'abracadabra')", "N 5"},
                   {"occurs('b', 'abracadabra')", "N 2"},
                   {"occurs('e', 'abracadabra')", "N 0"},
                   {"len('abc ')", "N 4"},
                   {"len('')", "N 0"},
                   {"len(3)", "E 11"},
                   {"chr(65)", "C [A]"},
                   {"chr(256)", "E 11"},
                   {"asc('A')", "N 65"},
                   {"asc('\xE9')", "N 233"},
                   {"asc('')", "N 0"},
               });
}

// Without a width, str uses ten characters and no decimals, rounding halves away from zero. In the
// width 5 row 123.46 needs six characters, so one decimal goes and 123.5 fits; 0.25 in three
// characters loses its leading zero instead. val reads the longest number at the start and ignores
// the rest: '1e' has no exponent digits and gives 1, while the blank in '- 3' leaves no number.
// Its result shows at least two decimals.
TEST(Functions, StrAndVal) {
    SimpleContext ctx;
    check(ctx, {
                   {"str(12)", "C [        12]"},
                   {"str(12.5)", "C [        13]"},
                   {"str(-12.5)", "C [       -13]"},
                   {"str(-0.4)", "C [         0]"},
                   {"str(3.14159, 6, 2)", "C [  3.14]"},
                   {"str(2.675, 5, 2)", "C [ 2.68]"},
                   {"str(123456, 5)", "C [*****]"},
                   {"str(-1234, 4)", "C [****]"},
                   {"str(123.456, 5, 2)", "C [123.5]"},  // decimals give way before asterisks
                   {"str(0.25, 3, 2)", "C [.25]"},
                   {"str(1, 0)", "C []"},
                   {"str('1')", "E 11"},
                   {"val('12abc')", "N 12.00"},
                   {"val(' -3.5e2')", "N -350.00"},
                   {"val('12.345')", "N 12.345"},
                   {"val('abc')", "N 0.00"},
                   {"val('')", "N 0.00"},
                   {"val('1,5')", "N 1.00"},
                   {"val('+7')", "N 7.00"},
                   {"val('.5')", "N 0.50"},
                   {"val('1e')", "N 1.00"},
                   {"val('- 3')", "N 0.00"},
                   {"val(12)", "E 11"},
               });
}

// Length arguments out of range, literal or from a field: a negative one
// gives nothing, a huge one the string-too-long error, never an allocation
// of the wrapped-round size.
TEST(Functions, LengthArgumentsAreCheckedForSignAndSize) {
    // The field holds one less than the smallest 32-bit integer, so the t.w row brings the
    // out-of-range width in from a record and not from a literal.
    RowsCursor rows({field("W", Type::Numeric, 12)}, {{Value::number(-2147483649.0)}});
    SimpleContext ctx;
    // The alias must be registered before the rows run, because t.w is looked up through the
    // context.
    ctx.setCursor("t", &rows);
    // The values are chosen so that cutting them to 32 bits would give a plausible length:
    // 4294967297 and -4294967295 both become 1, -2147483649 becomes 2147483647, and 4294969320
    // becomes the year 2024. left, right, substr and stuff accept a huge count because the source
    // text bounds what they take.
    check(ctx, {
                   {"str(1, -2147483649)", "C []"},
                   {"str(1, t.w)", "C []"},
                   {"str(1, -4294967295)", "C []"},
                   {"str(1, 4294967297)", "E 1903"},
                   {"str(1, 1e300)", "E 1903"},
                   {"space(-2147483649)", "C []"},
                   {"space(4294967297)", "E 1903"},
                   {"padl('a', -4294967295)", "C []"},
                   {"padr('a', 4294967298)", "E 1903"},
                   {"replicate('ab', 4294967296)", "E 1903"},
                   {"replicate('ab', 9223372036854775807)", "E 1903"},
                   {"replicate('ab', -3)", "C []"},
                   {"left('abc', 4294967297)", "C [abc]"},
                   {"right('abc', -4294967295)", "C []"},
                   {"substr('abc', 2, 4294967297)", "C [bc]"},
                   {"stuff('abc', 2, 4294967297, 'X')", "C [aX]"},
                   {"date(4294969320, 1, 1)", "E 11"},
               });
}

// int cuts toward zero while floor goes down, which only negative values tell apart. mod takes the
// sign of the divisor: -7 - 3 * floor(-7 / 3) is -7 + 9 = 2, and 7 with -3 gives 7 - 9 = -2. A
// value rounded to zero loses its minus sign. exp(1000) is beyond the range of a double and must
// give error 39, not infinity.
TEST(Functions, Numbers) {
    SimpleContext ctx;
    check(ctx, {
                   {"int(12.9)", "N 12"},
                   {"int(-12.9)", "N -12"},
                   {"round(2.5, 0)", "N 3"},
                   {"round(-2.5, 0)", "N -3"},
                   {"round(2.675, 2)", "N 2.68"},
                   {"round(1250, -2)", "N 1300"},
                   {"round(1249.9, -2)", "N 1200"},
                   {"round(-0.4, 0)", "N 0"},
                   {"abs(-3.5)", "N 3.5"},
                   {"ceiling(2.1)", "N 3"},
                   {"ceiling(-2.1)", "N -2"},
                   {"floor(-2.1)", "N -3"},
                   {"sign(-4)", "N -1"},
                   {"sign(0)", "N 0"},
                   {"sqrt(16)", "N 4.00"},
                   {"sqrt(-1)", "E 11"},
                   {"log(1)", "N 0.00"},
                   {"log(0)", "E 11"},
                   {"exp(0)", "N 1.00"},
                   {"exp(1000)", "E 39"},
                   {"mod(7, 3)", "N 1"},
                   {"mod(-7, 3)", "N 2"},
                   {"mod(7, -3)", "N -2"},
                   {"mod(25.250, 5.0)", "N 0.250"},
                   {"mod(5, 0)", "E 1307"},
                   {"max(3, 7, 5)", "N 7"},
                   {"min('b', 'a')", "C [a]"},
                   {"max({^2024-01-01}, {^2023-01-01})", "D 01/01/2024"},
                   {"max(1, 'a')", "E 9"},
                   {"max(1)", "E 11"},
               });
}

// Null acts as an unknown. inlist(4, 1, .NULL.) cannot be decided and is null, but inlist(1,
// .NULL., 1) is true because a later match settles it, so the search must not stop at the first
// null. empty() answers false for null, which leaves isnull() as the test for it.
TEST(Functions, LogicAndNulls) {
    SimpleContext ctx;
    check(ctx, {
                   {"iif(.T., 1, 2)", "N 1"},
                   {"iif(.F., 1, 2)", "N 2"},
                   {"empty('  ')", "L .T."},
                   {"empty(0)", "L .T."},
                   {"empty({})", "L .T."},
                   {"empty(.F.)", "L .T."},
                   {"empty('a')", "L .F."},
                   {"empty(.NULL.)", "L .F."},
                   {"isnull(.NULL.)", "L .T."},
                   {"isnull('')", "L .F."},
                   {"nvl(.NULL., 'x')", "C [x]"},
                   {"nvl('a', 'x')", "C [a]"},
                   {"between(5, 1, 10)", "L .T."},
                   {"between(11, 1, 10)", "L .F."},
                   {"between('b', 'a', 'c')", "L .T."},
                   {"between(.NULL., 1, 2)", "L .NULL."},
                   {"inlist(2, 1, 2, 3)", "L .T."},
                   {"inlist(4, 1, 2)", "L .F."},
                   {"inlist('b', 'a', 'b')", "L .T."},
                   {"inlist(4, 1, .NULL.)", "L .NULL."},
                   {"inlist(1, .NULL., 1)", "L .T."},
                   {"inlist(1, 'a')", "E 9"},
               });
    // With exact comparison on, 'ab' does not match its own beginning 'a'. The object needs a
    // name: an unnamed temporary would be destroyed before the next line ran.
    ExactScope exact(true);
    check(ctx, {{"inlist('ab', 'a', 'b')", "L .F."}});
}

// Bad input is handled in two ways: ctod turns an impossible date such as 31/02 into the empty
// date, while date() raises error 11. A two-digit year lands in the 1900s, so 24 is read as 1924.
// Empty dates keep their width in text, eight blanks from dtos and the bare separators from dtoc.
TEST(Functions, Dates) {
    SimpleContext ctx;
    // Fixes the current moment for the year(date()) row. The time is in milliseconds since
    // midnight: 10:20:30 is 37230 seconds, hence 37230000.
    ctx.setNow(Value::dateTime(julianFromYmd(2024, 3, 5), ((10 * 60 + 20) * 60 + 30) * 1000));
    check(ctx, {
                   {"dtos({^2024-03-05})", "C [20240305]"},
                   {"dtos({})", "C [        ]"},
                   {"dtos({^2024-03-05 08:00})", "C [20240305]"},
                   {"dtoc({^2024-03-05})", "C [05/03/2024]"},
                   {"dtoc({})", "C [  /  /    ]"},
                   {"dtoc({^2024-03-05}, 1)", "C [20240305]"},
                   {"dtoc('05/03/2024')", "E 11"},
                   {"ctod('05/03/2024')", "D 05/03/2024"},
                   {"ctod(' 5.3.2024')", "D 05/03/2024"},
                   {"ctod('31/02/2024')", "D   /  /    "},
                   {"ctod('')", "D   /  /    "},
                   {"ctod('5/3/24')", "D 05/03/1924"},
                   {"ctod('abc')", "D   /  /    "},
                   {"date(2024, 2, 29)", "D 29/02/2024"},
                   {"date(2023, 2, 29)", "E 11"},
                   {"datetime(2024, 2, 29, 23, 59, 58)", "T 29/02/2024 23:59:58"},
                   {"year({^2024-03-05})", "N 2024"},
                   {"month({^2024-03-05})", "N 3"},
                   {"day({^2024-03-05})", "N 5"},
                   {"year({})", "N 0"},
                   {"year(date())", "N 2024"},
                   {"{^1999-12-31} + 1", "D 01/01/2000"},
               });
}

TEST(Functions, DatesWithCenturyOff) {
    SimpleContext ctx;
    // The old value is kept because the other tests expect four-digit years; a failing EXPECT_EQ
    // does not leave the function, so the line that restores it is still reached.
    bool saved = settings().century;
    settings().century = false;
    EXPECT_EQ(outcome("dtoc({^2024-03-05})", ctx), "C [05/03/24]");
    settings().century = saved;
}

// With @R the mask's own characters are inserted between those of the text, and output ends when
// the text runs out, so '12345' stops at '123.45'. Without it a mask character uses up a source
// character: 'XX-XX' puts the dash in place of c and gives 'ab-de'. A number too wide for its
// picture fills the digit places with asterisks. With no picture the value's own decimals show,
// hence 3.00 from val('3').
TEST(Functions, Transform) {
    SimpleContext ctx;
    check(ctx, {
                   {"transform(1234.5, '999,999.99')", "C [  1,234.50]"},
                   {"transform(-5, '999')", "C [ -5]"},
                   {"transform(12345, '999')", "C [***]"},
                   {"transform(1234567, '999,999')", "C [***,***]"},
                   {"transform(0.5, '99.99')", "C [ 0.50]"},
                   {"transform(0, '@Z 999.99')", "C [      ]"},
                   {"transform(3, '@Z 999.99')", "C [  3.00]"},
                   {"transform(42, '@L 99999')", "C [00042]"},
                   {"transform(42, '@B 99999')", "C [42   ]"},
                   {"transform('0612345678', '@R 99 99 99 99 99')", "C [06 12 34 56 78]"},
                   {"transform('12345', '@R 999.99.99.9999')", "C [123.45]"},
                   {"transform('abcdef', 'XX-XX')", "C [ab-de]"},
                   {"transform('abc', '@!')", "C [ABC]"},
                   {"transform('abc', '!XX')", "C [Abc]"},
                   {"transform('\xE9t\xE9', '@!')", "C [\xC9T\xC9]"},
                   {"transform(12.5)", "C [12.5]"},
                   {"transform(val('3'))", "C [3.00]"},
                   {"transform(.T.)", "C [.T.]"},
                   {"transform({^2024-03-05})", "C [05/03/2024]"},
                   {"transform(.NULL.)", "C [.NULL.]"},
               });
}

TEST(Functions, WorkAreas) {
    // The last argument holds a deleted mark for each record: the first is live, the second
    // deleted.
    RowsCursor t({field("CODE", Type::Character, 3)}, {{Value::text("AAA")}, {Value::text("BBB")}},
                 {false, true});
    SimpleContext ctx;
    check(ctx, {
                   // an empty work area
                   {"recno()", "N 0"},
                   {"reccount()", "N 0"},
                   {"eof()", "L .F."},
                   {"deleted()", "L .F."},
               });
    // This comes after the first check, which needs a context without a work area. Registering the
    // cursor serves calls that name an alias, and making it current serves those without an
    // argument.
    ctx.setCursor("t", &t);
    ctx.setCurrent("t");
    check(ctx, {
                   {"recno()", "N 1"},
                   {"reccount('t')", "N 2"},
                   {"eof()", "L .F."},
                   {"bof('T')", "L .F."},
                   {"deleted()", "L .F."},
                   {"recno('zz')", "E 13"},
                   {"recno(1)", "E 11"},
               });
    bool saved = settings().deleted;
    settings().deleted = false;  // show the deleted record
    t.go(2);
    check(ctx, {{"deleted()", "L .T."}, {"recno()", "N 2"}});
    // Moving on from the last of two records reaches the end of the file, where the record number
    // is the count plus one and no deleted mark applies.
    t.skip();
    check(ctx, {{"eof()", "L .T."}, {"recno()", "N 3"}, {"deleted()", "L .F."}});
    settings().deleted = saved;
}

}  // namespace
