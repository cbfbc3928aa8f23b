#include "engine/store/record_store.h"

#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_log.h"
#include "engine/store/sort_index.h"
#include "engine/store/value_counts.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace corvane {

namespace {

std::size_t allocationLimit = 0;

// From this many distinct values up, a value-count index is built on the threads of the pool at hand.
constexpr std::size_t kThreadedIndexEntries = std::size_t{1} << 14;

bool WithinLimit(std::size_t bytes) {
    return allocationLimit == 0 || bytes <= allocationLimit;
}

// KeyPrefix of a key in a slot, up to its terminator.
std::uint64_t SlotPrefix(const char* key) {
    return KeyPrefix(std::string_view(key, strnlen(key, 8)));
}

// A record number with its key's first 8 bytes (KeyPrefix), for sorting a block index: 12 bytes, kept in
// 4-byte words so that an array of them has no gaps.
struct KeyEntry {
    std::uint32_t words[3];

    void Set(std::uint64_t prefix, std::int32_t record) {
        words[0] = static_cast<std::uint32_t>(prefix >> 32);
        words[1] = static_cast<std::uint32_t>(prefix);
        words[2] = static_cast<std::uint32_t>(record);
    }
    std::uint64_t Prefix() const { return (std::uint64_t{words[0]} << 32) | words[1]; }
    std::int32_t Record() const { return static_cast<std::int32_t>(words[2]); }
};

// `n` zero-filled `T` (one at least) sized exactly, for tables kept through the scoring, where the rounding
// of a huge page would raise the peak; large ones are fresh pages, first touched by whoever writes them. Null
// when there is no memory.
template <PlainElement T> PagePointer<T> ExactArray(std::size_t n) {
    return PagePointer<T>(static_cast<T*>(std::calloc(std::max<std::size_t>(n, 1), sizeof(T))),
                          PageRelease{});
}

} // namespace

std::uint64_t KeyPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0U);
    }
    return prefix;
}

void SetStoreAllocationLimitForTesting(std::size_t maxBytes) {
    allocationLimit = maxBytes;
}

BlockEntry BlockList::operator[](std::int32_t b) const {
    const std::int32_t end = ends_[static_cast<std::size_t>(b)];
    const std::int32_t begin = b == 0 ? 0 : ends_[static_cast<std::size_t>(b) - 1];
    const std::int32_t last = store_->SortedRecord(field_, end - 1);
    return BlockEntry{store_->FieldValue(static_cast<std::uint32_t>(last), field_), end - begin, end};
}

namespace {

// A hash of a value's bytes for the value-count index.
std::uint64_t HashValue(std::string_view v) {
    std::uint64_t h = (v.size() + 1) * 0x9e3779b97f4a7c15ULL;
    std::size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, v.data() + i, 8);
        h = (h ^ w) * 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 31;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, v.data() + i, v.size() - i);
    h = (h ^ w) * 0x94d049bb133111ebULL;
    return h ^ (h >> 29);
}

} // namespace

void ValueFrequencies::Index(WorkerPool* pool) {
    slots_.reset();
    slotCount_ = 0;
    std::size_t size = 16;
    while (size < 2 * size_) {
        size *= 2;
    }
    PagePointer<std::int32_t> slots = ExactArray<std::int32_t>(size); // zero-filled
    if (!slots) {
        return;
    }
    std::int32_t* const table = slots.get();
    const std::size_t mask = size - 1;
    // Where an entry lands depends on the order of insertion, what Find returns does not: the values are
    // distinct. So shares of the entries are inserted on the pool's threads at once.
    const bool threaded = pool && pool->size() > 1 && size_ >= kThreadedIndexEntries;
    const std::size_t parts = threaded ? pool->size() * 4 : 1;
    ForEachPart(threaded ? pool : nullptr, parts, [&](std::size_t part) {
        const std::size_t from = size_ * part / parts;
        const std::size_t to = size_ * (part + 1) / parts;
        for (std::size_t e = from; e < to; ++e) {
            const auto number = static_cast<std::int32_t>(e + 1);
            for (std::size_t at = HashValue(entries_[e].value) & mask;; at = (at + 1) & mask) {
                std::atomic_ref<std::int32_t> slot(table[at]);
                std::int32_t empty = 0;
                if (slot.load(std::memory_order_relaxed) == 0 &&
                    slot.compare_exchange_strong(empty, number, std::memory_order_relaxed)) {
                    break;
                }
            }
        }
    });
    slots_ = std::move(slots);
    slotCount_ = size;
}

