/*
 * Brings the register table plsbi into line with the tables of the sources. pentree first reads
 * the folder list prp and the type list ptr, then loads the rows of each active data folder into
 * memory, so that the progress bar knows its total before anything is imported. The import finds
 * or appends one register row per listing. The later passes delete rows whose listing is gone,
 * that belong to another agency or that lack a key, and the table is packed if deleted rows
 * remain. Register holds the open cursor and the index order that these passes share, and recovery
 * units confine a failure to one folder, listing or source.
 */
#include "shell/sources/intake.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "common/data/sqlvariables.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/gsele.h"
#include "shell/kit/ini_procs.h"
#include "shell/kit/kthermo.h"
#include "shell/kit/scope.h"
#include "shell/kit/tables.h"
#include "shell/kit/texte.h"
#include "shell/sources/liaison.h"
#include "shell/sources/miroirs_tables.h"

#include <QApplication>

namespace zd {

namespace {

using xbase::Cursor;
using xbase::Value;

// Text shorter than the width comes back whole, since a start of 0 is never out of range for
// substr.
std::string cut(std::string_view s, size_t width) {
    return std::string(s.substr(0, width));
}

// A value as text: texts as they are, numbers by their integer digits.
std::string valueText(const Value& v) {
    if (v.isNull()) return {};
    if (v.isText()) return v.str();
    if (v.isNumber()) {
        double d = v.num();
        // Infinity and NaN have no integer digits, and llround gives no defined result for them.
        if (!std::isfinite(d)) return {};
        // The fraction is dropped before rounding, so 12.9 gives "12" and not "13".
        return std::to_string(static_cast<long long>(std::llround(std::trunc(d))));
    }
    return {};
}

// Text is read like a leading integer: " 12A" gives 12, "-7" gives -7 and "A12" gives 0. Null,
// dates and logicals give 0.
long long valueNumber(const Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) return static_cast<long long>(std::trunc(v.num()));
    if (v.isText()) {
        std::string t = alltrim(v.str());
        long long n = 0;
        size_t i = 0;
        bool neg = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) n = n * 10 + (t[i] - '0');
        return neg ? -n : n;
    }
    return 0;
}

// What counts as empty depends on the type: a date without a day, text made of blanks, a false
// logical or the number 0. A type outside these counts as filled.
bool valueEmpty(const Value& v) {
    if (v.isNull()) return true;
    switch (v.type()) {
        case xbase::Type::Date:
        case xbase::Type::DateTime:
            return v.julian() == 0;
        case xbase::Type::Character:
        case xbase::Type::Memo:
            return alltrim(v.str()).empty();
        case xbase::Type::Logical:
            return !v.boolean();
        default:
            return v.isNumber() && v.num() == 0;
    }
}

// A flag as the packages store it: a logical, or a bit or date column of
// their SQL tables (set when not null and not zero).
bool flag(const Value& v) {
    if (v.isNull()) return false;
    if (v.type() == xbase::Type::Logical) return v.boolean();
    return !valueEmpty(v);
}

std::string lowerTrim(std::string_view s) {
    return plat::text::lower(alltrim(s));
}

// The comparison is exact, so the caller must pass a source already trimmed or cut to its three
// characters.
bool isSource(std::string_view s, std::initializer_list<const char*> set) {
    for (const char* c : set)
        if (s == c) return true;
    return false;
}
// These sources keep their listings in ebien, where mandate and number together identify one.
bool agencySource(std::string_view s) {
    return isSource(s, {"001", "002", "003"});
}
// These sources keep their listings as lots in jolot, one set per dossier; the dossier becomes the
// mandate in the register.
bool lotSource(std::string_view s) {
    return isSource(s, {"004", "005", "006"});
}
// 006 is read from its folder tables even when gcsqldorsemi is "O".
bool sqlLots(std::string_view s) {
    return isSource(s, {"004", "005"}) && globals().gcsqldorsemi == "O";
}

// Columns are resolved once before a loop and then read by index. A missing column raises an error
// here, so a negative index never reaches get or put.
int field(const Cursor& c, std::string_view name) {
    int i = c.fieldIndex(name);
    if (i < 0)
        throw xbase::Error(xbase::kFieldNotFound,
                           "Variable '" + plat::text::upper(name) + "' is not found.");
    return i;
}

// ---- tables of DATA and of the source folders -------------------------

// Windows-form table path (".dbf" added) to the host file.
std::string hostTable(std::string_view path) {
    std::string p(path);
    // The dot is looked for only after the last separator, so a dot in a folder name does not
    // count as an extension: "C:\DATA.OLD\ebien" still becomes "C:\DATA.OLD\ebien.dbf".
    size_t slash = p.find_last_of("\\/");
    if (p.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) p += ".dbf";
    return plat::winpath::toHost(p);
}

// Closes the alias and opens folder + table shared in a free area.
Cursor& reopenSource(std::string_view folder, std::string_view table) {
    xbase::WorkAreas& w = xbase::workAreas();
    // The same table name exists in several folders, so the alias is freed first; otherwise it
    // could still stand for the previous folder's table.
    w.close(table);
    xbase::UseOptions o;
    o.alias = std::string(table);
    o.area = xbase::kFreeArea;
    o.exclusive = false;
    // Folder and table are joined as they stand, so the folder text must end with its separator.
    w.use(hostTable(std::string(folder) + std::string(table)), o);
    return w.cursor(table);
}

