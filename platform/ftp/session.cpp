#include "platform/ftp/session.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ftp/listing.h"
#include "platform/ftp/remotepath.h"

namespace plat::ftp {

namespace {

std::once_flag gGlobalInit;

std::function<void()>& waitHook() {
    static std::function<void()> hook;
    return hook;
}

int waitCb(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    if (auto& hook = waitHook()) hook();
    return 0;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool hostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

Error fail(ErrorCode code, std::string detail) {
    return Error{code, 0, 0, std::move(detail)};
}

struct SlistOwner {
    curl_slist* list = nullptr;
    ~SlistOwner() { curl_slist_free_all(list); }
    void add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

}  // namespace

Result<Site> parseSite(std::string_view text) {
    Result<Site> r;
    std::string_view host = text, port;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos) {
            r.error = fail(ErrorCode::InvalidSite, "unclosed '[' in site");
            return r;
        }
        host = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                r.error = fail(ErrorCode::InvalidSite, "text after ']' in site");
                return r;
            }
            port = rest.substr(1);
            if (port.empty()) {
                r.error = fail(ErrorCode::InvalidSite, "empty port");
                return r;
            }
        }
        for (char c : host)
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) {
                r.error = fail(ErrorCode::InvalidSite, "bad character in IPv6 address");
                return r;
            }
    } else {
        size_t colon = text.rfind(':');
        if (colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty()) {
                r.error = fail(ErrorCode::InvalidSite, "empty port");
                return r;
            }
        }
        for (char c : host)
            if (!hostChar(c)) {
                r.error = fail(ErrorCode::InvalidSite, "bad character in host name");
                return r;
            }
    }
    if (host.empty()) {
        r.error = fail(ErrorCode::InvalidSite, "empty host name");
        return r;
    }
    r.value.host = std::string(host);
    if (!port.empty()) {
        if (!allDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
            std::stoi(std::string(port)) > 65535) {
            r.error = fail(ErrorCode::InvalidSite, "bad port");
            return r;
        }
        r.value.port = std::stoi(std::string(port));
    }
    return r;
}

struct Session::Impl {
    CURL* h = nullptr;
    Options opt;
    Site site;
    std::string base;  // "ftp://host:port"
    char err[CURL_ERROR_SIZE] = {};
    std::function<void(std::string_view)> trace;
    std::vector<std::string> replies;  // reply lines of the last operation
    bool started = false;              // the last operation reached its data phase
    // Sockets curl asked for, with the address each is for: the connection
    // itself is made here, so that the time-out bounds it alone and not the
    // whole login dialogue that libcurl counts as connecting.
    std::map<curl_socket_t, curl_sockaddr> addresses;
    curl_socket_t dataFd = CURL_SOCKET_BAD;  // data connection of the operation
    int connectErrno = 0;                    // why our last connection failed
    bool stalled = false;                    // the server stopped taking data
    // Watch of the data phase: bytes moved so far and when they last moved;
    // it ends with the upload's last byte (the final reply has its own
    // limit).
    int64_t moved = -1;
    std::chrono::steady_clock::time_point lastMove;
    bool ended = false;

    long seconds() const { return opt.timeoutSeconds > 0 ? opt.timeoutSeconds : 60; }

    static curl_socket_t openCb(void* user, curlsocktype, curl_sockaddr* a) {
        auto* self = static_cast<Impl*>(user);
        curl_socket_t fd = ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
        if (fd != CURL_SOCKET_BAD) self->addresses[fd] = *a;
        return fd;
    }

    static int sockoptCb(void* user, curl_socket_t fd, curlsocktype purpose) {
        auto* self = static_cast<Impl*>(user);
        if (purpose == CURLSOCKTYPE_ACCEPT) {  // active mode: the server came
            self->dataFd = fd;
            return CURL_SOCKOPT_OK;
        }
        auto it = self->addresses.find(fd);
        if (it == self->addresses.end()) return CURL_SOCKOPT_OK;
        const curl_sockaddr a = it->second;
        self->addresses.erase(it);
        const int err = self->connectWithin(fd, a);
        if (err != 0) {
            self->connectErrno = err;
            return CURL_SOCKOPT_ERROR;
        }
        if (self->isData(a)) self->dataFd = fd;
        return CURL_SOCKOPT_ALREADY_CONNECTED;
    }

