// The layout editor of the report engine: opens one layout file, lets the
// user change it and saves it when asked. One interface, so that a host may
// bring its own editor and the tests a scripted one.
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace plat::report {

class LayoutDesigner {
  public:
    virtual ~LayoutDesigner() = default;
    // Modal: returns when the user closes the editor. frame: the window to
    // edit inside (nullptr: the editor's own window); maximised: the
    // editor's own window opens maximised.
    virtual void edit(const std::string& hostPath, QWidget* frame, bool maximised) = 0;
};

// The installed editor; without one, a plain editor of the layout text that
// saves only a layout the engine can read (written whole, then renamed).
LayoutDesigner& layoutDesigner();
// Installs impl (nullptr: back to the default) and returns the previous one.
std::shared_ptr<LayoutDesigner> setLayoutDesigner(std::shared_ptr<LayoutDesigner> impl);

}  // namespace plat::report
