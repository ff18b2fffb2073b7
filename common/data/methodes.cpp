#include "common/data/methodes.h"

#include <cstdio>
#include <map>

#include "common/data/globals.h"
#include "common/data/texte.h"
#include "platform/odbc/markers.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/names.h"

namespace zd {

using xbase::Type;
using xbase::Value;

namespace {

bool isNamed(std::string_view name, const char* what) {
    return xbase::upperAscii(alltrim(name)) == xbase::upperAscii(what);
}

std::string two(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

void appendItem(std::string& list, const std::string& item) {
    if (!list.empty()) list += ',';
    list += item;
}

bool emptyDate(const Value& v) {
    return (v.type() == Type::Date || v.type() == Type::DateTime) &&
           (v.isNull() || v.julian() == 0);
}

}  // namespace

void Methodes::queryProblem(std::string_view table, const std::string& routine) {
    plat::ui::MessageBoxRequest r;
    r.text = alltrim(plat::text::cp("Problème de requête sur ") + std::string(table) + " dans " +
                     routine);
    r.title = plat::text::cp("Contrôle");
    r.buttons = plat::ui::Buttons::Ok;
    plat::ui::boxes().messageBox(r);
}

namespace {

std::map<std::string, std::shared_ptr<Methodes>>& methodesGlobals() {
    static std::map<std::string, std::shared_ptr<Methodes>> g;
    return g;
}

// Parameter tables per product letter, in loading order.
struct ParamTable {
    const char* name;
    std::vector<const char*> tags;
};
struct Group {
    std::vector<const char*> loadedFor;
    std::vector<const char*> closedFor;
    std::vector<ParamTable> tables;
};

const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {{"J", "L", "O", "P"},
         {"J", "L", "O", "P"},
         {{"jobaux", {"jobaux"}},
          {"Jged", {"KID_ORI", "NOM_REP", "TIERS", "KID"}},
          {"Jmodereg", {"CODE", "LIB"}},
          {"Jocatego", {"CODE", "TYPECAT"}},
          {"Jocodrev", {}},
          {"Joentre", {"CODE"}},
          {"Jofreq", {}},
          {"Joindice", {"JOINDICE", "TYPIND"}},
          {"Jopercep", {"CODE"}},
          {"Jotypind", {"CODE", "TYPE"}},
          {"Jresfisc", {"CODEFISC"}},
          {"Jtypfisc", {"CODE", "LIBELLE"}},
          {"Listsms", {"S_CODE"}}}},
        {{"J", "L", "O", "P"}, {"L", "O"}, {{"ecatprof", {"CODE", "LIBELLE"}}}},
        {{"J", "L", "O", "P"}, {}, {{"joavis", {}}}},
        {{"J", "P"}, {"J", "P"}, {{"Jannee", {"ANNEE"}}, {"Tva", {"TX_CODE", "TX_VALEUR"}}}},
        {{"J", "P"}, {}, {{"Message", {"Message"}}}},
        {{"L", "O"},
         {"L", "O"},
         {{"echamps", {"CLASSE", "LIBELLE"}},
          {"ecp", {"COMMUNE", "CP", "CPCOMMUNE"}},
          {"edoc", {"GROUPE", "NOM", "TITRE"}},
          {"etype", {"CODE", "LIBELLE"}},
          {"ezongeo", {"CODE", "LIBELLE"}},
          {"jolisteq", {"EQUIPE", "GROUPE"}},
          {"lbareme", {"CODE"}},
          {"lbtranch", {"CODE"}},
          {"ldepart", {"CODE", "MOTIF"}},
          {"lfnaim", {"CODE", "MANDATAIRE"}},
          {"lfnaimgr", {}},
          {"lfnaimrb", {"GENRE_ORDR"}},
          {"lgenre", {"VBCODGENRE"}},
          {"lmail", {"CODE", "DT_CREAT", "DT_IMPR", "TITRE"}},
          {"lmailcri", {"CODE", "CODE_MAIL"}},
          {"lmdlmail", {"CODE"}},
          {"lorigmdt", {"CODE"}}}},
        {{"L", "O"}, {}, {{"lparame", {}}}},
        {{}, {"L", "O"}, {{"ltranshg", {}}, {"sparame", {}}}},
    };
    return g;
}

const std::vector<ParamTable>& commonTables() {
    static const std::vector<ParamTable> t = {{"civilite", {"code"}},
                                              {"cpville", {"iville", "icpv", "icp"}}};
    return t;
}

bool letterIn(const std::vector<const char*>& letters, const std::string& letter) {
    for (const char* l : letters)
        if (letter == l) return true;
    return false;
}

}  // namespace