const std::int32_t* ValueFrequencies::Find(std::string_view value) const {
    if (slotCount_ > 0) {
        const std::size_t mask = slotCount_ - 1;
        for (std::size_t at = HashValue(value) & mask; slots_[at] != 0; at = (at + 1) & mask) {
            const Entry& e = entries_[static_cast<std::size_t>(slots_[at] - 1)];
            if (e.value == value) {
                return &e.count;
            }
        }
        return nullptr;
    }
    const Entry* it = std::lower_bound(begin(), end(), value,
                                       [](const Entry& e, std::string_view v) { return e.value < v; });
    if (it == end() || it->value != value) {
        return nullptr;
    }
    return &it->count;
}

RecordStore::RecordStore(std::uint32_t numRecords, std::uint32_t numFields, const FieldDesc* settingsFields,
                         StoreSide side) {
    numFields_ = std::min<std::uint32_t>(numFields, kMaxFields);
    for (std::uint32_t k = 0; k < numFields_; ++k) {
        const FieldDesc& d = settingsFields[k];
        const std::int32_t width = side == StoreSide::File1 ? d.len : d.len0;
        fields_[k].valueSpecific = d.valueSpecific;
        fields_[k].blocking = d.blocking;
        fields_[k].pos = side == StoreSide::File1 ? d.pos : d.pos0;
        widths_[k] = static_cast<std::uint32_t>(std::max(width, 0));
        const std::uint32_t bytes = widths_[k] > 65535 ? 4 : widths_[k] > 255 ? 2 : 1;
        lengthBytes_ = std::max(lengthBytes_, bytes);
    }
    // A value's length is kept beside its slot, so that reading a value never scans for its end.
    std::uint64_t running = std::uint64_t{numFields_} * lengthBytes_;
    for (std::uint32_t k = 0; k < numFields_; ++k) {
        offsets_[k] = static_cast<std::uint32_t>(std::min<std::uint64_t>(running, UINT32_MAX));
        running += widths_[k] + 1ULL;
    }
    std::size_t bytes = 0;
    const bool fits = running <= std::numeric_limits<std::uint32_t>::max() &&
                      !__builtin_mul_overflow(static_cast<std::size_t>(numRecords), running, &bytes) &&
                      !__builtin_add_overflow(bytes, kSlotReadBytes, &bytes);
    if (!fits || !WithinLimit(bytes) || !records_.Allocate(bytes)) {
        Log().Line("Insufficient memory!");
        RunErrorCode = side == StoreSide::File1 ? 201 : 202;
        failed_ = true;
        return;
    }
    recordSize_ = static_cast<std::uint32_t>(running);
    numRecords_ = numRecords;
}

RecordStore::~RecordStore() = default;

void RecordStore::StoreFieldValue(std::uint32_t r, std::uint32_t f, std::string_view text) {
    if (r >= numRecords_ || f >= numFields_) {
        return;
    }
    if (haveClusters_) {
        DropClusters();
    }
    char* record = records_.data() + static_cast<std::size_t>(r) * recordSize_;
    char* slot = record + offsets_[f];
    std::size_t n = std::min<std::size_t>(text.size(), widths_[f]);
    if (const void* nul = n > 0 ? std::memchr(text.data(), '\0', n) : nullptr) {
        n = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    }
    if (n > 0) {
        std::memcpy(slot, text.data(), n);
    }
    slot[n] = '\0';
    if (lengthBytes_ == 1) {
        record[f] = static_cast<char>(static_cast<unsigned char>(n));
    } else if (lengthBytes_ == 2) {
        const auto wide = static_cast<std::uint16_t>(n);
        std::memcpy(record + 2 * f, &wide, sizeof wide);
    } else {
        const auto wide = static_cast<std::uint32_t>(n);
        std::memcpy(record + 4 * f, &wide, sizeof wide);
    }
}

bool RecordStore::InitSortIndexes() {
    bool ok = true;
    for (std::uint32_t k = 0; k < numFields_ && ok; ++k) {
        if (fields_[k].blocking != 1) {
            continue;
        }
        const std::size_t bytes = static_cast<std::size_t>(numRecords_) * sizeof(std::int32_t);
        PagePointer<std::int32_t> index =
            WithinLimit(bytes) ? MakePageArray<std::int32_t>(numRecords_) : nullptr;
        if (!index) {
            Log().Line("Insufficient memory!");
            RunErrorCode = 201;
            ok = false;
            break;
        }
        fields_[k].sortIndex = std::move(index);
    }
    Log().Line("init index done");
    return ok;
}

