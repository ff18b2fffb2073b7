/*
 * Moves, copies or deletes whole document trees, opens a single document and computes the next
 * letter code. The three tree procedures first refuse forbidden roots, then let ged list the
 * origin into docx. fichiers copies the file rows out of docx, and each one is handed back to ged
 * through its public fields before copier or supprimer. Moving and deleting end with
 * retirerDossiers, which needs the folder rows still in docx. Each step goes to the journal and
 * the progress display.
 */
#include "common/connectors/procedures.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/connectors/ged.h"
#include "common/connectors/ouvrirdocument.h"
#include "common/data/globals.h"
#include "common/data/stdvek.h"
#include "common/data/texte.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {
namespace {

namespace fs = std::filesystem;
using plat::text::cp;
namespace thermo = zd::stdvek;

// The clock is read once, so date and time belong to the same instant. The date is copied into s
// before the buffer is used again for the time.
std::string horodatage() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[40];
    std::strftime(b, sizeof b, "%d/%m/%Y", &tm);
    std::string s = std::string("Le ") + b + cp(" à ");
    std::strftime(b, sizeof b, "%H:%M:%S", &tm);
    return s + b;
}

// Gives an empty string when the path has no host form; callers test for it before touching the
// disk.
std::string hote(const std::string& windows) {
    if (auto h = plat::winpath::mapper().tryToHost(windows)) return *h;
    return {};
}

// Case and a missing final backslash make no difference. Paths that cannot be normalised count as
// different.
bool memeDossier(const std::string& a, const std::string& b) {
    try {
        auto& m = plat::winpath::mapper();
        return plat::text::equalsNoCase(plat::winpath::addBs(m.normalize(alltrim(a))),
                                        plat::winpath::addBs(m.normalize(alltrim(b))));
    } catch (const std::exception&) {
        return false;
    }
}

// A copy of one docx row, so the loops do not depend on the cursor's position while ged works. The
// date is a day number, compared directly with the limit's.
struct Fichier {
    std::string fic;   // trimmed Fic, for the log
    std::string reel;  // the path on disk
    std::string nom;   // trimmed FicNom
    int32_t date = 0;
};

struct Dossier {
    std::string fic, reel;
};

// The file rows of docx in its order (tag noeud).
std::vector<Fichier> fichiers() {
    std::vector<Fichier> out;
    xbase::setOrder("noeud", kDocx);
    xbase::Cursor& c = ged::docx();
    for (c.goTop(); !c.eof(); c.skip()) {
        // Rows with repfic set are folders; retirerDossiers deals with them later.
        if (c.get("repfic").boolean()) continue;
        out.push_back({alltrim(c.get("fic").str()), c.get("ficreel").str(),
                       alltrim(c.get("ficnom").str()), c.get("dateori").julian()});
    }
    return out;
}

// Target folder and name of a listed document: its place below the origin,
// folders in lower case, its name with the capitals of FicNom.
void cible(ged& g, const std::string& origine, const std::string& destination, const Fichier& f) {
    // The origin is cut off by its length, without comparing the text. With origin "C:\Ged\" and
    // destination "D:\Arc\", "C:\Ged\Clients\Plan.PDF" leaves "Clients\Plan.PDF", then "clients\"
    // once the name is removed, and the target folder is "D:\Arc\clients\".
    std::string rel = f.reel.size() > origine.size() ? f.reel.substr(origine.size()) : "";
    const std::string nom = plat::winpath::justFName(f.reel);
    rel = plat::text::lower(rel.substr(0, rel.size() - std::min(rel.size(), nom.size())));
    g.RepertoireSelectionne = destination + rel;
    g.FichierDestination = nomAffiche(nom);
}