void closeIfOpen(std::string_view alias) {
    xbase::workAreas().close(alias);
}

// ---- what ptr and prp say ----------------------------------------------

struct Folder {
    std::string source, type, dossier, rep;  // trimmed
    bool actif = false;
};

// prp in the order of its key source + type + dossier.
std::vector<Folder> readPrp() {
    Cursor& c = *gsele("prp", "0").cursor;
    int fs = field(c, "source"), ft = field(c, "type"), fd = field(c, "dossier"),
        fa = field(c, "actif"), fr = field(c, "rep");
    std::vector<Folder> out;
    for (c.goTop(); !c.eof(); c.skip()) {
        out.push_back({alltrim(c.get(fs).str()), alltrim(c.get(ft).str()), alltrim(c.get(fd).str()),
                       alltrim(c.get(fr).str()), c.get(fa).boolean()});
    }
    // Sorted in memory, so the result does not depend on an index of prp. Rows with equal keys
    // keep their table order, and prepareAgency relies on this order when it takes the first
    // folder.
    std::stable_sort(out.begin(), out.end(), [](const Folder& a, const Folder& b) {
        return prpKey(a.source, a.type, a.dossier) < prpKey(b.source, b.type, b.dossier);
    });
    return out;
}

// A transaction type and the source it takes listings from. Several types may name the same
// source; a type with an empty source is passed over.
struct Type {
    std::string code, source;
};

// ptr in the order of its code.
std::vector<Type> readPtr() {
    Cursor& c = *gsele("ptr", "0").cursor;
    int fc = field(c, "code"), fs = field(c, "source");
    std::vector<Type> out;
    for (c.goTop(); !c.eof(); c.skip())
        out.push_back({alltrim(c.get(fc).str()), alltrim(c.get(fs).str())});
    // Only the first character of the code is compared; types that share it stay in table order.
    std::stable_sort(out.begin(), out.end(), [](const Type& a, const Type& b) {
        return a.code.substr(0, 1) < b.code.substr(0, 1);
    });
    return out;
}

// The result points into prp, so that vector must outlive it and must not be changed meanwhile.
// Inactive folders are included, and callers that care test actif themselves.
std::vector<const Folder*> dataFolders(const std::vector<Folder>& prp, std::string_view source) {
    std::vector<const Folder*> out;
    for (const Folder& f : prp)
        if (f.source == source && f.type == "D") out.push_back(&f);
    return out;
}

// Scans psr from the top for each call, which is why importRows remembers the answer per source.
// An unknown source gives an empty name.
std::string produit(std::string_view source) {
    Cursor& c = *gsele("psr", "0").cursor;
    int fc = field(c, "code"), fp = field(c, "produit");
    for (c.goTop(); !c.eof(); c.skip())
        if (alltrim(c.get(fc).str()) == source) return alltrim(c.get(fp).str());
    return {};
}

// ---- the register ------------------------------------------------------

class Register {
  public:
    // Keeps a reference to the cursor of plsbi with its column indexes and widths, so the table
    // has to stay open as long as this object is used. While it is in use, change the table's
    // order through order() only, or the remembered tag becomes wrong.
    Register() : c_(*gsele("plsbi").cursor) {
        fSource_ = field(c_, "source");
        fMand_ = field(c_, "mandataire");
        fNumero_ = field(c_, "numero");
        fNumk_ = field(c_, "numk");
        fBr_ = field(c_, "tr_able_br");
        fF_ = field(c_, "tr_able_f");
        fS_ = field(c_, "tr_able_s");
        fATr_ = field(c_, "a_tr_f");
        fDt_ = field(c_, "dt_tr_f");
        fSup_ = field(c_, "a_sup_f");
        // Values read from the sources are cut to these widths, so that they compare equal to what
        // the register's columns can hold.
        mandWidth_ = static_cast<size_t>(c_.field(fMand_).width);
        numeroWidth_ = static_cast<size_t>(c_.field(fNumero_).width);
        numkWidth_ = static_cast<size_t>(c_.field(fNumk_).width);
        for (const xbase::FieldDef& f : c_.fields())
            blank_.push_back(Value::blank(f.type, f.width, f.decimals));
        // The register is reached by its keys, never by a scan: a register
        // that lost a key tag gets it back.
        xbase::Indexes* ix = xbase::indexesOf("plsbi");
        for (const TagSpec& t : applicationLayout("plsbi")->tags) {
            // Without any index ix is null and each tag of the layout is built.
            if (ix && ix->tagNumber(t.name) != 0) continue;
            xbase::indexOn({t.name, t.expression, "", false, false}, "plsbi");
            // Fetched again because the pointer may have been null until the first tag was built.
            ix = xbase::indexesOf("plsbi");
        }
        xbase::setOrder("", "plsbi");
    }

    Cursor& cursor() { return c_; }
    size_t mandWidth() const { return mandWidth_; }
    size_t numeroWidth() const { return numeroWidth_; }
    int fSource() const { return fSource_; }
    int fMand() const { return fMand_; }
    int fNumero() const { return fNumero_; }
    int fNumk() const { return fNumk_; }

    // Called for each listing by findOrAppend, so it does nothing when the wanted tag is already
    // in force.
    void order(std::string_view tag) {
        if (tag == order_) return;
        xbase::setOrder(tag, "plsbi");
        order_ = std::string(tag);
    }