void RecordStore::BuildBlockIndex(std::uint32_t f, WorkerPool* pool) {
    const IndexResult result = BuildBlockIndexUnlogged(f, pool);
    if (result != IndexResult::Skipped) {
        Log().Line("indexing start");
    }
    if (result == IndexResult::NoMemory) {
        Log().Line("Insufficient memory!");
        RunErrorCode = 201;
    }
}

RecordStore::IndexResult RecordStore::BuildBlockIndexUnlogged(std::uint32_t f, WorkerPool* pool) {
    if (f >= numFields_ || !fields_[f].sortIndex || numRecords_ == 0) {
        return IndexResult::Skipped;
    }
    StoreField& field = fields_[f];
    clustered_[f].Release();
    std::int32_t* x = field.sortIndex.get();
    const auto n = static_cast<std::int32_t>(numRecords_);
    // The threads of the pool take shares of the records in turn, in every step that goes over them all.
    const bool threaded = pool && pool->size() > 1 && numRecords_ >= kThreadedCountRecords;
    const unsigned shares = threaded ? pool->size() * 8 : 1;
    const auto share = [n, shares](unsigned part) {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(n) * part / shares);
    };
    const auto onShares = [&](const auto& each) {
        ForEachPart(pool, shares, [&each](std::size_t part) { each(static_cast<unsigned>(part)); });
    };
    // Most comparisons are decided by the first 8 key bytes: sorted beside each record number (12 bytes a
    // record, released below), they spare the sort a walk over the whole records for each comparison. A
    // key no wider than 8 bytes is decided by them alone.
    const PagePointer<KeyEntry> entryArray = WithinLimit(static_cast<std::size_t>(n) * sizeof(KeyEntry))
                                                 ? MakePageArray<KeyEntry>(numRecords_)
                                                 : nullptr;
    KeyEntry* const entries = entryArray.get();
    const bool shortKeys = widths_[f] <= 8;
    const auto lessEntry = [this, f, shortKeys](const KeyEntry& a, const KeyEntry& b) {
        const std::uint64_t pa = a.Prefix();
        const std::uint64_t pb = b.Prefix();
        if (pa != pb) {
            return pa < pb;
        }
        // Equal prefixes: equal keys when they end within them, else the rest decides.
        return !shortKeys && (pa & 0xff) != 0 &&
               std::strcmp(Slot(static_cast<std::uint32_t>(a.Record()), f) + 8,
                           Slot(static_cast<std::uint32_t>(b.Record()), f) + 8) < 0;
    };
    const auto fillEntries = [this, f, entries, x](std::int32_t from, std::int32_t to) {
        for (std::int32_t r = from; r < to; ++r) {
            x[r] = r;
            if (entries) {
                entries[r].Set(SlotPrefix(Slot(static_cast<std::uint32_t>(r), f)), r);
            }
        }
    };
    onShares([&](unsigned part) { fillEntries(share(part), share(part + 1)); });
    const auto same = [](const auto& entry) -> const auto& {
        return entry;
    };
    // Without room for the entries the sort walks the records.
    const auto lessRecord = [this, f](std::int32_t a, std::int32_t b) {
        return std::strcmp(Slot(static_cast<std::uint32_t>(a), f), Slot(static_cast<std::uint32_t>(b), f)) <
               0;
    };
    if (entries) {
        if (threaded) {
            detail::SortEntriesOnPool(entries, n, same, lessEntry, *pool,
                                      [&](KeyEntry*) { fillEntries(0, n); });
        } else {
            detail::SortIndexByKey(entries, n, same, lessEntry);
        }
    } else if (threaded) {
        detail::SortIdentityIndexOnPool(x, n, same, lessRecord, *pool);
    } else {
        detail::SortIndexByKey(x, n, same, lessRecord);
    }
    // Whether the keys at sort positions p and p + 1 differ.
    const auto blockEndsAfter = [&](std::int32_t p) {
        return entries ? lessEntry(entries[p], entries[p + 1]) : lessRecord(x[p], x[p + 1]);
    };

    BlockList& blocks = field.blocks;
    blocks.store_ = this;
    blocks.field_ = f;
    // Where a block ends: counted first, a share at a time, so the list takes exactly 4 bytes a block and
    // each share knows where its ends go.
    std::vector<std::int32_t> endsInShare(shares + 1, 0);
    const auto endsBetween = [&](unsigned part, const auto& atEnd) {
        const std::int32_t last = std::min(share(part + 1), n - 1);
        for (std::int32_t p = share(part); p < last; ++p) {
            if (blockEndsAfter(p)) {
                atEnd(p + 1);
            }
        }
    };
    onShares([&](unsigned part) {
        if (entries) {
            for (std::int32_t p = share(part); p < share(part + 1); ++p) {
                x[p] = entries[p].Record();
            }
        }
        std::int32_t count = 0;
        endsBetween(part, [&count](std::int32_t) { ++count; });
        endsInShare[part + 1] = count;
    });
    for (unsigned part = 0; part < shares; ++part) {
        endsInShare[part + 1] += endsInShare[part];
    }
    const std::int32_t numBlocks = endsInShare[shares] + 1;
    blocks.ends_.clear();
    blocks.ends_.shrink_to_fit();
    blocks.prefixes_.clear();
    blocks.prefixes_.shrink_to_fit();
    try {
        blocks.ends_.resize(static_cast<std::size_t>(numBlocks));
    } catch (const std::bad_alloc&) {
        return IndexResult::NoMemory;
    }
    onShares([&](unsigned part) {
        std::int32_t* at = blocks.ends_.data() + endsInShare[part];
        endsBetween(part, [&at](std::int32_t end) { *at++ = end; });
    });
    blocks.ends_.back() = n;
    // The key prefixes let FindBlock search without reading the records; without memory it reads them.
    try {
        blocks.prefixes_.reserve(static_cast<std::size_t>(numBlocks));
        for (const std::int32_t end : blocks.ends_) {
            blocks.prefixes_.push_back(entries ? entries[end - 1].Prefix()
                                               : SlotPrefix(Slot(static_cast<std::uint32_t>(x[end - 1]), f)));
        }
    } catch (const std::bad_alloc&) {
        blocks.prefixes_.clear();
    }
    return IndexResult::Built;
}

