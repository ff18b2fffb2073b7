#include "shell/sources/dulvaren.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "common/data/globals.h"
#include "platform/odbc/driver.h"
#include "platform/paradox/paradox.h"
#include "platform/registry/registr2.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/ini_procs.h"
#include "shell/kit/settings.h"
#include "shell/sources/liaison_tables.h"

namespace zd {

namespace fs = std::filesystem;
namespace winpath = plat::winpath;
using plat::registry::registr2;
using plat::text::cp;
using xbase::Value;

std::string dulvarenSystemFolder(std::string_view osIdentification) {
    std::string id = liaison::upper(alltrim(osIdentification));
    if (id.rfind("WINDOWS NT", 0) == 0) return "WINNT\\SYSTEM32";
    if (id.find("WINDOWS 5") != std::string::npos) return "WINDOWS\\SYSTEM32";
    return "WINDOWS\\SYSTEM";
}

namespace {

// One registry value of a block: text, or a 32-bit number.
struct RegValue {
    std::string name;
    std::string text;
    std::optional<uint32_t> number;
};

// Opens (creating) the key, writes its values in order and closes it. The
// result is the open's code, or the last value's.
long writeKey(registr2& reg, long long root, const std::string& key,
              const std::vector<RegValue>& values) {
    long rc = reg.OpenKey(key, root, true);
    if (rc != 0) return rc;
    for (const RegValue& v : values)
        rc = v.number ? reg.SetKeyValueDword(v.name, *v.number) : reg.SetKeyValue(v.name, v.text);
    reg.CloseKey();
    return rc;
}

struct SourceBlock {
    std::string name;
    std::optional<std::string> defaultDir;
    std::string collating;
    uint32_t pageTimeout;
    std::string netStyle;
};

long writeSourceBlock(registr2& reg, long long root, const std::string& prefix,
                      const SourceBlock& b, const std::string& sys) {
    const std::string dll = "C:\\" + sys + "\\odbcjt32.dll";
    const std::vector<std::pair<std::string, std::vector<RegValue>>> keys = {
        {prefix + "ODBC Data Sources", {{b.name, kParadoxDriver, {}}}},
        {prefix + b.name,
         [&] {
             std::vector<RegValue> v;
             if (b.defaultDir) v.push_back({"DefaultDir", *b.defaultDir, {}});
             v.push_back({"Driver", dll, {}});
             v.push_back({"DriverId", {}, 538u});
             v.push_back({"FIL", "Paradox 3.X;", {}});
             v.push_back({"SafeTransactions", {}, 0u});
             v.push_back({"UID", "admin", {}});
             return v;
         }()},
        {prefix + b.name + "\\Engines", {}},
        {prefix + b.name + "\\Engines\\Paradox",
         {{"CollatingSequence", b.collating, {}},
          {"ImplicitCommitSync", "Yes", {}},
          {"PageTimeout", {}, b.pageTimeout},
          {"ParadoxNetPath", "C:\\" + sys, {}},
          {"ParadoxNetStyle", b.netStyle, {}},
          {"ParadoxUserName", "admin", {}},
          {"Threads", {}, 3u},
          {"UserCommitSync", "Yes", {}}}},
    };
    for (const auto& [key, values] : keys) {
        long rc = values.empty() ? reg.OpenKey(key, root, true) : writeKey(reg, root, key, values);
        if (values.empty()) {
            if (rc != 0) return rc;
            reg.CloseKey();
        }
        if (rc != 0) return rc;
    }
    return 0;
}

}  // namespace

long dulvaren(const DulvarenOptions& options, plat::registry::Store& store) {
    const std::string sys = dulvarenSystemFolder(options.osIdentification);
    const bool odbc =
        options.odbcInstalle ? options.odbcInstalle() : plat::odbc::driverManagerPresent();
    if (!odbc) {
        plat::ui::messageBox(cp("ODBC n'est pas installé"), 0, "Zelbor Diffusion");
        return -1;
    }
    std::string folder = alltrim(options.dataFolder);
    if (folder.empty()) folder = globals().gcrepexec + "dulvaren";
    std::string name = alltrim(options.name);
    if (name.empty()) name = "dulvaren";

    registr2 reg(store);
    const long long hkcu = registr2::HKEY_CURRENT_USER;
    const std::string prefix = "Software\\ODBC\\ODBC.INI\\";
    // The data source over the copy folder: a user source here, where the
    // machine-wide one would need rights over every user.
    if (!reg.IsKey(prefix + name, hkcu)) {
        long rc =
            writeSourceBlock(reg, hkcu, prefix, {name, folder, "International", 600, "4.x"}, sys);
        if (rc != 0) return rc;
    }
    if (!reg.IsKey(prefix + "Paradox Files", hkcu)) {
        long rc = writeSourceBlock(reg, hkcu, prefix,
                                   {"Paradox Files", std::nullopt, "ASCII", 517, "3.x"}, sys);
        if (rc != 0) return rc;
    }
    return 0;
}

std::string psparat() {
    plat::ui::InputRequest req;
    req.title = cp("Paramétrage du numéro d'agence");
    req.prompt = cp("Numéro de votre agence dans Dulvaren :");
    auto typed = plat::ui::boxes().inputValue(req);
    if (!typed) return {};
    return alltrim(typed->substr(0, 6));
}

std::string dulvarenContainer() {
    return globals().gcrepexec + "DATA\\dulvaren.dbc";
}

namespace {

const char* kConnection = "conDulvaren";

struct ContainerRow {
    std::string type, name, property;
};

std::vector<ContainerRow> containerRows() {
    std::vector<ContainerRow> rows{{"Database", "dulvaren", ""},
                                   {"Connection", kConnection, "DSN=dulvaren"}};
    for (const char* v : kDulvarenViews)
        rows.push_back({"View", v, std::string("SELECT * FROM ") + v});
    return rows;
}

// The container holds the connection and the eleven views.
bool containerComplete(const std::string& host) {
    try {
        auto t = xbase::Table::open(host, xbase::Table::OpenOptions{false, true, true});
        std::vector<ContainerRow> wanted = containerRows();
        std::vector<bool> seen(wanted.size(), false);
        for (t->goTop(); !t->eof(); t->skip()) {
            std::string type = alltrim(t->get("objecttype").str());
            std::string name = alltrim(t->get("objectname").str());
            for (size_t i = 0; i < wanted.size(); ++i)
                if (liaison::upper(type) == liaison::upper(wanted[i].type) &&
                    liaison::upper(name) == liaison::upper(wanted[i].name))
                    seen[i] = true;
        }
        t->close();
        for (size_t i = 1; i < seen.size(); ++i)
            if (!seen[i]) return false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void status(const std::string& text) {
    plat::ui::boxes().notice(text, 0);
}

// Written whole under its own name: Table::create goes through a temporary
// file and a rename, so a damaged container is replaced, never half-written.
void createContainer(const std::string& host) {
    status(cp("Création de la base."));
    xbase::Table::create(host, {{"OBJECTTYPE", xbase::Type::Character, 10, 0},
                                {"OBJECTNAME", xbase::Type::Character, 128, 0},
                                {"PROPERTY", xbase::Type::Character, 254, 0}});
    auto t = xbase::Table::open(host, xbase::Table::OpenOptions{true, false, true});
    for (const ContainerRow& r : containerRows()) {
        if (r.type == "Connection") status(cp("Création de la connexion."));
        if (r.type == "View") {
            std::string shown = r.name == std::string("affaire") ? "affaires" : r.name;
            status(cp("Connexion à ") + shown + ".");
        }
        t->appendRecord({Value::text(r.type), Value::text(r.name), Value::text(r.property)});
    }
    t->close();
}

std::string copyFolder() {
    return globals().gcrepexec + "dulvaren\\";
}

// The copy replaces the older one only once it is complete.
bool copyReplacing(const std::string& fromWin, const std::string& toHost) {
    auto from = winpath::mapper().tryToHost(fromWin);
    if (!from) return false;
    std::error_code ec;
    const fs::path tmp = toHost + ".tmp";
    fs::copy_file(*from, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, toHost, ec);
    if (ec) fs::remove(tmp, ec);
    return fs::is_regular_file(toHost, ec) && !fs::exists(tmp, ec);
}

// The view of one table: the working copy loaded into a cursor open under
// the view's name (a cursor already open there is replaced, so the data are
// those of the last linking).
void openView(const std::string& name) {
    std::string host = winpath::toHost(copyFolder()) + name + ".db";
    auto cursor = plat::paradox::loadTable(host);
    xbase::WorkAreas::Saved keep(xbase::workAreas());
    xbase::workAreas().useCursor(cursor, name);
}

// Clears the status text whatever way the steps end.
struct StatusWindow {
    StatusWindow() { status(cp("Vérification connexion dulvaren")); }
    ~StatusWindow() {
        try {
            plat::ui::boxes().clearNotice();
        } catch (...) {
        }
    }
};

}  // namespace

namespace {

// The prp folder of 007 must hold AGENCE.DB; else the user shows where it is.
bool locateAgencyFile(liaison::Prp& prp) {
    auto row = prp.find("007", "D", "");
    if (!row || liaison::fileIn(row->rep, "AGENCE.DB")) return true;
    auto folder = liaison::askForFile(
        cp("Vous allez devoir préciser où se trouve le fichier AGENCE.DB de Dulvaren"), "db",
        "AGENCE.DB");
    if (!folder) {
        liaison::errorBox(cp("Impossible de continuer sans se connecter aux données de Dulvaren"),
                          true);
        return false;
    }
    prp.setRep("007", "D", "", *folder);
    return true;
}

// The views are read from copies, with their memo files.
bool copyTables(const std::string& source) {
    for (const char* name : kDulvarenViews)
        if (!liaison::fileIn(source, std::string(name) + ".db")) {
            liaison::errorBox(cp("Impossible de localiser les données de Dulvaren"), true);
            return false;
        }
    bool copied = true;
    const std::string target = winpath::toHost(copyFolder());
    for (const char* name : kDulvarenViews) {
        std::string file = std::string(name) + ".db";
        copied = copyReplacing(winpath::addBs(source) + file, target + file) && copied;
        std::string memo = std::string(name) + ".mb";
        if (liaison::fileIn(source, memo))
            copied = copyReplacing(winpath::addBs(source) + memo, target + memo) && copied;
    }
    if (!copied) {
        liaison::errorBox(cp("Impossible de créé le répertoire temporaire des données de Dulvaren"),
                          true);
        return false;
    }
    return true;
}

bool prepareContainer() {
    const std::string container = winpath::toHost(dulvarenContainer());
    if (containerComplete(container)) return true;
    xbase::workAreas().close("dulvaren");
    try {
        createContainer(container);
    } catch (const std::exception&) {
        liaison::errorBox(cp("Dulvaren est indisponible"), true);
        return false;
    }
    return true;
}

bool openAgencyView() {
    try {
        openView("agence");
    } catch (const std::exception&) {
        liaison::errorBox(cp("Dulvaren est indisponible"), true);
        return false;
    }
    return true;
}

// Asked once through psparat, checked against the agencies, then kept in
// the settings.
bool knowAgencyNumber() {
    Globals& g = globals();
    if (g.gndoss007 != 0) return true;
    std::string entry = psparat();
    if (entry.empty()) {
        liaison::errorBox(cp("Vous devez renseigner le numero de votre agence."), false);
        return false;
    }
    xbase::Cursor& agence = xbase::workAreas().cursor("agence");
    bool found = false;
    for (agence.goTop(); !agence.eof() && !found; agence.skip()) {
        Value v = agence.get("numeroagence");
        found = !v.isNull() && alltrim(v.str()) == entry;
    }
    agence.goTop();
    if (!found) {
        liaison::errorBox(cp("Le code de votre agence ne peut être localisé dans la base de "
                             "données Dulvaren."),
                          false);
        return false;
    }
    giniwr("SITE", "gnDoss007", entry, g.gcrepexec + g.gcinifile);
    g.gndoss007 = settingNumber(entry);
    return true;
}

void openListingViews() {
    for (const char* name : {"affaire", "affal", "affav", "affml", "affmv", "afftv", "affdv",
                             "affdl", "images", "publicite"})
        openView(name);
}

}  // namespace

bool connexion007() {
    liaison::Prp prp;
    if (!locateAgencyFile(prp)) return false;
    StatusWindow window;
    const std::string source = prp.rep("007", "D", "");
    winpath::makeFolder(copyFolder());
    if (!copyTables(source) || !prepareContainer() || !openAgencyView() || !knowAgencyNumber())
        return false;
    openListingViews();
    return true;
}

void godbc(std::string_view table, std::string_view connection, const std::string& container) {
    const std::string nom = alltrim(table);
    status(cp("Connexion à ") + nom);
    struct Efface {
        ~Efface() {
            try {
                plat::ui::boxes().clearNotice();
            } catch (...) {
            }
        }
    } efface;
    const std::string host =
        !container.empty() && container.front() == '/' ? container : winpath::toHost(container);
    auto t = xbase::Table::open(host, xbase::Table::OpenOptions{true, false, true});
    const int fType = t->fieldIndex("objecttype"), fNom = t->fieldIndex("objectname"),
              fProp = t->fieldIndex("property");
    bool connue = false;
    int64_t vue = 0;
    for (t->goTop(); !t->eof(); t->skip()) {
        const std::string type = liaison::upper(alltrim(t->get(fType).str()));
        const std::string n = liaison::upper(alltrim(t->get(fNom).str()));
        if (type == "CONNECTION" && n == liaison::upper(alltrim(connection))) connue = true;
        if (type == "VIEW" && n == liaison::upper(nom)) vue = t->recno();
    }
    if (!connue)
        throw ShellError(kErreurSansNumero,
                         cp("La connexion ") + alltrim(connection) + cp(" n'existe pas."));
    const Value select = Value::text("SELECT * FROM " + nom);
    if (vue) {
        t->go(vue);
        t->put(fProp, select);
    } else {
        t->appendRecord({Value::text("View"), Value::text(nom), select});
    }
    t->close();
}

}  // namespace zd
