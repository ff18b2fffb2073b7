// XML backup and restore of a server table's rows of the current dossier
// and folio.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/sauvegardexml.h"
#include "common/data/texte.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/format.h"
#include "platform/xbase/names.h"
#include "platform/xbase/workarea.h"

namespace zd {

using plat::text::cp;
using xbase::Value;

namespace {

// Which of the two codes take part, and the variables their markers name.
struct Codes {
    bool dossier = false;
    bool folio = false;
    SqlVariables vars;

    Codes(sql& p, std::string_view table) {
        dossier = sqlHasColumn(p, table, "pk_dossier");
        folio = sqlHasColumn(p, table, "pk_folio");
        vars.set("gcdossier", Value::text(globals().gcdossier));
        vars.set("gcfolio", Value::text(globals().gcfolio));
        vars.set("tctable", Value::text(std::string(table)));
    }
    std::string where() const {
        if (dossier && folio) return " WHERE pk_dossier = ?gcdossier AND pk_folio = ?gcfolio";
        if (dossier) return " WHERE pk_dossier = ?gcdossier";
        if (folio) return " WHERE pk_folio = ?gcfolio";
        return {};
    }
    std::string baseName(const std::string& table) const {
        std::string n = table;
        if (dossier) n += "_" + globals().gcdossier;
        if (folio) n += "_" + globals().gcfolio;
        return n;
    }
};

struct Paths {
    std::string schema, data;  // Windows form, as the messages show them
};

Paths pathsOf(std::string_view folder, const std::string& base) {
    std::string f(folder);
    if (f.empty() || f.back() != '\\') f += '\\';
    return {f + base + ".xsd", f + base + ".xml"};
}

std::string lastErrorText(const sql& p) {
    int n = 0;
    std::string message;
    p.sqlerror(n, message);
    return message.empty() ? std::to_string(n) : message;
}

std::optional<std::string> readWhole(const std::string& path) {
    auto host = plat::winpath::mapper().tryToHost(path);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The two files, each written whole beside its final name first; the old
// pair goes only once both new files are complete.
std::string writePair(const Paths& paths, const std::string& schema, const std::string& data) {
    std::string hosts[2];
    try {
        hosts[0] = plat::winpath::toHost(paths.schema);
        hosts[1] = plat::winpath::toHost(paths.data);
    } catch (const plat::winpath::PathError& e) {
        return e.what();
    }
    const std::string* texts[2] = {&schema, &data};
    std::string temps[2];
    std::error_code ec;
    for (int i = 0; i < 2; ++i) {
        temps[i] = hosts[i] + ".tmp" + std::to_string(::getpid());
        std::ofstream out(temps[i], std::ios::binary | std::ios::trunc);
        out.write(texts[i]->data(), static_cast<std::streamsize>(texts[i]->size()));
        out.close();
        if (!out) {
            for (int k = 0; k <= i; ++k) std::filesystem::remove(temps[k], ec);
            return cp("Écriture impossible de ") + (i == 0 ? paths.schema : paths.data);
        }
    }
    for (int i = 0; i < 2; ++i) std::filesystem::remove(hosts[i], ec);
    for (int i = 0; i < 2; ++i) {
        std::filesystem::rename(temps[i], hosts[i], ec);
        if (ec) {
            std::filesystem::remove(temps[0], ec);
            std::filesystem::remove(temps[1], ec);
            return cp("Écriture impossible de ") + (i == 0 ? paths.schema : paths.data);
        }
    }
    return {};
}

// Both files of a backup, read and checked before any row is touched; the
// message of the first fault, or empty.
std::string readBackupFiles(const Paths& paths, const std::string& table,
                            sauvegarde::Rows& backup) {
    const auto schema = readWhole(paths.schema);
    const auto data = schema ? readWhole(paths.data) : std::nullopt;
    if (!schema || !data)
        return cp("Le fichier ") + (schema ? paths.data : paths.schema) + cp(" est introuvable.");
    try {
        backup = sauvegarde::readBackup(sauvegarde::mappingSchema(*schema, table), *data, table,
                                        paths.schema, paths.data);
    } catch (const sauvegarde::FileError& e) {
        return e.what();
    }
    return {};
}

// The deletion of the table's rows of the dossier and folio and the load of
// the backup's, as one transaction: a load that fails leaves the rows as they
// were.
class RestoreLoad {
  public:
    RestoreLoad(sql& peer, const std::string& table, Codes& codes)
        : peer_(peer), table_(table), name_(sqlTableName(table)), codes_(codes) {}

    // Empty when the rows are replaced, else the server's message.
    std::string run(const sauvegarde::Rows& backup);

  private:
    bool execute(const std::string& statement, const SqlVariables* vars);
    bool insertRows(const sauvegarde::Rows& backup);
    bool setIdentityInsert(const char* state);

    // A deadlock victim loses its transaction and the statement layer runs
    // it again: every statement of the load only acts inside the transaction,
    // so that one never deletes or adds rows on its own and the commit fails.
    static std::string inTransaction(const std::string& statement) {
        return "IF @@TRANCOUNT > 0 " + statement;
    }

    sql& peer_;
    const std::string& table_;
    const std::string name_;
    Codes& codes_;
    std::string result_;
};

bool RestoreLoad::execute(const std::string& statement, const SqlVariables* vars) {
    if (peer_.sqlexecute(statement, table_, false, vars) >= 0) return true;
    result_ = lastErrorText(peer_);
    return false;
}

std::string RestoreLoad::run(const sauvegarde::Rows& backup) {
    const bool began = execute("BEGIN TRANSACTION TRESTSQL", nullptr);
    bool ok =
        began && execute(inTransaction("DELETE FROM " + name_ + codes_.where()), &codes_.vars);
    bool identity = false;
    for (const auto& c : backup.columns)
        if (xbase::sameName(c.name, "pk_id")) identity = true;
    if (identity) ok = ok && setIdentityInsert(" ON");
    ok = ok && insertRows(backup);
    if (identity) ok = ok && setIdentityInsert(" OFF");
    ok = ok && execute("COMMIT TRANSACTION TRESTSQL", nullptr);
    if (!ok && began) {
        const std::string reason = result_;
        execute("ROLLBACK TRANSACTION TRESTSQL", nullptr);
        result_ = reason;
    }
    return result_;
}

bool RestoreLoad::setIdentityInsert(const char* state) {
    return execute(
        "IF @@TRANCOUNT > 0 AND OBJECTPROPERTY(OBJECT_ID(?tctable), 'TableHasIdentity') = 1 "
        "SET IDENTITY_INSERT " +
            sqlQuoteName(table_) + state,
        &codes_.vars);
}

// One INSERT a row, naming only the columns the row holds.
bool RestoreLoad::insertRows(const sauvegarde::Rows& backup) {
    SqlVariables scope;
    for (size_t r = 0; r < backup.rows.size(); ++r) {
        ScatterObject& row = scope.object("loRestaure");
        row = ScatterObject();
        std::string columns, markers;
        for (size_t i = 0; i < backup.columns.size(); ++i) {
            const auto& c = backup.columns[i];
            // The row version is the server's own.
            if (!backup.rows[r][i] || xbase::sameName(c.name, "timestamp_column")) continue;
            row.set(c.name, *backup.rows[r][i]);
            if (!columns.empty()) {
                columns += ", ";
                markers += ", ";
            }
            columns += sqlQuoteName(c.name);
            markers += "?loRestaure." + c.name;
        }
        if (columns.empty()) continue;
        const std::string insert =
            "INSERT INTO " + name_ + " (" + columns + ") VALUES (" + markers + ")";
        if (!execute(inTransaction(insert), &scope)) return false;
    }
    return true;
}

// The restored backup's files go; the message of the first that stays.
std::string removeBackupFiles(const Paths& paths) {
    std::string result;
    for (const std::string* f : {&paths.schema, &paths.data}) {
        std::error_code ec;
        if (auto host = plat::winpath::mapper().tryToHost(*f)) std::filesystem::remove(*host, ec);
        if (ec && result.empty()) result = cp("Suppression impossible de ") + *f;
    }
    return result;
}

}  // namespace

std::string Methodes::_msauvetablesql(std::string_view table, std::string_view folder) {
    SqlCallLevel level("methodes._msauvetablesql");
    xbase::WorkAreas::Saved keep(xbase::workAreas());
    const std::string t = alltrim(table);
    sql& p = peer();
    p.sqlconnect();
    if (p.handle < 1) {  // already shown
        p.sqldeconnect();
        return cp("La connexion à la base SQL a échoué ...");
    }
    Codes codes(p, t);
    std::string result;
    const std::string countCursor = "cur" + t + "Count";
    p.sqlexecute("SELECT COUNT(*) AS nbEnr FROM " + sqlTableName(t) + codes.where(), countCursor,
                 false, &codes.vars);
    double rows = -1;
    if (xbase::Cursor* c = sqlCursors().find(countCursor)) {
        c->goTop();
        if (!c->eof()) rows = c->get(0).isNumber() ? c->get(0).num() : 0;
    }
    sqlCursors().close(countCursor);
    if (rows < 0) result = lastErrorText(p);

    if (result.empty()) {
        const uintmax_t needed = static_cast<uintmax_t>(rows) * 1500;
        try {
            const std::string host =
                plat::winpath::toHost(plat::winpath::addBs(std::string(folder)));
            if (methodesEnvironment().freeSpace(host) < needed)
                result = cp("Espace disque insuffisant.");
        } catch (const std::exception&) {
            result = cp("Dossier de sauvegarde introuvable : ") + std::string(folder);
        }
    }
    if (result.empty()) {
        const Paths paths = pathsOf(folder, codes.baseName(t));
        const std::string rowsCursor = "cur" + t + "SaveXML";
        p.sqlexecute("SELECT * FROM " + sqlTableName(t) + codes.where(), rowsCursor, false,
                     &codes.vars);
        if (xbase::Cursor* c = sqlCursors().find(rowsCursor)) {
            const std::string rowName = xbase::lowerText(rowsCursor);
            result = writePair(paths, sauvegarde::schemaXsd(*c, rowName),
                               sauvegarde::dataXml(*c, rowName));
        } else {
            result = lastErrorText(p);
        }
        sqlCursors().close(rowsCursor);
    }
    p.sqldeconnect();
    return result;
}

std::string Methodes::_mrestauretablesql(std::string_view table, std::string_view folder) {
    SqlCallLevel level("methodes._mrestauretablesql");
    const std::string t = alltrim(table);
    sql& p = peer();
    p.sqlconnect();
    if (p.handle < 1) {
        p.sqldeconnect();
        return cp("La connexion à la base SQL a échoué ...");
    }
    Codes codes(p, t);
    const Paths paths = pathsOf(folder, codes.baseName(t));
    sauvegarde::Rows backup;
    std::string result = readBackupFiles(paths, t, backup);
    if (result.empty()) result = RestoreLoad(p, t, codes).run(backup);
    if (result.empty()) result = removeBackupFiles(paths);
    p.sqldeconnect();
    return result;
}

}  // namespace zd
