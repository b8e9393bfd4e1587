// Each lesson program's start up to its first shown window, against two minimal Qt Widgets windows
// started the same way (a bare one, and one that shows what a lesson window shows: a title in the
// lessons' title font, a label, an edit box, a drop-down list, a read-only text and a button): the
// program is started in its demo folder with a probe preloaded that ends it at its first window's
// expose. Time is from the start of the process to that expose; memory is the process's peak
// resident size. Every program is started once per round, round after round, so that a shared
// machine's changing load falls on all of them alike; each program's figures are the medians of
// its rounds. The ratios to the windows are printed from the same run; the goal is set against
// the window that shows text. The goals name the platform the programs drew on: offscreen (the
// CTest environment) or under Xvfb (the same benchmark in a desktop session of its own).

#include "common/testing/BenchmarkRatios.h"
#include "common/testing/ProgramStart.h"
#include "lessons/registry/LessonRegistry.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using common::testing::ProgramStart;
using common::testing::StartReport;

struct Program {
    std::string name;
    ProgramStart start; // in its demo folder, with no arguments
};

// The two anchors, then every program of every registered lesson: lessons/<lesson>/app/<program>,
// started in its demo folder course/<lesson>.
std::vector<Program> Programs() {
    const auto demoFolder = [](std::string_view lesson) {
        return std::string(COURSE_BINARY_DIR) + "/" + std::string(lesson);
    };
    const std::string firstFolder = demoFolder(lessons::Lessons().front()->name);
    std::vector<Program> programs = {
        {"minimal_window", {MINIMAL_WINDOW, {}, firstFolder, {}}},
        {"text_window", {MINIMAL_TEXT_WINDOW, {}, firstFolder, {}}},
    };
    for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
        for (const std::string_view program : lesson->programs) {
            programs.push_back({std::string(program),
                                {std::string(LESSONS_BINARY_DIR) + "/" + std::string(lesson->name) +
                                     "/app/" + std::string(program),
                                 {},
                                 demoFolder(lesson->name),
                                 {}}});
        }
    }
    return programs;
}

constexpr std::size_t kRounds = 30;

// Every program's starts, round by round; a program that once did not show a window has none.
// Each round begins with the next program, so that none always follows the same one (under X
// the window manager may still be busy with the window of the program before).
std::map<std::string, std::vector<StartReport>>
StartInRounds(const std::vector<Program>& programs) {
    const std::string report = common::testing::MakeReportFile("lessonstart");
    std::map<std::string, std::vector<StartReport>> starts;
    std::map<std::string, bool> failed;
    for (std::size_t round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const Program& program = programs[(round + i) % programs.size()];
            if (failed[program.name]) {
                continue;
            }
            const StartReport run =
                common::testing::StartWithProbe(program.start, START_PROBE, report);
            if (!run.ok) {
                failed[program.name] = true;
                starts.erase(program.name);
                continue;
            }
            starts[program.name].push_back(run);
        }
    }
    common::testing::RemoveReportFile(report);
    return starts;
}

// One repetition per round: the round's start, handed to the benchmark library as it was
// measured, so that its median aggregate is the median of the rounds.
void BM_StartToFirstWindow(benchmark::State& state, const std::vector<StartReport>* starts,
                           std::size_t* next) {
    if (starts->empty()) {
        for (auto _ : state) {
            state.SkipWithError("the program did not show a window");
            break;
        }
        return;
    }
    const StartReport& run = (*starts)[*next % starts->size()];
    ++*next;
    for (auto _ : state) {
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_MB"] = benchmark::Counter(run.peakKilobytes / 1024.0);
}

// "offscreen" or "under Xvfb", from the platform the programs inherit.
std::string PlatformName() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string name = platform != nullptr ? platform : "";
    if (name.rfind("xcb", 0) == 0) {
        return "under Xvfb";
    }
    if (name.rfind("offscreen", 0) == 0) {
        return "offscreen";
    }
    return name.empty() ? "on the default platform" : "on " + name.substr(0, name.find(':'));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<Program> programs = Programs();
    const auto starts = StartInRounds(programs);
    static const std::vector<StartReport> kNone;
    std::map<std::string, std::size_t> next;
    for (const Program& program : programs) {
        const auto found = starts.find(program.name);
        benchmark::RegisterBenchmark(
            (std::string("BM_StartToFirstWindow/") + program.name).c_str(), BM_StartToFirstWindow,
            found != starts.end() ? &found->second : &kNone, &next[program.name])
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(kRounds)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
    common::testing::RatioReporter t;
    benchmark::RunSpecifiedBenchmarks(&t);
    const auto figures = [&](const std::string& program) {
        return t.at("BM_StartToFirstWindow/" + program);
    };
    const std::string platform = PlatformName();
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
                common::testing::PrintGoal(lesson + " start against the text window " + platform,
                                           time, 1.2);
                common::testing::PrintGoal(
                    lesson + " peak memory against the text window " + platform, memory, 1.2);
            } else {
                std::printf("%s / bare window %s: time %.2f, peak memory %.2f\n", lesson.c_str(),
                            platform.c_str(), time, memory);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
