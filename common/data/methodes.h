// Companion of the SQL access object (class Methodes, global goSQLm):
// INSERT and UPDATE statements built from a scatter object, SQL literals,
// cursor adapters over server tables and the parameter-table cursors.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    void Init(std::optional<std::string> suffix = std::nullopt);

    bool fieldCacheEmpty() const;
    void clearFieldCache();

  private:
    sql& peer() const;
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

}  // namespace zd
