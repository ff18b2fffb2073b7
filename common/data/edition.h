// Report display of the common procedures: edition runs a report command
// ("report form etats\pobbral preview", "... to printer prompt") over the
// current work area, through the report engine of platform/report.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The menu bar that edition saves before and puts back after; set by the
// frame. Without one nothing is saved.
class MenuStack {
  public:
    virtual ~MenuStack() = default;
    virtual void push() = 0;
    virtual void pop() = 0;
};
void setMenuStack(MenuStack* stack);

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

// edition_rapp(tl_pointe): prints the layout krappbq of the reports folder
// (grepetat) after the printer dialog, over the work cursor rappimptmp made
// of the chosen lines of rappcredtmp (credits first) and rappdebtmp, with
// gc_compte, gd_datedeb, gd_datefin and gn_solde from the current record of
// rappbq and gl_pointe for the layout. Omitted, tl_pointe counts as true.
void edition_rapp(std::optional<bool> tl_pointe = std::nullopt);

}  // namespace zd
