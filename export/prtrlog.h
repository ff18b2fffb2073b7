// Run state of one preparation and transfer, and the preparation-transfer
// log "log\PrTr_<yyyymmdd>_<hhmm>.log" that its treatments write line by
// line.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "common/data/globals.h"
#include "shell/kit/resultat.h"

namespace zd {

// The run's counts and slot: globals().run.
EtatRun& etatRun();

// "PrTr_" + yyyymmdd + "_" + hhmm + ".log".
std::string nomPrTrLog(const std::tm& debut);

// Opens (appending) or creates the log in folder (Windows form or host
// path of the program's "log" folder), creating the folder when it is
// missing. When the log cannot be opened the user is told once, with the
// folder; its lines are lost and the run goes on: the failure names the log
// file and the OS's reason.
Resultat ouvrirPrTrLog(const std::string& folder, const std::tm& debut);
bool prTrLogOuvert();
// Writes the message (cp1252) and CR LF; nothing while no log is open.
void prtrlog(std::string_view message);
// Writes the closing block with the time and closes the log.
void fermerPrTrLog(const std::tm& fin);

}  // namespace zd
