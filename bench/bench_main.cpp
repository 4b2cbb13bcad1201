// The main of every benchmark program: the console report, then one line per registered pair.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_pairs.h"

namespace z64bench {
namespace {

// Collects pairs of run names registered by static initialisers before main, runs the benchmarks
// through a reporter that stores one rate per run name, then looks up both names of each pair and
// prints the rates with their ratio. The names must match the console's exactly, or the pair
// prints nothing.
struct Pair {
    std::string what, ours, peer;
};

// Built on the first call, so registration works whichever source file's static initialisers run
// first.
std::vector<Pair>& pairs() {
    static std::vector<Pair> list;
    return list;
}

struct Rate {
    double value = 0;
    const char* unit = "";
};

// The console report, keeping each run's rate by name.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as mean and median are passed over too. When several runs share a
            // name, the last one stays.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            Rate rate;
            if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end()) {
                rate = {it->second.value / 1e6, "MB/s"};
            } else if (auto items = run.counters.find("items_per_second");
                       items != run.counters.end()) {
                rate = {items->second.value / 1e6, "M items/s"};
            } else if (run.GetAdjustedRealTime() > 0) {
                // Adjusted times are in the run's unit; back to seconds.
                const double seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                // A run of 2.5 ms is 0.0025 s, which gives 400 runs/s.
                rate = {1.0 / seconds, "runs/s"};
            }
            rates[run.benchmark_name()] = rate;
        }
    }
    std::map<std::string, Rate> rates;
};

}  // namespace

int comparePair(const char* what, const char* ours, const char* peer) {
    pairs().push_back({what, ours, peer});
    return 0;
}

}  // namespace z64bench

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv; what remains is reported as unrecognised and ends
    // the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    z64bench::PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const z64bench::Pair& pair : z64bench::pairs()) {
        const auto ours = reporter.rates.find(pair.ours);
        const auto peer = reporter.rates.find(pair.peer);
        if (ours == reporter.rates.end() || peer == reporter.rates.end()) continue;
        // The values are divided without a look at their units, so both runs of a pair should set
        // the same kind of counter.
        const double ratio = peer->second.value > 0 ? ours->second.value / peer->second.value : 0;
        std::printf("%s: ours %.3g %s, peer %.3g %s, ratio %.3g\n", pair.what.c_str(),
                    ours->second.value, ours->second.unit, peer->second.value,
                    peer->second.unit, ratio);
    }
    return 0;
}
