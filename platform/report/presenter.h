// Where a report goes: a preview window or a printer. One interface, with
// a Qt implementation and a recording one for tests, so that no test ever
// waits on a preview or a print dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/report/document.h"

namespace plat::report {

struct PreviewRequest {
    std::string title;  // UTF-8; empty: a window without title
    bool maximized = true;
    // UTF-8 caption of an action beside print that closes the preview;
    // empty: none.
    std::string closeCaption = {};
};

struct PrintRequest {
    PrintRequest() = default;
    PrintRequest(bool withPrompt) : prompt(withPrompt) {}
    bool prompt = false;  // the printer dialog first
    // Printed from a window of its own, shown maximised with this title
    // (UTF-8, may be empty) while the pages go out, then released.
    bool inWindow = false;
    std::string windowTitle;
};

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Shows the document until the user closes the preview.
    virtual void preview(const Document& doc, const PreviewRequest& request) = 0;
    // Prints; false when the user cancelled the printer dialog.
    virtual bool print(const Document& doc, const PrintRequest& request) = 0;
};

// Qt: QPrintPreviewDialog, QPrinter and QPrintDialog.
class QtPresenter : public Presenter {
  public:
    void preview(const Document& doc, const PreviewRequest& request) override;
    bool print(const Document& doc, const PrintRequest& request) override;
};

// Records each request; a preview is rendered to a PDF of its own so that
// the test can look at what would have been shown.
class RecordingPresenter : public Presenter {
  public:
    struct Shown {
        bool preview = false;
        std::string title;
        std::string closeCaption;
        bool maximized = false;
        bool prompt = false;
        size_t rows = 0;
        std::string layout;  // the layout's name
        int pages = 0;
    };
    // pdfFolder: where the rendered outputs go (host path); empty: none.
    explicit RecordingPresenter(std::string pdfFolder = {}) : folder_(std::move(pdfFolder)) {}
    void preview(const Document& doc, const PreviewRequest& request) override;
    bool print(const Document& doc, const PrintRequest& request) override;
    // The next print dialog is cancelled.
    void cancelNextPrompt() { cancel_ = true; }

    const std::vector<Shown>& shown() const { return shown_; }
    // Host paths of the PDFs written, one per request.
    const std::vector<std::string>& outputs() const { return outputs_; }

  private:
    void record(const Document& doc, Shown s);
    std::string folder_;
    bool cancel_ = false;
    std::vector<Shown> shown_;
    std::vector<std::string> outputs_;
};

// The installed presenter. Without one, the Qt presenter is made on first
// use when a QApplication runs on a real display; otherwise (no application,
// or the offscreen platform of the tests) this throws std::logic_error.
Presenter& presenter();
std::shared_ptr<Presenter> setPresenter(std::shared_ptr<Presenter> impl);

class ScopedPresenter {
  public:
    explicit ScopedPresenter(std::shared_ptr<Presenter> impl)
        : previous_(setPresenter(std::move(impl))) {}
    ~ScopedPresenter() { setPresenter(std::move(previous_)); }
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

  private:
    std::shared_ptr<Presenter> previous_;
};

}  // namespace plat::report
