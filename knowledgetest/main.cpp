// The knowledge test: reads mc.ini beside its program file and runs one test in its window.

#include "common/core/ConfigFile.h"
#include "common/core/QtTranslations.h"
#include "common/web/PageControl.h"
#include "knowledgetest/core/PipeRecorder.h"
#include "knowledgetest/windows/TForm1.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    // No Qt::AA_ShareOpenGLContexts here, unlike the shell and the page reader: under X11 it makes
    // the application set up OpenGL at its start, which a test without figures never needs. The
    // page control's engine module shares the context when it loads with the first figure.
    QApplication app(argc, argv);
    common::InstallQtTranslations(app);
    // The application name, not the display name: X11 would add that to the window caption.
    QApplication::setApplicationName(u"Тест"_s);
    // The recorder beside the program alone opens the test's files (under an account of its own
    // in a protected install); the window has the student's rights only.
    // It starts before the window is built, the longest part of the test's start beside it; the
    // window then waits for its greeting where it made the recorder before (and shows an error
    // starting it there).
    using knowledgetest::PipeRecorder;
    const QString recorder = common::OwnFolder() + u"testrecorder"_s;
    auto early = std::make_unique<PipeRecorder>(recorder, QStringList(), knowledgetest::PipeTimes{},
                                                PipeRecorder::Greeting::Later);
    knowledgetest::TForm1 window(
        common::OwnFolder(), common::CreateWebPageControl, nullptr,
        [&early, recorder](knowledgetest::TestFiles&, const knowledgetest::RunSettings&) {
            std::unique_ptr<PipeRecorder> started =
                early ? std::move(early) : std::make_unique<PipeRecorder>(recorder, QStringList());
            started->AwaitGreeting();
            return started;
        });
    window.show();
    return QApplication::exec();
}
