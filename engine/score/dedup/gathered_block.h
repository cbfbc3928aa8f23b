#pragma once

#include "engine/compare/packed_text.h"
#include "engine/score/dedup/screen_bits.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The partner records of a walked record as the deduplication's passes read them, and the blocks of the
// walk's field gathered: a block's linking values copied next to each other in block order, and each field
// of all its records in columns, so that the screening compares every partner of a walked record in a few
// loops over plain arrays. Gathering copies the store's values as they are: a gathered partner reads
// exactly what a stored one reads.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// The partner record of a pair as the passes read it: its number, its missing bits, the FoldedHash of each
// linking value, and its values, read only when a pass needs them. A gathered partner's values are in a
// row of its gathered block; a stored partner's in its record in the store.
struct GatheredPartner {
    std::uint32_t record = 0;
    unsigned missing = 0;
    const std::uint32_t* hashes = nullptr;
    const char* row = nullptr;
    const std::uint32_t* lengths = nullptr;
    const std::size_t* offsets = nullptr;

    std::string_view Value(int k) const { return {row + offsets[k], lengths[k]}; }
};

struct StoredPartner {
    std::uint32_t record = 0;
    unsigned missing = 0;
    const std::uint32_t* hashes = nullptr;
    const char* data = nullptr; // the record's bytes
    const RecordStore* store = nullptr;
    std::uint32_t firstLinkField = 0;

    std::string_view Value(int k) const {
        return store->ValueIn(data, firstLinkField + static_cast<std::uint32_t>(k));
    }
};

// The linking values of the records of one block of the walk's field, copied next to each other in block
// order: every walked record of the block reads them all, so they are gathered once per block rather than
// fetched from all over the store for every pair.
class GatheredBlock {
public:
    void Gather(const RecordStore& store, std::uint32_t walkField, std::int32_t start, std::int32_t end,
                int b, int l, const std::uint16_t* missing, const std::uint32_t* hashes);
    std::int32_t size() const { return static_cast<std::int32_t>(records_.size()); }
    std::uint32_t Record(std::int32_t m) const { return records_[static_cast<std::size_t>(m)]; }
    GatheredPartner Partner(std::int32_t m) const;
    // Field k of every record of the block, one after the other in the order of the record numbers:
    // hashes, lengths and first 8 bytes (0 past a value's end); and their missing bits.
    const std::uint32_t* FieldHashes(int k) const { return byField_.data() + Column(k, 0); }
    const std::uint32_t* FieldLengths(int k) const { return byField_.data() + Column(k, 1); }
    const std::uint64_t* FieldWords(int k) const { return words_.data() + Column(k, 0) / 2; }
    // MissingMask of each record's missing bits.
    const std::uint32_t* MissingMasks() const { return missingMasks_.data(); }
    // In that order, the place of the first record numbered above `record`.
    std::int32_t FirstAbove(std::uint32_t record) const {
        return static_cast<std::int32_t>(std::upper_bound(numbers_.begin(), numbers_.end(), record) -
                                         numbers_.begin());
    }
    // The record at place i in that order, as its place in block order.
    std::int32_t AtPlace(std::int32_t i) const { return order_[static_cast<std::size_t>(i)]; }

private:
    // Where field k's column `c` (0 hashes, 1 lengths) starts in byField_.
    std::size_t Column(int k, int c) const { return (static_cast<std::size_t>(k) * 2 + c) * records_.size(); }

    int l_ = 0;
    std::size_t stride_ = 0;
    std::size_t offsets_[kMaxLinkFields] = {};
    std::vector<std::uint32_t> records_;
    std::vector<std::uint16_t> missing_;
    std::vector<std::uint32_t> lengths_; // l_ per record
    std::vector<std::uint32_t> hashes_;  // l_ per record
    std::vector<char> text_;             // stride_ per record
    // In the order of the record numbers, which makes the partners of a walked record the records from one
    // place to the end:
    std::vector<std::uint32_t> numbers_;      // the records
    std::vector<std::uint32_t> missingMasks_; // MissingMask of the missing bits
    std::vector<std::uint32_t> byField_;      // per field: the records' hashes, then their lengths
    std::vector<std::uint64_t> words_;        // per field: the records' first 8 bytes
    std::vector<std::int32_t> order_;         // by place in that order: the place in block order
};

