// The xBase expression language of stored data: rubric source expressions,
// index keys and FOR conditions, filters. An expression is compiled once into
// a tree and evaluated against a context for each row; nothing here runs
// commands or macro text.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/value.h"

namespace xbase {

// Numbers of the errors that only expressions raise (the others are in
// error.h).
enum ExprErrorNumber : int {
    kDivisionByZero = 1307,
    kInvalidDate = 2034,
    kStringTooLong = 1903,
};

// What an expression sees of the session: work areas by alias, the current
// area, variables and the clock. Names arrive as written; lookups are
// case-insensitive.
class Context {
  public:
    virtual ~Context();
    // The cursor open under this alias, nullptr when there is none.
    virtual const Cursor* cursor(std::string_view alias) const = 0;
    // The cursor of the current work area, nullptr when it is empty.
    virtual const Cursor* currentCursor() const = 0;
    // A variable's value, nullopt when it does not exist.
    virtual std::optional<Value> variable(std::string_view name) const = 0;
    // Now, as a date-time value (DATE(), TIME(), DATETIME()). The default
    // reads the local clock.
    virtual Value now() const;
};

// A context made of maps, for tests and for callers that gather their own
// areas: aliases to cursors (not owned), a current alias, variables, and a
// clock that can be fixed.
class SimpleContext : public Context {
  public:
    void setCursor(std::string_view alias, const Cursor* c);
    void setCurrent(std::string_view alias);  // empty: no current area
    void setVariable(std::string_view name, Value v);
    void removeVariable(std::string_view name);
    void setNow(Value dateTime) { now_ = std::move(dateTime); }

    const Cursor* cursor(std::string_view alias) const override;
    const Cursor* currentCursor() const override;
    std::optional<Value> variable(std::string_view name) const override;
    Value now() const override;

  private:
    std::map<std::string, const Cursor*> cursors_;
    std::map<std::string, Value> variables_;
    std::string current_;
    std::optional<Value> now_;
};

// A syntax error, with the 1-based position of the offending character in
// the expression text.
class SyntaxError : public Error {
  public:
    SyntaxError(std::string message, int position)
        : Error(kFunctionSyntax, std::move(message)), position_(position) {}
    int position() const { return position_; }

  private:
    int position_;
};

namespace detail {
class Node;
}

// A compiled expression: cheap to copy, reusable across rows and contexts.
class Expression {
  public:
    Expression() = default;
    // Parses the text; throws SyntaxError (10), Error kUnknownFunction for a
    // function that is not registered, kInvalidArgument for a wrong count.
    static Expression compile(std::string_view text);

    Value evaluate(const Context& ctx) const;
    // For filters and FOR conditions: .T. is true, .F. and null are false,
    // any other type is a type mismatch.
    bool isTrue(const Context& ctx) const;

    const std::string& text() const { return text_; }
    bool valid() const { return root_ != nullptr; }

  private:
    std::string text_;
    std::shared_ptr<const detail::Node> root_;
};

// Compiled expressions by source text, so that stored text read for every
// row is parsed once per run.
class ExpressionCache {
  public:
    const Expression& get(std::string_view text);
    void clear() { map_.clear(); }
    size_t size() const { return map_.size(); }

  private:
    std::unordered_map<std::string, Expression> map_;
};

// The run's cache.
ExpressionCache& expressionCache();

// Compiles through the run's cache and evaluates.
Value evaluate(std::string_view text, const Context& ctx);

}  // namespace xbase
