/*
 * Writes a cursor's rows and field definitions as a pair of XML texts and reads such a pair back
 * into typed values. Going out, dataXml turns each field into text through valueText, while
 * schemaXsd records its type through describe. Coming back, the schema must first pass through
 * mappingSchema, since readBackup finds the row element by the sql:relation attribute added there;
 * convert then parses each text by its column's type. Writers and readers must agree on type names
 * and text formats, so a change on one side needs the matching change on the other.
 */
#include "common/data/sauvegardexml.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/text/cp1252.h"
#include "platform/xbase/format.h"
#include "platform/xbase/names.h"

namespace zd::sauvegarde {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

namespace {

const char* kMsdata = "urn:schemas-microsoft-com:xml-msdata";
const char* kRoot = "VFPData";

std::string lower(std::string_view s) {
    return xbase::lowerText(s);
}

std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

std::string dateText(int32_t jd) {
    int y, m, d;
    xbase::ymdFromJulian(jd, y, m, d);
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
    return b;
}

// Milliseconds since midnight as hh:mm:ss, with three more digits only when there is a fraction:
// 45296789 gives 12:34:56.789, and 45296000 gives 12:34:56. readDateTime accepts both forms.
std::string timeText(int32_t ms) {
    std::string t = two(ms / 3600000) + ":" + two(ms / 60000 % 60) + ":" + two(ms / 1000 % 60);
    if (ms % 1000) {
        char b[8];
        std::snprintf(b, sizeof b, ".%03d", ms % 1000);
        t += b;
    }
    return t;
}

// Two upper-case digits per byte, high half first, so byte 0x4A becomes 4A. The unsigned loop
// variable matters: a negative char would give a negative index.
std::string hex(std::string_view bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string numberText(const Value& v, int decimals) {
    char b[64];
    if (v.type() == Type::Integer) {
        std::snprintf(b, sizeof b, "%.0f", v.num());
    } else if (decimals >= 0 && v.type() != Type::Double && v.type() != Type::Float) {
        std::snprintf(b, sizeof b, "%.*f", decimals, v.num());
    } else {
        std::snprintf(b, sizeof b, "%.17g", v.num());
    }
    return b;
}

// Text of a value as the data file holds it; nullopt for a value written
// as no element (null, the empty date).
std::optional<std::string> valueText(const Value& v, const xbase::FieldDef& f) {
    if (v.isNull()) return std::nullopt;
    // Tested before the type switch, because binary text must be neither trimmed nor converted to
    // UTF-8.
    if (f.binary && v.isText()) return hex(v.str());
    switch (v.type()) {
        case Type::Character:
            // Padding blanks are dropped from a fixed-width field, whereas a memo keeps its
            // trailing blanks as content.
            return plat::text::toUtf8(xbase::trimRight(v.str()));
        case Type::Memo:
            return plat::text::toUtf8(v.str());
        case Type::Logical:
            return std::string(v.boolean() ? "true" : "false");
        case Type::Date:
            // Julian day 0 stands for the empty date; leaving the element out makes it read back
            // as nullopt.
            if (v.julian() == 0) return std::nullopt;
            return dateText(v.julian());
        case Type::DateTime:
            if (v.julian() == 0) return std::nullopt;
            return dateText(v.julian()) + "T" + timeText(v.msOfDay());
        default:
            break;
    }
    if (v.isNumber()) return numberText(v, f.decimals);
    return plat::text::toUtf8(v.str());
}

void restriction(pugi::xml_node element, const char* base) {
    element.append_child("xsd:simpleType")
        .append_child("xsd:restriction")
        .append_attribute("base") = base;
}

// Declares the XML type that typeOf later reads back. Simple types go in a type attribute; those
// with a width or precision, and binary ones, go in a nested restriction. Binary is tested first
// so that the declared type matches the hexadecimal text valueText writes.
void describe(pugi::xml_node column, const xbase::FieldDef& f) {
    if (f.binary) {
        restriction(column, "xsd:hexBinary");
        return;
    }
    switch (f.type) {
        case Type::DateTime:
            column.append_attribute("type") = "xsd:dateTime";
            return;
        case Type::Date:
            column.append_attribute("type") = "xsd:date";
            return;
        case Type::Logical:
            column.append_attribute("type") = "xsd:boolean";
            return;
        case Type::Integer:
            column.append_attribute("type") = "xsd:int";
            return;
        case Type::Double:
        case Type::Float:
            column.append_attribute("type") = "xsd:double";
            return;
        case Type::Memo:
            column.append_attribute("type") = "xsd:string";
            return;
        case Type::Character: {
            auto r = column.append_child("xsd:simpleType").append_child("xsd:restriction");
            r.append_attribute("base") = "xsd:string";
            r.append_child("xsd:maxLength").append_attribute("value") = f.width;
            return;
        }
        default: {
            auto r = column.append_child("xsd:simpleType").append_child("xsd:restriction");
            r.append_attribute("base") = "xsd:decimal";
            r.append_child("xsd:totalDigits").append_attribute("value") = std::max(1, f.width);
            r.append_child("xsd:fractionDigits").append_attribute("value") =
                std::max(0, f.decimals);
            return;
        }
    }
}

std::string saved(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Builds the result apart and resumes after each match in the source, so inserted text is never
// searched again. mappingSchema depends on this, as its last replacement contains the text it
// replaces. from must not be empty, or the search would stay at one position for ever.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    size_t start = 0;
    for (size_t at; (at = s.find(from, start)) != std::string::npos; start = at + from.size()) {
        out.append(s, start, at - start);
        out += to;
    }
    out.append(s, start, std::string::npos);
    s = std::move(out);
}

bool sqlName(std::string_view n) {
    if (n.empty()) return false;
    for (unsigned char c : n)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return !(n[0] >= '0' && n[0] <= '9');
}

std::string typeOf(pugi::xml_node column) {
    if (auto t = column.attribute("type")) return t.value();
    if (auto b = column.child("xsd:simpleType").child("xsd:restriction").attribute("base"))
        return b.value();
    return "xsd:string";
}

// The whole text must be consumed: 42 passes, 42a and an empty text do not. out is written only on
// success.
bool wholeNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long long n = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = static_cast<double>(n);
    return true;
}

// Refuses inf and nan, which strtod would parse, as well as a value too large for a double, such
// as 1e999.
bool decimalNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

bool readDate(const std::string& s, int32_t& jd) {
    int y, m, d;
    char tail;
    // The extra %c catches trailing characters by raising the count to 4. The length test then
    // refuses unpadded forms: 2024-1-5 scans as three numbers but has only 8 characters.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
    if (s.size() != 10 || !xbase::isValidYmd(y, m, d)) return false;
    jd = xbase::julianFromYmd(y, m, d);
    return true;
}

bool readDateTime(const std::string& s, int32_t& jd, int32_t& ms) {
    if (s.size() < 19 || s[10] != 'T' || !readDate(s.substr(0, 10), jd)) return false;
    int h, mi, se, n = 0;
    // %n holds the characters consumed, so requiring 8 refuses shortened parts and makes position
    // 19 the start of any fraction.
    if (std::sscanf(s.c_str() + 11, "%2d:%2d:%2d%n", &h, &mi, &se, &n) != 3 || n != 8) return false;
    if (h > 23 || mi > 59 || se > 59) return false;
    int frac = 0;
    std::string rest = s.substr(19);
    if (!rest.empty()) {
        if (rest[0] != '.' || rest.size() > 4 || rest.size() < 2) return false;
        // Missing digits count as zeros, so .5 becomes 500 ms and .05 becomes 50 ms; 12:34:56.5
        // gives 45296500.
        for (size_t i = 1; i < 4; ++i) {
            char c = i < rest.size() ? rest[i] : '0';
            if (c < '0' || c > '9') return false;
            frac = frac * 10 + (c - '0');
        }
    }
    ms = ((h * 60 + mi) * 60 + se) * 1000 + frac;
    return true;
}

bool readHex(const std::string& s, std::string& out) {
    if (s.size() % 2) return false;
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        int a = nibble(s[i]), b = nibble(s[i + 1]);
        if (a < 0 || b < 0) return false;
        out += static_cast<char>(a * 16 + b);
    }
    return true;
}

// Parses one text by its column type. nullopt means text the type does not allow, which readBackup
// reports as an error; an absent element never gets here. An empty text is therefore valid for a
// string or hexBinary column but an error for a number, date or boolean.
std::optional<Value> convert(const std::string& type, const std::string& text) {
    double n = 0;
    int32_t jd = 0, ms = 0;
    if (type == "xsd:string") return Value::text(plat::text::fromUtf8(text));
    if (type == "xsd:int" || type == "xsd:integer" || type == "xsd:long" || type == "xsd:short") {
        if (!wholeNumber(text, n)) return std::nullopt;
        return Value::number(n, 0, 0);
    }
    if (type == "xsd:decimal" || type == "xsd:double" || type == "xsd:float") {
        if (!decimalNumber(text, n)) return std::nullopt;
        return Value::number(n);
    }
    if (type == "xsd:boolean") {
        if (text == "true" || text == "1") return Value::logical(true);
        if (text == "false" || text == "0") return Value::logical(false);
        return std::nullopt;
    }
    if (type == "xsd:date") {
        if (!readDate(text, jd)) return std::nullopt;
        return Value::date(jd);
    }
    if (type == "xsd:dateTime") {
        if (!readDateTime(text, jd, ms)) return std::nullopt;
        return Value::dateTime(jd, ms);
    }
    if (type == "xsd:hexBinary") {
        std::string bytes;
        if (!readHex(text, bytes)) return std::nullopt;
        return Value::text(std::move(bytes));
    }
    return std::nullopt;
}

// Has to list the same names as convert. A type present only here would pass the schema check,
// then have each of its values refused as invalid.
bool knownType(const std::string& t) {
    for (const char* k :
         {"xsd:string", "xsd:int", "xsd:integer", "xsd:long", "xsd:short", "xsd:decimal",
          "xsd:double", "xsd:float", "xsd:boolean", "xsd:date", "xsd:dateTime", "xsd:hexBinary"})
        if (t == k) return true;
    return false;
}

[[noreturn]] void unreadable(const std::string& name, const std::string& why) {
    throw FileError(cp("Le fichier ") + name + cp(" est illisible : ") + why, name);
}

}  // namespace

