// The export line builder: for one portal slot, one delimited line per
// listing of the register from the rubric table, or a rejection with its
// reason. One builder stands for the five slot programs.
#pragma once

#include <string>
#include <string_view>

#include "export/contexte.h"
#include "export/rejete.h"

namespace zd {

// The plsbi mode column of a slot: tr_able_br, tr_able_a2 ... tr_able_a5;
// empty outside 1-5.
std::string colonneSlot(int slot);

// Runs the builder for the slot. Expects plsbi open (its current order is
// the walk order), tmpbrlbi open and empty, pobbral emptied, the run's
// counts zeroed and the preparation-transfer log open. Accepted lines go to
// tmpbrlbi, rejections through rejete; raff is called after each listing.
void trtprepa(int slot, const Raff& raff = {});

// The text of one rubric (its ordre, such as "003") for the current plsbi
// row, computed as the builder does, for sources 001-003 with ebien on the
// listing's row; the empty text otherwise. Converters run in their plain or
// "with" form only; a text value is cut to the rubric's length. prbbral is
// left as it was (order, record, or closed); the selected area is not the
// caller's afterwards.
std::string ValRub(std::string_view rubrique);

// The value of a rubric whose expression is the builder's own (no
// converter): the value formatted by the rubric's type letter.
std::string formaterRubrique(const xbase::Value& v, std::string_view type, double longueur,
                             double decimales);

// One value of the complementary block, formatted by the value's own type
// and escaped ("<" "&lt;", ">" "&gt;", "|" a blank).
std::string valeurComplementaire(const xbase::Value& v);
// "<tag>value</tag>", the tag being bral_chp trimmed, blanks as "_", in
// lower case; empty for an empty value.
std::string elementComplementaire(std::string_view bralChp, std::string_view valeur);

// A listing reference that cannot become a path outside the transfer
// folder: no "/", "\" nor "..".
bool referenceSure(std::string_view s);

}  // namespace zd
