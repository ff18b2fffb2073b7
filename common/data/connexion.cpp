#include "common/data/connexion.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/texte.h"
#include "platform/report/areascontext.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/format.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/names.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

using nlohmann::json;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

namespace {

const char* kConnection = "SqlConnexion";
const char* kContainer = "basedbf.dbc";

std::string text(const xbase::Cursor& c, const char* field) {
    int i = c.fieldIndex(field);
    if (i < 0) return {};
    Value v = c.get(i);
    return v.isNull() ? std::string() : alltrim(v.isText() ? v.str() : std::string());
}

int number(const xbase::Cursor& c, const char* field) {
    int i = c.fieldIndex(field);
    if (i < 0) return 0;
    Value v = c.get(i);
    if (v.isNull()) return 0;
    if (v.isNumber()) return static_cast<int>(v.num());
    return std::atoi(alltrim(v.str()).c_str());
}

std::string lowerType(const xbase::Cursor& c) {
    return xbase::lowerText(text(c, "TypeCol"));
}

// Text as the pending lists send it: trimmed.
Value pendingValue(const Value& v) {
    if (v.isText() && !v.isNull()) return Value::text(alltrim(v.str()), v.type() == Type::Memo);
    if ((v.type() == Type::Date || v.type() == Type::DateTime) && !v.isNull() && v.julian() == 0)
        return Value::null(v.type());
    return v;
}

bool pending(const std::vector<std::pair<std::string, Value>>& list) {
    for (const auto& [name, v] : list)
        if (!alltrim(name).empty()) return true;
    return false;
}

void clearPending(std::vector<std::pair<std::string, Value>>& list) {
    list.assign(1, {std::string(), Value::text("")});
}

json fieldJson(const DefinitionVue::Champ& c) {
    return {{"nom", c.field.name},       {"type", std::string(1, static_cast<char>(c.field.type))},
            {"largeur", c.field.width},  {"decimales", c.field.decimals},
            {"miseajour", c.updateName}, {"cle", c.key},
            {"modifiable", c.updatable}};
}

}  // namespace

connexion::connexion() {
    clearPending(gains);
    clearPending(gaupd);
}

connexion::~connexion() {
    acces_.sqldeconnect();
}

plat::odbc::ExecResult connexion::run(const std::string& statement,
                                      const std::vector<Value>& params) {
    if (!acces_.session() || pisqlhandle < 1) {
        plat::odbc::ExecResult r;
        r.diagnostics.push_back({"08003", 0, "Connection not open"});
        return r;
    }
    return acces_.session()->execute(statement, params);
}

bool connexion::query(const std::string& statement, const std::vector<Value>& params,
                      const std::string& name) {
    plat::odbc::ExecResult r = run(statement, params);
    if (!r.ok || !r.cursor) return false;
    sqlCursors().open(name, std::move(r.cursor));
    return true;
}

// Container ---------------------------------------------------------------------

void connexion::load() {
    definitions_.clear();
    connectionDefined_ = false;
    std::ifstream in(containerHost_, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw xbase::Error(xbase::kNotATable, "The container is damaged", containerHost_);
    try {
        if (j.contains("connexions") && j["connexions"].contains(kConnection)) {
            const json& c = j["connexions"][kConnection];
            connectionServer_ = c.value("serveur", "");
            connectionLogin_ = c.value("utilisateur", "");
            connectionBase_ = c.value("base", "");
            connectionDefined_ = true;
        }
        if (j.contains("vues"))
            for (const json& v : j["vues"]) {
                DefinitionVue d;
                d.nom = v.value("nom", "");
                d.connexion = v.value("connexion", "");
                d.requete = v.value("requete", "");
                d.tables = v.value("tables", "");
                for (const json& f : v.value("champs", json::array())) {
                    DefinitionVue::Champ c;
                    c.field.name = f.value("nom", "");
                    std::string t = f.value("type", "C");
                    c.field.type = static_cast<Type>(t.empty() ? 'C' : t[0]);
                    c.field.width = f.value("largeur", 0);
                    c.field.decimals = f.value("decimales", 0);
                    c.field.nullable = true;
                    c.updateName = f.value("miseajour", "");
                    c.key = f.value("cle", false);
                    c.updatable = f.value("modifiable", false);
                    d.champs.push_back(std::move(c));
                }
                definitions_.push_back(std::move(d));
            }
    } catch (const json::exception&) {
        throw xbase::Error(xbase::kNotATable, "The container is damaged", containerHost_);
    }
}

void connexion::save() const {
    if (containerHost_.empty()) return;
    json j = json::object();
    j["connexions"] = json::object();
    // The password is never kept: the connection takes it from memory.
    if (connectionDefined_)
        j["connexions"][kConnection] = {{"serveur", connectionServer_},
                                        {"utilisateur", connectionLogin_},
                                        {"base", connectionBase_}};
    j["vues"] = json::array();
    for (const auto& d : definitions_) {
        json champs = json::array();
        for (const auto& c : d.champs) champs.push_back(fieldJson(c));
        j["vues"].push_back({{"nom", d.nom},
                             {"connexion", d.connexion},
                             {"requete", d.requete},
                             {"tables", d.tables},
                             {"champs", champs}});
    }
    const std::string tmp = containerHost_ + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(1, '\t', false, json::error_handler_t::replace);
        if (!out) throw xbase::Error(xbase::kCannotWrite, "Cannot write the container", tmp);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, containerHost_, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw xbase::Error(xbase::kCannotWrite, "Cannot write the container", containerHost_);
    }
}

