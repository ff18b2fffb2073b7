#include "platform/xbase/expr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/xbase/format.h"
#include "platform/xbase/functions.h"
#include "platform/xbase/names.h"
#include "platform/xbase/settings.h"

namespace xbase {

namespace {

// Longest text the run-time builds.
constexpr size_t kMaxText = 16777184;

[[noreturn]] void typeMismatch() {
    throw Error(kTypeMismatch, "Operator/operand type mismatch.");
}

[[noreturn]] void aliasNotFound(std::string_view alias) {
    throw Error(kAliasNotFound, "Alias '" + upperAscii(alias) + "' is not found.");
}

[[noreturn]] void variableNotFound(std::string_view name) {
    throw Error(kVariableNotFound, "Variable '" + upperAscii(name) + "' is not found.");
}

[[noreturn]] void textTooLong() {
    throw Error(kStringTooLong, "String is too long to fit.");
}

constexpr int64_t kMsPerDay = 86400000;

Value dateTimeFromMs(int64_t total) {
    int64_t jd = total / kMsPerDay, ms = total % kMsPerDay;
    if (ms < 0) ms += kMsPerDay, --jd;
    return Value::dateTime(static_cast<int32_t>(jd), static_cast<int32_t>(ms));
}

int64_t msOf(const Value& t) {
    return int64_t(t.julian()) * kMsPerDay + t.msOfDay();
}

// Julian days of 0001-01-01 and 9999-12-31.
constexpr double kFirstDay = 1721426, kLastDay = 5373484;

Value shiftedDate(const Value& d, double days) {
    if (d.julian() == 0) return d;  // the empty date stays empty
    double jd = double(d.julian()) + std::trunc(days);
    if (!(jd >= kFirstDay && jd <= kLastDay))
        throw Error(kInvalidDate, "Date/Datetime evaluated to an invalid value.");
    return Value::date(static_cast<int32_t>(jd));
}

Value shiftedDateTime(const Value& t, double seconds) {
    double ms = double(msOf(t)) + seconds * 1000;
    if (!(ms >= kFirstDay * kMsPerDay && ms < (kLastDay + 1) * kMsPerDay))
        throw Error(kInvalidDate, "Date/Datetime evaluated to an invalid value.");
    return dateTimeFromMs(std::llround(ms));
}

Value currencyResult(double v) {
    if (!(std::fabs(v) < 9e14)) throw Error(kNumericOverflow, "Numeric overflow. Data was lost.");
    return Value::currency(std::llround(v * 10000));
}

}  // namespace

// ---------------------------------------------------------------- contexts

Context::~Context() = default;

Value Context::now() const {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    int32_t jd = julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return Value::dateTime(jd, ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000);
}

void SimpleContext::setCursor(std::string_view alias, const Cursor* c) {
    if (c)
        cursors_[upperAscii(alias)] = c;
    else
        cursors_.erase(upperAscii(alias));
}

void SimpleContext::setCurrent(std::string_view alias) {
    current_ = upperAscii(alias);
}

void SimpleContext::setVariable(std::string_view name, Value v) {
    variables_[upperAscii(name)] = std::move(v);
}

void SimpleContext::removeVariable(std::string_view name) {
    variables_.erase(upperAscii(name));
}

const Cursor* SimpleContext::cursor(std::string_view alias) const {
    auto it = cursors_.find(upperAscii(alias));
    return it == cursors_.end() ? nullptr : it->second;
}

const Cursor* SimpleContext::currentCursor() const {
    return current_.empty() ? nullptr : cursor(current_);
}

std::optional<Value> SimpleContext::variable(std::string_view name) const {
    auto it = variables_.find(upperAscii(name));
    if (it == variables_.end()) return std::nullopt;
    return it->second;
}

Value SimpleContext::now() const {
    return now_ ? *now_ : Context::now();
}

// ------------------------------------------------------------------- tree

namespace detail {

struct EvalState {
    const Context& ctx;
};

class Node {
  public:
    virtual ~Node() = default;
    virtual Value eval(EvalState& st) const = 0;
};

using NodePtr = std::unique_ptr<Node>;

}  // namespace detail

namespace {

using detail::EvalState;
using detail::Node;
using detail::NodePtr;

class Literal : public Node {
  public:
    explicit Literal(Value v) : v_(std::move(v)) {}
    Value eval(EvalState&) const override { return v_; }

