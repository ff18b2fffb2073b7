// The transfer driver pbraltr: the listing file of the last preparation,
// then its photos, to the chosen portal account's FTP server, one
// connection per file through the transfer window; then the photos that
// really went are recorded in pbralph.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "transfer/ptransf2.h"

namespace zd {

// Pause after each photo, so the uploads are spaced out.
inline constexpr std::chrono::milliseconds kPauseEntrePhotos{20};

// What the caller gives the run: the transfer screen its Qt window, tests
// a shorter pause.
struct OptionsTransfert {
    // Makes the transfer window; empty: a window without display.
    std::function<std::unique_ptr<Ptransf2>()> fenetre;
    std::chrono::milliseconds pause = kPauseEntrePhotos;
};

// Expects ptrsfrt on the chosen account, tmpbrlph open with tag dest (or in
// the data folder), the run's counts, and the preparation-transfer log open.
// The report is left in etatRun().gcbralrapporttransfert.
void pbraltr(const OptionsTransfert& options = {});

// The transfer window of the run in progress (ofrmbraltr), else nullptr.
Ptransf2* ofrmbraltr();

}  // namespace zd
