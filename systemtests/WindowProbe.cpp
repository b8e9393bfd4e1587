// A probe preloaded (LD_PRELOAD) into a program of the package by the hostile-folder tests. It
// changes nothing in the program: once the application object exists it starts a timer on the
// program's own event loop that, every 200 ms, appends to the file COURSE_PROBE_FILE
//   tick N                         (the event loop is alive)
//   window CLASS NAME TITLE        (when the set of visible top-level windows changes)
//   message TEXT                   (a message box, which the probe then closes with its OK)
//   value NAME TEXT                (the text of a named control, on a "value NAME" step)
// and runs the steps of COURSE_PROBE_SCRIPT, one a tick once a main window is shown (a click waits
// up to ten ticks for its button to be shown and enabled), separated by
// "|": "text NAME VALUE" (types into an edit), "index NAME N" (picks item N of a combo box),
// "click NAME" (presses a button), "value NAME", "filled NAME" (its value once it shows a text,
// waiting up to 30 s for it), "wait" (one tick). A line "done" follows the last step.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

QFile* g_log = nullptr;
QStringList g_steps;
qsizetype g_nextStep = 0;
long g_tick = 0;
QString g_windows;
bool g_inTick = false;

void Log(const QString& line) {
    QString flat = line;
    flat.replace(u'\n', u' ');
    g_log->write(flat.toUtf8() + '\n');
    g_log->flush();
}

// The control of that name; secondary windows reuse names ("Button1"), so a shown one wins.
QWidget* FindNamed(const QString& name) {
    QWidget* hidden = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<QWidget*> candidates = top->findChildren<QWidget*>(name);
        if (top->objectName() == name) {
            candidates.prepend(top);
        }
        for (QWidget* w : candidates) {
            if (w->isVisible()) {
                return w;
            }
            hidden = hidden != nullptr ? hidden : w;
        }
    }
    return hidden;
}

QString TextOf(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text();
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        return memo->toPlainText();
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        return combo->currentText();
    }
    return w->windowTitle();
}

// Ticks a step waits for its control to be shown and enabled, as a user would.
constexpr int kPatienceTicks = 10;
// Ticks a "filled" step waits for its control to show a text: what the window fills in from the
// recorder's reply arrives when the recorder has read its files, later on a loaded machine.
constexpr int kFillPatienceTicks = 150;
int g_waited = 0;

// Runs the step; false when it should be tried again at the next tick.
bool RunStep(const QString& step) {
    const QString verb = step.section(u' ', 0, 0);
    const QString name = step.section(u' ', 1, 1);
    const QString rest = step.section(u' ', 2);
    if (verb == u"wait") {
        return true;
    }
    QWidget* w = FindNamed(name);
    const bool usable = w != nullptr && w->isVisible() && w->isEnabled();
    if (!usable && verb == u"click" && g_waited < kPatienceTicks) {
        ++g_waited;
        return false;
    }
    if (verb == u"filled" && (w == nullptr || TextOf(w).isEmpty()) &&
        g_waited < kFillPatienceTicks) {
        ++g_waited;
        return false;
    }
    g_waited = 0;
    if (w == nullptr) {
        Log(QStringLiteral("missing ") + name);
        return true;
    }
    if (verb == u"value" || verb == u"filled") {
        Log(QStringLiteral("value ") + name + u' ' + TextOf(w));
    } else if (verb == u"text") {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(rest);
        }
    } else if (verb == u"index") {
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setCurrentIndex(rest.toInt());
        }
    } else if (verb == u"click") {
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button != nullptr && button->isEnabled() && button->isVisible()) {
            // Pressed from the event loop, not inside this timer's handler: a message box that
            // the press opens runs a nested loop in which the ticks go on, see it and close it.
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        } else {
            Log(QStringLiteral("disabled ") + name +
                (button == nullptr      ? QStringLiteral(" (no button)")
                 : !button->isEnabled() ? QStringLiteral(" (disabled)")
                                        : QStringLiteral(" (hidden)")));
        }
    }
    return true;
}

void Tick() {
    Log(QStringLiteral("tick ") + QString::number(++g_tick));
    QStringList windows;
    bool mainShown = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) {
            continue;
        }
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            Log(QStringLiteral("message ") + box->text());
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
            continue;
        }
        mainShown = true;
        windows << QString::fromLatin1(top->metaObject()->className()) + u' ' + top->objectName() +
                       u' ' + top->windowTitle();
    }
    const QString joined = windows.join(u'\n');
    if (joined != g_windows) {
        g_windows = joined;
        for (const QString& w : windows) {
            Log(QStringLiteral("window ") + w);
        }
    }
    // A click may run a nested event loop (a message box); the ticks inside it only report.
    if (g_inTick || !mainShown || g_nextStep > g_steps.size()) {
        return;
    }
    g_inTick = true;
    if (g_nextStep < g_steps.size()) {
        if (RunStep(g_steps[g_nextStep])) {
            ++g_nextStep;
        }
    } else {
        ++g_nextStep;
        Log(QStringLiteral("done"));
    }
    g_inTick = false;
}

// Runs inside the application object's constructor: the probe decides at its first tick, when
// the object is complete, whether this is a widgets program to watch.
void StartProbe() {
    const QByteArray file = qgetenv("COURSE_PROBE_FILE");
    if (file.isEmpty()) {
        return;
    }
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, file] {
        if (g_log == nullptr) {
            if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
                timer->stop(); // not a widgets program (a helper process): nothing to watch
                return;
            }
            g_log = new QFile(QString::fromLocal8Bit(file));
            if (!g_log->open(QIODevice::WriteOnly | QIODevice::Append)) {
                timer->stop();
                return;
            }
            const QString script = QString::fromUtf8(qgetenv("COURSE_PROBE_SCRIPT"));
            g_steps = script.isEmpty() ? QStringList() : script.split(u'|');
        }
        Tick();
    });
    timer->start(200);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
