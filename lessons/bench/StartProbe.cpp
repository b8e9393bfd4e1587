// Preloaded (LD_PRELOAD) into a program by the lesson start benchmark. At the first expose of a
// top-level window it writes the monotonic clock in nanoseconds to the file named by
// COURSE_START_REPORT and ends the process at once, so that the program's start up to its first
// shown window is all that is measured (its peak memory is read by the benchmark from the exit).

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class FirstExpose final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isTopLevel() && window->isExposed()) {
                Report();
            }
        }
        return false;
    }

private:
    static void Report() {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (const char* file = std::getenv("COURSE_START_REPORT")) {
            if (FILE* out = std::fopen(file, "w")) {
                std::fprintf(out, "%lld\n",
                             static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fclose(out);
            }
        }
        std::_Exit(0);
    }
};

void InstallProbe() {
    QCoreApplication::instance()->installEventFilter(new FirstExpose(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