  private:
    Value v_;
};

// A field of an alias or of the current area; a bare name falls back to a
// variable. The field number is kept for the cursor last seen, checked by
// name so that another cursor at the same address is looked up again.
class NameRef : public Node {
  public:
    NameRef(std::string alias, std::string name)
        : alias_(upperAscii(alias)), name_(upperAscii(name)) {}

    Value eval(EvalState& st) const override {
        if (alias_ == "M") return variable(st);
        const Cursor* c = alias_.empty() ? st.ctx.currentCursor() : st.ctx.cursor(alias_);
        if (!c) {
            if (alias_.empty()) return variable(st);
            aliasNotFound(alias_);
        }
        int i = fieldOf(*c);
        if (i < 0) {
            if (alias_.empty()) return variable(st);
            throw Error(kFieldNotFound, "Variable '" + name_ + "' is not found.");
        }
        return c->get(i);
    }

  private:
    Value variable(EvalState& st) const {
        if (auto v = st.ctx.variable(name_)) return *v;
        variableNotFound(name_);
    }

    int fieldOf(const Cursor& c) const {
        if (&c == cursor_) {
            const auto& f = c.fields();
            if (index_ >= 0 && static_cast<size_t>(index_) < f.size() &&
                sameName(f[static_cast<size_t>(index_)].name, name_))
                return index_;
        }
        cursor_ = &c;
        index_ = c.fieldIndex(name_);
        return index_;
    }

    std::string alias_, name_;
    mutable const Cursor* cursor_ = nullptr;
    mutable int index_ = -1;
};

enum class Op { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contains };

Value nullOf(const Value& a, const Value& b) {
    return Value::null(a.isNull() && a.type() != Type::Null ? a.type()
                       : b.isNull() ? (b.type() != Type::Null ? b.type() : a.type())
                                    : a.type());
}

Value addValues(const Value& a, const Value& b) {
    if (a.isText() && b.isText()) {
        if (a.str().size() + b.str().size() > kMaxText) textTooLong();
        std::string s;
        s.reserve(a.str().size() + b.str().size());
        s += a.str();
        s += b.str();
        return Value::text(std::move(s));
    }
    if (a.isNumber() && b.isNumber()) {
        if (a.type() == Type::Currency || b.type() == Type::Currency)
            return currencyResult(a.num() + b.num());
        return finiteNumber(a.num() + b.num(), std::max(decimalsOf(a), decimalsOf(b)));
    }
    const Value& d = a.isNumber() ? b : a;
    const Value& n = a.isNumber() ? a : b;
    if (n.isNumber() && d.type() == Type::Date) return shiftedDate(d, n.num());
    if (n.isNumber() && d.type() == Type::DateTime) return shiftedDateTime(d, n.num());
    typeMismatch();
}

Value subValues(const Value& a, const Value& b) {
    if (a.isText() && b.isText()) {
        // Trailing blanks of the left side move to the end.
        std::string_view l = a.str();
        std::string_view core = trimRight(l);
        if (l.size() + b.str().size() > kMaxText) textTooLong();
        std::string s(core);
        s += b.str();
        s.append(l.size() - core.size(), ' ');
        return Value::text(std::move(s));
    }
    if (a.isNumber() && b.isNumber()) {
        if (a.type() == Type::Currency || b.type() == Type::Currency)
            return currencyResult(a.num() - b.num());
        return finiteNumber(a.num() - b.num(), std::max(decimalsOf(a), decimalsOf(b)));
    }
    if (a.type() == Type::Date && b.isNumber()) return shiftedDate(a, -b.num());
    if (a.type() == Type::Date && b.type() == Type::Date)
        return Value::number(double(a.julian()) - double(b.julian()), 0, 0);
    if (a.type() == Type::DateTime && b.isNumber()) return shiftedDateTime(a, -b.num());
    if (a.type() == Type::DateTime && b.type() == Type::DateTime)
        return Value::number(double(msOf(a) - msOf(b)) / 1000.0, 0, 0);
    typeMismatch();
}

double modulo(double a, double b) {
    if (b == 0) throw Error(kDivisionByZero, "Division by zero.");
    double r = std::fmod(a, b);
    if (r != 0 && ((r < 0) != (b < 0))) r += b;  // the sign of the divisor
    return r;
}

Value apply(Op op, const Value& a, const Value& b) {
    if (op == Op::Eq || op == Op::ExactEq || op == Op::Ne || op == Op::Lt || op == Op::Le ||
        op == Op::Gt || op == Op::Ge) {
        if (a.isNull() || b.isNull()) return Value::null(Type::Logical);
        bool r;
        if (op == Op::ExactEq) {
            r = exactlyEqual(a, b);
        } else {
            int c = compare(a, b, settings().exact);
            r = op == Op::Eq   ? c == 0
                : op == Op::Ne ? c != 0
                : op == Op::Lt ? c < 0
                : op == Op::Le ? c <= 0
                : op == Op::Gt ? c > 0
                               : c >= 0;
        }
        return Value::logical(r);
    }
    if (op == Op::Contains) {
        if (a.isNull() || b.isNull()) return Value::null(Type::Logical);
        if (!a.isText() || !b.isText()) typeMismatch();
        return Value::logical(!a.str().empty() && b.str().find(a.str()) != std::string::npos);
    }
    if (a.isNull() || b.isNull()) return nullOf(a, b);
    switch (op) {
        case Op::Add:
            return addValues(a, b);
        case Op::Sub:
            return subValues(a, b);
        default:
            break;
    }
    if (!a.isNumber() || !b.isNumber()) typeMismatch();
    double x = a.num(), y = b.num();
    int da = decimalsOf(a), db = decimalsOf(b);
    switch (op) {
        case Op::Mul:
            return finiteNumber(x * y, da + db);
        case Op::Div:
            if (y == 0) throw Error(kDivisionByZero, "Division by zero.");
            return finiteNumber(x / y, std::max({2, da, db}));
        case Op::Mod:
            return finiteNumber(modulo(x, y), da);  // the dividend's decimals
        case Op::Pow:
            return finiteNumber(std::pow(x, y), std::max({2, da, db}));
        default:
            break;
    }
    typeMismatch();
}

class Binary : public Node {
  public:
    Binary(Op op, NodePtr l, NodePtr r) : op_(op), l_(std::move(l)), r_(std::move(r)) {}
    Value eval(EvalState& st) const override {
        Value a = l_->eval(st);
        Value b = r_->eval(st);
        return apply(op_, a, b);
    }

