#pragma once

// What every benchmark of the package shares: a reporter that keeps each benchmark's time per
// iteration (the median of its repetitions when it is repeated, the shared machine's runs vary)
// and its counters, and the one line format of a goal, which tools/run-benchmarks.sh collects:
//   goal, <what>: <ratio> (goal at most <limit>): met | NOT met

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace common::testing {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double nanoseconds = 0; // per iteration
        std::map<std::string, double> counters;
    };

    // By "function/args" as registered, without the repetition suffix.
    bool has(const std::string& name) const { return figures_.count(name) != 0; }
    const Figures& at(const std::string& name) const { return figures_.at(name); }
    double nanoseconds(const std::string& name) const { return at(name).nanoseconds; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) {
                continue;
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += '/' + run.run_name.args;
            }
            Figures figures;
            figures.nanoseconds =
                run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            for (const auto& [counter, value] : run.counters) {
                figures.counters[counter] = value;
            }
            figures_[name] = figures;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, Figures> figures_;
};

// A ratio with two decimals and a point, whatever the process's locale (a Russian one would
// print a comma through printf).
inline std::string RatioText(double ratio) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, ratio, std::chars_format::fixed, 2);
    return std::string(text, end.ptr);
}

// Prints the goal line; returns whether it is met.
inline bool PrintGoal(const std::string& what, double ratio, double limit) {
    const bool met = ratio <= limit;
    std::printf("goal, %s: %s (goal at most %s): %s\n", what.c_str(), RatioText(ratio).c_str(),
                RatioText(limit).c_str(), met ? "met" : "NOT met");
    std::fflush(stdout);
    return met;
}

} // namespace common::testing
