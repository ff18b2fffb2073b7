// The settings decoder: a shared library, found in a folder under a fixed
// file name, exporting
//   int encrypt(const char* key, const char* input, int size, char* output)
//   int decrypt(const char* key, const char* input, int size, char* output)
// that fill a blank-filled output buffer of size bytes. Which algorithm runs
// is the library's: replacing the file replaces the cipher.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/error/error.h"

namespace plat::decoder {

inline constexpr int kBufferSize = 512;

// Numbered 1098; file() is the library.
class Error : public plat::Error {
  public:
    explicit Error(const std::string& message, std::string library = {})
        : plat::Error(kUnnumbered, message, std::move(library)) {}
};

enum class Direction { Encrypt, Decrypt };

// Loads the library at path (kept loaded for the run) and calls the
// function with key and input; returns the output buffer cut at its first
// NUL, without leading and trailing blanks. Throws Error when the library
// or the function cannot be loaded.
std::string call(const std::string& libraryPath, Direction direction, std::string_view key,
                 std::string_view input);

}  // namespace plat::decoder
