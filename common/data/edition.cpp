#include "common/data/edition.h"

#include <cfenv>
#include <vector>

#include "common/data/globals.h"
#include "platform/report/areascontext.h"
#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "platform/report/presenter.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/format.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/workarea.h"

namespace zd {
namespace {

using plat::report::ReportError;

MenuStack*& installedMenus() {
    static MenuStack* stack = nullptr;
    return stack;
}

FenetreApplication*& installedWindow() {
    static FenetreApplication* window = nullptr;
    return window;
}

[[noreturn]] void badCommand(std::string_view command, const std::string& why) {
    throw ReportError(ReportError::Code::BadCommand,
                      "report command \"" + std::string(command) + "\": " + why);
}

// Words of the command; a name in quotes stays one word.
std::vector<std::string> words(std::string_view s, std::string_view command) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        if (s[i] == '"' || s[i] == '\'') {
            size_t end = s.find(s[i], i + 1);
            if (end == std::string_view::npos) badCommand(command, "unbalanced quote");
            out.emplace_back(s.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = s.find_first_of(" \t", i);
        if (end == std::string_view::npos) end = s.size();
        out.emplace_back(s.substr(i, end - i));
        i = end;
    }
    return out;
}

// Keywords may be cut to four letters, as the run-time allows.
bool keyword(const std::string& word, std::string_view full) {
    std::string w = xbase::lowerText(word);
    if (w.size() < std::min<size_t>(4, full.size()) || w.size() > full.size()) return false;
    return full.substr(0, w.size()) == w;
}

// Puts the menu bar back and resets the floating-point state, whatever
// the report did.
class Restore {
  public:
    Restore() : menus_(installedMenus()) {
        if (menus_) menus_->push();
    }
    ~Restore() {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetenv(FE_DFL_ENV);
        if (menus_) menus_->pop();
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

  private:
    MenuStack* menus_;
};

}  // namespace

ReportCommand parseReportCommand(std::string_view command) {
    auto w = words(command, command);
    if (w.size() < 3 || !keyword(w[0], "report") || !keyword(w[1], "form"))
        badCommand(command, "expected REPORT FORM and a layout name");
    ReportCommand c;
    c.form = w[2];
    for (size_t i = 3; i < w.size(); ++i) {
        if (keyword(w[i], "preview"))
            c.preview = true;
        else if (keyword(w[i], "noconsole"))
            c.noConsole = true;
        else if (keyword(w[i], "nowait"))
            continue;
        else if (keyword(w[i], "prompt"))
            c.prompt = true;
        else if (xbase::lowerText(w[i]) == "to") {
            if (i + 1 >= w.size() || !keyword(w[i + 1], "printer"))
                badCommand(command, "only TO PRINTER is known");
            c.toPrinter = true;
            ++i;
        } else if (xbase::lowerText(w[i]) == "in" || keyword(w[i], "window")) {
            if (xbase::lowerText(w[i]) == "in") {
                if (i + 1 >= w.size() || !keyword(w[i + 1], "window"))
                    badCommand(command, "expected WINDOW after IN");
                ++i;
            }
            if (i + 1 >= w.size()) badCommand(command, "WINDOW needs a name");
            c.window = w[++i];
        } else
            badCommand(command, "unknown clause \"" + w[i] + "\"");
    }
    if (c.prompt && !c.toPrinter) badCommand(command, "PROMPT goes with TO PRINTER");
    return c;
}

std::string layoutPath(const ReportCommand& command) {
    std::string path = command.form;
    std::string ext = xbase::lowerText(plat::winpath::justExt(path));
    if (ext.empty() && !path.empty() && path.back() != '.')
        path += ".json";
    else if (ext == "frx")
        path = path.substr(0, path.size() - 3) + "json";
    return path;
}

void setMenuStack(MenuStack* stack) {
    installedMenus() = stack;
}

void setFenetreApplication(FenetreApplication* window) {
    installedWindow() = window;
}

MenuStack* menuStack() {
    return installedMenus();
}

FenetreApplication* fenetreApplication() {
    return installedWindow();
}

void activerapercu(bool tcactif) {
    FenetreApplication* w = installedWindow();
    if (!w) return;
    if (tcactif) {
        w->showMaximized();
        w->setFrameButtons(false);
    } else {
        w->hide();
        w->setFrameButtons(true);
    }
}

std::vector<MenuPad> menuReport() {
    using plat::text::cp;
    return {
        {cp("\\<Affichage"),
         "Alt+V",
         cp("Modifications options"),
         {{cp("\\<Barres..."), "", cp("Affiche, cache, modifie les barres"), "toolbars"}}},
        {cp("\\<Fichiers"),
         "Alt+F",
         cp("Fichiers"),
         {{cp("\\<Mise en page..."), "", cp("Mise en page"), "pagesetup"},
          {cp("\\<Impression..."), "", cp("Impression"), "print"}}},
        {cp("\\<Edition"),
         "Alt+E",
         cp("Edition"),
         {{cp("\\<copier"), "Ctrl+C", cp("Copier"), "copy"},
          {cp("\\<couper"), "Ctrl+X", cp("Couper"), "cut"},
          {cp("\\<coller"), "Ctrl+V", cp("Coller"), "paste"}}},
    };
}

void afficher_menu_report() {
    if (MenuStack* m = installedMenus()) m->replace(menuReport());
}

void executerRapport(const std::string& commande, const std::string& titre, bool maximise,
                     const EditionSource& source) {
    ReportCommand cmd = parseReportCommand(commande);
    auto layout = plat::report::loadLayout(plat::winpath::toHost(layoutPath(cmd)));
    xbase::WorkAreas& areas = xbase::workAreas();
    xbase::Cursor& cursor = areas.cursor(source.alias);
    plat::report::AreasContext context(areas);
    plat::report::ReadOptions options;
    options.alias = source.alias.empty() ? areas.alias() : source.alias;
    options.onRow = source.onRow;
    auto doc = plat::report::Document::read(std::move(layout), cursor, context, options);

    // PREVIEW wins over TO PRINTER, as in the run-time; a command with
    // neither shows its output on screen.
    auto& out = plat::report::presenter();
    if (cmd.toPrinter && !cmd.preview) {
        plat::report::PrintRequest r{cmd.prompt};
        // The window that a preview would have is made all the same, and
        // the pages go to the printer from it.
        r.inWindow = maximise;
        if (r.inWindow) r.windowTitle = plat::text::toUtf8(titre);
        out.print(doc, r);
    } else {
        out.preview(doc, {plat::text::toUtf8(titre), maximise, "Fermer"});
    }
}

void edition(const std::string& tc_report, const std::string& tc_nomreport,
             const EditionSource& source) {
    if (std::string(xbase::trimRight(tc_report)).find_first_not_of(" \t") == std::string::npos)
        return;
    Restore restore;
    // The preview branch is chosen on the command's text as written: only
    // "print" in lower case takes the command as it stands; otherwise the
    // report has a window of its own, maximised, with the caller's title,
    // a print as well as a preview.
    const bool asWritten = tc_report.find("print") != std::string::npos;
    executerRapport(tc_report, asWritten ? std::string() : tc_nomreport, !asWritten, source);
}

void edition_rapp(std::optional<bool> tl_pointe) {
    const bool choix = tl_pointe.value_or(true);
    xbase::WorkAreas& areas = xbase::workAreas();
    using xbase::Type;
    using xbase::Value;
    xbase::MemCursor rappimptmp({{"DATE", Type::Date, 8},
                                 {"PIECE", Type::Character, 8},
                                 {"LIBELLE", Type::Character, 40},
                                 {"MONTANTD", Type::Numeric, 12, 2},
                                 {"MONTANTC", Type::Numeric, 12, 2},
                                 {"GROUPE", Type::Character, 1}});
    const Value zero = Value::number(0, 12, 2);
    auto take = [&](std::string_view alias, bool credit) {
        xbase::Cursor& c = areas.cursor(alias);
        for (c.goTop(); !c.eof(); c.skip()) {
            Value sel = c.get("selection");
            if (sel.isNull() || sel.boolean() != choix) continue;
            Value m = c.get("montant");
            rappimptmp.appendRecord({c.get("date"), c.get("piece"), c.get("libelle"),
                                     credit ? zero : m, credit ? m : zero, Value::text(" ")});
        }
    };
    take("rappcredtmp", true);
    take("rappdebtmp", false);

    // The layout's globals live only for this print.
    xbase::Cursor& rappbq = areas.cursor("rappbq");
    plat::report::AreasContext context(areas);
    context.setVariable("gc_compte", rappbq.get("compte"));
    context.setVariable("gd_datedeb", rappbq.get("datedebrel"));
    context.setVariable("gd_datefin", rappbq.get("datefinrel"));
    context.setVariable("gn_solde", rappbq.get("solde"));
    context.setVariable("gl_pointe", Value::logical(choix));

    std::string path = globals().grepetat;
    if (!path.empty() && path.back() != '\\') path += '\\';
    auto layout = plat::report::loadLayout(plat::winpath::toHost(path + "krappbq.json"));
    plat::report::ReadOptions options;
    options.alias = "rappimptmp";
    auto doc = plat::report::Document::read(std::move(layout), rappimptmp, context, options);
    plat::report::presenter().print(doc, {true});
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace zd
