// Report display of the common procedures: edition runs a report command
// ("report form etats\pobbral preview", "... to printer prompt") over the
// current work area, through the report engine of platform/report.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cursor.h"

namespace zd {

// A report command as the engine reads it.
struct ReportCommand {
    std::string form;  // layout path as written (Windows form)
    bool preview = false;
    bool toPrinter = false;
    bool prompt = false;  // the printer dialog first
    bool noConsole = false;
    std::string window;  // WINDOW / IN WINDOW clause: the window to preview in
};

// Reads "report form <name> [preview] [to printer [prompt]] [noconsole]
// [nowait] [[in] window <name>]", keywords in any case; throws
// plat::report::ReportError BadCommand.
ReportCommand parseReportCommand(std::string_view command);

// The layout file a command names: relative names are taken from the start
// folder, ".json" added when the name has no extension (a ".frx" name
// gives the ".json" layout of that name).
std::string layoutPath(const ReportCommand& command);

// One pad of a menu bar with its pull-down bars. Prompts mark their access
// key with "\\<"; commands are the environment's own, by name.
struct MenuBarItem {
    std::string prompt;
    std::string shortcut;  // e.g. "Ctrl+C"; empty: none
    std::string status;
    std::string command;  // "toolbars", "pagesetup", "print", "copy", "cut", "paste"
};
struct MenuPad {
    std::string prompt;
    std::string accessKey = {};  // e.g. "Alt+V"
    std::string status = {};
    std::vector<MenuBarItem> bars = {};
};

// The menu bar: edition saves it on the stack before a report and puts it
// back after; afficher_menu_report replaces it. Set by the frame; without
// one nothing is saved or shown. Texts are cp1252.
class MenuStack {
  public:
    virtual ~MenuStack() = default;
    virtual void push() = 0;
    virtual void pop() = 0;
    virtual void replace(const std::vector<MenuPad>& pads) = 0;
};
void setMenuStack(MenuStack* stack);
MenuStack* menuStack();

// The hosting product's main application window, in which its previews
// appear; supplied by that product. Without one activerapercu does nothing.
class FenetreApplication {
  public:
    virtual ~FenetreApplication() = default;
    virtual void showMaximized() = 0;
    virtual void hide() = 0;
    // Control menu, close, maximise and minimise buttons together.
    virtual void setFrameButtons(bool on) = 0;
};
void setFenetreApplication(FenetreApplication* window);
FenetreApplication* fenetreApplication();

// activerapercu(tcactif): true before a preview (window shown maximised,
// frame buttons off), false after it (window hidden, buttons back).
void activerapercu(bool tcactif);

// The short menu for report work: pads Affichage, Fichiers and Edition.
std::vector<MenuPad> menuReport();
// Empties the menu bar and shows menuReport() in it.
void afficher_menu_report();

// What edition reports over, when not the current area.
struct EditionSource {
    std::string alias;  // empty: the current work area
    // Run on each row before its expressions (e.g. to position a related
    // table such as psr on the row's source).
    std::function<void(xbase::Cursor&)> onRow;
};

// edition(tc_report, tc_nomreport): an empty command does nothing. Without
// "print" (in lower case) in it the report is shown inside a maximised
// window titled tc_nomreport (printing too when the command says so);
// otherwise the command runs as written. The menu bar comes back as it was
// in every case. A missing layout or a command the engine refuses throws
// (plat::report::ReportError) for the run's error handler.
void edition(const std::string& tc_report, const std::string& tc_nomreport = {},
             const EditionSource& source = {});

// Runs a report command over the source: TO PRINTER without PREVIEW
// prints, anything else previews, titled and maximised as asked (a print
// asked maximised goes out from a window of its own, titled). The menu bar
// is left alone.
void executerRapport(const std::string& commande, const std::string& titre, bool maximise,
                     const EditionSource& source = {});

// edition_rapp(tl_pointe): prints the layout krappbq of the reports folder
// (grepetat) after the printer dialog, over the work cursor rappimptmp made
// of the chosen lines of rappcredtmp (credits first) and rappdebtmp, with
// gc_compte, gd_datedeb, gd_datefin and gn_solde from the current record of
// rappbq and gl_pointe for the layout. Omitted, tl_pointe counts as true.
void edition_rapp(std::optional<bool> tl_pointe = std::nullopt);

}  // namespace zd
