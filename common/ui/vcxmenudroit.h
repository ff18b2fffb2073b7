// Shortcut menu at the mouse pointer, built from an array of prompts, and
// the layout editing of a report with the calling window hidden.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zd {

// The array of a shortcut menu: one column (prompt) or two (prompt, action
// name), cp1252 texts.
using TableauMenu = std::vector<std::vector<std::string>>;

class VcxMenuDroit : public QWidget {
    Q_OBJECT
  public:
    explicit VcxMenuDroit(QWidget* parent = nullptr);
    ~VcxMenuDroit() override;

    // Actions are named commands of the calling code: an action text is
    // only ever looked up here, never run as code.
    void registerAction(const std::string& name, std::function<void()> action);

    // Shows the menu at the pointer and waits. False for an empty array, a
    // dismissal, or an action that is empty or not registered; true once
    // the chosen action has run. tamenu1 is accepted and not read.
    bool showmenu(const TableauMenu& taMenu, const TableauMenu& tamenu1 = {},
                  const std::string& tcOnSelection = {});
    // Closes the menu if it is still open.
    void deactivatemenu();
    QMenu* menuOuvert() const { return menu_; }

  private:
    std::map<std::string, std::function<void()>> actions_;
    QPointer<QMenu> menu_;
};

// Layout editing of a report for the products of the line.
class VcxModiReport : public QObject {
    Q_OBJECT
  public:
    // The object's parent is the window or container that holds it.
    explicit VcxModiReport(QWidget* parent);

    // Edits the layout file Tc_nom_fic (host path) in the report engine's
    // layout editor; modal.
    void affiche_report(const std::string& Tc_nom_fic);

    // The window of the general branch, while the edit runs.
    QWidget* fenetreEdition() const { return fenetre_; }

  private:
    QWidget* holder() const;
    QPointer<QWidget> fenetre_;
};

}  // namespace zd
