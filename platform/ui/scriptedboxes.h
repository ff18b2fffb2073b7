// Boxes for tests: every box shown is recorded, and each one that needs an
// answer takes the next queued answer. A box with no answer queued (or one
// of another kind) throws UnexpectedBox, so a test never waits on a window.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/boxes.h"

namespace plat::ui {

class UnexpectedBox : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class ScriptedBoxes : public Boxes {
  public:
    enum class Kind { Message, File, Folder, Input, Notice, ClearNotice, Bell, ClearTypeahead };

    // One entry per call, in order.
    struct Shown {
        Kind kind = Kind::Message;
        std::string title;
        std::string text;  // message text, input prompt, notice text
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        DefaultButton defaultButton = DefaultButton::First;
        bool systemModal = false;
        int timeoutMs = 0;
        std::string extension;      // file chooser
        std::string initialFolder;  // file and folder choosers
        std::string defaultValue;   // input box
        bool save = false;
    };

    // Queued answers, taken in order by the boxes that need one.
    ScriptedBoxes& answer(int messageAnswer);
    ScriptedBoxes& answerFile(std::string path);  // empty: cancelled
    ScriptedBoxes& answerFolder(std::string path);
    ScriptedBoxes& answerInput(std::optional<std::string> value);

    int messageBox(const MessageBoxRequest& request) override;
    std::string chooseFile(const FileRequest& request) override;
    std::string chooseFolder(const FolderRequest& request) override;
    std::optional<std::string> inputValue(const InputRequest& request) override;
    void notice(std::string_view text, int timeoutMs) override;
    void clearNotice() override;
    void bell() override;
    void clearTypeahead() override;

    const std::vector<Shown>& shown() const { return shown_; }
    // Only the message boxes, for the common assertions.
    std::vector<Shown> messages() const;
    size_t pendingAnswers() const { return queue_.size(); }

  private:
    struct Queued {
        Kind kind;
        int message = 0;
        std::optional<std::string> text;
    };
    Queued take(Kind kind, const Shown& box);
    void record(Kind kind);

    std::deque<Queued> queue_;
    std::vector<Shown> shown_;
};

}  // namespace plat::ui