    // Positions on the listing's row, appending it with the defaults when
    // it is not there.
    void findOrAppend(const std::string& source, const std::string& mand,
                      const std::string& number) {
        // Source 010 is identified by numk under the tag smnk, the others by numero under smn.
        // Tag, key width and target column must change together, or the seek misses existing rows
        // and appends duplicates.
        bool is010 = source == "010";
        order(is010 ? "smnk" : "smn");
        std::string key = plsbiKey(source, mand, number, is010 ? numkWidth_ : numeroWidth_);
        // A row that is found is left as it is; it only becomes the current one, ready for
        // resetUnavailable.
        if (xbase::seek(Value::text(key), "plsbi", false)) return;
        std::vector<Value> row = blank_;
        row[static_cast<size_t>(fSource_)] = Value::text(source);
        row[static_cast<size_t>(fMand_)] = Value::text(mand);
        row[static_cast<size_t>(is010 ? fNumk_ : fNumero_)] = Value::text(number);
        // tr_able_br starts at 1 for 010 and at 2 for the other sources; resetUnavailable brings
        // it to 0.
        row[static_cast<size_t>(fBr_)] = Value::number(is010 ? 1 : 2);
        c_.appendRecord(row);
    }

    // The current row's listing is unavailable: slot 1 and the older
    // per-target flags are reset. Fields are written only when they change.
    void resetUnavailable() {
        // This block must come before tr_able_f is cleared below, because it tests that flag. Only
        // a row with tr_able_f set and a date in dt_tr_f gets a_sup_f set. On a second run the
        // flag is already false, so nothing is written again.
        if (c_.get(fF_).boolean() && c_.get(fDt_).julian() != 0) {
            putIf(fATr_, Value::logical(false), c_.get(fATr_).boolean());
            // No comparison is needed, as the condition above has shown that the date is filled.
            putIf(fDt_, Value::date(0), true);
            putIf(fSup_, Value::logical(true), !c_.get(fSup_).boolean());
        }
        putIf(fF_, Value::logical(false), c_.get(fF_).boolean());
        putIf(fS_, Value::logical(false), c_.get(fS_).boolean());
        putIf(fBr_, Value::number(0), c_.get(fBr_).num() != 0);
    }

  private:
    // The caller says whether the stored value differs, so an unchanged row costs no write.
    void putIf(int f, const Value& v, bool differs) {
        if (differs) c_.put(f, v);
    }

    Cursor& c_;
    int fSource_, fMand_, fNumero_, fNumk_, fBr_, fF_, fS_, fATr_, fDt_, fSup_;
    size_t mandWidth_, numeroWidth_, numkWidth_;
    std::vector<Value> blank_;
    // Matches no tag that is asked for, so the first call of order(), even with an empty tag,
    // really sets the order.
    std::string order_ = "?";
};

// ---- reading one data folder -------------------------------------------

struct Taken {
    std::string mandataire;
    // Holds numk for source 010 and numero for the others, which is how findOrAppend takes it.
    std::string number;
    // Only the agency and lot readers ever set this.
    bool unavailable = false;
};

// One transaction type combined with one active data folder, and the rows it gave. folder points
// into the vector read from prp, which has to outlive the pass.
struct Pass {
    std::string tr;
    const Folder* folder;
    std::vector<Taken> rows;
    bool read = false;
};

std::string agencyCode(const IntakeHooks& hooks, std::string_view source) {
    return hooks.gdosscod ? hooks.gdosscod(source) : gdosscod(source);
}

// Dossier and folio of a 004/005 data folder in SQL mode.
void sqlDossier(const std::string& dossier, std::string& pkDossier, std::string& pkFolio) {
    // "A012" gives dossier "012" and folio "A". Text shorter than three characters is taken whole
    // as the dossier, and an empty one leaves both empty.
    pkDossier = dossier.size() >= 3 ? dossier.substr(dossier.size() - 3) : dossier;
    pkFolio = dossier.substr(0, 1);
}

void runSql(std::string_view statement, std::string_view cursor, const SqlVariables* vars) {
    goSQL().sqlexecute(statement, cursor, true, vars);
    // A failed statement has been shown; the missing cursor goes on to the
    // error handler.
    xbase::workAreas().cursor(cursor);
}

void readAgencyFolder(Pass& p, const Register& reg, const IntakeHooks& hooks) {
    const Folder& f = *p.folder;
    Cursor& c = reopenSource(f.rep, "ebien");
    std::string code = alltrim(agencyCode(hooks, f.source));
    // Read after agencyCode, as in filterAgencies, so a change which that call makes to the global
    // still counts.
    bool filter = globals().glfiltreag;
    int ft = field(c, "type_trans"), fm = field(c, "mandataire"), fn = field(c, "numero"),
        fa = field(c, "avancemnt");
    for (c.goTop(); !c.eof(); c.skip()) {
        std::string mand = alltrim(c.get(fm).str());
        // Other type codes skip both tests and take the rows of all agencies; filterAgencies
        // removes the foreign ones later if the filter is on.
        if (p.tr == "V" || p.tr == "L" || p.tr == "S") {
            if (!typeTransMatches(p.tr, c.get(ft).str())) continue;
            if (filter && mand != code) continue;
        }
        // The number is trimmed again after the cut, which can leave a blank at the end.
        // prepareAgency builds its keys in the same way, and the two must stay alike or the prune
        // pass deletes what was just imported.
        p.rows.push_back({cut(mand, reg.mandWidth()),
                          alltrim(cut(alltrim(c.get(fn).str()), reg.numeroWidth())),
                          avancementUnavailable(c.get(fa).str())});
    }
    closeIfOpen("ebien");
}

