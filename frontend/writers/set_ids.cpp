/*
 * Gives every pair of a review a set number by treating true pairs that share a record as
 * connected. The main path runs through Compute: StatusOrder collects the record numbers,
 * UniteRuns sorts them and joins equal neighbours in a Forest, TakeRoots turns roots into set
 * numbers, and Rewrite stores them in the review's lines. The two older forms share the first and
 * last steps but compare pairs two by two. Work is indexed by position in status order, and pairAt
 * translates positions into the review's indexes, so the review must not be reordered between
 * StatusOrder and Rewrite.
 */
#include "frontend/writers/set_ids.h"

#include "frontend/core/sorting.h"

#include <algorithm>
#include <numeric>

namespace veltro::exports {

// Sorts the positions by key first, then puts each run of equal keys into id order in a second
// pass. Keys {2, 1, 2} with ids {7, 5, 3} give {1, 2, 0} for dir 1 and {2, 0, 1} for dir -1. `ids`
// is indexed by original position, so it needs an entry for each key.
std::vector<std::int32_t> OrderByKeyThenId(std::vector<std::int32_t> keys, std::span<const std::int32_t> ids,
                                           std::int16_t dir) {
    const std::int32_t n = static_cast<std::int32_t>(keys.size());
    std::vector<std::int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    QuickSortLongs(keys, 0, n - 1, order);
    // Reversing before the runs are ordered keeps ids ascending within equal keys in both
    // directions; reversing afterwards would turn them round too.
    if (dir != 1) {
        std::reverse(keys.begin(), keys.end());
        std::reverse(order.begin(), order.end());
    }
    std::vector<std::int32_t> runIds, runOrder;
    for (std::int32_t start = 0; start < n;) {
        std::int32_t end = start + 1;
        while (end < n && keys[static_cast<size_t>(end)] == keys[static_cast<size_t>(start)]) {
            ++end;
        }
        if (end - start > 1) {
            runIds.clear();
            runOrder.assign(order.begin() + start, order.begin() + end);
            for (const std::int32_t pair : runOrder) {
                runIds.push_back(ids[static_cast<size_t>(pair)]);
            }
            // The quicksort carries runOrder along with the ids, so the sorted run can be copied
            // straight back over its old place.
            QuickSortLongs(runIds, 0, end - start - 1, runOrder);
            std::copy(runOrder.begin(), runOrder.end(), order.begin() + start);
        }
        start = end;
    }
    return order;
}

std::int32_t numchecked(const ExportReview& review) {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < review.numPairs(); ++i) {
        n += review.pairStatus(i) == 1 ? 1 : 0;
    }
    return n;
}

void getrecAB(const ExportReview& review, std::vector<std::int32_t>& recordA,
              std::vector<std::int32_t>& recordB) {
    const size_t n = static_cast<size_t>(review.numPairs());
    // The extra entry stays 0, as the spare that ends the record lists elsewhere.
    recordA.assign(n + 1, 0);
    recordB.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        recordA[i] = WholeNumber(LineValue(review.pairLine(static_cast<std::int32_t>(2 * i)), 2));
        recordB[i] = WholeNumber(LineValue(review.pairLine(static_cast<std::int32_t>(2 * i + 1)), 2));
    }
}