  private:
    Op op_;
    NodePtr l_, r_;
};

class Negate : public Node {
  public:
    Negate(NodePtr e, bool minus) : e_(std::move(e)), minus_(minus) {}
    Value eval(EvalState& st) const override {
        Value v = e_->eval(st);
        if (v.isNull()) return v;
        if (!v.isNumber()) typeMismatch();
        if (!minus_) return v;
        if (v.type() == Type::Currency) return Value::currency(-v.currencyRaw());
        return Value::number(-v.num(), v.width(), decimalsOf(v));
    }

  private:
    NodePtr e_;
    bool minus_;
};

// Three-valued logic: .F. AND null is .F., .T. OR null is .T.; the right
// side is not evaluated once the left decides.
class Logic : public Node {
  public:
    Logic(bool isAnd, NodePtr l, NodePtr r) : and_(isAnd), l_(std::move(l)), r_(std::move(r)) {}
    Value eval(EvalState& st) const override {
        Value a = l_->eval(st);
        if (!a.isNull() && a.type() != Type::Logical) typeMismatch();
        if (!a.isNull() && a.boolean() != and_) return a;
        Value b = r_->eval(st);
        if (!b.isNull() && b.type() != Type::Logical) typeMismatch();
        if (!b.isNull() && b.boolean() != and_) return b;
        if (a.isNull() || b.isNull()) return Value::null(Type::Logical);
        return b;
    }

  private:
    bool and_;
    NodePtr l_, r_;
};

class Not : public Node {
  public:
    explicit Not(NodePtr e) : e_(std::move(e)) {}
    Value eval(EvalState& st) const override {
        Value v = e_->eval(st);
        if (v.isNull()) return Value::null(Type::Logical);
        if (v.type() != Type::Logical) typeMismatch();
        return Value::logical(!v.boolean());
    }

