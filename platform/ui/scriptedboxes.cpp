#include "platform/ui/scriptedboxes.h"

namespace plat::ui {
namespace {

const char* kindName(ScriptedBoxes::Kind k) {
    switch (k) {
        case ScriptedBoxes::Kind::Message:
            return "message box";
        case ScriptedBoxes::Kind::File:
            return "file chooser";
        case ScriptedBoxes::Kind::Folder:
            return "folder chooser";
        case ScriptedBoxes::Kind::Input:
            return "input box";
        case ScriptedBoxes::Kind::Notice:
            return "notice";
        case ScriptedBoxes::Kind::ClearNotice:
            return "clear notice";
        case ScriptedBoxes::Kind::Bell:
            return "bell";
        case ScriptedBoxes::Kind::ClearTypeahead:
            return "clear typeahead";
    }
    return "?";
}

}  // namespace

ScriptedBoxes& ScriptedBoxes::answer(int messageAnswer) {
    queue_.push_back({Kind::Message, messageAnswer, std::nullopt});
    return *this;
}

ScriptedBoxes& ScriptedBoxes::answerFile(std::string path) {
    queue_.push_back({Kind::File, 0, std::move(path)});
    return *this;
}

ScriptedBoxes& ScriptedBoxes::answerFolder(std::string path) {
    queue_.push_back({Kind::Folder, 0, std::move(path)});
    return *this;
}

ScriptedBoxes& ScriptedBoxes::answerInput(std::optional<std::string> value) {
    queue_.push_back({Kind::Input, 0, std::move(value)});
    return *this;
}

ScriptedBoxes::Queued ScriptedBoxes::take(Kind kind, const Shown& box) {
    shown_.push_back(box);
    const std::string what =
        std::string(kindName(kind)) + " \"" + box.title + "\": \"" + box.text + "\"";
    if (queue_.empty()) throw UnexpectedBox("unexpected " + what + " (no answer queued)");
    if (queue_.front().kind != kind) {
        throw UnexpectedBox("unexpected " + what + " (next answer is for a " +
                            kindName(queue_.front().kind) + ")");
    }
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    return q;
}

int ScriptedBoxes::messageBox(const MessageBoxRequest& r) {
    Shown s;
    s.kind = Kind::Message;
    s.title = r.title;
    s.text = r.text;
    s.buttons = r.buttons;
    s.icon = r.icon;
    s.defaultButton = r.defaultButton;
    s.systemModal = r.systemModal;
    s.timeoutMs = r.timeoutMs;
    return take(Kind::Message, s).message;
}

std::string ScriptedBoxes::chooseFile(const FileRequest& r) {
    Shown s;
    s.kind = Kind::File;
    s.title = r.title;
    s.extension = r.extension;
    s.initialFolder = r.initialFolder;
    s.save = r.save;
    return take(Kind::File, s).text.value_or(std::string());
}

std::string ScriptedBoxes::chooseFolder(const FolderRequest& r) {
    Shown s;
    s.kind = Kind::Folder;
    s.title = r.title;
    s.initialFolder = r.initialFolder;
    return take(Kind::Folder, s).text.value_or(std::string());
}

std::optional<std::string> ScriptedBoxes::inputValue(const InputRequest& r) {
    Shown s;
    s.kind = Kind::Input;
    s.title = r.title;
    s.text = r.prompt;
    s.defaultValue = r.defaultValue;
    s.timeoutMs = r.timeoutMs;
    return take(Kind::Input, s).text;
}

void ScriptedBoxes::notice(std::string_view text, int timeoutMs) {
    Shown s;
    s.kind = Kind::Notice;
    s.text = std::string(text);
    s.timeoutMs = timeoutMs;
    shown_.push_back(std::move(s));
}

void ScriptedBoxes::record(Kind kind) {
    Shown s;
    s.kind = kind;
    shown_.push_back(std::move(s));
}

void ScriptedBoxes::clearNotice() {
    record(Kind::ClearNotice);
}
void ScriptedBoxes::bell() {
    record(Kind::Bell);
}
void ScriptedBoxes::clearTypeahead() {
    record(Kind::ClearTypeahead);
}

std::vector<ScriptedBoxes::Shown> ScriptedBoxes::messages() const {
    std::vector<Shown> out;
    for (const auto& s : shown_) {
        if (s.kind == Kind::Message) out.push_back(s);
    }
    return out;
}

}  // namespace plat::ui
