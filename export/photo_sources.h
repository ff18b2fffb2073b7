// Lookups in the source packages shared by the photo preparation and the
// rejected-listings analysis: folders of prp, seeks that check what they
// found, and in-memory keys over cursors that are searched once per row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"

namespace zd {

// The one rule by which the line builder, the photo preparation and the
// rejects analysis find a source's folder: the rep, trimmed, of the first
// prp row (tag code) whose key begins with prefix (source + type, then the
// dossier for 004-006 and 010). nullopt when no key begins so; an empty rep
// is a folder all the same (the current one), as the builder takes it.
std::optional<std::string> prpRep(std::string_view prefix);
// prpRep with a final backslash (none added to an empty rep): the folder
// that table names are appended to.
std::optional<std::string> prpPremierDossier(std::string_view prefix);
// The data folder of source + type + the trimmed dossier, by prpRep.
std::optional<std::string> prpDossier(std::string_view source, std::string_view type,
                                      std::string_view dossier);
// The photo folder of a source (prefix source + "P"), as stored: photo
// paths are that folder followed by the stored name.
std::optional<std::string> prpDossierPhotos(std::string_view source);

// Text of a key value: character values trimmed, numbers without padding
// or decimals, null empty.
std::string texteCle(const xbase::Value& v);
// Integer value of a number or of the text of one (VAL), 0 for null.
long long entierCle(const xbase::Value& v);

// Seeks number in the alias's active order and checks that field of the
// row found holds it (text compared trimmed, numbers by value): a prefix
// match on a shorter key is no find. A numeric field is sought by value.
bool chercherNumero(std::string_view alias, std::string_view field, std::string_view number);

// Key of ebien's tag mandataire: the mandataire padded to the table's
// field, then the trimmed number.
std::string cleEbien(const xbase::Cursor& ebien, std::string_view mandataire,
                     std::string_view numero);

// Rows of a cursor by a key text, read once; the first row of each key
// wins. Positions the cursor on request.
class IndexMemoire {
  public:
    template <class Key>
    void construire(xbase::Cursor& c, Key key) {
        rows_.clear();
        for (c.goTop(); !c.eof(); c.skip()) rows_.emplace(key(c), c.recno());
    }
    // Positions c on the row of key; false (c untouched) when none.
    bool aller(xbase::Cursor& c, const std::string& key) const;
    bool empty() const { return rows_.empty(); }

  private:
    std::unordered_map<std::string, int64_t> rows_;
};

// The register's form of a source-009 number: the trimmed number of
// bralvelc from its third character.
std::string numeroVelcomira(const xbase::Value& numero);

}  // namespace zd
