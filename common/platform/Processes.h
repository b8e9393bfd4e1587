#pragma once

// The platform layer: the list of running programs and the start of a program. Every call into
// the operating system for these lives behind this header; ProcessesLinux.cpp is the Linux side,
// another platform adds its own file. Windows talk to the two small interfaces at the bottom,
// so that tests can drive them with fakes.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace common {

using ProcessList = QList<QByteArray>;

// Clears the list and fills it with the program-file path of every running process this process
// may see, in the order the platform reports them. A process that cannot be read is left out.
// Linux: the target of /proc/<pid>/exe, without the " (deleted)" mark of a removed file.
void BuildProcessList(ProcessList& list);

// Whether the file-name part of path (everything after its last "/", or the whole path) equals
// name: the same length and byte for byte equal, the Latin letters a-z counting as A-Z; no other
// letter is folded.
bool ProgramFileNameMatches(QByteArrayView path, QByteArrayView name);

// Whether a running process's program file has the given file name (see ProgramFileNameMatches).
// The name is compared in the file-system encoding; an empty name matches nothing.
bool IsProgramRunning(const QString& name);

// The folder a started program runs in: path up to and including its last "/", or the empty
// text (the caller's own working directory stays) when it has none.
QString LaunchWorkingDirectory(const QString& path);

// Starts the program file path itself, detached, without arguments and without a shell in
// between (blanks and shell characters are part of the file name), in LaunchWorkingDirectory(path).
// A relative path is taken against the current directory. Returns whether the program started.
bool LaunchProgram(const QString& path);

class ProcessWatcher {
public:
    virtual ~ProcessWatcher() = default;
    virtual bool IsProgramRunning(const QString& name) = 0;
};

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool LaunchProgram(const QString& path) = 0;
};

// The real ones, backed by the functions above.
ProcessWatcher& SystemProcessWatcher();
ProgramLauncher& SystemProgramLauncher();

} // namespace common
