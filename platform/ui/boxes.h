// Message boxes, file and folder choosers, the bell, transient notices and
// the input box: one interface, so the program shows Qt dialogs and the
// tests script the answers. Texts are cp1252 bytes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat::ui {

// The run-time's MESSAGEBOX codes: buttons + icon + default button.
enum class Buttons {
    Ok = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
};

enum class Icon {
    None = 0,
    Stop = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
};

enum class DefaultButton {
    First = 0,
    Second = 256,
    Third = 512,
};

// Answers as MESSAGEBOX returns them; TimedOut when the box closed itself.
enum Answer : int {
    TimedOut = -1,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

struct MessageBoxRequest {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    DefaultButton defaultButton = DefaultButton::First;
    bool systemModal = false;  // 4096: stays above every window
    int timeoutMs = 0;         // 0: waits for the user

    // Splits a MESSAGEBOX type code (e.g. 1 + 48 + 256); unknown bits ignored.
    static MessageBoxRequest fromCode(std::string text, int code, std::string title = {});
    int code() const;
};

struct FileRequest {
    std::string title;
    std::string extension;      // without dot; empty: any file
    std::string initialFolder;  // empty: the current folder
    bool save = false;          // save chooser: the file may not exist yet
};

struct FolderRequest {
    std::string title;
    std::string initialFolder;
};

struct InputRequest {
    std::string prompt;
    std::string title;
    std::string defaultValue;
    int timeoutMs = 0;  // on time-out the default value is the answer
};

class Boxes {
  public:
    virtual ~Boxes() = default;

    // Returns one of Answer (1..7, or TimedOut).
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // The chosen file or folder; empty when the user cancelled.
    virtual std::string chooseFile(const FileRequest& request) = 0;
    virtual std::string chooseFolder(const FolderRequest& request) = 0;
    // The value typed; nullopt when the user cancelled.
    virtual std::optional<std::string> inputValue(const InputRequest& request) = 0;
    // A wait-window text that disappears after timeoutMs (0: at the next
    // notice or clearNotice).
    virtual void notice(std::string_view text, int timeoutMs) = 0;
    virtual void clearNotice() = 0;
    virtual void bell() = 0;
    // Drops keystrokes typed ahead, so that none answers the next box.
    virtual void clearTypeahead() = 0;
};

// The installed implementation. Without one, a Qt implementation is made on
// first use when a QApplication runs on a real display; otherwise (no
// application, or the offscreen platform of the tests) this throws
// std::logic_error, so a test that forgot to script its boxes fails instead
// of blocking.
Boxes& boxes();
// Installs impl (nullptr: back to the default) and returns the previous one.
std::shared_ptr<Boxes> setBoxes(std::shared_ptr<Boxes> impl);

// Installs an implementation for a scope and puts the previous one back.
class ScopedBoxes {
  public:
    explicit ScopedBoxes(std::shared_ptr<Boxes> impl) : previous_(setBoxes(std::move(impl))) {}
    ~ScopedBoxes() { setBoxes(std::move(previous_)); }
    ScopedBoxes(const ScopedBoxes&) = delete;
    ScopedBoxes& operator=(const ScopedBoxes&) = delete;

  private:
    std::shared_ptr<Boxes> previous_;
};

// Shorthand for the common case.
inline int messageBox(std::string text, int code = 0, std::string title = {}, int timeoutMs = 0) {
    auto request = MessageBoxRequest::fromCode(std::move(text), code, std::move(title));
    request.timeoutMs = timeoutMs;
    return boxes().messageBox(request);
}

}  // namespace plat::ui