DefinitionVue* connexion::findDefinition(std::string_view view) {
    for (auto& d : definitions_)
        if (xbase::sameName(alltrim(d.nom), alltrim(view))) return &d;
    return nullptr;
}

const DefinitionVue* connexion::definition(std::string_view view) const {
    return const_cast<connexion*>(this)->findDefinition(view);
}

// Connection --------------------------------------------------------------------

void connexion::creatconnexion(std::string_view server, std::string_view login,
                               std::string_view password, std::string_view database) {
    psserveur = server;
    psuser = login;
    psmdp = password;
    psbase = database;
    containerHost_ = plat::winpath::toHost(plat::winpath::join(globals().grepdossier, kContainer));
    load();
    connectionServer_ = psserveur;
    connectionLogin_ = psuser;
    connectionBase_ = psbase;
    connectionDefined_ = true;
    save();
    acces_.serveur = psserveur;
    acces_.user = psuser;
    acces_.mdp = psmdp;
    acces_.base = psbase;
    acces_.sqlconnect();
    pisqlhandle = acces_.handle > 0 ? acces_.handle : 0;
}

void connexion::delconnexion() {
    // Closing the container closes its views.
    for (const auto& v : gavue) sqlCursors().close(alltrim(v.nom));
    gavue.clear();
    ginbvues = 0;
    relations_.clear();
    connectionDefined_ = false;
    if (!containerHost_.empty()) save();
    acces_.sqldeconnect();
    pisqlhandle = 0;
}

// Views ---------------------------------------------------------------------------

void connexion::selectsql(std::string_view table, std::string_view order, std::string_view value,
                          std::string_view option) {
    const std::string t = alltrim(table);
    bool reuse = false;
    for (size_t i = 0; i < gavue.size(); ++i) {
        if (!xbase::sameName(alltrim(gavue[i].nom), t)) continue;
        if (gavue[i].ordre == order && gavue[i].valeur == value && sqlCursors().used(t)) {
            reuse = true;
        } else {
            delvue(gavue[i].nom, i);
        }
        break;
    }
    if (!reuse) creatvue(t, order, value, option);
    if (!sqlCursors().select(t))
        throw xbase::Error(xbase::kAliasNotFound,
                           "Alias '" + xbase::upperAscii(t) + "' is not found.");
    sqlCursors().find(t)->goTop();
}

void connexion::creatvue(std::string_view table, std::string_view order, std::string_view value,
                         std::string_view option) {
    const std::string t = alltrim(table), o = alltrim(order);
    query("select * from fctFields(?)", {Value::text(t)}, "curChamps");
    std::string columns;
    if (xbase::Cursor* c = sqlCursors().find("curChamps"))
        for (c->goTop(); !c->eof(); c->skip()) {
            if (!columns.empty()) columns += ", ";
            columns += text(*c, "NomCol");
        }
    const std::string source = o.empty() ? t : t + "_" + o;
    std::string filter;
    const std::string v(value);
    if (!v.empty()) {
        if (o.empty()) {
            // Without an order the value is the caller's own condition.
            filter = " and " + v;
        } else {
            std::string comparison = " = ", literal = v;
            if (option == "E") {
                comparison = " like ";
                literal += "%";
            } else if (option == "N") {
                comparison = " >= ";
            }
            filter = " and " + filtrevue(t, o) + comparison + sqlTextLiteral(literal);
        }
    }
    DefinitionVue d;
    d.nom = t;
    d.connexion = kConnection;
    d.requete =
        "select " + columns + " from " + sqlTableName(source) + " where pk_archive = 0" + filter;
    if (DefinitionVue* old = findDefinition(t))
        *old = std::move(d);
    else
        definitions_.push_back(std::move(d));
    paramvue(t);
    openView(*findDefinition(t));
    sqlCursors().close("curChamps");
    gavue.push_back({t, std::string(order), std::string(value)});
    ++ginbvues;
    save();
}

