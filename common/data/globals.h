// The run's global state: settings, folders and shared objects, with the
// names the whole product line uses. One instance, read and written in place.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/xbase/value.h"

namespace zd {

class ApplicationHote;
class ConvertisseurEuro;

// The preparation and transfer run's counts, slot and report (declared by
// the transfer screen at each run).
struct EtatRun {
    long long gnNbATransf = 0;
    long long gnNbValides = 0;
    long long gnNbNonValides = 0;
    int gnNocolplsbi = 1;
    std::string gcbralrapporttransfert;
};

struct Globals {
    // Product letter of the hosting program; this application is "D".
    std::string glogiciel = "D";
    // Access-rights switch: "O" checks rights per function.
    std::string gcacces = "N";
    // Settings file name, in the start folder.
    std::string gcinifile = "param.ini";
    // Start folder, Windows form with final backslash.
    std::string gcrepexec;
    // Reports folder (gcrepexec + "Etats\").
    std::string grepetat;
    // "O" when the Dorsemi product keeps its data in SQL Server.
    std::string gcsqldorsemi = "N";
    std::string gcsql = "N";
    std::string gcdossier;  // current dossier code (pk_dossier of the SQL tables)
    std::string gcfolio;    // current folio code (pk_folio)
    // Photo folder of the Bralune or Ovrin package, as the linking found it.
    std::string rep_phot;
    // Interface library: picture folders, field style, rights and colours.
    std::string grepimage = "..\\..\\VekCommun\\Image\\";
    std::string gvekcommun;
    std::string gvekimage;
    std::string gstypechamp;
    std::string gsrepuser;
    std::string GcCodeGest;
    std::vector<std::pair<std::string, bool>> accesfonctions;  // function code, right
    std::string ginttextevi = "16777215";
    std::string gintfondvi = "16750899";
    std::string ginttextesaisi = "N";
    std::string gintfondsaisi = "16777215";
    std::string ginttexteinac = "7171437";
    std::string gintfondinac = "12566463";
    std::string gintcbotextevi = "16777215";
    std::string gintcbofondvi = "16750899";
    std::string gintcbotextesaisi = "0";
    std::string gintcbofondsaisi = "16777215";
    std::string gintcbotexteinac = "7171437";
    std::string gintcbofondinac = "12566463";
    std::string gintcouleurlignsel = "8421631";
    std::string ginttraitligncol = "3";
    std::string gintcouleurtexte = "16777215";
    std::string gintlignenonsel = "16777215";
    std::string ginttextenonsel = "0";
    std::string gintlabel = "0";
    std::string gintfondecran = "16777215";
    std::string gintecranfond;
    std::string gintfondonglet = "16777215";
    std::string gintfondbloc = "15329769";
    // Hosting product's common folder (postcode table) and the postcode and
    // city pair whose box was validated last.
    std::string grepcommun;
    std::string gsNomCntCPVille;
    // Hosting product's working period, shown by the date field's message.
    xbase::Value gkdatedeb, gkdatefin, gjdatedeb, gjdatefin;
    // Hosting product's application object; none in this application.
    std::shared_ptr<ApplicationHote> goappli;
    // Coded messages: program folder, last answer, log identity, stop flags.
    std::string grepprg;
    xbase::Value gretour;
    std::string gusername;
    std::string gversion;
    std::string grevision;
    bool garret = false;
    bool stop_erreur = false;
    bool gerrouvretable = false;
    // Currency of the accounts ("E" euro, "F" franc) and amount display.
    std::string gmonnaie;
    std::string gsiglef;
    std::string gaff_equi;
    std::shared_ptr<ConvertisseurEuro> go_euro;
    double gecart_conversion = 0;

