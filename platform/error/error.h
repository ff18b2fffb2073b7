// The one error base of the platform layers: a number the error handler
// shows, the file concerned and the OS error (errno), so that the handler
// maps a single type whatever layer raised it.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace plat {

// Number of a failure that has none of the run-time's own (user-defined
// error).
inline constexpr int kUnnumbered = 1098;

// Numbers that more than one layer gives, as the run-time spells them.
inline constexpr int kFileNotFound = 1;
inline constexpr int kInvalidPath = 202;
inline constexpr int kCannotWrite = 1105;

class Error : public std::runtime_error {
  public:
    Error(int number, const std::string& message, std::string file = {}, int osError = 0)
        : std::runtime_error(message), number_(number), file_(std::move(file)), osError_(osError) {}

    int number() const { return number_; }
    // Host path or name of the file concerned; empty when none is.
    const std::string& file() const { return file_; }
    // errno when the OS refused, 0 otherwise.
    int osError() const { return osError_; }

  private:
    int number_;
    std::string file_;
    int osError_;
};

}  // namespace plat
