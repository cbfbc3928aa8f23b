// Field comparison by matching method on registry-like value pairs, and the agreement-pattern counts of EM:
// pairs counted per second within one store (deduplication), across two stores, and streamed.
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/estimate/pattern_count.h"
#include "engine/phonetic/name_text.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace corvane;

const char* const kSurnames[] = {
    "SMITH",       "JOHNSON",    "WILLIAMS",  "BROWN",   "JONES",    "GARCIA",    "MILLER",   "DAVIS",
    "RODRIGUEZ",   "MARTINEZ",   "HERNANDEZ", "LOPEZ",   "GONZALEZ", "WILSON",    "ANDERSON", "THOMAS",
    "TAYLOR",      "MOORE",      "JACKSON",   "MARTIN",  "LEE",      "PEREZ",     "THOMPSON", "WHITE",
    "HARRIS",      "SANCHEZ",    "CLARK",     "RAMIREZ", "LEWIS",    "ROBINSON",  "WALKER",   "YOUNG",
    "SMITH-JONES", "DE LA CRUZ", "VAN DYKE",  "O'BRIEN", "MCDONALD", "KOWALCZYK", "NGUYEN",   "MACDONALD"};
const char* const kFirstNames[] = {
    "JAMES",    "MARY",      "ROBERT",  "PATRICIA", "JOHN",    "JENNIFER", "MICHAEL",   "LINDA",
    "DAVID",    "ELIZABETH", "WILLIAM", "BARBARA",  "RICHARD", "SUSAN",    "JOSEPH",    "JESSICA",
    "THOMAS",   "SARAH",     "CHARLES", "KAREN",    "DWAYNE",  "DUANE",    "CATHERINE", "KATHERINE",
    "MARY ANN", "ANN MARIE", "JO-ANN",  "BOB",      "BILL",    "LIZ",      "J",         "CHRISTOPHER"};

// A copy of `value` with one byte changed, dropped or swapped with its neighbour.
std::string Typo(std::string value, std::mt19937& rng) {
    if (value.size() < 2) {
        return value;
    }
    const std::size_t at = rng() % (value.size() - 1);
    switch (rng() % 3) {
    case 0:
        value[at] = static_cast<char>('A' + rng() % 26);
        break;
    case 1:
        value.erase(at, 1);
        break;
    default:
        std::swap(value[at], value[at + 1]);
        break;
    }
    return value;
}

std::string Digits(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += static_cast<char>('0' + rng() % 10);
    }
    return s;
}

std::string Date(std::mt19937& rng) {
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u", 1920 + static_cast<unsigned>(rng() % 90),
                  1 + static_cast<unsigned>(rng() % 12), 1 + static_cast<unsigned>(rng() % 28));
    return text;
}

// A value of the method's kind.
std::string Value(int method, std::mt19937& rng) {
    switch (method) {
    case kMethodLastName:
    case kMethodGenericString:
        return kSurnames[rng() % std::size(kSurnames)];
    case kMethodFirstName:
    case kMethodMiddleName:
        return kFirstNames[rng() % std::size(kFirstNames)];
    case kMethodSsn:
        return Digits(rng, rng() % 8 == 0 ? 4 : 9);
    case kMethodDate:
        return Date(rng);
    case kMethodZipCode:
        return Digits(rng, rng() % 4 == 0 ? 9 : 5);
    default:
        return Digits(rng, 10);
    }
}

// Pairs as a scorer meets them after blocking: half the same value, a quarter with a typo, a quarter
// unrelated.
std::vector<std::pair<std::string, std::string>> Pairs(int method) {
    std::mt19937 rng(static_cast<unsigned>(method) + 1);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 4096; ++i) {
        const std::string a = Value(method, rng);
        const unsigned kind = rng() % 4;
        pairs.emplace_back(a, kind < 2 ? a : kind == 2 ? Typo(a, rng) : Value(method, rng));
    }
    return pairs;
}

void BM_FieldWeightByMethod(benchmark::State& state) {
    const int method = static_cast<int>(state.range(0));
    ResetSettingsForTesting();
    Settings().dateMissingValue = "99999999";
    Settings().dateMissingValue0 = "99999999";
    MatchFieldParams params;
    params.m = 0.95;
    params.u = 0.01;
    // As the scorers call it: the field's weights worked out once.
    const MethodWeights weights = MethodWeightsOf(params);
    const auto pairs = Pairs(method);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ & 4095];
        benchmark::DoNotOptimize(FieldWeightByMethod(p.first, p.second, method, weights));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldWeightByMethod)
    ->ArgName("method")
    ->Arg(0)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Arg(9)
    ->Arg(15);