namespace {

// Sets as a forest over the true-match positions; a root keeps its place, so paths may be shortened.
class Forest {
public:
    explicit Forest(std::int32_t n) : parent_(static_cast<size_t>(n)) {
        std::iota(parent_.begin(), parent_.end(), 0);
    }
    // Finds the root and shortens the path on the way by pointing each visited entry at its
    // grandparent. Roots point at themselves, which ends the loop.
    std::int32_t Root(std::int32_t a) {
        while (parent_[static_cast<size_t>(a)] != a) {
            auto& up = parent_[static_cast<size_t>(a)];
            up = parent_[static_cast<size_t>(up)];
            a = up;
        }
        return a;
    }
    // The root of the smaller pair number goes under the root of the larger.
    void Unite(std::int32_t a, std::int32_t b) {
        if (a == b) {
            return;
        }
        // The comparison is between the given pairs, not their roots, so a set's number need not
        // be its highest position: with 0 already under 3, Unite(0, 1) puts 3 under 1 and the set
        // becomes 1.
        const std::int32_t ra = Root(a), rb = Root(b);
        if (ra == rb) {
            return;
        }
        if (a < b) {
            parent_[static_cast<size_t>(ra)] = rb;
        } else {
            parent_[static_cast<size_t>(rb)] = ra;
        }
    }
    // Both arguments must be roots and must differ; linking an inner entry would cut it off from
    // its set, and linking a root below itself through a descendant would make Root loop forever.
    void Link(std::int32_t child, std::int32_t parent) { parent_[static_cast<size_t>(child)] = parent; }

private:
    std::vector<std::int32_t> parent_;
};

// Sorts the record numbers (their spare 0 last), moving the entry positions alongside, and unites the
// first entry of each run of equal numbers with every later one. `pairOf` maps an entry to its pair.
template <class PairOf> void UniteRuns(std::vector<std::int32_t> records, Forest& forest, PairOf pairOf) {
    // m leaves out the spare entry, so its 0 is neither sorted nor united with a record number.
    const std::int32_t m = static_cast<std::int32_t>(records.size()) - 1;
    std::vector<std::int32_t> position(records.size());
    std::iota(position.begin(), position.end(), 0);
    QuickSortLongs(records, 0, m - 1, position);
    for (std::int32_t j = 0; j < m - 1;) {
        std::int32_t e = j + 1;
        while (e < m && records[static_cast<size_t>(e)] == records[static_cast<size_t>(j)]) {
            forest.Unite(pairOf(position[static_cast<size_t>(j)]), pairOf(position[static_cast<size_t>(e)]));
            ++e;
        }
        j = e;
    }
}

// The column the review is sorted again by afterwards; its state is turned so that the closing sort,
// which toggles it, leaves the same direction.
void PrepareDisplaySort(ExportReview& review) {
    const std::int16_t col = review.sortedCol();
    const std::int16_t state = review.colSort(col);
    // State -1 has no direction to keep, so column 1 becomes the sort column with state 1; it is
    // not turned round like the other two states.
    if (state == -1) {
        review.setSortedCol(1);
        review.setColSort(1, 1);
    } else if (state == 0) {
        review.setColSort(col, 1);
    } else if (state == 1) {
        review.setColSort(col, 0);
    }
}

// The pairs in status order: sorts the review into it in the normal display; while only part of the pairs
// is displayed, orders them without moving them.
SetIds StatusOrder(ExportReview& review) {
    SetIds s;
    const std::int32_t numPairs = review.numPairs();
    if (!review.uncertainOnly()) {
        // The pairs themselves move here, so position and index coincide and pairAt is the
        // identity.
        review.sortByKey(1);
        s.pairAt.resize(static_cast<size_t>(numPairs));
        std::iota(s.pairAt.begin(), s.pairAt.end(), 0);
    } else {
        std::vector<std::int32_t> status(static_cast<size_t>(numPairs)), id(static_cast<size_t>(numPairs));
        for (std::int32_t i = 0; i < numPairs; ++i) {
            status[static_cast<size_t>(i)] = review.pairStatus(i);
            id[static_cast<size_t>(i)] = WholeNumber(LineValue(review.pairLine(2 * i + 1), 0));
        }
        s.pairAt = OrderByKeyThenId(std::move(status), id, 1);
    }
    // The first trueCount positions are the true pairs only because status 1 sorts ahead of the
    // others; a status below 1 would break this.
    s.trueCount = numchecked(review);
    s.recordA.assign(static_cast<size_t>(numPairs) + 1, 0);
    s.recordB.assign(static_cast<size_t>(numPairs) + 1, 0);
    for (size_t p = 0; p < static_cast<size_t>(numPairs); ++p) {
        const std::int32_t pair = s.pairAt[p];
        s.recordA[p] = WholeNumber(LineValue(review.pairLine(2 * pair), 2));
        s.recordB[p] = WholeNumber(LineValue(review.pairLine(2 * pair + 1), 2));
    }
    // Every pair starts as its own set, and pairs beyond trueCount keep that number.
    s.setNumber.resize(static_cast<size_t>(numPairs) + 1);
    std::iota(s.setNumber.begin(), s.setNumber.end(), 0);
    return s;
}

// Replaces value 1 and keeps the rest: set 7 turns the values 12, 3, 45 into 12, 7, 45. A line
// without a TAB gets the number appended as its second value.
std::string WithSetId(std::string_view line, std::int32_t setId) {
    const size_t first = line.find('\t');
    std::string out(line.substr(0, first));
    out += '\t';
    out += std::to_string(setId);
    if (first != std::string_view::npos) {
        const size_t second = line.find('\t', first + 1);
        if (second != std::string_view::npos) {
            out += line.substr(second);
        }
    }
    return out;
}

// Writes every pair's set number into both of its record lines and keeps the true pairs' lines.
void Rewrite(ExportReview& review, SetIds& s) {
    s.trueLines.clear();
    s.trueLines.reserve(2 * static_cast<size_t>(s.trueCount));
    for (size_t p = 0; p < s.pairAt.size(); ++p) {
        const std::int32_t pair = s.pairAt[p];
        for (const std::int32_t line : {2 * pair, 2 * pair + 1}) {
            std::string text = WithSetId(review.pairLine(line), s.setNumber[p]);
            if (p < static_cast<size_t>(s.trueCount)) {
                // The copy must be taken before the text is moved into the review below.
                s.trueLines.push_back(text);
            }
            review.setPairLine(line, std::move(text));
        }
    }
}

void TakeRoots(Forest& forest, SetIds& s) {
    for (std::int32_t i = 0; i < s.trueCount; ++i) {
        s.setNumber[static_cast<size_t>(i)] = forest.Root(i);
    }
}

// The display sort is prepared first and carried out last, because Rewrite still needs the order
// that pairAt describes. After that closing sort, the returned pairAt may no longer match the
// review's indexes.
SetIds Compute(ExportReview& review, bool linkage) {
    const bool redisplay = !review.uncertainOnly();
    if (redisplay) {
        PrepareDisplaySort(review);
    }
    SetIds s = StatusOrder(review);
    const std::int32_t n = s.trueCount;
    Forest forest(n);
    if (linkage) {
        // Each pass compares one file's record numbers only.
        for (const auto* side : {&s.recordA, &s.recordB}) {
            std::vector<std::int32_t> records(side->begin(), side->begin() + n);
            records.push_back(0);
            UniteRuns(std::move(records), forest, [](std::int32_t k) { return k; });
        }
    } else {
        // Pair i fills entries 2i and 2i + 1, so k / 2 leads back to it. Pairs (5, 8) and (8, 9)
        // meet at entries 1 and 2, which unites pairs 0 and 1.
        std::vector<std::int32_t> records(2 * static_cast<size_t>(n) + 1, 0);
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            records[2 * i] = s.recordA[i];
            records[2 * i + 1] = s.recordB[i];
        }
        UniteRuns(std::move(records), forest, [](std::int32_t k) { return k / 2; });
    }
    TakeRoots(forest, s);
    Rewrite(review, s);
    if (redisplay) {
        review.sortColumn(review.sortedCol());
    }
    return s;
}

