#include "engine/estimate/frequency_uprob.h"

#include "engine/compare/missing_values.h"
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane {
namespace {

// From this many present values up, a field's values are sorted on ScoringThreadCount() threads.
constexpr std::size_t kThreadedValues = std::size_t{1} << 16;

struct ValueGroup {
    std::string_view value;
    double count = 0.0;
};

// A value with its first 8 bytes as a big-endian number (zero beyond its end), so that most comparisons of
// the sort are one comparison of numbers. Stored values hold no NUL, so values with equal prefixes share
// their first bytes up to the end of the shorter one, within the prefix.
struct SortKey {
    std::uint64_t prefix;
    std::string_view value;

    explicit SortKey(std::string_view v) : prefix(KeyPrefix(v)), value(v) {}
    bool operator<(const SortKey& other) const {
        if (prefix != other.prefix) {
            return prefix < other.prefix;
        }
        // The first 8 bytes agree (or both values end within them, and are then equal): the rest decides.
        return value.substr(std::min<std::size_t>(value.size(), 8)) <
               other.value.substr(std::min<std::size_t>(other.value.size(), 8));
    }
};

// The distinct present values of field f in ascending byte order with their counts; `present` gets their
// total.
std::vector<ValueGroup> GroupValues(const RecordStore& store, std::uint32_t f, bool file1, double& present,
                                    bool logIndex) {
    const int k = static_cast<int>(f) - Settings().numBlockingOnlyFields;
    const MissingValueTest missing(k, file1 ? MissingValueTest::Side::File1 : MissingValueTest::Side::File2);
    std::vector<SortKey> values;
    values.reserve(store.NumRecords());
    for (std::uint32_t r = 0; r < store.NumRecords(); ++r) {
        const std::string_view v = store.FieldValue(r, f);
        if (!missing(v)) {
            values.emplace_back(v);
        }
    }
    std::vector<ValueGroup> groups;
    const auto add = [&groups](std::string_view v) {
        if (groups.empty() || groups.back().value != v) {
            groups.push_back({v, 0.0});
        }
        groups.back().count += 1.0;
    };
    const unsigned threads = values.size() < kThreadedValues ? 1 : ScoringThreadCount();
    if (threads == 1) {
        std::sort(values.begin(), values.end());
        if (logIndex) {
            Log().Line("index done");
        }
        for (const SortKey& key : values) {
            add(key.value);
        }
    } else {
        // Each thread sorts a share of the values in place; merging the sorted shares then meets the values
        // in ascending order, as one sort would, with no memory beyond the one list.
        WorkerPool pool(threads);
        const std::size_t n = values.size();
        pool.Run([&](unsigned part) {
            std::sort(values.begin() + static_cast<std::ptrdiff_t>(n * part / threads),
                      values.begin() + static_cast<std::ptrdiff_t>(n * (part + 1) / threads));
        });
        if (logIndex) {
            Log().Line("index done");
        }
        struct Head {
            SortKey key;
            std::size_t next;
            std::size_t end;
        };
        const auto later = [](const Head& a, const Head& b) { return b.key < a.key; };
        std::vector<Head> heads;
        for (unsigned part = 0; part < threads; ++part) {
            const std::size_t from = n * part / threads;
            const std::size_t to = n * (part + 1) / threads;
            if (from < to) {
                heads.push_back({values[from], from + 1, to});
            }
        }
        std::make_heap(heads.begin(), heads.end(), later);
        while (!heads.empty()) {
            std::pop_heap(heads.begin(), heads.end(), later);
            Head& head = heads.back();
            add(head.key.value);
            if (head.next < head.end) {
                head.key = values[head.next++];
                std::push_heap(heads.begin(), heads.end(), later);
            } else {
                heads.pop_back();
            }
        }
    }
    present = static_cast<double>(values.size());
    return groups;
}

} // namespace

double FrequencyUProb(const RecordStore& store, std::uint32_t f, int test) {
    double n = 0.0;
    const std::vector<ValueGroup> groups = GroupValues(store, f, test == 1, n, true);
    if (groups.empty()) {
        return 1.0;
    }
    double sum = 1e-12;
    for (const ValueGroup& g : groups) {
        sum = sum + (g.count / n) * g.count;
    }
    return sum / n;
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
