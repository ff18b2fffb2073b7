// The host window: the frame the run-time environment gave the program.
// The Qt main window plays it; the start-up hides it, the main window shows
// it, the shutdown leaves it minimised.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QMainWindow;
class QObject;

namespace zd {

class HostWindow {
  public:
    virtual ~HostWindow() = default;
    virtual long long handle() const = 0;
    virtual std::string caption() const = 0;  // cp1252
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setIcon(const std::string& file) = 0;
    virtual void hide() = 0;
    virtual void showMinimized() = 0;
    virtual void showMaximized() = 0;
    virtual void center() = 0;
    // Frame buttons (control box, close, maximise, minimise).
    virtual void setFrameButtons(bool on) = 0;
    // The report menu of "report-on": only a pad "Affichage" whose popup
    // offers "Modifications options"; off puts the previous menu back.
    virtual void setReportMenu(bool on) = 0;
    virtual bool visible() const = 0;
};

// ghostwind (window, window handle, order): "cache", "montre", "report-on",
// "report-off", trimmed and compared in lower case; other orders and a
// false glcachehost do nothing. The first two arguments are unused.
void ghostwind(HostWindow& host, std::string_view order);
void ghostwind(const void* window, long long handle, std::string_view order);

// The host window ghostwind(window, handle, order) reaches; set by the
// start-up.
void setCurrentHost(HostWindow* host);
HostWindow* currentHost();

// The Qt main window as host window.
class QtHostWindow : public HostWindow {
  public:
    QtHostWindow();
    ~QtHostWindow() override;
    QMainWindow* window() const;

    long long handle() const override;
    std::string caption() const override;
    void setCaption(const std::string& caption) override;
    void setIcon(const std::string& file) override;
    void hide() override;
    void showMinimized() override;
    void showMaximized() override;
    void center() override;
    void setFrameButtons(bool on) override;
    void setReportMenu(bool on) override;
    bool visible() const override;

  private:
    std::unique_ptr<QMainWindow> window_;
};

// Installs, on the running application, a filter that swallows Escape and
// F1 everywhere. The filter is owned by the application object.
QObject* swallowEscapeAndF1();

}  // namespace zd
