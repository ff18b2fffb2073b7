// Operations of the hosting products on whole archive trees: the move of
// documents by date from one archive root to another, the safety copy of a
// tree, the deletion of a safety copy; the opening of a file with its
// registered program; the next lettering code of matched entries.
//
// A root that is empty or the root of a drive or share is refused before
// anything is listed, moved or deleted; the deletion of a safety copy also
// refuses the archive root grepged.
#pragma once

#include <string>

#include "platform/xbase/value.h"

namespace zd {

class procedures {
  public:
    // Moves the documents dated on or before the limit (choix empty) or on
    // or after it ("SUP"), then removes the folders left empty. gcDeplace
    // (the caller's GcDeplace) tells whether a document was moved.
    void _mdeplacerged(const std::string& origine, const std::string& destination,
                       const xbase::Value& limite, const std::string& journal,
                       const std::string& choix, bool& gcDeplace);
    void _mouvrirfichier(const std::string& fichier);
    // Copies every document that vek_ncopie does not forbid to the product.
    void _mcopierdossier(const std::string& origine, const std::string& destination,
                         const std::string& lettre, const std::string& journal);
    void _msupprimerdossier(const std::string& racine, const std::string& journal);
    static std::string _mdonne_lettrage(const std::string& code);
};

// True for a root the folder runs must not work on: empty, or a drive or
// share root (or the host's own root).
bool racineInterdite(const std::string& racine);

}  // namespace zd
