// The rubric editors: the rubric window prbbral (converter command and
// source expression edited in place) and the complementary rubric editor
// prbbralcomp, which works on a temporary copy and writes it back on "Ok".
// The logic lives here; prbbral_fenetre.h holds the Qt windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"

namespace zd {

// Why a stored source expression cannot be used, or nullopt when each
// expression that the rubric's converter controle reads from it compiles
// (the items of a list, a field without its prefix; with no converter, the
// whole text). An empty text means no value and is accepted. cp1252.
std::optional<std::string> erreurExpression(std::string_view texte, std::string_view controle = {});
// Writes texte, byte for byte, into field champ of record recno once it
// passes erreurExpression with the record's controle; a wrong expression
// gets a message and is not written. True when written.
bool saisirExpression(xbase::Cursor& c, int64_t recno, std::string_view champ,
                      std::string_view texte);

// The rubric window: rows drawn white on navy (ordre "001").
bool ligneTitre(std::string_view ordre);
std::string captionPrbbral();  // cp1252

// creation_tempo: a stem in the working folder gcreptemp (Windows form)
// that no file carries yet, under any extension, kept as the public
// variable nom. suppression_tempo: erases every file of the stem held by
// nom and releases it.
std::string creation_tempo(std::string_view nom);
void suppression_tempo(std::string_view nom);
// The stem held by a public variable; empty when released.
std::string stemTempo(std::string_view nom);

// The complementary rubric editor's copy and name list, from loading to
// "Ok" or "Annuler".
class PrbbralcompLogique {
  public:
    // Loading: both temporary tables made and filled, the copy filtered on
    // the first name.
    PrbbralcompLogique();
    // A copy never saved nor cancelled is cleaned as "Annuler" does.
    ~PrbbralcompLogique();
    PrbbralcompLogique(const PrbbralcompLogique&) = delete;
    PrbbralcompLogique& operator=(const PrbbralcompLogique&) = delete;

    // Names of tmprub in name order (cp1252, trimmed).
    std::vector<std::string> noms() const;
    const std::string& nomChoisi() const { return choisi_; }
    // A click in the list: the copy shows that name's rows.
    void choisir(std::string_view nom);
    // "Créer": true when the rubric was made (it is then the chosen one);
    // else the message was shown.
    bool creer(std::string_view nom);
    // "Supprimer la rubrique" on the chosen name, after the question.
    bool supprimer();
    // "Ok": false, with a message, when the table cannot be taken for
    // itself or changed since loading: it is then untouched and the editor
    // stays open.
    bool ok();
    // "Annuler".
    void annuler();
    bool termine() const { return termine_; }

    // The copy (alias tmpprbbralcomp), filtered on the chosen name.
    xbase::Cursor& copie() const;
    std::string caption() const;  // cp1252

    static constexpr const char* kAliasCopie = "TMPPRBBRALCOMP";
    static constexpr const char* kAliasNoms = "TMPRUB";

  private:
    struct Ligne {
        int64_t recno;
        std::vector<xbase::Value> valeurs;
    };
    // The source rule: nullopt drops the row, else the source's product.
    std::optional<std::string> source(std::string_view bralTr);
    bool choisie(const xbase::Cursor& c) const;
    void fermerTemporaires();

    std::vector<Ligne> charges_;  // rows loaded, as they were
    std::string choisi_;
    bool termine_ = false;
};

}  // namespace zd
