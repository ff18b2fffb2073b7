// Companion of the SQL access object (class Methodes, global goSQLm):
// INSERT and UPDATE statements built from a scatter object, SQL literals,
// cursor adapters over server tables, the parameter-table cursors, and the
// table services: lock files, XML backup and restore, server checks, bulk
// append and small record and query helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/data/sql.h"
#include "common/data/sqlvariables.h"
#include "common/data/vcxca.h"

namespace zd {

class Methodes {
  public:
    Methodes();

    // Properties, in declaration order.
    std::string _pupdatablefieldlist;
    std::string _pupdatenamelist;
    std::string _pupdatecmd;
    std::string _pinsertcmdchamps;
    std::string _pinsertcmdvaleurs;
    std::shared_ptr<vcxca> oca;
    std::string _pgatherupdate;
    std::string _pgatherinsert;
    std::string _pinsertcmdvaleursvraie;
    long long pnidflock = 0;
    std::string objname;
    std::string _pdossierfolio;
    int pnfieldcount = 0;
    // Field-list cache: one server table's columns; a single nameless row
    // (and a count of 0) when empty.
    std::vector<xbase::FieldDef> palistechamps;
    std::vector<std::pair<std::string, long long>> palistflock;

    void _mlistechamps(std::string_view table);
    std::shared_ptr<vcxca> _mdeclarepropriete_ca(std::string_view table, bool showArchived,
                                                 std::string_view dossier, std::string_view folio,
                                                 int maxRows);
    // The object named objectName lives in scope, where the statement's
    // markers find it.
    void _mgatherupdate(std::string_view table, std::string_view objectName, SqlVariables& scope,
                        bool noConnection = false);
    // False when the structure query failed (already shown).
    bool _mgather(std::string_view table, std::string_view objectName, SqlVariables& scope,
                  bool connect, std::optional<std::string> mode = std::nullopt);
    // The new row's pk_id; nullopt when the structure query or the insert failed.
    std::optional<double> _mgatherinsert(std::string_view table, std::string_view objectName,
                                         SqlVariables& scope, bool noConnection = false);
    // Without an object name the target is the scope's variables.
    void _mscattertimetodate(std::string_view table, SqlVariables& scope,
                             std::optional<std::string> objectName = std::nullopt);
    static std::string _mcv(const xbase::Value& v);
    void _mopentables();
    void _mclosetables();

    // Lock files: held open and locked until _mfunlock or the end of the
    // process. Without a folder the file is in grepdossier (joined as is).
    bool _mflock(std::string_view file, std::optional<std::string> folder = std::nullopt);
    // Releases the most recent lock still held.
    void _mfunlock();
    // The rows of the current dossier and folio into table[_dossier][_folio]
    // .xml and .xsd of folder; empty on success, else the reason.
    std::string _msauvetablesql(std::string_view table, std::string_view folder);
    // Puts such a pair back in place of those rows and deletes it; empty on
    // success, else the reason (rows and files then stay as they were).
    std::string _mrestauretablesql(std::string_view table, std::string_view folder);
    // Edition and fill rate of the database, on the peer; warns at 90 and 99 %.
    void _mtestlimitebdd();
    // Installs the settings decoder from sourceFolder; true: go on.
    bool _mcopiedecryptdll(std::string_view sourceFolder);
    // Copies a local table into a server table, row by row; alias: an open
    // local table, or empty to open localTable.
    void _mappendfrom(std::string_view table, std::string_view localTable,
                      std::string_view alias, bool connect);
    // The record object destName, of destAlias's structure, filled from the
    // object sourceName where the names meet.
    void _mscatteroriversdest(std::string_view sourceName, std::string_view destName,
                              std::string_view sourceTable, std::string_view destAlias,
                              SqlVariables& scope);
    std::string _mguid(bool connect);
    // Suppliers into cursor (default "jofourn"); dossier: true all of them,
    // false the current dossier, a text that dossier.
    void _mfournisseur(std::string_view code, std::optional<std::string> value = std::nullopt,
                       std::variant<bool, std::string> dossier = false,
                       std::optional<std::string> cursor = std::nullopt, bool connected = false);
    static std::string _mval(std::string_view expression);
    static xbase::Value _mcvcur(const xbase::Value& v);
    void _mcursorfill_ca();
    static void _mbotttop();
    std::string _mlistecolonnes(std::string_view table, bool withPkId);

    void Init(std::optional<std::string> suffix = std::nullopt);

    bool fieldCacheEmpty() const;
    void clearFieldCache();

  private:
    sql& peer() const;
    static void queryProblem(std::string_view table, const std::string& routine);
    void logWithValues(std::string_view statement, std::string_view table,
                       const SqlVariables& scope);
};

void storeMethodesGlobal(const std::string& name, std::shared_ptr<Methodes> object);
Methodes& methodesGlobal(std::string_view name);  // throws xbase::Error (12) when none
// The default instance, created on first use.
Methodes& goSQLm();

// A table name as it goes into a statement: a plain (dotted) name as it
// is, anything else in brackets.
std::string sqlTableName(std::string_view name);
// A text as a quoted SQL literal, quotes doubled.
std::string sqlTextLiteral(std::string_view text);

// What the table services read from the machine; tests replace parts.
struct MethodesEnvironment {
    // Bytes free on the file system of a host folder.
    std::function<uintmax_t(const std::string& hostFolder)> freeSpace;
    // The hosting product's GUID maker, outside SQL mode (getGUIDDBF).
    std::function<std::string()> guidDbf;
};
MethodesEnvironment& methodesEnvironment();
MethodesEnvironment defaultMethodesEnvironment();

}  // namespace zd
