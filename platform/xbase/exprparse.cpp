// The expression language's text: the lexer and the parser that turn it
// into the tree the evaluator runs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/xbase/expr.h"
#include "platform/xbase/exprtree.h"
#include "platform/xbase/functions.h"
#include "platform/xbase/names.h"

namespace xbase {

namespace {

using namespace detail;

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
            l = makeLogic(false, std::move(l), parseAnd());
        }
        return l;
    }

    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (tok_.kind == Tok::And) {
            advance();
            l = makeLogic(true, std::move(l), parseNot());
        }
        return l;
    }

    NodePtr parseNot() {
        if (tok_.kind == Tok::Not) {
            Nest nest(*this);
            advance();
            return makeNot(parseNot());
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
            l = makeBinary(op, std::move(l), parseAdd());
        }
    }

    NodePtr parseAdd() {
        NodePtr l = parseMul();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Sub;
            advance();
            l = makeBinary(op, std::move(l), parseMul());
        }
        return l;
    }

    // * / and % share one level, left to right.
    NodePtr parseMul() {
        NodePtr l = parsePow();
        while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
            Op op = tok_.kind == Tok::Star ? Op::Mul : tok_.kind == Tok::Slash ? Op::Div : Op::Mod;
            advance();
            l = makeBinary(op, std::move(l), parsePow());
        }
        return l;
    }

    NodePtr parsePow() {
        NodePtr l = parseUnary();
        while (tok_.kind == Tok::Power) {
            advance();
            l = makeBinary(Op::Pow, std::move(l), parseUnary());
        }
        return l;
    }

    NodePtr parseUnary() {
        if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
            bool minus = tok_.kind == Tok::Minus;
            Nest nest(*this);
            advance();
            return makeNegate(parseUnary(), minus);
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
                return makeLiteral(t.value);
            case Tok::True:
                advance();
                return makeLiteral(Value::logical(true));
            case Tok::False:
                advance();
                return makeLiteral(Value::logical(false));
            case Tok::Null:
                advance();
                return makeLiteral(Value());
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
                return makeName(t.text, t.field);
            case Tok::Ident:
                advance();
                if (tok_.kind == Tok::LParen) return call(t);
                if (tok_.kind == Tok::Arrow) {
                    advance();
                    if (tok_.kind != Tok::Ident) unexpected();
                    Token f = tok_;
                    advance();
                    return makeName(t.text, f.text);
                }
                return makeName(std::string(), t.text);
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
            return makeIif(std::move(args[0]), std::move(args[1]),
                                         std::move(args[2]));
        }
        auto f = FunctionRegistry::instance().find(up);
        if (!f) throw Error(kUnknownFunction, "Function '" + up + "' does not exist.");
        int n = static_cast<int>(args.size());
        if (n < f->minArgs) throw Error(kInvalidArgument, "Too few arguments (" + up + ").");
        if (f->maxArgs >= 0 && n > f->maxArgs)
            throw Error(kInvalidArgument, "Too many arguments (" + up + ").");
        return makeCall(std::move(f), std::move(args));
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

}  // namespace xbase
