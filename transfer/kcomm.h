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
    // Dial-up: polls the state until connected (8192), disconnected (8193)
    // or 10,000 polls in a row at 0; false, hung up, on failure.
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
    ControlesComm c_;
    std::vector<std::string> lignes_;
    std::string hote_;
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
