// What the linking and the source-007 steps share: the source folders table
// prp, the table probe gfind, the "ask for a file" dialog and small text
// helpers. Paths are Windows-form strings; they meet the disk through the
// drive map of platform/winpath.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/workarea.h"
#include "shell/kit/texte.h"

namespace zd::liaison {

std::string upper(std::string_view s);  // the code page's upper case

// True when folder + name can NOT be opened shared ("no .dbf is added when
// the name has an extension"). Leaves the selection as it was.
bool gfind(std::string_view folder, std::string_view name);

// The file exists in the folder (name compared without regard to case).
bool fileIn(std::string_view folder, std::string_view name);

struct PrpRow {
    std::string source, type, dossier;  // trimmed
    bool actif = false;
    std::string rep;  // trimmed
    int64_t recno = 0;
};

// The source folders table, open in its own work area under "prp".
class Prp {
  public:
    Prp();

    std::optional<PrpRow> find(std::string_view source, std::string_view type,
                               std::string_view dossier);
    // Adds the row when no row has its key; true when it was added.
    bool add(std::string_view source, std::string_view type, std::string_view dossier,
             std::string_view rep, bool actif);
    // These change an existing row only; false when there is none.
    bool setActif(std::string_view source, std::string_view type, std::string_view dossier,
                  bool actif);
    bool setRep(std::string_view source, std::string_view type, std::string_view dossier,
                std::string_view rep);
    // The trimmed folder of the row, empty when there is none.
    std::string rep(std::string_view source, std::string_view type, std::string_view dossier);
    // Rows whose key begins with source + "D", in key order.
    std::vector<PrpRow> dataFolders(std::string_view source);
    void setActif(int64_t recno, bool actif);

  private:
    xbase::Cursor& cursor();
    std::optional<int64_t> locate(const std::string& key);
    PrpRow rowAt(int64_t recno);

    // Key -> record of the visible rows, read once: the rows of many
    // dossiers are added one by one, each after a look-up.
    std::optional<std::map<std::string, int64_t>> keys_;
};

// A path as the file chooser gives it, in Windows form.
std::string windowsPath(std::string path);

// Shows message in a warning box, then a file chooser for the extension.
// When the chosen file's whole name is expectedName (upper case), returns
// its folder with a final backslash, as the user spelt it; otherwise
// nullopt (a cancelled chooser included).
std::optional<std::string> askForFile(std::string_view message, std::string_view extension,
                                      std::string_view expectedName);

// Boxes titled gcapp: error (stop icon) with or without the bell first.
void errorBox(std::string_view text, bool beep);
void warningBox(std::string_view text);

}  // namespace zd::liaison
