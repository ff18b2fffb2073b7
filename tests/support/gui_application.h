// One QGuiApplication for a test executable that renders or reads images
// without windows, made the first time a fixture asks for it and kept to
// the end of the run.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

namespace zdtest {

inline void ensureGuiApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication app(argc, argv);
}

}  // namespace zdtest
