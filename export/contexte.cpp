/*
 * Gives expressions their view of the data while a listing is built, and opens and searches the
 * source tables. ContexteBien answers an expression's questions: a cursor by alias, the current
 * cursor, or a listing value by name. Tables opened by ouvrirSource become visible to it at once,
 * because both go through the session's work areas. The host paths found on the way are shared by
 * the whole program until oublierCheminsSource clears them.
 */
#include "export/contexte.h"

#include <filesystem>
#include <unordered_map>

#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/workarea.h"

namespace zd {

using xbase::Value;

std::string texteValeur(const Value& v) {
    if (v.isNull()) return {};
    if (v.isText()) return v.str();
    return xbase::displayText(v);
}

std::string lower(std::string_view s) {
    return xbase::lowerText(s);
}

const xbase::Cursor* ContexteBien::cursor(std::string_view alias) const {
    auto& w = xbase::workAreas();
    std::string key(alias);
    auto it = areas_.find(key);
    if (it != areas_.end()) {
        xbase::WorkArea* a = w.areaNumber(it->second);
        // The kept number is only a hint: the area may since have been closed or given another
        // alias, so the alias is compared before the cursor is used.
        if (a && a->alias == key) return a->cursor.get();
    }
    int n = w.areaOf(alias);
    xbase::WorkArea* a = n ? w.areaNumber(n) : nullptr;
    if (!a) return nullptr;
    // Expressions name aliases in upper case; others are looked up each time.
    if (a->alias == key) areas_[key] = n;
    return a->cursor.get();
}

const xbase::Cursor* ContexteBien::currentCursor() const {
    xbase::WorkArea* a = xbase::workAreas().area();
    return a ? a->cursor.get() : nullptr;
}

std::optional<Value> ContexteBien::variable(std::string_view name) const {
    std::string n = lower(name);
    // The shortest name below has four letters, so one- and two-letter names skip the comparisons.
    if (n.size() < 3) return std::nullopt;
    if (n == "lcsource") return Value::text(v_.lcsource);
    if (n == "lcdossier") return Value::text(v_.lcdossier);
    if (n == "lcnumero") return Value::text(v_.lcnumero);
    if (n == "lcrep") return Value::text(v_.lcRep);
    if (n == "lctrbral") return Value::text(v_.lctrbral);
    if (n == "lcgrbral") return Value::text(v_.lcgrbral);
    if (n == "lccontrole") return Value::text(v_.lccontrole);
    if (n == "lcchamp") return Value::text(v_.lcchamp);
    if (n == "lctype") return Value::text(v_.lctype);
    if (n == "lnlong") return Value::number(v_.lnLong);
    if (n == "lndec") return Value::number(v_.lnDec);
    if (n == "lctxtvaleur") return Value::text(v_.lcTxtValeur);
    if (n == "lcmess") return Value::text(v_.lcmess);
    if (n == "lcligne") return Value::text(v_.lcligne);
    if (n == "llok") return Value::logical(v_.llok);
    return std::nullopt;
}

Value ContexteBien::evaluer(std::string_view expression) const {
    return xbase::expressionCache().get(expression).evaluate(*this);
}

bool seekEgal(std::string_view alias, const Value& key) {
    // A text shorter than the key is padded to its full length: "12" on a key of 5 becomes "12"
    // and three blanks. Without an active order, or for another type, the key is used as given.
    Value probe = key;
    if (key.isText() && !key.isNull()) {
        xbase::Indexes* ix = xbase::indexesOf(alias);
        int n = ix ? ix->order() : 0;
        if (n > 0) {
            size_t kl = static_cast<size_t>(ix->tagDef(n).keyLength);
            if (key.str().size() < kl) probe = Value::text(xbase::padRight(key.str(), kl));
        }
    }
    ExactScope exact(true);
    return xbase::seek(probe, alias, false);
}

bool seekPrefixe(std::string_view alias, std::string_view prefix) {
    // With exact comparison off, a key that merely begins with the prefix counts as a match.
    ExactScope exact(false);
    return xbase::seek(Value::text(std::string(prefix)), alias, false);
}

namespace {

std::unordered_map<std::string, std::string>& chemins() {
    static std::unordered_map<std::string, std::string> m;
    return m;
}

// Host form of a table's Windows path, kept once the file was found there.
std::string cheminSource(const std::string& path, bool& garde) {
    garde = false;
    if (path.empty() || path.front() == '/') return path;
    auto it = chemins().find(path);
    if (it != chemins().end()) {
        garde = true;
        return it->second;
    }
    auto host = plat::winpath::mapper().tryToHost(path);
    std::error_code ec;
    // A path not found is handed back unchanged and not kept, so the next call looks again.
    if (!host || !std::filesystem::is_regular_file(*host, ec)) return path;
    chemins().emplace(path, *host);
    garde = true;
    return *host;
}

}  // namespace

void oublierCheminsSource() {
    chemins().clear();
}

void ouvrirSource(std::string_view folder, std::string_view table, std::string_view order) {
    auto& w = xbase::workAreas();
    std::string alias = alltrim(table);
    xbase::UseOptions o;
    o.alias = alias;
    o.exclusive = false;
    o.area = xbase::kAliasArea;
    o.select = true;
    // Folder and name are simply joined, so the folder must end with its separator.
    std::string path = std::string(folder) + alias + ".dbf";
    bool garde = false;
    std::string host = cheminSource(path, garde);
    try {
        w.use(host, o);
    } catch (const xbase::Error& e) {
        // Only a kept path that has gone missing is worth a second try; other errors go up. The
        // entry is dropped and the unconverted path is opened, so the next call looks it up
        // afresh.
        if (!garde || e.number() != xbase::kFileNotFound) throw;
        chemins().erase(path);
        w.use(path, o);
    }
    setOrderText(order, alias);
}

}  // namespace zd