std::string sqlTableName(std::string_view name) {
    bool plain = !name.empty();
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
              u == '_' || u == '.'))
            plain = false;
    }
    return plain ? std::string(name) : sqlQuoteName(name);
}

std::string sqlTextLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

Methodes::Methodes() {
    palistechamps.assign(1, xbase::FieldDef{});
}

void Methodes::Init(std::optional<std::string> suffix) {
    // Several record locks at once: the engine's locks are per record already.
    _pupdatablefieldlist.clear();
    _pupdatenamelist.clear();
    _pupdatecmd.clear();
    _pinsertcmdchamps.clear();
    _pinsertcmdvaleurs.clear();
    objname = suffix ? *suffix : std::string();
    clearFieldCache();
}

bool Methodes::fieldCacheEmpty() const {
    return pnfieldcount == 0 || palistechamps.empty() || palistechamps.front().name.empty();
}

void Methodes::clearFieldCache() {
    palistechamps.assign(1, xbase::FieldDef{});
    pnfieldcount = 0;
}

sql& Methodes::peer() const {
    return sqlGlobal("goSQL" + objname);
}

void Methodes::_mlistechamps(std::string_view table) {
    SqlCallLevel level("methodes._mlistechamps");
    _pupdatablefieldlist.clear();
    _pupdatenamelist.clear();
    _pupdatecmd.clear();
    _pinsertcmdchamps.clear();
    _pinsertcmdvaleurs.clear();
    _pdossierfolio.clear();
    const std::string t = alltrim(table);
    const std::string structure = "CrsT_" + t;
    int r =
        peer().sqlexecute("Select * From " + sqlTableName(t) + " where 1 = 0", structure, false);
    xbase::Cursor* c = sqlCursors().find(structure);
    if (r < 0 || !c) {
        queryProblem(table, "methodes._mlistechamps");
        return;
    }
    for (const auto& f : c->fields()) {
        const std::string col = alltrim(f.name);
        if (isNamed(col, "pk_id") || isNamed(col, "timestamp_column")) continue;
        if (isNamed(col, "pk_dossier") || isNamed(col, "pk_folio")) _pdossierfolio = "O";
        appendItem(_pupdatablefieldlist, col);
        appendItem(_pupdatenamelist, col + " ca_" + t + "." + col);
        appendItem(_pupdatecmd, col + "=?ca_" + t + "." + col);
        appendItem(_pinsertcmdvaleurs, "?ca_" + t + "." + col);
    }
    _pinsertcmdchamps = _pupdatablefieldlist;
    sqlCursors().close(structure);
}

