// Guarantee peak of a property manager (class pointe): for every day of a
// period on which the ledger moved, the total of the creditor balances held
// for clients, written into the cursor Vekpointe with the days of the
// minimum ("A") and maximum ("Z") of each column marked. Property
// management (owners' and tenants' accounts), co-ownership (buildings) and
// their sum; one folder, or the folders chosen in a list.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace zd {

class GrandLivre;

// Where the computation tells the user how far it is: the hosting
// product's windows. The default shows nothing.
class AffichagePointe {
  public:
    virtual ~AffichagePointe() = default;
    // The container mess of a window ("" for the active window) and the
    // text of its label message.
    virtual void messVisible(const std::string& fenetre, bool visible);
    virtual void messTexte(const std::string& fenetre, const std::string& texte);
    // The wait panel oWait added to a window ("" the active one), with its
    // title and two empty texts; mmodiftexte; its removal.
    virtual void attenteOuvrir(const std::string& fenetre, const std::string& titre);
    virtual void attenteTextes(const std::string& texte1, const std::string& texte2);
    virtual void attenteFermer();
    // The interruption drops the Escape key handler and Escape checking.
    virtual void echapCoupe();
};

// Alias of the result cursor.
inline constexpr const char* kVekpointe = "Vekpointe";

class pointe {
  public:
    explicit pointe(std::shared_ptr<AffichagePointe> affichage = nullptr);

    // Dates are date values; folders end with a backslash. The computing
    // methods return false for an empty folder and when interrupted
    // (globals().garret), true when the walk ran to its end.
    bool pointe_gerance(const xbase::Value& debut, const xbase::Value& fin,
                        std::string_view dossier);
    void pointe_gerance_init(std::string_view dossier);
    void pointe_commune();
    void pointe_gerance_supp();
    void pointe_syndic_init(std::string_view dossier);
    void pointe_syndic_supp();
    void pointe_curseur();
    bool pointe_syndic(const xbase::Value& debut, const xbase::Value& fin,
                       std::string_view dossier);
    // liste: alias of the host's open folder list (selection, code, dosk).
    void ouvrefichiers(std::string_view liste, std::string_view racineGerance,
                       std::string_view racineSyndic);
    void fermefichiers();
    bool pointe_gerance_multi(const xbase::Value& debut, const xbase::Value& fin);
    bool pointe_syndic_multi(const xbase::Value& debut, const xbase::Value& fin);

  private:
    struct Marche;
    bool marcher(const Marche& m);
    // The walk of a single-folder method over its ledger, told in the
    // container mess of the window.
    Marche marcheMess(GrandLivre& livre, const xbase::Value& debut, const xbase::Value& fin,
                      const std::string& fenetre, std::string_view titre,
                      std::string_view interruption);

    std::shared_ptr<AffichagePointe> affichage_;
};

}  // namespace zd
