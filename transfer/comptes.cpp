#include "transfer/comptes.h"

#include <stdexcept>

#include "platform/secret/seal.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/scope.h"
#include "shell/kit/texte.h"

namespace zd {

namespace {

std::string texte(const xbase::Cursor& c, const char* field) {
    if (c.fieldIndex(field) < 0) return {};
    xbase::Value v = c.get(field);
    return v.isNull() ? std::string() : alltrim(v.str());
}

bool logique(const xbase::Cursor& c, const char* field) {
    if (c.fieldIndex(field) < 0) return false;
    xbase::Value v = c.get(field);
    return !v.isNull() && v.boolean();
}

// Physical records that are not deleted, in order, up to limit (0: all).
template <class F>
void parcourir(xbase::Cursor& c, int64_t limit, F&& f) {
    int64_t position = 0;
    for (int64_t r = 1; r <= c.recordCount(); ++r) {
        c.go(r);
        if (c.deleted()) continue;
        ++position;
        if (limit && position > limit) break;
        if (!f(position, r)) break;
    }
}

}  // namespace

xbase::Cursor& comptes() {
    return xbase::workAreas().cursor(kAliasComptes);
}

std::vector<EntreePortail> portailsOfferts(xbase::Cursor& c) {
    std::vector<EntreePortail> out;
    for (const SlotPortail& s : slotsPortail(c))
        if (s.offert()) out.push_back({s.nom, s.slot, s.recno});
    return out;
}

bool allerSlot(xbase::Cursor& c, int slot) {
    for (const SlotPortail& s : slotsPortail(c))
        if (s.slot == slot) {
            c.go(s.recno);
            return true;
        }
    return false;
}

bool glannexiste(xbase::Cursor& c) {
    RecordScope remis(c);
    bool oui = false;
    parcourir(c, 0, [&](int64_t, int64_t) {
        oui = logique(c, "actif") && !texte(c, "site").empty() && !texte(c, "compte").empty();
        return !oui;
    });
    return oui;
}

plat::secret::SecureString passeEnClair(const xbase::Cursor& c) {
    if (c.fieldIndex("passe") < 0) return {};
    xbase::Value v = c.get("passe");
    if (v.isNull()) return {};
    std::string stored = alltrim(v.str());
    plat::secret::SecureString clear = plat::secret::keyStore().unseal(stored);
    plat::secret::wipe(stored);
    // The clear legacy form is trimmed like any field; a sealed one keeps
    // exactly what was sealed.
    return clear;
}

void ecrirePasse(xbase::Cursor& c, std::string_view clear) {
    int i = c.fieldIndex("passe");
    if (i < 0) throw std::invalid_argument("ptrsfrt has no field passe");
    std::string sealed = plat::secret::keyStore().seal(clear);
    const xbase::FieldDef& f = c.field(i);
    if (f.type != xbase::Type::Memo && sealed.size() > size_t(f.width))
        throw std::length_error("ptrsfrt.passe holds " + std::to_string(f.width) +
                                " characters, the sealed password needs " +
                                std::to_string(sealed.size()));
    c.put(i, xbase::Value::text(sealed));
}

bool scellerSiClair(xbase::Cursor& c) {
    if (c.fieldIndex("passe") < 0) return true;
    std::string stored = alltrim(c.get("passe").str());
    if (stored.empty() || plat::secret::isSealed(stored)) return true;
    bool fait = true;
    try {
        ecrirePasse(c, stored);
    } catch (const std::length_error&) {
        fait = false;
    }
    plat::secret::wipe(stored);
    return fait;
}

CompteFtp compteCourant(const xbase::Cursor& c) {
    CompteFtp a;
    a.adherent = texte(c, "adherent");
    a.pemrolan = logique(c, "pemrolan");
    a.site = texte(c, "site");
    a.compte = texte(c, "compte");
    a.passif = logique(c, "ftp_mode");
    return a;
}

}  // namespace zd
