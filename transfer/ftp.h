// The product line's FTP client: one object, one connection to one server
// with one account. It keeps the calls and results of the WinINet class it
// replaces (true/false, "", 0, -1; no exception for a server refusal), on
// top of plat::ftp.
//
// Differences that protect the transfer: the txftp_timeout setting bounds
// the connection, each reply and a data connection that moves nothing, so
// no call waits for ever on a silent server while a slow but live upload
// runs to its end; after a refused change of folder, names relative to the
// current folder are refused until a change succeeds, so a file is never
// put in the login folder by mistake; an upload that fails once the server
// took its data connection is deleted from the server, so no truncated
// file is left for the portal to import; downloads never replace a local
// file until the whole file has arrived.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftp/session.h"
#include "platform/xbase/value.h"

namespace zd {

// The outside progress window of the streamed copies: opened with one text,
// told the bytes done after each block, closed at the end.
class AttenteMiseAJour {
  public:
    virtual ~AttenteMiseAJour() = default;
    virtual void ouvrir(const std::string& texte) = 0;
    virtual void Echelle(int64_t fait, int64_t attendu) = 0;
    virtual void fermer() = 0;
};

// Installs the progress window (nullptr: none) and returns the previous one.
std::shared_ptr<AttenteMiseAJour> setAttenteMiseAJour(std::shared_ptr<AttenteMiseAJour> window);

// One row of fichiers2array: name, size, last write time, attributes.
using LigneFichier = std::array<xbase::Value, 4>;

class ftp {
  public:
    static constexpr uint32_t INTERNET_INVALID_PORT_NUMBER = 0;
    static constexpr uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;
    static constexpr uint32_t INTERNET_SERVICE_FTP = 1;
    static constexpr uint32_t FTP_TRANSFER_TYPE_ASCII = 1;
    static constexpr uint32_t FTP_TRANSFER_TYPE_BINARY = 2;
    static constexpr uint32_t INTERNET_FLAG_NEED_FILE = 16;
    static constexpr uint32_t GENERIC_READ = 0x80000000u;
    static constexpr uint32_t GENERIC_WRITE = 0x40000000u;
    static constexpr uint32_t INTERNET_FLAG_PASSIVE = 0x08000000u;

    static constexpr size_t kFindRecordSize = 320;
    static constexpr size_t kBlockSize = 32768;

    ftp();
    ~ftp();
    ftp(const ftp&) = delete;
    ftp& operator=(const ftp&) = delete;

    // mode: "A" or blank active, "P" passive; anything else fails at once.
    // host may carry a port ("host:2121"), else 21.
    bool connexion(std::string_view host, std::string_view user, std::string_view password,
                   std::string_view mode);
    std::string repertoirecourant();
    bool changerepertoire(std::string_view folder);
    // Local paths are Windows-form (mapped through platform/winpath).
    bool envoyerfichier(std::string_view localPath, std::string_view remoteName);
    // Fails, leaving the local file alone, when it already exists.
    bool prendrefichier(std::string_view remoteName, std::string_view localPath);
    // fd_ftp: a handle the caller opened for reading; taillefic: expected
    // size, for the progress window only. The handle stays open.
    bool misjour_ftp_vers_local(std::string_view remoteName, std::string_view localPath,
                                uint32_t fd_ftp, int64_t taillefic);
    // fd_ftp: a handle the caller opened for writing; closed here.
    bool misjour_ftp_vers_web(std::string_view remoteName, std::string_view localPath,
                              uint32_t fd_ftp);
    // 0 on failure; one open remote file per connection.
    uint32_t ouvrirfichier(std::string_view remoteName, bool write);
    // Low 32 bits of the size; -1 when the file cannot be opened.
    int64_t taillefichier(std::string_view remoteName);
    bool creerrepertoire(std::string_view folder);
    bool supprimerfichier(std::string_view remoteName);
    bool supprimerrepertoire(std::string_view folder);
    bool renommerfichier(std::string_view oldName, std::string_view newName);
    bool estfichier(std::string_view remoteName);
    // mask such as "/*.*"; the table is left as it was when nothing matches.
    int fichiers2array(std::string_view mask, std::vector<LigneFichier>& table);

    // Little-endian number of count bytes from the 0-based offset, with
    // 32-bit signed shifts.
    static int32_t buf2num(std::string_view bytes, size_t offset, int count);
    // Date-time of an 8-byte FILETIME, as the same calendar time (no shift
    // to local time).
    static xbase::Value ftime2dtime(std::string_view filetime);

    void Destroy();
    void Init();

    // The stream calls of a handle from ouvrirfichier.
    bool InternetReadFile(uint32_t handle, char* buffer, size_t toRead, size_t& read);
    bool InternetWriteFile(uint32_t handle, const char* data, size_t toWrite, size_t& written);
    bool InternetCloseHandle(uint32_t handle);

    uint32_t mOpen() const { return mOpen_; }
    uint32_t mConnect() const { return mConnect_; }
    // What the last failing call met, for logs (never holds the password).
    const plat::ftp::Error& derniereErreur() const { return lastError_; }
    // The first failure since connexion was called: what a later call met
    // ("not connected" after a refused login) never hides it.
    const plat::ftp::Error& premiereErreur() const { return firstError_; }
    // That first failure in French for the transfer log ("530 Login
    // incorrect.", "pas de réponse du serveur en 60 s."); "" when none.
    std::string cause() const;

    // What became of the remote file after the last failed upload.
    enum class Nettoyage { Aucun, Supprime, NonSupprime };
    Nettoyage nettoyage() const { return nettoyage_; }
    // Why the deletion failed, in French; "" when it did not.
    std::string causeNettoyage() const;

  private:
    struct Stream;

    // Absolute remote path of a name, or nullopt (and lastError_) when the
    // call must fail without sending anything.
    std::optional<std::string> remote(std::string_view name);
    bool check(const plat::ftp::Error& e);
    // After a failed upload: deletes what the server may hold of the file,
    // on a fresh connection when the first one is gone.
    void nettoyer(const std::string& path);
    Stream* stream(uint32_t handle);

    uint32_t mOpen_ = 0;
    uint32_t mConnect_ = 0;
    std::unique_ptr<plat::ftp::Session> session_;
    std::string cwd_ = "/";
    bool folderLost_ = false;
    plat::ftp::Error lastError_;
    plat::ftp::Error firstError_;
    bool firstInTransfer_ = false;
    Nettoyage nettoyage_ = Nettoyage::Aucun;
    plat::ftp::Error erreurNettoyage_;
    int timeout_ = 60;
    std::map<uint32_t, std::unique_ptr<Stream>> streams_;
};

}  // namespace zd