// Compares across both sides as well, which suits pairs whose two records come from the same file.
bool ShareRecord(const SetIds& s, size_t i, size_t j) {
    return s.recordA[i] == s.recordA[j] || s.recordA[i] == s.recordB[j] || s.recordB[i] == s.recordA[j] ||
           s.recordB[i] == s.recordB[j];
}

} // namespace

SetIds computeset(ExportReview& review) {
    return Compute(review, false);
}

SetIds computelinkset(ExportReview& review) {
    return Compute(review, true);
}

SetIds subSetID(ExportReview& review, bool deduplicating) {
    SetIds s = deduplicating ? computeset(review) : computelinkset(review);
    review.redrawVisible();
    return s;
}

SetIds computeSetunion(ExportReview& review) {
    SetIds s = StatusOrder(review);
    const size_t n = static_cast<size_t>(s.trueCount);
    Forest forest(s.trueCount);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const std::int32_t ri = forest.Root(static_cast<std::int32_t>(i));
            const std::int32_t rj = forest.Root(static_cast<std::int32_t>(j));
            // Comparing roots first skips the record test for pairs already joined.
            if (ri != rj && ShareRecord(s, i, j)) {
                forest.Link(ri, rj);
            }
        }
    }
    TakeRoots(forest, s);
    Rewrite(review, s);
    return s;
}

// Keeps the labels flat instead of using a forest, so each merge rescans the whole list. If pairs
// 0 and 2 share a record and 1 and 2 share another, the labels go from {0, 1, 2} to {0, 1, 0} and
// then {1, 1, 1}.
SetIds computeSetid(ExportReview& review) {
    SetIds s = StatusOrder(review);
    const size_t n = static_cast<size_t>(s.trueCount);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (s.setNumber[i] != s.setNumber[j] && ShareRecord(s, i, j)) {
                // The old label is saved because the scan overwrites setNumber[j] itself. Pairs
                // that are not true matches hold labels of trueCount or more, so they are never
                // caught.
                const std::int32_t old = s.setNumber[j];
                for (size_t q = 0; q + 1 < s.setNumber.size(); ++q) {
                    if (s.setNumber[q] == old) {
                        s.setNumber[q] = s.setNumber[i];
                    }
                }
            }
        }
    }
    Rewrite(review, s);
    return s;
}

std::vector<std::int32_t> getSetID(const ExportReview& review) {
    std::vector<std::int32_t> setNumber(static_cast<size_t>(review.numPairs()) + 1, 0);
    for (std::int32_t i = 0; i < review.numPairs(); ++i) {
        setNumber[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(WholeNumber(LineValue(review.pairLine(2 * i), 1)));
    }
    return setNumber;
}

} // namespace veltro::exports
