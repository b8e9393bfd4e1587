// The page reader's tick: IsProgramRunning over this machine's processes, against the floor of
// a bare loop that only lists /proc and reads each process's program link, and against one run
// of `pgrep -x`. The ratios are printed from the same run.

#include "common/platform/Processes.h"
#include "common/testing/BenchmarkRatios.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A name no process has, so that every tick walks the whole list.
const char kAbsentName[] = "nosuchtestprog"; // pgrep -x matches at most 15 characters

void BM_BareProcFloor(benchmark::State& state) {
    char link[sizeof(dirent::d_name) + 8];
    char target[PATH_MAX];
    std::size_t processes = 0;
    for (auto _ : state) {
        processes = 0;
        DIR* proc = ::opendir("/proc");
        const int fd = ::dirfd(proc);
        while (const dirent* entry = ::readdir(proc)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
                continue;
            }
            std::snprintf(link, sizeof link, "%s/exe", entry->d_name);
            const ssize_t length = ::readlinkat(fd, link, target, sizeof target);
            benchmark::DoNotOptimize(length);
            processes += length > 0;
        }
        ::closedir(proc);
    }
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(BM_BareProcFloor)->Unit(benchmark::kMicrosecond);

void BM_IsProgramRunning(benchmark::State& state) {
    const QString name = QString::fromLatin1(kAbsentName);
    for (auto _ : state) {
        benchmark::DoNotOptimize(common::IsProgramRunning(name));
    }
}
BENCHMARK(BM_IsProgramRunning)->Unit(benchmark::kMicrosecond);

void BM_PgrepRun(benchmark::State& state) {
    char program[] = "/usr/bin/pgrep";
    char exact[] = "-x";
    char name[sizeof kAbsentName];
    std::copy(std::begin(kAbsentName), std::end(kAbsentName), name);
    char* const argv[] = {program, exact, name, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("pgrep cannot be started");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        benchmark::DoNotOptimize(status);
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_PgrepRun)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    common::testing::RatioReporter t;
    benchmark::RunSpecifiedBenchmarks(&t);
    if (t.has("BM_BareProcFloor") && t.has("BM_IsProgramRunning")) {
        const double tick = t.nanoseconds("BM_IsProgramRunning");
        common::testing::PrintGoal("page reader tick against a bare /proc scan",
                                   tick / t.nanoseconds("BM_BareProcFloor"), 1.2);
        if (t.has("BM_PgrepRun")) {
            std::printf("tick / one pgrep -x run: %.3f\n", tick / t.nanoseconds("BM_PgrepRun"));
        }
    }
    benchmark::Shutdown();
    return 0;
}