  private:
    NodePtr e_;
};

// IIF evaluates only the branch it takes; a null condition takes the second.
class Iif : public Node {
  public:
    Iif(NodePtr c, NodePtr a, NodePtr b) : c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(EvalState& st) const override {
        Value c = c_->eval(st);
        if (!c.isNull() && c.type() != Type::Logical) invalidArgument("IIF");
        return (!c.isNull() && c.boolean()) ? a_->eval(st) : b_->eval(st);
    }

  private:
    NodePtr c_, a_, b_;
};

class Call : public Node {
  public:
    Call(std::shared_ptr<const FunctionInfo> f, std::vector<NodePtr> args)
        : f_(std::move(f)), args_(std::move(args)) {}

    Value eval(EvalState& st) const override {
        // Arguments live in this frame, so a function that evaluates other
        // expressions cannot move them under its own feet.
        constexpr size_t kInline = 4;
        size_t n = args_.size();
        if (n <= kInline) {
            std::array<Value, kInline> buf;
            for (size_t i = 0; i < n; ++i) buf[i] = args_[i]->eval(st);
            return call(st, std::span<const Value>(buf.data(), n));
        }
        std::vector<Value> buf;
        buf.reserve(n);
        for (const auto& a : args_) buf.push_back(a->eval(st));
        return call(st, buf);
    }

  private:
    Value call(EvalState& st, std::span<const Value> args) const {
        if (f_->nullPropagates)
            for (const Value& v : args)
                if (v.isNull())
                    return Value::null(f_->nullType == Type::Null ? v.type() : f_->nullType);
        return f_->fn(st.ctx, args);
    }

