// Picture button of a printing window that sends its documents by post
// (Maileva) or as orders to the Telvio service instead of printing them.
// Creating it prepares the sending module's work tables (recipients and
// documents, orders) and, in DBF mode, the dossier's history tables; using
// it has the window fill the recipients, builds the orders and hands over
// to the module's launcher; destroying it closes and erases its own work
// tables.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/ui/vcximgbtn.h"
#include "platform/xbase/cursor.h"

namespace zd {

// What the button relies on of the printing window that holds it.
class FenetreImpression {
  public:
    virtual ~FenetreImpression() = default;
    // Object name of the window (compared in lower case).
    virtual std::string nom() const = 0;
    // Prepares the documents as for printing; with "M" it fills
    // FicDestMaileva instead of printing.
    virtual void ApercuImpression(const std::string& mode) = 0;
    // "CONV" or "PV" in the convocation window.
    virtual std::string ConvPv() const { return {}; }
    // Date of the general assembly of the convocation window.
    virtual xbase::Value pdateag() const { return {}; }
    // Whether the co-owner selection of the convocation window is empty.
    virtual bool ktempcoproVide() const { return true; }
    virtual std::string titreMessages() const { return {}; }
    // The hosting product's procedure prTelvio.
    virtual void prTelvio(const std::string& /*mode*/, const xbase::Value& /*dateAg*/) {}
    virtual void cacher() {}
    virtual void montrer() {}
};

// Fields of the two work tables (the sending module's), as the history
// tables share them; the two SQL columns pk_dossier and pk_folio come after
// them in SQL mode. The tags are the same on work and history tables.
const std::vector<xbase::FieldDef>& champsFicDestMaileva();
const std::vector<xbase::FieldDef>& champsFicCmdeTelvio();
struct TagTravail {
    const char* nom;
    const char* cle;
};
const std::vector<TagTravail>& tagsFicDestMaileva();
const std::vector<TagTravail>& tagsFicCmdeTelvio();

class VcxCmdMaileva : public VcxImgBtn {
    Q_OBJECT
  public:
    explicit VcxCmdMaileva(FenetreImpression* fenetre, QWidget* parent = nullptr);
    ~VcxCmdMaileva() override;

    std::string prepmatim;
    bool penvoivalide = true;

    void _mlancementmaileva(const std::string& lcDocAEnvoyer, const std::string& lcCopro);
    void mgencmd();
    bool mtestparamtelvio();
    void Click(const std::string& lcDocAEnvoyer, const std::string& lcCopro);
    void Init(const std::string& lcDocAEnvoyer = {}, const std::string& lcCopro = {});

    // The two globals handed to the launcher, and the work tables' paths.
    static std::string gmailevadocaenvoyer, gmailevacopro;
    static std::string gFicDestMAILEVA, gFicCmdeTelvio;

    // The system's workstation and user identification (SYS(0)); the host
    // may set it.
    static std::function<std::string()> identification;

  private:
    void creerTravail(const std::string& alias, const std::string& chemin,
                      const std::vector<xbase::FieldDef>& champs,
                      const std::vector<TagTravail>& tags);
    void ouvrirHistorique(const std::string& alias, const std::string& fichier,
                          const std::vector<xbase::FieldDef>& champs,
                          const std::vector<TagTravail>& tags);

    FenetreImpression* fenetre_;
    bool globalsDeclared_ = false;
};

}  // namespace zd
