#include "platform/ui/boxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <stdexcept>

#include "platform/ui/qtboxes.h"

namespace plat::ui {

MessageBoxRequest MessageBoxRequest::fromCode(std::string text, int code, std::string title) {
    MessageBoxRequest r;
    r.text = std::move(text);
    r.title = std::move(title);
    const int b = code & 0x0F;
    r.buttons = b <= 5 ? Buttons(b) : Buttons::Ok;
    const int i = code & 0x70;
    r.icon = (i == 16 || i == 32 || i == 48 || i == 64) ? Icon(i) : Icon::None;
    const int d = code & 0x300;
    r.defaultButton = d == 256   ? DefaultButton::Second
                      : d == 512 ? DefaultButton::Third
                                 : DefaultButton::First;
    r.systemModal = (code & 4096) != 0;
    return r;
}

int MessageBoxRequest::code() const {
    return int(buttons) + int(icon) + int(defaultButton) + (systemModal ? 4096 : 0);
}

namespace {

std::shared_ptr<Boxes>& installed() {
    static std::shared_ptr<Boxes> impl;
    return impl;
}

}  // namespace

Boxes& boxes() {
    auto& impl = installed();
    if (!impl) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            throw std::logic_error(
                "plat::ui::boxes(): no implementation installed and no QApplication");
        }
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            throw std::logic_error(
                "plat::ui::boxes(): no implementation installed on the offscreen platform");
        }
        impl = std::make_shared<QtBoxes>();
    }
    return *impl;
}

std::shared_ptr<Boxes> setBoxes(std::shared_ptr<Boxes> impl) {
    auto previous = std::move(installed());
    installed() = std::move(impl);
    return previous;
}

}  // namespace plat::ui