    std::shared_ptr<const FunctionInfo> f_;
    std::vector<NodePtr> args_;
};

// ------------------------------------------------------------------ lexer

enum class Tok {
    End,
    Number,
    String,
    Date,
    Ident,
    Qualified,
    True,
    False,
    Null,
    And,
    Or,
    Not,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Power,
    Eq,
    ExactEq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Dollar,
    LParen,
    RParen,
    Comma,
    Arrow,
};

struct Token {
    Tok kind = Tok::End;
    int pos = 0;              // 1-based
    std::string text, field;  // identifier; alias and field of a.b
    Value value;              // literals
};

bool identStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0xC0;
}

bool identChar(unsigned char c) {
    return identStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void syntaxError(std::string_view what, size_t index) {
    int pos = static_cast<int>(index) + 1;
    throw SyntaxError(
        "Syntax error at position " + std::to_string(pos) + ": " + std::string(what) + ".", pos);
}

class Lexer {
  public:
    explicit Lexer(std::string_view s) : s_(s) {}

    Token next() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
            ++i_;
        Token t;
        t.pos = static_cast<int>(i_) + 1;
        if (i_ >= s_.size()) return t;
        size_t start = i_;
        char c = s_[i_];
        auto one = [&](Tok k, size_t len = 1) {
            t.kind = k;
            i_ += len;
            return t;
        };
        auto at = [&](size_t k) { return k < s_.size() ? s_[k] : '\0'; };
        if (c == '.') {
            if (Tok k; dotWord(i_, k)) return t.kind = k, t;
            if (isDigit(at(i_ + 1))) return number(t);
            syntaxError("unexpected '.'", start);
        }
        if (isDigit(c)) return number(t);
        if (c == '"' || c == '\'' || c == '[') {
            char close = c == '[' ? ']' : c;
            size_t end = s_.find(close, i_ + 1);
            if (end == std::string_view::npos) syntaxError("unterminated text", start);
            t.kind = Tok::String;
            t.value = Value::text(std::string(s_.substr(i_ + 1, end - i_ - 1)));
            i_ = end + 1;
            return t;
        }
        if (c == '{') return dateLiteral(t);
        if (identStart(static_cast<unsigned char>(c))) return ident(t);
        switch (c) {
            case '+':
                return one(Tok::Plus);
            case '-':
                return at(i_ + 1) == '>' ? one(Tok::Arrow, 2) : one(Tok::Minus);
            case '*':
                return at(i_ + 1) == '*' ? one(Tok::Power, 2) : one(Tok::Star);
            case '/':
                return one(Tok::Slash);
            case '%':
                return one(Tok::Percent);
            case '^':
                return one(Tok::Power);
            case '=':
                return at(i_ + 1) == '=' ? one(Tok::ExactEq, 2) : one(Tok::Eq);
            case '#':
                return one(Tok::Ne);
            case '!':
                return at(i_ + 1) == '=' ? one(Tok::Ne, 2) : one(Tok::Not);
            case '<':
                if (at(i_ + 1) == '>') return one(Tok::Ne, 2);
                return at(i_ + 1) == '=' ? one(Tok::Le, 2) : one(Tok::Lt);
            case '>':
                return at(i_ + 1) == '=' ? one(Tok::Ge, 2) : one(Tok::Gt);
            case '$':
                return one(Tok::Dollar);
            case '(':
                return one(Tok::LParen);
            case ')':
                return one(Tok::RParen);
            case ',':
                return one(Tok::Comma);
            case '&':
                syntaxError("macro substitution is not allowed", start);
            default:
                break;
        }
        syntaxError(std::string("unexpected character '") + c + "'", start);
    }

  private:
    // .T. .F. .Y. .N. .NULL. .AND. .OR. .NOT. starting at k.
    bool dotWord(size_t k, Tok& kind) {
        static const struct {
            const char* word;
            Tok kind;
        } words[] = {{"T", Tok::True},    {"Y", Tok::True},  {"F", Tok::False}, {"N", Tok::False},
                     {"NULL", Tok::Null}, {"AND", Tok::And}, {"OR", Tok::Or},   {"NOT", Tok::Not}};
        for (const auto& w : words) {
            size_t n = std::char_traits<char>::length(w.word);
            if (k + n + 1 >= s_.size() || s_[k + n + 1] != '.') continue;
            if (upperAscii(s_.substr(k + 1, n)) != w.word) continue;
            kind = w.kind;
            i_ = k + n + 2;
            return true;
        }
        return false;
    }

    Token& number(Token& t) {
        size_t start = i_;
        while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
        int decimals = 0;
        if (i_ < s_.size() && s_[i_] == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1])) {
            ++i_;
            while (i_ < s_.size() && isDigit(s_[i_])) ++i_, ++decimals;
        } else if (i_ < s_.size() && s_[i_] == '.' && !isDotWordAt(i_)) {
            ++i_;  // "12." is 12
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            size_t k = i_ + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            if (k < s_.size() && isDigit(s_[k])) {
                i_ = k;
                while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
            }
        }
        if (i_ < s_.size() && identStart(static_cast<unsigned char>(s_[i_])))
            syntaxError("unexpected character after a number", i_);
        std::string text(s_.substr(start, i_ - start));
        t.kind = Tok::Number;
        t.value = Value::number(std::strtod(text.c_str(), nullptr), 0, decimals);
        return t;
    }

    bool isDotWordAt(size_t k) {
        size_t save = i_;
        Tok kind;
        bool r = dotWord(k, kind);
        i_ = save;
        return r;
    }

    // {^yyyy-mm-dd[ hh:mm[:ss]]}, {} and {//} for the empty date, or
    // {dd/mm/yyyy} read as SET DATE FRENCH does.
    Token& dateLiteral(Token& t) {
        size_t start = i_;
        size_t end = s_.find('}', i_);
        if (end == std::string_view::npos) syntaxError("unterminated date", start);
        std::string body(s_.substr(i_ + 1, end - i_ - 1));
        i_ = end + 1;
        t.kind = Tok::Date;
        std::string bare;
        for (char c : body)
            if (c != ' ') bare += c;
        if (bare.empty() || bare == "//" || bare == "--" || bare == "..") {
            t.value = Value::date(0);
            return t;
        }
        int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
        int n = 0;
        char sep1 = 0, sep2 = 0;
        if (body[0] == '^') {
            n = std::sscanf(body.c_str() + 1, "%d%c%d%c%d %d:%d:%d", &y, &sep1, &m, &sep2, &d, &hh,
                            &mi, &ss);
        } else {
            n = std::sscanf(body.c_str(), "%d%c%d%c%d %d:%d:%d", &d, &sep1, &m, &sep2, &y, &hh, &mi,
                            &ss);
            if (n >= 5 && y < 100) y += 1900;
        }
        if (n < 5 || !isValidYmd(y, m, d) || hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 ||
            ss > 59)
            syntaxError("invalid date", start);
        int32_t jd = julianFromYmd(y, m, d);
        t.value = n > 5 ? Value::dateTime(jd, ((hh * 60 + mi) * 60 + ss) * 1000) : Value::date(jd);
        return t;
    }

    Token& ident(Token& t) {
        size_t start = i_;
        while (i_ < s_.size() && identChar(static_cast<unsigned char>(s_[i_]))) ++i_;
        t.text = std::string(s_.substr(start, i_ - start));
        // alias.field, unless the point opens .AND. and its kin.
        if (i_ + 1 < s_.size() && s_[i_] == '.' &&
            identStart(static_cast<unsigned char>(s_[i_ + 1])) && !isDotWordAt(i_)) {
            size_t f = ++i_;
            while (i_ < s_.size() && identChar(static_cast<unsigned char>(s_[i_]))) ++i_;
            t.kind = Tok::Qualified;
            t.field = std::string(s_.substr(f, i_ - f));
            return t;
        }
        std::string up = upperAscii(t.text);
        t.kind = up == "AND"   ? Tok::And
                 : up == "OR"  ? Tok::Or
                 : up == "NOT" ? Tok::Not
                               : Tok::Ident;
        return t;
    }

    std::string_view s_;
    size_t i_ = 0;
};