// Walks the cursor from its first row and leaves it at the end, so a caller that needs its
// position must save it. A row whose values are all left out still gets its own empty element,
// which keeps the row count.
std::string dataXml(xbase::Cursor& rows, const std::string& rowName) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    auto root = doc.append_child(kRoot);
    const auto& fields = rows.fields();
    std::vector<std::string> names;
    for (const auto& f : fields) names.push_back(lower(f.name));
    for (rows.goTop(); !rows.eof(); rows.skip()) {
        auto row = root.append_child(rowName.c_str());
        for (size_t i = 0; i < fields.size(); ++i) {
            auto text = valueText(rows.get(static_cast<int>(i)), fields[i]);
            if (!text) continue;
            // A blank character field still gets an element here, so it reads back as an empty
            // string and not as nullopt.
            row.append_child(names[i].c_str()).text().set(text->c_str());
        }
    }
    return saved(doc);
}

std::string schemaXsd(const xbase::Cursor& rows, const std::string& rowName) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    auto schema = doc.append_child("xsd:schema");
    schema.append_attribute("id") = kRoot;
    schema.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    // mappingSchema looks for this declaration followed directly by the closing bracket, so
    // xmlns:msdata must stay the last attribute. The same holds for IsDataSet below, and maxOccurs
    // must stay the only attribute of the choice.
    schema.append_attribute("xmlns:msdata") = kMsdata;
    auto root = schema.append_child("xsd:element");
    root.append_attribute("name") = kRoot;
    root.append_attribute("msdata:IsDataSet") = "true";
    auto choice = root.append_child("xsd:complexType").append_child("xsd:choice");
    choice.append_attribute("maxOccurs") = "unbounded";
    auto row = choice.append_child("xsd:element");
    row.append_attribute("name") = rowName.c_str();
    row.append_attribute("minOccurs") = "0";
    row.append_attribute("maxOccurs") = "unbounded";
    auto sequence = row.append_child("xsd:complexType").append_child("xsd:sequence");
    for (const auto& f : rows.fields()) {
        auto column = sequence.append_child("xsd:element");
        column.append_attribute("name") = lower(f.name).c_str();
        column.append_attribute("minOccurs") = "0";
        describe(column, f);
    }
    return saved(doc);
}