void RecordStore::ComputeValueFrequencies(std::uint32_t f, WorkerPool* pool) {
    Log().Line("compute freqency ", f);
    if (ComputeValueFrequenciesUnlogged(f, pool) == IndexResult::NoMemory) {
        Log().Line("Insufficient memory!");
    }
}

RecordStore::IndexResult RecordStore::ComputeValueFrequenciesUnlogged(std::uint32_t f, WorkerPool* pool) {
    if (f >= numFields_) {
        return IndexResult::Skipped;
    }
    try {
        ValueFrequencies& table = fields_[f].valueFrequencies;
        const ValueFrequencies::Entry* const old = table.begin();
        const std::size_t oldSize = table.size();
        PagePointer<ValueFrequencies::Entry> merged;
        std::size_t size = 0;
        std::unique_ptr<char[]> text;
        const auto makeEntries = [&merged, &size](std::size_t n) {
            merged = ExactArray<ValueFrequencies::Entry>(n);
            if (!merged) {
                throw std::bad_alloc();
            }
            size = n;
        };
        {
            ValueCounter counter(pool);
            const SortedValueCounts& counts = counter.Count(*this, f, nullptr, true);
            const std::vector<SortedValueCounts::Range>& ranges = counts.ranges;
            if (oldSize == 0) {
                // Each range's entries and text go to their own places, so that the ranges are copied on the
                // pool's threads at once.
                std::vector<std::size_t> firstEntry(ranges.size() + 1, 0);
                std::vector<std::size_t> firstByte(ranges.size() + 1, 0);
                ForEachPart(pool, ranges.size(), [&](std::size_t r) {
                    std::size_t bytes = 0;
                    for (const std::string_view v : ranges[r].values) {
                        bytes += v.size();
                    }
                    firstEntry[r + 1] = ranges[r].counts.size();
                    firstByte[r + 1] = bytes;
                });
                for (std::size_t r = 0; r < ranges.size(); ++r) {
                    firstEntry[r + 1] += firstEntry[r];
                    firstByte[r + 1] += firstByte[r];
                }
                makeEntries(firstEntry.back());
                text = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(firstByte.back(), 1));
                ForEachPart(pool, ranges.size(), [&](std::size_t r) {
                    ValueFrequencies::Entry* out = merged.get() + firstEntry[r];
                    char* at = text.get() + firstByte[r];
                    const SortedValueCounts::Range& range = ranges[r];
                    for (std::size_t i = 0; i < range.counts.size(); ++i) {
                        const std::string_view v = range.values[i];
                        std::memcpy(at, v.data(), v.size());
                        out[i] = {std::string_view(at, v.size()), range.counts[i]};
                        at += v.size();
                    }
                });
            } else {
                // The runs of equal values, as (value, count), merged with what an earlier call left.
                std::vector<ValueFrequencies::Entry> runs;
                for (const SortedValueCounts::Range& range : ranges) {
                    for (std::size_t i = 0; i < range.counts.size(); ++i) {
                        runs.push_back({range.values[i], range.counts[i]});
                    }
                }
                std::vector<ValueFrequencies::Entry> both;
                both.reserve(runs.size() + oldSize);
                std::size_t a = 0;
                std::size_t b = 0;
                while (a < runs.size() || b < oldSize) {
                    if (b == oldSize || (a < runs.size() && runs[a].value <= old[b].value)) {
                        if (b < oldSize && runs[a].value == old[b].value) {
                            ++b; // the new count wins
                        }
                        both.push_back(runs[a++]);
                    } else {
                        both.push_back(old[b++]);
                    }
                }
                std::size_t textBytes = 0;
                for (const auto& e : both) {
                    textBytes += e.value.size();
                }
                text = std::make_unique<char[]>(textBytes == 0 ? 1 : textBytes);
                makeEntries(both.size());
                std::size_t at = 0;
                for (std::size_t i = 0; i < both.size(); ++i) {
                    const std::string_view v = both[i].value;
                    std::memcpy(text.get() + at, v.data(), v.size());
                    merged[i] = {std::string_view(text.get() + at, v.size()), both[i].count};
                    at += v.size();
                }
            }
        }
        table.entries_ = std::move(merged);
        table.size_ = size;
        table.text_ = std::move(text);
        table.Index(pool);
    } catch (const std::bad_alloc&) {
        return IndexResult::NoMemory;
    }
    return IndexResult::Built;
}

