// Saved-variables files (.mem) of the management packages, read only for
// the named values the linking needs. Layout of the run-time's SAVE TO:
// per variable a 32-byte header (name of up to 10 characters NUL-padded
// in bytes 0-10, type letter with the high bit set in byte 11, length in
// bytes 16-17 little-endian for texts, decimals in byte 17 for numbers),
// then the value: texts with their terminating NUL, numbers and dates as
// 8-byte doubles, logicals as one byte. A name longer than 10 characters
// leaves bytes 0-10 empty and follows the header as a 2-byte length and
// the name. The file ends with 0x1A.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace zd {

class MemVariables {
  public:
    // Names compared without regard to case.
    std::optional<xbase::Value> value(std::string_view name) const;
    // The text value of that name; nullopt when absent or not a text.
    std::optional<std::string> text(std::string_view name) const;
    size_t size() const { return values_.size(); }
    // Every value, by upper-case name.
    const std::map<std::string, xbase::Value>& all() const { return values_; }

    void set(std::string_view name, xbase::Value v);

  private:
    std::map<std::string, xbase::Value> values_;  // upper-case names
};

// Reads a file given as a host path. A missing or unreadable file gives no
// value; a damaged or unknown part ends the reading and keeps the values
// read before it, so a default stays in force rather than a wrong value.
MemVariables readMemHost(const std::string& hostPath);
// The same for a Windows-form path (drive map of platform/winpath).
MemVariables readMem(std::string_view windowsPath);

}  // namespace zd
