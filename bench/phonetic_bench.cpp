// Calls per second of the phonetic coders and the Jaro comparator on values of 5, 10 and 30 characters.
#include "engine/compare/jaro.h"
#include "engine/phonetic/double_metaphone.h"
#include "engine/phonetic/nysiis.h"
#include "engine/phonetic/soundex.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The timed loops walk this pool with i++ % kValues, so building the inputs stays outside the
// measurement and successive calls move on to the next value.
constexpr std::size_t kValues = 64;

// Name-like upper-case values of one length, with a few separators, the same for every run.
std::vector<std::string> MakeNames(std::size_t length, unsigned seed) {
    static const char* syllables[] = {"MAR", "TIN", "SCH", "EZ",  "JO", "HN", "SON", "WIT", "Z",  "KN",
                                      "IGH", "MAC", "DON", "ALD", "PH", "ER", "LEE", "CH",  "AU", "ST"};
    std::mt19937 random(seed);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kValues; ++i) {
        std::string name;
        while (name.size() < length) {
            // The 20 must stay equal to the number of entries in syllables, because a larger
            // modulus would read past the array.
            name += syllables[random() % 20];
            // Of the lengths used here only 30 passes this test, so the sets of 5 and 10
            // characters are letters alone.
            if (length > 10 && random() % 8 == 0) {
                name += random() % 2 ? ' ' : '-';
            }
        }
        // The loop stops at or past the wanted length, so the value is cut: for length 5, MAR and
        // TIN give MARTIN, which becomes MARTI.
        name.resize(length);
        names.push_back(name);
    }
    return names;
}

// The second value of a Jaro pair: the first with two bytes swapped and one changed.
std::vector<std::string> Variants(const std::vector<std::string>& names) {
    std::vector<std::string> out = names;
    for (std::string& v : out) {
        // Needs at least three characters, which the shortest set has. MARTI becomes MRATY with
        // the next line; two equal letters, as in LEE, swap without effect, but no syllable holds
        // a Y, so the last byte does change.
        std::swap(v[1], v[2]);
        v[v.size() - 1] = 'Y';
    }
    return out;
}

void BM_Soundex(benchmark::State& state) {
    const auto names = MakeNames(static_cast<std::size_t>(state.range(0)), 1);
    char code[5];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::Soundex(names[i++ % kValues], code));
        // Makes the compiler treat the bytes written to code as read, so the stores into the local
        // buffer count as work that must be done.
        benchmark::ClobberMemory();
    }
    // One iteration is one call, so the reported items per second are calls per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_Nysiis(benchmark::State& state) {
    const auto names = MakeNames(static_cast<std::size_t>(state.range(0)), 2);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::Nysiis(names[i++ % kValues]));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DoubleMetaphone(benchmark::State& state) {
    const auto names = MakeNames(static_cast<std::size_t>(state.range(0)), 3);
    std::vector<std::string> keys;
    keys.reserve(2);
    std::size_t i = 0;
    for (auto _ : state) {
        // Clearing keeps the capacity reserved above, so the vector need not allocate again for up
        // to two keys a call.
        keys.clear();
        corvane::DoubleMetaphone(names[i++ % kValues], keys);
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_JaroSimilarity(benchmark::State& state) {
    const auto names = MakeNames(static_cast<std::size_t>(state.range(0)), 4);
    const auto others = Variants(names);
    std::size_t i = 0;
    for (auto _ : state) {
        // The index is taken once, because names[k] and its variant others[k] belong together.
        const std::size_t k = i++ % kValues;
        benchmark::DoNotOptimize(corvane::JaroSimilarity(names[k], others[k]));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StringComparatorWeight(benchmark::State& state) {
    const auto names = MakeNames(static_cast<std::size_t>(state.range(0)), 5);
    const auto others = Variants(names);
    corvane::MatchFieldParams params;
    params.m = 0.95;
    params.u = 0.01;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ % kValues;
        benchmark::DoNotOptimize(corvane::StringComparatorWeight(names[k], others[k], 2, 4.145117, params));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Soundex)->Arg(5)->Arg(10)->Arg(30);
BENCHMARK(BM_Nysiis)->Arg(5)->Arg(10)->Arg(30);
BENCHMARK(BM_DoubleMetaphone)->Arg(5)->Arg(10)->Arg(30);
BENCHMARK(BM_JaroSimilarity)->Arg(5)->Arg(10)->Arg(30);
BENCHMARK(BM_StringComparatorWeight)->Arg(5)->Arg(10)->Arg(30);

} // namespace
