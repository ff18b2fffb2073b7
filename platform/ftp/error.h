// Outcome of an FTP operation: a value, never an exception. It carries the
// kind of failure, the server's last reply code and libcurl's code, so the
// caller can tell a refused upload from a dead server.
#pragma once

#include <string>

namespace plat::ftp {

enum class ErrorCode {
    None = 0,
    InvalidName,    // CR, LF or NUL in a path, user or password: nothing sent
    InvalidSite,    // host not a plain name or address, or bad port
    NotConnected,   // operation on a session that is not logged in
    ConnectFailed,  // host unknown or connection refused
    LoginDenied,    // user or password refused
    Timeout,        // the server stopped answering within the time-out
    NoSuchFolder,   // a change of folder was refused
    Refused,        // the server refused the command (550 and the like)
    LocalFile,      // the local file could not be read or written
    Busy,           // a remote file is already open on this connection
    Transfer,       // the transfer broke off or the server answered nonsense
};

// Short English name of a code, for logs and test messages.
const char* codeName(ErrorCode code);

struct Error {
    Error() = default;
    Error(ErrorCode c, long r, int cu, std::string d, std::string text = {})
        : code(c), reply(r), curl(cu), detail(std::move(d)), replyText(std::move(text)) {}

    ErrorCode code = ErrorCode::None;
    long reply = 0;      // last FTP reply code, 0 when none came
    int curl = 0;        // CURLcode, 0 when curl was not involved
    std::string detail;  // curl's own message or ours; never holds a password
    // The server's refusal as it wrote it ("530 Login incorrect."), blanks
    // and control characters tidied; empty when no 4xx/5xx reply came.
    std::string replyText;

    bool ok() const { return code == ErrorCode::None; }
    std::string describe() const;
};

template <typename T>
struct Result {
    T value{};
    Error error;
    bool ok() const { return error.ok(); }
};

}  // namespace plat::ftp
