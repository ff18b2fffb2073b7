// The transfer window ptransf2: the log box of a transfer run and the
// upload of one file per FTP connection. The logic lives here; the Qt
// window (ptransf2_fenetre.h) only shows it.
//
// Of the older dial-up layer only the phone-book lines at opening (on a
// system that reports "Windows NT") and the hang-up remain; the dial-up
// control is a stand-in that is never connected.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret/securestring.h"

namespace zd {

// The dial-up control as the window uses it: an entry name, a connection
// state (8192 connected), a phone book and a hang-up.
class ControleRas {
  public:
    static constexpr int kConnecte = 8192;
    static constexpr int kDeconnecte = 8193;
    virtual ~ControleRas() = default;
    virtual std::string entryName() const { return {}; }
    virtual int connectionState() const { return 0; }
    virtual void hangUp() {}
    virtual void setPhoneBook(const std::string& path) { phoneBook_ = path; }
    const std::string& phoneBook() const { return phoneBook_; }
    virtual int lastError() const { return 0; }

  private:
    std::string phoneBook_;
};

// What the window reads of the machine at opening.
struct Systeme {
    std::function<std::string()> nom;  // operating system's name
    // Value PathName of HKLM\Software\Microsoft\Ras\CurrentVersion; empty
    // when it cannot be read.
    std::function<std::string()> rasPathName;
    // Host path of sysroot.ini in the current folder.
    std::function<std::string()> sysrootIni;
    std::function<bool(const std::string&)> existe;  // Windows-form path
    static Systeme courant();
};

class Ptransf2 {
  public:
    explicit Ptransf2(Systeme systeme = Systeme::courant());
    virtual ~Ptransf2() = default;
    Ptransf2(const Ptransf2&) = delete;
    Ptransf2& operator=(const Ptransf2&) = delete;

    // The opening steps: the phone book on a "Windows NT" system.
    void ouvrir();

    // Appends text and CR LF to the log box and shows it at once.
    void info(std::string_view text);

    // One file through a new ftp object: connect with the gcbral_ftp*
    // globals (the password from the password source when one is set),
    // change folder, put localFolder + localName as remoteName. True when
    // the put succeeded. The start offset is accepted and not used. After
    // " Echec" come the first cause and, when the upload had begun, whether
    // the remote file was deleted (lignesEchec).
    bool FtpSendAsync(std::string_view remoteFolder, std::string_view remoteName,
                      std::string_view localFolder, std::string_view localName, double startOffset);

    void rasdisconnect();

    // The lines that followed the last " Echec" (why the upload failed,
    // what became of the remote file); empty after an upload that went.
    const std::vector<std::string>& lignesEchec() const { return lignesEchec_; }

    // The clear password for one upload, asked for at each connection so
    // that it lives only while that upload runs.
    void setSourcePasse(std::function<plat::secret::SecureString()> source) {
        sourcePasse_ = std::move(source);
    }

    const std::string& EdtInfo() const { return edtInfo_; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    ControleRas& OleRAS() { return *ras_; }
    void setOleRAS(std::unique_ptr<ControleRas> ras) { ras_ = std::move(ras); }

    // Shown and closed by the driver; the Qt window follows these.
    virtual void show() { visible_ = true; }
    virtual void close() { visible_ = false; }
    bool visible() const { return visible_; }

    bool mlEchec = false;
    long mnError = 0;
    long mnErrorRAS = 0;
    long mnErrorFTP = 0;
    std::string mcErrorMethod;
    long mnErrorLine = 0;

    // Path given to the dial-up control at opening (for tests and logs).
    static std::string cheminAnnuaire(const Systeme& s);

  protected:
    // A new line is in the log box, or the caption changed.
    virtual void rafraichir() {}

  private:
    void erreur(long numero, const char* methode, long ligne);

    Systeme systeme_;
    std::unique_ptr<ControleRas> ras_;
    std::function<plat::secret::SecureString()> sourcePasse_;
    std::vector<std::string> lignesEchec_;
    std::string edtInfo_;
    std::string caption_;
    bool visible_ = false;
};

}  // namespace zd