    bool isData(const curl_sockaddr& a) const {
        int port = 0;
        if (a.family == AF_INET)
            port = ntohs(reinterpret_cast<const sockaddr_in*>(&a.addr)->sin_port);
        else if (a.family == AF_INET6)
            port = ntohs(reinterpret_cast<const sockaddr_in6*>(&a.addr)->sin6_port);
        return port != site.port;
    }

    // 0, or the errno of a connection refused or not made within the limit.
    int connectWithin(curl_socket_t fd, const curl_sockaddr& a) const {
        const int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int err = 0;
        if (::connect(fd, &a.addr, a.addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                int n;
                do n = ::poll(&p, 1, int(seconds() * 1000));
                while (n < 0 && errno == EINTR);
                if (n == 0) {
                    err = ETIMEDOUT;
                } else {
                    socklen_t len = sizeof err;
                    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                }
            }
        }
        fcntl(fd, F_SETFL, flags);
        return err;
    }

    struct ReaderBox {
        const std::function<size_t(char*, size_t)>* reader;
        Impl* impl;
        uint64_t total = 0;
    };

    static size_t readCb(char* buf, size_t size, size_t n, void* user) {
        auto* box = static_cast<ReaderBox*>(user);
        box->impl->started = true;
        size_t got = (*box->reader)(buf, size * n);
        if (got == std::numeric_limits<size_t>::max()) return CURL_READFUNC_ABORT;
        if (got == 0) {
            if (!box->impl->drain()) return CURL_READFUNC_ABORT;
            box->impl->ended = true;
        }
        box->total += got;
        return got;
    }

    // libcurl's own low-speed check averages over several seconds, so a
    // data connection that stops after a burst would fail seconds late;
    // this one counts from the last byte that moved.
    static int progressCb(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        auto* self = static_cast<Impl*>(user);
        if (!self->started || self->ended) return 0;
        const auto now = std::chrono::steady_clock::now();
        if (int64_t(dlnow + ulnow) != self->moved) {
            self->moved = int64_t(dlnow + ulnow);
            self->lastMove = now;
        } else if (now - self->lastMove >= std::chrono::seconds(self->seconds())) {
            self->stalled = true;
            return 1;
        }
        return 0;
    }

