#include "engine/estimate/frequency_uprob.h"

#include "engine/compare/missing_values.h"
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"
#include "engine/store/value_counts.h"

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {
namespace {

// The kept figures, while a KeptFrequencyUProbs lives.
const KeptFrequencyUProbs* kept = nullptr;

// The distinct present values of field f in ascending byte order with their counts.
const SortedValueCounts& PresentValues(ValueCounter& counter, const RecordStore& store, std::uint32_t f,
                                       bool file1, bool withValues) {
    const int k = static_cast<int>(f) - Settings().numBlockingOnlyFields;
    const MissingValueTest missing(k, file1 ? MissingValueTest::Side::File1 : MissingValueTest::Side::File2);
    return counter.Count(
        store, f, [&missing](std::string_view v) { return missing(v); }, withValues);
}

// The sum over the values in ascending order, as one loop over the sorted values adds them.
double UOfCounts(const SortedValueCounts& counts) {
    if (counts.empty()) {
        return 1.0;
    }
    const auto n = static_cast<double>(counts.total);
    double sum = 1e-12;
    for (const SortedValueCounts::Range& range : counts.ranges) {
        for (const std::int32_t count : range.counts) {
            const auto c = static_cast<double>(count);
            sum = sum + (c / n) * c;
        }
    }
    return sum / n;
}

// A pool for counting the values of `store`, when it has enough records to be counted on threads.
std::unique_ptr<WorkerPool> CountingPool(const RecordStore& store) {
    return store.NumRecords() >= kThreadedCountRecords ? std::make_unique<WorkerPool>(ScoringThreadCount())
                                                       : nullptr;
}

// UOfCounts of the present values of linking field k, among distinct values in ascending byte order with
// their counts: the same sum in the same order. each(visit) calls visit(value, count) for every value, in
// that order.
template <typename EachValue> double UOfPresentValues(int k, const EachValue& each) {
    const MissingValueTest missing(k, MissingValueTest::Side::File1);
    std::size_t total = 0;
    each([&](std::string_view value, std::int32_t count) {
        if (!missing(value)) {
            total += static_cast<std::size_t>(count);
        }
    });
    if (total == 0) {
        return 1.0;
    }
    const auto n = static_cast<double>(total);
    double sum = 1e-12;
    each([&](std::string_view value, std::int32_t count) {
        if (!missing(value)) {
            const auto c = static_cast<double>(count);
            sum = sum + (c / n) * c;
        }
    });
    return sum / n;
}

// Among a field's value frequencies.
double UOfFrequencies(const ValueFrequencies& frequencies, int k) {
    return UOfPresentValues(k, [&frequencies](const auto& visit) {
        for (const ValueFrequencies::Entry& e : frequencies) {
            visit(e.value, e.count);
        }
    });
}

// Among the blocks of a field's block index.
double UOfBlocks(const BlockList& blocks, int k) {
    return UOfPresentValues(k, [&blocks](const auto& visit) {
        for (std::int32_t b = 0; b < blocks.size(); ++b) {
            const BlockEntry block = blocks[b];
            visit(block.key, block.count);
        }
    });
}

} // namespace

KeptFrequencyUProbs::KeptFrequencyUProbs(const RecordStore& store, const std::vector<std::uint32_t>& fields)
    : KeptFrequencyUProbs(store) {
    Keep(fields, CountingPool(store).get(), false);
}

KeptFrequencyUProbs::KeptFrequencyUProbs(const RecordStore& store) : store_(store), previous_(kept) {
    kept = this;
}

void KeptFrequencyUProbs::Keep(const std::vector<std::uint32_t>& fields, WorkerPool* pool,
                               bool fromValueFrequencies) {
    try {
        ValueCounter counter(pool);
        for (const std::uint32_t f : fields) {
            if (f >= kMaxFields || taken_[f].exchange(true)) {
                continue;
            }
            const ValueFrequencies& frequencies = store_.Field(f).valueFrequencies;
            if (fromValueFrequencies && !frequencies.empty()) {
                u_[f] = UOfFrequencies(frequencies, static_cast<int>(f) - Settings().numBlockingOnlyFields);
            } else {
                u_[f] = UOfCounts(PresentValues(counter, store_, f, true, false));
            }
        }
    } catch (const std::bad_alloc&) {
        // what is not kept is counted again when asked for
    }
}

std::size_t KeptFrequencyUProbs::KeepFromBlockIndexes(const std::vector<std::uint32_t>& fields) {
    std::size_t keptFigures = 0;
    for (const std::uint32_t f : fields) {
        if (f >= kMaxFields || store_.Field(f).blocks.empty() || taken_[f].exchange(true)) {
            continue;
        }
        u_[f] = UOfBlocks(store_.Field(f).blocks, static_cast<int>(f) - Settings().numBlockingOnlyFields);
        ++keptFigures;
    }
    return keptFigures;
}

KeptFrequencyUProbs::~KeptFrequencyUProbs() {
    kept = previous_;
}

double FrequencyUProb(const RecordStore& store, std::uint32_t f, int test) {
    if (test == 1 && f < kMaxFields) {
        for (const KeptFrequencyUProbs* k = kept; k; k = k->previous_) {
            if (&k->store_ == &store && k->u_[f]) {
                Log().Line("index done");
                return *k->u_[f];
            }
        }
    }
    std::unique_ptr<WorkerPool> pool = CountingPool(store);
    ValueCounter counter(pool.get());
    const SortedValueCounts& counts = PresentValues(counter, store, f, test == 1, false);
    Log().Line("index done");
    return UOfCounts(counts);
}

double FrequencyUProb2(const RecordStore& store1, const RecordStore& store2, std::uint32_t f) {
    std::unique_ptr<WorkerPool> pool1 = CountingPool(store1);
    ValueCounter counter1(pool1.get());
    const SortedValueCounts& counts1 = PresentValues(counter1, store1, f, true, true);
    std::unique_ptr<WorkerPool> pool2 = CountingPool(store2);
    ValueCounter counter2(pool2.get());
    const SortedValueCounts& counts2 = PresentValues(counter2, store2, f, false, true);
    if (counts2.empty()) {
        // No file-2 value to agree with: as for a field without any present value.
        return 1.0;
    }
    std::vector<std::pair<std::string_view, std::int32_t>> groups2;
    for (const SortedValueCounts::Range& range : counts2.ranges) {
        for (std::size_t i = 0; i < range.counts.size(); ++i) {
            groups2.emplace_back(range.values[i], range.counts[i]);
        }
    }
    const auto n1 = static_cast<double>(counts1.total);
    const auto n2 = static_cast<double>(counts2.total);
    // Both lists ascend and hold each value once, so a merge meets the shared values in the order of the
    // pairwise comparison of every group with every group.
    double sum = 1e-12;
    auto g2 = groups2.begin();
    for (const SortedValueCounts::Range& range : counts1.ranges) {
        for (std::size_t i = 0; i < range.counts.size(); ++i) {
            while (g2 != groups2.end() && g2->first < range.values[i]) {
                ++g2;
            }
            if (g2 != groups2.end() && g2->first == range.values[i]) {
                sum = sum + (static_cast<double>(range.counts[i]) / n1) * static_cast<double>(g2->second);
            }
        }
    }
    return sum / n2;
}

double CapFinalU(int k, double u) {
    if (u <= kHighestU) {
        return u;
    }
    Log().Line("u of linking field ", k, " capped at ", kHighestU, " (was ", u, ")");
    return kHighestU;
}

} // namespace corvane
