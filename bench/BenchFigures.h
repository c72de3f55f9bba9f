#pragma once
// A benchmark program's headline figures, each with its target, for the one table `make bench`
// prints at the end (bench/run.sh). Each figure is also printed as the program ends, so a program
// run by hand shows its own. With LONGSHOT_BENCH_FIGURES naming a file, the figures are appended
// to it one a line: program, figure, value, unit, target, verdict (tab-separated).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchfig {

enum class Goal { AtMost, AtLeast, Report };

struct Figure {
    std::string name;
    double value = 0;
    std::string unit;
    Goal goal = Goal::Report;
    double target = 0;
    std::string targetText;  // as the table shows it; empty: built from the goal and target
    bool skipped = false;
    std::string note;  // why a figure was skipped
};

inline std::vector<Figure>& All() {
    static std::vector<Figure> figures;
    return figures;
}

/// Google Benchmark runs a benchmark several times while it settles on an iteration count; the
/// figure of the last run, the measured one, stands.
inline void Put(Figure f) {
    for (Figure& old : All())
        if (old.name == f.name) {
            old = std::move(f);
            return;
        }
    All().push_back(std::move(f));
}
inline void Add(std::string name, double value, std::string unit, Goal goal, double target, std::string targetText = {}) {
    Put({std::move(name), value, std::move(unit), goal, target, std::move(targetText), false, {}});
}
inline void Report(std::string name, double value, std::string unit, std::string note = {}) {
    Figure f{std::move(name), value, std::move(unit), Goal::Report, 0, {}, false, {}};
    f.targetText = note.empty() ? "report" : std::move(note);
    Put(std::move(f));
}
inline void Skip(std::string name, std::string why) {
    Figure f;
    f.name = std::move(name);
    f.skipped = true;
    f.note = std::move(why);
    Put(std::move(f));
}

inline std::string Number(double v) {
    char buf[64];
    const double a = v < 0 ? -v : v;
    if (a != 0 && a < 0.01) std::snprintf(buf, sizeof buf, "%.4f", v);
    else if (a < 10) std::snprintf(buf, sizeof buf, "%.3f", v);
    else if (a < 1000) std::snprintf(buf, sizeof buf, "%.1f", v);
    else std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

inline std::string TargetText(const Figure& f) {
    if (!f.targetText.empty()) return f.targetText;
    switch (f.goal) {
    case Goal::AtMost: return "<= " + Number(f.target) + " " + f.unit;
    case Goal::AtLeast: return ">= " + Number(f.target) + " " + f.unit;
    default: return "report";
    }
}

inline std::string Verdict(const Figure& f) {
    if (f.skipped) return "skipped";
    switch (f.goal) {
    case Goal::AtMost: return f.value <= f.target ? "met" : "MISSED";
    case Goal::AtLeast: return f.value >= f.target ? "met" : "MISSED";
    default: return "-";
    }
}

/// Prints the figures and appends them to $LONGSHOT_BENCH_FIGURES, if set.
inline void Publish(const char* program) {
    std::FILE* out = nullptr;
    if (const char* path = std::getenv("LONGSHOT_BENCH_FIGURES"); path && *path) out = std::fopen(path, "a");
    for (const Figure& f : All()) {
        const std::string value = f.skipped ? "-" : Number(f.value);
        const std::string target = f.skipped ? f.note : TargetText(f);
        std::printf("figure: %s = %s %s (target %s: %s)\n", f.name.c_str(), value.c_str(), f.unit.c_str(),
                    target.c_str(), Verdict(f).c_str());
        if (out)
            std::fprintf(out, "%s\t%s\t%s\t%s\t%s\t%s\n", program, f.name.c_str(), value.c_str(), f.unit.c_str(),
                         target.c_str(), Verdict(f).c_str());
    }
    if (out) std::fclose(out);
    All().clear();
}

/// Sorted copy's q-quantile (0..1) of samples, nearest rank.
inline double Quantile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    if (i >= samples.size()) i = samples.size() - 1;
    return samples[i];
}

} // namespace benchfig

/// BENCHMARK_MAIN with the figures published at the end.
#define LONGSHOT_BENCH_MAIN(program)                                     \
    int main(int argc, char** argv) {                                    \
        ::benchmark::Initialize(&argc, argv);                            \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        ::benchmark::RunSpecifiedBenchmarks();                           \
        ::benchmark::Shutdown();                                         \
        ::benchfig::Publish(program);                                    \
        return 0;                                                        \
    }