    // At the end of an upload, waits while the server still takes what the
    // system holds for it: libcurl then waits for the final reply with the
    // time-out, which a slow link would otherwise spend draining buffers.
    // False when nothing moved for the time-out.
    bool drain() {
        if (dataFd == CURL_SOCKET_BAD) return true;
        using clock = std::chrono::steady_clock;
        int last = -1;
        int pause = 1;
        auto since = clock::now();
        for (;;) {
            // A connection the server reset or closed holds its count for
            // ever: libcurl finds out what happened.
            tcp_info info{};
            socklen_t len = sizeof info;
            if (getsockopt(dataFd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 ||
                info.tcpi_state != TCP_ESTABLISHED)
                return true;
            int queued = 0;
            if (ioctl(dataFd, SIOCOUTQ, &queued) != 0 || queued <= 0) return true;
            if (queued != last) {
                last = queued;
                since = clock::now();
            } else if (clock::now() - since >= std::chrono::seconds(seconds())) {
                stalled = true;
                return false;
            }
            // Short waits first: on a fast link the queue is gone at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            pause = std::min(pause * 2, 20);
        }
    }

    ~Impl() {
        if (h) curl_easy_cleanup(h);
    }

    static int debugCb(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (!self->trace) return 0;
        std::string_view text(data, size);
        switch (type) {
            case CURLINFO_HEADER_OUT:
                if (text.size() >= 5 &&
                    (text.substr(0, 5) == "PASS " || text.substr(0, 5) == "pass "))
                    text = "PASS ****\r\n";
                self->trace(std::string("> ").append(text));
                break;
            case CURLINFO_HEADER_IN:
                self->trace(std::string("< ").append(text));
                break;
            case CURLINFO_TEXT:
                self->trace(std::string("* ").append(text));
                break;
            default:
                break;
        }
        return 0;
    }

    static size_t headerCb(char* data, size_t size, size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        std::string line(data, size * n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // 125 or 150: the server opens the data transfer.
        if (line.size() >= 4 && line[0] == '1' &&
            std::isdigit(static_cast<unsigned char>(line[1])) &&
            std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ')
            self->started = true;
        self->replies.push_back(std::move(line));
        return size * n;
    }

    // Escaped URL of an absolute path; a folder URL ends with '/'.
    std::string url(const std::string& absPath, bool folder) const {
        std::string u = base + "/%2F";
        size_t i = 1;
        while (i < absPath.size()) {
            size_t j = absPath.find('/', i);
            if (j == std::string::npos) j = absPath.size();
            char* e = curl_easy_escape(h, absPath.data() + i, int(j - i));
            u += e;
            curl_free(e);
            if (j < absPath.size()) u += '/';
            i = j + 1;
        }
        if (folder && u.back() != '/') u += '/';
        return u;
    }

    void prepare(const std::string& u) {
        curl_easy_reset(h);
        replies.clear();
        started = false;
        addresses.clear();
        moved = -1;
        ended = false;
        dataFd = CURL_SOCKET_BAD;
        connectErrno = 0;
        stalled = false;
        err[0] = 0;
        const long t = seconds();
        curl_easy_setopt(h, CURLOPT_URL, u.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(h, CURLOPT_USERNAME, opt.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, opt.password.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, err);
        // Each connection is bounded in sockoptCb and each reply here; the
        // connect phase of libcurl (greeting, USER, PASS, PWD) only gets an
        // outer guard.
        curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Impl::openCb);
        curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &Impl::sockoptCb);
        curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, t * 6);
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, t);
        curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, t * 1000L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, t);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::progressCb);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        if (opt.mode == Mode::Active) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
        if (waitHook()) {
            curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &waitCb);
            curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        }
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::headerCb);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
        if (trace) {
            curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Impl::debugCb);
            curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
            curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        }
    }

    Error perform() {
        CURLcode rc = curl_easy_perform(h);
        Error e;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &e.reply);
        if (rc == CURLE_OK) return Error{ErrorCode::None, e.reply, 0, {}};
        e.replyText = lastRefusal();
        e.curl = int(rc);
        e.detail = err[0] ? std::string(err) : std::string(curl_easy_strerror(rc));
        if (connectErrno != 0 && (rc == CURLE_ABORTED_BY_CALLBACK || rc == CURLE_COULDNT_CONNECT)) {
            // Our own connection failed: refused, or no answer in time.
            e.detail = std::string("connect: ") + std::strerror(connectErrno);
            if (connectErrno == ETIMEDOUT) {
                e.code = ErrorCode::Timeout;
                e.curl = CURLE_OPERATION_TIMEDOUT;
            } else {
                e.code = ErrorCode::ConnectFailed;
                e.curl = CURLE_COULDNT_CONNECT;
            }
            return e;
        }
        if (stalled && rc == CURLE_ABORTED_BY_CALLBACK) {
            e.code = ErrorCode::Timeout;
            e.curl = CURLE_OPERATION_TIMEDOUT;
            e.detail = "the server stopped taking data";
            return e;
        }
        switch (rc) {
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT:
                e.code = ErrorCode::ConnectFailed;
                break;
            case CURLE_LOGIN_DENIED:
                e.code = ErrorCode::LoginDenied;
                break;
            case CURLE_OPERATION_TIMEDOUT:
            case CURLE_FTP_ACCEPT_TIMEOUT:
                e.code = ErrorCode::Timeout;
                break;
            case CURLE_REMOTE_ACCESS_DENIED:
                e.code = ErrorCode::NoSuchFolder;
                break;
            case CURLE_FTP_COULDNT_RETR_FILE:
            case CURLE_QUOTE_ERROR:
            case CURLE_UPLOAD_FAILED:
            case CURLE_REMOTE_FILE_NOT_FOUND:
                e.code = ErrorCode::Refused;
                break;
            case CURLE_WRITE_ERROR:
            case CURLE_READ_ERROR:
            case CURLE_ABORTED_BY_CALLBACK:
                e.code = ErrorCode::LocalFile;
                break;
            default:
                e.code = ErrorCode::Transfer;
                break;
        }
        return e;
    }

    // Last 4xx or 5xx reply line of the operation, printable and trimmed.
    std::string lastRefusal() const {
        for (auto it = replies.rbegin(); it != replies.rend(); ++it) {
            const std::string& l = *it;
            if (l.size() < 4 || (l[0] != '4' && l[0] != '5') ||
                !std::isdigit(static_cast<unsigned char>(l[1])) ||
                !std::isdigit(static_cast<unsigned char>(l[2])) || (l[3] != ' ' && l[3] != '-'))
                continue;
            std::string out;
            for (char c : l.substr(0, 200)) {
                const unsigned char u = static_cast<unsigned char>(c);
                if (u < 0x20 || u == 0x7f) c = ' ';
                if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
                out += c;
            }
            while (!out.empty() && out.back() == ' ') out.pop_back();
            if (out.size() > 3 && out[3] == '-') out[3] = ' ';
            return out;
        }
        return {};
    }

    Error quote(const std::vector<std::string>& commands) {
        SlistOwner list;
        for (const auto& c : commands) list.add(c);
        prepare(base + "/");
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_QUOTE, list.list);
        return perform();
    }
};

