/*
 * Lists an archive folder tree into the docx cursor and runs file operations on the document or
 * folder named by the public path fields. A listing rebuilds the cursor, then walks depth-first,
 * adding a folder's node code to its parent's key so that rows link up as a tree. For product K
 * with gbGEDArchivable on, a folder is first checked against the archive structure table, whose
 * rules compare folder names from the deepest level upwards. Paths stay in Windows form until they
 * are mapped for disk access. RepertoireSelectionne must end in a backslash, because file names
 * are appended to it directly.
 */
#include "common/connectors/ged.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "common/connectors/chkmsg.h"
#include "common/connectors/formulaires.h"
#include "common/connectors/ouvrirdocument.h"
#include "common/data/globals.h"
#include "common/data/texte.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {
namespace {

namespace fs = std::filesystem;
using plat::text::cp;
using xbase::Value;

std::string cut(const std::string& s, size_t n) {
    return s.size() > n ? s.substr(0, n) : s;
}

std::vector<xbase::FieldDef> champsDocx() {
    using xbase::Type;
    // The field order matters, since listerDossier fills its rows by position. FICREEL is a memo,
    // so it keeps the whole real path where FIC is cut to kLargeurFic bytes.
    return {
        {"FICSEL", Type::Logical, 1, 0},
        {"FICNOM", Type::Character, int(kLargeurFic), 0},
        {"FIC", Type::Character, int(kLargeurFic), 0},
        {"REPORIG", Type::Character, 20, 0},
        {"NOEUD", Type::Character, 4, 0},
        {"REPERTOIRE", Type::Character, 1, 0},
        {"REPFIC", Type::Logical, 1, 0},
        {"DATEORI", Type::Date, 8, 0},
        {"TAILFIC", Type::Character, 150, 0},
        {"FICREEL", Type::Memo, 10, 0},
    };
}

void creerDocx() {
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkAreas::Saved saved(w);
    // Area 0 stands for a free work area in xBase, so a first creation does not displace the table
    // open in the current area.
    if (!w.used(kDocx)) w.select(0);
    // The width 27 of tag ordre is 20 for REPORIG, 1 for REPERTOIRE, 4 for NOEUD and two blanks. N
    // sorts before O, so files come before subfolders of the same parent. Codes compare as text,
    // so B10 comes before B2.
    w.useCursor(std::make_shared<xbase::MemCursor>(champsDocx()), kDocx);
    // Keys padded to their widest so that an empty cursor gives them a length.
    xbase::indexOn(
        {"ordre", "PADR(ALLTRIM(REPORIG)+' '+REPERTOIRE+' '+ALLTRIM(NOEUD),27)", "", false, false},
        kDocx);
    xbase::indexOn({"noeud", "PADR(ALLTRIM(NOEUD),4)", "", false, false}, kDocx);
}

struct Entree {
    std::string nom;  // cp1252, as on disk
    bool dossier = false;
    int32_t julien = 0;
    uintmax_t taille = 0;
};

// Turns a file time into a Julian day by applying the file's age to the system clock. Local time
// decides the day: a file written at 23:30 UTC counts for the next day in a zone one hour ahead.
int32_t julienDe(fs::file_time_type t) {
    auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    std::time_t tt = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return xbase::julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The entries of a folder, hidden ones and links to folders left out, in
// name order so that the node codes do not depend on the disk.
std::vector<Entree> entrees(const std::string& dossierReel) {
    std::vector<Entree> out;
    auto hote = plat::winpath::mapper().tryToHost(plat::winpath::addBs(dossierReel));
    if (!hote) return out;
    std::error_code ec;
    // A read error ends the loop, and the entries gathered so far are still returned.
    for (fs::directory_iterator it(*hote, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string nomHote = it->path().filename().string();
        if (nomHote.empty() || nomHote[0] == '.') continue;
        std::error_code e2;
        // Tested before the file type, because the type tests follow links; a link back to a
        // parent folder would otherwise make the recursive walk loop.
        if (it->is_symlink(e2)) continue;
        Entree en;
        en.nom = plat::text::fromUtf8(nomHote);
        en.dossier = it->is_directory(e2);
        if (!en.dossier && !it->is_regular_file(e2)) continue;
        en.julien = julienDe(it->last_write_time(e2));
        en.taille = en.dossier ? 0 : it->file_size(e2);
        out.push_back(std::move(en));
    }
    // Compares cp1252 bytes, so "Z" comes before "a".
    std::sort(out.begin(), out.end(),
              [](const Entree& a, const Entree& b) { return a.nom < b.nom; });
    return out;
}

// Gives an empty text when the path has no host form; callers test for it before touching the
// disk.
std::string hote(const std::string& windows) {
    if (auto h = plat::winpath::mapper().tryToHost(windows)) return *h;
    return {};
}

// The number read from the start of a name, 0 when there is none.
double valeurDebut(const std::string& s) {
    // "0123 dupont" gives 123 and "dupont" gives 0. A lone sign makes stod throw, which also gives
    // 0.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    size_t d = i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
    try {
        return i > d ? std::stod(s.substr(d, i - d)) : 0;
    } catch (...) {
        return 0;
    }
}

bool commencePar(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

struct Noeud {
    std::string nom;  // trimmed, as written
    // kidOri is the kid of the parent node, and 0 marks a top node.
    double kid = 0, kidOri = 0;
    bool archivable = false;
};

std::string tableStructure() {
    return plat::text::lower(alltrim(globals().glogiciel)) + "ged";
}

// The nodes of the archive structure in the order of its tag nom.
std::vector<Noeud> noeuds() {
    const std::string alias = tableStructure();
    // The order has an effect on the rules: the lookups by name stop at the first fitting node, so
    // it decides between nodes of the same name.
    xbase::setOrder("nom", alias);
    xbase::Cursor& c = xbase::workAreas().cursor(alias);
    std::vector<Noeud> out;
    for (c.goTop(); !c.eof(); c.skip()) {
        Noeud n;
        n.nom = alltrim(c.get("nom").str());
        n.kid = c.get("kid").num();
        n.kidOri = c.get("kid_ori").num();
        n.archivable = c.get("archivable").boolean();
        out.push_back(std::move(n));
    }
    return out;
}

bool exercice(const std::string& immeuble, const std::string& exo) {
    // The key is both texts joined without a separator: folder 2020 under 0001 looks for
    // "00012020". The call leaves hkimmex on tag codex with its record pointer moved.
    xbase::setOrder("codex", "hkimmex");
    return xbase::seek(Value::text(immeuble + exo), "hkimmex");
}

class Regles {
  public:
    // The structure table is read in full for each object, so the recursive rules work on a copy
    // and do not move its record pointer.
    explicit Regles(ged& g) : g_(g), noeuds_(noeuds()) {}

    const Noeud* parKid(double kid) const {
        for (const auto& n : noeuds_)
            if (n.kid == kid) return &n;
        return nullptr;
    }
    const Noeud* sommet(const std::string& nom) const {
        for (const auto& n : noeuds_)
            if (n.nom == nom && n.kidOri == 0) return &n;
        return nullptr;
    }
    // The levels passed are those above the node, nearest first, without the node's own name.
    bool parentConvient(const Noeud& n, const std::vector<std::string>& niveaux) const {
        bool flag = true;
        tester(n.kidOri, niveaux, flag);
        return flag;
    }
    const Noeud* convenable(const std::string& nom, const std::vector<std::string>& reste) const {
        for (const auto& n : noeuds_)
            if (n.nom == nom && parentConvient(n, reste)) return &n;
        return nullptr;
    }

    // Climbs the structure from node kid while comparing it with the folder levels m, which are in
    // lower case, deepest first. The flag is only ever cleared, so the caller must set it to true
    // beforehand. An unknown kid clears it.
    void tester(double kid, const std::vector<std::string>& m, bool& flag) const {
        if (!flag) return;
        const Noeud* n = parKid(kid);
        if (!n) {
            flag = false;
            return;
        }
        // An empty list becomes one blank level, because the tests below read niv[0].
        std::vector<std::string> niv = m.empty() ? std::vector<std::string>{""} : m;
        if (plat::text::lower(n->nom) == niv[0]) {
            // A top node that matches ends the climb with success, even if folder levels remain
            // above it.
            if (n->kidOri == 0) return;
            std::vector<std::string> reste(niv.begin() + 1, niv.end());
            if (reste.empty()) reste.push_back("");
            tester(n->kidOri, reste, flag);
            return;
        }
        const size_t k = niv.size();
        const std::string& m1 = niv[0];
        const std::string& nom = n->nom;
        bool refuse = false;
        // Reached when the names differ, as for a node like [Exercice] that stands for many
        // folders. The number of levels left selects the tests, and the node is kept unless one
        // refuses it. With levels {"2020", "0001"}, [Exercice] is kept only if exercice("0001",
        // "2020") finds a record.
        if (k == 1) {
            refuse = ((m1 == "documents comptables" || m1 == "fournisseurs") &&
                      nom == cp("Copropriété")) ||
                     (!m1.empty() && nom == "Cabinet");
        } else if (k == 2) {
            refuse = (niv[1] != "fournisseurs" && nom == "Fournisseur") ||
                     (!commencePar(m1, "travaux-") && nom == "[Fiche travaux]") ||
                     (nom == "[Exercice]" && !exercice(niv[1], m1));
        } else if (k == 3) {
            // Below a fournisseurs folder the name must begin with a number from 1 to 9999; a name
            // without one reads as 0 and is refused.
            const double v = valeurDebut(m1);
            refuse = (niv[1] == "_coproprietaires" && nom != cp("Copropriétaire")) ||
                     (niv[2] == "fournisseurs" && !(v >= 1 && v <= 9999));
        } else if (k == 4) {
            refuse = (nom == "[Exercice]" && !exercice(niv[3], m1)) ||
                     (!commencePar(m1, "travaux-") && nom == "[Fiche travaux]");
        } else {
            refuse = true;
        }
        if (refuse) flag = false;
    }

    // Decides for a folder given as lower-case levels, deepest first. Literal node names are tried
    // first, then the nodes that stand for variable names, chosen by depth. No level at all means
    // the archive root, which takes the flag of Cabinet.
    bool archivable(const std::vector<std::string>& l) const {
        const size_t n = l.size();
        if (n == 0) {
            const Noeud* c = sommet("Cabinet");
            return c && c->archivable;
        }
        std::vector<std::string> reste(l.begin() + 1, l.end());
        if (reste.empty()) reste.push_back("");
        bool nomme = false;
        for (const auto& c : noeuds_) {
            if (plat::text::lower(c.nom) != l[0]) continue;
            nomme = true;
            // A top node is accepted by its name alone, at whatever depth the folder lies; other
            // nodes need fitting parents.
            if (c.kidOri == 0 || parentConvient(c, reste)) return c.archivable;
        }
        // A name known to the structure but found under the wrong parents stops here, so the rules
        // for variable names below see only names the table does not contain.
        if (nomme) return false;

        bool result = false;
        // A lookup that finds nothing keeps the earlier result, and a later rule that finds a node
        // replaces it.
        auto prendre = [&result](const Noeud* x) {
            if (x) result = x->archivable;
        };
        const std::string& l1 = l[0];
        if (n == 1) {
            if (l1 != "documents comptables" && l1 != "fournisseurs")
                prendre(sommet(cp("Copropriété")));
            if (l1 == "documents comptables") prendre(sommet("Cabinet"));
        } else if (n == 2) {
            if (l[1] == "fournisseurs") prendre(sommet("Fournisseur"));
            if (l[1] != "documents comptables" && l[1] != "fournisseurs" && exercice(l[1], l1))
                prendre(convenable("[Exercice]", reste));
            if (commencePar(l1, "travaux-")) prendre(convenable("[Fiche travaux]", reste));
        } else if (n == 3) {
            if (l[1] == "_coproprietaires") prendre(sommet(cp("Copropriétaire")));
            const double v = valeurDebut(l1);
            if (l[2] == "fournisseurs" && v >= 1 && v <= 9999)
                prendre(convenable(cp("[Année civile]"), reste));
        } else if (n == 4) {
            // For 0001\_Coproprietaires\0123 dupont\2020, l[0] is "2020", l[2] is
            // "_coproprietaires" and l[3] is "0001", so the year is checked for 0001.
            if (l[2] == "_coproprietaires" && exercice(l[3], l1))
                prendre(convenable("[Exercice]", reste));
            if (commencePar(l1, "travaux-") && l[2] == "_coproprietaires")
                prendre(convenable("[Fiche travaux]", reste));
        }
        return result;
    }

  private:
    ged& g_;
    std::vector<Noeud> noeuds_;
};

}  // namespace

// Only a blank starts a new word: "COMPTES RENDUS" becomes "Comptes Rendus", but "E-MAILS" becomes
// "E-mails".
std::string nomAffiche(const std::string& nom) {
    std::string s = plat::text::lower(nom);
    bool debut = true;
    for (char& c : s) {
        if (debut && c != ' ') c = char(plat::text::upperByte(static_cast<unsigned char>(c)));
        debut = c == ' ';
    }
    return s;
}

ged::ged() {
    creerDocx();
}

ged::~ged() {
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    try {
        xbase::workAreas().close(kDocx);
    } catch (...) {
    }
}

xbase::Cursor& ged::docx() {
    return xbase::workAreas().cursor(kDocx);
}

std::string ged::RepertoireGED() const {
    return globals().grepged;
}

void ged::lister() {
    creerDocx();
    // Done before the walk, so that a newly created folder below the root already appears in this
    // listing.
    if (!alltrim(RepertoireSelectionne).empty() &&
        !plat::winpath::folderExists(RepertoireSelectionne))
        creerrepertoire();
    if (alltrim(RepertoireOrigine).empty()) return;
    // The root itself gets no row. Its entries carry A1 as parent key and codes B1, B2 and so on.
    listerfichiers(RepertoireOrigine, "A1", 'A');
}

// Appends to docx without emptying it, so a direct call adds to the rows already there.
void ged::listerfichiers(const std::string& dossier, const std::string& cle, char lettre) {
    listerDossier(dossier, dossier, cle, lettre);
}

// Follows two paths in parallel: dossier, lower-cased below the root, for FIC, and dossierReel
// with the case on disk, needed to read a case-sensitive file system.
void ged::listerDossier(const std::string& dossier, const std::string& dossierReel,
                        const std::string& cle, char lettre) {
    const Globals& g = globals();
    bool archivable = true;
    if (alltrim(g.glogiciel) == "K" && g.gbGEDArchivable)
        archivable = marchivable(plat::winpath::addBs(dossier));
    const char niveau = char(lettre + 1);
    const std::string prefixe = plat::winpath::addBs(dossier);
    const std::string prefixeReel = plat::winpath::addBs(dossierReel);
    xbase::Cursor& c = docx();
    int ordinal = 0;
    for (const Entree& e : entrees(dossierReel)) {
        // Counted before the filter below, so hidden documents leave gaps and the other codes stay
        // the same whether or not the filter applies.
        ++ordinal;
        const std::string code = niveau + std::to_string(ordinal);
        // Only documents are hidden; subfolders are still listed and walked, since each has its
        // own archivable answer.
        if (!e.dossier && !archivable) continue;
        const std::string bas = plat::text::lower(e.nom);
        const std::string fic = prefixe + bas;
        char taille[32];
        std::snprintf(taille, sizeof taille, "%10ju", e.taille);
        c.appendRecord({Value::logical(false), Value::text(cut(nomAffiche(bas), kLargeurFic)),
                        Value::text(cut(fic, kLargeurFic)), Value::text(cut(cle, 20)),
                        Value::text(cut(code, 4)), Value::text(e.dossier ? "O" : "N"),
                        Value::logical(e.dossier), Value::date(e.julien), Value::text(taille),
                        Value::text(prefixeReel + e.nom, true)});
        // The third entry of the root, a folder, has code B3; its children get the parent key A1B3
        // and codes starting with C.
        if (e.dossier) listerDossier(fic, prefixeReel + e.nom, cle + code, niveau);
    }
}

bool ged::ajouter() {
    plat::ui::FileRequest req;
    req.title = "Lier un document";
    std::string choisi = plat::ui::boxes().chooseFile(req);
    if (choisi.empty()) return false;
    FichierOrigine = choisi;
    FichierDestination = plat::winpath::justFName(choisi);
    const int r = chkmsg(
        Value::text(cp("Le document que vous voulez lier doit être placé dans le répertoire avec "
                       "les autres documents externes.") +
                    "\r" + cp("Voulez-vous le déplacer ou en faire une copie ?")),
        Value::number(4096), Value::text("Documents externes"), Value::text("msgEbllistd"));
    // Only the explicit move button moves; a dismissed form does nothing.
    if (r == 1)
        SupprimerApresCopier = false;
    else if (r == 2)
        SupprimerApresCopier = true;
    else
        return false;
    return copier();
}

void ged::ouvrir() {
    OuvertureDocument d;
    d.document = FichierOrigine;
    d.cleExtension = "." + plat::winpath::justExt(alltrim(FichierOrigine));
    // Stays silent when a folder is selected without a document, since there is then nothing to
    // open.
    d.extensionInconnue = [this] {
        if (!alltrim(RepertoireSelectionne).empty() && alltrim(FichierOrigine).empty()) return;
        plat::ui::messageBox(cp("Extension de document inconnue : ") + FichierOrigine, 0,
                             cp("Ouvrir document"));
    };
    ouvrirDocument(d);
}

void ged::envoyerparemail(const std::string& fichier, const std::string& adresse,
                          const std::string& dossier) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The stamp takes fourteen digits and a terminating zero.
    char horo[16];
    std::strftime(horo, sizeof horo, "%Y%m%d%H%M%S", &tm);
    ouvrirFormulaire(
        globals().grepscx, "kemail",
        {Value::text(adresse), Value::text(""), Value::text(""), Value::text("Envoi de Documents"),
         Value::text(fichier), Value::text(" Veuillez trouver ci joint le document ..."),
         Value::logical(false), Value::text(dossier + "e-mails\\envoi_documents_" + horo)});
}

// Deletes the selected document or, when FichierOrigine is blank, the selected folder. True does
// not prove a deletion: it is also returned when the user declines or the file is already gone.
bool ged::supprimer() {
    const std::string fichier = alltrim(FichierOrigine);
    if (!fichier.empty()) {
        // After a move the source is deleted without questions. Otherwise two confirmations are
        // needed, both with the second button as default.
        if (!SupprimerApresCopier) {
            if (plat::ui::messageBox(cp("Voulez-vous vraiment supprimer le fichier sélectionné ?"),
                                     4 + 32 + 256, "Suppression") != plat::ui::Yes)
                return true;
            if (plat::ui::messageBox(
                    cp("ATTENTION ! Le document sera définitivement perdu.") + "\rContinuer ?",
                    1 + 64 + 256, "Suppression") != plat::ui::Ok)
                return true;
        }
        const std::string h = hote(fichier);
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // present and can be deleted.
        if (h.empty() || !fs::exists(fs::symlink_status(h, ec))) return true;
        if (!fs::remove(h, ec) || ec) {
            plat::ui::messageBox(cp("Le document '") + plat::text::upper(fichier) +
                                     cp("' ne peut pas être supprimé.") + "\r" +
                                     cp("Vérifiez que le document n'est pas ouvert par une autre "
                                        "application."),
                                 64, "Suppression impossible");
            return false;
        }
        return true;
    }
    const std::string sel = alltrim(RepertoireSelectionne);
    // The archive root cannot be deleted, whatever the case it is written in.
    if (sel.empty() || plat::text::equalsNoCase(sel, alltrim(RepertoireOrigine))) return false;
    std::string d = sel;
    if (d.back() == '\\') d.pop_back();
    const std::string h = hote(d);
    std::error_code ec;
    // fs::remove deletes a directory only when it is empty, which is what protects the documents
    // inside, as no confirmation is asked here.
    if (h.empty() || !fs::is_directory(h, ec) || !fs::remove(h, ec) || ec) {
        plat::ui::messageBox(cp("Le répertoire sélectionné n'est pas vide!"), 64,
                             "Suppression impossible");
        return false;
    }
    // The deleted folder must not stay selected, or the next lister would create it again.
    RepertoireSelectionne = RepertoireOrigine;
    return true;
}

// Does nothing for a blank or existing folder. A failed creation throws, and the exception passes
// through lister and copier to their callers.
void ged::creerrepertoire() {
    if (alltrim(RepertoireSelectionne).empty() ||
        plat::winpath::folderExists(RepertoireSelectionne))
        return;
    if (!plat::winpath::makeFolder(RepertoireSelectionne))
        throw std::runtime_error("cannot create folder " + RepertoireSelectionne);
}

bool ged::copier() {
    const std::string cible = RepertoireSelectionne + FichierDestination;
    // The folder must exist before the temporary file can be written beside the target.
    creerrepertoire();
    const std::string source = hote(alltrim(FichierOrigine));
    const std::string dest = hote(cible);
    std::error_code ec;
    // A source that is already the target is refused, and the user gets the same message as for a
    // failed copy.
    bool ok = !source.empty() && !dest.empty() && fs::is_regular_file(source, ec) &&
              !fs::equivalent(source, dest, ec);
    if (ok) {
        // Written beside the target and renamed, so that a failed copy never
        // leaves a half-written file in place of an archived one.
        const std::string tmp = dest + ".zdcopie";
        // Overwriting is allowed here so that a temporary file left by an interrupted copy does
        // not block the next one.
        ok = fs::copy_file(source, tmp, fs::copy_options::overwrite_existing, ec) && !ec;
        if (ok) {
            fs::rename(tmp, dest, ec);
            ok = !ec;
        }
        if (!ok) fs::remove(tmp, ec);
    }
    if (!ok) {
        plat::ui::messageBox(cp("La copie du fichier ne peut être réalisée.") + "\r" +
                                 cp("Vérifiez que le document n'est pas ouvert par une autre "
                                    "application."),
                             16, cp("Opération annulée"));
        return false;
    }
    return true;
}

// Separators and similar signs become hyphens, while question marks, quotes and angle brackets are
// dropped: Lot 3/4: "Nord"? becomes Lot 3-4- Nord.
std::string ged::parsernomrepertoire(const std::string& texte) {
    std::string out;
    for (char c : texte) {
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '|')
            out += '-';
        else if (c == '?' || c == '"' || c == '<' || c == '>')
            continue;
        else
            out += c;
    }
    return alltrim(out);
}

// Returns 6, the Yes answer, when the copy may go ahead, otherwise the button pressed. In
// GToutEcraser, 6 overwrites without asking, 0 means the question for all files is still to be
// put, and 1, also used when unset, asks file by file.
int ged::peutcopier() {
    Globals& g = globals();
    const int etat = g.GToutEcraser ? *g.GToutEcraser : 1;
    if (etat == 6) return 6;
    if (!plat::winpath::fileExists(RepertoireSelectionne + alltrim(FichierDestination))) return 6;
    const int r = plat::ui::messageBox(cp("Le fichier ") + RepertoireSelectionne +
                                           alltrim(FichierDestination) +
                                           cp(" existe déjà. Voulez-vous l'écraser ?"),
                                       3 + 32 + 256, "Archiver un document");
    if (r == plat::ui::Yes && etat == 0 &&
        plat::text::upper(RepertoireSelectionne).find("_COPROPRIETAIRE") != std::string::npos) {
        const int tout = plat::ui::messageBox(
            cp("TOUT REMPLACER ?") + "\r\r" +
                cp("Voulez-vous remplacer les fichiers archivés pour TOUS LES COPROPRIETAIRES qui "
                   "seront à traiter dans cette session ?"),
            4 + 32 + 256, "Archiver TOUS LES documents");
        // Both answers replace the 0, so the question for all files is not put again until
        // something resets the state.
        g.GToutEcraser = tout == plat::ui::Yes ? 6 : 1;
        // The current file was already accepted by the first box, whatever the answer to the
        // second.
        return 6;
    }
    return r;
}

bool ged::marchivable(const std::string& dossier) {
    std::string d = plat::winpath::addBs(dossier);
    const std::string haut = plat::text::upper(d);
    size_t p = haut.find("DOCUMENTS\\");
    std::string rel = p == std::string::npos ? d : d.substr(p + 10);
    // Drops four more characters, such as a three-character folder and its backslash; a shorter
    // rest counts as the root.
    if (alltrim(globals().gcMultiDossier) == "O")
        rel = rel.size() > 4 ? rel.substr(4) : std::string();
    std::vector<std::string> niveaux;
    size_t debut = 0;
    for (size_t i = 0; i < rel.size(); ++i)
        if (rel[i] == '\\') {
            niveaux.insert(niveaux.begin(), plat::text::lower(rel.substr(debut, i - debut)));
            debut = i + 1;
        }
    Regles r(*this);
    return r.archivable(niveaux);
}

void ged::mtestorigine(double kid, const std::vector<std::string>& niveaux, bool& flag) {
    if (!flag) return;
    Regles r(*this);
    r.tester(kid, niveaux, flag);
}

}  // namespace zd
