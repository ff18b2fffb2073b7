// The program's boxes: QMessageBox, QFileDialog, QInputDialog and a small
// frameless window for the transient notices.
#pragma once

#include <memory>

#include "platform/ui/boxes.h"

namespace plat::ui {

class QtBoxes : public Boxes {
  public:
    QtBoxes();
    ~QtBoxes() override;

    int messageBox(const MessageBoxRequest& request) override;
    std::string chooseFile(const FileRequest& request) override;
    std::string chooseFolder(const FolderRequest& request) override;
    std::optional<std::string> inputValue(const InputRequest& request) override;
    void notice(std::string_view text, int timeoutMs) override;
    void clearNotice() override;
    void bell() override;
    void clearTypeahead() override;

    // The notice text on screen, empty when none shows (for tests).
    std::string currentNotice() const;

  private:
    struct Notice;
    std::unique_ptr<Notice> notice_;
};

}  // namespace plat::ui
