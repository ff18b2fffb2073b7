// The program's application object: every event it delivers is a recovery
// unit of its own, the last net under the entry points' own units, so an
// error that a window did not take back still goes to gerreur and never
// crosses the event loop.
#pragma once

#include <QApplication>

namespace zd {

// Delivers e to o as app's QApplication::notify does, in a recovery unit
// (RecoveryUnit::entry). True when the event was handled; an event whose
// handler failed counts as handled.
bool notifyInUnit(QApplication& app, QObject* o, QEvent* e);

class Application : public QApplication {
  public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* o, QEvent* e) override { return notifyInUnit(*this, o, e); }
};

}  // namespace zd
