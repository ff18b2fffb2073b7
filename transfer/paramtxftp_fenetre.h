// The FTP options dialog paramtxftp over the current ptrsfrt record.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "shell/kit/kcontrols.h"
#include "transfer/paramtxftp.h"

namespace zd {

class Paramtxftp : public QDialog {
  public:
    explicit Paramtxftp(QWidget* parent = nullptr);

    // What the controls hold now.
    OptionsFtp saisie() const;

    TxtAuto* txtUpload;
    QRadioButton* optFalse;
    QRadioButton* optTrue;
    TxtAuto* txtPort;
    TxtAuto* txtTimeout;
    QRadioButton* optReprise;
    QRadioButton* optForcee;
    QPushButton* cmdQuitter;
    QPushButton* cmdAnnuler;

  private:
    void quitter();
};

}  // namespace zd
