#include "engine/estimate/pattern_count.h"

#include "engine/compare/missing_values.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>

namespace corvane {
namespace {

// The linking values of one record and which of them are missing (bit k for linking field k).
struct PairSide {
    std::uint16_t missing = 0;
    std::string_view values[kMaxLinkFields];
};

using MissingTest = bool (*)(int, std::string_view);

void Gather(const RecordStore& store, std::uint32_t record, int numFields, MissingTest isMissing,
            PairSide& side) {
    const auto nb = static_cast<std::uint32_t>(Settings().numBlockingOnlyFields);
    side.missing = 0;
    for (int k = 0; k < numFields; ++k) {
        side.values[k] = store.FieldValue(record, nb + static_cast<std::uint32_t>(k));
        if (isMissing(k, side.values[k])) {
            side.missing = static_cast<std::uint16_t>(side.missing | (1u << k));
        }
    }
}

std::uint32_t PatternOf(const PairSide& a, const PairSide& b, int numFields) {
    const unsigned present = ~static_cast<unsigned>(a.missing | b.missing);
    std::uint32_t pattern = 0;
    for (int k = 0; k < numFields; ++k) {
        if ((present >> k) & 1u) {
            pattern += (a.values[k] == b.values[k] ? kCodeAgree : kCodeDisagree) * kPowersOf3[k];
        }
    }
    return pattern;
}

// Replaces each linking value of `sides` by a number equal for equal bytes (its rank among the values of
// that field), the numbers of one side next to each other in `ranks`: the pairs of a block, whose count
// grows with its square, then compare numbers in place of strings.
void RankValues(const std::vector<PairSide>& sides, int numFields, std::vector<std::uint32_t>& ranks,
                std::vector<std::uint32_t>& order) {
    const auto width = static_cast<std::size_t>(numFields);
    const std::size_t n = sides.size();
    ranks.resize(n * width);
    order.resize(n);
    for (std::size_t k = 0; k < width; ++k) {
        for (std::uint32_t i = 0; i < n; ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return sides[x].values[k] < sides[y].values[k]; });
        std::uint32_t rank = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && sides[order[i]].values[k] != sides[order[i - 1]].values[k]) {
                ++rank;
            }
            ranks[order[i] * width + k] = rank;
        }
    }
}

// PatternOf over ranked values.
std::uint32_t PatternOfRanks(const std::uint32_t* a, unsigned missingA, const std::uint32_t* b,
                             unsigned missingB, int numFields) {
    const unsigned present = ~(missingA | missingB);
    std::uint32_t pattern = 0;
    for (int k = 0; k < numFields; ++k) {
        if ((present >> k) & 1u) {
            pattern += (a[k] == b[k] ? kCodeAgree : kCodeDisagree) * kPowersOf3[k];
        }
    }
    return pattern;
}

bool IsMissingInPattern(int k, std::string_view value, const std::string* missing, int numMissing) {
    if (value.empty()) {
        return true;
    }
    if (Settings().LinkField(k).role == kRoleBirthDate) {
        return value.substr(0, 2) == std::string_view(missing[0]).substr(0, 2);
    }
    const int n = std::clamp(numMissing, 0, kMaxMissing);
    return std::find(missing, missing + n, value) != missing + n;
}

int BlockFirst(const BlockEntry& block) {
    return block.end - block.count;
}

} // namespace

bool IsMissingInPattern1(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissingInPattern(k, value, p.missing, p.numMissing);
}

bool IsMissingInPattern2(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissingInPattern(k, value, p.missing0, p.numMissing0);
}

void CountPatternsDedup(const RecordStore& store, PatternTable& table, const Sink& sink) {
    const int L = table.NumFields();
    const auto width = static_cast<std::size_t>(L);
    const std::int32_t blocks = store.BlockCount(0);
    std::vector<PairSide> sides;
    std::vector<std::uint32_t> ranks;
    std::vector<std::uint32_t> order;
    for (std::int32_t b = 0; b < blocks; ++b) {
        sink.Event1(b + 1, blocks);
        const BlockEntry block = store.Field(0).blocks[b];
        const auto n = static_cast<std::size_t>(block.count);
        sides.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto record = static_cast<std::uint32_t>(
                store.SortedRecord(0, BlockFirst(block) + static_cast<std::int32_t>(i)));
            Gather(store, record, L, IsMissingValue1, sides[i]);
        }
        if (n < 2) {
            continue;
        }
        RankValues(sides, L, ranks, order);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                table.Add(PatternOfRanks(&ranks[i * width], sides[i].missing, &ranks[j * width],
                                         sides[j].missing, L));
            }
        }
    }
    Log().Line("computing EM done.");
}