void GatheredBlock::Gather(const RecordStore& store, std::uint32_t walkField, std::int32_t start,
                           std::int32_t end, int b, int l, const std::uint16_t* missing,
                           const std::uint32_t* hashes) {
    l_ = l;
    stride_ = 0;
    for (int k = 0; k < l; ++k) {
        offsets_[k] = stride_;
        stride_ += store.FieldWidth(static_cast<std::uint32_t>(b + k));
    }
    const auto n = static_cast<std::size_t>(end - start);
    records_.resize(n);
    missing_.resize(n);
    lengths_.resize(n * static_cast<std::size_t>(l));
    hashes_.resize(n * static_cast<std::size_t>(l));
    text_.resize(n * stride_ + packed::kMaxBytes); // a value is read a word at a time, past its end
    constexpr std::size_t kAhead = 4;              // the records lie all over the store: fetched a few ahead
    for (std::size_t m = 0; m < n; ++m) {
        if (m + kAhead < n) {
            const auto ahead = static_cast<std::uint32_t>(
                store.SortedRecord(walkField, start + static_cast<std::int32_t>(m + kAhead)));
            __builtin_prefetch(store.RecordData(ahead));
            __builtin_prefetch(hashes + static_cast<std::size_t>(ahead) * static_cast<std::size_t>(l));
            __builtin_prefetch(missing + ahead);
        }
        const auto q =
            static_cast<std::uint32_t>(store.SortedRecord(walkField, start + static_cast<std::int32_t>(m)));
        records_[m] = q;
        missing_[m] = missing[q];
        char* row = text_.data() + m * stride_;
        std::copy_n(hashes + static_cast<std::ptrdiff_t>(q) * l, l,
                    hashes_.begin() + static_cast<std::ptrdiff_t>(m) * l);
        for (int k = 0; k < l; ++k) {
            const std::string_view v = store.FieldValue(q, static_cast<std::uint32_t>(b + k));
            std::copy(v.begin(), v.end(), row + offsets_[k]);
            lengths_[m * static_cast<std::size_t>(l) + static_cast<std::size_t>(k)] =
                static_cast<std::uint32_t>(v.size());
        }
    }
    std::vector<std::int32_t>& byNumber = order_;
    byNumber.resize(n);
    for (std::size_t m = 0; m < n; ++m) {
        byNumber[m] = static_cast<std::int32_t>(m);
    }
    std::sort(byNumber.begin(), byNumber.end(), [this](std::int32_t x, std::int32_t y) {
        return records_[static_cast<std::size_t>(x)] < records_[static_cast<std::size_t>(y)];
    });
    numbers_.resize(n);
    missingMasks_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto m = static_cast<std::size_t>(byNumber[i]);
        numbers_[i] = records_[m];
        missingMasks_[i] = MissingMask(missing_[m]);
    }
    byField_.resize(n * 2 * static_cast<std::size_t>(l));
    words_.resize(n * static_cast<std::size_t>(l));
    for (int k = 0; k < l; ++k) {
        std::uint32_t* hashColumn = byField_.data() + Column(k, 0);
        std::uint32_t* lengthColumn = byField_.data() + Column(k, 1);
        std::uint64_t* wordColumn = words_.data() + Column(k, 0) / 2;
        for (std::size_t i = 0; i < n; ++i) {
            const auto m = static_cast<std::size_t>(byNumber[i]);
            const std::size_t at = m * static_cast<std::size_t>(l) + static_cast<std::size_t>(k);
            hashColumn[i] = hashes_[at];
            lengthColumn[i] = lengths_[at];
            wordColumn[i] = packed::Word(text_.data() + m * stride_ + offsets_[k]) &
                            packed::kKeep[std::min<std::uint32_t>(lengths_[at], 8)];
        }
    }
}

GatheredPartner GatheredBlock::Partner(std::int32_t m) const {
    const auto at = static_cast<std::size_t>(m);
    const std::size_t fields = static_cast<std::size_t>(l_);
    return {records_[at],
            missing_[at],
            hashes_.data() + at * fields,
            text_.data() + at * stride_,
            lengths_.data() + at * fields,
            offsets_};
}

// The end of block b of field f: the blocks lie end to end over all sort positions.
std::int32_t BlockEnd(const RecordStore& store, std::uint32_t f, std::int32_t b) {
    return b + 1 < store.BlockCount(f) ? store.BlockStart(b + 1, f) : store.Field(f).blocks[b].end;
}

} // namespace
} // namespace corvane::dedup_scoring
