#include "transfer/ptransf2.h"

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

#include "common/data/globals.h"
#include "platform/registry/registr2.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "shell/kit/erreur.h"
#include "shell/kit/texte.h"
#include "transfer/ftp.h"

namespace zd {

using plat::text::cp;

Systeme Systeme::courant() {
    Systeme s;
    s.nom = [] {
        utsname u{};
        return uname(&u) == 0 ? std::string(u.sysname) : std::string();
    };
    s.rasPathName = [] {
        std::string value;
        plat::registry::registr2 reg;
        if (reg.GetRegKey("PathName", value, "Software\\Microsoft\\Ras\\CurrentVersion",
                          plat::registry::registr2::HKEY_LOCAL_MACHINE) != 0)
            value.clear();
        return value;
    };
    s.sysrootIni = [] { return std::string("sysroot.ini"); };
    s.existe = [](const std::string& path) {
        auto host = plat::winpath::mapper().tryToHost(path);
        std::error_code ec;
        return host && std::filesystem::is_regular_file(*host, ec);
    };
    return s;
}

Ptransf2::Ptransf2(Systeme systeme)
    : systeme_(std::move(systeme)), ras_(std::make_unique<ControleRas>()) {}

std::string Ptransf2::cheminAnnuaire(const Systeme& s) {
    std::string path = alltrim(s.rasPathName ? s.rasPathName() : std::string());
    if (path.empty() || path.back() != '\\') path += '\\';
    path = plat::text::upper(path + "RASPHONE.PBK");
    static const std::string kRoot = "%SYSTEMROOT%";
    if (path.compare(0, kRoot.size(), kRoot) == 0) {
        std::string root = "C:\\WINNT";
        const std::string ini = s.sysrootIni ? s.sysrootIni() : std::string();
        std::ifstream in(ini, std::ios::binary);
        if (!ini.empty() && in) {
            std::string line;
            std::getline(in, line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            root = plat::text::upper(alltrim(line));
            if (!root.empty() && root.back() == '\\') root.pop_back();
        }
        path = root + path.substr(kRoot.size());
    }
    return path;
}

void Ptransf2::ouvrir() {
    const std::string nom = systeme_.nom ? systeme_.nom() : std::string();
    if (plat::text::upper(nom).find("WINDOWS NT") == std::string::npos) return;
    const std::string path = cheminAnnuaire(systeme_);
    info("Recherche annuaire...");
    const bool trouve = systeme_.existe && systeme_.existe(path);
    info((trouve ? cp("  Trouvé '") : cp("  Non trouvé '")) + path + "'.");
    info("");
    ras_->setPhoneBook(path);
}

void Ptransf2::info(std::string_view text) {
    edtInfo_.append(text);
    edtInfo_ += "\r\n";
    rafraichir();
}

void Ptransf2::setCaption(std::string caption) {
    caption_ = std::move(caption);
    rafraichir();
}

void Ptransf2::erreur(long numero, const char* methode, long ligne) {
    mnError = numero;
    mnErrorRAS = ras_->lastError();
    mnErrorFTP = 0;
    mcErrorMethod = methode;
    mnErrorLine = ligne;
    const std::string texte = "  Erreur #" + std::to_string(mnError) + "-" +
                              std::to_string(mnErrorRAS) + "-" + std::to_string(mnErrorFTP);
    if ((mnError != 0 || mnErrorRAS != 0) && globals().gcbral_ras == "1") info(texte);
    if (mnError != 0 && mnErrorFTP != 0) info(texte);
}

bool Ptransf2::FtpSendAsync(std::string_view remoteFolder, std::string_view remoteName,
                            std::string_view localFolder, std::string_view localName,
                            double /*startOffset*/) {
    info("Envoi de " + std::string(localName) + "...");
    lignesEchec_.clear();
    bool ok = false;
    try {
        const Globals& g = globals();
        ftp f;
        bool connecte = false;
        if (sourcePasse_) {
            plat::secret::SecureString passe = sourcePasse_();
            connecte =
                f.connexion(g.gcbral_ftpsite, g.gcbral_ftpcompte, passe.view(), g.gcbral_ftpmode);
        } else {
            connecte = f.connexion(g.gcbral_ftpsite, g.gcbral_ftpcompte, g.gcbral_ftppasse,
                                   g.gcbral_ftpmode);
        }
        // Only the put counts; a refused connection or folder makes it fail,
        // so the file never lands in the login folder.
        if (connecte) f.changerepertoire(remoteFolder);
        ok = f.envoyerfichier(std::string(localFolder) + std::string(localName), remoteName);
        if (!ok) {
            // The first failure tells why; what the later steps met follows
            // from it.
            const std::string cause = f.cause();
            if (!cause.empty()) lignesEchec_.push_back("   Cause : " + cause);
            if (f.nettoyage() == ftp::Nettoyage::Supprime)
                lignesEchec_.push_back(cp("   Fichier distant supprimé."));
            else if (f.nettoyage() == ftp::Nettoyage::NonSupprime)
                lignesEchec_.push_back(cp("   Fichier distant non supprimé : ") +
                                       f.causeNettoyage());
        }
    } catch (const xbase::Error& e) {
        erreur(e.number(), "ftpsendasync", __LINE__);
        ok = false;
    } catch (const ShellError& e) {
        erreur(e.number(), "ftpsendasync", __LINE__);
        ok = false;
    } catch (const std::exception&) {
        erreur(1, "ftpsendasync", __LINE__);
        ok = false;
    }
    info(ok ? " OK" : " Echec");
    for (const std::string& l : lignesEchec_) info(l);
    return ok;
}

void Ptransf2::rasdisconnect() {
    info(cp("Déconnexion '") + ras_->entryName() + "'...");
    if (ras_->connectionState() == ControleRas::kConnecte) {
        ras_->hangUp();
        info(cp("  Déconnecté du RAS."));
    } else {
        info(cp("  Déjà déconnecté du RAS."));
    }
    info("");
}

}  // namespace zd
