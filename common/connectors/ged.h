// The document archive class: lists one folder tree of the archive into the
// work cursor docx (one row per folder or file, with node codes the
// hosting window draws as a tree) and acts on the selected document or
// folder: link, copy, move, delete, open, send by e-mail. For product "K"
// the archivable flags of the archive structure decide which folders show
// their documents (marchivable, mtestorigine).
//
// Paths are Windows-form cp1252 texts. Fic is written in lower case as the
// hosting windows expect; FicReel keeps the path as it is on disk, and the
// walks use it for their file operations.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace xbase {
class Cursor;
}

namespace zd {

inline constexpr const char* kDocx = "docx";
inline constexpr size_t kLargeurFic = 240;

class ged {
  public:
    // Creates docx (tags ordre, then noeud as the order) in its own work
    // area; the area selected before stays selected.
    ged();
    // Closes docx.
    ~ged();
    ged(const ged&) = delete;
    ged& operator=(const ged&) = delete;

    std::string RepertoireOrigine;
    std::string RepertoireSelectionne;
    std::string FichierOrigine;
    std::string FichierDestination;
    bool SupprimerApresCopier = false;
    int _pToutEcraser = 0;
    std::string RepertoireGED() const;

    // Empties docx and lists RepertoireOrigine (nothing for an empty root).
    void lister();
    // Links a document chosen in the file dialog into RepertoireSelectionne:
    // copied, or moved when the user chose the move button (the host then
    // deletes the source with supprimer). True when the copy was written.
    bool ajouter();
    void ouvrir();
    void envoyerparemail(const std::string& fichier, const std::string& adresse,
                         const std::string& dossier);
    bool supprimer();
    void creerrepertoire();
    void listerfichiers(const std::string& dossier, const std::string& cle, char lettre);
    bool copier();
    static std::string parsernomrepertoire(const std::string& texte);
    int peutcopier();
    bool marchivable(const std::string& dossier);
    void mtestorigine(double kid, const std::vector<std::string>& niveaux, bool& flag);

    // docx, as the hosting window reads it.
    static xbase::Cursor& docx();

  private:
    void listerDossier(const std::string& dossier, const std::string& dossierReel,
                       const std::string& cle, char lettre);
};

// The display form of a name: lower case, first letter of each
// blank-separated word in upper case.
std::string nomAffiche(const std::string& nom);

}  // namespace zd
