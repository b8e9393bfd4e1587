// Each lesson program's start up to its first shown window, against two minimal Qt Widgets windows
// started the same way (a bare one, and one that shows a label, an edit box and a button): the
// program is started in its demo folder with a probe preloaded that ends it at its first window's
// expose. Time is from the start of the process to that expose; memory is the process's peak
// resident size. The ratios to the windows are printed from the same run; the goal is set against
// the window that shows text.

#include "common/testing/BenchmarkRatios.h"
#include "lessons/registry/LessonRegistry.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Program {
    std::string name;
    std::string file;
    std::string folder; // its working directory
};

// The two anchors, then every program of every registered lesson: lessons/<lesson>/app/<program>,
// started in its demo folder course/<lesson>.
std::vector<Program> Programs() {
    const auto demoFolder = [](std::string_view lesson) {
        return std::string(COURSE_BINARY_DIR) + "/" + std::string(lesson);
    };
    const std::string firstFolder = demoFolder(lessons::Lessons().front()->name);
    std::vector<Program> programs = {
        {"minimal_window", MINIMAL_WINDOW, firstFolder},
        {"text_window", MINIMAL_TEXT_WINDOW, firstFolder},
    };
    for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
        for (const std::string_view program : lesson->programs) {
            programs.push_back({std::string(program),
                                std::string(LESSONS_BINARY_DIR) + "/" + std::string(lesson->name) +
                                    "/app/" + std::string(program),
                                demoFolder(lesson->name)});
        }
    }
    return programs;
}

long long Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct StartResult {
    bool ok = false;
    double seconds = 0;
    double peakKilobytes = 0;
};

StartResult StartOnce(const Program& program, const std::string& report) {
    std::remove(report.c_str());
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        variables.emplace_back(*e);
    }
    variables.push_back(std::string("LD_PRELOAD=") + START_PROBE);
    variables.push_back("COURSE_START_REPORT=" + report);
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::string file = program.file;
    char* const argv[] = {file.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, program.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    StartResult result;
    pid_t pid = 0;
    const long long started = Now();
    const int spawned = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return result;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return result;
    }
    long long exposed = 0;
    if (!(std::ifstream(report) >> exposed)) {
        return result;
    }
    result.ok = true;
    result.seconds = static_cast<double>(exposed - started) / 1e9;
    result.peakKilobytes = static_cast<double>(usage.ru_maxrss);
    return result;
}

std::string ReportFile() {
    char folder[] = "/tmp/lessonstart-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return {};
    }
    return std::string(folder) + "/report";
}

void BM_StartToFirstWindow(benchmark::State& state, const Program& program) {
    const std::string report = ReportFile();
    double peak = 0;
    for (auto _ : state) {
        const StartResult run = StartOnce(program, report);
        if (!run.ok) {
            state.SkipWithError("the program did not show a window");
            break;
        }
        state.SetIterationTime(run.seconds);
        peak += run.peakKilobytes;
    }
    state.counters["peak_MB"] =
        benchmark::Counter(peak / 1024.0, benchmark::Counter::kAvgIterations);
    std::remove(report.c_str());
    ::rmdir(report.substr(0, report.rfind('/')).c_str());
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<Program> programs = Programs();
    for (const Program& program : programs) {
        benchmark::RegisterBenchmark((std::string("BM_StartToFirstWindow/") + program.name).c_str(),
                                     BM_StartToFirstWindow, program)
            ->UseManualTime()
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    common::testing::RatioReporter t;
    benchmark::RunSpecifiedBenchmarks(&t);
    const auto figures = [&](const std::string& program) {
        return t.at("BM_StartToFirstWindow/" + program);
    };
    for (const char* anchor : {"minimal_window", "text_window"}) {
        if (!t.has(std::string("BM_StartToFirstWindow/") + anchor)) {
            continue;
        }
        const auto base = figures(anchor);
        for (const Program& program : programs) {
            const std::string& lesson = program.name;
            if (lesson == "minimal_window" || lesson == "text_window" ||
                !t.has("BM_StartToFirstWindow/" + lesson)) {
                continue;
            }
            const auto f = figures(lesson);
            const double time = f.nanoseconds / base.nanoseconds;
            const double memory = f.counters.at("peak_MB") / base.counters.at("peak_MB");
            if (std::string(anchor) == "text_window") {
                common::testing::PrintGoal(lesson + " start against the text window", time, 1.2);
                common::testing::PrintGoal(lesson + " peak memory against the text window", memory,
                                           1.2);
            } else {
                std::printf("%s / bare window: time %.2f, peak memory %.2f\n", lesson.c_str(), time,
                            memory);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