void readLotFolder(Pass& p, const Register& reg) {
    // Lots are taken for type L alone; for another type the folder counts as read and gives no
    // rows.
    if (p.tr != "L") return;
    const Folder& f = *p.folder;
    std::unordered_map<std::string, bool> dispo;
    // Both branches leave cursors under the aliases jolot and jolot2, so the reading that follows
    // is the same for SQL and for folder tables.
    Cursor* lots = nullptr;
    if (sqlLots(f.source)) {
        std::string d, fo;
        sqlDossier(f.dossier, d, fo);
        SqlVariables vars;
        vars.set("lcdossier", Value::text(d));
        vars.set("lcfolio", Value::text(fo));
        runSql(
            "SELECT no_lot FROM jolot WHERE Pk_Archive = 0 AND Pk_Dossier = ?lcdossier AND "
            "Pk_Folio = ?lcfolio",
            "jolot", &vars);
        runSql(
            "SELECT no_lot2, dispo FROM jolot2 WHERE Pk_Archive = 0 AND Pk_Dossier = ?lcdossier "
            "AND Pk_Folio = ?lcfolio",
            "jolot2", &vars);
        lots = &xbase::workAreas().cursor("jolot");
    } else {
        lots = &reopenSource(f.rep, "jolot");
        reopenSource(f.rep, "jolot2");
    }
    // jolot2 by lot number, read once for the folder.
    Cursor& j2 = xbase::workAreas().cursor("jolot2");
    int f2 = field(j2, "no_lot2"), fd = field(j2, "dispo");
    for (j2.goTop(); !j2.eof(); j2.skip()) {
        // When jolot2 holds a lot number twice, emplace keeps the first row's flag.
        dispo.emplace(alltrim(valueText(j2.get(f2))), flag(j2.get(fd)));
    }
    int fl = field(*lots, "no_lot");
    std::string mand = cut(f.dossier, reg.mandWidth());
    for (lots->goTop(); !lots->eof(); lots->skip()) {
        std::string lot = alltrim(valueText(lots->get(fl)));
        // Numbers shorter than five characters are right-aligned with blanks: "12" becomes "
        // 12". The prune pass compares them trimmed, so the padding does not matter there.
        std::string number = lot.size() < 5 ? std::string(5 - lot.size(), ' ') + lot : lot;
        auto it = dispo.find(lot);
        // A lot is unavailable when its dispo flag is not set and also when jolot2 has no row for
        // it.
        p.rows.push_back({mand, cut(number, reg.numeroWidth()), it == dispo.end() || !it->second});
    }
    // prepareLots takes an open jolot in SQL mode for its own cursor over all dossiers. This one
    // covers a single dossier and lacks pk_dossier, so it must not stay open.
    closeIfOpen("jolot");
    closeIfOpen("jolot2");
}

void readAffaires(Pass& p, const Register& reg) {
    if (p.tr == "S") return;
    // The view affaire has to be open already; nothing here opens it.
    Cursor& c = xbase::workAreas().cursor("affaire");
    int fa = field(c, "numeroagence"), fn = field(c, "numeroaffaire"), ft = field(c, "type");
    long long agence = globals().gndoss007;
    for (c.goTop(); !c.eof(); c.skip()) {
        long long a = valueNumber(c.get(fa));
        if (a != agence) continue;
        std::string type = alltrim(c.get(ft).str());
        if (type != "a" && type != "m" && type != "t" && type != "d") continue;
        // Both numbers are stored with leading zeros: affair 345 becomes "000345". prepareAffaires
        // and exists compare them as numbers, so the zeros play no part in the prune pass.
        p.rows.push_back({zeroPadded(a, reg.mandWidth()),
                          cut(zeroPadded(valueNumber(c.get(fn)), 6), reg.numeroWidth()), false});
    }
}

void readVelcomira(Pass& p, const Register& reg) {
    if (p.tr == "S") return;
    closeIfOpen("bralvelc");
    Cursor& c = *gsele("bralvelc").cursor;
    int fn = field(c, "numero"), ftr = field(c, "velco_tr"), fg = field(c, "velco_g");
    // Any type other than L or V leaves this empty, and velco_tr is then not tested.
    std::string want = p.tr == "L" ? "l" : p.tr == "V" ? "v" : "";
    for (c.goTop(); !c.eof(); c.skip()) {
        std::string g = lowerTrim(c.get(fg).str());
        if (g != "a" && g != "m" && g != "t" && g != "i") continue;
        if (!want.empty() && lowerTrim(c.get(ftr).str()) != want) continue;
        std::string n = alltrim(c.get(fn).str());
        // The first two characters are dropped: "AB1234" gives "1234". A number of two characters
        // or fewer becomes empty, and dropKeylessRows removes such a row at the end.
        n = n.size() > 2 ? n.substr(2) : std::string();
        // All rows go under the one mandate "000009", which is why exists looks at the number
        // alone for this source.
        p.rows.push_back({"000009", cut(n, reg.numeroWidth()), false});
    }
    closeIfOpen("bralvelc");
}

