#include "shell/kit/slots.h"

#include "shell/kit/scope.h"
#include "shell/kit/texte.h"

namespace zd {

std::vector<SlotPortail> slotsPortail(xbase::Cursor& c) {
    RecordScope garde(c);
    const int fActif = c.fieldIndex("actif"), fNom = c.fieldIndex("annonceur");
    std::vector<SlotPortail> out;
    for (int64_t r = 1; r <= c.recordCount() && out.size() < size_t(kNbSlots); ++r) {
        c.go(r);
        if (c.deleted()) continue;
        SlotPortail s;
        s.slot = int(out.size()) + 1;
        s.recno = r;
        if (fActif >= 0) {
            const xbase::Value v = c.get(fActif);
            s.actif = !v.isNull() && v.type() == xbase::Type::Logical && v.boolean();
        }
        if (fNom >= 0) {
            const xbase::Value v = c.get(fNom);
            if (!v.isNull()) s.nom = alltrim(v.str());
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace zd
