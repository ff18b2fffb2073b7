#include "shell/startup_boxes.h"

#include <cstdio>
#include <cstdlib>

#include "shell/kit/pslog.h"

namespace zd {

RecordingBoxes::RecordingBoxes(std::string logFile, std::deque<int> answers)
    : log_(std::move(logFile)), answers_(std::move(answers)) {}

std::string RecordingBoxes::recordLine(int code, std::string_view title, std::string_view text) {
    std::string line = std::to_string(code) + "|";
    line += title;
    line += '|';
    for (char c : text) {
        if (c == '\r') {
            line += "\\r";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

void RecordingBoxes::record(const std::string& line) {
    appendToLog(log_, line + "\n");
}

int RecordingBoxes::take(const std::string& what) {
    if (answers_.empty()) {
        record("UNANSWERED|" + what);
        std::_Exit(kUnansweredBoxExit);
    }
    int a = answers_.front();
    answers_.pop_front();
    return a;
}

int RecordingBoxes::messageBox(const plat::ui::MessageBoxRequest& request) {
    record(recordLine(request.code(), request.title, request.text));
    if (request.buttons == plat::ui::Buttons::Ok) return plat::ui::Ok;
    return take(request.title);
}

std::string RecordingBoxes::chooseFile(const plat::ui::FileRequest& request) {
    record("FILE|" + request.title);
    take(request.title);
    return {};
}

std::string RecordingBoxes::chooseFolder(const plat::ui::FolderRequest& request) {
    record("FOLDER|" + request.title);
    take(request.title);
    return {};
}

std::optional<std::string> RecordingBoxes::inputValue(const plat::ui::InputRequest& request) {
    record("INPUT|" + request.title);
    take(request.title);
    return std::nullopt;
}

void RecordingBoxes::notice(std::string_view text, int) {
    record("NOTICE|" + std::string(text));
}

std::shared_ptr<RecordingBoxes> recordingBoxesFromEnvironment() {
    const char* log = std::getenv("ZD_BOXES_LOG");
    if (!log || !*log) return nullptr;
    std::deque<int> answers;
    if (const char* a = std::getenv("ZD_BOXES_ANSWERS")) {
        std::string s = a;
        size_t pos = 0;
        while (pos < s.size()) {
            size_t comma = s.find(',', pos);
            std::string item =
                s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            if (!item.empty()) answers.push_back(std::atoi(item.c_str()));
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
    }
    return std::make_shared<RecordingBoxes>(log, std::move(answers));
}

}  // namespace zd