std::shared_ptr<vcxca> Methodes::_mdeclarepropriete_ca(std::string_view table, bool showArchived,
                                                       std::string_view dossier,
                                                       std::string_view folio, int maxRows) {
    SqlCallLevel level("methodes._mdeclarepropriete_ca");
    _pdossierfolio.clear();
    _mlistechamps(table);
    auto ca = std::make_shared<vcxca>();
    oca = ca;
    sql& p = peer();
    const std::string t = alltrim(table), tn = sqlTableName(t);
    ca->DataSourceType = "ODBC";
    ca->DataSource = p.handle;
    ca->Connection = &p;
    ca->Alias = "ca_" + t;
    const std::string n = std::to_string(maxRows);
    const std::string where = " where pk_dossier= " + sqlTextLiteral(dossier) +
                              " and pk_Folio = " + sqlTextLiteral(folio);
    if (_pdossierfolio == "O") {
        const std::string archive = showArchived ? "" : " and pk_Archive = 0";
        if (maxRows == -1)
            ca->SelectCmd = "select pk_archive, * from " + tn + where + archive + " order by pk_id";
        else
            ca->SelectCmd = "select pk_archive, * from (select top " + n + " * from " + tn + where +
                            archive + " order by pk_id desc) as a order by a.pk_id";
    } else {
        ca->SelectCmd = "select pk_archive, * from " + tn + " where pk_Archive = 0";
    }
    ca->KeyFieldList = "pk_id";
    ca->UpdatableFieldList = _pupdatablefieldlist;
    ca->Tables = t;
    ca->UpdateNameList = _pupdatenamelist;
    ca->UpdateCmd =
        "update " + tn + " set " + _pupdatecmd + " where pk_id = ?" + ca->Alias + ".pk_id";
    ca->InsertCmd =
        "insert into " + tn + " (" + _pinsertcmdchamps + ") values (" + _pinsertcmdvaleurs + ")";
    ca->InsertCmdRefreshFieldList = "pk_id";
    ca->InsertCmdRefreshCmd = "select pk_id from " + tn + " where pk_id = @@IDENTITY";
    ca->DeleteCmd = "Update " + tn + " set pk_Archive = 1 where pk_id=?ca_" + t + ".pk_id";
    ca->FetchAsNeeded = true;
    ca->FetchSize = 100;
    ca->MaxRecords = maxRows;
    ca->AllowSimultaneousFetch = true;
    return ca;
}

bool Methodes::_mgather(std::string_view table, std::string_view objectName, SqlVariables& scope,
                        bool connect, std::optional<std::string> mode) {
    SqlCallLevel level("methodes._mgather");
    const std::string t = alltrim(table), o = alltrim(objectName);
    const std::string m = mode ? xbase::upperAscii(alltrim(*mode)) : std::string();
    const bool all = m != "INSERT" && m != "UPDATE";
    const bool insert = all || m == "INSERT", update = all || m == "UPDATE";
    if (!scope.findObject(o))
        throw xbase::Error(xbase::kVariableNotFound, "Variable '" + xbase::upperAscii(o) + "' is not found.");

    std::vector<xbase::FieldDef> columns;
    bool filledHere = false;
    if (all || fieldCacheEmpty()) {
        if (all) {
            _pupdatablefieldlist.clear();
            _pupdatenamelist.clear();
            _pupdatecmd.clear();
            _pinsertcmdchamps.clear();
            _pinsertcmdvaleurs.clear();
        }
        const std::string structure = "CrsStru_" + t;
        int r = peer().sqlexecute("Select * From " + sqlTableName(t) + " where 1 = 0", structure,
                                  connect);
        xbase::Cursor* c = sqlCursors().find(structure);
        if (r < 0 || !c) {
            queryProblem(table, "methodes._mgather");
            return false;
        }
        columns = c->fields();
        sqlCursors().close(structure);
        if (!all) {
            palistechamps = columns;
            pnfieldcount = static_cast<int>(columns.size());
            filledHere = true;
        }
    } else {
        columns = palistechamps;
    }
    if (!all) {
        _pupdatablefieldlist.clear();
        if (insert) {
            _pinsertcmdchamps.clear();
            _pinsertcmdvaleurs.clear();
        } else {
            _pupdatenamelist.clear();
            _pupdatecmd.clear();
        }
    }

    ScatterObject& obj = *scope.findObject(o);
    for (const auto& f : columns) {
        const std::string col = alltrim(f.name);
        if (isNamed(col, "pk_id") || isNamed(col, "timestamp_column")) continue;
        const bool dossier = isNamed(col, "pk_dossier"), folio = isNamed(col, "pk_folio");
        if (!obj.has(col) && !dossier && !folio) continue;
        if (dossier) obj.set(col, Value::text(globals().gcdossier));
        if (folio) obj.set(col, Value::text(globals().gcfolio));
        const bool nullDate = emptyDate(*obj.find(col));
        const std::string marker = "?" + o + "." + col;
        appendItem(_pupdatablefieldlist, col);
        if (update) {
            appendItem(_pupdatenamelist, col + " " + o + "." + col);
            appendItem(_pupdatecmd, nullDate ? col + "= NULL " : col + "=" + marker);
        }
        if (insert) appendItem(_pinsertcmdvaleurs, nullDate ? std::string("NULL ") : marker);
    }
    if (insert) _pinsertcmdchamps = _pupdatablefieldlist;
    if (filledHere) clearFieldCache();
    return true;
}

