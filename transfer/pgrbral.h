// The genre mapping window pgrbral and its dialog frmnouvgenre: the
// rental product's genres that pgrbral does not know are offered one by
// one for association with a portal genre before the grid is shown. The
// logic lives here; pgrbral_fenetre.h and frmnouvgenre_fenetre.h hold the
// Qt windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zd {

// One row of gatypeloca: trimmed code and label (cp1252).
struct GenreManquant {
    std::string code;
    std::string libelle;
};

// The public list of rental genres missing from the mapping: one row with
// an empty code means none. It outlives the window.
std::vector<GenreManquant>& gatypeloca();

// The rental product's data folder: the first data folder of source 005
// followed by "..\..\..\Location\DATA\", as a full Windows path; empty when
// prp has no data folder for source 005.
std::string dossierLocation();

class PgrbralLogique {
  public:
    // Steps of the opening before the window is shown: gatypeloca from
    // lgenre (opened from the rental folder unless it is open). True when
    // the dialog must be shown. A rental genre table that cannot be opened
    // leaves the list empty and logs why in pscomm.log: the grid does not
    // need it.
    bool ouvrir();

    // Captions (cp1252).
    std::string caption() const;
    std::string enteteGenre() const;
    std::string enteteTransaction() const;

    // Write rule of the code columns (bral_g, ovrin_g): one character, upper
    // case.
    static std::string code(std::string_view saisi);
};

// The seven portal genres the dialog offers: code and label (UTF-8).
struct GenrePortail {
    const char* code;
    const char* libelle;
};
const std::vector<GenrePortail>& genresPortail();

// The dialog frmnouvgenre: works on gatypeloca and appends to pgrbral.
class FrmNouvGenreLogique {
  public:
    // argument: the number of missing genres plus one. Builds
    // curgenrebral and shows the opening warning.
    explicit FrmNouvGenreLogique(int argument);

    int gnposit() const { return gnposit_; }
    int gcNbGrSupp() const { return nb_; }
    const std::vector<std::string>& curgenrebral() const { return curgenrebral_; }
    // "Genre : " + code + " - " + label of the genre on show (cp1252).
    std::string affichage() const;
    bool ferme() const { return ferme_; }
    // The combo box after a move: emptied by "Valider".
    bool viderCombo() const { return viderCombo_; }

    // "Valider" with the combo box's value.
    void valider(std::string_view valeur);
    // "Annuler": skips the genre on show.
    void annuler();
    // "Fermer".
    void fermer() { ferme_ = true; }

  private:
    int gnposit_ = 1;
    int nb_ = 0;
    std::vector<std::string> curgenrebral_;
    bool ferme_ = false;
    bool viderCombo_ = false;
};

}  // namespace zd
