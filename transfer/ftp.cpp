#include "transfer/ftp.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/data/globals.h"
#include "platform/ftp/remotepath.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"

namespace zd {

using plat::ftp::Error;
using plat::ftp::ErrorCode;
using plat::text::cp;

namespace {

std::mutex gWindowMutex;
std::shared_ptr<AttenteMiseAJour> gWindow;

std::shared_ptr<AttenteMiseAJour> window() {
    std::lock_guard<std::mutex> lock(gWindowMutex);
    return gWindow;
}

// Handles look like WinINet's: small non-zero numbers, unique in the process.
uint32_t newHandle() {
    static std::atomic<uint32_t> next{0x00CC0004u};
    uint32_t h = next.fetch_add(4);
    return h ? h : next.fetch_add(4);
}

// Seconds of the txftp_timeout setting: its leading digits; nothing usable
// gives the documented default, so no call can wait for ever.
int timeoutSeconds() {
    const std::string& s = globals().gctxftp_timeout;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000) v = v * 10 + (s[i++] - '0');
    return v > 0 ? int(v) : 60;
}

std::optional<std::string> hostPath(std::string_view windowsPath) {
    if (windowsPath.empty()) return std::nullopt;
    return plat::winpath::mapper().tryToHost(windowsPath);
}

Error local(std::string detail) {
    return Error{ErrorCode::LocalFile, 0, 0, std::move(detail)};
}

// FILETIME ticks (100 ns since 1601-01-01, universal time) of a listed time.
uint64_t fileTime(const plat::ftp::Entry& e) {
    if (e.year < 1601 || !xbase::isValidYmd(e.year, e.month, e.day)) return 0;
    const int64_t days =
        xbase::julianFromYmd(e.year, e.month, e.day) - xbase::julianFromYmd(1601, 1, 1);
    const int64_t secs = days * 86400 + e.hour * 3600 + e.minute * 60 + e.second;
    return uint64_t(secs) * 10000000ull;
}

void putLe(std::string& buf, size_t at, uint64_t v, int count) {
    for (int i = 0; i < count; ++i) buf[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}

// The WinINet find record of one entry (layout of WIN32_FIND_DATA).
std::string findRecord(const plat::ftp::Entry& e) {
    std::string rec(ftp::kFindRecordSize, '\0');
    putLe(rec, 0, e.folder ? 16 : 0, 4);
    const uint64_t ft = fileTime(e);
    putLe(rec, 4, ft, 8);
    putLe(rec, 12, ft, 8);
    putLe(rec, 20, ft, 8);
    putLe(rec, 28, e.size >> 32, 4);
    putLe(rec, 32, e.size & 0xffffffffu, 4);
    const size_t n = std::min<size_t>(e.name.size(), 259);
    std::memcpy(rec.data() + 44, e.name.data(), n);
    return rec;
}

// FileTimeToSystemTime: a 16-byte SYSTEMTIME, zero when the time is out of
// range.
std::string systemTime(uint64_t ticks) {
    std::string st(16, '\0');
    if (ticks >= 0x8000000000000000ull) return st;
    const uint64_t secs = ticks / 10000000ull;
    const int32_t jd = int32_t(secs / 86400) + xbase::julianFromYmd(1601, 1, 1);
    const uint64_t rest = secs % 86400;
    int y = 0, m = 0, d = 0;
    xbase::ymdFromJulian(jd, y, m, d);
    putLe(st, 0, uint64_t(y), 2);
    putLe(st, 2, uint64_t(m), 2);
    putLe(st, 4, uint64_t((jd + 1) % 7), 2);  // day of week, Sunday 0
    putLe(st, 6, uint64_t(d), 2);
    putLe(st, 8, rest / 3600, 2);
    putLe(st, 10, (rest / 60) % 60, 2);
    putLe(st, 12, rest % 60, 2);
    putLe(st, 14, (ticks / 10000ull) % 1000, 2);
    return st;
}

class Spool {
  public:
    Spool() : f_(std::tmpfile()) {}
    ~Spool() {
        if (f_) std::fclose(f_);
    }
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    FILE* get() const { return f_; }

  private:
    FILE* f_;
};

}  // namespace

std::shared_ptr<AttenteMiseAJour> setAttenteMiseAJour(std::shared_ptr<AttenteMiseAJour> w) {
    std::lock_guard<std::mutex> lock(gWindowMutex);
    std::swap(gWindow, w);
    return w;
}

// A remote file opened by ouvrirfichier. Its bytes pass through a local
// spool file: a read handle holds the whole download, a write handle sends
// its spool when it is closed.
struct ftp::Stream {
    std::string path;
    bool write = false;
    Spool spool;
};

ftp::ftp() {
    Init();
}

ftp::~ftp() {
    Destroy();
}

void ftp::Init() {
    mOpen_ = 0;
    mConnect_ = 0;
    session_.reset();
    cwd_ = "/";
    folderLost_ = false;
    streams_.clear();
}

void ftp::Destroy() {
    // Open write handles are dropped unsent, as closing the connection
    // under an unfinished upload would leave it.
    streams_.clear();
    if (session_) session_->close();
    session_.reset();
    mConnect_ = 0;
    mOpen_ = 0;
}

bool ftp::check(const Error& e) {
    lastError_ = e;
    if (!e.ok() && firstError_.ok()) {
        firstError_ = e;
        firstInTransfer_ = session_ && session_->transferStarted();
    }
    return e.ok();
}

namespace {

std::string enFrancais(const Error& e, bool pendantTransfert, int secondes) {
    if (e.ok()) return {};
    // Servers mostly answer in UTF-8; the log is cp1252.
    if (!e.replyText.empty()) return plat::text::fromUtf8(e.replyText);
    const std::string s = std::to_string(secondes) + " s.";
    switch (e.code) {
        case ErrorCode::Timeout:
            return pendantTransfert ? cp("transfert bloqué, rien n'a bougé en ") + s
                                    : cp("pas de réponse du serveur en ") + s;
        case ErrorCode::ConnectFailed:
            return e.curl == CURLE_COULDNT_RESOLVE_HOST ? std::string("serveur introuvable.")
                                                        : cp("connexion refusée par le serveur.");
        case ErrorCode::LoginDenied:
            return cp("identifiant ou mot de passe refusé.");
        case ErrorCode::Transfer:
            return e.curl == CURLE_WEIRD_SERVER_REPLY || e.curl == CURLE_FTP_WEIRD_PASV_REPLY ||
                           e.curl == CURLE_FTP_WEIRD_227_FORMAT
                       ? cp("réponse incompréhensible du serveur.")
                       : cp("connexion coupée par le serveur.");
        case ErrorCode::LocalFile:
            return std::string("fichier local absent ou illisible.");
        case ErrorCode::NoSuchFolder:
            return cp("dossier distant refusé.");
        case ErrorCode::Refused:
            return cp("commande refusée par le serveur.");
        case ErrorCode::InvalidSite:
            return std::string("adresse du serveur invalide.");
        case ErrorCode::InvalidName:
            return cp("caractère ou mode FTP non admis.");
        case ErrorCode::NotConnected:
            return cp("non connecté au serveur.");
        case ErrorCode::Busy:
            return cp("un fichier distant est déjà ouvert.");
        case ErrorCode::None:
            break;
    }
    return {};
}

}  // namespace

std::string ftp::cause() const {
    return enFrancais(firstError_, firstInTransfer_, timeout_);
}

std::string ftp::causeNettoyage() const {
    return nettoyage_ == Nettoyage::NonSupprime ? enFrancais(erreurNettoyage_, false, timeout_)
                                                : std::string();
}

void ftp::nettoyer(const std::string& path) {
    // The data connection opened: the server may hold part of the file
    // under its final name.
    Error e = session_->removeFile(path);
    // A connection that broke gets one fresh try; a server that said no, or
    // let the time-out pass, would only make the user wait again.
    if (!e.ok() && e.replyText.empty() && e.code != ErrorCode::Timeout) {
        session_->close();
        e = session_->connect();
        if (e.ok()) e = session_->removeFile(path);
    }
    erreurNettoyage_ = e;
    nettoyage_ = e.ok() ? Nettoyage::Supprime : Nettoyage::NonSupprime;
}

bool ftp::connexion(std::string_view host, std::string_view user, std::string_view password,
                    std::string_view mode) {
    Destroy();
    lastError_ = {};
    firstError_ = {};
    firstInTransfer_ = false;
    nettoyage_ = Nettoyage::Aucun;
    erreurNettoyage_ = {};
    timeout_ = timeoutSeconds();
    mOpen_ = newHandle();
    plat::ftp::Mode m;
    if (mode == "P") {
        m = plat::ftp::Mode::Passive;
    } else if (mode.find_first_not_of(' ') == std::string_view::npos || mode == "A") {
        m = plat::ftp::Mode::Active;
    } else {
        mOpen_ = 0;
        return check(Error{ErrorCode::InvalidName, 0, 0, "unknown FTP mode"});
    }
    plat::ftp::Options o;
    o.site = std::string(host);
    o.user = std::string(user);
    o.password = plat::ftp::SecureString(password);
    o.mode = m;
    o.timeoutSeconds = timeout_;
    auto s = std::make_unique<plat::ftp::Session>(std::move(o));
    if (!check(s->connect())) {
        mOpen_ = 0;
        return false;
    }
    session_ = std::move(s);
    cwd_ = session_->entryPath();
    folderLost_ = false;
    mConnect_ = newHandle();
    return true;
}

std::optional<std::string> ftp::remote(std::string_view name) {
    if (!session_) {
        check(Error{ErrorCode::NotConnected, 0, 0, "not connected"});
        return std::nullopt;
    }
    if (!plat::ftp::safeText(name)) {
        check(Error{ErrorCode::InvalidName, 0, 0, "control character in remote name"});
        return std::nullopt;
    }
    const bool absolute = !name.empty() && name.front() == '/';
    if (folderLost_ && !absolute) {
        check(Error{ErrorCode::NoSuchFolder, 0, 0, "the last change of folder failed"});
        return std::nullopt;
    }
    return plat::ftp::resolvePath(cwd_, name);
}

std::string ftp::repertoirecourant() {
    // The 250-character buffer holds 249 characters and the final NUL.
    if (!session_ || cwd_.size() > 249) return "";
    return cwd_;
}

bool ftp::changerepertoire(std::string_view folder) {
    if (!session_ || !plat::ftp::safeText(folder) || folder.empty())
        return check(
            Error{session_ ? ErrorCode::InvalidName : ErrorCode::NotConnected, 0, 0, "bad folder"});
    const std::string abs = plat::ftp::resolvePath(cwd_, folder);
    if (!check(session_->checkFolder(abs))) {
        folderLost_ = true;
        return false;
    }
    cwd_ = abs;
    folderLost_ = false;
    return true;
}

bool ftp::envoyerfichier(std::string_view localPath, std::string_view remoteName) {
    auto path = remote(remoteName);
    if (!path || remoteName.empty())
        return path ? check(Error{ErrorCode::InvalidName, 0, 0, "empty remote name"}) : false;
    auto host = hostPath(localPath);
    if (!host) return check(local("local path cannot be mapped"));
    nettoyage_ = Nettoyage::Aucun;
    if (check(session_->putFile(*host, *path))) return true;
    if (session_->transferStarted()) nettoyer(*path);
    return false;
}

bool ftp::prendrefichier(std::string_view remoteName, std::string_view localPath) {
    auto path = remote(remoteName);
    if (!path) return false;
    auto host = hostPath(localPath);
    if (!host) return check(local("local path cannot be mapped"));
    struct stat st {};
    if (lstat(host->c_str(), &st) == 0) return check(local("local file exists"));
    // Into a temporary file beside the target; linked to its name only when
    // complete, and never over a file that appeared meanwhile.
    std::string tmpl = *host + ".XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return check(local("cannot create the local file"));
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    Error e = session_->get(*path, [fd](const char* data, size_t n) {
        while (n > 0) {
            ssize_t w = ::write(fd, data, n);
            if (w <= 0) return false;
            data += w;
            n -= size_t(w);
        }
        return true;
    });
    bool ok = e.ok() && ::fsync(fd) == 0;
    ::close(fd);
    if (ok && ::link(tmpl.c_str(), host->c_str()) != 0) {
        e = local("local file exists");
        ok = false;
    }
    ::unlink(tmpl.c_str());
    return check(ok ? Error{} : (e.ok() ? local("local write failed") : e));
}

ftp::Stream* ftp::stream(uint32_t handle) {
    auto it = streams_.find(handle);
    return it == streams_.end() ? nullptr : it->second.get();
}

uint32_t ftp::ouvrirfichier(std::string_view remoteName, bool write) {
    auto path = remote(remoteName);
    if (!path) return 0;
    if (!streams_.empty()) {
        check(Error{ErrorCode::Busy, 0, 0, "a remote file is already open"});
        return 0;
    }
    auto s = std::make_unique<Stream>();
    s->path = *path;
    s->write = write;
    if (!s->spool.get()) {
        check(local("no spool file"));
        return 0;
    }
    if (!write) {
        FILE* f = s->spool.get();
        Error e = session_->get(
            *path, [f](const char* data, size_t n) { return std::fwrite(data, 1, n, f) == n; });
        if (!check(e)) return 0;
        std::rewind(f);
    }
    const uint32_t h = newHandle();
    streams_[h] = std::move(s);
    return h;
}

bool ftp::InternetReadFile(uint32_t handle, char* buffer, size_t toRead, size_t& read) {
    read = 0;
    Stream* s = stream(handle);
    if (!s || s->write) return false;
    read = std::fread(buffer, 1, toRead, s->spool.get());
    return !std::ferror(s->spool.get());
}

bool ftp::InternetWriteFile(uint32_t handle, const char* data, size_t toWrite, size_t& written) {
    written = 0;
    Stream* s = stream(handle);
    if (!s || !s->write) return false;
    written = std::fwrite(data, 1, toWrite, s->spool.get());
    return written == toWrite || written > 0;
}

bool ftp::InternetCloseHandle(uint32_t handle) {
    auto it = streams_.find(handle);
    if (it == streams_.end()) return false;
    std::unique_ptr<Stream> s = std::move(it->second);
    streams_.erase(it);
    if (!s->write) return true;
    FILE* f = s->spool.get();
    if (std::fflush(f) != 0) return check(local("spool write failed"));
    std::rewind(f);
    nettoyage_ = Nettoyage::Aucun;
    if (check(session_->put(s->path, [f](char* buf, size_t n) -> size_t {
            size_t got = std::fread(buf, 1, n, f);
            if (got == 0 && std::ferror(f)) return SIZE_MAX;
            return got;
        })))
        return true;
    if (session_->transferStarted()) nettoyer(s->path);
    return false;
}

bool ftp::misjour_ftp_vers_local(std::string_view remoteName, std::string_view localPath,
                                 uint32_t fd_ftp, int64_t taillefic) {
    // The download goes to a temporary file that replaces the old one only
    // when complete: a broken download leaves the previous copy intact.
    auto host = hostPath(localPath);
    std::string tmpl = host ? *host + ".XXXXXX" : std::string();
    int fd = host ? mkstemp(tmpl.data()) : -1;
    if (fd < 0) {
        plat::ui::messageBox(cp("Impossible d'ouvrir ou de créer le fichier de sortie"));
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    auto w = window();
    if (w)
        w->ouvrir(cp("Réception du fichier ") + std::string(remoteName) + cp(" vers ") +
                  std::string(localPath));
    bool failed = false;
    int64_t total = 0;
    std::string buf(kBlockSize, '\0');
    while (!failed) {
        size_t got = 0;
        if (!InternetReadFile(fd_ftp, buf.data(), buf.size(), got)) {
            failed = true;
            break;
        }
        if (got == 0) break;
        total += int64_t(got);
        if (w) w->Echelle(total, taillefic);
        ssize_t put = ::write(fd, buf.data(), got);
        if (put < 0 || size_t(put) < got) {
            plat::ui::messageBox("local Write error", int(plat::ui::Icon::Stop), "ftp");
            failed = true;
        }
    }
    if (w) w->fermer();
    if (!failed && ::fsync(fd) != 0) failed = true;
    ::close(fd);
    if (!failed && std::rename(tmpl.c_str(), host->c_str()) != 0) failed = true;
    if (failed) ::unlink(tmpl.c_str());
    return !failed;
}

bool ftp::misjour_ftp_vers_web(std::string_view remoteName, std::string_view localPath,
                               uint32_t fd_ftp) {
    auto host = hostPath(localPath);
    struct stat st {};
    const bool measured = host && ::stat(host->c_str(), &st) == 0;
    if (measured && st.st_size == 0) plat::ui::boxes().notice(cp("Ce fichier est vide!"), 2000);
    FILE* f = host ? std::fopen(host->c_str(), "rb") : nullptr;
    if (!f) return false;
    const int64_t size = measured ? int64_t(st.st_size) : 0;
    auto w = window();
    if (w)
        w->ouvrir(cp("Envoi du fichier ") + std::string(localPath) + cp(" vers ") +
                  std::string(remoteName));
    bool failed = false;
    int64_t total = 0;
    std::string buf(kBlockSize, '\0');
    while (!failed) {
        size_t got = std::fread(buf.data(), 1, buf.size(), f);
        if (got == 0) {
            failed = std::ferror(f) != 0;
            break;
        }
        size_t written = 0;
        if (!InternetWriteFile(fd_ftp, buf.data(), got, written)) {
            failed = true;
            break;
        }
        if (written < got) {
            plat::ui::messageBox("remote Write error", int(plat::ui::Icon::Stop), "ftp");
            failed = true;
            break;
        }
        total += int64_t(written);
        if (w) w->Echelle(total, size);
    }
    if (w) w->fermer();
    // With the spool, closing the handle is what sends the file.
    if (fd_ftp != 0 && !InternetCloseHandle(fd_ftp)) failed = true;
    std::fclose(f);
    return !failed;
}

int64_t ftp::taillefichier(std::string_view remoteName) {
    auto path = remote(remoteName);
    if (!path) return -1;
    auto r = session_->size(*path);
    if (!check(r.error)) return -1;
    return int64_t(uint64_t(r.value) & 0xffffffffu);
}

bool ftp::estfichier(std::string_view remoteName) {
    auto path = remote(remoteName);
    if (!path) return false;
    return check(session_->size(*path).error);
}

bool ftp::creerrepertoire(std::string_view folder) {
    auto path = remote(folder);
    return path && !folder.empty() && check(session_->makeFolder(*path));
}

bool ftp::supprimerfichier(std::string_view remoteName) {
    auto path = remote(remoteName);
    return path && !remoteName.empty() && check(session_->removeFile(*path));
}

bool ftp::supprimerrepertoire(std::string_view folder) {
    auto path = remote(folder);
    return path && !folder.empty() && check(session_->removeFolder(*path));
}

bool ftp::renommerfichier(std::string_view oldName, std::string_view newName) {
    auto from = remote(oldName);
    if (!from) return false;
    auto to = remote(newName);
    return to && !oldName.empty() && !newName.empty() && check(session_->rename(*from, *to));
}

int ftp::fichiers2array(std::string_view mask, std::vector<LigneFichier>& table) {
    auto path = remote(mask.empty() ? std::string_view("*") : mask);
    if (!path) return 0;
    // The last part of the mask is the pattern, the rest the folder.
    std::string folder, pattern;
    const bool endsWithSlash = !mask.empty() && mask.back() == '/';
    if (endsWithSlash) {
        folder = *path;
        pattern = "*";
    } else {
        plat::ftp::splitPath(*path, folder, pattern);
    }
    auto r = session_->list(folder);
    if (!check(r.error)) return 0;
    std::vector<LigneFichier> rows;
    for (const auto& e : r.value) {
        if (!plat::ftp::wildcardMatch(pattern, e.name)) continue;
        const std::string rec = findRecord(e);
        std::string name = rec.substr(44, 250);
        name = name.substr(0, name.find('\0'));
        name.erase(0, name.find_first_not_of(' ') == std::string::npos
                          ? name.size()
                          : name.find_first_not_of(' '));
        LigneFichier row;
        row[0] = xbase::Value::text(name);
        row[1] = xbase::Value::number(buf2num(rec, 32, 4), 10, 0);
        row[2] = ftime2dtime(std::string_view(rec).substr(20, 8));
        row[3] = xbase::Value::number(buf2num(rec, 0, 4), 10, 0);
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return 0;
    table = std::move(rows);
    return int(table.size());
}

int32_t ftp::buf2num(std::string_view bytes, size_t offset, int count) {
    uint32_t v = 0;
    for (int i = 1; i <= count; ++i) {
        const size_t at = offset + size_t(i) - 1;
        const uint32_t b = at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0;
        v += b << (8 * (i - 1));
    }
    return static_cast<int32_t>(v);
}

xbase::Value ftp::ftime2dtime(std::string_view filetime) {
    uint64_t ticks = 0;
    for (size_t i = 0; i < 8 && i < filetime.size(); ++i)
        ticks |= uint64_t(static_cast<unsigned char>(filetime[i])) << (8 * i);
    const std::string st = systemTime(ticks);
    const int y = buf2num(st, 0, 2), m = buf2num(st, 2, 2), d = buf2num(st, 6, 2);
    const int hh = buf2num(st, 8, 2), mi = buf2num(st, 10, 2), ss = buf2num(st, 12, 2);
    if (!xbase::isValidYmd(y, m, d)) return xbase::Value::dateTime(0, 0);
    return xbase::Value::dateTime(xbase::julianFromYmd(y, m, d), ((hh * 60 + mi) * 60 + ss) * 1000);
}

}  // namespace zd
