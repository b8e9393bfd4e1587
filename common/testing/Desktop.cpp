#include "common/testing/Desktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace common::testing {
namespace {

// Runs the tool and returns what it printed; *ok tells whether it ran and succeeded.
QString Run(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(20000);
    *ok = done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<quint64> WindowIds(const QString& text) {
    QList<quint64> ids;
    static const QRegularExpression id(u"0x[0-9a-fA-F]+"_s);
    for (auto match = id.globalMatch(text); match.hasNext();) {
        ids << match.next().captured().mid(2).toULongLong(nullptr, 16);
    }
    return ids;
}

} // namespace

QString DesktopProblem() {
    if (qEnvironmentVariableIsEmpty("COURSE_DESKTOP_SESSION")) {
        return u"not started by common/testing/desktop-session.sh (no window manager)"_s;
    }
    if (QGuiApplication::platformName() != u"xcb") {
        return u"Qt draws on \"%1\", not on the X server"_s.arg(QGuiApplication::platformName());
    }
    bool ok = false;
    const QList<quint64> check =
        WindowIds(Run(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}, &ok));
    if (!ok || check.isEmpty()) {
        return u"no window manager on the display (_NET_SUPPORTING_WM_CHECK unset)"_s;
    }
    const QString name =
        Run(u"xprop"_s, {u"-id"_s, u"0x"_s + QString::number(check.front(), 16), u"_NET_WM_NAME"_s},
            &ok);
    if (!ok || !name.contains(u"\"Openbox\""_s)) {
        return u"the window manager is not openbox: "_s + name.trimmed();
    }
    return {};
}

bool PressKeys(const QStringList& keys) {
    for (const QString& key : keys) {
        bool ok = false;
        Run(u"xdotool"_s, QStringList{u"key"_s, key}, &ok);
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool ClickAt(QPoint screenPoint) {
    bool ok = false;
    Run(u"xdotool"_s,
        {u"mousemove"_s, QString::number(screenPoint.x()), QString::number(screenPoint.y()),
         u"click"_s, u"1"_s},
        &ok);
    return ok;
}

QList<quint64> StackingOrder() {
    bool ok = false;
    const QString text = Run(u"xprop"_s, {u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s}, &ok);
    return ok ? WindowIds(text.section(u'#', 1)) : QList<quint64>{};
}

quint64 TransientFor(quint64 window) {
    bool ok = false;
    const QString text = Run(
        u"xprop"_s, {u"-id"_s, u"0x"_s + QString::number(window, 16), u"WM_TRANSIENT_FOR"_s}, &ok);
    const QList<quint64> ids = WindowIds(text.section(u'#', 1));
    return ok && !ids.isEmpty() ? ids.front() : 0;
}

} // namespace common::testing