// ----------------------------------------------------------------- parser

// Bounds that keep the recursion of parsing and evaluation well inside the
// stack whatever the stored text holds.
constexpr size_t kMaxExpressionLength = 8192;
constexpr int kMaxNesting = 200;

class Parser {
  public:
    explicit Parser(std::string_view s) : lex_(s) {
        if (s.size() > kMaxExpressionLength)
            syntaxError("expression too long", kMaxExpressionLength);
        advance();
    }

    NodePtr parse() {
        if (tok_.kind == Tok::End) syntaxError("empty expression", 0);
        NodePtr n = parseOr();
        if (tok_.kind != Tok::End)
            syntaxError("unexpected text", static_cast<size_t>(tok_.pos - 1));
        return n;
    }

  private:
    void advance() { tok_ = lex_.next(); }

    // One level of nesting (parenthesis, call, unary operator) for its scope.
    struct Nest {
        Parser& p;
        explicit Nest(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxNesting)
                syntaxError("expression nested too deeply", static_cast<size_t>(p.tok_.pos - 1));
        }
        ~Nest() { --p.depth_; }
    };

    [[noreturn]] void unexpected() {
        syntaxError(tok_.kind == Tok::End ? "unexpected end" : "unexpected symbol",
                    static_cast<size_t>(tok_.pos - 1));
    }

    NodePtr parseOr() {
        NodePtr l = parseAnd();
        while (tok_.kind == Tok::Or) {
            advance();
            l = std::make_unique<Logic>(false, std::move(l), parseAnd());
        }
        return l;
    }

    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (tok_.kind == Tok::And) {
            advance();
            l = std::make_unique<Logic>(true, std::move(l), parseNot());
        }
        return l;
    }

    NodePtr parseNot() {
        if (tok_.kind == Tok::Not) {
            Nest nest(*this);
            advance();
            return std::make_unique<Not>(parseNot());
        }
        return parseCompare();
    }

    NodePtr parseCompare() {
        NodePtr l = parseAdd();
        for (;;) {
            Op op;
            switch (tok_.kind) {
                case Tok::Eq:
                    op = Op::Eq;
                    break;
                case Tok::ExactEq:
                    op = Op::ExactEq;
                    break;
                case Tok::Ne:
                    op = Op::Ne;
                    break;
                case Tok::Lt:
                    op = Op::Lt;
                    break;
                case Tok::Le:
                    op = Op::Le;
                    break;
                case Tok::Gt:
                    op = Op::Gt;
                    break;
                case Tok::Ge:
                    op = Op::Ge;
                    break;
                case Tok::Dollar:
                    op = Op::Contains;
                    break;
                default:
                    return l;
            }
            advance();
            l = std::make_unique<Binary>(op, std::move(l), parseAdd());
        }
    }

    NodePtr parseAdd() {
        NodePtr l = parseMul();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Sub;
            advance();
            l = std::make_unique<Binary>(op, std::move(l), parseMul());
        }
        return l;
    }

    // * / and % share one level, left to right.
    NodePtr parseMul() {
        NodePtr l = parsePow();
        while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
            Op op = tok_.kind == Tok::Star ? Op::Mul : tok_.kind == Tok::Slash ? Op::Div : Op::Mod;
            advance();
            l = std::make_unique<Binary>(op, std::move(l), parsePow());
        }
        return l;
    }

    NodePtr parsePow() {
        NodePtr l = parseUnary();
        while (tok_.kind == Tok::Power) {
            advance();
            l = std::make_unique<Binary>(Op::Pow, std::move(l), parseUnary());
        }
        return l;
    }

    NodePtr parseUnary() {
        if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
            bool minus = tok_.kind == Tok::Minus;
            Nest nest(*this);
            advance();
            return std::make_unique<Negate>(parseUnary(), minus);
        }
        return parsePrimary();
    }

    NodePtr parsePrimary() {
        Token t = tok_;
        switch (t.kind) {
            case Tok::Number:
            case Tok::String:
            case Tok::Date:
                advance();
                return std::make_unique<Literal>(t.value);
            case Tok::True:
                advance();
                return std::make_unique<Literal>(Value::logical(true));
            case Tok::False:
                advance();
                return std::make_unique<Literal>(Value::logical(false));
            case Tok::Null:
                advance();
                return std::make_unique<Literal>(Value());
            case Tok::LParen: {
                Nest nest(*this);
                advance();
                NodePtr n = parseOr();
                if (tok_.kind != Tok::RParen) unexpected();
                advance();
                return n;
            }
            case Tok::Qualified:
                advance();
                if (tok_.kind == Tok::LParen) unexpected();
                return std::make_unique<NameRef>(t.text, t.field);
            case Tok::Ident:
                advance();
                if (tok_.kind == Tok::LParen) return call(t);
                if (tok_.kind == Tok::Arrow) {
                    advance();
                    if (tok_.kind != Tok::Ident) unexpected();
                    Token f = tok_;
                    advance();
                    return std::make_unique<NameRef>(t.text, f.text);
                }
                return std::make_unique<NameRef>(std::string(), t.text);
            default:
                unexpected();
        }
    }

    NodePtr call(const Token& name) {
        Nest nest(*this);
        advance();  // (
        std::vector<NodePtr> args;
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                args.push_back(parseOr());
                if (tok_.kind == Tok::Comma) {
                    advance();
                    continue;
                }
                if (tok_.kind != Tok::RParen) unexpected();
                break;
            }
        }
        advance();  // )
        std::string up = upperAscii(name.text);
        if (up == "IIF") {
            if (args.size() != 3) invalidArgument("IIF");
            return std::make_unique<Iif>(std::move(args[0]), std::move(args[1]),
                                         std::move(args[2]));
        }
        auto f = FunctionRegistry::instance().find(up);
        if (!f) throw Error(kUnknownFunction, "Function '" + up + "' does not exist.");
        int n = static_cast<int>(args.size());
        if (n < f->minArgs) throw Error(kInvalidArgument, "Too few arguments (" + up + ").");
        if (f->maxArgs >= 0 && n > f->maxArgs)
            throw Error(kInvalidArgument, "Too many arguments (" + up + ").");
        return std::make_unique<Call>(std::move(f), std::move(args));
    }

    Lexer lex_;
    Token tok_;
    int depth_ = 0;
};

}  // namespace

// ------------------------------------------------------------ expressions

Expression Expression::compile(std::string_view text) {
    Expression e;
    e.text_ = std::string(text);
    e.root_ = Parser(text).parse();
    return e;
}

Value Expression::evaluate(const Context& ctx) const {
    if (!root_) throw SyntaxError("Syntax error at position 1: empty expression.", 1);
    EvalState st{ctx};
    return root_->eval(st);
}

bool Expression::isTrue(const Context& ctx) const {
    Value v = evaluate(ctx);
    if (v.isNull()) return false;
    if (v.type() != Type::Logical) typeMismatch();
    return v.boolean();
}

const Expression& ExpressionCache::get(std::string_view text) {
    std::string key(text);
    auto it = map_.find(key);
    if (it != map_.end()) return it->second;
    Expression e = Expression::compile(text);
    return map_.emplace(std::move(key), std::move(e)).first->second;
}

ExpressionCache& expressionCache() {
    static ExpressionCache cache;
    return cache;
}

Value evaluate(std::string_view text, const Context& ctx) {
    return expressionCache().get(text).evaluate(ctx);
}

}  // namespace xbase