bool RecordStore::ClusterRecords(std::uint32_t f, WorkerPool* pool) {
    if (f >= numFields_ || !fields_[f].sortIndex || fields_[f].blocks.empty()) {
        return false;
    }
    PageBuffer& copy = clustered_[f];
    copy.Release();
    const std::size_t bytes = static_cast<std::size_t>(numRecords_) * recordSize_ + kSlotReadBytes;
    if (!WithinLimit(bytes) || !copy.Allocate(bytes)) {
        return false;
    }
    const std::int32_t* x = fields_[f].sortIndex.get();
    const auto copyRange = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t p = from; p < to; ++p) {
            std::memcpy(copy.data() + static_cast<std::size_t>(p) * recordSize_,
                        RecordData(static_cast<std::uint32_t>(x[p])), recordSize_);
        }
    };
    // Shares taken in turn, so that a thread held up elsewhere delays only the share it holds. Shares taken
    // one after another lie far apart, so that the threads' first writes fault in different huge pages at
    // the same time rather than wait for one another's.
    const std::uint64_t threads = pool && pool->size() > 1 ? pool->size() : 1;
    constexpr std::uint64_t kSharesPerThread = 8;
    const std::uint64_t parts = threads > 1 ? threads * kSharesPerThread : 1;
    ForEachPart(pool, parts, [&](std::size_t taken) {
        const std::uint64_t part = taken % threads * kSharesPerThread + taken / threads;
        copyRange(static_cast<std::uint32_t>(numRecords_ * part / parts),
                  static_cast<std::uint32_t>(numRecords_ * (part + 1) / parts));
    });
    haveClusters_ = true;
    return true;
}

void RecordStore::DropClusters() {
    for (PageBuffer& copy : clustered_) {
        copy.Release();
    }
    haveClusters_ = false;
}

std::int32_t RecordStore::BlockStart(std::int32_t b, std::uint32_t f) const {
    return b == 0 ? 0 : fields_[f].blocks.ends_[static_cast<std::size_t>(b) - 1];
}

std::int32_t FindBlock(std::string_view key, const BlockList& blocks, std::int32_t lo, std::int32_t hi) {
    if (lo <= hi && blocks.prefixes_.size() == static_cast<std::size_t>(blocks.size())) {
        // Only the blocks whose keys begin as `key` does can hold it.
        const std::uint64_t prefix = KeyPrefix(key);
        const std::uint64_t* all = blocks.prefixes_.data();
        const std::uint64_t* first = std::lower_bound(all + lo, all + hi + 1, prefix);
        const std::uint64_t* last = std::upper_bound(first, all + hi + 1, prefix);
        if (first == last) {
            return -1;
        }
        lo = static_cast<std::int32_t>(first - all);
        hi = static_cast<std::int32_t>(last - all) - 1;
        // A key of fewer than 8 bytes without a NUL ends inside its prefix, and so do the keys sharing it.
        if (lo == hi && key.size() < 8 && key.find('\0') == std::string_view::npos) {
            return lo;
        }
    }
    while (lo <= hi) {
        const auto mid = static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
        const std::string_view midKey = blocks[mid].key;
        if (key == midKey) {
            return mid;
        }
        if (key < midKey) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

} // namespace corvane
