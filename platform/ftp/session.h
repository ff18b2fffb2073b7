// One FTP connection to one server with one account, on a libcurl easy
// handle that the session owns (move-only). The handle keeps its control
// connection between calls, so one login serves every operation.
//
// Remote paths given to the session are absolute, or relative to the folder
// the login started in. Credentials go to libcurl as options, never inside a
// URL, and the protocol trace shows "PASS ****".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftp/error.h"
#include "platform/secret/securestring.h"

namespace plat::ftp {

// Passwords are held in the same wiping string as the sealed account secrets.
using plat::secret::SecureString;

enum class Mode { Active, Passive };

struct Site {
    std::string host;  // name or address, IPv6 without brackets
    int port = 21;
};

// "host", "host:port", "[v6]" or "[v6]:port". Anything that could change
// the URL (user part, path, blanks, control characters) is refused.
Result<Site> parseSite(std::string_view site);

struct Options {
    std::string site;  // as parseSite reads it
    std::string user;
    SecureString password;
    Mode mode = Mode::Active;
    // Limit in seconds for the connection, for each reply and for a data
    // connection that moves nothing; never for a transfer that makes
    // progress. Never unlimited.
    int timeoutSeconds = 60;
};

struct Entry {
    std::string name;
    uint64_t size = 0;
    bool folder = false;
    // Last write time as the server gives it (universal time); year 0 when
    // the listing had none.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Session {
  public:
    explicit Session(Options options);
    ~Session();
    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects and logs in; reads the login folder.
    Error connect();
    bool connected() const { return connected_; }
    // Absolute login folder, "/" when the server did not tell.
    const std::string& entryPath() const { return entry_; }
    // Closes the control connection (QUIT). Safe to call twice.
    void close() noexcept;

    // Succeeds when the server accepts a change into the folder.
    Error checkFolder(std::string_view path);
    // With parents, missing levels above are created first.
    Error makeFolder(std::string_view path, bool parents = false);
    Error removeFolder(std::string_view path);
    Error removeFile(std::string_view path);
    Error rename(std::string_view from, std::string_view to);

    // Binary uploads and downloads.
    Error putFile(const std::string& localHostPath, std::string_view path);
    // reader fills the buffer and returns the count, 0 at the end, or
    // SIZE_MAX when the source failed. With expectedSize, a source that
    // gave another count fails the upload (a file that changed meanwhile).
    Error put(std::string_view path, const std::function<size_t(char*, size_t)>& reader,
              int64_t expectedSize = -1);
    // sink returns false to abort (local write failure).
    Error get(std::string_view path, const std::function<bool(const char*, size_t)>& sink);

    // Whether the last put or get reached its data phase (the server
    // accepted the transfer): a failed upload may then have left part of
    // the file on the server.
    bool transferStarted() const;

    Result<int64_t> size(std::string_view path);
    // Entries of a folder, without "." and "..".
    Result<std::vector<Entry>> list(std::string_view folder);

    // Receives the protocol dialogue (commands, replies, curl's notes) with
    // the password masked; empty function to stop.
    void setTrace(std::function<void(std::string_view)> trace);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    bool connected_ = false;
    std::string entry_ = "/";
};

// Called now and then, on the calling thread, while a session waits on its
// server (connection, replies, data), so that a program running its
// transfer on the interface thread can let its windows paint meanwhile.
// Empty: nothing. Returns the previous one.
std::function<void()> setWaitHook(std::function<void()> hook);

}  // namespace plat::ftp