// Edits the schema as text, so it relies on the exact spelling and attribute order that schemaXsd
// produces; a pattern that is not found changes nothing and raises no error.
std::string mappingSchema(std::string_view schema, std::string_view table) {
    std::string s(schema);
    replaceAll(s, ":xml-msdata\">",
               ":xml-msdata\" xmlns:sql=\"urn:schemas-microsoft-com:mapping-schema\">");
    replaceAll(s, "IsDataSet=\"true\">", "IsDataSet=\"true\" sql:is-constant=\"1\">");
    replaceAll(s, "<xsd:choice maxOccurs=\"unbounded\">", "<xsd:sequence>");
    replaceAll(s, "</xsd:choice>", "</xsd:sequence>");
    replaceAll(s, "type=\"xsd:dateTime\"", "type=\"xsd:dateTime\" sql:datatype=\"dateTime\"");
    // Table names travel as attribute text: the XML specials are escaped.
    std::string t;
    for (char c : lower(table)) {
        if (c == '"')
            t += "&quot;";
        else if (c == '&')
            t += "&amp;";
        else if (c == '<')
            t += "&lt;";
        else
            t += c;
    }
    // Row and column elements both carry minOccurs 0, so both gain the relation: for table Clients
    // the text becomes sql:relation="clients" minOccurs="0".
    replaceAll(s, "minOccurs=\"0\"", "sql:relation=\"" + t + "\" minOccurs=\"0\"");
    return s;
}

