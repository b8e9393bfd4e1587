// Every window of every program on a 1024x768 screen, at the scale given on the command line
// (1 or 1.25, as Qt's QT_SCALE_FACTOR): the window with its frame lies on the screen, and no
// shown control is cut off (it lies inside the window, or inside a scroll area that lets the
// student reach it). Prints the table of sizes.
//
// Usage: window_size_tests SCALE [Qt Test options]

#include "common/platform/Processes.h"
#include "common/web/PageControl.h"
#include "common/widgets/ErrorBox.h"
#include "knowledgetest/windows/TForm1.h"
#include "lessons/registry/LessonRegistry.h"
#include "pagereader/ReaderWindow.h"
#include "shell/ShellWindow.h"
#include "systemtests/LessonWindows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a window manager adds around a window at the least: a title bar and thin borders.
constexpr int kTitleBar = 30;
constexpr int kBorder = 4;

struct NoWatcher : common::ProcessWatcher {
    bool IsProgramRunning(const QString&) override { return false; }
};
struct NoLauncher : common::ProgramLauncher {
    bool LaunchProgram(const QString&) override { return true; }
};

// A copy of a lesson's demo folder (dano.dat, images/) as the working directory.
void EnterDemoCopy(QTemporaryDir& work, const QString& demo) {
    const QDir from(demo);
    QFile::copy(from.filePath(u"dano.dat"_s), work.filePath(u"dano.dat"_s));
    QDir().mkpath(work.filePath(u"images"_s));
    for (const QString& name :
         QDir(from.filePath(u"images"_s)).entryList({u"*.bmp"_s}, QDir::Files)) {
        QFile::copy(from.filePath(u"images/"_s + name), work.filePath(u"images/"_s + name));
    }
    QDir::setCurrent(work.path());
}

// Starts a lesson's run and walks to the problem with the most controls.
void StartOn(QWidget* form, int problem) {
    form->findChild<QPushButton*>(u"Button1"_s)->click();
    for (int p = 1; p < problem; ++p) {
        form->findChild<QPushButton*>(u"Button4"_s)->click();
    }
}

// Whether the widget lies inside the content of a scroll area below `window`: such a control is
// reached by scrolling.
bool Scrollable(QWidget* widget, QWidget* window) {
    for (QWidget* w = widget->parentWidget(); w != nullptr && w != window; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            if (widget != area->viewport() && area->isAncestorOf(widget)) {
                return true;
            }
        }
    }
    return false;
}

// The reasons why the window does not fit; empty when it fits.
QStringList Faults(QWidget* window) {
    QStringList faults;
    const QRect screen = window->screen()->availableGeometry();
    // A maximized window gets the size the screen leaves it, frame included.
    const QSize outer = window->isMaximized()
                            ? window->size()
                            : window->size() + QSize(2 * kBorder, kTitleBar + kBorder);
    if (outer.width() > screen.width() || outer.height() > screen.height()) {
        faults << u"%1x%2 with its frame on a %3x%4 screen"_s.arg(outer.width())
                      .arg(outer.height())
                      .arg(screen.width())
                      .arg(screen.height());
    }
    if (window->layout() != nullptr) {
        const QSize needed = window->layout()->minimumSize();
        if (needed.width() > window->width() || needed.height() > window->height()) {
            faults << u"its layout needs %1x%2"_s.arg(needed.width()).arg(needed.height());
        }
    }
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->window() != window || Scrollable(child, window)) {
            continue;
        }
        const QRect place(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!window->rect().contains(place)) {
            faults << child->objectName() + u" cut off"_s;
        }
    }
    return faults;
}

QString Table;

} // namespace

class WindowSizeTest : public QObject {
    Q_OBJECT
    std::vector<std::unique_ptr<QWidget>> owned_;

