// The Qt window frmTransf of the transfer window: the log box EdtInfo and
// the "Quitter" button, following the logic of Ptransf2.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "transfer/ptransf2.h"

namespace zd {

class FenetreTransfert : public Ptransf2 {
  public:
    explicit FenetreTransfert(QWidget* parent = nullptr, Systeme systeme = Systeme::courant());
    ~FenetreTransfert() override;

    void show() override;
    void close() override;

    QDialog* frmTransf() const { return frm_.get(); }
    QPlainTextEdit* edtInfo() const { return edt_; }
    QPushButton* command1() const { return quitter_; }

  protected:
    void rafraichir() override;

  private:
    std::unique_ptr<QDialog> frm_;
    QPlainTextEdit* edt_;
    QPushButton* quitter_;
};

}  // namespace zd