void CountPatternsLink(const RecordStore& store1, const RecordStore& store2, PatternTable& table,
                       const Sink& sink) {
    const int L = table.NumFields();
    const std::int32_t blocks = store1.BlockCount(0);
    const BlockList& blocks2 = store2.Field(0).blocks;
    std::vector<PairSide> sides1;
    std::vector<PairSide> sides2;
    for (std::int32_t b = 0; b < blocks; ++b) {
        sink.Event3(b + 1, blocks);
        const BlockEntry block1 = store1.Field(0).blocks[b];
        const std::int32_t match = FindBlock(block1.key, blocks2, 0, blocks2.size() - 1);
        if (match < 0) {
            continue;
        }
        const BlockEntry block2 = blocks2[match];
        sides1.resize(static_cast<std::size_t>(block1.count));
        for (std::int32_t i = 0; i < block1.count; ++i) {
            const auto record = static_cast<std::uint32_t>(store1.SortedRecord(0, BlockFirst(block1) + i));
            Gather(store1, record, L, IsMissingInPattern1, sides1[static_cast<std::size_t>(i)]);
        }
        sides2.resize(static_cast<std::size_t>(block2.count));
        for (std::int32_t j = 0; j < block2.count; ++j) {
            const auto record = static_cast<std::uint32_t>(store2.SortedRecord(0, BlockFirst(block2) + j));
            Gather(store2, record, L, IsMissingInPattern2, sides2[static_cast<std::size_t>(j)]);
        }
        for (const PairSide& a : sides1) {
            for (const PairSide& c : sides2) {
                table.Add(PatternOf(a, c, L));
            }
        }
    }
}

namespace {

// A batch of file-2 records holds at most this many value bytes or records before it is counted.
constexpr std::size_t kBatchText = std::size_t{32} << 20;
constexpr std::size_t kBatchRecords = std::size_t{1} << 20;

} // namespace

LinkPatternCounter::LinkPatternCounter(const RecordStore& store1, PatternTable& table)
    : store1_(store1), table_(table), numFields_(table.NumFields()) {}

void LinkPatternCounter::Add(const RecordStore& store2, std::uint32_t record) {
    const BlockList& blocks1 = store1_.Field(0).blocks;
    const std::int32_t b = FindBlock(store2.FieldValue(record, 0), blocks1, 0, blocks1.size() - 1);
    if (b < 0) {
        return;
    }
    PairSide side;
    Gather(store2, record, numFields_, IsMissingInPattern2, side);
    kept_.push_back({b, static_cast<std::uint32_t>(values_.size()), side.missing});
    for (int k = 0; k < numFields_; ++k) {
        values_.push_back(static_cast<std::uint32_t>(text_.size()));
        values_.push_back(static_cast<std::uint32_t>(side.values[k].size()));
        text_.insert(text_.end(), side.values[k].begin(), side.values[k].end());
    }
    if (text_.size() >= kBatchText || kept_.size() >= kBatchRecords) {
        Finish();
    }
}

void LinkPatternCounter::Finish() {
    std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.block < b.block; });
    const auto width = static_cast<std::size_t>(numFields_);
    // The block's file-1 records first, then its file-2 records, ranked together.
    std::vector<PairSide> sides;
    std::vector<std::uint32_t> ranks;
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < kept_.size();) {
        const std::int32_t b = kept_[i].block;
        std::size_t end = i;
        while (end < kept_.size() && kept_[end].block == b) {
            ++end;
        }
        const BlockEntry block = store1_.Field(0).blocks[b];
        const auto n1 = static_cast<std::size_t>(block.count);
        sides.resize(n1 + (end - i));
        for (std::size_t p = 0; p < n1; ++p) {
            const auto record = static_cast<std::uint32_t>(
                store1_.SortedRecord(0, BlockFirst(block) + static_cast<std::int32_t>(p)));
            Gather(store1_, record, numFields_, IsMissingInPattern1, sides[p]);
        }
        for (std::size_t j = i; j < end; ++j) {
            PairSide& side2 = sides[n1 + (j - i)];
            side2.missing = kept_[j].missing;
            for (int k = 0; k < numFields_; ++k) {
                const std::uint32_t* v = &values_[kept_[j].first + 2 * static_cast<std::uint32_t>(k)];
                side2.values[k] = std::string_view(text_.data() + v[0], v[1]);
            }
        }
        RankValues(sides, numFields_, ranks, order);
        for (std::size_t j = n1; j < sides.size(); ++j) {
            const std::uint32_t* c = &ranks[j * width];
            for (std::size_t p = 0; p < n1; ++p) {
                table_.Add(
                    PatternOfRanks(&ranks[p * width], sides[p].missing, c, sides[j].missing, numFields_));
            }
        }
        i = end;
    }
    kept_.clear();
    values_.clear();
    text_.clear();
}

} // namespace corvane
