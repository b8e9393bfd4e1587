#pragma once

// The platform layer's small questions about the running process, and the few things a
// set-group-ID helper (the test's recorder) asks of the system: its group right, a clean
// environment and its standard streams as a pipe.

#include <QByteArray>
#include <QString>

namespace common {

// Whether the process runs with the super-user's rights (effective user 0).
bool RunsAsRoot();

// The group right that a set-group-ID program file gives: taken at construction and lowered at
// once, so that the process runs with the user's own group except between Raise() and Lower().
// The right stays only as the saved group. A right that cannot be switched as meant leaves no
// safe way on: the process ends at once (exit status 3).
class GroupRight {
public:
    GroupRight();

    // Whether the program runs with a group right other than the user's.
    bool granted() const { return granted_ != real_; }

    void Raise();
    void Lower();

private:
    unsigned real_;
    unsigned granted_;
};

// Drops the whole environment that the caller gave and sets LANG to lang.
void ReplaceEnvironment(const char* lang);

// A write to a closed pipe fails instead of ending the process.
void IgnoreBrokenPipe();

// Writes every byte to the standard output; false when the pipe is closed or broken.
bool WriteStandardOutput(const QByteArray& bytes);

// The next line of the standard input without its "\n", or false at its end (a last line
// without "\n" is no line). A line longer than maxLength is read to its end and handed on cut.
bool ReadStandardInputLine(QByteArray& line, qsizetype maxLength);

// The login name of the real user (the account that started the process), or its number when
// the account has no name.
QString RealUserName();

// The computer's name.
QString HostName();

// Whether the file or folder exists, is owned by root and is writable by no one else.
bool OnlyRootWrites(const QString& name);

} // namespace common