// Adds read and write permission for the owner throughout the tree, so that read-only folders do
// not block the removals that follow. Failures on single entries are passed over.
void rendreModifiable(const std::string& racine) {
    const std::string h = hote(racine);
    std::error_code ec;
    if (h.empty() || !fs::is_directory(h, ec)) return;
    for (fs::recursive_directory_iterator it(h, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        // Changing permissions follows a link to its target, which may lie outside the tree.
        if (it->is_symlink(e2)) continue;
        fs::permissions(it->path(), fs::perms::owner_write | fs::perms::owner_read,
                        fs::perm_options::add, e2);
    }
}

// The tests run from left to right and the removal comes last, so a folder that still holds
// anything is kept.
bool retirerDossierVide(const std::string& windows) {
    const std::string h = hote(windows);
    std::error_code ec;
    return !h.empty() && fs::is_directory(h, ec) && fs::is_empty(h, ec) && fs::remove(h, ec);
}

// Removes the emptied folders from the deepest up (docx by tag fic, from
// its last row), and every row from docx.
void retirerDossiers(const std::string& libelle, const std::string& journal) {
    // A folder's path sorts before the paths below it, so walking this order backwards reaches
    // subfolders first and a parent can be empty when its turn comes.
    xbase::indexOn({"fic", "FIC", "", false, false}, kDocx);
    xbase::Cursor& c = ged::docx();
    // Record numbers are gathered before the work because the second loop removes rows, which
    // would disturb a walk in progress.
    std::vector<int64_t> lignes;
    for (c.goBottom(); !c.bof() && !c.eof(); c.skip(-1)) lignes.push_back(c.recno());
    for (int64_t r : lignes) {
        c.go(r);
        if (c.get("repfic").boolean()) {
            const std::string fic = alltrim(c.get("fic").str());
            thermo::thermo_caption(libelle);
            thermo::thermo_caption(fic, 2);
            if (retirerDossierVide(c.get("ficreel").str()))
                ecriredansfichier("Suppression du dossier :" + fic, false, journal);
        }
        // Takes the row out of the list only; the file or folder it names is not touched by this
        // line.
        c.remove();
        thermo::thermo_skip();
    }
}

}  // namespace

// True means refuse. A blank path, one that cannot be normalised and one without a host form are
// refused along with drive and share roots, so in doubt nothing is moved or deleted.
bool racineInterdite(const std::string& racine) {
    const std::string r = alltrim(racine);
    if (r.empty()) return true;
    try {
        const std::string n = plat::winpath::addBs(plat::winpath::mapper().normalize(r));
        if (n.size() <= 3) return true;  // "C:\"
        // After the two leading backslashes, "\\server\share\" has two more and is refused;
        // "\\server\share\docs\" has three and passes.
        if (n.rfind("\\\\", 0) == 0 &&
            std::count(n.begin() + 2, n.end(), '\\') <= 2)  // "\\server\share\"
            return true;
    } catch (const std::exception&) {
        return true;
    }
    const std::string h = hote(r);
    std::error_code ec;
    // Tested on the host path as well, since a longer Windows path may still lead to the root of
    // the filesystem.
    return h.empty() || fs::weakly_canonical(h, ec) == fs::path("/");
}

// An empty choix takes documents dated up to the limit, "SUP" those from the limit on, both
// including the day itself; another value takes none. gcDeplace is reset only once the early
// refusals are passed, so after a refusal it keeps the caller's value.
void procedures::_mdeplacerged(const std::string& origine, const std::string& destination,
                               const xbase::Value& limite, const std::string& journal,
                               const std::string& choix, bool& gcDeplace) {
    if (alltrim(globals().gcarchive) != "O") return;
    if (racineInterdite(origine) || racineInterdite(destination)) return;
    thermo::thermo_creer(cp("Recherche des documents numérisés."));
    thermo::thermo_caption("Veuillez patienter...");
    {
        ged g;
        g.RepertoireOrigine = origine;
        g.lister();
        ecriredansfichier("DEPLACEMENT GED, " + horodatage(), true, journal);
        gcDeplace = false;
        const int32_t jour = limite.julian();
        const bool avant = choix.empty(), apres = choix == "SUP";
        for (const Fichier& f : fichiers()) {
            if (!((avant && f.date <= jour) || (apres && f.date >= jour))) continue;
            thermo::thermo_caption("Archivage de " + f.nom, 2);
            g.FichierOrigine = f.reel;
            cible(g, origine, destination, f);
            g.SupprimerApresCopier = true;
            ecriredansfichier(
                cp("Déplacement du fichier :") + f.fic + " dans : " + g.RepertoireSelectionne,
                false, journal);
            // The source is deleted only after a successful copy. A document that failed stays in
            // place, and its folder, not being empty, stays too.
            if (!g.copier()) continue;
            ecriredansfichier("Suppression du fichier :" + f.fic, false, journal);
            g.supprimer();
            gcDeplace = true;
            thermo::thermo_skip();
        }
        // Must come before retirerDossiers, which removes the emptied folders.
        rendreModifiable(origine);
        retirerDossiers(cp("Répertoire à supprimer : "), journal);
        ecriredansfichier("FIN DEPLACEMENT GED, " + horodatage(), true, journal);
        retirerDossierVide(origine);
        thermo::thermo_detruire();
    }
}

void procedures::_mouvrirfichier(const std::string& fichier) {
    OuvertureDocument d;
    d.document = fichier;
    const size_t p = fichier.rfind('.');
    // The key keeps its dot and is in lower case: "Plan.PDF" gives ".pdf". A name without a dot
    // gives an empty key.
    d.cleExtension = p == std::string::npos ? "" : plat::text::lower(fichier.substr(p));
    // Captures fichier by reference, which holds because d is used only during this call.
    d.extensionInconnue = [&fichier] {
        plat::ui::messageBox(cp("Extention de document inconnue : ") + fichier, 0,
                             cp("Ouvrir document"));
    };
    ouvrirDocument(d);
}

