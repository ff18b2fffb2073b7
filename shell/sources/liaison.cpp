/*
 * Links the program to the folders of the sources named in ptr and keeps the result as rows of
 * prp, keyed by source, type and dossier. A run has two passes: the first enters folders found in
 * mem files, ini files, the registry, SQL or fixed defaults, and the second looks for the tables
 * in them and may ask the user for a folder. A pass that returns false ends the run, and the write
 * hooks are then skipped. The distinct sources stay in a shared list after the run, and gdosscod
 * later reads a dossier code through the same prp rows.
 */
#include "shell/sources/liaison.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "platform/registry/store.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/gsele.h"
#include "shell/kit/ini_procs.h"
#include "shell/sources/dulvaren.h"
#include "shell/sources/liaison_tables.h"
#include "shell/sources/mem.h"
#include "shell/sources/miroirs.h"
#include "shell/sources/velcomira.h"

namespace zd {

namespace winpath = plat::winpath;
using liaison::Prp;
using liaison::upper;
using plat::text::cp;

// Each hook calls the program's own step. A caller may empty a member: gliaison then leaves that
// step out, and an empty connexion007 counts as success.
LiaisonHooks defaultLiaisonHooks() {
    LiaisonHooks h;
    h.ptrrd = [] { ptrrd(); };
    h.prprd = [] { prprd(); };
    h.ptrwr = [] { ptrwr(); };
    h.prpwr = [] { prpwr(); };
    h.dulvaren = [] { return dulvaren(); };
    h.prdvelco = [](const std::string& path) { return prdvelco(path); };
    h.connexion007 = [] { return connexion007(); };
    return h;
}

// One list for the whole program, handed out by reference. It is empty until gliaison has run, and
// each run clears and refills it.
std::vector<std::string>& gasources() {
    static std::vector<std::string> sources;
    return sources;
}

// Counts distinct sources, not rows of ptr: rows with 001, 001 and 004 give 2.
int gnnbsources() {
    return int(gasources().size());
}

namespace liaison {

std::string fesricCut(std::string_view fesric, bool* viaLocation) {
    const std::string up = upper(fesric);
    auto at = up.find("LOCATION\\");
    if (viaLocation) *viaLocation = at != std::string::npos;
    if (at != std::string::npos) return std::string(fesric.substr(0, at + 9));
    at = up.find("FESRDEV\\");
    if (at != std::string::npos) return std::string(fesric.substr(0, at + 8));
    return std::string(fesric.substr(0, 7));
}

// The search for PRG is case-sensitive, and the cut keeps one character after it, the backslash:
// "C:\GV\PRG\USER\" has PRG at 6 and gives "C:\GV\PRG\". Without PRG the first three characters
// remain, such as "C:\". An empty profile gives an empty result, which gonvark takes as no
// program.
std::string gonvarkProgramFolder(std::string_view profile) {
    auto at = profile.find("PRG");
    if (at == std::string_view::npos) return std::string(profile.substr(0, 3));
    return std::string(profile.substr(0, at + 4));
}

}  // namespace liaison

namespace {

const char* const CR = "\r";

// A missing registry value reads as an empty string, so callers test for empty and need no
// separate case.
std::string registryText(const char* name) {
    return plat::registry::regRead(name).value_or(std::string());
}

// First line of a text file, trimmed; nullopt when the file is absent.
std::optional<std::string> firstLine(const std::string& windowsPath) {
    if (!winpath::fileExists(windowsPath)) return std::nullopt;
    std::ifstream in(winpath::toHost(windowsPath), std::ios::binary);
    std::string line;
    // An empty file leaves line empty, and the result is then an empty string, not nullopt.
    // dorsemi relies on the difference: a present but empty file still counts as found.
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return alltrim(line);
}

// The fallback applies only when the variable is absent from the mem file. One that is present but
// blank gives an empty string and so replaces the default.
std::string memText(const MemVariables& vars, const char* name, std::string fallback) {
    auto v = vars.text(name);
    return v ? alltrim(*v) : fallback;
}

// A table of another package, opened shared under its alias in a free
// area; one left open by an earlier linking is closed first.
xbase::Cursor& openForeign(const std::string& folder, const char* name) {
    auto& w = xbase::workAreas();
    xbase::WorkAreas::Saved keep(w);
    w.close(name);
    xbase::UseOptions o;
    o.alias = upper(name);
    o.area = xbase::kFreeArea;
    o.exclusive = false;
    o.readOnly = true;
    // The name is appended directly, so folder must end with a backslash. The table stays open
    // after the return: a caller that needs it briefly closes it by name.
    return *w.use(winpath::toHost(folder + name + ".dbf"), o).cursor;
}

// Result rows of a statement through goSQL, into a cursor closed after use.
std::vector<std::vector<std::string>> sqlRows(const std::string& statement, const char* cursor,
                                              const std::vector<const char*>& fields) {
    goSQL().sqlexecute(statement, cursor, true);
    auto& w = xbase::workAreas();
    xbase::WorkAreas::Saved keep(w);
    // A failed statement has been shown and logged; no cursor then exists
    // and the access below goes to the error handler.
    xbase::Cursor& c = w.cursor(cursor);
    std::vector<std::vector<std::string>> rows;
    for (c.goTop(); !c.eof(); c.skip()) {
        std::vector<std::string> row;
        for (const char* f : fields) {
            xbase::Value v = c.get(f);
            // Null and non-text values become empty strings instead of being dropped, so position
            // i in a row always belongs to fields[i]. rental depends on this when it reads
            // rows[0][0] to rows[0][2].
            row.push_back(v.isNull() || !v.isText() ? std::string() : alltrim(v.str()));
        }
        rows.push_back(std::move(row));
    }
    w.close(cursor);
    return rows;
}

// One linking run. A false from a pass or a check means a deliberate stop of the whole run, while
// an unexpected error is caught by the unit around each source and lets the run go on.
class Linking {
  public:
    explicit Linking(const LiaisonHooks& hooks) : hooks_(hooks) {}
    bool run();

