// Preloaded (LD_PRELOAD) into the test program and into its anchors by the test start benchmark.
// It ends the process at the moment its first question is on screen and writes to the file named
// by COURSE_START_REPORT one line: the monotonic clock in nanoseconds at that moment, then, in kB,
// what the process and all its descendants (the recorder, the browser engine's processes) hold in
// memory at that moment: their resident set with each page of a file counted once (a library the
// processes share counts once, whatever other programs on the machine map it), their summed
// proportional set size and their summed resident size; then the number of processes.
//
// COURSE_START_SHOWN says what counts as the question on screen:
//   text  the first paint of the question text (the QLabel "Label2" with a text) has reached the
//         window;
//   page  the first paint of a page view (QWebEngineView) whose picture is not one plain colour
//         (an empty or still loading page is) has reached the window.
// The moment is taken once the paint's event has been handled, that is once the window's backing
// store has been flushed with it.

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

long long Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The parent of every process now listed in /proc.
std::map<long, long> Parents() {
    std::map<long, long> parents;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return parents;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (comm) state ppid ...: the command may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        parents[pid] = parent;
    }
    ::closedir(proc);
    return parents;
}

// The value of one "Name:   N kB" line of /proc/PID/smaps_rollup.
long long RollupKilobytes(long pid, const char* name) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    const std::size_t length = std::strlen(name);
    while (std::getline(rollup, line)) {
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':') {
            return std::atoll(line.c_str() + length + 1);
        }
    }
    return 0;
}

// The pages of the processes' files by (file, offset) and the largest resident part of them any
// process has; anonymous memory is each process's own.
struct TreeResident {
    std::map<std::string, long long> filePages;
    long long anonymous = 0;

    void add(long pid) {
        std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
        std::string line;
        std::string mapping;
        long long rss = 0;
        const auto close = [&] {
            if (!mapping.empty()) {
                long long& kept = filePages[mapping];
                kept = std::max(kept, rss);
            }
        };
        while (std::getline(smaps, line)) {
            const auto colon = line.find(':');
            const bool header = colon == std::string::npos || line.find(' ') < colon;
            if (header) {
                close();
                // address perms offset device inode [path]
                std::istringstream fields(line);
                std::string address, perms, offset, device, inode, path;
                fields >> address >> perms >> offset >> device >> inode >> path;
                mapping =
                    (inode != "0" && !path.empty()) ? device + ':' + inode + '@' + offset : "";
                rss = 0;
            } else if (line.compare(0, 4, "Rss:") == 0) {
                rss += std::atoll(line.c_str() + 4);
            } else if (line.compare(0, 10, "Anonymous:") == 0) {
                const long long own = std::atoll(line.c_str() + 10);
                anonymous += own;
                rss -= own; // a file page written to (relocated data) is the process's own
            }
        }
        close();
    }

    long long kilobytes() const {
        long long total = anonymous;
        for (const auto& [mapping, rss] : filePages) {
            total += rss;
        }
        return total;
    }
};

void Report(long long shownAt) {
    const std::map<long, long> parents = Parents();
    std::vector<long> tree{static_cast<long>(::getpid())};
    for (std::size_t k = 0; k < tree.size(); ++k) {
        for (const auto& [pid, parent] : parents) {
            if (parent == tree[k]) {
                tree.push_back(pid);
            }
        }
    }
    long long pss = 0;
    long long rss = 0;
    TreeResident resident;
    for (const long pid : tree) {
        pss += RollupKilobytes(pid, "Pss");
        rss += RollupKilobytes(pid, "Rss");
        resident.add(pid);
    }
    if (const char* file = std::getenv("COURSE_START_REPORT")) {
        if (FILE* out = std::fopen(file, "w")) {
            std::fprintf(out, "%lld %lld %lld %lld %zu\n", shownAt, resident.kilobytes(), pss, rss,
                         tree.size());
            std::fclose(out);
        }
    }
    std::_Exit(0);
}

bool IsPlainColour(const QImage& image) {
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        return true;
    }
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] != first) {
                return false;
            }
        }
    }
    return true;
}

QWidget* PageViewOf(QObject* object) {
    for (QObject* o = object; o != nullptr; o = o->parent()) {
        if (o->inherits("QWebEngineView")) {
            return qobject_cast<QWidget*>(o);
        }
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
            break;
        }
    }
    return nullptr;
}

class QuestionShown final : public QObject {
public:
    explicit QuestionShown(QObject* parent)
        : QObject(parent), waitForPage_(qEnvironmentVariable("COURSE_START_SHOWN") == u"page") {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || checkPending_ || !watched->isWidgetType()) {
            return false;
        }
        if (waitForPage_) {
            QWidget* view = PageViewOf(watched);
            if (view != nullptr && view->isVisible()) {
                checkPending_ = true;
                // After this paint and the flush that follows it: is a page's picture on screen?
                QTimer::singleShot(0, this, [this, view] {
                    const long long paintedAt = Now();
                    checkPending_ = false;
                    if (!IsPlainColour(view->grab().toImage())) {
                        Report(paintedAt);
                    }
                });
            }
        } else if (watched->objectName() == u"Label2") {
            const auto* label = qobject_cast<QLabel*>(watched);
            if (label != nullptr && !label->text().isEmpty()) {
                checkPending_ = true;
                QTimer::singleShot(0, this, [] { Report(Now()); });
            }
        }
        return false;
    }

private:
    bool waitForPage_;
    bool checkPending_ = false;
};

void InstallProbe() {
    QCoreApplication::instance()->installEventFilter(
        new QuestionShown(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
