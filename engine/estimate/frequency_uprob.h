#pragma once

#include "engine/settings/engine_settings.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

class RecordStore;
class WorkerPool;

// The chance that two present values of field f of `store`, drawn at random, are equal: the sum over the
// distinct values of (count / n)^2, plus 1e-12 / n; 1.0 when no value is present. test 1 tells missing values
// by IsMissingValue1, any other test by IsMissingValue2. Logs "index done". Above 1 (1 + 1e-12 / n) when
// every present value is the same: callers setting a final u pass it through CapFinalU.
double FrequencyUProb(const RecordStore& store, std::uint32_t f, int test);

// The chance that a present value of field f of `store1` (IsMissingValue1) equals a present value of `store2`
// (IsMissingValue2): the sum over the shared values of (c1 / N1) x (c2 / N2), plus 1e-12 / N2. 1.0 when
// `store2` has no present value. No log line.
double FrequencyUProb2(const RecordStore& store1, const RecordStore& store2, std::uint32_t f);

// The FrequencyUProb(store, f, 1) of each of `fields`, counted at once on ScoringThreadCount() threads and
// kept while this lives, so that the steps of a run that ask for them again (the EM step, each field's u) do
// not count the values once more. FrequencyUProb gives the kept figure, with its log line. The store and the
// settings' missing values must stay as they are meanwhile. A figure that finds no memory is not kept.
class KeptFrequencyUProbs {
public:
    KeptFrequencyUProbs(const RecordStore& store, const std::vector<std::uint32_t>& fields);
    // Nothing kept yet: Keep adds the figures.
    explicit KeptFrequencyUProbs(const RecordStore& store);
    // Keeps the figure of each of `fields` that no call took before, counted on `pool`'s threads. Several
    // threads may call it at once: each field is taken by one of them. With `fromValueFrequencies`, a field
    // whose value frequencies the store holds takes its figure from them without counting again: they must
    // be the counts of the store's present values (one ComputeValueFrequencies of the field after the store
    // was filled), computed by the calling thread or before the calls began.
    void Keep(const std::vector<std::uint32_t>& fields, WorkerPool* pool, bool fromValueFrequencies);
    // Keeps the figure of each of `fields` that no call took before and whose block index the store holds,
    // taken from that index without counting: its blocks are the field's distinct values in ascending byte
    // order with their counts. The block indexes must be built before the call; a field without one (none
    // asked for, or none for want of memory) is left to Keep. Several threads may call it at once, and
    // beside Keep. Returns how many figures it kept.
    std::size_t KeepFromBlockIndexes(const std::vector<std::uint32_t>& fields);
    ~KeptFrequencyUProbs();
    KeptFrequencyUProbs(const KeptFrequencyUProbs&) = delete;
    KeptFrequencyUProbs& operator=(const KeptFrequencyUProbs&) = delete;

private:
    friend double FrequencyUProb(const RecordStore& store, std::uint32_t f, int test);
    const RecordStore& store_;
    const KeptFrequencyUProbs* previous_;
    std::optional<double> u_[kMaxFields];
    std::atomic<bool> taken_[kMaxFields] = {};
};

// The highest u a run sets for a linking field: a u of 1 or more would make its disagreement weight NaN or
// infinite.
inline constexpr double kHighestU = 0.999999;

// `u` lowered to kHighestU when above it (or not a number), with a log line naming linking field k when so.
// The runs pass every u they set for a field through it.
double CapFinalU(int k, double u);

} // namespace corvane
