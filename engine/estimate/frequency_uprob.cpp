#include "engine/estimate/frequency_uprob.h"

#include "engine/compare/missing_values.h"
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <vector>

namespace corvane {
namespace {

struct ValueGroup {
    std::string_view value;
    double count = 0.0;
};

// The distinct present values of field f in ascending byte order with their counts; `present` gets their
// total.
std::vector<ValueGroup> GroupValues(const RecordStore& store, std::uint32_t f, bool file1, double& present,
                                    bool logIndex) {
    const int k = static_cast<int>(f) - Settings().numBlockingOnlyFields;
    std::vector<std::string_view> values;
    values.reserve(store.NumRecords());
    for (std::uint32_t r = 0; r < store.NumRecords(); ++r) {
        const std::string_view v = store.FieldValue(r, f);
        if (!(file1 ? IsMissingValue1(k, v) : IsMissingValue2(k, v))) {
            values.push_back(v);
        }
    }
    std::sort(values.begin(), values.end());
    if (logIndex) {
        Log().Line("index done");
    }
    std::vector<ValueGroup> groups;
    for (const std::string_view v : values) {
        if (groups.empty() || groups.back().value != v) {
            groups.push_back({v, 0.0});
        }
        groups.back().count += 1.0;
    }
    present = static_cast<double>(values.size());
    return groups;
}

double UProb(const RecordStore& store, std::uint32_t f, int test, bool logIndex) {
    double n = 0.0;
    const std::vector<ValueGroup> groups = GroupValues(store, f, test == 1, n, logIndex);
    if (groups.empty()) {
        return 1.0;
    }
    double sum = 1e-12;
    for (const ValueGroup& g : groups) {
        sum = sum + (g.count / n) * g.count;
    }
    return sum / n;
}

} // namespace

double FrequencyUProb(const RecordStore& store, std::uint32_t f, int test) {
    return UProb(store, f, test, true);
}

std::vector<double> FrequencyUProbs(const RecordStore& store, std::uint32_t first, int count, int test) {
    std::vector<double> u(static_cast<std::size_t>(std::max(count, 0)));
    const unsigned threads = std::min(ScoringThreadCount(), static_cast<unsigned>(u.size()));
    if (threads <= 1) {
        for (std::size_t k = 0; k < u.size(); ++k) {
            u[k] = FrequencyUProb(store, first + static_cast<std::uint32_t>(k), test);
        }
        return u;
    }
    WorkerPool pool(threads);
    std::atomic<std::size_t> next{0};
    pool.Run([&](unsigned) {
        for (std::size_t k = next++; k < u.size(); k = next++) {
            u[k] = UProb(store, first + static_cast<std::uint32_t>(k), test, false);
        }
    });
    for (std::size_t k = 0; k < u.size(); ++k) {
        Log().Line("index done");
    }
    return u;
}

double FrequencyUProb2(const RecordStore& store1, const RecordStore& store2, std::uint32_t f) {
    double n1 = 0.0;
    double n2 = 0.0;
    const std::vector<ValueGroup> groups1 = GroupValues(store1, f, true, n1, false);
    const std::vector<ValueGroup> groups2 = GroupValues(store2, f, false, n2, false);
    if (groups2.empty()) {
        // No file-2 value to agree with: as for a field without any present value.
        return 1.0;
    }
    // Both lists ascend and hold each value once, so a merge meets the shared values in the order of the
    // pairwise comparison of every group with every group.
    double sum = 1e-12;
    auto g2 = groups2.begin();
    for (const ValueGroup& g1 : groups1) {
        while (g2 != groups2.end() && g2->value < g1.value) {
            ++g2;
        }
        if (g2 == groups2.end()) {
            break;
        }
        if (g2->value == g1.value) {
            sum = sum + (g1.count / n1) * g2->count;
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
