// The mapping wizard pbralwiz: portal genres attached to Ovrin genres,
// then per attached genre the modifiable rubrics attached to fields of
// Ovrin's catalogue evb2, then the advert text; nothing is written before
// "Terminer". The logic lives here; pbralwiz_fenetre.h holds the window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Cursor;
}

namespace zd {

// One row of gatabannonce: caption (UTF-8) and source expression.
struct TexteAnnonce {
    const char* caption;
    const char* expression;
};
const std::vector<TexteAnnonce>& gatabannonce();

class PbralwizLogique {
  public:
    // A row of curGBral: a portal genre label and the Ovrin label chosen.
    struct Genre {
        std::string libG;    // lib_g, trimmed
        std::string ovrinG;  // ovrin_g of the row
        std::string corr;    // Ovrin genre label chosen, trimmed
        std::string corrDepart;
    };
    // A row of tmpprb: a rubric to map and the catalogue label chosen.
    struct Rubrique {
        std::string bralG, bralTr, ordre, bralChp, type;
        std::string valevb2;  // trimmed
        std::string valevb2Depart;
    };
    // A row of gaGenres: one rubric page.
    struct PageGenre {
        std::string bralG, libG, ovrinG, libOvrin;
    };
    // A row of evb2.
    struct Champ {
        std::string genre, ordre, libl;
        bool titre = false;  // vbtyp "I"
    };

    // Preparation; false (nothing prepared) when no transaction type is
    // fed by source 002.
    bool preparer();

    // ---- state
    int gnPage() const { return page_; }
    int gnPageVirt() const { return step_; }
    int gnPageMax() const { return max_; }
    int gnannonce = 0;
    int gnannoncesav() const { return annonceDepart_; }
    const std::vector<std::string>& gaGOvrin() const { return gaGOvrin_; }
    std::vector<Genre>& curGBral() { return genres_; }
    const std::vector<Rubrique>& tmpprb() const { return rubriques_; }
    const std::vector<PageGenre>& gaGenres() const { return pages_; }
    const std::vector<std::string>& garub() const { return garub_; }

    // ---- captions (cp1252)
    std::string caption() const;
    std::string titre() const;  // title of the page shown
    bool annulerActif() const { return true; }
    bool precedentActif() const { return page_ != 1; }
    bool suivantActif() const { return page_ != 3 || step_ < max_; }
    bool terminerActif() const { return page_ == 3 && step_ == max_; }

    // ---- page 1
    // Chooses the Ovrin label of genre row i; an empty label removes it.
    void choisirGenre(size_t i, std::string_view libelle);

    // ---- page 2: the page's catalogue rows and rubric rows
    const std::vector<size_t>& catalogue() const { return catalogue_; }
    const std::vector<size_t>& rubriquesPage() const { return rubriquesPage_; }
    const std::vector<Champ>& evb2() const { return evb2_; }
    // Label of the candidate, "---" before any choice.
    std::string candidat() const;
    // Row of catalogue() that is current, -1 for none.
    int ligneCatalogue() const { return ligneCatalogue_; }
    int ligneRubrique() const { return ligneRubrique_; }
    // Moves to catalogue row k; sens -1 came with the up arrow, +1 with the
    // down arrow, 0 any other way. Returns the row where the selection
    // lands (a title row is passed over).
    int allerCatalogue(int k, int sens = 0);
    // The focus comes back into the catalogue: a pending candidate is
    // stored.
    void entrerCatalogue() { stocker(); }
    // Moves to rubric row k of the page.
    void allerRubrique(int k);
    // Column 2 of rubric row k as shown (the pending candidate included).
    std::string valeurAffichee(int k) const;
    bool enAttente() const { return attente_ >= 0; }
    // Catalogue row k drawn in bold: its label is in use on the page.
    bool gras(int k) const;
    // "mettre à blanc la rubrique".
    void blanc();

    // ---- moves
    void suivant();
    void precedent();
    // "Annuler": true when the wizard closes (nothing written).
    bool annuler();
    // "Terminer": true when the tables were written and the wizard closes.
    bool terminer();

  private:
    // The pieces of preparer(), in their order.
    static std::string premiereTransaction002();
    void lireAnnonceDepart(xbase::Cursor& prb);
    void lireGenresOvrin();
    std::map<std::string, std::string> lireGenresPortail();
    void lireCatalogue();
    void lireRubriques(xbase::Cursor& prb, const std::string& tr1,
                       const std::map<std::string, std::string>& attache);
    std::string libelleOvrin(const std::string& code) const;
    std::string libelleCatalogue(const std::string& bralG, const std::string& ordre,
                                 const std::map<std::string, std::string>& attache) const;

    void stocker();  // the pending candidate into its rubric
    void majrub();
    void filtrer();  // the page of step_
    void oublierCandidat();
    std::string expressionRubrique(const Rubrique& r, const std::string& ovrinG,
                                   const std::string& type) const;

    int page_ = 1, step_ = 1, max_ = 2;
    int annonceDepart_ = 0;
    std::vector<std::string> gaGOvrin_;
    std::vector<std::pair<std::string, std::string>> evb_;  // code, label (trimmed)
    std::vector<Champ> evb2_;
    std::vector<Genre> genres_;
    std::vector<Rubrique> rubriques_;
    std::vector<PageGenre> pages_;
    std::vector<std::string> garub_;
    std::vector<size_t> catalogue_, rubriquesPage_;
    int ligneCatalogue_ = -1, ligneRubrique_ = -1;
    int candidat_ = -1;  // index into evb2_
    int attente_ = -1;   // rubric page row showing the candidate
};

// pbralwiz with the window given: prepares, runs fenetre (the modal
// window) when there is something to map, and cleans up.
void pbralwizAvec(const std::function<void(PbralwizLogique&)>& fenetre);

}  // namespace zd
