// Side-by-side figures: a benchmark program names pairs of its runs (ours, the peer's); after
// the run each pair prints both rates and their ratio on one line.
#pragma once

namespace z64bench {

// Registers a pair by run name (as the console shows it, e.g. "BM_Read/524288/real_time").
// The rate of a run is its bytes per second when it sets bytes, else items per second, else
// runs per second. Answers 0 (for use in a static initialiser).
int comparePair(const char* what, const char* ours, const char* peer);

}  // namespace z64bench

#define Z64_BENCH_PAIR_JOIN2(a, b) a##b
#define Z64_BENCH_PAIR_JOIN(a, b) Z64_BENCH_PAIR_JOIN2(a, b)
#define Z64_BENCH_PAIR(what, ours, peer)                                      \
    [[maybe_unused]] static const int Z64_BENCH_PAIR_JOIN(z64BenchPair, __LINE__) = \
        z64bench::comparePair(what, ours, peer)