// The name comparison of the full score (last-name and first-name bands, case ignored) and the letters of a
// name it is given, on name pairs as blocking meets them.
void BM_StringComparatorWeight(benchmark::State& state) {
    const int nameType = static_cast<int>(state.range(0));
    const auto pairs = Pairs(nameType == kRoleLastName ? kMethodLastName : kMethodFirstName);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ & 4095];
        benchmark::DoNotOptimize(StringComparatorWeight(p.first, p.second, nameType, 4.1, -2.7));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringComparatorWeight)->ArgName("nameType")->Arg(kRoleLastName)->Arg(kRoleFirstName);

void BM_NormalizeNameDigits(benchmark::State& state) {
    const auto pairs = Pairs(kMethodLastName);
    char out[64];
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ & 4095];
        benchmark::DoNotOptimize(NormalizeNameDigitsInto(p.second, out));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NormalizeNameDigits);

// Settings of six linking fields behind one blocking field, and a store of `records` records in `blocks`
// blocks with values drawn from small pools, so that pairs agree on some fields and not on others.
constexpr int kLinkFields = 6;

std::unique_ptr<RecordStore> PatternStore(std::uint32_t records, std::uint32_t blocks, unsigned seed,
                                          StoreSide side) {
    EngineSettings& s = Settings();
    std::mt19937 rng(seed);
    auto store = std::make_unique<RecordStore>(records, 1 + kLinkFields, s.fields, side);
    for (std::uint32_t r = 0; r < records; ++r) {
        char key[16];
        std::snprintf(key, sizeof key, "K%u", static_cast<unsigned>(rng() % blocks));
        store->StoreFieldValue(r, 0, key);
        store->StoreFieldValue(r, 1, kSurnames[rng() % std::size(kSurnames)]);
        store->StoreFieldValue(r, 2, kFirstNames[rng() % std::size(kFirstNames)]);
        store->StoreFieldValue(r, 3, rng() % 10 == 0 ? "" : kFirstNames[rng() % 8]);
        store->StoreFieldValue(r, 4, Date(rng));
        store->StoreFieldValue(r, 5, rng() % 2 ? "M" : "F");
        store->StoreFieldValue(r, 6, Digits(rng, 2));
    }
    store->InitSortIndexes();
    store->BuildBlockIndex(0);
    return store;
}

void PatternSettings() {
    Log().Close();
    ResetSettingsForTesting();
    EngineSettings& s = Settings();
    s.numBlockingOnlyFields = 1;
    s.numLinkFields = kLinkFields;
    s.fields[0].blocking = 1;
    for (int f = 0; f <= kLinkFields; ++f) {
        s.fields[f].len = 20;
        s.fields[f].len0 = 20;
    }
    s.fields[4].role = kRoleBirthDate;
    s.dateMissingValue = "99999999";
}

// Runs `count` into a fresh table per iteration and reports the pairs it counted per second.
template <typename Count> void MeasurePairs(benchmark::State& state, Count count) {
    std::int64_t pairs = 0;
    for (auto _ : state) {
        PatternTable table(kLinkFields);
        count(table);
        pairs = 0;
        for (const auto& [t, n] : table.SeenPatterns()) {
            pairs += n;
        }
    }
    state.SetItemsProcessed(state.iterations() * pairs);
    state.SetLabel(std::to_string(pairs) + " pairs");
}

void BM_CountPatternsDedup(benchmark::State& state) {
    PatternSettings();
    // 100,000 records in 500 blocks: about 10 million pairs
    auto store = PatternStore(100000, 500, 1, StoreSide::File1);
    MeasurePairs(state, [&](PatternTable& table) { CountPatternsDedup(*store, table, Sink()); });
}
BENCHMARK(BM_CountPatternsDedup)->Unit(benchmark::kMillisecond);

void BM_CountPatternsLink(benchmark::State& state) {
    PatternSettings();
    auto file1 = PatternStore(100000, 500, 1, StoreSide::File1);
    auto file2 = PatternStore(20000, 500, 2, StoreSide::File2);
    MeasurePairs(state, [&](PatternTable& table) { CountPatternsLink(*file1, *file2, table, Sink()); });
}
BENCHMARK(BM_CountPatternsLink)->Unit(benchmark::kMillisecond);

// The two-file runs' count: each file-2 record on its own, as the streamed lines arrive.
void BM_CountPatternsStreamed(benchmark::State& state) {
    PatternSettings();
    auto file1 = PatternStore(100000, 500, 1, StoreSide::File1);
    auto file2 = PatternStore(20000, 500, 2, StoreSide::File2);
    MeasurePairs(state, [&](PatternTable& table) {
        LinkPatternCounter counter(*file1, table);
        for (std::uint32_t r = 0; r < file2->NumRecords(); ++r) {
            counter.Add(*file2, r);
        }
        counter.Finish();
    });
}
BENCHMARK(BM_CountPatternsStreamed)->Unit(benchmark::kMillisecond);

} // namespace