void connexion::paramvue(std::string_view view) {
    DefinitionVue* d = findDefinition(view);
    if (!d) return;
    const std::string v = alltrim(view);
    d->tables = v;
    d->champs.clear();
    xbase::Cursor* c = sqlCursors().find("curChamps");
    if (!c) return;
    for (c->goTop(); !c->eof(); c->skip()) {
        DefinitionVue::Champ f;
        f.field.name = xbase::upperAscii(text(*c, "NomCol"));
        f.field.nullable = true;
        const std::string type = lowerType(*c);
        if (type == "int") {
            f.field.type = Type::Integer;
            f.field.width = 4;
        } else if (type == "char") {
            f.field.type = Type::Character;
            f.field.width = std::max(1, number(*c, "LongCol"));
        } else if (type == "bit") {
            f.field.type = Type::Logical;
            f.field.width = 1;
        } else if (type == "datetime") {
            f.field.type = Type::DateTime;
            f.field.width = 8;
        } else if (type == "numeric") {
            f.field.type = Type::Numeric;
            f.field.decimals = number(*c, "LongDecimal");
            f.field.width = number(*c, "LongEntier") + f.field.decimals;
        } else if (type == "varchar") {
            f.field.type = Type::Memo;
            f.field.width = 4;
        } else {
            // Other server types keep what the driver makes of them.
            f.field.type = Type::Null;
        }
        f.updateName = v + "." + text(*c, "NomCol");
        f.key = text(*c, "Cle") == "PRIMARY KEY";
        f.updatable = !f.key;
        d->champs.push_back(std::move(f));
    }
}

bool connexion::openView(const DefinitionVue& d) {
    plat::odbc::ExecResult r = run(d.requete, {});
    if (!r.ok || !r.cursor) return false;
    xbase::Cursor& rows = *r.cursor;
    std::vector<FieldDef> fields;
    std::vector<int> from;
    for (const auto& f : rows.fields()) {
        FieldDef def = f;
        def.nullable = true;
        for (const auto& c : d.champs)
            if (xbase::sameName(c.field.name, f.name) && c.field.type != Type::Null) def = c.field;
        fields.push_back(def);
    }
    auto view = std::make_unique<xbase::MemCursor>(fields);
    for (rows.goTop(); !rows.eof(); rows.skip()) {
        std::vector<Value> values;
        values.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            Value v = rows.get(static_cast<int>(i));
            const Type t = fields[i].type;
            if (v.isNull())
                v = Value::null(t);
            else if (t == Type::Memo && v.isText())
                v = Value::text(
                    std::string(v.type() == Type::Character ? xbase::trimRight(v.str())
                                                            : std::string_view(v.str())),
                    true);
            else if (t == Type::Character && v.isText())
                v = Value::text(xbase::padRight(v.str(), static_cast<size_t>(fields[i].width)));
            else if (t == Type::Integer && v.isNumber())
                v = Value::integer(static_cast<int32_t>(v.num()));
            else if (t == Type::Numeric && v.isNumber())
                v = Value::number(v.num(), fields[i].width, fields[i].decimals);
            else if (t == Type::Logical && v.isNumber())
                v = Value::logical(v.num() != 0);
            values.push_back(std::move(v));
        }
        view->appendRecord(values);
    }
    view->goTop();
    // A view opens in a work area of its own, under the table's name.
    sqlCursors().open(d.nom, std::move(view));
    return true;
}

void connexion::delvue(std::string_view view, size_t row) {
    const std::string v = alltrim(view);
    if (row < gavue.size()) {
        gavue.erase(gavue.begin() + static_cast<std::ptrdiff_t>(row));
        --ginbvues;
    }
    sqlCursors().close(v);
    definitions_.erase(
        std::remove_if(definitions_.begin(), definitions_.end(),
                       [&](const DefinitionVue& d) { return xbase::sameName(alltrim(d.nom), v); }),
        definitions_.end());
    relations_.erase(std::remove_if(relations_.begin(), relations_.end(),
                                    [&](const Relation& r) { return xbase::sameName(r.vue, v); }),
                     relations_.end());
    save();
}

void connexion::delallvues() {
    while (!gavue.empty()) delvue(gavue.back().nom, gavue.size() - 1);
    gavue.clear();
    ginbvues = 0;
}

std::string connexion::filtrevue(std::string_view table, std::string_view order) {
    query("select * from fctOrderBy(?, ?) order by ID",
          {Value::text(alltrim(table)), Value::text(alltrim(order))}, "curIndex");
    std::string out;
    if (xbase::Cursor* c = sqlCursors().find("curIndex"))
        for (c->goTop(); !c->eof(); c->skip()) {
            const std::string col = text(*c, "NomCol"), type = lowerType(*c);
            const int whole = number(*c, "LongEntier"), dec = number(*c, "LongDecimal");
            std::string e = col;
            if (type == "int")
                e = "convert(varchar(" + std::to_string(whole) + ")," + col + ")";
            else if (type == "bit")
                e = "replace(replace(convert(varchar(1)," + col + "),'0','.F.'),'1','.T.')";
            else if (type == "datetime")
                e = "convert(varchar(10)," + col + ",112)";
            else if (type == "numeric")
                e = "replace(convert(varchar(" + std::to_string(whole + dec + 1) + ")," + col +
                    "),'.',',')";
            if (!out.empty()) out += " + ";
            out += e;
        }
    sqlCursors().close("curIndex");
    return out;
}

