// The earlier communication container cntcomm of the class library kcomm
// (log box, dial-up connection and FTP upload over controls of other
// makers) and the idle windows built around it: ptransf (frmTransf),
// pedtinfo and depot. No treatment opens them; the controls are reached
// through the ControlesComm seam, empty by default.
#pragma once

#include <QComboBox>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "shell/kit/kcontrols.h"
#include "transfer/ptransf2.h"

namespace zd {

// The other makers' controls the container drives.
struct ControlesComm {
    // Dial-up: phone-book entry lookup (0 or the error, 20623 when the
    // entry is missing), start of the connection, state polling (number
    // and text), hang-up.
    std::function<int(const std::string& entree)> rasEntree;
    std::function<void(const std::string& entree, const std::string& user,
                       const std::string& passe)>
        rasDemarrer;
    std::function<int()> rasEtat;
    std::function<std::string()> rasEtatTexte;
    std::function<void()> rasRaccrocher;
    // The phone book the dial-up control is given at Init.
    std::function<void(const std::string& chemin)> rasAnnuaire;
    // Host-name lookup: true when the name is found. Without it every name
    // is taken as found.
    std::function<bool(const std::string& hote)> resoudre;
    // FTP connection state (1 connected); without it, the container's own
    // record of a connection that succeeded.
    std::function<int()> ftpEtat;
    // The machine as Init reads it for the phone-book search.
    Systeme systeme = Systeme::courant();
    // FTP (blocking mode, active transfers): 0 or the control's error.
    std::function<int(const std::string& hote, const std::string& user, const std::string& passe)>
        ftpConnecter;
    std::function<int(const std::string& source, const std::string& dest)> ftpEnvoyer;
    std::function<void()> ftpDeconnecter;
};

class CntComm : public QWidget {
  public:
    explicit CntComm(QWidget* parent = nullptr, ControlesComm controles = {});

    QPlainTextEdit* edtInfo;

    bool mlEchec = false;
    int mnError = 0;
    int mnErrorRAS = 0;
    int mnErrorFTP = 0;
    std::string mcErrorMethod;
    int mnErrorLine = 0;

    // Appends a line (cp1252) to the log box.
    void info(const std::string& texte);
    // Init (run by the constructor): the edit box fills the container, then
    // the phone-book search of the transfer window's opening, written here.
    void Init();
    // Dial-up: the phone-book entry looked up, then the state polled until
    // connected (8192), disconnected (8193) or 10,000 polls in a row at 0;
    // false, hung up, on failure. Each step writes its lines.
    bool rasconnect(const std::string& entree, const std::string& user, const std::string& passe);
    void rasdisconnect();
    void ftpconnect(const std::string& hote, const std::string& user, const std::string& passe);
    void ftpdisconnect();
    bool ftpsend(const std::string& source, const std::string& dest);
    // Stores the error and writes it when the error or the dial-up error
    // is not 0.
    void Error(int numero, const std::string& methode, int ligne);

    // The lines written so far (cp1252).
    const std::vector<std::string>& lignes() const { return lignes_; }

  private:
    bool ftpConnecte() const;
    int rasEtat() const { return c_.rasEtat ? c_.rasEtat() : 0; }

    ControlesComm c_;
    std::vector<std::string> lignes_;
    std::string hote_;
    std::string entree_;
    bool ftpOuvert_ = false;
};

// The earlier transfer window ptransf (object frmTransf): modeless, holding
// cntComm and a close button.
class FrmTransf : public FrmSecond {
  public:
    explicit FrmTransf(QWidget* parent = nullptr, ControlesComm controles = {});
    CntComm* cntComm;
    KCmdQuitter* cmdQuitter;

    bool rasconnect(const std::string& e, const std::string& u, const std::string& p) {
        return cntComm->rasconnect(e, u, p);
    }
    void info(const std::string& t) { cntComm->info(t); }
    void rasdisconnect() { cntComm->rasdisconnect(); }
    void ftpdisconnect() { cntComm->ftpdisconnect(); }
    void ftpconnect(const std::string& h, const std::string& u, const std::string& p) {
        cntComm->ftpconnect(h, u, p);
    }
    bool ftpsend(const std::string& s, const std::string& d) { return cntComm->ftpsend(s, d); }
};

// pedtinfo: a bare log window.
class Pedtinfo : public QWidget {
  public:
    explicit Pedtinfo(QWidget* parent = nullptr);
    QPlainTextEdit* Edtinfo;
    void info(const std::string& texte);
};

// depot: three filter lists; a choice stores its code and asks for Filtre,
// which the window itself lacks (the hook stays empty).
class Depot : public QWidget {
  public:
    struct Choix {
        std::string libelle;
        std::string code;
    };
    explicit Depot(QWidget* parent = nullptr);

    std::vector<Choix> aFiltreTransac, aFiltreGenre, aFiltreTransf;
    std::string mcFiltreTr, mcFiltreGr, mcFiltreTrans;
    QComboBox* cboTransac;
    QComboBox* cboGenre;
    QComboBox* cboTransf;
    std::function<void()> Filtre;

    // Fills the lists from the three tables.
    void remplir();
};

}  // namespace zd
