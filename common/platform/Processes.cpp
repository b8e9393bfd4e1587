/*
 * Looks for a running program by file name and hands out the process-wide watcher and launcher.
 * Each search takes a fresh process list and stops at the first match.
 */
#include "common/platform/Processes.h"

#include <QFile>

namespace common {
namespace {

char FoldLatin(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

class SystemWatcher final : public ProcessWatcher {
public:
    // The qualified name reaches the free function; unqualified, the method would call itself
    // without end.
    bool IsProgramRunning(const QString& name) override { return common::IsProgramRunning(name); }
};

class SystemLauncher final : public ProgramLauncher {
public:
    bool LaunchProgram(const QString& path) override { return common::LaunchProgram(path); }
};

} // namespace

bool ProgramFileNameMatches(QByteArrayView path, QByteArrayView name) {
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and keeps the whole path.
    const QByteArrayView fileName = path.sliced(path.lastIndexOf('/') + 1);
    if (fileName.size() != name.size()) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (FoldLatin(fileName[i]) != FoldLatin(name[i])) {
            return false;
        }
    }
    return true;
}

bool IsProgramRunning(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    const QByteArray encoded = QFile::encodeName(name);
    ProcessList list;
    BuildProcessList(list);
    for (const QByteArray& path : list) {
        if (ProgramFileNameMatches(path, encoded)) {
            return true;
        }
    }
    return false;
}

QString LaunchWorkingDirectory(const QString& path) {
    // "/opt/app/run" gives "/opt/app/"; "run" gives left(0), the empty text.
    return path.left(path.lastIndexOf(u'/') + 1);
}

ProcessWatcher& SystemProcessWatcher() {
    static SystemWatcher watcher;
    return watcher;
}

ProgramLauncher& SystemProgramLauncher() {
    static SystemLauncher launcher;
    return launcher;
}

} // namespace common