Rows readBackup(std::string_view mappedSchema, std::string_view data, std::string_view table,
                const std::string& schemaName, const std::string& dataName) {
    pugi::xml_document schema;
    auto parsed = schema.load_buffer(mappedSchema.data(), mappedSchema.size());
    if (!parsed) unreadable(schemaName, parsed.description());
    const std::string relation = lower(table);
    pugi::xml_node rowElement;
    int found = 0;
    // Columns carry the relation too; only an element with a complexType child is taken as a row
    // element. pugixml matches the sql prefix as written, without resolving the namespace.
    for (auto n : schema.select_nodes("//*[local-name()='element'][@sql:relation]")) {
        auto e = n.node();
        if (lower(e.attribute("sql:relation").value()) != relation) continue;
        if (!e.child("xsd:complexType")) continue;
        rowElement = e;
        ++found;
    }
    // None means the schema belongs to another table or was not mapped; more than one would leave
    // the choice of row element open.
    if (found != 1) unreadable(schemaName, "pas de lignes de la table " + std::string(table));
    Rows out;
    for (auto c :
         rowElement.child("xsd:complexType").child("xsd:sequence").children("xsd:element")) {
        std::string name = c.attribute("name").value();
        if (!sqlName(name)) unreadable(schemaName, "nom de colonne invalide " + name);
        for (const auto& known : out.columns)
            if (xbase::sameName(known.name, name))
                unreadable(schemaName, "colonne en double " + name);
        out.columns.push_back({name, typeOf(c)});
        if (!knownType(out.columns.back().type))
            unreadable(schemaName, "type inconnu " + out.columns.back().type);
    }
    if (out.columns.empty()) unreadable(schemaName, "aucune colonne");

    pugi::xml_document doc;
    // Line ends and blank values stay as the backup wrote them.
    const unsigned flags = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
    // With the default flags a CRLF in a memo would come back as LF, and a value made only of
    // blanks as an empty text.
    parsed = doc.load_buffer(data.data(), data.size(), flags);
    if (!parsed) unreadable(dataName, parsed.description());
    auto root = doc.document_element();
    if (!root) unreadable(dataName, "document vide");
    const std::string rowName = rowElement.attribute("name").value();
    for (auto row : root.children(rowName.c_str())) {
        std::vector<std::optional<Value>> values;
        values.reserve(out.columns.size());
        for (const auto& c : out.columns) {
            auto e = row.child(c.name.c_str());
            if (!e) {
                // Keeps values aligned with out.columns, so index i means the same column in each
                // row.
                values.emplace_back();
                continue;
            }
            std::string text = e.text().get();
            auto v = convert(c.type, text);
            if (!v)
                throw FileError(cp("Le fichier ") + dataName +
                                    cp(" contient une valeur invalide pour la colonne ") + c.name +
                                    " : " + plat::text::fromUtf8(text),
                                dataName);
            values.push_back(std::move(v));
        }
        out.rows.push_back(std::move(values));
    }
    return out;
}

}  // namespace zd::sauvegarde
