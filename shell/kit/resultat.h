// The outcome of a step of a treatment that tells the user itself when it
// fails (a box, a log line): the caller only chooses to go on or to stop,
// and may read what failed. A failure that the step cannot handle is thrown
// instead, to the treatment's recovery unit.
#pragma once

#include <optional>
#include <utility>

#include "platform/error/error.h"

namespace zd {

class Resultat {
  public:
    // Success.
    Resultat() = default;
    static Resultat echec(plat::Error erreur) {
        Resultat r;
        r.echec_.emplace(std::move(erreur));
        return r;
    }

    bool reussi() const { return !echec_; }
    explicit operator bool() const { return reussi(); }
    // What failed; null on success.
    const plat::Error* erreur() const { return echec_ ? &*echec_ : nullptr; }

  private:
    std::optional<plat::Error> echec_;
};

}  // namespace zd
