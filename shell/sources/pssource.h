// Source set-up window pssource: for each transaction type, the source
// package whose listings feed it. A changed source replaces the type's
// rubric and complementary rubric rows by the new source's templates,
// rewrites ptr.ini, links the sources again and runs the intake.
//
// SourcesSetup is the window's logic, driven by tests without a display;
// FrmSources is the thin Qt window over it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/kit/kcontrols.h"
#include "shell/sources/intake.h"

class QComboBox;
class QPushButton;

namespace zd {

// One offered source: label (trimmed produit) and source code (cp1252).
struct SourceChoice {
    std::string label, code;
    bool operator==(const SourceChoice&) const = default;
};

// The four arrays gaTrL ("L"), gaTrS ("S"), gaTrV ("V") and gaTrVVEK
// ("A"); they live for the rest of the run.
std::vector<SourceChoice>& gaTr(std::string_view code);

// The transaction codes in the window's order.
inline const std::vector<std::string>& sourceTypes() {
    static const std::vector<std::string> t = {"L", "S", "V", "A"};
    return t;
}

// What the window calls. Empty members use the program's own: ptrwr,
// gliaison, pentree, no progress display (frmThermo under a QApplication).
struct PssourceHooks {
    std::function<void()> ptrwr;
    std::function<void()> gliaison;
    std::function<void()> pentree;
    std::function<std::unique_ptr<IntakeProgress>()> progress;
};

class SourcesSetup {
  public:
    explicit SourcesSetup(PssourceHooks hooks = {});

    // Opening: the arrays filled from psr and pst, each list set to its
    // type's source (three blanks without a ptr row).
    void open();

    const std::vector<SourceChoice>& offered(std::string_view code) const;
    const std::string& value(std::string_view code) const;
    void choose(std::string_view code, std::string_view source);

    bool okEnabled() const;
    bool cancelEnabled() const { return cancelEnabled_; }

    // "Ok": applies the changed choices; true when something changed.
    bool ok();

  private:
    PssourceHooks hooks_;
    std::vector<std::string> values_ = std::vector<std::string>(4);
    bool cancelEnabled_ = false;
};

// Copies into `table` (prbbral or prbbralcomp) the rows of `templates`
// whose source and bral_tr match, after deleting the table's rows of that
// transaction; returns the number copied.
long long replaceRubrics(std::string_view table, std::string_view templates, std::string_view tr,
                         std::string_view source, const std::string& caption,
                         const std::function<std::unique_ptr<IntakeProgress>()>& progress);

// The window: caption "Paramétrage des sources", modal.
class FrmSources : public FrmSecond {
  public:
    explicit FrmSources(PssourceHooks hooks = {}, QWidget* parent = nullptr);
    ~FrmSources() override;

    SourcesSetup& logic() { return logic_; }
    QComboBox* list(std::string_view code) const;
    QPushButton* cmdOk() const { return ok_; }
    QPushButton* cmdAnnuler() const { return cancel_; }

  private:
    void refresh();
    SourcesSetup logic_;
    std::vector<QComboBox*> lists_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Opens the window and waits until it closes.
void pssource(QWidget* parent = nullptr);

}  // namespace zd
