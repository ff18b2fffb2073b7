// The application's own small interface classes: secondary window base,
// buttons, frames, labels, entry fields with folder, file and time entry,
// grid, page frame, edit box and combo box, with fixed fonts and borders.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <string>

namespace zd {

// kform
class FrmSecond : public QDialog {
  public:
    explicit FrmSecond(QWidget* parent = nullptr);
    // Fixed border: the window keeps the size it has when shown.
    void setVisible(bool visible) override;
};
// A secondary window left only through its own closing step: Escape runs
// fermer(), and the close box is refused until fermer() has set fermeture_
// (it then closes the window, by accept() or otherwise).
class FrmSecondParFermer : public FrmSecond {
  public:
    using FrmSecond::FrmSecond;
    void reject() override;

  protected:
    virtual void fermer() = 0;
    void closeEvent(QCloseEvent* e) override;
    bool fermeture_ = false;
};
class FrmImp : public FrmSecond {
  public:
    explicit FrmImp(QWidget* parent = nullptr);
};

// kcmdauto
class KCmdAuto : public QPushButton {
  public:
    explicit KCmdAuto(QWidget* parent = nullptr) : QPushButton(parent) {}
    KCmdAuto(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}
};
// Releases its window.
class KCmdQuitter : public KCmdAuto {
  public:
    explicit KCmdQuitter(QWidget* parent = nullptr);
};
// Deletes the current record of the selected table.
class CmdDel : public QPushButton {
  public:
    explicit CmdDel(QWidget* parent = nullptr);
};
// Appends a blank record to the selected table.
class CmdAdd : public QPushButton {
  public:
    explicit CmdAdd(QWidget* parent = nullptr);
};

class KChkAuto : public QCheckBox {
  public:
    explicit KChkAuto(const QString& caption = {}, QWidget* parent = nullptr)
        : QCheckBox(caption, parent) {}
};

class CntReport : public QFrame {
  public:
    explicit CntReport(QWidget* parent = nullptr);
    KChkAuto* chkSel;
    KCmdAuto* cmdMod;
    // The layout button after the check box's caption; again once the
    // caption is given.
    void placer();
};

class CntImp : public QFrame {
  public:
    explicit CntImp(QWidget* parent = nullptr);
    KCmdAuto* cmdApercu;
    KCmdAuto* cmdImpression;
    KChkAuto* chkConfig;
    KChkAuto* chkImpPhotos;
    KCmdQuitter* cmdQuitter;
};

// klblauto
class LblAuto : public QLabel {
  public:
    explicit LblAuto(const QString& caption = {}, QWidget* parent = nullptr)
        : QLabel(caption, parent) {}
};
class LblValeur : public LblAuto {
  public:
    explicit LblValeur(QWidget* parent = nullptr) : LblAuto(QString(), parent) {}
};

// kcadre: a titled frame.
class CntCadre : public QFrame {
  public:
    explicit CntCadre(QWidget* parent = nullptr);
    QFrame* shpCadre;
    LblAuto* lblTitre;
    // Frame from top 5 over the full width, then no border of its own.
    void init();

  protected:
    void resizeEvent(QResizeEvent*) override;
};
class TxtAuto;
class CntRech : public CntCadre {
  public:
    explicit CntRech(QWidget* parent = nullptr);
    TxtAuto* txtRecherche;
    LblAuto* lblRecherche;
};

// ktxtauto
class TxtAuto : public QLineEdit {
  public:
    explicit TxtAuto(QWidget* parent = nullptr) : QLineEdit(parent) {}
};

// Hours and minutes of a "99:99" time: out-of-range parts become 0. Returns
// whether the time was valid; corrected gets "hh:mm".
bool validerHeure(const std::string& value, std::string& corrected);

class TxtHeure : public TxtAuto {
  public:
    explicit TxtHeure(QWidget* parent = nullptr);
    // Valid: a wrong time is told ("Heure" box) and put right.
    bool valid();

  protected:
    void focusOutEvent(QFocusEvent* e) override;
};

class TxtPasse : public TxtAuto {
  public:
    explicit TxtPasse(QWidget* parent = nullptr);
};

// A folder as the fields keep it: trimmed, final backslash added.
std::string dossierSaisi(const std::string& typed);

// Folder entry: text box and "..." button.
class CntRep : public QFrame {
  public:
    explicit CntRep(QWidget* parent = nullptr);
    std::string mcChemin;  // start folder, cp1252
    std::string mcTexte;   // dialog caption
    TxtAuto* txtRep;
    KCmdAuto* cmdRep;
    void init();
    void validerRep();  // txtRep's validation
    void cliquerRep();  // cmdRep's click

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// File entry: text box and "..." button.
class CntFic : public QFrame {
  public:
    explicit CntFic(QWidget* parent = nullptr);
    std::string mcExtensionsFichier, mcLegendeBoiteDialogue, mcLegendeBoutonOuverture;
    std::string mnTypeBouton;  // a number as text
    TxtAuto* txtFic;
    KCmdAuto* cmdFic;
    void init();
    void cliquerFic();
};

// kgrdauto
class GrdAuto : public QTableView {
  public:
    explicit GrdAuto(QWidget* parent = nullptr);
};
class ChkGrille : public QCheckBox {
  public:
    explicit ChkGrille(QWidget* parent = nullptr);
};

// kpgfauto, kedt, kcombo, kbutimg
class PgfAuto : public QTabWidget {
  public:
    explicit PgfAuto(QWidget* parent = nullptr);
    // Every page takes the fixed font.
    void init();
};
class KEdt : public QPlainTextEdit {
  public:
    explicit KEdt(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}
};
class KCbo : public QComboBox {
  public:
    explicit KCbo(QWidget* parent = nullptr) : QComboBox(parent) {}
};
class ImgButton : public QLabel {
  public:
    explicit ImgButton(QWidget* parent = nullptr);
};

// "MS Sans Serif" 8: the font of the grids and pages.
QFont policeFixe();

}  // namespace zd