Session::Session(Options options) : d_(std::make_unique<Impl>()) {
    std::call_once(gGlobalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    d_->opt = std::move(options);
}

Session::~Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

Error Session::connect() {
    if (!safeText(d_->opt.user) || !safeText(d_->opt.password.view()))
        return fail(ErrorCode::InvalidName, "control character in user or password");
    auto site = parseSite(d_->opt.site);
    if (!site.ok()) return site.error;
    d_->site = site.value;
    const bool v6 = d_->site.host.find(':') != std::string::npos;
    d_->base = "ftp://" + (v6 ? "[" + d_->site.host + "]" : d_->site.host) + ":" +
               std::to_string(d_->site.port);
    if (!d_->h) d_->h = curl_easy_init();
    if (!d_->h) return fail(ErrorCode::Transfer, "no curl handle");
    d_->prepare(d_->base + "/");
    curl_easy_setopt(d_->h, CURLOPT_NOBODY, 1L);
    Error e = d_->perform();
    if (!e.ok()) {
        connected_ = false;
        return e;
    }
    const char* entry = nullptr;
    curl_easy_getinfo(d_->h, CURLINFO_FTP_ENTRY_PATH, &entry);
    entry_ = (entry && entry[0] == '/') ? resolvePath("/", entry) : "/";
    connected_ = true;
    return e;
}

void Session::close() noexcept {
    if (d_ && d_->h) {
        curl_easy_cleanup(d_->h);  // sends QUIT on a live connection
        d_->h = nullptr;
    }
    connected_ = false;
}

namespace {

// Common checks of an operation: logged in, and paths that cannot end a
// command early.
Error precheck(bool connected, std::initializer_list<std::string_view> paths) {
    for (auto p : paths)
        if (!safeText(p)) return fail(ErrorCode::InvalidName, "control character in remote name");
    if (!connected) return fail(ErrorCode::NotConnected, "not connected");
    return {};
}

}  // namespace

Error Session::checkFolder(std::string_view path) {
    if (Error e = precheck(connected_, {path}); !e.ok()) return e;
    d_->prepare(d_->url(resolvePath(entry_, path), true));
    curl_easy_setopt(d_->h, CURLOPT_NOBODY, 1L);
    return d_->perform();
}

Error Session::makeFolder(std::string_view path, bool parents) {
    if (Error e = precheck(connected_, {path}); !e.ok()) return e;
    const std::string abs = resolvePath(entry_, path);
    if (!parents) return d_->quote({"MKD " + abs});
    // "*" lets a level that already exists pass; the check at the end tells
    // whether the whole path is there.
    std::vector<std::string> commands;
    for (size_t k = abs.find('/', 1);; k = abs.find('/', k + 1)) {
        commands.push_back("*MKD " + abs.substr(0, k));
        if (k == std::string::npos) break;
    }
    if (abs != "/") {
        if (Error e = d_->quote(commands); !e.ok()) return e;
    }
    return checkFolder(abs);
}

Error Session::removeFolder(std::string_view path) {
    if (Error e = precheck(connected_, {path}); !e.ok()) return e;
    return d_->quote({"RMD " + resolvePath(entry_, path)});
}

Error Session::removeFile(std::string_view path) {
    if (Error e = precheck(connected_, {path}); !e.ok()) return e;
    return d_->quote({"DELE " + resolvePath(entry_, path)});
}

Error Session::rename(std::string_view from, std::string_view to) {
    if (Error e = precheck(connected_, {from, to}); !e.ok()) return e;
    return d_->quote({"RNFR " + resolvePath(entry_, from), "RNTO " + resolvePath(entry_, to)});
}

Error Session::putFile(const std::string& localHostPath, std::string_view path) {
    if (Error e = precheck(connected_, {path}); !e.ok()) return e;
    FILE* f = std::fopen(localHostPath.c_str(), "rb");
    if (!f) return fail(ErrorCode::LocalFile, "cannot open local file " + localHostPath);
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return fail(ErrorCode::LocalFile, "not a regular file: " + localHostPath);
    }
    Error e = put(
        path,
        [f](char* buf, size_t n) -> size_t {
            size_t got = std::fread(buf, 1, n, f);
            if (got == 0 && std::ferror(f)) return std::numeric_limits<size_t>::max();
            return got;
        },
        int64_t(st.st_size));
    std::fclose(f);
    return e;
}