void readQuilvana(Pass& p, bool skipSold) {
    const Folder& f = *p.folder;
    Cursor& c = reopenSource(f.rep, "hklot");
    // With the tag LT_LOT, new register rows are appended in its order; without it the table is
    // read in its own order.
    if (auto* ix = xbase::indexesOf("hklot"); ix && ix->tagNumber("LT_LOT") != 0)
        xbase::setOrder("LT_LOT", "hklot");
    int fd = field(c, "lt_ddep"), fi = field(c, "lt_imm"), fl = field(c, "lt_local"),
        ft = field(c, "lt_lot");
    std::string mand = f.dossier;
    for (c.goTop(); !c.eof(); c.skip()) {
        // With skipSold a lot whose lt_ddep is filled is not taken. A register row it already has
        // stays, because the prune pass does not check source 010.
        if (skipSold && !valueEmpty(c.get(fd))) continue;
        p.rows.push_back({mand,
                          numk010(valueText(c.get(fi)), valueText(c.get(fl)), valueText(c.get(ft))),
                          false});
    }
    closeIfOpen("hklot");
}

void readFolder(Pass& p, const Register& reg, bool skipSold, const IntakeHooks& hooks) {
    // A source that matches no branch gives no rows and is not an error.
    const std::string& s = p.folder->source;
    if (agencySource(s))
        readAgencyFolder(p, reg, hooks);
    else if (lotSource(s))
        readLotFolder(p, reg);
    else if (s == "007")
        readAffaires(p, reg);
    else if (s == "009")
        readVelcomira(p, reg);
    else if (s == "010")
        readQuilvana(p, skipSold);
}

class NoProgress : public IntakeProgress {
  public:
    void setlib(const std::string&) override {}
    void show() override {}
    void setcntmax(long long) override {}
    void setcnt(long long) override {}
    void affiche() override {}
};

// frmThermo. The bar is drawn again only when what it shows changes, so a
// large register does not cost a repaint per listing.
class ThermoProgress : public IntakeProgress {
  public:
    void setlib(const std::string& text) override {
        form_.setlib(text);
        // Forgets the last percentage, so the new caption is drawn even when the bar has not
        // moved.
        drawn_ = -1;
    }
    void show() override { form_.show(); }
    void setcntmax(long long count) override {
        max_ = count;
        drawn_ = -1;
        form_.setcntmax(static_cast<double>(count));
    }
    void setcnt(long long count) override {
        cnt_ = count;
        form_.setcnt(static_cast<double>(count));
    }
    void affiche() override {
        // Whole percents: with a maximum of 1000, counts 10 to 19 all show 1 and cause a single
        // repaint. A maximum of 0 shows 0 and avoids the division.
        int shown = max_ > 0 ? static_cast<int>(cnt_ * 100 / max_) : 0;
        if (shown == drawn_) return;
        drawn_ = shown;
        form_.affiche();
    }

  private:
    // Over the window that is active, as the application's windows open.
    FrmThermo form_{QApplication::activeWindow()};
    long long max_ = 100, cnt_ = 0;
    int drawn_ = -1;
};

const std::string& text(std::string_view utf8) {
    return plat::text::cp(utf8);
}

// ---- prune pass ---------------------------------------------------------

// What the prune pass knows of the current source: the listings that exist,
// or that all rows stay (no folder, a table that could not be read, 010),
// or that all go (inactive 004-006 folder).
struct Known {
    // Keep is the default, so an early return or a failure can never cost a register row.
    enum Mode { Keep, Check, Drop } mode = Keep;
    // Agencies and 007 store pairs made by pairKey, lots and 009 the number alone. exists must
    // build its lookup in the same shape.
    std::unordered_set<std::string> keys;
};

// The separator keeps pairs apart that would otherwise run together, such as "12" with "3" and "1"
// with "23".
std::string pairKey(std::string_view a, std::string_view b) {
    std::string k(a);
    k += '\x01';
    k += b;
    return k;
}

Known prepareAgency(const std::vector<Folder>& prp, const std::string& source,
                    const Register& reg) {
    Known k;
    auto folders = dataFolders(prp, source);
    // Without a data folder nothing is known of the listings, so the mode stays Keep.
    if (folders.empty()) return k;
    Cursor& c = reopenSource(folders.front()->rep, "ebien");
    int fm = field(c, "mandataire"), fn = field(c, "numero");
    // Neither the transaction type nor the agency is tested here: a listing that has merely
    // changed its type still exists, and its row stays.
    for (c.goTop(); !c.eof(); c.skip()) {
        k.keys.insert(pairKey(alltrim(cut(alltrim(c.get(fm).str()), reg.mandWidth())),
                              alltrim(cut(alltrim(c.get(fn).str()), reg.numeroWidth()))));
    }
    closeIfOpen("ebien");
    k.mode = Known::Check;
    return k;
}

