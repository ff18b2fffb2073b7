// Postcode and city pair of an address block: for French addresses each box
// offers its list from the reference table CPVille, completes what is typed
// and fills the other box; for other countries both are plain boxes.
#pragma once

#include <QWidget>
#include <string>

#include "common/ui/vcxcbostd.h"
#include "common/ui/vcxsaisie.h"

namespace zd {

class VcxCpVille : public QWidget {
    Q_OBJECT
  public:
    // The reference table's alias.
    static constexpr const char* kReference = "CPVille";

    explicit VcxCpVille(QWidget* parent = nullptr);
    ~VcxCpVille() override;

    std::string pNomTableCP, pNomTableVille;
    bool pCboCP = false, pCboVille = false, pNotModif = false, pKeyPressed = false;
    std::string pValAvantModif;

    void mmajcp();
    void mmajville();
    void mchangeville(bool bInit);
    void mchangecp(bool bInit);
    bool mfrance() const;
    void mfiltrecbo(const std::string& sCbo);
    void lostFocus();
    // sChampPays: "alias.field" (or a field of the current area) holding the
    // country; its width limits the country box.
    void init(const std::string& sChampPays = {});
    // Closes the two list cursors; the reference table stays open.
    void destroy();

    VcxCboStd* cboCP() const { return cboCP_; }
    VcxCboStd* cboVille() const { return cboVille_; }
    VcxTxtSaisie* txtPays() const { return txtPays_; }

    // The boxes' texts.
    std::string cpText() const;
    std::string villeText() const;
    void setCpText(const std::string& t);
    void setVilleText(const std::string& t);
    void setPays(const std::string& t);

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    bool openReference();
    bool seekReference(const char* tag, const std::string& key);
    void fillBox(VcxCboStd* box, const std::string& cursor, const char* fields, const char* widths,
                 char maskChar, int width);
    void pickRow(const std::string& cursor, int row);
    void moveList(VcxCboStd* box, const std::string& cursor, const std::string& typed, int caret,
                  bool typeAhead);
    int fieldWidth(const char* field) const;
    void boxKey(bool cp, int key);
    void boxValidated(bool cp);

    VcxCboStd* cboCP_;
    VcxCboStd* cboVille_;
    VcxTxtSaisie* txtPays_;
    bool destroyed_ = false;
};

}  // namespace zd