namespace {

struct SinkBox {
    const std::function<bool(const char*, size_t)>* sink;
    bool* started;
};

size_t writeCb(char* data, size_t size, size_t n, void* user) {
    auto* box = static_cast<SinkBox*>(user);
    *box->started = true;
    return (*box->sink)(data, size * n) ? size * n : 0;
}

size_t collectCb(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

}  // namespace

Error Session::put(std::string_view path, const std::function<size_t(char*, size_t)>& reader,
                   int64_t expectedSize) {
    if (Error e = precheck(connected_, {path}); !e.ok()) return e;
    Impl::ReaderBox box{&reader, d_.get()};
    d_->prepare(d_->url(resolvePath(entry_, path), false));
    curl_easy_setopt(d_->h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d_->h, CURLOPT_READFUNCTION, &Impl::readCb);
    curl_easy_setopt(d_->h, CURLOPT_READDATA, &box);
    // No size for libcurl: it would stop calling the reader after the last
    // byte, and the end of the file is where drain() waits for the server.
    Error e = d_->perform();
    if (e.ok() && expectedSize >= 0 && box.total != uint64_t(expectedSize))
        return fail(ErrorCode::LocalFile, "the local file changed during the upload");
    return e;
}

Error Session::get(std::string_view path, const std::function<bool(const char*, size_t)>& sink) {
    if (Error e = precheck(connected_, {path}); !e.ok()) return e;
    d_->started = false;
    SinkBox box{&sink, &d_->started};
    d_->prepare(d_->url(resolvePath(entry_, path), false));
    curl_easy_setopt(d_->h, CURLOPT_WRITEFUNCTION, &writeCb);
    curl_easy_setopt(d_->h, CURLOPT_WRITEDATA, &box);
    return d_->perform();
}

Result<int64_t> Session::size(std::string_view path) {
    Result<int64_t> r;
    r.value = -1;
    if (Error e = precheck(connected_, {path}); !e.ok()) {
        r.error = e;
        return r;
    }
    // Binary type first: some servers refuse SIZE in ASCII mode.
    r.error = d_->quote({"TYPE I", "SIZE " + resolvePath(entry_, path)});
    if (!r.ok()) return r;
    for (auto it = d_->replies.rbegin(); it != d_->replies.rend(); ++it) {
        if (it->size() > 4 && it->compare(0, 4, "213 ") == 0) {
            try {
                r.value = std::stoll(it->substr(4));
                return r;
            } catch (const std::exception&) {
                break;
            }
        }
    }
    r.value = -1;
    r.error = fail(ErrorCode::Transfer, "no size in the server's reply");
    return r;
}

Result<std::vector<Entry>> Session::list(std::string_view folder) {
    Result<std::vector<Entry>> r;
    if (Error e = precheck(connected_, {folder}); !e.ok()) {
        r.error = e;
        return r;
    }
    const std::string u = d_->url(resolvePath(entry_, folder), true);
    std::string body;
    d_->prepare(u);
    curl_easy_setopt(d_->h, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(d_->h, CURLOPT_WRITEFUNCTION, &collectCb);
    curl_easy_setopt(d_->h, CURLOPT_WRITEDATA, &body);
    r.error = d_->perform();
    if (r.ok()) {
        r.value = parseMlsd(body);
        return r;
    }
    // Servers without MLSD answer 500/502: fall back on a Unix-style LIST.
    if (r.error.reply < 500 || r.error.reply > 502) return r;
    body.clear();
    d_->prepare(u);
    curl_easy_setopt(d_->h, CURLOPT_WRITEFUNCTION, &collectCb);
    curl_easy_setopt(d_->h, CURLOPT_WRITEDATA, &body);
    r.error = d_->perform();
    if (r.ok()) r.value = parseList(body);
    return r;
}

bool Session::transferStarted() const {
    return d_ && d_->started;
}

void Session::setTrace(std::function<void(std::string_view)> trace) {
    d_->trace = std::move(trace);
}

std::function<void()> setWaitHook(std::function<void()> hook) {
    auto previous = std::move(waitHook());
    waitHook() = std::move(hook);
    return previous;
}

}  // namespace plat::ftp
