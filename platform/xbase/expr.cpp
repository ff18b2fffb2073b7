#include "platform/xbase/expr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/xbase/exprtree.h"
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

namespace {

using detail::EvalState;
using detail::Node;
using detail::NodePtr;
using detail::Op;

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

}  // namespace

namespace detail {

NodePtr makeLiteral(Value v) {
    return std::make_unique<Literal>(std::move(v));
}
NodePtr makeName(std::string alias, std::string name) {
    return std::make_unique<NameRef>(std::move(alias), std::move(name));
}
NodePtr makeBinary(Op op, NodePtr l, NodePtr r) {
    return std::make_unique<Binary>(op, std::move(l), std::move(r));
}
NodePtr makeNegate(NodePtr e, bool minus) {
    return std::make_unique<Negate>(std::move(e), minus);
}
NodePtr makeLogic(bool isAnd, NodePtr l, NodePtr r) {
    return std::make_unique<Logic>(isAnd, std::move(l), std::move(r));
}
NodePtr makeNot(NodePtr e) {
    return std::make_unique<Not>(std::move(e));
}
NodePtr makeIif(NodePtr c, NodePtr a, NodePtr b) {
    return std::make_unique<Iif>(std::move(c), std::move(a), std::move(b));
}
NodePtr makeCall(std::shared_ptr<const FunctionInfo> f, std::vector<NodePtr> args) {
    return std::make_unique<Call>(std::move(f), std::move(args));
}

}  // namespace detail

// ------------------------------------------------------------ expressions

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
