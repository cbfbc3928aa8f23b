#include "engine/store/value_counts.h"

#include "engine/parallel/worker_pool.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <new>
#include <type_traits>

namespace corvane {

// A value of a record with its first 8 bytes as a big-endian number (zero beyond its end), so that most
// comparisons are one comparison of numbers; the value itself is found through its record (KeyOrder).
// Stored values hold no NUL: equal prefixes whose last byte is zero belong to equal values that end within
// them; otherwise both values are longer and the rest decides. Left uninitialised: the buffer of keys is
// written only where it is used.
struct ValueCounter::Key {
    std::uint64_t prefix;
    std::uint32_t record;
    std::uint32_t size;
};

namespace {

using Key = ValueCounter::Key;
static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_default_constructible_v<Key>,
              "keys live in a buffer of plain bytes");

// The order of the keys of one field of a store, and their values.
class KeyOrder {
public:
    KeyOrder(const RecordStore& store, std::uint32_t f)
        : records_(store.NumRecords() > 0 ? store.RecordData(0) : nullptr), recordSize_(store.RecordSize()),
          offset_(store.SlotOffset(f)) {}

    std::string_view Value(const Key& key) const {
        return {records_ + std::size_t{key.record} * recordSize_ + offset_, key.size};
    }
    bool operator()(const Key& a, const Key& b) const {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        return (a.prefix & 0xff) != 0 && Rest(a) < Rest(b);
    }
    bool Equal(const Key& a, const Key& b) const {
        return a.prefix == b.prefix && ((a.prefix & 0xff) == 0 || Rest(a) == Rest(b));
    }

private:
    std::string_view Rest(const Key& key) const {
        return {records_ + std::size_t{key.record} * recordSize_ + offset_ + 8, key.size - 8};
    }

    const char* records_;
    std::size_t recordSize_;
    std::uint32_t offset_;
};

// Keys each share gives to the sample from which the ranges' bounds are chosen.
constexpr std::size_t kSamplesPerShare = 64;

// Keys of the kept values of records from..to-1 into `out`; returns where they end.
Key* GatherKeys(const RecordStore& store, std::uint32_t f, std::uint32_t from, std::uint32_t to,
                const std::function<bool(std::string_view)>& skip, Key* out) {
    for (std::uint32_t r = from; r < to; ++r) {
        const std::string_view v = store.ValueIn(store.RecordData(r), f);
        if (skip && skip(v)) {
            continue;
        }
        out->prefix = KeyPrefix(v);
        out->record = r;
        out->size = static_cast<std::uint32_t>(v.size());
        ++out;
    }
    return out;
}

struct Span {
    const Key* begin;
    const Key* end;
};

// Appends to `out` the runs of equal keys of sorted spans, merged.
void MergeRuns(std::vector<Span>& spans, const KeyOrder& order, bool withValues,
               SortedValueCounts::Range& out) {
    std::erase_if(spans, [](const Span& s) { return s.begin == s.end; });
    const auto later = [&order](const Span& a, const Span& b) { return order(*b.begin, *a.begin); };
    std::make_heap(spans.begin(), spans.end(), later);
    const Key* last = nullptr; // a key of the latest run
    while (!spans.empty()) {
        std::pop_heap(spans.begin(), spans.end(), later);
        Span& head = spans.back();
        const Key& key = *head.begin;
        if (!last || !order.Equal(*last, key)) {
            out.counts.push_back(0);
            if (withValues) {
                out.values.push_back(order.Value(key));
            }
            last = &key;
        }
        // the equal keys of this span at once
        const Key* end = head.begin + 1;
        while (end != head.end && order.Equal(*end, key)) {
            ++end;
        }
        out.counts.back() += static_cast<std::int32_t>(end - head.begin);
        head.begin = end;
        if (head.begin == head.end) {
            spans.pop_back();
        } else {
            std::push_heap(spans.begin(), spans.end(), later);
        }
    }
}

} // namespace

ValueCounter::ValueCounter(WorkerPool* pool) : pool_(pool) {}

ValueCounter::~ValueCounter() = default;

const SortedValueCounts& ValueCounter::Count(const RecordStore& store, std::uint32_t f,
                                             const std::function<bool(std::string_view)>& skip,
                                             bool withValues) {
    const std::uint32_t n = f < store.NumFields() ? store.NumRecords() : 0;
    // More shares than threads, so that a thread held up elsewhere holds up little.
    const unsigned parts = pool_ && pool_->size() > 1 && n >= kThreadedCountRecords ? pool_->size() * 4 : 1;
    for (SortedValueCounts::Range& range : result_.ranges) {
        range.counts.clear();
        range.values.clear();
    }
    result_.ranges.resize(parts);
    result_.total = 0;
    if (n == 0) {
        return result_;
    }
    if (capacity_ < n) {
        keys_.Release();
        capacity_ = 0;
        if (!keys_.AllocateArray(std::size_t{n} * sizeof(Key))) {
            throw std::bad_alloc();
        }
        capacity_ = n;
    }
    Key* const gathered = reinterpret_cast<Key*>(keys_.data());
    const KeyOrder order(store, f);

    // Each share keeps its kept keys, sorted, at the start of its own records' places.
    std::vector<Span> shares(parts);
    const auto first = [&](unsigned part) {
        return static_cast<std::uint32_t>(std::uint64_t{n} * part / parts);
    };
    const auto sortShare = [&](unsigned part) {
        Key* begin = gathered + first(part);
        Key* end = GatherKeys(store, f, first(part), first(part + 1), skip, begin);
        std::sort(begin, end, order);
        shares[part] = {begin, end};
    };
    if (parts == 1) {
        sortShare(0);
        result_.total = static_cast<std::size_t>(shares[0].end - shares[0].begin);
        MergeRuns(shares, order, withValues, result_.ranges[0]);
        return result_;
    }
    ForEachPart(pool_, parts, [&](std::size_t part) { sortShare(static_cast<unsigned>(part)); });
    for (const Span& share : shares) {
        result_.total += static_cast<std::size_t>(share.end - share.begin);
    }

    // Bounds of the ranges from a sample of every share; equal keys always fall into the same range.
    std::vector<Key> sample;
    for (const Span& share : shares) {
        const auto size = static_cast<std::size_t>(share.end - share.begin);
        for (std::size_t i = 0; size > 0 && i < kSamplesPerShare; ++i) {
            sample.push_back(share.begin[size * i / kSamplesPerShare]);
        }
    }
    std::sort(sample.begin(), sample.end(), order);
    std::vector<Key> bounds; // range r holds the keys above bound r - 1 and up to bound r
    for (unsigned r = 1; r < parts && !sample.empty(); ++r) {
        bounds.push_back(sample[sample.size() * r / parts]);
    }
    ForEachPart(pool_, bounds.size() + 1, [&](std::size_t r) {
        std::vector<Span> spans;
        std::size_t keys = 0;
        for (const Span& share : shares) {
            const Key* begin =
                r == 0 ? share.begin : std::upper_bound(share.begin, share.end, bounds[r - 1], order);
            const Key* end =
                r == bounds.size() ? share.end : std::upper_bound(begin, share.end, bounds[r], order);
            spans.push_back({begin, end});
            keys += static_cast<std::size_t>(end - begin);
        }
        SortedValueCounts::Range& out = result_.ranges[r];
        // room for a run a key: pages that stay unused are never touched
        out.counts.reserve(keys);
        if (withValues) {
            out.values.reserve(keys);
        }
        MergeRuns(spans, order, withValues, out);
    });
    return result_;
}

} // namespace corvane