void connexion::creatindex(std::string_view view, std::string_view order) {
    query("select * from fctOrderBy(?, ?) order by ID",
          {Value::text(alltrim(view)), Value::text(alltrim(order))}, "curIndex");
    std::string key;
    if (xbase::Cursor* c = sqlCursors().find("curIndex"))
        for (c->goTop(); !c->eof(); c->skip()) {
            const std::string col = text(*c, "NomCol");
            if (!key.empty()) key += " + ";
            key += lowerType(*c) == "datetime" ? "DTOC(" + col + ",1)" : col;
        }
    sqlCursors().close("curIndex");
    const std::string v = alltrim(view), o = alltrim(order);
    sqlCursors().buildTag(v, o, key);
    sqlCursors().setOrder(v, o);
}

void connexion::creatrelation(std::string_view view, std::string_view order, std::string_view table,
                              std::string_view expression) {
    const std::string v = alltrim(view), o = alltrim(order);
    if (!sqlCursors().select(v))
        throw xbase::Error(xbase::kAliasNotFound,
                           "Alias '" + xbase::upperAscii(v) + "' is not found.");
    bool keyed = false;
    for (const auto& tag : sqlCursors().tags(v))
        if (xbase::sameName(alltrim(sqlCursors().tagExpression(v, tag)), o)) keyed = true;
    if (!keyed) creatindex(v, o);
    relations_.push_back({alltrim(table), v, std::string(expression)});
    suivrerelations(table);
}

void connexion::suivrerelations(std::string_view table) {
    xbase::WorkAreas& areas = xbase::workAreas();
    xbase::WorkAreas::Saved keep(areas);
    for (const auto& r : relations_) {
        if (!xbase::sameName(r.table, alltrim(table)) || !sqlCursors().used(r.vue) ||
            !sqlCursors().used(r.table))
            continue;
        areas.select(r.table);
        plat::report::AreasContext ctx(areas);
        Value key = xbase::evaluate(r.expression, ctx);
        if (!xbase::seek(key, r.vue, false)) {
            xbase::Cursor& c = *sqlCursors().find(r.vue);
            c.goBottom();
            if (!c.eof()) c.skip();  // past the last row, as an unmatched relation leaves it
        }
    }
}

void connexion::createnr(std::string_view table) {
    xbase::workAreas().cursor(alltrim(table)).appendBlank();
}

// Direct statements ------------------------------------------------------------------

std::optional<double> connexion::insertsql(std::string_view table) {
    if (!pending(gains)) return std::nullopt;
    std::string columns, markers;
    std::vector<Value> params;
    for (const auto& [name, v] : gains) {
        if (alltrim(name).empty()) continue;
        if (!columns.empty()) {
            columns += ",";
            markers += ",";
        }
        columns += sqlQuoteName(alltrim(name));
        markers += "?";
        params.push_back(pendingValue(v));
    }
    clearPending(gains);
    plat::odbc::ExecResult r = run("insert into " + sqlTableName(alltrim(table)) + " (" + columns +
                                       ") values (" + markers + ") ;SELECT SCOPE_IDENTITY()",
                                   params);
    if (!r.ok || !r.cursor || r.cursor->fields().empty()) return std::nullopt;
    r.cursor->goTop();
    if (r.cursor->eof()) return std::nullopt;
    Value id = r.cursor->get(0);
    if (id.isNull()) return std::nullopt;
    if (id.isText()) return std::strtod(id.str().c_str(), nullptr);
    return id.num();
}

bool connexion::updatesql(std::string_view table, std::string_view condition) {
    const bool any = pending(gaupd);
    std::string pairs;
    std::vector<Value> params;
    for (const auto& [name, v] : gaupd) {
        if (alltrim(name).empty()) continue;
        if (!pairs.empty()) pairs += ",";
        pairs += sqlQuoteName(alltrim(name)) + " = ?";
        params.push_back(pendingValue(v));
    }
    clearPending(gaupd);
    if (!any) return false;
    std::string statement = "update " + sqlTableName(alltrim(table)) + " set " + pairs;
    if (!alltrim(condition).empty()) statement += " where " + std::string(condition);
    return run(statement, params).ok;
}

}  // namespace zd
