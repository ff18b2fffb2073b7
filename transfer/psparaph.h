// The photo-choice dialog psparaph "Paramétrage envoi des photos" over the
// current ptrsfrt record; "Fermer" writes the ten boxes.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "shell/kit/kcontrols.h"
#include "transfer/paramtxftp.h"

namespace zd {

// Escape: as "Fermer", the only way out.
class Psparaph : public FrmSecondParFermer {
  public:
    // numann: the account's number, which the dialog does not use.
    explicit Psparaph(double numann = 0, QWidget* parent = nullptr);

    std::array<KChkAuto*, 10> chkPhoto{};
    QPlainTextEdit* edtExplication;
    QPushButton* cmdFermer;

    // The explanation shown (UTF-8).
    static const char* explication();

  private:
    void fermer() override;
};

}  // namespace zd
