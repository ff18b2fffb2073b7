// Typed errors of the xBase layer, numbered like the run-time's.
#pragma once

#include <string>
#include <utility>

#include "platform/error/error.h"

namespace xbase {

// Error numbers that callers test.
enum ErrorNumber : int {
    kFileNotFound = 1,
    kFileExists = 7,
    kAliasNotFound = 13,
    kNotATable = 15,  // damaged or not a table
    kRecordOutOfRange = 5,
    kVariableNotFound = 12,
    kFunctionSyntax = 10,  // syntax error
    kTypeMismatch = 9,
    kFieldNotFound = 12,  // the run-time reports a missing field as a missing variable
    kNoTableInUse = 52,
    kIndexMismatch = 114,
    kTagNotFound = 1683,
    kUniqueViolation = 1884,
    kFileInUse = 1705,
    kRecordInUse = 109,
    kFileInUseByOther = 108,
    kInvalidPath = 202,
    kUnknownFunction =
        1,  // "File does not exist" is what the run-time says for an unknown procedure
    kNumericOverflow = 39,
    kAliasInUse = 24,
    kMemoFileMissing = 41,
    kMemoCorrupt = 1190,
    kCannotWrite = 1105,
    kInvalidArgument = 11,
    kFileInUseHere = 3,        // the file is already open in another work area
    kExclusiveRequired = 110,  // zap, pack and structure changes
    kReadOnly = 111,           // cannot write to a read-only file
    kFieldExists = 1806,       // adding a field whose name is taken
    kNullNotAllowed = 1581,    // null into a field that does not accept it
    kInvalidAreaNumber = 17,   // work area outside 1..32767
};

class Error : public plat::Error {
  public:
    Error(int number, const std::string& message, std::string file = {}, int osError = 0,
          bool canRetry = false)
        : plat::Error(number, message, std::move(file), osError), canRetry_(canRetry) {}

    bool canRetry() const { return canRetry_; }

  private:
    bool canRetry_;
};

}  // namespace xbase
