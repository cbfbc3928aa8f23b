#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane {

// Agreement codes of one linking field for one pair of values.
enum AgreementCode : int { kCodeMissing = 0, kCodeDisagree = 1, kCodeAgree = 2 };

// The number of a pattern is the sum of code(k) * 3^k over the linking fields, so the codes of a pattern are
// its base-3 digits (linking field 0 is the lowest digit).
inline int PatternCode(std::uint32_t pattern, int field) {
    for (int k = 0; k < field; ++k) {
        pattern /= 3;
    }
    return static_cast<int>(pattern % 3);
}

// Powers 3^0 .. 3^14: the weight of each linking field's code in a pattern number.
extern const std::uint32_t kPowersOf3[15];

// The counts of the agreement patterns of the counted pairs, kept only for the patterns seen: a table of
// every pattern would take 3^L counts (over 14 million at L = 15). Small L uses a dense array, large L a
// hash.
class PatternTable {
public:
    // `numFields` is L, 0 to 15. Throws std::bad_alloc when the counts cannot be allocated.
    explicit PatternTable(int numFields);

    int NumFields() const { return numFields_; }

    // Counts `count` (at least 1) more pairs with this pattern number. Throws std::bad_alloc when a new
    // pattern finds no room.
    void Add(std::uint32_t pattern, std::int64_t count = 1) {
        if (!dense_.empty()) {
            dense_[pattern] += count;
        } else {
            auto [entry, added] = sparse_.try_emplace(pattern, 0);
            if (added && sparse_.size() > patternLimit_) {
                sparse_.erase(entry);
                throw std::bad_alloc();
            }
            entry->second += count;
        }
    }

    // Whether the counts are kept in an array (tables of few fields), which never fails to grow.
    bool Dense() const { return !dense_.empty(); }

    // Adds the counts of `other`, a table of as many fields. Throws std::bad_alloc, this table unchanged,
    // when the patterns of both do not fit.
    void Merge(const PatternTable& other);

    // Forgets every count.
    void Clear();

    // The patterns seen, in ascending pattern order, with their counts.
    std::vector<std::pair<std::uint32_t, std::int64_t>> SeenPatterns() const;

    // Makes every later table fail to allocate beyond `maxPatterns` patterns (0: no limit). For tests of the
    // out-of-memory path.
    static void SetAllocationLimitForTesting(std::size_t maxPatterns);

private:
    int numFields_;
    std::size_t patternLimit_;
    std::vector<std::int64_t> dense_;
    std::unordered_map<std::uint32_t, std::int64_t> sparse_;
};

} // namespace corvane
