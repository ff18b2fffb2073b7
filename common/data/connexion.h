// The older way to SQL Server (class connexion): one view per server table
// over the named connection "SqlConnexion", filtered like a keyed search of
// an xBase table, kept in the dossier's local container "basedbf", plus
// direct inserts and updates on a connection of its own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/data/sql.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"

namespace zd {

// What the container keeps of a view: its statement and how it is sent back.
struct DefinitionVue {
    struct Champ {
        xbase::FieldDef field;
        std::string updateName;  // "table.column"
        bool key = false;
        bool updatable = false;
    };
    std::string nom;        // the server table
    std::string connexion;  // "SqlConnexion"
    std::string requete;    // the view's select
    std::string tables;     // updated table
    std::vector<Champ> champs;
    // Update and fetch properties, as set for every view.
    bool sendUpdates = true;
    int batchUpdateCount = 1;
    bool compareMemo = true;
    bool fetchAsNeeded = false;
    bool fetchMemo = true;
    int fetchSize = -1;
    int maxRecords = -1;
    bool prepared = false;
    bool shareConnection = true;
    bool allowSimultaneousFetch = false;
    int updateType = 1;  // update in place
    int useMemoSize = 255;
    int whereType = 3;  // key and modified fields
};

class connexion {
  public:
    connexion();
    ~connexion();
    connexion(const connexion&) = delete;
    connexion& operator=(const connexion&) = delete;

    // Properties, in declaration order.
    int ginbvues = 0;
    long long pisqlhandle = 0;
    std::string psserveur;
    std::string psuser;
    std::string psmdp;
    std::string psbase;

    struct Vue {
        std::string nom, ordre, valeur;
    };
    std::vector<Vue> gavue;
    // Pending insert and update: column name, value; a single row with an
    // empty name is "nothing pending".
    std::vector<std::pair<std::string, xbase::Value>> gains;
    std::vector<std::pair<std::string, xbase::Value>> gaupd;

    void selectsql(std::string_view table, std::string_view order, std::string_view value,
                   std::string_view option);
    void creatconnexion(std::string_view server, std::string_view login, std::string_view password,
                        std::string_view database);
    void delconnexion();
    void creatvue(std::string_view table, std::string_view order, std::string_view value,
                  std::string_view option);
    void paramvue(std::string_view view);
    void delvue(std::string_view view, size_t row);
    void delallvues();
    std::string filtrevue(std::string_view table, std::string_view order);
    void creatrelation(std::string_view view, std::string_view order, std::string_view table,
                       std::string_view expression);
    void creatindex(std::string_view view, std::string_view order);
    void createnr(std::string_view table);
    // The new row's identity; nullopt when the insert failed (nothing shown).
    std::optional<double> insertsql(std::string_view table);
    // False when the update failed (nothing shown). The condition is the
    // caller's SQL.
    bool updatesql(std::string_view table, std::string_view condition);

    // The engine follows no relation by itself: this puts every view
    // related to table on the row its expression names in the table's
    // current record.
    void suivrerelations(std::string_view table);

    // The view's definition in the container; nullptr when none.
    const DefinitionVue* definition(std::string_view view) const;
    // The container's file (host path); empty before creatconnexion.
    const std::string& conteneur() const { return containerHost_; }

  private:
    struct Relation {
        std::string table, vue, expression;
    };
    plat::odbc::ExecResult run(const std::string& statement,
                               const std::vector<xbase::Value>& params);
    // The statement's rows into a cursor of the session under name.
    bool query(const std::string& statement, const std::vector<xbase::Value>& params,
               const std::string& name);
    bool openView(const DefinitionVue& d);
    DefinitionVue* findDefinition(std::string_view view);
    void load();
    void save() const;

    sql acces_;  // the direct handle
    std::string containerHost_;
    std::string connectionServer_, connectionLogin_, connectionBase_;
    bool connectionDefined_ = false;
    std::vector<DefinitionVue> definitions_;
    std::vector<Relation> relations_;
};

}  // namespace zd
