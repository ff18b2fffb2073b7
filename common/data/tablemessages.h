// The hosting product's MESSAGE table: file MESSAGE of the program folder
// grepprg, order "message" on the code, the text in msglib.
#pragma once

#include "common/data/messages.h"

namespace zd {

class TableMessages : public SourceMessages {
  public:
    // Opens the table in a work area of its own, seeks the code exactly and
    // closes that area again; the caller's selection is kept. A table that
    // cannot be opened counts as a missing code. Trailing blanks of the
    // field are padding, not text.
    std::optional<std::string> msglib(std::string_view code) override;
};

}  // namespace zd
