// PDF output of the hosting products' reports, over the report engine's
// PDF writer: the renderer object (the launcher keeps one as gosession),
// the class pdf that renders one report through it with the sending
// products' font embedding and progress display, and the PDF procedures
// with their batch of produced files (the pending list) and its clean-up.
//
// Report layouts are the engine's JSON layouts; a ".frx" name stands for
// the ".json" layout of that name. Texts are cp1252.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/report/document.h"

namespace zd {

class pdf_progress;

// The report-to-PDF renderer: set the parameters, process one or more
// reports over the current work area, finalise to write the file.
class RenduPdf {
  public:
    // 0 when ready to render to that file (its folder exists); any other
    // number: nothing will be rendered.
    int setParametres(const std::string& sortie, const std::string& dossierTemp, bool, bool,
                      const std::string& type);
    // Qt's PDF writer embeds the fonts it uses whatever the level; the
    // level is kept for the callers that read it.
    void setIncorporation(int niveau) { incorporation_ = niveau; }
    int incorporation() const { return incorporation_; }
    void setProgression(std::shared_ptr<pdf_progress> p, int mode);
    // Reads the report over the current work area with its record scope
    // ("ALL", "REST", "NEXT n", "RECORD n"), for and while conditions;
    // layout and expression errors are thrown.
    void traiter(const std::string& etat, const std::string& pour, const std::string& portee,
                 const std::string& tantque);
    // Writes the PDF of the reports processed since the parameters were
    // set; true when a file was written.
    bool finaliser();

  private:
    std::string sortie_;
    bool pret_ = false;
    int incorporation_ = 1;
    std::shared_ptr<pdf_progress> progression_;
    int mode_ = 1;
    std::vector<plat::report::Document> documents_;
};

// The launcher's renderer; created on first use when none was set.
std::shared_ptr<RenduPdf> gosession();
void setGosession(std::shared_ptr<RenduPdf> r);

// Progress of the class library: "Impression PDF : n / Page : p (x%)" as a
// passing notice.
class pdf_progress {
  public:
    virtual ~pdf_progress() = default;
    virtual void updateprogress(int etat, int page, double pourcentage);
};

// The procedure file's copy: "Generation PDF : x.y%   Page : p".
class pdf_progress_procedures : public pdf_progress {
  public:
    void updateprogress(int etat, int page, double pourcentage) override;
};

class pdf {
  public:
    std::string report;
    std::string output;
    std::string scope = "ALL";
    std::string for_;
    std::string while_;
    int pdfincludefont = 1;

    // Renders report to output through gosession; false when no PDF was
    // written.
    bool imprimer();
    bool validerfrx();
};

// The layout file of a report name: ".json" added unless the name holds
// it (a ".frx" name gives its ".json").
std::string fichierEtat(const std::string& etat);
// Adds to the layout's page what it lacks: the orientation (landscape
// when columns and side margins are wider than 203.2 mm, the width of the
// product line's landscape rule) and the paper size A4. Written into the
// layout file itself, through a temporary file.
void completerImprimante(const std::string& etat);

void pdf_init_var();
void pdf_init_dll();
void pdf_test_place();
void pdf_init_printer();
void pdf_release_printer();
inline void pdf_init_impression(const std::string&) {}
bool pdf_impression(const std::string& etat, const std::string& sortie, const std::string& portee,
                    const std::string& pour, const std::string& tantque);
void pdf_valid_frx(const std::string& etat);
std::string initcommpriv(const std::string& fichier, const std::string& libelle);
std::string pdf_creation_fic(const std::string& dossier, const std::string& fichier,
                             const std::string& libelle, const std::string& etat,
                             const std::string& pour);

}  // namespace zd