Known prepareLots(const std::vector<Folder>& prp, const std::string& source,
                  const std::string& mand) {
    Known k;
    const Folder* folder = nullptr;
    for (const Folder* f : dataFolders(prp, source))
        if (f->dossier == mand) {
            folder = f;
            break;
        }
    if (!folder) return k;
    // Unlike a missing folder, which keeps the rows, an inactive one drops all register rows of
    // its dossier.
    if (!folder->actif) {
        k.mode = Known::Drop;
        return k;
    }
    if (sqlLots(source)) {
        // The SQL result covers all dossiers and stays open between calls, so the server is asked
        // once for the whole prune pass; pruneGone closes it.
        if (!xbase::workAreas().used("jolot"))
            runSql("SELECT no_lot, pk_dossier, pk_folio FROM jolot WHERE Pk_Archive = 0", "jolot",
                   nullptr);
        std::string d, fo;
        sqlDossier(folder->dossier, d, fo);
        Cursor& c = xbase::workAreas().cursor("jolot");
        int fl = field(c, "no_lot"), fd = field(c, "pk_dossier"), ff = field(c, "pk_folio");
        for (c.goTop(); !c.eof(); c.skip()) {
            if (alltrim(valueText(c.get(fd))) == d && alltrim(valueText(c.get(ff))) == fo)
                k.keys.insert(alltrim(valueText(c.get(fl))));
        }
    } else {
        Cursor& c = reopenSource(folder->rep, "jolot");
        int fl = field(c, "no_lot");
        for (c.goTop(); !c.eof(); c.skip()) k.keys.insert(alltrim(valueText(c.get(fl))));
        closeIfOpen("jolot");
    }
    k.mode = Known::Check;
    return k;
}

Known prepareAffaires() {
    Known k;
    // All agencies and affair types are listed, so a row stays as long as its affair exists, even
    // if readAffaires would no longer take it.
    Cursor& c = xbase::workAreas().cursor("affaire");
    int fa = field(c, "numeroagence"), fn = field(c, "numeroaffaire");
    for (c.goTop(); !c.eof(); c.skip())
        k.keys.insert(pairKey(std::to_string(valueNumber(c.get(fa))),
                              std::to_string(valueNumber(c.get(fn)))));
    k.mode = Known::Check;
    return k;
}

Known prepareVelcomira(const Register& reg) {
    Known k;
    closeIfOpen("bralvelc");
    Cursor& c = *gsele("bralvelc").cursor;
    int fn = field(c, "numero");
    for (c.goTop(); !c.eof(); c.skip()) {
        std::string n = alltrim(c.get(fn).str());
        // Must drop the same two characters and cut to the same width as readVelcomira, or
        // imported rows would be taken for gone.
        k.keys.insert(alltrim(cut(n.size() > 2 ? n.substr(2) : std::string(), reg.numeroWidth())));
    }
    closeIfOpen("bralvelc");
    k.mode = Known::Check;
    return k;
}

// goneRows asks this only in Check mode and passes trimmed values. Agencies match on mandate and
// number as text, 007 on both as numbers, and lots and 009 on the number alone.
bool exists(const Known& k, const std::string& source, const std::string& mand,
            const std::string& numero) {
    if (agencySource(source)) return k.keys.count(pairKey(mand, numero)) != 0;
    if (lotSource(source) || source == "009") return k.keys.count(numero) != 0;
    if (source == "007")
        return k.keys.count(pairKey(std::to_string(valueNumber(Value::text(mand))),
                                    std::to_string(valueNumber(Value::text(numero))))) != 0;
    // A source without a check of its own counts as present, so its rows stay.
    return true;
}

// ---- the passes of pentree ----------------------------------------------

void startProgress(IntakeProgress& progress, const std::string& caption, long long max) {
    progress.setlib(caption);
    progress.setcntmax(max);
    progress.setcnt(0);
    progress.affiche();
}

std::unique_ptr<IntakeProgress> showProgress(const IntakeHooks& hooks, long long max) {
    std::unique_ptr<IntakeProgress> progress = makeIntakeProgress(hooks.progress);
    progress->setlib(text("Récupération des affaires ..."));
    progress->show();
    progress->setcntmax(max);
    progress->setcnt(0);
    progress->affiche();
    return progress;
}

void endProgress(IntakeProgress& progress, long long max) {
    progress.setcnt(max);
    progress.affiche();
}

// Count pass: the rows each active data folder gives, read once and kept
// for the import. A folder that cannot be read gives none.
std::vector<Pass> readFolders(const std::vector<Folder>& prp, const std::vector<Type>& types,
                              const Register& reg, const IntakeHooks& hooks) {
    // A folder whose source is named by two types gets two passes. A listing taken by both still
    // has one register row, as the second import finds the first one's.
    std::vector<Pass> passes;
    for (const Type& t : types) {
        if (t.source.empty()) continue;
        for (const Folder* f : dataFolders(prp, t.source))
            if (f->actif) passes.push_back({t.code, f, {}, false});
    }
    for (Pass& p : passes) {
        bool skipSold = false;
        if (p.folder->source == "010")
            skipSold = alltrim(ginird("QUILVANA", "DateVente", globals().gcinifile)) == "O";
        RecoveryUnit unit("pentree");
        p.read = unit.run([&] { readFolder(p, reg, skipSold, hooks); });
        // Rows gathered before the failure are thrown away too, so a half-read folder is not
        // imported.
        if (!p.read) p.rows.clear();
    }
    return passes;
}

long long rowCount(const std::vector<Pass>& passes) {
    long long total = 0;
    for (const Pass& p : passes) total += static_cast<long long>(p.rows.size());
    return total;
}

