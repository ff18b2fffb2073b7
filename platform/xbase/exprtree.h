// The compiled form of an expression: a tree of nodes that the parser
// builds and Expression evaluates. For the engine's own files only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/expr.h"
#include "platform/xbase/functions.h"

namespace xbase::detail {

struct EvalState {
    const Context& ctx;
};

class Node {
  public:
    virtual ~Node() = default;
    virtual Value eval(EvalState& st) const = 0;
};

using NodePtr = std::unique_ptr<Node>;

enum class Op { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contains };

NodePtr makeLiteral(Value v);
// A field of an alias (empty: the current area), else a variable.
NodePtr makeName(std::string alias, std::string name);
NodePtr makeBinary(Op op, NodePtr l, NodePtr r);
NodePtr makeNegate(NodePtr e, bool minus);  // unary minus, or plus (a number check)
NodePtr makeLogic(bool isAnd, NodePtr l, NodePtr r);
NodePtr makeNot(NodePtr e);
NodePtr makeIif(NodePtr c, NodePtr a, NodePtr b);
NodePtr makeCall(std::shared_ptr<const FunctionInfo> f, std::vector<NodePtr> args);

}  // namespace xbase::detail
