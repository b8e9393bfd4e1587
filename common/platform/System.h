#pragma once

// The platform layer's small questions about the running process, and the few things a
// set-user-ID helper (the test's recorder) asks of the system: who started it, the switch to its
// own account, a clean environment and its standard streams as a pipe.

#include <QByteArray>
#include <QString>

namespace common {

// Whether the process runs with the super-user's rights (effective user 0).
bool RunsAsRoot();

// Who started the process, taken before it gives up its caller's IDs: the login name of its real
// user (the number when the user has no name) and the computer's name (its host name).
QString InvokingAccount();
QString ComputerName();

// Sets the process's file-mode creation mask, so that what it makes does not depend on the mask
// its caller chose.
void SetFileModeMask(unsigned mask);

// Whether the program file gave the process a user or group other than its caller's (a
// set-user-ID or set-group-ID program started by another account).
bool RunsWithProgramRights();

// Makes the program's account the process's only one: real, effective and saved group and user
// IDs all become the effective ones, and the caller's supplementary groups are dropped where the
// process may (root only). The caller then shares no ID with the process and can neither signal
// nor trace it; with program rights the process is also made not dumpable (no core file, no
// reading of its memory). Where the effective IDs are the real ones nothing changes. A switch
// that does not take effect as meant leaves no safe way on: the process ends at once (exit
// status 3) with a message on its standard error.
void TakeProgramAccount();
// Drops the whole environment that the caller gave and sets LANG to lang.
void ReplaceEnvironment(const char* lang);

// A write to a closed pipe fails instead of ending the process.
void IgnoreBrokenPipe();

// Writes every byte to the standard output; false when the pipe is closed or broken.
bool WriteStandardOutput(const QByteArray& bytes);

// The next line of the standard input without its "\n", or false at its end (a last line
// without "\n" is no line). A line longer than maxLength is read to its end and handed on cut.
bool ReadStandardInputLine(QByteArray& line, qsizetype maxLength);

// Ends both directions of a connected socket at once: a call blocked reading or writing it in
// another thread returns with an error. Nothing for a descriptor that is no socket.
void ShutDownSocket(int descriptor);

// Whether the file or folder exists, is owned by root and no one else may change what it holds:
// writable by no one else, or, for a folder, writable besides root only by the process's own
// group and sticky (that group may add files of its own there but never replace root's).
bool OnlyRootWrites(const QString& name);

} // namespace common
