#include "shell/revision.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "common/data/globals.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/query.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "shell/kit/erreur.h"
#include "shell/kit/gsele.h"
#include "shell/kit/ini_procs.h"
#include "shell/kit/scope.h"
#include "shell/kit/texte.h"
#include "shell/sources/miroirs_tables.h"

namespace zd {

namespace {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

std::string paramIni() {
    return globals().gcrepexec + globals().gcinifile;
}

xbase::Cursor& cursorOf(std::string_view alias) {
    return xbase::workAreas().cursor(alias);
}

void closeTables(std::initializer_list<const char*> aliases) {
    for (const char* a : aliases) xbase::workAreas().close(a);
}

bool hasTag(std::string_view alias, std::string_view tag) {
    xbase::Indexes* ix = xbase::indexesOf(alias);
    return ix && ix->tagNumber(tag) != 0;
}

// The source code of the rubric "001" of a transaction: its expression
// without double quotes and blanks; empty when there is none.
std::string sourceOfTransaction(xbase::Cursor& prbbral, const char* tr) {
    for (prbbral.goTop(); !prbbral.eof(); prbbral.skip()) {
        if (prbbral.get("bral_tr").str() == tr && prbbral.get("ordre").str() == "001") {
            const std::string expr = prbbral.get("ovrin_chp").str();
            std::string out;
            for (char ch : expr)
                if (ch != '"' && ch != ' ') out += ch;
            return out;
        }
    }
    return {};
}

// Runs one step as its own unit: an error goes to gerreur and the next step
// runs after OK. True when the step ended normally.
template <class Body>
bool unit(const char* name, Body&& body) {
    RecoveryUnit u(name);
    return u.run(std::forward<Body>(body));
}

struct Column {
    const char* name;
    Type type;
    int width;
    int decimals;
};

}  // namespace

void grevsrc() {
    CallLevel level("grevsrc");
    SwapGuard visible(xbase::settings().deleted, false);  // deleted rows count as rows
    if (plat::winpath::fileExists(startFile("ptr.ini"))) return;

    AreaScope rubriques("prbbral"), listings("plsbi"), sources("ptr");

    xbase::Cursor& ptr = *gsele("ptr").cursor;
    ptr.goTop();
    if (!ptr.eof()) return;
    xbase::Cursor& plsbi = *gsele("plsbi").cursor;
    plsbi.goTop();
    if (plsbi.eof()) return;
    xbase::Cursor& prbbral = *gsele("prbbral").cursor;

    std::string out = "L,Location," + sourceOfTransaction(prbbral, "L") + "\r\n";
    out += "V,Vente," + sourceOfTransaction(prbbral, "V") + "\r\n";
    out += cp("S,Location saisonnière,001") + "\r\n";
    replaceTextFile(startFile("ptr.ini"), out);
}

bool previsFusionRubriques() {
    std::string version = alltrim(ginird("VERSION", "noversion", paramIni()));
    if (!version.empty() && !(version < kNoVersionRubriques)) return false;

    ClosedAtEnd rubriques("prbbral"), reference("prbbral_ref");
    xbase::Cursor& rub = *gsele("prbbral", "tr_o_g").cursor;
    xbase::UseOptions o;
    o.alias = "prbbral_ref";
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(plat::winpath::toHost(startFile("stru\\prbbral.dbf")), o);
    xbase::setOrder("tr_o_g", "prbbral_ref");
    xbase::Cursor& ref = cursorOf("prbbral_ref");

    static const char* const kFields[] = {"bral_g",  "bral_tr",   "ordre",     "bral_chp",
                                          "type",    "controle",  "longueur",  "dec",
                                          "obligat", "ovrin_chp", "modifiable"};
    for (ref.goTop(); !ref.eof(); ref.skip()) {
        std::string key =
            ref.get("bral_tr").str() + ref.get("ordre").str() + ref.get("bral_g").str();
        if (xbase::seek(Value::text(key), "prbbral", false)) continue;
        rub.appendBlank();
        for (const char* f : kFields) rub.put(f, ref.get(f));
    }
    closeTables({"prbbral_ref", "prbbral"});
    giniwr("VERSION", "noversion", kNoVersionRubriques, paramIni());
    return true;
}

void revision250() {
    {
        xbase::Cursor& plsbi = *gsele("plsbi").cursor;
        const bool needField = plsbi.fieldIndex("numk") < 0;
        const bool needTag = needField || !hasTag("plsbi", "smnk");
        if (needTag) {
            ClosedAtEnd close("plsbi");
            xbase::Table& t = openDataExclusive("plsbi");
            if (needField) t.addField({"NUMK", Type::Character, 15, 0});
            xbase::indexOn({"smnk", "source+mandataire+numk", ""}, "plsbi");
        }
        xbase::workAreas().close("plsbi");
    }
    {
        xbase::Cursor& psr = *gsele("psr", "code").cursor;
        if (!xbase::seek(Value::text("010"), "psr", false)) {
            psr.appendBlank();
            psr.put("code", Value::text("010"));
            psr.put("produit", Value::text("Quilvana 6"));
        }
        xbase::workAreas().close("psr");
    }
    {
        xbase::Cursor& pst = *gsele("pst").cursor;
        bool found = false;
        for (pst.goTop(); !pst.eof() && !found; pst.skip())
            found = alltrim(pst.get("tr").str()) == "A" && alltrim(pst.get("sr").str()) == "010";
        if (!found) {
            pst.appendBlank();
            pst.put("tr", Value::text("A"));
            pst.put("sr", Value::text("010"));
        }
        xbase::workAreas().close("pst");
    }
    {
        xbase::Cursor& ptr = *gsele("ptr", "code").cursor;
        if (!xbase::seek(Value::text("A"), "ptr", false)) {
            ptr.appendBlank();
            ptr.put("code", Value::text("A"));
            ptr.put("libelle", Value::text("Vente VEK"));
        }
        xbase::workAreas().close("ptr");
    }
    giniwr("QUILVANA", "DateVente", "O", paramIni());
}

void revision260() {
    xbase::Cursor& rub = *gsele("prbbral").cursor;
    xbase::updateWhere(
        rub,
        [](xbase::Cursor& c) {
            return plat::text::lower(alltrim(c.get("ovrin_chp").str())) == "jolot2.comment";
        },
        {{"ovrin_chp", [](xbase::Cursor&) { return Value::text("jolot2.internet"); }}});
    xbase::workAreas().close("prbbral");
}

void revisionRubriques() {
    static const std::string marker = "\"" + cp("µ") + "\"";
    xbase::Cursor& rub = *gsele("prbbral").cursor;
    xbase::updateWhere(rub,
                       [](xbase::Cursor& c) {
                           return c.get("ordre").str() == "004" &&
                                  alltrim(c.get("ovrin_chp").str()) != marker;
                       },
                       {{"ovrin_chp", [](xbase::Cursor&) { return Value::text(marker); }}});
    xbase::updateWhere(rub,
                       [](xbase::Cursor& c) {
                           return c.get("ordre").str() == "005" &&
                                  alltrim(c.get("obligat").str()) == "O";
                       },
                       {{"obligat", [](xbase::Cursor&) { return Value::text("N"); }}});
    xbase::workAreas().close("prbbral");
}

void revisionPobbral() {
    static const Column kColumns[] = {
        {"SOURCE", Type::Character, 3, 0},   {"SRLIB", Type::Character, 20, 0},
        {"TR", Type::Character, 1, 0},       {"TRLIB", Type::Character, 40, 0},
        {"VENDEUR", Type::Character, 25, 0}, {"GENRE", Type::Character, 1, 0},
        {"GRLIB", Type::Character, 40, 0},   {"PRIX", Type::Numeric, 13, 2},
        {"MANDAT", Type::Character, 10, 0},  {"AVANCEMNT", Type::Character, 3, 0},
        {"TR_BRAL", Type::Character, 25, 0}, {"VILLE", Type::Character, 50, 0},
        {"CP", Type::Character, 5, 0},       {"TYPE", Type::Character, 20, 0}};
    ClosedAtEnd close("pobbral");

    std::vector<Column> missing;
    bool needSmn, needTgdn;
    {
        xbase::Cursor& c = *gsele("pobbral").cursor;
        for (const Column& col : kColumns)
            if (c.fieldIndex(col.name) < 0) missing.push_back(col);
        needSmn = !hasTag("pobbral", "smn");
        needTgdn = !hasTag("pobbral", "tgdn");
    }
    if (missing.empty() && !needSmn && !needTgdn) return;

    xbase::Table& t = openDataExclusive("pobbral");
    for (const Column& col : missing) t.addField({col.name, col.type, col.width, col.decimals});
    if (needSmn) xbase::indexOn({"smn", "source+mandataire+numero", ""}, "pobbral");
    if (needTgdn) xbase::indexOn({"tgdn", "tr+genre+mandataire+numero", ""}, "pobbral");
}

namespace {

// Widens a text column of a table of DATA, rows, deleted flags and tags
// kept. The widened copy is written beside the table and renamed over it, so
// a failure leaves the old table whole. A table the run holds open is open
// again, shared, afterwards.
void widenColumn(const char* table, const char* column, int width) {
    if (!plat::winpath::fileExists(dataTable(std::string(table) + ".dbf"))) return;
    const bool wasOpen = isOpen(table);
    std::string host, widened;
    std::vector<xbase::TagSpec> tags;
    {
        xbase::Table& t = openDataExclusive(table);
        std::vector<xbase::FieldDef> fields = t.fields();
        const int i = t.fieldIndex(column);
        if (i < 0 || fields[static_cast<size_t>(i)].width >= width) {
            xbase::workAreas().close(table);
            if (wasOpen) gsele(table);
            return;
        }
        fields[static_cast<size_t>(i)].width = width;
        if (xbase::Indexes* ix = xbase::indexesOf(table))
            for (int n = 1; n <= ix->tagCount(); ++n) {
                const auto& d = ix->tagDef(n);
                tags.push_back({d.name, d.keyExpr, d.forExpr, d.descending, d.unique});
            }
        host = t.path();
        widened = host.substr(0, host.size() - 4) + "_zdw.dbf";
        // The same kind of table as before: version byte, code page and
        // memo block size as the table had them.
        xbase::CreateOptions kind;
        kind.version = t.version();
        kind.codePage = t.codePage();
        if (t.memoBlockSize() != 0) kind.memoBlockSize = t.memoBlockSize();
        xbase::Table::create(widened, fields, kind);
        auto w = xbase::Table::open(widened, xbase::Table::OpenOptions{true, false, true});
        // Physical order, deleted rows included: they stay deleted, not lost.
        for (int64_t r = 1; r <= t.recordCount(); ++r) {
            t.position(r);
            w->appendBlank();
            for (int f = 0; f < static_cast<int>(fields.size()); ++f)
                w->put(f, xbase::conformValue(fields[static_cast<size_t>(f)], t.get(f)));
            if (t.deleted()) w->remove();
        }
        w->close();
        xbase::workAreas().close(table);
    }
    xbase::renameFile(widened, host);
    // The old index follows a table that is gone: build its tags again.
    const std::string cdx = host.substr(0, host.size() - 4) + ".cdx";
    std::remove(cdx.c_str());
    if (!tags.empty()) {
        openDataExclusive(table);
        for (const auto& t : tags) xbase::indexOn(t, table);
        xbase::workAreas().close(table);
    }
    if (wasOpen) gsele(table);
}

}  // namespace

// A listing number cut to six characters made a live listing look vanished
// to the photo sweep, which then ordered its photos deleted at the portal.
void revisionPbralph() {
    widenColumn("pbralph", "numero", 15);
}

// The sealed form of an account password is longer than the clear one.
void revisionPtrsfrt() {
    widenColumn("ptrsfrt", "passe", 120);
}

void previs() {
    CallLevel level("previs");
    unit("previs", [] { previsFusionRubriques(); });

    struct Step {
        const char* level;
        void (*run)();
    };
    static const Step kSteps[] = {{"2.50", revision250}, {"2.60", revision260}};
    std::string& parrevis = globals().gcparrevis;
    for (const Step& s : kSteps) {
        if (!(parrevis < s.level)) continue;
        if (unit("previs", s.run)) {
            parrevis = s.level;
            giniwr("Application", cp("Données"), s.level, paramIni());
        }
    }
    unit("previs", revisionRubriques);
    unit("previs", revisionPobbral);
    unit("previs", revisionPbralph);
    unit("previs", revisionPtrsfrt);
    closeTables({"prbbral", "plsbi", "psr", "pst", "ptr", "pobbral"});
}

}  // namespace zd
