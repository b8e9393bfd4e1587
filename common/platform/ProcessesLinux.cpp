// Linux side of the platform layer: /proc for the process list, fork and exec for the start.

#include "common/platform/Processes.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace common {
namespace {

constexpr char kDeletedMark[] = " (deleted)";

bool IsProcessId(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

// Writes an errno value to the pipe and ends the forked process. Only async-signal-safe calls.
[[noreturn]] void ReportAndExit(int fd, int error) {
    while (::write(fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

} // namespace

void BuildProcessList(ProcessList& list) {
    list.clear();
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return;
    }
    const int procFd = ::dirfd(proc);
    char link[sizeof(dirent::d_name) + 8];
    char target[PATH_MAX];
    while (const dirent* entry = ::readdir(proc)) {
        if (!IsProcessId(entry->d_name)) {
            continue;
        }
        // link has room for any directory name and "/exe".
        const std::size_t nameLength = std::strlen(entry->d_name);
        std::memcpy(link, entry->d_name, nameLength);
        std::memcpy(link + nameLength, "/exe", sizeof "/exe");
        const ssize_t length = ::readlinkat(procFd, link, target, sizeof target);
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) {
            continue; // gone, a kernel thread, not ours to read, or a path too long to trust
        }
        qsizetype size = length;
        constexpr qsizetype markSize = sizeof kDeletedMark - 1;
        if (size > markSize && std::memcmp(target + size - markSize, kDeletedMark, markSize) == 0) {
            size -= markSize;
        }
        list.append(QByteArray(target, size));
    }
    ::closedir(proc);
}

bool LaunchProgram(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // The program is found against the current directory, before the new working directory
    // applies, just as the working directory itself is.
    const QString program = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    const QByteArray programName = QFile::encodeName(program);
    const QByteArray workingDirectory = QFile::encodeName(LaunchWorkingDirectory(path));
    char* const argv[] = {const_cast<char*>(programName.constData()), nullptr};

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        // Intermediate process: forks the program and ends at once, so that the program is
        // nobody's child here and outlives whoever started it.
        ::close(pipeFds[0]);
        const pid_t program = ::fork();
        if (program < 0) {
            ReportAndExit(pipeFds[1], errno);
        }
        if (program > 0) {
            ::_exit(0);
        }
        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        // None of the starter's open files goes over to the program.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        if (!workingDirectory.isEmpty() && ::chdir(workingDirectory.constData()) != 0) {
            ReportAndExit(pipeFds[1], errno);
        }
        ::execve(programName.constData(), argv, environ);
        ReportAndExit(pipeFds[1], errno);
    }
    ::close(pipeFds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(pipeFds[0]);
    // Nothing comes through the pipe when exec succeeded: it closed on exec.
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace common