    // Start-up: folders, modes and the run's lists.
    std::string grepuser;     // Dorsemi profile folder (registry value repprofile)
    std::string gcrepfesric;  // Fesric folder for the source linking
    std::string gctypehg = "M";
    std::string gsys2023;      // temporary folder without blanks, no final backslash
    std::string gcrepdorsemi;  // Dorsemi program folder: grepuser cut after "\PRG\"
    bool glannexiste = false;  // at least one usable portal account
    std::string gcreptemp;     // working folder, start folder + "temp\"
    bool glcachehost = true;   // ghostwind acts only when true (off in development mode)
    long long gnhosthwnd = 0;  // host window handle
    std::string gcrepcommun;
    std::string gcseleann;
    std::vector<std::string> laannonceur = std::vector<std::string>(1);
    std::vector<std::string> gacommann = std::vector<std::string>(1);
    // Read by the shared libraries, set only by a hosting management product.
    std::string nomappli;
    std::string grepprofile;
    std::string iniprofile;
    std::string ggrepuser;
    // Set only by a hosting management product: its data and dossier
    // folders, hosted mode, current user and the access-rights folder.
    std::string grepquilvana;
    std::string grepdossier;
    std::string gModeHeberge;
    long long giNumUtil = 0;
    std::string gdern_gest;
    std::string grepacces;
    // Host window size when the main window was initialised.
    long long gHauteur = 0;
    long long gLargeur = 0;
    // Set only by a hosting management product: the object name of its main
    // window, the size its module windows take, the flags of its module bar
    // (one per module, true while the module's window is open), and its
    // sending services and document archive ("O" on).
    std::string formprinc;
    long long gFormHeight = 0, gFormWidth = 0, gFormTop = 0;
    std::vector<bool> gTableauModule;
    std::string gcmaileva = "N";
    std::string gcTelvioPlus = "N";
    std::string gcarchive = "N";
    std::string gJVekCommun;
    // Raised when a report layout is opened for editing; read by the host.
    bool gmodireport = false;

    // Set only by a hosting management product: what the second procedure
    // file, the support e-mail, the closing bridge, the lookups and the
    // profile file read of it.
    bool gmulti = false;      // several dossiers
    std::string gvekdossier;  // folder of the current dossier
    std::string gligne1;      // last text of donnerintervenants
    std::string glettre;      // version letter
    std::string gcobjmail;    // subject and text of EnvoiEmail
    // Where a failed statistics report of the Telvio service is mailed.
    std::string gcmailsupporttelvio = "support.telvio@zelbor.fr";
    std::string gcmsgmail;
    std::string grepscx;  // forms folder
    xbase::Value gmdate1 = xbase::Value::date(0);
    std::string gdossierdeged;  // archive folder, possibly empty
    std::string prof_email;
    std::string gprepuser;    // Gonvark profile folder
    std::string grepribcode;  // folder of the bank-identifier tool
    bool gpontdorsemiinstalle = false;
    std::string grepgerance;
    std::string grepdatadorsemi;
    std::string gfichiercloturechargestmp, gfichierclotureexcptmp;
    std::string gkpt_prop, gkpt_trav;
    std::string gdorsemifichierappelsprov, gdorsemifichierappelsexcp,
        gdorsemifichiercloturechargesregle, gdorsemifichierclotureexcpregle;
    bool gappelsprovregles = false, gappelsexcpregles = false, gcloturechargereglee = false,
         gclotureexcpreglee = false;

    // Application identity and options (psini).
    std::string gcapp = "Zelbor Diffusion";
    std::string gcicone = "icone.ico";
    std::string gcapprevis = "2.40";
    std::string gcparrevis = "2.40";
    std::string gcmode = "002";
    std::string gcvisucompconf = "O";
    std::string gcseloger = "O";
    // Selection grid: column place ([Position]) and width ([Taille]).
    std::string gcvendeurpos = "8", gcvendeurwidth = "142";
    std::string gcgenrepos = "2", gcgenrewidth = "69";
    std::string gcprixpos = "9", gcprixwidth = "71";
    std::string gcmandatairepos = "4", gcmandatairewidth = "70";
    std::string gcnumeropos = "6", gcnumerowidth = "62";
    std::string gcmandatpos = "5", gcmandatwidth = "50";
    std::string gcavancemntpos = "7", gcavancemntwidth = "27";
    std::string gcbralunepos = "10", gcbralunewidth = "90";
    std::string gctransactionpos = "3", gctransactionwidth = "56";
    std::string gcsourcepos = "1", gcsourcewidth = "75";