void Methodes::logWithValues(std::string_view statement, std::string_view table,
                             const SqlVariables& scope) {
    std::string copy = plat::odbc::substituteMarkers(statement, [&](std::string_view name) {
        std::optional<Value> v = scope.resolve(name);
        if (!v) return "?" + std::string(name);
        std::string lit = _mcv(*v);
        return v->type() == Type::Character && !v->isNull() ? "'" + lit + "'" : lit;
    });
    peer().mlog(copy, table);
}

void Methodes::_mgatherupdate(std::string_view table, std::string_view objectName,
                              SqlVariables& scope, bool noConnection) {
    SqlCallLevel level("methodes._mgatherupdate");
    const std::string t = alltrim(table), o = alltrim(objectName);
    _mgather(t, o, scope, !noConnection);
    _pgatherupdate =
        "Update " + sqlTableName(t) + " set " + _pupdatecmd + " where pk_id = ?" + o + ".pk_id";
    if (peer().sqlexecute(_pgatherupdate, t, !noConnection, &scope) == -1)
        logWithValues(_pgatherupdate, t, scope);
}

std::optional<double> Methodes::_mgatherinsert(std::string_view table, std::string_view objectName,
                                               SqlVariables& scope, bool noConnection) {
    SqlCallLevel level("methodes._mgatherinsert");
    const std::string t = alltrim(table), o = alltrim(objectName);
    // Without the table's structure there is nothing sound to insert.
    if (!_mgather(t, o, scope, !noConnection, std::string("INSERT"))) return std::nullopt;
    _pgatherinsert = "Insert into " + sqlTableName(t) + " (" + _pinsertcmdchamps + ") values (" +
                     _pinsertcmdvaleurs + ") ;SELECT SCOPE_IDENTITY()";
    int r = peer().sqlexecute(_pgatherinsert, "CrsInsert", !noConnection, &scope);
    if (r == -1) {
        logWithValues(_pgatherinsert, t, scope);
        return std::nullopt;
    }
    xbase::Cursor* c = sqlCursors().find("CrsInsert");
    if (!c || c->fields().empty()) return std::nullopt;
    c->goTop();
    Value v = c->eof() ? Value() : c->get(0);
    sqlCursors().close("CrsInsert");
    if (v.isNull()) return std::nullopt;
    if (v.isText()) return std::strtod(v.str().c_str(), nullptr);
    return v.num();
}

void Methodes::_mscattertimetodate(std::string_view table, SqlVariables& scope,
                                   std::optional<std::string> objectName) {
    SqlCallLevel level("methodes._mscattertimetodate");
    if (!sqlCursors().select(table))
        throw xbase::Error(xbase::kAliasNotFound,
                           "Alias '" + xbase::upperAscii(alltrim(table)) + "' is not found.");
    xbase::Cursor& c = *sqlCursors().find(table);
    const std::string o = objectName ? alltrim(*objectName) : std::string();
    ScatterObject* obj = o.empty() ? nullptr : scope.findObject(o);
    if (!o.empty() && !obj)
        throw xbase::Error(xbase::kVariableNotFound, "Variable '" + xbase::upperAscii(o) + "' is not found.");
    for (const auto& f : c.fields()) {
        const std::string col = alltrim(f.name);
        if (isNamed(col, "pk_id") || isNamed(col, "timestamp_column") ||
            isNamed(col, "dateinsert") || isNamed(col, "dateupdate"))
            continue;
        if (f.type != Type::DateTime) continue;
        const Value* cur = obj ? obj->find(col) : scope.variable(col);
        if (!cur) continue;
        Value d = cur->isNull() || cur->julian() == 0 ? Value::date(0) : Value::date(cur->julian());
        if (obj)
            obj->set(col, d);
        else
            scope.set(col, d);
    }
}

