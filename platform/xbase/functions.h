// The functions an expression may call, by upper-case name. The built-in set
// is registered on first use; callers may add their own.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xbase/expr.h"
#include "platform/xbase/value.h"

namespace xbase {

using NativeFunction = std::function<Value(const Context&, std::span<const Value>)>;

struct FunctionInfo {
    std::string name;  // upper case
    int minArgs = 0;
    int maxArgs = 0;  // -1: no limit
    // When true a null argument gives a null result of type nullType
    // (Type::Null: the type of that argument) without calling fn.
    bool nullPropagates = true;
    Type nullType = Type::Null;
    NativeFunction fn;
};

class FunctionRegistry {
  public:
    static FunctionRegistry& instance();

    // Adds or replaces; expressions compiled before keep the function they
    // were compiled with.
    void add(FunctionInfo info);
    // nullptr when the name is not registered (any letter case).
    std::shared_ptr<const FunctionInfo> find(std::string_view name) const;

  private:
    FunctionRegistry();
    std::unordered_map<std::string, std::shared_ptr<const FunctionInfo>> map_;
};

// Error 11, "Function argument value, type, or count is invalid."
[[noreturn]] void invalidArgument(std::string_view function);

}  // namespace xbase
