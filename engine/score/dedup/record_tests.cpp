#include "engine/compare/missing_values.h"
#include "engine/parallel/worker_pool.h"
#include "engine/phonetic/name_text.h"
#include "engine/score/dedup/link_span.h"
#include "engine/score/dedup_scorer.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <string_view>

// The tests the deduplication makes once per record rather than once per pair: the missing bits of its
// linking values and a hash of each, case aside, so that unequal hashes settle most of the screening's
// comparisons without reading the values.
namespace corvane {

namespace {

// A hash of a value with a to z taken as A to Z: values equal ignoring case hash alike, so unequal hashes
// settle most comparisons of the screening pass without reading the values.
std::uint32_t FoldedHash(std::string_view value) {
    std::uint32_t h = 2166136261u;
    for (const char c : value) {
        h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 16777619u;
    }
    return h;
}

// Records a share of the record tests holds: a few pages of hashes.
constexpr std::uint32_t kTestShare = 4096;

} // namespace

DedupRecordTests::DedupRecordTests(const RecordStore& store, const EngineSettings& settings)
    : store_(store), n_(store.NumRecords()) {
    const dedup_scoring::LinkSpan span = dedup_scoring::LinkSpanOf(store, settings);
    b_ = span.b;
    l_ = span.l;
    // Left as they are: the threads that test the records write each entry, and so first touch its page.
    missing_ = MakePageArray<std::uint16_t>(n_);
    hashes_ = MakePageArray<std::uint32_t>(static_cast<std::size_t>(n_) * static_cast<std::size_t>(l_));
}

void DedupRecordTests::TestShare(std::size_t share) {
    MissingValueTest isMissing[kMaxLinkFields];
    for (int k = 0; k < l_; ++k) {
        isMissing[k] = MissingValueTest(k, MissingValueTest::Side::File1);
    }
    const auto from = static_cast<std::uint32_t>(share) * kTestShare;
    const std::uint32_t to = std::min(n_, from + kTestShare);
    const auto l = static_cast<std::size_t>(l_);
    for (std::uint32_t r = from; r < to; ++r) {
        std::uint16_t bits = 0;
        for (int k = 0; k < l_; ++k) {
            const std::string_view value = store_.FieldValue(r, static_cast<std::uint32_t>(b_ + k));
            hashes_[static_cast<std::size_t>(r) * l + static_cast<std::size_t>(k)] = FoldedHash(value);
            if (isMissing[k](value)) {
                bits = static_cast<std::uint16_t>(bits | (1u << k));
            }
        }
        missing_[r] = bits;
    }
}

void DedupRecordTests::Test(WorkerPool* pool) {
    if (!Made()) {
        return;
    }
    const std::size_t shares = (std::size_t{n_} + kTestShare - 1) / kTestShare;
    // Each thread takes the next share left until none is, whichever caller's thread it is.
    ForEachPart(pool, pool ? pool->size() : 1, [&](std::size_t) {
        for (std::size_t share; (share = next_.fetch_add(1, std::memory_order_relaxed)) < shares;) {
            TestShare(share);
        }
    });
}

} // namespace corvane
