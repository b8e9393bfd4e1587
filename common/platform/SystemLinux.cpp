#include "common/platform/System.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace common {
namespace {

[[noreturn]] void SwitchFailed() {
    std::fputs("testrecorder: не удается перейти на учетную запись программы; тест не "
               "записывается\n",
               stderr);
    std::_Exit(3);
}

} // namespace

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

QString InvokingAccount() {
    const uid_t real = ::getuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(real, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0') {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(real);
}

QString ComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(name);
}

void SetFileModeMask(unsigned mask) {
    ::umask(static_cast<mode_t>(mask & 0777));
}

bool RunsWithProgramRights() {
    return ::geteuid() != ::getuid() || ::getegid() != ::getgid();
}

void TakeProgramAccount() {
    const bool programRights = RunsWithProgramRights();
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    // Only a process with the right to do so may drop its groups; one without keeps the caller's
    // supplementary groups, which give the caller no power over it.
    if (::setgroups(0, nullptr) != 0 && errno != EPERM) {
        SwitchFailed();
    }
    // The group first: once the user is switched the right to change the group may be gone.
    if (::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0) {
        SwitchFailed();
    }
    uid_t ruid = 0, euid = 0, suid = 0;
    gid_t rgid = 0, egid = 0, sgid = 0;
    if (::getresuid(&ruid, &euid, &suid) != 0 || ::getresgid(&rgid, &egid, &sgid) != 0 ||
        ruid != user || euid != user || suid != user || rgid != group || egid != group ||
        sgid != group) {
        SwitchFailed();
    }
    // The kernel already makes a process that changed its IDs not dumpable unless the machine's
    // suid_dumpable says otherwise; this holds whatever it says.
    if (programRights && ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        SwitchFailed();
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
    if (::stat(QFile::encodeName(name).constData(), &info) != 0 || info.st_uid != 0 ||
        (info.st_mode & S_IWOTH) != 0) {
        return false;
    }
    return (info.st_mode & S_IWGRP) == 0 ||
           (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0 && info.st_gid == ::getegid());
}

} // namespace common
