// The parameters window psparam "Paramètres": the portal accounts grid over
// ptrsfrt, one line per transaction type telling which source package
// feeds it, and the buttons to the mapping screens. The logic lives here;
// psparam_fenetre.h holds the Qt window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/xbase/cursor.h"

namespace zd {

// What the password cell shows for a stored password: never its text.
inline constexpr std::string_view kMasquePasse = "********";

// The screens the window opens; empty hooks: the Qt windows.
struct PsparamHooks {
    std::function<void()> pgrbral;     // genre mapping window
    std::function<void()> prbbral;     // rubric window
    std::function<void()> pbralwiz;    // mapping wizard
    std::function<void()> pssource;    // source set-up window
    std::function<void()> paramtxftp;  // FTP options of the current ptrsfrt record
};

class PsparamLogique {
  public:
    explicit PsparamLogique(PsparamHooks hooks = {});

    // ptr and psr selected, ptrsfrt on its first record, lines and wizard.
    void ouvrir();
    // The transaction lines from ptr and psr (each activation).
    void lignesTransactions();
    // The wizard button: some ptr record has the source "002".
    void rafraichir();

    // Captions by transaction code L, S, V, A (cp1252).
    const std::map<std::string, std::string>& lignes() const { return lignes_; }
    bool assistantActif() const { return assistant_; }

    void genres();     // "Paramétrage manuel des genres..."
    void rubriques();  // "Paramétrage manuel des rubriques..."
    void assistant();  // "Assistant au paramétrage..."
    void modifier();   // "Modifier..."
    // Column "Paramètres" on the record recno.
    void optionsFtp(int64_t recno);
    // The close button: glannexiste set when an account is usable.
    void fermer();

    // Initial captions of the lines.
    static const std::map<std::string, std::string>& captionsInitiales();

  private:
    PsparamHooks hooks_;
    std::map<std::string, std::string> lignes_;
    bool assistant_ = false;
};

// What the password cell shows: the mask when a password is stored, empty
// otherwise.
std::string affichagePasse(std::string_view stored);
// The password cell of record recno was left with typed: the mask left
// as shown writes nothing; an empty text clears the password; anything
// else is stored sealed. True when the record was written.
bool saisirPasse(xbase::Cursor& ptrsfrt, int64_t recno, std::string_view typed);

}  // namespace zd