  private:
    bool firstPass(const std::string& source);
    bool secondPass(const std::string& source);

    void agency(const std::string& source, const char* data, const char* photo,
                const char* memFile);
    bool rental();
    bool dorsemi();
    bool gonvark();
    bool quilvana();
    bool ebien(const std::string& source);
    void jolotWalk(const std::string& source);
    void activeWhereOpens(const std::string& source, const char* table);
    bool velcomira();

    // The program file must be in the row's folder; otherwise the user is
    // asked once.
    bool checkFile(const std::string& source, const char* type, const char* dossier,
                   const std::string& file, const std::string& message, const char* extension,
                   const std::string& expected, const std::string& stop);
    bool checkTable(const std::string& source, const char* type, const char* dossier,
                    const char* table, const std::string& message, const std::string& expected,
                    const std::string& stop);
    std::string productLabel(const std::string& source);

    // Held by reference: the hooks passed to the constructor must outlive this object.
    const LiaisonHooks& hooks_;
    Prp prp_;
    Globals& g_ = globals();
};

// The folder is read from the prp row each time, not from the caller's guess, so the row must have
// been added before the call. A folder the user picks goes into the row first and is then tested
// like any other; a cancelled question leads to the same second test and so to the stop message.
bool Linking::checkFile(const std::string& source, const char* type, const char* dossier,
                        const std::string& file, const std::string& message, const char* extension,
                        const std::string& expected, const std::string& stop) {
    if (liaison::fileIn(prp_.rep(source, type, dossier), file)) return true;
    if (auto folder = liaison::askForFile(message, extension, expected))
        prp_.setRep(source, type, dossier, *folder);
    if (liaison::fileIn(prp_.rep(source, type, dossier), file)) return true;
    liaison::errorBox(stop, true);
    return false;
}

bool Linking::checkTable(const std::string& source, const char* type, const char* dossier,
                         const char* table, const std::string& message, const std::string& expected,
                         const std::string& stop) {
    // gfind has the opposite sense of fileIn: true means the table was not found, hence the
    // negation here and in the second test.
    if (!liaison::gfind(prp_.rep(source, type, dossier), table)) return true;
    if (auto folder = liaison::askForFile(message, "dbf", expected))
        prp_.setRep(source, type, dossier, *folder);
    if (!liaison::gfind(prp_.rep(source, type, dossier), table)) return true;
    liaison::errorBox(stop, true);
    return false;
}

std::string Linking::productLabel(const std::string& source) {
    auto& w = xbase::workAreas();
    xbase::WorkAreas::Saved keep(w);
    xbase::Cursor& psr = *gsele("psr").cursor;
    xbase::Ordering* order = psr.ordering();
    // The scan runs without an ordering so that an index cannot change or limit what is visited.
    // The caller's ordering is put back afterwards, also when no row matches and the label stays
    // "?".
    psr.setOrdering(nullptr);
    std::string label = "?";
    for (psr.goTop(); !psr.eof(); psr.skip())
        if (alltrim(psr.get("code").str()) == source) {
            label = alltrim(psr.get("produit").str());
            break;
        }
    psr.setOrdering(order);
    return label;
}

void Linking::agency(const std::string& source, const char* data, const char* photo,
                     const char* memFile) {
    std::string repData = data, repPhot = photo;
    if (winpath::fileExists(memFile)) {
        MemVariables vars = readMem(memFile);
        repData = memText(vars, "rep_data", repData);
        repPhot = memText(vars, "rep_phot", repPhot);
        if (upper(repData) == "DATA\\") repData = data;
    }
    prp_.add(source, "D", "", repData, true);
    prp_.add(source, "P", "", repPhot, true);
    // One global serves 001, 002 and 003: when several are linked, the last one in the order of
    // gasources leaves its photo folder here.
    g_.rep_phot = repPhot;
}

bool Linking::rental() {
    // The row comes first because checkFile tests it and may correct it. The lparame table is then
    // opened from the row's folder, so a correction by the user takes effect at once.
    prp_.add("004", "L", "L", liaison::fesricCut(g_.gcrepfesric), true);
    if (!checkFile("004", "L", "L", "location.exe",
                   cp("Vous allez devoir préciser où se trouve location.exe"), "exe",
                   "LOCATION.EXE",
                   cp("Impossible de continuer sans préciser où se trouve LOCATION.EXE")))
        return false;

    std::string trav, fic, phot;
    // A missing lparame or a failed statement goes to the handler; after OK
    // the rows are made with what was read.
    RecoveryUnit("gliaison").run([&] {
        if (g_.gcsqldorsemi == "O") {
            auto rows =
                sqlRows("SELECT rep_trav, rep_fic, rep_phot FROM lparame WHERE Pk_Archive = 0",
                        "lparame", {"rep_trav", "rep_fic", "rep_phot"});
            if (!rows.empty()) trav = rows[0][0], fic = rows[0][1], phot = rows[0][2];
        } else {
            // Stays open for the run, as the package's own programs expect.
            xbase::Cursor& c = openForeign(prp_.rep("004", "L", "L"), "lparame");
            c.goTop();
            if (!c.eof()) {
                trav = alltrim(c.get("rep_trav").str());
                fic = alltrim(c.get("rep_fic").str());
                phot = alltrim(c.get("rep_phot").str());
            }
        }
    });
    prp_.add("004", "D", "GS", trav, true);
    // HG counts as active only when its folder differs from that of GS, so the same folder is not
    // active under two dossiers. If nothing could be read, both are empty, therefore equal, and HG
    // is inactive.
    prp_.add("004", "D", "HG", fic, trav != fic);
    prp_.setActif("004", "D", "HG", trav != fic);
    prp_.add("004", "P", "", phot, true);
    return true;
}

bool Linking::dorsemi() {
    std::string trav, fic, phot;
    std::string lrep = "c:\\location\\lrep.mem";
    if (!winpath::fileExists(lrep)) {
        bool viaLocation = false;
        std::string cut = liaison::fesricCut(g_.gcrepfesric, &viaLocation);
        // The fixed place under c:\location is tried first. Otherwise the file lies directly in a
        // LOCATION folder but under PRG elsewhere: "D:\LOCATION\" gives "D:\LOCATION\lrep.mem",
        // and "D:\FESRDEV\" gives "D:\FESRDEV\PRG\lrep.mem".
        lrep = cut + (viaLocation ? "lrep.mem" : "PRG\\lrep.mem");
    }
    if (winpath::fileExists(lrep)) {
        MemVariables vars = readMem(lrep);
        trav = memText(vars, "rp_trav", trav);
        fic = memText(vars, "rp_fic", fic);
        phot = memText(vars, "rp_phot", phot);
    }
    // Without a profile folder there is no second place to look.
    std::optional<std::string> line = firstLine("c:\\dorsemi3\\ljapp.txt");
    // The profile folder is consulted only when the fixed file is absent. A fixed file with an
    // empty first line ends the search and leaves the program unknown.
    if (!line && !alltrim(g_.grepuser).empty()) line = firstLine(g_.grepuser + "ljapp.txt");
    const std::string program = line.value_or("");

    prp_.add("005", "D", "GS", trav, true);
    prp_.add("005", "P", "", phot, true);
    if (!program.empty()) {
        prp_.add("005", "L", "J", program, true);
        if (!checkFile("005", "L", "J", "dorsemi3.exe",
                       cp("Vous allez devoir préciser où se trouve Dorsemi3.exe"), "exe",
                       "DORSEMI3.EXE",
                       cp("Impossible de continuer sans préciser où se trouve DORSEMI3.EXE")))
            return false;
    }

    const bool sqlMode = g_.gcsqldorsemi == "O";
    const std::string programRow = prp_.rep("005", "L", "J");
    // Without SQL, a known program and its jdossier table are both needed to list dossiers; if one
    // is lacking, the single GS row stands for all data. In SQL mode the list comes from the
    // server, so neither is required.
    if (!sqlMode && (program.empty() || liaison::gfind(programRow, "jdossier"))) return true;

    prp_.setActif("005", "D", "GS", false);
    // Taken from the GS row rather than from trav, so that the dossier folders follow what the row
    // holds.
    const std::string root = prp_.rep("005", "D", "GS");
    std::vector<std::string> codes;
    RecoveryUnit("gliaison").run([&] {
        if (sqlMode) {
            for (auto& row : sqlRows("SELECT code FROM jdossier WHERE Pk_Archive = 0 and actif = 1",
                                     "jdossier", {"code"}))
                codes.push_back(row[0]);
        } else {
            xbase::Cursor& c = openForeign(programRow, "jdossier");
            for (c.goTop(); !c.eof(); c.skip())
                if (c.get("actif").boolean()) codes.push_back(alltrim(c.get("code").str()));
            xbase::workAreas().close("jdossier");
        }
    });
    // Each dossier is a subfolder of the root: code 01 under "D:\TRAV\" becomes row G01 with
    // "D:\TRAV\01\". The root must therefore end with a backslash.
    for (const std::string& code : codes)
        prp_.add("005", "D", "G" + code, root + code + "\\", true);
    // With type M the HG data is also split by dossier, giving rows such as H01 under fic. Other
    // types get no H rows.
    if (g_.gctypehg == "M")
        for (const std::string& code : codes)
            prp_.add("005", "D", "H" + code, fic + code + "\\", true);
    return true;
}

// The registry gives the user's profile folder. lrep.mem in it names the data folders, and the
// part of the path up to PRG locates the program.
bool Linking::gonvark() {
    const std::string profile =
        registryText("HKEY_CURRENT_USER\\Software\\Zelbor\\gonvark\\Repprofile");
    const std::string program = liaison::gonvarkProgramFolder(profile);
    std::string trav, fic, phot;
    if (!profile.empty() && winpath::fileExists(profile + "lrep.mem")) {
        MemVariables vars = readMem(profile + "lrep.mem");
        trav = memText(vars, "rp_trav", trav);
        fic = memText(vars, "rp_fic", fic);
        phot = memText(vars, "rp_phot", phot);
    }
    prp_.add("006", "D", "GS", trav, true);
    prp_.add("006", "D", "HG", fic, trav != fic);
    prp_.setActif("006", "D", "HG", trav != fic);
    prp_.add("006", "P", "", phot, false);
    // Happens only when the registry has no profile. The data and photo rows are then entered with
    // empty folders, and there is no program to check and no dossier list to read.
    if (program.empty()) return true;

    prp_.add("006", "L", "J", program, true);
    if (!checkFile("006", "L", "J", "pgestion.exe",
                   cp("Vous allez devoir préciser où se trouve pgestion.exe"), "exe",
                   "PGESTION.EXE",
                   cp("Impossible de continuer sans préciser ou se trouve pgestion.EXE")))
        return false;
    const std::string programRow = prp_.rep("006", "L", "J");
    // No dossier list is a normal case, not a stop: the GS and HG rows already entered are then
    // the only data rows added for this run.
    if (liaison::gfind(programRow, "jdossier")) return true;
    const std::string root = prp_.rep("006", "D", "GS");
    // The dossier list stays open for the run.
    xbase::Cursor& c = openForeign(programRow, "jdossier");
    for (c.goTop(); !c.eof(); c.skip())
        if (c.get("actif").boolean()) {
            std::string code = alltrim(c.get("code").str());
            // The flag given here is provisional: in the second pass activeWhereOpens goes through
            // the data folders of 006 and sets it by whether jolot is found.
            prp_.add("006", "D", "G" + code, root + code + "\\", false);
        }
    return true;
}

// The registry value is joined directly to kprofile.ini and must end with a backslash. The ini
// file gives the data folder and, if filled in, the program folder whose kdossier table lists the
// dossiers.
bool Linking::quilvana() {
    const std::string ini =
        registryText("HKEY_CURRENT_USER\\Software\\Zelbor\\quilvana\\Repprofile") + "kprofile.ini";
    prp_.add("010", "D", "SS", ginird("System", "grepquilvana", ini), true);
    const std::string grepprg = ginird("System", "grepprg", ini);
    if (!alltrim(grepprg).empty()) {
        prp_.add("010", "L", "K", grepprg, true);
        // The row's folder: a folder the user picked once is the one
        // looked at from then on.
        if (!checkFile("010", "L", "K", "q5.exe",
                       cp("Vous allez devoir préciser où se trouve q5.exe"), "exe", "Q5.EXE",
                       cp("Impossible de continuer sans préciser où se trouve Q5.EXE")))
            return false;
    }
    // Stays empty when the ini names no program, so that a program row left in prp by an earlier
    // run is not used.
    const std::string programRow =
        alltrim(grepprg).empty() ? std::string() : prp_.rep("010", "L", "K");
    if (programRow.empty() || liaison::gfind(programRow, "kdossier")) return true;
    xbase::Cursor& c = openForeign(programRow, "kdossier");
    std::vector<std::string> codes;
    for (c.goTop(); !c.eof(); c.skip()) codes.push_back(alltrim(c.get("code").str()));
    xbase::workAreas().close("kdossier");
    // Tested before SS is switched off: with an empty dossier list, SS must remain as the only
    // data folder.
    if (codes.empty()) return true;
    prp_.setActif("010", "D", "SS", false);
    const std::string root = prp_.rep("010", "D", "SS");
    // Every row of kdossier counts, with no actif test as for 005 and 006. Code 01 becomes row S01
    // with the root followed by "01\".
    for (const std::string& code : codes)
        prp_.add("010", "D", "S" + code, root + code + "\\", true);
    return true;
}

// Enters the rows of one source. Sources without a branch add nothing and count as success. Just
// 004, 005, 006 and 010 can stop the run here, when their program file is not found.
bool Linking::firstPass(const std::string& source) {
    if (source == "001")
        agency(source, "C:\\BRALUNE\\DATA\\", "C:\\BRALUNE\\PHOTO\\", "c:\\bralune\\ereph.mem");
    if (source == "002" || source == "003")
        agency(source, "C:\\OVRIN5\\DATA\\", "C:\\OVRIN5\\PHOTO\\", "c:\\ovrin5\\ereph.mem");
    if (source == "004") return rental();
    if (source == "005") return dorsemi();
    if (source == "006") return gonvark();
    if (source == "007") {
        prp_.add("007", "D", "", "c:\\Dulvaren\\data\\", true);
        prp_.add("007", "P", "", "c:\\Dulvaren\\images\\", true);
    }
    if (source == "009") {
        prp_.add("009", "D", "", "C:\\BRALUNE.INT\\", true);
        // This source has no photo folder; the row is still entered, with a text in place of a
        // path.
        prp_.add("009", "P", "", "#pas de repertoire#", true);
    }
    if (source == "010") return quilvana();
    return true;
}

// Serves 001 to 003 only, as secondPass ensures: any source other than 001 and 002 is named Marel
// 5 in the messages. The ebien table is required, so a folder without it stops the run.
bool Linking::ebien(const std::string& source) {
    if (source == "001")
        return checkTable(
            source, "D", "", "ebien",
            cp("Vous allez devoir préciser où se trouve le fichier EBIEN.DBF de Bralune"),
            "EBIEN.DBF",
            cp("Impossible de continuer sans préciser où se trouve EBIEN.DBF") + CR +
                cp("Il s'agit de la table des biens de Bralune.") + CR +
                cp("Elle est normalement située dans le répertoire DATA de l'application Bralune"));
    const std::string word = source == "002" ? "Ovrin" : "Marel 5";
    return checkTable(
        source, "D", "", "ebien",
        cp("Vous allez devoir préciser où se trouve le fichier EBIEN.DBF de ") + word, "EBIEN.DBF",
        cp("Impossible de continuer sans préciser ou se trouve EBIEN.DBF") + CR +
            cp("Il s'agit de la table des biens de ") + word + CR +
            cp("Elle est normalement située dans le répertoire DATA de l'application ") + word);
}

// Reports each data folder that lacks jolot but never stops the run, unlike ebien. The label is
// looked up once, before the loop.
void Linking::jolotWalk(const std::string& source) {
    const std::string label = productLabel(source);
    bool dossierSeen = false;
    for (const liaison::PrpRow& row : prp_.dataFolders(source)) {
        if (source == "005") {
            // Once a dossier row such as G01 has been met, GS is no longer checked, because the
            // data is then in the dossier folders. This depends on the order of the rows: a GS row
            // that comes before the first dossier row is still checked.
            if (row.dossier == "GS" && dossierSeen) continue;
            if (!row.dossier.empty() && row.dossier[0] == 'G' && row.dossier != "GS")
                dossierSeen = true;
        }
        // In SQL mode there is no jolot.dbf to look for, so the walk reports nothing.
        if (g_.gcsqldorsemi == "O") continue;
        if (liaison::gfind(row.rep, "jolot"))
            liaison::errorBox(cp("Impossible de trouver JOLOT.DBF de ") + label +
                                  " dans le dossier " + row.dossier,
                              true);
    }
}

// Absence is not reported here: a folder without the table is just made inactive, and one where it
// has appeared since is made active again. The flags given in the first pass are overwritten for
// these rows.
void Linking::activeWhereOpens(const std::string& source, const char* table) {
    for (const liaison::PrpRow& row : prp_.dataFolders(source))
        prp_.setActif(row.recno, !liaison::gfind(row.rep, table));
}

// A cancelled choice stops the run. A chosen folder is stored without a second test, because the
// load that follows shows whether the file can be read.
bool Linking::velcomira() {
    auto row = prp_.find("009", "D", "");
    if (row && !liaison::fileIn(row->rep, "bralune.txt")) {
        auto folder = liaison::askForFile(
            cp("Vous allez devoir préciser où se trouve le fichier bralune.txt de Velcomira"),
            "txt", "BRALUNE.TXT");
        if (!folder) {
            liaison::errorBox(
                cp("Impossible de continuer sans se connecter au fichier bralune.txt de Velcomira"),
                true);
            return false;
        }
        prp_.setRep("009", "D", "", *folder);
    }
    auto& load = hooks_.prdvelco;
    // A failed load is shown to the user, but the linking still goes on and returns true.
    if (load && !load(winpath::addBs(prp_.rep("009", "D", "")) + "bralune.txt"))
        liaison::errorBox(cp("Impossible d'ouvrir le fichier bralune.txt de Velcomira."), false);
    return true;
}

// Runs once the first pass has entered the rows it reads. 004 is walked only when gcsqldorsemi is
// exactly "N", while 005 is always walked and decides about SQL inside the walk.
bool Linking::secondPass(const std::string& source) {
    if (source == "001" || source == "002" || source == "003") return ebien(source);
    if ((source == "004" && g_.gcsqldorsemi == "N") || source == "005") jolotWalk(source);
    if (source == "006") activeWhereOpens(source, "jolot");
    if (source == "007") {
        auto& steps = hooks_.connexion007;
        return !steps || steps();
    }
    if (source == "009") return velcomira();
    if (source == "010") activeWhereOpens(source, "hklot");
    return true;
}

bool Linking::run() {
    auto& sources = gasources();
    sources.clear();
    {
        auto& w = xbase::workAreas();
        xbase::WorkAreas::Saved keep(w);
        xbase::Cursor& ptr = *gsele("ptr").cursor;
        xbase::Ordering* order = ptr.ordering();
        // Natural record order fixes the order of the sources, and so the order of the questions
        // put to the user. Blank sources are skipped and repeats dropped: 004, 001, 004 gives 004,
        // 001.
        ptr.setOrdering(nullptr);
        for (ptr.goTop(); !ptr.eof(); ptr.skip()) {
            std::string s = alltrim(ptr.get("source").str());
            if (!s.empty() && std::find(sources.begin(), sources.end(), s) == sources.end())
                sources.push_back(s);
        }
        ptr.setOrdering(order);
    }
    // Runs once, before any source is linked, and only when a row of ptr names 007. Its result
    // does not affect the run.
    if (std::find(sources.begin(), sources.end(), "007") != sources.end() && hooks_.dulvaren)
        hooks_.dulvaren();

    // Each source its own unit: after OK on an unexpected error the linking
    // goes on with the next one; only its own stops return false.
    for (const std::string& s : sources) {
        bool go = true;
        RecoveryUnit("gliaison").run([&] { go = firstPass(s); });
        if (!go) return false;
    }
    // A separate loop, so that all folders are entered before the first table is looked for. A
    // stop in the first pass means that no second pass takes place.
    for (const std::string& s : sources) {
        bool go = true;
        RecoveryUnit("gliaison").run([&] { go = secondPass(s); });
        if (!go) return false;
    }
    return true;
}

}  // namespace

// The order is fixed: read ptr and prp, link, write both back. Each step is its own unit, so an
// error in one does not prevent the next. The result is false only when the linking itself asked
// to stop.
bool gliaison(const LiaisonHooks& hooks) {
    if (hooks.ptrrd) RecoveryUnit("gliaison").run(hooks.ptrrd);
    if (hooks.prprd) RecoveryUnit("gliaison").run(hooks.prprd);
    bool ok = true;
    {
        // The inner block ends the linking object and the saved work area state before the write
        // hooks run.
        xbase::WorkAreas::Saved keep(xbase::workAreas());
        RecoveryUnit("gliaison").run([&] {
            Linking linking(hooks);
            ok = linking.run();
        });
    }
    // After a stop neither write hook is called, so a half-finished linking is not written back
    // through them. After an unexpected error ok is still true and the writing takes place.
    if (!ok) return false;
    if (hooks.ptrwr) RecoveryUnit("gliaison").run(hooks.ptrwr);
    if (hooks.prpwr) RecoveryUnit("gliaison").run(hooks.prpwr);
    return true;
}

// Looks in the first data folder of the source for gwdoss.mem. Without a folder, a file or the
// variable, the code stays "000001". A value that is found is returned untrimmed.
std::string gdosscod(std::string_view source) {
    auto& w = xbase::workAreas();
    xbase::WorkAreas::Saved keep(w);
    const bool wasOpen = w.areaOf("prp") != 0;
    // The lookup below works on the same prp table and may move its record pointer, so a caller in
    // the middle of a walk needs its place back.
    int64_t recno = wasOpen ? w.cursor("prp").recno() : 0;
    std::string code = "000001";
    {
        Prp prp;
        auto folders = prp.dataFolders(source);
        if (!folders.empty()) {
            std::string file = winpath::addBs(folders.front().rep) + "gwdoss.mem";
            if (winpath::fileExists(file))
                if (auto v = readMem(file).text("doss_code")) code = *v;
        }
    }
    xbase::Cursor& prp = w.cursor("prp");
    // A record number outside the table means the caller stood past the end, for instance 13 with
    // 12 records. Going to the last record and skipping one restores that end position, so the
    // caller's eof test still holds.
    if (wasOpen && recno >= 1 && recno <= prp.recordCount())
        prp.position(recno);
    else if (wasOpen)
        prp.goBottom(), prp.skip();
    return code;
}

}  // namespace zd
