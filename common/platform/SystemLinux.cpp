#include "common/platform/System.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

// The real and effective group become group, the saved one other, so that the right can be taken
// back. Both real and effective: file code also asks access(), which looks at the real group.
void SetGroup(gid_t group, gid_t other) {
    if (::setresgid(group, group, other) != 0 || ::getegid() != group || ::getgid() != group) {
        std::fputs("не удается сменить действующую группу процесса\n", stderr);
        std::_Exit(3);
    }
}

} // namespace

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

GroupRight::GroupRight() : real_(::getgid()), granted_(::getegid()) {
    if (granted()) {
        SetGroup(real_, granted_);
    }
}

void GroupRight::Raise() {
    if (granted()) {
        SetGroup(granted_, real_);
    }
}

void GroupRight::Lower() {
    if (granted()) {
        SetGroup(real_, granted_);
    }
}

void ReplaceEnvironment(const char* lang) {
    ::clearenv();
    ::setenv("LANG", lang, 1);
}

void ShutDownSocket(int descriptor) {
    if (descriptor >= 0) {
        ::shutdown(descriptor, SHUT_RDWR);
    }
}

void IgnoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool WriteStandardOutput(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done,
                                  static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

bool ReadStandardInputLine(QByteArray& line, qsizetype maxLength) {
    line.clear();
    char ch = 0;
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, &ch, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        if (ch == '\n') {
            return true;
        }
        if (line.size() <= maxLength) {
            line += ch;
        }
    }
}

bool OnlyRootWrites(const QString& name) {
    struct stat info {};
    return ::stat(QFile::encodeName(name).constData(), &info) == 0 && info.st_uid == 0 &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace common
