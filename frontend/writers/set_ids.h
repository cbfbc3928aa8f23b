#pragma once

#include "frontend/writers/export_review.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Set IDs: the true-match pairs that share a record, directly or through a chain, form one set; every
// pair carries its set's number as value 1 of both record lines.
//
// The pairs are taken in status order (status, then linkage ID) over the whole reviewed range: the
// true-match pairs stand at positions 0 .. n - 1 of that order, and a set's number is the position of its
// root there; every other pair gets its own position. In the normal display the review is sorted into
// that order and afterwards sorted again by its current sort column; while only the uncertain pairs are
// displayed the review keeps its order and the same numbers are written.
namespace veltro::exports {

struct SetIds {
    // Position in status order -> the pair's index in the review's order at the time of the rewrite.
    std::vector<std::int32_t> pairAt;
    // Per position in status order: the set number, and the record numbers of the two record lines.
    std::vector<std::int32_t> setNumber, recordA, recordB;
    // The number of true-match pairs, and their record lines as rewritten (2n lines, status order).
    std::int32_t trueCount = 0;
    std::vector<std::string> trueLines;
};

// The number of pairs with status 1.
std::int32_t numchecked(const ExportReview& review);
// The record numbers (value 2) of every pair's first and second record line, in the review's order.
void getrecAB(const ExportReview& review, std::vector<std::int32_t>& recordA,
              std::vector<std::int32_t>& recordB);

// Sets of a deduplication: the two records of a pair come from one file and are compared together.
SetIds computeset(ExportReview& review);
// Sets of a linkage: pairs join through a shared File 1 record or a shared File 2 record.
SetIds computelinkset(ExportReview& review);
// "Reassign Set ID": computeset for a deduplication, computelinkset for a linkage, then the rows in view
// are drawn again.
SetIds subSetID(ExportReview& review, bool deduplicating);

// Older forms kept for the review's callers: every pair of true pairs is compared (no display sort before
// or after). computeSetunion links the root of the earlier pair under the later one's; computeSetid
// relabels the later pair's set with the earlier pair's number.
SetIds computeSetunion(ExportReview& review);
SetIds computeSetid(ExportReview& review);
// The Set ID of every pair's first record line as it stands (16-bit whole numbers).
std::vector<std::int32_t> getSetID(const ExportReview& review);

// Positions 0 .. keys.size() - 1 ordered by key (ascending for dir 1, else descending) and within equal
// keys by ascending id, as the review's sorts order pairs. Keys are sorted with the shared quicksort.
std::vector<std::int32_t> OrderByKeyThenId(std::vector<std::int32_t> keys, std::span<const std::int32_t> ids,
                                           std::int16_t dir);

} // namespace veltro::exports
