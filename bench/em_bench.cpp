// EM over many seen agreement patterns: the cost of the 99 iterations the runs make.
#include "engine/estimate/em.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Times RunEm on a table of 15-field patterns drawn with a fixed seed. The start values are set
// anew in each iteration, so that every run begins from the same p, m and u.
void BM_Em99Iterations(benchmark::State& state) {
    const int L = 15;
    const int seen = static_cast<int>(state.range(0));
    corvane::PatternTable table(L);
    std::mt19937 rng(1);
    std::uniform_int_distribution<uint32_t> pick(1, corvane::kPowersOf3[L - 1] * 3 - 1);
    for (int i = 0; i < seen; ++i) {
        table.Add(pick(rng));
    }
    for (auto _ : state) {
        corvane::EmState s;
        s.p = 0.00001;
        for (int k = 0; k < L; ++k) {
            s.m[k] = 0.95;
            s.u[k] = 0.001;
        }
        corvane::RunEm(table, 99, s);
        benchmark::DoNotOptimize(s.m[0]);
    }
    // Draws can repeat, so the distinct patterns may be fewer than the argument.
    state.SetLabel(std::to_string(table.SeenPatterns().size()) + " seen patterns");
}
BENCHMARK(BM_Em99Iterations)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