void procedures::_mcopierdossier(const std::string& origine, const std::string& destination,
                                 const std::string& lettre, const std::string& journal) {
    if (racineInterdite(origine) || racineInterdite(destination)) return;
    thermo::thermo_creer("Recherche des dossiers.");
    thermo::thermo_caption("Veuillez patienter...");
    {
        ged g;
        g.RepertoireOrigine = origine;
        g.lister();
        ecriredansfichier(cp("COPIE DE SECURITE, ") + horodatage(), true, journal);
        // This order must be active for the seek below, whose key is the letter followed by the
        // file name in capitals.
        xbase::setOrder("pascopie", "vek_ncopie");
        for (const Fichier& f : fichiers()) {
            thermo::thermo_caption(cp("Fichier à copier : ") + f.nom, 2);
            g.FichierOrigine = f.reel;
            // A row found in vek_ncopie forbids the copy: the file is logged and passed over.
            if (xbase::seek(xbase::Value::text(lettre + plat::text::upper(f.nom)), "vek_ncopie")) {
                ecriredansfichier("La Copie du fichier :" + f.fic + cp(" n'est pas autorisée."),
                                  false, journal);
                continue;
            }
            cible(g, origine, destination, f);
            g.copier();
            // The outcome is judged by the presence of the target file, not by what copier
            // returns.
            if (plat::winpath::fileExists(g.RepertoireSelectionne + g.FichierDestination))
                ecriredansfichier(
                    "Copie du fichier :" + f.fic + " dans : " + g.RepertoireSelectionne, false,
                    journal);
            else
                ecriredansfichier("Copie du fichier :" + f.fic + " impossible", false, journal);
            thermo::thermo_skip();
        }
        // The origin goes only if it is empty; copied files are still there, so a filled origin
        // stays.
        retirerDossierVide(origine);
        thermo::thermo_detruire();
    }
}

// Besides the forbidden roots, the archive folder grepged is refused, so that it cannot be deleted
// as if it were a copy. A blank grepged is not compared.
void procedures::_msupprimerdossier(const std::string& racine, const std::string& journal) {
    const std::string& archive = globals().grepged;
    if (racineInterdite(racine) || (!alltrim(archive).empty() && memeDossier(racine, archive)))
        return;
    thermo::thermo_creer("Recherche des dossiers.");
    thermo::thermo_caption("Veuillez patienter...");
    {
        ged g;
        g.RepertoireOrigine = racine;
        g.lister();
        ecriredansfichier("SUPRESSION COPIE DE SECURITE, " + horodatage(), true, journal);
        for (const Fichier& f : fichiers()) {
            thermo::thermo_caption(cp("Fichier à supprimer : ") + f.nom, 2);
            ecriredansfichier("Supression du fichier :" + f.fic, false, journal);
            g.FichierOrigine = f.reel;
            g.SupprimerApresCopier = true;
            g.supprimer();
            thermo::thermo_skip();
        }
        retirerDossiers(cp("Dossier à supprimer : "), journal);
        retirerDossierVide(racine);
        // The folder above, named by the root less its last ten characters.
        const std::string r = alltrim(racine);
        // With "C:\Copies\ABCDEFGHI\" the last ten characters go and "C:\Copies\" remains. The
        // length test ensures something is left, and the parent passes the same two checks as the
        // root before it is removed, if empty.
        if (r.size() > 10) {
            const std::string parent = r.substr(0, r.size() - 10);
            if (!racineInterdite(parent) &&
                !(!alltrim(archive).empty() && memeDossier(parent, archive)))
                retirerDossierVide(parent);
        }
        thermo::thermo_detruire();
    }
}

// Gives the code after the one received: "" gives "A", "A" gives "B", "AZ" gives "BA". Codes of
// five characters or more come back unchanged.
std::string procedures::_mdonne_lettrage(const std::string& code) {
    if (code.empty()) return "A";
    if (code.size() >= 5) return code;
    // When all letters are Z the code grows by one, "ZZ" to "AAA", except that "ZZZZ" starts again
    // at "A". With this case gone, the loop below is sure to meet a letter it can raise.
    if (code.find_first_not_of('Z') == std::string::npos)
        return code.size() == 4 ? "A" : std::string(code.size() + 1, 'A');
    std::string s = code;
    // Works from the right like a carry: each Z becomes A and the first other letter is raised, so
    // "ABZZ" gives "ACAA".
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] == 'Z') {
            s[i] = 'A';
            continue;
        }
        s[i] = char(s[i] + 1);
        break;
    }
    return s;
}

}  // namespace zd