// Rows of sources that no transaction type names.
void dropUnnamedSources(const std::vector<Type>& types, Register& reg) {
    // The import that follows cannot bring these rows back, since its passes come only from
    // sources that a type names.
    std::set<std::string> named;
    for (const Type& t : types)
        if (!t.source.empty()) named.insert(t.source);
    Cursor& c = reg.cursor();
    reg.order("");
    for (c.goTop(); !c.eof(); c.skip())
        if (!named.count(cut(c.get(reg.fSource()).str(), 3))) c.remove();
}

// Import pass: each row read becomes a register row, or refreshes its
// availability. Recovery unit: one listing.
void importRows(const std::vector<Pass>& passes, Register& reg, IntakeProgress& progress) {
    long long count = 0;
    // The product name is looked up once per source.
    std::map<std::string, std::string> labels;
    for (const Pass& p : passes) {
        const std::string& s = p.folder->source;
        if (!labels.count(s)) labels[s] = produit(s);
        progress.setlib(text("Récupération des affaires : ") + labels[s] + " - " +
                        p.folder->dossier + "...");
        bool availability = agencySource(s) || lotSource(s);
        for (const Taken& t : p.rows) {
            // Counted before the recovery unit, so the bar also moves on for a listing that fails.
            ++count;
            progress.setcnt(count);
            progress.affiche();
            RecoveryUnit unit("pentree");
            unit.run([&] {
                // Leaves the listing's row current, which resetUnavailable depends on. A listing
                // that is available and already registered is not changed at all.
                reg.findOrAppend(s, t.mandataire, t.number);
                if (availability && t.unavailable) reg.resetUnavailable();
            });
        }
    }
}

// What the listings of the source (and dossier, for 004-006) are. A source
// that cannot be read keeps its rows (Known::Keep); the register's row is
// current again afterwards.
Known knownListings(const std::vector<Folder>& prp, const std::string& source,
                    const std::string& mand, Register& reg) {
    Known known;
    Cursor& c = reg.cursor();
    // The preparation opens and selects other tables while goneRows is walking the register, so
    // its position is noted here and restored below.
    int64_t here = c.recno();
    RecoveryUnit unit("pentree");
    bool ok = unit.run([&] {
        if (agencySource(source))
            known = prepareAgency(prp, source, reg);
        else if (lotSource(source))
            known = prepareLots(prp, source, mand);
        else if (source == "007")
            known = prepareAffaires();
        else if (source == "009")
            known = prepareVelcomira(reg);
    });
    // A set filled only in part would make existing listings look gone, so it is replaced by an
    // empty Known in Keep mode.
    if (!ok) known = Known{};
    xbase::workAreas().select("plsbi");
    if (c.recno() != here) c.go(here);
    return known;
}

long long registerRows(Register& reg) {
    Cursor& c = reg.cursor();
    reg.order("");
    long long rows = 0;
    // Deleted rows are hidden here as in goneRows, so the bar's maximum matches the rows that
    // goneRows will visit.
    for (c.goTop(); !c.eof(); c.skip()) ++rows;
    return rows;
}

// The register rows whose listing is gone from its source, in key order;
// each source is read once (once per dossier for 004-006).
std::vector<int64_t> goneRows(const std::vector<Folder>& prp, Register& reg,
                              IntakeProgress& progress) {
    Cursor& c = reg.cursor();
    // This order groups the rows by source and mandate. known is rebuilt whenever the group
    // changes, so an unsorted walk would read the same tables again and again.
    reg.order("smn");
    // Record numbers are only collected during the walk; pruneGone deletes the rows once it is
    // over.
    std::vector<int64_t> gone;
    // Equal to no real source, so the first row loads its listings.
    std::string prevSource = "*", prevMand = "*";
    Known known;
    long long done = 0;
    for (c.goTop(); !c.eof(); c.skip()) {
        std::string source = cut(c.get(reg.fSource()).str(), 3);
        std::string mand = alltrim(c.get(reg.fMand()).str());
        std::string numero = alltrim(c.get(reg.fNumero()).str());
        if (source != prevSource || (lotSource(source) && mand != prevMand))
            known = knownListings(prp, source, mand, reg);
        prevSource = source;
        prevMand = mand;
        if (known.mode == Known::Drop ||
            (known.mode == Known::Check && !exists(known, source, mand, numero)))
            gone.push_back(c.recno());
        progress.setcnt(++done);
        progress.affiche();
    }
    return gone;
}

// Prune pass: register rows whose listing left its source go.
void pruneGone(const std::vector<Folder>& prp, Register& reg, IntakeProgress& progress) {
    long long rows = registerRows(reg);
    startProgress(progress, text("Recherche des affaires supprimées..."), rows);
    std::vector<int64_t> gone = goneRows(prp, reg, progress);
    if (globals().gcsqldorsemi == "O") closeIfOpen("jolot");
    endProgress(progress, rows);
    // A read that failed halfway leaves its table open, so both aliases are closed here once more.
    closeIfOpen("ebien");
    closeIfOpen("jolot");
    Cursor& c = reg.cursor();
    reg.order("");
    for (int64_t r : gone) {
        c.go(r);
        c.remove();
    }
}

