// Message boxes of a run driven by a test: every box goes to a record file
// and the answers come from the environment, so no subprocess ever waits on
// a modal box.
//
//   ZD_BOXES_LOG      file that receives one line per box:
//                     code "|" title "|" text, CR and LF in the texts written
//                     as \r and \n
//   ZD_BOXES_ANSWERS  answers (1 OK, 2 Cancel, 6 Yes, 7 No ...) separated by
//                     commas, taken in order by the boxes with more than one
//                     button; an OK-only box needs none. A box with no answer
//                     left ends the process with kUnansweredBoxExit.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/ui/boxes.h"

namespace zd {

inline constexpr int kUnansweredBoxExit = 97;

class RecordingBoxes : public plat::ui::Boxes {
  public:
    RecordingBoxes(std::string logFile, std::deque<int> answers);

    int messageBox(const plat::ui::MessageBoxRequest& request) override;
    std::string chooseFile(const plat::ui::FileRequest& request) override;
    std::string chooseFolder(const plat::ui::FolderRequest& request) override;
    std::optional<std::string> inputValue(const plat::ui::InputRequest& request) override;
    void notice(std::string_view text, int timeoutMs) override;
    void clearNotice() override {}
    void bell() override {}
    void clearTypeahead() override {}

    // The escaped line of one box, as the record file holds it.
    static std::string recordLine(int code, std::string_view title, std::string_view text);

  private:
    void record(const std::string& line);
    int take(const std::string& what);
    std::string log_;
    std::deque<int> answers_;
};

// The recording boxes when ZD_BOXES_LOG is set, else nullptr.
std::shared_ptr<RecordingBoxes> recordingBoxesFromEnvironment();

}  // namespace zd
