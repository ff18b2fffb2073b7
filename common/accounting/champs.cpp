#include "common/accounting/champs.h"

#include "common/accounting/texte.h"
#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/sql.h"
#include "platform/scope/scope.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"

namespace zd::compta {

using xbase::Value;

bool modeSql() {
    return globals().gcsql == "O";
}

std::string texte(xbase::Cursor& c, std::string_view champ) {
    const int i = c.fieldIndex(champ);
    if (i < 0) return {};
    const Value v = c.get(i);
    return v.isText() ? v.str() : std::string();
}

Centimes montant(xbase::Cursor& c, std::string_view champ) {
    const int i = c.fieldIndex(champ);
    return i < 0 ? Centimes() : Centimes::deValeur(c.get(i));
}

Value date(xbase::Cursor& c, std::string_view champ) {
    const int i = c.fieldIndex(champ);
    if (i < 0) return Value::date(0);
    const Value v = c.get(i);
    if (v.isNull() || (v.type() != xbase::Type::Date && v.type() != xbase::Type::DateTime))
        return Value::date(0);
    return Value::date(v.julian());
}

int64_t entier(xbase::Cursor& c, std::string_view champ) {
    const int i = c.fieldIndex(champ);
    if (i < 0) return 0;
    const Value v = c.get(i);
    if (v.isNull()) return 0;
    if (v.isText()) return static_cast<int64_t>(xbase::parseNumber(alltrim(v.str())).value);
    if (v.isNumber()) return static_cast<int64_t>(v.num());
    return 0;
}

bool logique(xbase::Cursor& c, std::string_view champ) {
    const int i = c.fieldIndex(champ);
    if (i < 0) return false;
    const Value v = c.get(i);
    if (v.isNull()) return false;
    if (v.type() == xbase::Type::Logical) return v.boolean();
    if (v.isNumber()) return v.num() != 0;  // a BIT column of the SQL tables
    return false;
}

void poserSiPresent(xbase::Cursor& c, std::string_view champ, const Value& v) {
    if (c.fieldIndex(champ) >= 0) c.put(champ, v);
}

void liberer(std::string_view alias, xbase::Cursor& c) {
    if (xbase::Table* t = zones().table(alias)) t->unlockRecord(c.recno());
}

SqlVariables dossierFolio() {
    SqlVariables v;
    v.set("gcdossier", Value::text(globals().gcdossier));
    v.set("gcfolio", Value::text(globals().gcfolio));
    return v;
}

bool chercher(const Value& cle, std::string_view alias, bool exact) {
    plat::SwapGuard pourCetteRecherche(xbase::settings().exact, exact);
    return xbase::seek(cle, alias, false);
}

bool charger(const std::string& requete, const char* curseur, SqlVariables v) {
    return goSQL().sqlexecute(requete, curseur, true, &v) >= 0 && ouvert(curseur);
}

void effacerLignesDuCompte(const std::string& compte) {
    xbase::Cursor& ba = zones().cursor("rappba");
    ba.clearFilter();
    xbase::setOrder("DATE", "rappba");
    const int f = ba.fieldIndex("compte");
    const size_t largeur = f >= 0 && ba.field(f).width > 0 ? size_t(ba.field(f).width) : compte.size();
    const bool trouve = chercher(Value::text(xbase::padRight(compte, largeur)), "rappba", false);
    if (trouve) {
        while (!ba.eof() && egal(ba.get(f).str(), compte)) {
            ba.remove();
            liberer("rappba", ba);
            ba.skip();
        }
    }
    if (modeSql()) {
        SqlVariables v = dossierFolio();
        v.set("lccompte", Value::text(xbase::padRight(compte, 6)));
        goSQL().sqlexecute(
            "DELETE FROM rappba WHERE pk_archive = 0 AND compte = ?lccompte AND pk_dossier = "
            "?gcdossier AND pk_folio = ?gcfolio",
            "rappba", true, &v);
    }
}

bool trouverEtat(const std::string& compte) {
    if (!ouvert("rappbq")) return false;
    xbase::Cursor& bq = zones().cursor("rappbq");
    for (bq.goTop(); !bq.eof(); bq.skip())
        if (alltrim(texte(bq, "compte")) == compte) return true;
    return false;
}

bool lireLigne(std::istream& in, std::string& ligne) {
    if (!std::getline(in, ligne)) return false;
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    return true;
}

void ecrireSql(const char* table, xbase::Cursor& c) {
    SqlVariables scope;
    scope.object("loLigne") = ScatterObject::fromCursor(c);
    goSQLm()._mgatherupdate(table, "loLigne", scope);
}

void insererSql(const char* table, xbase::Cursor& c) {
    SqlVariables scope;
    scope.object("loLigne") = ScatterObject::fromCursor(c);
    const std::optional<double> id = goSQLm()._mgatherinsert(table, "loLigne", scope);
    if (id) poserSiPresent(c, "pk_id", Value::number(*id, 10, 0));
    poserSiPresent(c, "pk_dossier", Value::text(globals().gcdossier));
    poserSiPresent(c, "pk_folio", Value::text(globals().gcfolio));
}

namespace {
void boite(const std::string& texte, const std::string& titre, plat::ui::Icon icone) {
    plat::ui::MessageBoxRequest r;
    r.text = texte;
    r.title = titre;
    r.icon = icone;
    plat::ui::boxes().messageBox(r);
}
}  // namespace

void refus(const std::string& texte, const std::string& titre) {
    boite(texte, titre, plat::ui::Icon::Stop);
}
void information(const std::string& texte, const std::string& titre) {
    boite(texte, titre, plat::ui::Icon::Information);
}

}  // namespace zd::compta
