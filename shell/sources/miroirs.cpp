#include "shell/sources/miroirs.h"

#include <set>

#include "platform/text/case.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "shell/kit/scope.h"
#include "shell/sources/miroirs_tables.h"

namespace zd {

namespace {

using xbase::Value;

// Position of the n-th comma (1-based n), npos when the line has fewer.
size_t nthComma(std::string_view s, int n) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ',' && --n == 0) return i;
    }
    return std::string_view::npos;
}

// The next field up to a comma; the rest goes on after it. Without a comma
// the whole rest is the field.
std::string_view cutField(std::string_view& rest) {
    size_t c = rest.find(',');
    std::string_view f = rest.substr(0, c);
    rest = c == std::string_view::npos ? std::string_view{} : rest.substr(c + 1);
    return f;
}

// The mirror's lines, trimmed, without the blank ones.
bool readMirror(const char* name, std::vector<std::string>& lines) {
    std::string bytes;
    if (!readTextFile(startFile(name), bytes)) return false;
    for (std::string& l : splitLines(bytes)) {
        std::string t = alltrim(l);
        if (!t.empty()) lines.push_back(std::move(t));
    }
    return true;
}

// A record of the table holding the named values, the other fields blank.
std::vector<Value> recordOf(const xbase::Cursor& c,
                            std::initializer_list<std::pair<const char*, Value>> values) {
    std::vector<Value> rec;
    rec.reserve(c.fields().size());
    for (const xbase::FieldDef& f : c.fields())
        rec.push_back(Value::blank(f.type, f.width, f.decimals));
    for (const auto& [name, v] : values) {
        int i = c.fieldIndex(name);
        if (i < 0)
            throw xbase::Error(xbase::kFieldNotFound,
                               std::string("Variable '") + name + "' is not found.");
        rec[size_t(i)] = v;
    }
    return rec;
}

// Set while a reload has emptied the table but not refilled it: the
// writers then leave the mirror alone, so a failure half-way (disk full)
// cannot make a partial table the lasting copy.
bool& incomplete(const char* table) {
    static bool ptr = false, prp = false;
    return table[1] == 't' ? ptr : prp;
}

// Empties the table for good and fills it with the records, then leaves it
// open shared. The zap is the engine's rewrite under a temporary name; the
// records are known before it starts.
void reload(const char* table, const std::vector<std::vector<Value>>& records) {
    xbase::Table& t = openDataExclusive(table);
    incomplete(table) = true;
    t.zap();
    for (const auto& r : records) t.appendRecord(r);
    xbase::workAreas().close(table);
    incomplete(table) = false;
    gsele(table);
}

std::string text(const xbase::Cursor& c, const char* field) {
    return alltrim(c.get(field).str());
}

// Removes, in the walk order of the area, every row equal in all the named
// fields to one met before it: the first of each group stays.
void removeDuplicates(xbase::Cursor& c, std::initializer_list<const char*> fields) {
    std::vector<int> idx;
    for (const char* f : fields) {
        int i = c.fieldIndex(f);
        if (i < 0)
            throw xbase::Error(xbase::kFieldNotFound,
                               std::string("Variable '") + f + "' is not found.");
        idx.push_back(i);
    }
    std::set<std::vector<std::string>> seen;
    for (c.goTop(); !c.eof(); c.skip()) {
        std::vector<std::string> key;
        key.reserve(idx.size());
        for (int i : idx) {
            Value v = c.get(i);
            key.push_back(v.type() == xbase::Type::Logical ? (v.boolean() ? "T" : "F") : v.str());
        }
        if (!seen.insert(std::move(key)).second) c.remove();
    }
}

}  // namespace

PtrRow parsePtrLine(std::string_view line) {
    PtrRow r;
    if (line.empty()) return r;
    r.code = plat::text::upper(line.substr(0, 1));
    size_t second = nthComma(line, 2);
    if (line.size() > 2)
        r.libelle = std::string(
            line.substr(2, second == std::string_view::npos ? std::string_view::npos : second - 2));
    if (second != std::string_view::npos) r.source = std::string(line.substr(second + 1));
    return r;
}

PrpRow parsePrpLine(std::string_view line) {
    PrpRow r;
    std::string_view rest = line;
    r.source = std::string(cutField(rest));
    r.type = std::string(cutField(rest));
    r.dossier = std::string(cutField(rest));
    std::string_view actif = cutField(rest);
    r.actif = actif == "O" || actif == "o";
    r.rep = std::string(rest);
    return r;
}

namespace {

// Reloads the table from the lines of its mirror file, each made a record
// by toRecord; false when the file cannot be read.
template <class ToRecord>
bool reloadFromMirror(const char* table, const char* file, ToRecord toRecord) {
    std::vector<std::string> lines;
    if (!readMirror(file, lines)) return false;
    xbase::Cursor& shape = *gsele(table).cursor;
    std::vector<std::vector<Value>> records;
    records.reserve(lines.size());
    for (const std::string& l : lines) records.push_back(toRecord(shape, l));
    reload(table, records);
    return true;
}

}  // namespace

bool ptrrd() {
    return reloadFromMirror("ptr", "ptr.ini", [](const xbase::Cursor& shape, const std::string& l) {
        PtrRow r = parsePtrLine(l);
        return recordOf(shape, {{"code", Value::text(r.code)},
                                {"libelle", Value::text(r.libelle)},
                                {"source", Value::text(r.source)}});
    });
}

bool prprd() {
    return reloadFromMirror("prp", "prp.ini", [](const xbase::Cursor& shape, const std::string& l) {
        PrpRow r = parsePrpLine(l);
        return recordOf(shape, {{"source", Value::text(r.source)},
                                {"type", Value::text(r.type)},
                                {"dossier", Value::text(r.dossier)},
                                {"actif", Value::logical(r.actif)},
                                {"rep", Value::text(r.rep)}});
    });
}

void ptrwr() {
    if (incomplete("ptr")) return;
    SwapGuard hide(xbase::settings().deleted, true);
    xbase::Cursor& c = *gsele("ptr").cursor;
    removeDuplicates(c, {"code", "libelle", "source"});
    std::string out;
    for (c.goTop(); !c.eof(); c.skip()) {
        out += text(c, "code") + "," + text(c, "libelle") + "," + text(c, "source") + "\r\n";
    }
    replaceTextFile(startFile("ptr.ini"), out);
}

void prpwr() {
    if (incomplete("prp")) return;
    SwapGuard hide(xbase::settings().deleted, true);
    xbase::Cursor& c = *gsele("prp", "code").cursor;
    removeDuplicates(c, {"source", "type", "dossier", "actif", "rep"});
    std::string out;
    for (c.goTop(); !c.eof(); c.skip()) {
        out += text(c, "source") + "," + text(c, "type") + "," + text(c, "dossier") + "," +
               (c.get("actif").boolean() ? "O" : "N") + "," + text(c, "rep") + "\r\n";
    }
    replaceTextFile(startFile("prp.ini"), out);
}

}  // namespace zd
