#pragma once

// The application object a command needs for drawing (the report's charts are graphics widgets,
// the variant cards' PDF engine needs fonts). A command-line run has none and needs no screen, so
// it gets one on the offscreen platform; a run inside a program or a test that has one uses it.

#include <QCoreApplication>
#include <memory>

namespace courseadmin {

// Application is QGuiApplication or QApplication; nullptr when an application object exists.
template <class Application>
std::unique_ptr<Application> EnsureOffscreenApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "courseadmin";
    static char* argv[] = {name, nullptr};
    return std::make_unique<Application>(argc, argv);
}

} // namespace courseadmin