    // Portal and FTP defaults (pbralini); the transfer replaces several of
    // them with the chosen account's values.
    std::string gcpart = "Zelbor Diffusion";
    std::string gcbral_adh;
    std::string gcbral_ftpbasedir;
    std::string gcbral_ftpsite;
    std::string gcbral_ftpcompte;
    std::string gcbral_ftppasse;
    std::string gctxftp_upload = "20";
    std::string gctxftp_mode = "2";
    std::string gctxftp_port = "21";
    std::string gctxftp_timeout = "60";
    std::string gctxftp_position = "0";
    std::string gcbral_ftpmode = "A";
    bool glfiltreag = true;
    bool gTrOvPhoto1 = true, gTrOvPhoto2 = true, gTrOvPhoto3 = true, gTrOvPhoto4 = true,
         gTrOvPhoto5 = true;
    long long gndoss007 = 0;
    std::string gcpemrolan = "N";
    std::string gcbral_dll = "3";  // transfer method
    std::string gcbral_ras = "0";  // dial-up flag of the transfer
    std::string gcbral_conn;       // connection mode of the older FTP layer

    // Accounting classes, set by a hosting management product: the
    // dossier's data folder and the product's program folder.
    std::string gvekdata;
    std::string gvekprg;
    // Guarantee peak: owner-account prefix, tenant account and supplier
    // account of a folder's Dorsemi.ini; the chosen folders (ledger alias,
    // or folder code in SQL mode; co-ownership ledger alias) and their
    // settings, row 1 empty.
    std::string gmpropri, gmcptloc, gmcptfour;
    std::vector<std::array<std::string, 2>> gaFichiersPointeMulti;
    std::vector<std::array<std::string, 3>> gaParamDorsemi;
    // Bank reconciliation: a multi-account statement is being reconciled.
    bool gRapproMulti = false;
    // The accounts of a multi-account statement to read: "TOUS", "UN" or
    // "LISTE", and a text in which each chosen account occurs.
    std::string gChoixRappro = "TOUS";
    std::string gListeCompte;

    // Connectors (documents, PDF, remembered messages, mailing and rights
    // launchers), set by their launchers or by a hosting product.
    std::string grepged;    // archive root (gcarchive "O": the archive is in use)
    bool gbGEDArchivable = false;  // product "K": archivable flags in force
    std::string gcMultiDossier;    // "O": one archive folder per dossier
    // Overwrite-all state of the archiving run of the hosting window
    // (_GToutEcraser): none when that window did not create it.
    std::optional<int> GToutEcraser;
    std::string gveketat, gvekdoc, gvekutil, gvekprgg, gvekprgs, gvekfesric, gvekacces;
    std::string gcgestvek, gcgestprop;
    bool ggestioncopro = false;
    std::string gintfondheader, ginttexteheader;
    xbase::Value gmailevadocaenvoyer, gmailevacopro;
    // PDF procedures: folders, dossier settings and the open batch.
    std::string gpdf_rep;
    double gpdf_includefont = 3;
    double gpdf_taillepdf = 130000;
    bool gpdf_enable = false;
    bool gpdf_actif = false;
    std::string gcimpencours, gcimpencoursid, gcimpencoursdest;
    std::vector<std::vector<std::string>> gaimpencours;
    double gntaillefichier = 0;
    bool gltailleok = false;

    EtatRun run;
};

Globals& globals();

}  // namespace zd