std::string Methodes::_mcv(const Value& v) {
    if (v.isNull()) return "null";
    switch (v.type()) {
        case Type::Character:
        case Type::Memo: {
            std::string out;
            out.reserve(v.str().size());
            for (char c : v.str()) {
                out += c;
                if (c == '\'') out += '\'';
            }
            return out;
        }
        case Type::Date:
        case Type::DateTime: {
            if (v.julian() == 0) return "null";
            int y, m, d;
            xbase::ymdFromJulian(v.julian(), y, m, d);
            return "'" + two(d) + "/" + two(m) + "/" + std::to_string(y) + "'";
        }
        case Type::Logical:
            return v.boolean() ? "1" : "0";
        default:
            break;
    }
    if (v.isNumber()) {
        char b[64];
        std::snprintf(b, sizeof b, "%20.5f", v.num());
        return alltrim(b);
    }
    return v.str();
}

void Methodes::_mopentables() {
    SqlCallLevel level("methodes._mopentables");
    sql& p = peer();
    const std::string letter = globals().glogiciel;
    p.sqlconnect();
    if (letterIn({"J", "L", "JM", "O", "P", "PM"}, letter)) {
        p.sqlexecute("SELECT * FROM jgroutab", "Xgroutab", false);
        if (sqlCursors().used("Xgroutab")) {
            sqlCursors().buildTag("Xgroutab", "Tri", "GROUPE+RTRIM(NOMTABLE)+TRI");
            sqlCursors().buildTag("Xgroutab", "NomIndex", "UPPER(NOMTABLE)+UPPER(NOMTAG)");
            sqlCursors().setOrder("Xgroutab", "NomIndex");
        }
    }
    auto load = [&](const ParamTable& t) {
        p.sqlexecute(std::string("SELECT * FROM ") + t.name + " WHERE Pk_Archive = 0", t.name,
                     false);
        if (!sqlCursors().used(t.name)) return;  // reported; the next table loads
        for (const char* tag : t.tags) p.sqlorder(t.name, tag, true);
    };
    for (const auto& g : groups())
        if (letterIn(g.loadedFor, letter))
            for (const auto& t : g.tables) load(t);
    for (const auto& t : commonTables()) load(t);
    p.sqldeconnect();
}

void Methodes::_mclosetables() {
    const std::string letter = globals().glogiciel;
    for (const auto& g : groups())
        if (letterIn(g.closedFor, letter))
            for (const auto& t : g.tables) sqlCursors().close(t.name);
    for (const auto& t : commonTables()) sqlCursors().close(t.name);
}

void storeMethodesGlobal(const std::string& name, std::shared_ptr<Methodes> object) {
    methodesGlobals()[xbase::upperAscii(name)] = std::move(object);
}

Methodes& methodesGlobal(std::string_view name) {
    if (xbase::upperAscii(name) == "GOSQLM") return goSQLm();
    auto it = methodesGlobals().find(xbase::upperAscii(name));
    if (it == methodesGlobals().end())
        throw xbase::Error(xbase::kVariableNotFound,
                           "Variable '" + xbase::upperAscii(name) + "' is not found.");
    return *it->second;
}

Methodes& goSQLm() {
    auto it = methodesGlobals().find("GOSQLM");
    if (it == methodesGlobals().end()) {
        auto m = std::make_shared<Methodes>();
        m->Init();
        it = methodesGlobals().emplace("GOSQLM", std::move(m)).first;
    }
    return *it->second;
}

}  // namespace zd
