// The closing bridge between the co-ownership product (Quilvana) and the
// management product (Dorsemi): the amounts per co-owner of a closing of
// charges, or of an exceptional call for works, prepared in a temporary
// table, shown, then appended to the bridge table of the management folder
// that the management side takes over. The bridge table held exclusively
// is the lock between two closings and the management side's settlement.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"

namespace zd {

// The fields shared by the bridge table and the temporary closing table.
const std::vector<xbase::FieldDef>& champsCloture();

// The co-ownership business object (gometiersyndic).
class MetierSyndic {
  public:
    virtual ~MetierSyndic() = default;
    virtual std::string recherche_code_exercice(const std::string& immeuble,
                                                const xbase::Value& debut,
                                                const xbase::Value& fin) = 0;
};
void setMetierSyndic(std::shared_ptr<MetierSyndic> objet);

// The quote-part object the caller passes: its method of that name, called
// with a co-owner number, gives the alias of a cursor of amounts (code,
// montant, tva).
class QuotePart {
  public:
    virtual ~QuotePart() = default;
    virtual std::string appeler(const std::string& methode, const std::string& coproprietaire) = 0;
};

// The form that shows the prepared rows (kaffdorsemi), given the alias of
// the display table; returns when the user closes it.
void setFormulaireAffDorsemi(std::function<void(const std::string& alias)> formulaire);

bool initCloturePourDorsemi(std::string_view tcfichiertmp, std::string_view tcfichiergerance);
void preparationClotureCharges(std::string_view tcnumcopro, const xbase::Value& tcdatedebutex,
                               const xbase::Value& tcdatefinex, QuotePart& toqutotepart);
void preparationClotureExcp(std::string_view tcnumcopro, const xbase::Value& tcdatedebutex,
                            const xbase::Value& tcdatefinex, QuotePart& toqutotepart,
                            std::string_view tcnumfictvx);
// tcnumfictvx empty: a charges closing (dates of the year kept), else an
// exceptional one (works number kept).
void preparationCloture(std::string_view tcfichiertmp, std::string_view tcnumcopro,
                        const xbase::Value& tcdatedebutex, const xbase::Value& tcdatefinex,
                        QuotePart& toqutotepart, std::string_view tcmethode,
                        std::string_view tccompte, std::string_view tctitre,
                        std::string_view tcnumfictvx = {});
void afficheResultatPreparation(std::string_view tcfichiersource, std::string_view tcnumcopro,
                                const xbase::Value& tcdatedebutex,
                                const xbase::Value& tcdatefinex, std::string_view tctitre);
void validationCloture(std::string_view tcfichiertmp, std::string_view tcfichiergerance);
void finCloture(std::string_view tcfichiertmp, std::string_view tcfichiergerance);
// The lots of the building that the bridge concerns, into the cursor
// "coproDorsemi" (its name is the result).
std::string copaireParamDansDorsemi(std::string_view tcnumcopro);
void majReglementsFaitsParDorsemi();
// True when the table can be held exclusively and, once packed, holds a row.
bool verifReglementDorsemi(std::string_view tccheminfichier);

}  // namespace zd
