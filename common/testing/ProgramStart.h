#pragma once

// What the start benchmarks share: starting a program as a user would (its own folder as the
// working directory, its output discarded) with a probe preloaded that ends it at the moment the
// benchmark measures to, and reading what the probe reported.
//
// The probe (an LD_PRELOAD module) writes one line of numbers to the file named by
// COURSE_START_REPORT: first the monotonic clock in nanoseconds at that moment, then whatever
// else it measured. The program runs in a process group of its own, which is ended once the
// program has: children it left (a recorder, the browser engine's helpers) never outlive one start
// nor meet the next.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace common::testing {

inline long long MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct ProgramStart {
    std::string file;
    std::vector<std::string> arguments;
    std::string folder;                   // its working directory
    std::vector<std::string> environment; // NAME=value added to the benchmark's own
};

struct StartReport {
    bool ok = false;
    double seconds = 0;                 // from the spawn to the moment the probe reported
    double peakKilobytes = 0;           // the program's own peak resident size
    std::vector<long long> probeValues; // the probe's numbers after its clock
};

// A file for the probe's report in a fresh temporary folder (removed by RemoveReportFile).
inline std::string MakeReportFile(const char* prefix) {
    std::string folder = std::string("/tmp/") + prefix + "-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return {};
    }
    return folder + "/report";
}

inline void RemoveReportFile(const std::string& report) {
    std::remove(report.c_str());
    ::rmdir(report.substr(0, report.rfind('/')).c_str());
}

// Starts the program once with the probe, waits until it has ended, ends what it left behind.
inline StartReport StartWithProbe(const ProgramStart& program, const std::string& probe,
                                  const std::string& report) {
    std::remove(report.c_str());
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        variables.emplace_back(*e);
    }
    variables.push_back("LD_PRELOAD=" + probe);
    variables.push_back("COURSE_START_REPORT=" + report);
    variables.insert(variables.end(), program.environment.begin(), program.environment.end());
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> words{program.file};
    words.insert(words.end(), program.arguments.begin(), program.arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, program.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    StartReport result;
    pid_t pid = 0;
    const long long started = MonotonicNanoseconds();
    const int spawned =
        posix_spawn(&pid, program.file.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return result;
    }
    int status = 0;
    rusage usage{};
    const bool waited = ::wait4(pid, &status, 0, &usage) == pid;
    // What the program left: a moment to end by themselves (a recorder closes its tables), then
    // they are ended.
    for (int tries = 0; tries < 200 && ::kill(-pid, 0) == 0; ++tries) {
        ::usleep(10000);
    }
    ::kill(-pid, SIGKILL);
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return result;
    }
    std::ifstream in(report);
    long long reportedAt = 0;
    if (!(in >> reportedAt)) {
        return result;
    }
    for (long long value = 0; in >> value;) {
        result.probeValues.push_back(value);
    }
    result.ok = true;
    result.seconds = static_cast<double>(reportedAt - started) / 1e9;
    result.peakKilobytes = static_cast<double>(usage.ru_maxrss);
    return result;
}

} // namespace common::testing
