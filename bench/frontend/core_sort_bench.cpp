// The review window sorts up to 300,000 pairs by a column with these sorts.
#include "frontend/core/sorting.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Times the integer and the text sort on 300,000 keys, each sorted together with an array of row
// numbers. LongKeys makes the numbers for both benchmarks, and the text one turns them into
// strings first. The sorts work in place, so every iteration starts from a fresh copy made while
// the clock is paused.
constexpr std::int32_t kPairs = 300000;

enum Order { kInOrder, kInOrderWithTies, kRandom };

// Makes ascending keys, ascending keys in runs of four (0, 0, 0, 0, 1, ...), or seeded draws from
// 0 to 99,999, where 300,000 keys must repeat values.
std::vector<std::int32_t> LongKeys(Order order) {
    std::vector<std::int32_t> keys(static_cast<size_t>(kPairs));
    std::mt19937 rng(7);
    for (std::int32_t k = 0; k < kPairs; ++k) {
        keys[size_t(k)] = order == kInOrder           ? k
                          : order == kInOrderWithTies ? k / 4
                                                      : std::int32_t(rng() % 100000);
    }
    return keys;
}

void BM_QuickSortLongs(benchmark::State& state) {
    const std::vector<std::int32_t> input = LongKeys(Order(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::int32_t> keys = input;
        std::vector<std::int32_t> rows(keys.size());
        std::iota(rows.begin(), rows.end(), 0);
        state.ResumeTiming();
        veltro::QuickSortLongs(keys, 0, kPairs - 1, rows);
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_QuickSortLongs)
    ->Arg(kInOrder)
    ->Arg(kInOrderWithTies)
    ->Arg(kRandom)
    ->Unit(benchmark::kMillisecond);

void BM_QuickSortStrings(benchmark::State& state) {
    std::vector<std::int32_t> numbers = LongKeys(Order(state.range(0)));
    std::vector<std::string> input;
    input.reserve(numbers.size());
    for (std::int32_t n : numbers) {
        char buf[32];
        // Zero padding to seven digits makes text order follow number order: 42 becomes
        // Name0000042, and the largest key, 299,999, still fits.
        std::snprintf(buf, sizeof buf, "Name%07d", n);
        input.emplace_back(buf);
    }
    const QCollator collator = veltro::TextKeyCollator(QLocale(QLocale::English, QLocale::UnitedStates));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> keys = input;
        std::vector<std::int32_t> rows(keys.size());
        std::iota(rows.begin(), rows.end(), 0);
        state.ResumeTiming();
        veltro::QuickSortStrings(keys, 0, kPairs - 1, rows, collator);
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_QuickSortStrings)
    ->Arg(kInOrder)
    ->Arg(kInOrderWithTies)
    ->Arg(kRandom)
    ->Unit(benchmark::kMillisecond);

} // namespace
