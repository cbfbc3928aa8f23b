/*
 * Carries out one estimation from counting to stored settings. The caller's function fills a
 * pattern table, RunEm iterates over it from seeded values, and only then are the linking fields'
 * m and u written to the shared settings. The u written comes from the value frequencies, while
 * the u that the iterations reach goes back only in the outcome's state.
 */
#include "engine/estimate/em_step.h"

#include "engine/estimate/frequency_uprob.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>

namespace corvane {
namespace {

constexpr int kIterations = 99;
constexpr double kStartProportion = 0.00001;
constexpr double kHighestM = 0.99;

// Whole milliseconds only: 1.9 ms is returned as 0.001.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    return static_cast<double>(ms) * 0.001;
}

} // namespace

EmStepOutcome RunEmStep(EmRunKind kind, const RecordStore& store1, const PatternCounter& count,
                        const Sink& sink) {
    EngineSettings& s = Settings();
    const bool dedup = kind == EmRunKind::Deduplication;
    // Clamped because L bounds every index into the per-field arrays below.
    const int L = std::clamp(s.numLinkFields, 0, kMaxLinkFields);
    EmStepOutcome out;
    sink.Event6(106);
    Log().Line("num of linking fields=", L);

    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<PatternTable> table;
    try {
        table = std::make_unique<PatternTable>(L);
    } catch (const std::bad_alloc&) {
        Log().Line("allocation failure 1 SETTING_FILE matrix()");
        out.result = EmStepResult::OutOfMemory;
        return out;
    }
    if (dedup) {
        Log().Line("time of the process of getting duplicate records=", SecondsSince(start));
    }

    // Held here until RunEm has returned, so that running out of memory leaves the settings as
    // they were.
    double replacedU[kMaxLinkFields] = {};
    try {
        start = std::chrono::steady_clock::now();
        if (count) {
            count(*table);
        }
        Log().Line("getting frequency for EM step time=", SecondsSince(start));

        out.state.p = kStartProportion;
        for (int k = 0; k < L; ++k) {
            // The linking fields come after the blocking-only ones in the record, hence the
            // offset.
            const double f =
                FrequencyUProb(store1, static_cast<std::uint32_t>(s.numBlockingOnlyFields + k), 1);
            out.state.m[k] = s.matchParams[k].m;
            out.state.u[k] = dedup ? f : std::min(f, 0.0008);
            // The floor applies to the replacement and not to the start value: in a two-file run f
            // = 0 starts the iterations at 0 but gives 0.000001 here, and f = 0.002 gives 0.0008
            // for both.
            replacedU[k] = dedup ? std::max(f, 0.00001) : std::max(out.state.u[k], 0.000001);
        }
        RunEm(*table, kIterations, out.state);
    } catch (const std::bad_alloc&) {
        Log().Line("allocation failure 2 SETTING_FILE matrix()");
        out.result = EmStepResult::OutOfMemory;
        return out;
    }
    table.reset();

    const double lowestM = dedup ? 0.95 : 0.9;
    for (int k = 0; k < L; ++k) {
        s.matchParams[k].u = CapFinalU(k, replacedU[k]);
        // The clamped m goes to the settings alone; out.state keeps the unclamped one.
        s.matchParams[k].m = ClampM(out.state, k, lowestM, kHighestM);
        if (dedup) {
            Log().Line("w-prob=", s.matchParams[k].m);
        }
    }
    if (dedup) {
        Log().Line("computing EM done");
    }
    return out;
}

} // namespace corvane
