/*
 * Turns report layouts and rows of the current work area into PDF files. RenduPdf goes through
 * three steps in a fixed order: setParametres checks the target, traiter adds one report to a list
 * in memory, and finaliser writes the whole list into one file. The class pdf runs these steps on
 * the shared session renderer, while pdf_impression uses a renderer of its own. Around them,
 * pdf_init_printer opens a batch, initcommpriv names its files, finaliser records what was written
 * while gpdf_actif is set, and pdf_release_printer erases those files and closes the batch.
 */
#include "common/connectors/pdf.h"

#include <QPdfWriter>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/data/globals.h"
#include "common/data/ini.h"
#include "common/data/temporaires.h"
#include "common/data/texte.h"
#include "platform/report/areascontext.h"
#include "platform/report/layout.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/workarea.h"

namespace zd {
namespace {

namespace fs = std::filesystem;
using plat::text::cp;

// An empty part is found in every string, so pdf_impression leaves the output path as given when
// gpdf_rep is blank.
bool contientSansCasse(const std::string& s, const std::string& part) {
    return plat::text::lower(s).find(plat::text::lower(part)) != std::string::npos;
}

// An empty result stands for a path the mapper cannot translate; setParametres turns it into its
// code 2.
std::string hote(const std::string& windows) {
    if (auto h = plat::winpath::mapper().tryToHost(windows)) return *h;
    return {};
}

void arret(const std::string& texte, const char* titre = "PDF_Impression") {
    plat::ui::messageBox(texte, 16, titre);
}

// The PDFs written while a batch is open, erased when it closes.
std::vector<std::string>& ecritsDuLot() {
    // Holds host paths, as finaliser stores sortie_, so pdf_release_printer can pass them to the
    // filesystem calls without mapping them again.
    static std::vector<std::string> v;
    return v;
}

// The reference lets setGosession replace the pointer itself; it is null until the first gosession
// or setGosession.
std::shared_ptr<RenduPdf>& session() {
    static std::shared_ptr<RenduPdf> s;
    return s;
}

// Six characters that change at every call, made from the clock.
std::string identifiant() {
    // The counter fills the low 64 values below the millisecond, so up to 64 calls within one
    // millisecond still give different numbers. Being atomic, it can be raised from several
    // threads.
    static std::atomic<unsigned long long> compteur{0};
    unsigned long long n =
        (unsigned long long)std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
                .count() *
            64 +
        (compteur++ % 64);
    static const char* chiffres = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    // Digits come out lowest first, hence the insertion at the front; 37 would give "000011". Only
    // the six lowest base 36 digits of n are kept.
    for (int i = 0; i < 6; ++i) {
        s.insert(s.begin(), chiffres[n % 36]);
        n /= 36;
    }
    return s;
}

// Trimming comes first so that outer blanks do not become underscores: " Facture 12/03 " gives
// "Facture_12_03.pdf". An empty label gives ".pdf".
std::string nomAffichePdf(const std::string& libelle) {
    std::string s = alltrim(libelle);
    for (char& c : s)
        if (std::string(" \\/:*?\"<>|").find(c) != std::string::npos) c = '_';
    return s + ".pdf";
}

// Rows of the current area that the scope and the conditions select,
// copied with their fields.
std::shared_ptr<xbase::MemCursor> lignesChoisies(const std::string& pour, const std::string& portee,
                                                 const std::string& tantque) {
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::Cursor& c = w.cursor();
    plat::report::AreasContext ctx(w);
    xbase::Expression fpour, ftant;
    // A blank condition leaves its expression uncompiled; valid() is then false and the loop skips
    // that test.
    if (!alltrim(pour).empty()) fpour = xbase::Expression::compile(pour);
    if (!alltrim(tantque).empty()) ftant = xbase::Expression::compile(tantque);
    std::string p = plat::text::upper(alltrim(portee));
    const int64_t garde = c.recno();
    // A negative n means no limit on the number of records.
    long long n = -1;
    if (p.empty() || p == "ALL") {
        c.goTop();
    } else if (p == "REST") {
        // from the current record
    } else if (p.rfind("NEXT", 0) == 0) {
        // Reads the number after the word: "NEXT 5" gives 5, and "NEXT" alone gives 0, which
        // selects no row.
        n = std::atoll(p.c_str() + 4);
    } else if (p.rfind("RECORD", 0) == 0) {
        c.go(std::atoll(p.c_str() + 6));
        n = 1;
    } else {
        // Thrown before the cursor has moved, so the work area is left as it was.
        throw plat::report::ReportError(plat::report::ReportError::Code::BadCommand,
                                        "unknown scope " + portee);
    }
    std::vector<std::vector<xbase::Value>> lignes;
    // The count covers records looked at, not records kept: with "NEXT 5" and two records failing
    // the for condition, three rows come back.
    for (long long i = 0; !c.eof() && (n < 0 || i < n); ++i, c.skip()) {
        // The while condition is tested first and ends the walk at its first false record, whereas
        // a false for condition just passes over the record.
        if (ftant.valid() && !ftant.isTrue(ctx)) break;
        if (fpour.valid() && !fpour.isTrue(ctx)) continue;
        std::vector<xbase::Value> l;
        for (size_t f = 0; f < c.fields().size(); ++f) l.push_back(c.get(int(f)));
        lignes.push_back(std::move(l));
    }
    // Puts the caller's record back after the walk. A number outside 1 to recordCount is not
    // passed to go, and the cursor then stays where the loop left it.
    if (garde >= 1 && garde <= c.recordCount()) c.go(garde);
    return std::make_shared<xbase::MemCursor>(c.fields(), std::move(lignes));
}

// Writes all documents into one PDF. The list must not be empty, since the title is taken from its
// first document; finaliser checks this. QSaveFile writes beside the target and replaces it at
// commit, so a failed run leaves an earlier PDF in place.
bool ecrire(const std::vector<plat::report::Document>& docs, const std::string& hostPath,
            const std::function<void(int, int, int)>& progression) {
    QSaveFile file(QString::fromStdString(hostPath));
    if (!file.open(QIODevice::WriteOnly)) return false;
    {
        // The inner block destroys the writer before commit closes the file it writes to.
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator("Zelbor Diffusion");
        writer.setTitle(QString::fromStdString(docs.front().layout().title));
        for (size_t i = 0; i < docs.size(); ++i) {
            // The page set-up comes before newPage because Qt applies a changed page layout from
            // the next page on. The first document uses the page the writer starts with, so it
            // needs no newPage and no blank page appears in front.
            docs[i].setUpPage(writer);
            if (i > 0) writer.newPage();
            const int etat = int(i) + 1;
            docs[i].paint(writer, [&](int page, int pages) {
                if (progression) progression(etat, page, pages);
                return true;
            });
        }
    }
    // Gives false when an earlier write failed, and the target is then not replaced.
    return file.commit();
}

// Level 2 adds the percentage to the notice, level 1 leaves it out. "PW" gets 2 without reading
// any file; the others need "O" in their ini file. grepprofile is joined as it stands, so it must
// end with a separator.
int niveauProgression() {
    const Globals& g = globals();
    if (alltrim(g.glogiciel) == "PW") return 2;
    const std::string ini =
        g.grepprofile + (alltrim(g.glogiciel) == "K" ? "kuser.ini" : "juser.ini");
    return alltrim(ginird("PARAM", "AffichePourcPDF", ini)) == "O" ? 2 : 1;
}

}  // namespace

// Clears the previous job before any check, so after a refusal traiter and finaliser do nothing
// instead of reusing an old target. Returns 1 for a blank output or a type other than PDF, 2 when
// the path cannot be mapped or its folder does not exist, and 0 when ready.
int RenduPdf::setParametres(const std::string& sortie, const std::string&, bool, bool,
                            const std::string& type) {
    documents_.clear();
    pret_ = false;
    sortie_.clear();
    if (alltrim(sortie).empty() || plat::text::upper(alltrim(type)) != "PDF") return 1;
    const std::string h = hote(alltrim(sortie));
    std::error_code ec;
    if (h.empty() || !fs::is_directory(fs::path(h).parent_path(), ec)) return 2;
    sortie_ = h;
    pret_ = true;
    return 0;
}

// A null progress is accepted: finaliser tests it before each notice.
void RenduPdf::setProgression(std::shared_ptr<pdf_progress> p, int mode) {
    progression_ = std::move(p);
    mode_ = mode;
}

// Can be called several times before finaliser; each call adds a report to the same PDF. The
// document joins the list as the last step, so a layout, scope or condition error that is thrown
// leaves the list as it was.
void RenduPdf::traiter(const std::string& etat, const std::string& pour, const std::string& portee,
                       const std::string& tantque) {
    if (!pret_) return;
    auto layout = plat::report::loadLayout(hote(fichierEtat(etat)));
    // The document is read from these copied rows, not from the live cursor, which lignesChoisies
    // has already moved back.
    auto lignes = lignesChoisies(pour, portee, tantque);
    xbase::WorkAreas& w = xbase::workAreas();
    plat::report::AreasContext ctx(w);
    plat::report::ReadOptions o;
    o.alias = w.alias();
    documents_.push_back(plat::report::Document::read(std::move(layout), *lignes, ctx, o));
}

// The documents are dropped whether or not the writing worked, so a second call gives false until
// traiter has run again. The target stays set. Exceptions from painting become a plain false.
bool RenduPdf::finaliser() {
    if (!pret_ || documents_.empty()) return false;
    auto p = progression_;
    bool ok = false;
    try {
        ok = ecrire(documents_, sortie_, [p](int etat, int page, int pages) {
            // Page 3 of 12 gives 25.0; a page count of zero gives 100 and avoids the division.
            if (p) p->updateprogress(etat, page, pages ? 100.0 * page / pages : 100.0);
        });
    } catch (const std::exception&) {
        ok = false;
    }
    documents_.clear();
    // Recorded only after a successful write and inside an open batch; this list is what
    // pdf_release_printer erases.
    if (ok && globals().gpdf_actif) ecritsDuLot().push_back(sortie_);
    return ok;
}

// After setGosession(nullptr) the next call creates a new renderer.
std::shared_ptr<RenduPdf> gosession() {
    if (!session()) session() = std::make_shared<RenduPdf>();
    return session();
}

void setGosession(std::shared_ptr<RenduPdf> r) {
    session() = std::move(r);
}

// Report 1, page 3 at 25.0 gives "Impression PDF : 1 / Page : 3", followed by " (25%)" at level 2.
// The level is read again at each notice.
void pdf_progress::updateprogress(int etat, int page, double pourcentage) {
    std::string t =
        "Impression PDF : " + std::to_string(etat) + " / Page : " + std::to_string(page);
    if (niveauProgression() == 2) t += " (" + std::to_string(std::lround(pourcentage)) + "%)";
    plat::ui::boxes().notice(t, 0);
}

void pdf_progress_procedures::updateprogress(int, int page, double pourcentage) {
    char b[64];
    std::snprintf(b, sizeof b, "Generation PDF : %.1f%%   Page : %d", pourcentage, page);
    plat::ui::boxes().notice(b, 0);
}

// "Etat.FRX" gives "Etat.json", "etat" gives "etat.json", and a name holding ".json" is returned
// trimmed but otherwise unchanged. Applying it twice changes nothing more, which matters because
// pdf_impression, completerImprimante and traiter each apply it to the same name.
std::string fichierEtat(const std::string& etat) {
    std::string e = alltrim(etat);
    const std::string bas = plat::text::lower(e);
    size_t p = bas.rfind(".frx");
    if (p != std::string::npos && p + 4 == bas.size()) return e.substr(0, p) + ".json";
    if (bas.find(".json") != std::string::npos) return e;
    return e + ".json";
}

// A missing file, invalid JSON and a failed write are all reported as ReportError. Values already
// present in the page are kept, so a second call finds nothing to add.
void completerImprimante(const std::string& etat) {
    const std::string h = hote(fichierEtat(etat));
    std::ifstream in(h, std::ios::binary);
    if (!in)
        throw plat::report::ReportError(plat::report::ReportError::Code::LayoutMissing,
                                        "report layout not found: " + h);
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    nlohmann::ordered_json j;
    bool change = false;
    try {
        // The ordered type keeps the keys in file order, so the rewritten layout differs little
        // from the one read.
        j = nlohmann::ordered_json::parse(ss.str());
        if (!j.is_object())
            throw plat::report::ReportError(plat::report::ReportError::Code::LayoutInvalid,
                                            "layout " + h + ": not an object");
        // Indexing creates a null entry when the page is absent, which the next line makes an
        // object. A page of another kind makes the assignments below throw, and the layout is
        // reported as invalid.
        nlohmann::ordered_json& page = j["page"];
        if (page.is_null()) page = nlohmann::ordered_json::object();
        if (!page.contains("orientation")) {
            // Nine columns without a width count 20 each: 180 plus the default margins of 20 is
            // 200, so portrait. A tenth makes 220, so landscape.
            double largeur = 0;
            if (j.contains("columns") && j["columns"].is_array())
                for (const auto& c : j["columns"])
                    largeur += c.contains("width") && c["width"].is_number()
                                   ? c["width"].get<double>()
                                   : 20;
            double marges = 20;
            if (page.contains("margins") && page["margins"].is_array() &&
                page["margins"].size() == 4)
                marges = page["margins"][0].get<double>() + page["margins"][2].get<double>();
            page["orientation"] = largeur + marges > 203.2 ? "landscape" : "portrait";
            change = true;
        }
        if (!page.contains("size")) {
            page["size"] = "A4";
            change = true;
        }
    } catch (const nlohmann::json::exception& e) {
        // Only JSON errors are converted here; the ReportError thrown above for a non-object
        // passes through unchanged.
        throw plat::report::ReportError(plat::report::ReportError::Code::LayoutInvalid,
                                        "layout " + h + ": " + e.what());
    }
    if (!change) return;
    // The temporary file lies in the layout's own folder, so the rename stays on one filesystem
    // and replaces the layout in one step.
    const std::string tmp = h + ".zdtmp";
    {
        // The inner block closes this stream before the rename, so that the buffered text has
        // reached the file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << "\n";
        if (!out)
            throw plat::report::ReportError(plat::report::ReportError::Code::OutputFailed,
                                            "cannot write " + h);
    }
    fs::rename(tmp, h);
}

// Replaces report by its ".json" name for good. A missing file is shown and gives false, while
// errors from completerImprimante go on to the caller.
bool pdf::validerfrx() {
    report = fichierEtat(report);
    if (!plat::winpath::fileExists(report)) {
        arret(cp("Le fichier état n'existe pas.") + "\rgRepEtat = " + alltrim(globals().grepetat) +
              "\r" + alltrim(report));
        return false;
    }
    completerImprimante(report);
    return true;
}

bool pdf::imprimer() {
    if (alltrim(report).empty()) {
        arret(cp("Le fichier état n'est pas renseigné"));
        return false;
    }
    if (!validerfrx()) return false;
    // The name made here stays in the object: the caller can read it afterwards, and a second run
    // writes to the same file.
    if (alltrim(output).empty()) output = DonnerTemporaire() + ".PDF";
    auto progression = std::make_shared<pdf_progress>();
    auto r = gosession();
    const Globals& g = globals();
    bool ecrit = false;
    if (r->setParametres(output, g.gsys2023, true, false, "PDF") == 0) {
        // Overwrites whatever value the caller had put in this field.
        pdfincludefont = alltrim(g.gcmaileva) == "O" ? 2 : 1;
        r->setIncorporation(pdfincludefont);
        r->setProgression(progression, niveauProgression());
        try {
            r->traiter(report, for_, scope, while_);
        } catch (const std::exception&) {
            // Errors of the report are passed over, as the renderer does.
        }
        // If traiter threw, the list is still empty from setParametres, so this returns false and
        // writes nothing.
        ecrit = r->finaliser();
        // The session outlives this call; without the reset, its next user would report to this
        // run's progress object.
        r->setProgression(nullptr, 1);
    }
    return ecrit;
}

// Both folder values end with a backslash, which pdf_impression counts on when it joins a file
// name to them.
void pdf_init_var() {
    Globals& g = globals();
    g.gcreptemp = alltrim(g.gsys2023) + "\\";
    g.gpdf_rep = g.gcreptemp;
    const std::string ini = g.gvekdossier + "dorsemi.ini";
    const std::string f = alltrim(ginird("PDF", "gPDF_IncludeFont", ini));
    g.gpdf_includefont = f.empty() ? 3 : std::atof(f.c_str());
    const std::string t = alltrim(ginird("PDF", "gPDF_TaillePdf", ini));
    // The ini value is multiplied by 1000: "50" gives 50000. Only a blank entry gets the default.
    g.gpdf_taillepdf = t.empty() ? 130000 : std::atof(t.c_str()) * 1000;
}

void pdf_init_dll() {
    Globals& g = globals();
    g.gpdf_enable = true;
    g.gpdf_actif = false;
    // Opening and closing a batch puts the batch globals in their closed state. No file is erased,
    // since opening empties the list first.
    pdf_init_printer();
    pdf_release_printer();
}

// Measures the volume of the current directory. If the free space cannot be read, the test counts
// as passed and gltailleok becomes true.
void pdf_test_place() {
    Globals& g = globals();
    std::error_code ec;
    const auto s = fs::space(fs::current_path(ec), ec);
    if (!ec && double(s.available) < g.gntaillefichier) {
        plat::ui::messageBox("Pas de place disponible pour archiver les documents.", 16,
                             "PDF_Test_Place");
        g.gltailleok = false;
    } else {
        g.gltailleok = true;
    }
}

void pdf_init_printer() {
    Globals& g = globals();
    g.gcimpencours = "3";
    g.gcimpencoursid = identifiant();
    // One row with an empty first cell means that no file has been named yet; initcommpriv tests
    // that cell.
    g.gaimpencours = {{"", ""}};
    g.gpdf_actif = true;
    // Only the list is emptied: PDFs of a batch that was not closed stay on disk.
    ecritsDuLot().clear();
}

void pdf_release_printer() {
    Globals& g = globals();
    g.gcimpencoursdest.clear();
    // Only the PDFs this output wrote into the temporary folders go.
    std::vector<std::string> dossiers;
    // Blank folders are left out, so they cannot widen the places where files may be erased.
    for (const std::string& d : {g.gpdf_rep, g.gcreptemp, g.gsys2023})
        if (!alltrim(d).empty())
            if (auto h = plat::winpath::mapper().tryToHost(plat::winpath::addBs(alltrim(d))))
                dossiers.push_back(fs::weakly_canonical(*h).string());
    for (const std::string& f : ecritsDuLot()) {
        std::error_code ec;
        // Compares the file's direct parent, with links resolved, so a PDF in a subfolder of a
        // temporary folder is kept.
        const std::string parent = fs::weakly_canonical(fs::path(f).parent_path(), ec).string();
        // A trailing separator makes two paths unequal in std::filesystem, so the folders are
        // compared as they are and again with one added to both.
        for (const auto& d : dossiers)
            if (fs::path(d) == fs::path(parent) || fs::path(d) / "" == fs::path(parent) / "") {
                // With the error code, a file that is already gone or cannot be removed does not
                // stop the clean-up.
                fs::remove(f, ec);
                break;
            }
    }
    ecritsDuLot().clear();
    g.gcimpencours.clear();
    g.gcimpencoursid.clear();
    g.gaimpencours.clear();
    g.gpdf_actif = false;
}

void pdf_valid_frx(const std::string& etat) {
    completerImprimante(etat);
}

// Gives a file its name within the batch, or an empty string when no batch is open. In modes "1"
// and "3" the identifier goes in front: "facture" under "0A1B2C" becomes "0A1B2Cfacture.pdf".
// Other modes add only the missing extension.
std::string initcommpriv(const std::string& fichier, const std::string& libelle) {
    Globals& g = globals();
    if (alltrim(g.gcimpencours).empty()) return {};
    std::string nom = fichier;
    if (plat::text::lower(nom).size() < 4 ||
        plat::text::lower(nom).compare(nom.size() - 4, 4, ".pdf") != 0)
        nom += ".pdf";
    const std::string mode = alltrim(g.gcimpencours);
    if (mode == "1" || mode == "3") {
        if (g.gaimpencours.empty()) g.gaimpencours = {{"", ""}};
        const size_t colonnes = g.gaimpencours.front().size();
        // The first file fills the empty row and uses the identifier made when the batch opened;
        // each later file gets a new row of the same width and a new identifier.
        if (!g.gaimpencours.front()[0].empty()) {
            g.gaimpencours.push_back(std::vector<std::string>(colonnes));
            g.gcimpencoursid = identifiant();
        }
        nom = g.gcimpencoursid + nom;
        auto& l = g.gaimpencours.back();
        l[0] = nom;
        l[1] = nomAffichePdf(libelle);
        if (l.size() > 2) l[2].clear();
    }
    return nom;
}

bool pdf_impression(const std::string& etatDonne, const std::string& sortieDonnee,
                    const std::string& porteeDonnee, const std::string& pour,
                    const std::string& tantque) {
    if (alltrim(etatDonne).empty()) {
        arret(cp("Le fichier état n'est pas renseigné"));
        return false;
    }
    const std::string etat = fichierEtat(etatDonne);
    if (!plat::winpath::fileExists(etat)) {
        arret(cp("Le fichier état n'existe pas.") + "\r" + alltrim(etat));
        return false;
    }
    if (alltrim(sortieDonnee).empty()) {
        arret(cp("Le fichier de sortie n'est pas renseigné."));
        return false;
    }
    const Globals& g = globals();
    std::string sortie = sortieDonnee;
    // With gpdf_rep "C:\Temp\", "x.pdf" becomes "C:\Temp\x.pdf"; a path already holding that
    // folder, in any case, stays as it is.
    if (!contientSansCasse(sortie, alltrim(g.gpdf_rep)))
        sortie = alltrim(g.gpdf_rep) + alltrim(sortie);
    const std::string portee = alltrim(porteeDonnee).empty() ? "ALL" : porteeDonnee;
    // Outside the try block: layout errors found here reach the caller, whereas those of traiter
    // end in a false result.
    pdf_valid_frx(etat);
    RenduPdf r;
    bool ecrit = false;
    if (r.setParametres(sortie, g.gcreptemp, true, false, "PDF") == 0) {
        r.setIncorporation(int(g.gpdf_includefont));
        try {
            r.traiter(etat, pour, portee, tantque);
        } catch (const std::exception&) {
        }
        ecrit = r.finaliser();
    }
    return ecrit;
}

// The folder is only created here; the PDF goes where pdf_impression puts nom. The name is
// returned even when no PDF was written, and is empty when no batch is open.
std::string pdf_creation_fic(const std::string& dossier, const std::string& fichier,
                             const std::string& libelle, const std::string& etat,
                             const std::string& pour) {
    if (!alltrim(dossier).empty() && !plat::winpath::folderExists(dossier))
        plat::winpath::makeFolder(dossier);
    const std::string nom = initcommpriv(fichier, libelle);
    pdf_impression(etat, nom, "", pour, "");
    return nom;
}

}  // namespace zd