    void check(const QString& program, const QList<QWidget*>& windows) {
        QStringList all;
        for (QWidget* window : windows) {
            if (!window->isVisible()) {
                window->show();
            }
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTest::qWait(50);
            const QStringList faults = Faults(window);
            Table += u"%1 %2 %3x%4 %5\n"_s.arg(program, -14)
                         .arg(window->objectName(), -8)
                         .arg(window->width())
                         .arg(window->height())
                         .arg(faults.isEmpty() ? u"fits"_s : faults.join(u"; "_s));
            if (!faults.isEmpty()) {
                all << program + u" "_s + window->objectName() + u": "_s + faults.join(u"; "_s);
            }
        }
        QVERIFY2(all.isEmpty(), qPrintable(all.join(u"\n"_s)));
    }

private slots:
    void cleanup() {
        owned_.clear();
        QDir::setCurrent(QDir::tempPath());
    }
    void cleanupTestCase() { qInfo().noquote() << "\n" << Table; }

    // Every program of every lesson of the registry, in its lesson's demo folder.
    void lessonPrograms_data() {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("program");
        for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
            for (const std::string_view program : lesson->programs) {
                QTest::newRow(std::string(program).c_str())
                    << QString::fromUtf8(lesson->name.data(),
                                         static_cast<qsizetype>(lesson->name.size()))
                    << QString::fromUtf8(program.data(), static_cast<qsizetype>(program.size()));
            }
        }
    }
    void lessonPrograms() {
        QFETCH(QString, lesson);
        QFETCH(QString, program);
        const auto* row = systemtests::FindLessonWindowRow(program.toStdString());
        QVERIFY2(row != nullptr,
                 qPrintable(program + u" has no row in systemtests/LessonWindows.h"_s));
        const lessons::LessonDescriptor* descriptor = lessons::FindLesson(lesson.toStdString());
        QTemporaryDir work;
        EnterDemoCopy(work, QStringLiteral(COURSE_BINARY_DIR "/") + lesson);
        auto* form = row->make().release();
        owned_.emplace_back(form);
        form->showMaximized();
        StartOn(form, 3);
        QList<QWidget*> windows{form, form->form(2)};
        for (int n = 4; n < 4 + descriptor->problems; ++n) {
            windows << form->form(n);
        }
        for (const systemtests::OtherLessonWindow& other : row->others) {
            windows << other.of(*form);
        }
        check(program, windows);
    }

    void shell() {
        static NoLauncher launcher;
        QTemporaryDir dir;
        auto* form = new shell::TForm1(shell::Environment{dir.path() + u'/', &launcher});
        owned_.emplace_back(form);
        check(u"shell"_s, {form});
    }

    void test() {
        // Without mc.ini the test asks nothing; its error box goes to the sink, not the screen.
        common::setMessageSink([](const common::Message&) {});
        QTemporaryDir dir;
        auto* form = new knowledgetest::TForm1(dir.path() + u'/');
        owned_.emplace_back(form);
        check(u"test"_s, {form});
        common::setMessageSink({});
    }

    void pagereader() {
        static NoWatcher watcher;
        QTemporaryDir dir;
        auto* form = new pagereader::TForm1(pagereader::Environment{dir.path() + u'/', &watcher});
        owned_.emplace_back(form);
        check(u"pagereader"_s, {form});
    }
};

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    // The screen of the classroom's smallest computer, scaled as its settings say.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" CLASSROOM_SCREEN);
    qputenv("QT_SCALE_FACTOR", argv[1]);
    common::PrepareWebEngine();
    int qtArgc = argc - 1;
    std::vector<char*> qtArgv{argv[0]};
    for (int i = 2; i < argc; ++i) {
        qtArgv.push_back(argv[i]);
    }
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    Table = u"scale %1, screen %2x%3 (logical)\n"_s.arg(QString::fromLocal8Bit(argv[1]))
                .arg(app.primaryScreen()->geometry().width())
                .arg(app.primaryScreen()->geometry().height());
    WindowSizeTest test;
    return QTest::qExec(&test, qtArgc, qtArgv.data());
}

#include "WindowSizeTest.moc"
