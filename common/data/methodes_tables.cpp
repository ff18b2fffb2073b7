// Table services of Methodes: lock files, the server checks, the bulk
// append and the small record and query services.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "common/data/globals.h"
#include "common/data/methodes.h"
#include "common/data/texte.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/lock.h"
#include "platform/xbase/names.h"
#include "platform/xbase/workarea.h"

namespace zd {

using plat::text::cp;
using xbase::Type;
using xbase::Value;

namespace {

int box(const std::string& text, const std::string& title, plat::ui::Icon icon) {
    plat::ui::MessageBoxRequest r;
    r.text = text;
    r.title = title;
    r.buttons = plat::ui::Buttons::Ok;
    r.icon = icon;
    return plat::ui::boxes().messageBox(r);
}

std::string randomGuid() {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    unsigned char b[16];
    for (auto& c : b) c = static_cast<unsigned char>(gen());
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char out[40];
    std::snprintf(out, sizeof out,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

// Copies a file through a temporary neighbour and a rename, so the target
// is never left half written; false on any failure.
bool copyWhole(const std::string& fromHost, const std::string& toHost) {
    std::error_code ec;
    const std::string tmp = toHost + ".tmp" + std::to_string(::getpid());
    std::filesystem::copy_file(fromHost, tmp, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (!ec) std::filesystem::rename(tmp, toHost, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return std::filesystem::exists(toHost, ec);
}

}  // namespace

MethodesEnvironment defaultMethodesEnvironment() {
    MethodesEnvironment e;
    e.freeSpace = [](const std::string& hostFolder) -> uintmax_t {
        return std::filesystem::space(hostFolder).available;
    };
    e.guidDbf = randomGuid;
    return e;
}

MethodesEnvironment& methodesEnvironment() {
    static MethodesEnvironment e = defaultMethodesEnvironment();
    return e;
}

// Lock files -----------------------------------------------------------------

bool Methodes::_mflock(std::string_view file, std::optional<std::string> folder) {
    const std::string path = (folder ? *folder : globals().grepdossier) + std::string(file);
    if (pnidflock > 0)
        for (const auto& [held, handle] : palistflock)
            if (!held.empty() && held == path) return true;
    std::string host;
    try {
        host = plat::winpath::toHost(path);
    } catch (const plat::winpath::PathError&) {
        return false;
    }
    // A holder deletes its file while it still holds it, so a lock taken on
    // a file that has gone meanwhile is given back and taken on the new one.
    for (int tries = 0; tries < 5; ++tries) {
        int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        if (fd == 0) {  // 0 means "no lock held": keep the handle above it
            int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
            ::close(fd);
            if (moved < 0) return false;
            fd = moved;
        }
        bool locked = false;
        try {
            locked = xbase::lock::tryLock(fd, 0, 0, xbase::lock::Mode::Write);
        } catch (const xbase::Error&) {
            locked = false;
        }
        if (!locked) {
            ::close(fd);
            return false;
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(host.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            palistflock.erase(std::remove_if(palistflock.begin(), palistflock.end(),
                                             [](const auto& row) { return row.first.empty(); }),
                              palistflock.end());
            palistflock.emplace_back(path, fd);
            pnidflock = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void Methodes::_mfunlock() {
    if (pnidflock == 0) return;
    auto it = std::find_if(palistflock.begin(), palistflock.end(),
                           [this](const auto& row) { return row.second == pnidflock; });
    const int fd = static_cast<int>(pnidflock);
    std::string path;
    if (it != palistflock.end()) {
        path = it->first;
        palistflock.erase(it);
    }
    // The file goes while it is still held: whoever opens it afterwards
    // finds a new one, never this one's name without its lock.
    if (!path.empty())
        if (auto host = plat::winpath::mapper().tryToHost(path)) ::unlink(host->c_str());
    if (::close(fd) != 0) {
        plat::ui::MessageBoxRequest r;
        r.text = cp("Le fichier ") + path + cp(" n'a pas été fermé correctement !");
        plat::ui::boxes().messageBox(r);
    }
    pnidflock = 0;
    for (auto r = palistflock.rbegin(); r != palistflock.rend(); ++r)
        if (!r->first.empty()) {
            pnidflock = r->second;
            break;
        }
}

// Server checks --------------------------------------------------------------

void Methodes::_mtestlimitebdd() {
    SqlCallLevel level("methodes._mtestlimitebdd");
    sql& p = peer();
    p.sqlconnect();
    if (p.handle < 1) {  // reported once; nothing to read
        p.sqldeconnect();
        return;
    }
    p.sqlexecute("SELECT serverproperty('edition') AS edition", "serverproperty", false);
    if (xbase::Cursor* c = sqlCursors().find("serverproperty")) {
        c->goTop();
        Value v = c->eof() || c->fields().empty() ? Value() : c->get(0);
        p.edition = v.isNull() ? std::string() : std::string(xbase::trimRight(v.str()));
    }
    sqlCursors().close("serverproperty");
    p.percent_used = 0;
    if (xbase::upperAscii(p.edition).find("EXPRESS") != std::string::npos) {
        SqlVariables vars;
        vars.set("lcfichier", Value::text(p.base + "_dat"));
        // In decimals throughout: the page count is an integer, and integer
        // division would make every rate 0.
        p.sqlexecute(
            "SELECT CAST(CAST(FILEPROPERTY(name, 'SpaceUsed') AS numeric(18,4)) * 8 / 1024 / 9999 "
            "* 100 AS numeric(14,2)) AS percent_used FROM sys.database_files WHERE name = "
            "?lcfichier",
            "sysdatabase", false, &vars);
        if (xbase::Cursor* c = sqlCursors().find("sysdatabase")) {
            c->goTop();
            if (!c->eof() && !c->fields().empty()) {
                Value v = c->get(0);
                double n = v.isNull()     ? 0
                           : v.isNumber() ? v.num()
                           : v.isText()   ? std::strtod(v.str().c_str(), nullptr)
                                          : 0;
                p.percent_used = std::round(n * 100) / 100;
            }
        }
        sqlCursors().close("sysdatabase");
    }
    p.sqldeconnect();
    const std::string title = cp("Limite de la base de données");
    if (p.percent_used >= 99) {
        box(cp("Le taux d'occupation de votre base de données a atteint les 99%.") + "\r" +
                cp("Vous devez acquérir une version étendue pour ne plus être bloqué.") + "\r" +
                cp("Veuillez contacter votre commercial pour plus d'informations."),
            title, plat::ui::Icon::Stop);
    } else if (p.percent_used >= 90) {
        box(cp("Attention ! Le taux d'occupation de votre base de données a atteint les 90%.") +
                "\r" +
                cp("Lorsque ce taux atteindra les 99% l'accès à l'application sera bloqué.") +
                "\r" + cp("Vous devez acquérir une version étendue pour ne plus être limité.") +
                "\r" + cp("Veuillez contacter votre commercial pour plus d'informations."),
            title, plat::ui::Icon::Information);
    }
}

bool Methodes::_mcopiedecryptdll(std::string_view sourceFolder) {
    namespace wp = plat::winpath;
    const char* kLibrary = "Decrypt_DLL.dll";
    const bool sqlMode = globals().gcsql == "O";
    const plat::ui::Icon icon = sqlMode ? plat::ui::Icon::Stop : plat::ui::Icon::Exclamation;
    const std::string registration = cp("Inscription de la DLL de décryptage");
    // The decoder is loaded from the product's program folder here.
    const std::string folder =
        alltrim(globals().grepprg).empty() ? globals().gcrepexec : globals().grepprg;
    auto hostOf = [](const std::string& p) { return wp::mapper().tryToHost(p); };
    auto present = [&](const std::string& p) {
        auto h = hostOf(p);
        std::error_code ec;
        return h && std::filesystem::is_regular_file(*h, ec);
    };
    const auto folderHost = alltrim(folder).empty() ? std::nullopt : hostOf(wp::addBs(folder));
    std::error_code ec;
    if (!folderHost || !std::filesystem::is_directory(*folderHost, ec)) {
        box(cp("Impossible de trouver le répertoire système de windows."), registration, icon);
        return false;
    }
    const std::string installed = wp::join(folder, kLibrary);
    if (present(installed)) return true;
    const std::string userCopy = globals().gsys2023 + "\\" + kLibrary;
    if (!present(userCopy)) {
        auto from = hostOf(std::string(sourceFolder) + kLibrary);
        auto to = hostOf(userCopy);
        if (from && to) copyWhole(*from, *to);
    }
    if (!present(userCopy)) {
        box(cp("La copie de la DLL de décryptage dans le répertoire utilisateur a échoué."),
            cp("Copie de la DLL de décryptage"), icon);
        return false;
    }
    if (auto from = hostOf(userCopy))
        copyWhole(*from, *folderHost + (folderHost->back() == '/' ? "" : "/") + kLibrary);
    if (present(installed)) return true;
    box(cp("L'inscription de la DLL de décryptage dans le répertoire système de windows a échoué."),
        registration, icon);
    return !sqlMode;
}

// Record and query services ----------------------------------------------------

void Methodes::_mappendfrom(std::string_view table, std::string_view localTable,
                            std::string_view alias, bool connect) {
    SqlCallLevel level("methodes._mappendfrom");
    xbase::WorkAreas& areas = xbase::workAreas();
    xbase::WorkAreas::Saved saved(areas);
    const std::string t = alltrim(table);
    sql& p = peer();
    if (connect) p.sqlconnect();
    // Whatever stops the append (a local table that cannot be opened), the
    // cache is emptied and an own connection closed.
    struct Finish {
        Methodes& m;
        sql& p;
        bool connect;
        ~Finish() {
            if (!m.fieldCacheEmpty()) m.clearFieldCache();
            if (connect) p.sqldeconnect();
        }
    } finish{*this, p, connect};
    if (fieldCacheEmpty()) {
        const std::string structure = "CrsStru_" + t;
        int r = p.sqlexecute("Select * From " + sqlTableName(t) + " where 1 = 0", structure, false);
        xbase::Cursor* c = sqlCursors().find(structure);
        if (r < 0 || !c) {
            queryProblem(t, "methodes._mappendfrom");
            return;
        }
        palistechamps = c->fields();
        pnfieldcount = static_cast<int>(palistechamps.size());
    }
    const std::string sourceAlias = alltrim(alias).empty() ? "ficTmpSQLAppendFrom" : alltrim(alias);
    const bool opened = alltrim(alias).empty();
    if (opened) {
        xbase::UseOptions use;
        use.alias = sourceAlias;
        use.area = xbase::kFreeArea;
        use.select = true;
        areas.use(localTable, use);
    } else {
        areas.select(sourceAlias);
    }
    xbase::Cursor& source = areas.cursor(sourceAlias);
    SqlVariables scope;
    for (source.goTop(); !source.eof(); source.skip()) {
        scope.object("loSQLAppendFrom") = ScatterObject::fromCursor(source);
        std::optional<double> id = _mgatherinsert(t, "loSQLAppendFrom", scope, true);
        areas.select(sourceAlias);
        // A row the server refused keeps what it held: no key of a row that
        // does not exist.
        if (!id) continue;
        auto write = [&](const char* field, const Value& v) {
            if (source.fieldIndex(field) < 0) return;
            try {
                source.put(field, v);
            } catch (const xbase::Error&) {
            }
        };
        write("pk_ID", Value::number(*id));
        write("pk_Dossier", Value::text(globals().gcdossier));
        write("pk_Folio", Value::text(globals().gcfolio));
    }
    if (opened) areas.close(sourceAlias);
}

void Methodes::_mscatteroriversdest(std::string_view sourceName, std::string_view destName,
                                    std::string_view, std::string_view destAlias,
                                    SqlVariables& scope) {
    xbase::WorkAreas& areas = xbase::workAreas();
    areas.select(alltrim(destAlias));
    const xbase::Cursor& dest = areas.cursor();
    ScatterObject blank;
    const ScatterObject* source = scope.findObject(alltrim(sourceName));
    for (const auto& f : dest.fields()) {
        const Value* v = source ? source->find(f.name) : nullptr;
        blank.set(f.name, v ? *v : Value::blank(f.type, f.width, f.decimals));
    }
    scope.object(alltrim(destName)) = std::move(blank);
}

std::string Methodes::_mguid(bool connect) {
    SqlCallLevel level("methodes._mguid");
    if (globals().gcsql != "O") return alltrim(methodesEnvironment().guidDbf());
    sql& p = peer();
    p.sqlexecute(
        "DECLARE @guid uniqueidentifier; SET @guid = NEWID(); "
        "SELECT CONVERT(char(255), @guid) AS char",
        "curGUID", connect);
    std::string out;
    if (xbase::Cursor* c = sqlCursors().find("curGUID")) {
        c->goTop();
        if (!c->eof() && c->fieldIndex("char") >= 0) out = c->get("char").str();
    }
    sqlCursors().close("curGUID");
    return alltrim(out);
}

void Methodes::_mfournisseur(std::string_view code, std::optional<std::string> value,
                             std::variant<bool, std::string> dossier,
                             std::optional<std::string> cursor, bool connected) {
    SqlCallLevel level("methodes._mfournisseur");
    static const std::pair<const char*, const char*> kFields[] = {
        {"C", "focode"}, {"R", "forais"}, {"N", "fonom"},  {"P", "foprofess"},
        {"O", "fo_pno"}, {"M", "fomode"}, {"AF", "focaf"},
    };
    const std::string c = alltrim(code);
    const std::string v = value ? *value : std::string();
    std::string field;
    if (!c.empty()) {
        for (const auto& [k, f] : kFields)
            if (c == k) field = f;
        if (field.empty())
            throw xbase::Error(xbase::kInvalidArgument,
                               "Unknown supplier condition code '" + c + "'.");
    }
    const bool all = std::holds_alternative<bool>(dossier) && std::get<bool>(dossier);
    const bool current = std::holds_alternative<bool>(dossier) && !std::get<bool>(dossier);
    std::string statement = "SELECT jn.* FROM jofourn jn";
    if (!all) statement += " LEFT JOIN jfourdos js ON jn.focode = js.code_four";
    statement += " WHERE jn.Pk_Archive = 0";
    if (!field.empty()) {
        const bool like = v.find_first_of("?%") != std::string::npos;
        statement += " AND jn." + field + (like ? " LIKE " : " = ") + sqlTextLiteral(v);
    }
    if (current)
        statement += " AND ((js.code_dos = " + sqlTextLiteral(globals().gcdossier) +
                     " AND js.pk_archive = 0) OR js.code_four IS NULL)";
    else if (!all)
        statement += " AND js.code_dos = " + sqlTextLiteral(std::get<std::string>(dossier)) +
                     " AND js.pk_archive = 0";
    if (!field.empty()) statement += " ORDER BY jn." + field;
    const std::string name = cursor && !alltrim(*cursor).empty() ? alltrim(*cursor) : "jofourn";
    goSQL().sqlexecute(statement, name, !connected);
}

std::string Methodes::_mval(std::string_view x) {
    const std::string e(x);
    return "CAST(LEFT(" + e + ", Patindex('%[^0-9]%', " + e + " + 'x') - 1) AS INT)";
}

Value Methodes::_mcvcur(const Value& v) {
    if (globals().gcsql == "N") return v;
    if (v.isNull()) return Value::date(0);
    if (v.type() == Type::DateTime) return Value::date(v.julian());
    return v;
}

void Methodes::_mcursorfill_ca() {
    if (!oca || !oca->CursorFill()) {
        plat::ui::MessageBoxRequest r;
        r.text = "Erreur";
        plat::ui::boxes().messageBox(r);
        return;
    }
    sqlCursors().select(oca->Alias);
}

void Methodes::_mbotttop() {
    xbase::Cursor& c = xbase::workAreas().cursor();
    c.goBottom();
    c.goTop();
}

std::string Methodes::_mlistecolonnes(std::string_view table, bool withPkId) {
    SqlCallLevel level("methodes._mlistecolonnes");
    SqlVariables vars;
    vars.set("tctable", Value::text(std::string(table)));
    goSQL().sqlexecute(
        "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ?tctable",
        "CursInfoColumn", true, &vars);
    std::string out;
    if (xbase::Cursor* c = sqlCursors().find("CursInfoColumn")) {
        for (c->goTop(); !c->eof(); c->skip()) {
            const std::string n = alltrim(c->get(0).str());
            if (!withPkId && xbase::upperAscii(n) == "PK_ID") continue;
            out += n + ", ";
        }
    }
    return out.empty() ? out : out.substr(0, out.size() - 2);
}

}  // namespace zd