// Sources 001-003 under the agency filter keep the agency's own rows only.
void filterAgencies(const IntakeHooks& hooks, Register& reg) {
    const std::vector<std::string> sources = hooks.sources ? hooks.sources() : gasources();
    Cursor& c = reg.cursor();
    for (const std::string& s : sources) {
        // Needed after the import, because types other than V, L and S take rows without looking
        // at the agency.
        if (!agencySource(s)) continue;
        std::string code = alltrim(agencyCode(hooks, s));
        if (!globals().glfiltreag) continue;
        xbase::workAreas().select("plsbi");
        for (c.goTop(); !c.eof(); c.skip())
            if (cut(c.get(reg.fSource()).str(), 3) == s &&
                alltrim(c.get(reg.fMand()).str()) != code)
                c.remove();
    }
}

// Rows without a key go; true when the register then holds deleted rows.
bool dropKeylessRows(Register& reg) {
    Cursor& c = reg.cursor();
    bool anyDeleted = false;
    SwapGuard shown(xbase::settings().deleted, false);  // rows deleted before count too
    for (c.goTop(); !c.eof(); c.skip()) {
        // This loop also sees deleted rows, so they are passed over here. A row needs a source, a
        // mandate and at least one of numero and numk: 010 fills only numk, the others only
        // numero.
        if (!c.deleted() && (alltrim(c.get(reg.fSource()).str()).empty() ||
                             alltrim(c.get(reg.fMand()).str()).empty() ||
                             (alltrim(c.get(reg.fNumero()).str()).empty() &&
                              alltrim(c.get(reg.fNumk()).str()).empty())))
            c.remove();
        // Counts the row just removed as well as those the earlier passes deleted; pentree packs
        // the table on this answer.
        if (c.deleted()) anyDeleted = true;
    }
    return anyDeleted;
}

}  // namespace

std::unique_ptr<IntakeProgress> makeIntakeProgress(
    const std::function<std::unique_ptr<IntakeProgress>()>& factory) {
    // A factory that returns null is treated like no factory.
    std::unique_ptr<IntakeProgress> p = factory ? factory() : nullptr;
    // The cast gives null without an application object or with one that has no widgets; the
    // silent progress is used then.
    if (!p && qobject_cast<QApplication*>(QCoreApplication::instance()))
        p = std::make_unique<ThermoProgress>();
    if (!p) p = std::make_unique<NoProgress>();
    return p;
}

// The sign counts towards the width: -42 in width 6 gives "-00042". A longer number is returned
// whole, so a caller with a fixed column has to cut it.
std::string zeroPadded(long long number, size_t width) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    std::string sign = number < 0 ? "-" : "";
    size_t used = digits.size() + sign.size();
    return sign + (used < width ? std::string(width - used, '0') : std::string()) + digits;
}

// "12", "3" and "45" give "000012", "00003" and "0045", joined as "000012000030045". A part longer
// than its width is not cut and makes the key longer.
std::string numk010(std::string_view imm, std::string_view local, std::string_view lot) {
    auto pad = [](std::string_view v, size_t w) {
        std::string t = alltrim(v);
        return t.size() < w ? std::string(w - t.size(), '0') + t : t;
    };
    return pad(imm, 6) + pad(local, 5) + pad(lot, 4);
}

// The search ignores case and finds words anywhere in the text. An empty text counts as a sale,
// "Vente/Location" matches both V and L, and a location text that contains "saison" matches S but
// not L. Any other type code matches everything.
bool typeTransMatches(std::string_view tr, std::string_view typeTrans) {
    std::string t = lowerTrim(typeTrans);
    auto has = [&](const char* w) { return t.find(w) != std::string::npos; };
    if (tr == "V") return t.empty() || has("vente");
    if (tr == "L") return has("location") && !has("saison");
    if (tr == "S") return has("saison");
    return true;
}

// After trimming, the comparison is exact and in upper case, so "com" or an empty text leaves the
// listing available.
bool avancementUnavailable(std::string_view avancemnt) {
    std::string a = alltrim(avancemnt);
    return a == "COM" || a == "ACT" || a == "RET" || a == "EST";
}

void pentree(const IntakeHooks& hooks) {
    CallLevel level("pentree");
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkAreas::Saved saved(w);
    // Deleted rows stay hidden for the intake, whatever the caller had.
    SwapGuard<bool> hideDeleted(xbase::settings().deleted, true);

    // prp has to live until the end of the intake, since the passes keep pointers to its folders.
    std::vector<Folder> prp = readPrp();
    std::vector<Type> types = readPtr();
    Register reg;

    // The folders are read before any register row changes; the readers need the register's
    // widths, and the bar needs the total.
    std::vector<Pass> passes = readFolders(prp, types, reg, hooks);
    const long long total = rowCount(passes);
    dropUnnamedSources(types, reg);

    std::unique_ptr<IntakeProgress> progress = showProgress(hooks, total);
    importRows(passes, reg, *progress);
    endProgress(*progress, total);

    // The removals come after the import because it can add rows they must take out, such as
    // another agency's or those with an empty number. Packing comes last, as the record numbers
    // collected in goneRows must still be valid when pruneGone uses them.
    pruneGone(prp, reg, *progress);
    filterAgencies(hooks, reg);
    // A register without deleted rows is left as it is: nothing to pack.
    if (dropKeylessRows(reg)) packDataTable("plsbi");
    w.select("plsbi");
    // Set directly and not through reg, which remembers the empty order as already in force and
    // would skip the call.
    xbase::setOrder("", "plsbi");
}

}  // namespace zd
