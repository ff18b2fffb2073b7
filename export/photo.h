// Photo preparation of one portal slot: the inventory of the listings'
// photos into tmpbrlph, the decision against the server photo table
// pbralph (codes "-", "A", "M", "D"), the sweep of server photos that no
// longer exist here, and the files of transfert\photo: a JPEG copy or
// conversion per photo to send, an empty file per photo to delete.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"

namespace zd {

// What the preparation window shows while the photos are prepared: its
// labels lblTraitement, lblBien, lblValRefBien (cp1252 texts) and its bar.
class VuePreparation {
  public:
    virtual ~VuePreparation() = default;
    virtual void lblTraitement(const std::string&) {}
    virtual void lblBien(const std::string&) {}
    virtual void lblValRefBien(const std::string&) {}
    virtual void setcntmax(double) {}
    virtual void setcnt(double) {}
    virtual void affiche() {}
};

// The preparation run's context that the photo preparation reads.
struct ContextePhotos {
    int slot = 0;                   // 0: the run's gnNocolplsbi
    VuePreparation* vue = nullptr;  // none: nothing shown
    // One line of the preparation-transfer log, cp1252, no line end; empty:
    // the run's prtrlog.
    std::function<void(const std::string&)> prtrlog;
    // ValRub of the preparation run for the current listing (ebien on its
    // row). Without it the listing reference is the last four characters of
    // ebien.mandataire followed by ebien.numero, as with the agency filter off.
    std::function<std::string(std::string_view rubrique)> valRub;
};

// Fields of tmpbrlph (and of pbralph, which has the same). numero is as
// wide as the work table's listing numbers, so no number is cut.
const std::vector<xbase::FieldDef>& champsPhotos();
inline constexpr size_t kLargeurDest = 30;
inline constexpr size_t kLargeurPhoto = 40;

// Mode column of plsbi for a slot: tr_able_br, tr_able_a2 ... tr_able_a5;
// empty outside 1-5.
std::string colonneMode(int slot);

// The server file name: member number, "@", listing reference, "@", N,
// ".JPG", in upper case. nullopt, with the reason (cp1252), when the name
// would not fit dest, the reference is empty, or it holds a character that
// a file name cannot carry or that would lead out of its folder.
std::optional<std::string> nomServeur(std::string_view adherent, std::string_view reference, int n,
                                      std::string* raison = nullptr);
// A name that may be used as a file name inside transfert\photo.
bool nomFichierSur(std::string_view name);

// Decision step: "1" send, "0" do not, from envoi and the photo number.
std::string actionPhoto(double envoi, int pos);
// The photo's row on the server, when there is one.
struct PhotoServeur {
    xbase::Value dt;
    double taille = 0;
};
// codemaj for an action and the server row.
std::string codeMiseAJour(std::string_view action, const PhotoServeur* serveur,
                          const xbase::Value& dt, double taille);

// The driver.
void photo_traitement(const ContextePhotos& ctx);

// The steps, for callers that run them one by one (tests).
class PreparationPhotos {
  public:
    explicit PreparationPhotos(const ContextePhotos& ctx);
    ~PreparationPhotos();
    PreparationPhotos(const PreparationPhotos&) = delete;
    PreparationPhotos& operator=(const PreparationPhotos&) = delete;

    void photo_inventaire();
    void photo_definir_action();
    // The server's photos of the account that the run no longer holds:
    // marked for deletion.
    void balayage();
    // Each photo to add, change or delete as its file in the transfer
    // folder (an empty one for a deletion).
    void fichiers();

    bool affaire_tester_existence(const std::string& source, const std::string& mandataire,
                                  const std::string& numero);
    std::string photo_chemin_renvoyer(const std::string& source, int n);
    bool photo_tester_existence(const std::string& dossier, const std::string& nom, int n);
    void photo_remplir_temporaire(int n, const std::string& source, const std::string& mandataire,
                                  const std::string& numero, const std::string& dossier,
                                  const std::string& nom, double mode);
    void photo_action(std::string_view action);

  private:
    struct Impl;
    Impl* d_;
};

}  // namespace zd
