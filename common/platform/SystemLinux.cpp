#include "common/platform/System.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

QString RealUserName() {
    const uid_t uid = ::getuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

QString HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(name);
}

bool OnlyRootWrites(const QString& name) {
    struct stat info {};
    return ::stat(QFile::encodeName(name).constData(), &info) == 0 && info.st_uid == 0 &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace common
