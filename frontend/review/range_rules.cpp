/*
 * Turns the two typed IDs, or a cancelled dialog, into the review's firstID, lastID and numPairs.
 * ApplyRange converts, lowers the last ID to the report's end, checks the order and only then cuts
 * the range to its largest size.
 */
#include "frontend/review/range_rules.h"

#include "frontend/review/review_state.h"
#include "platform/text/vb_values.h"

#include <algorithm>

namespace veltro {

namespace {

// 400000 -> "400,000".
std::string Grouped(std::int32_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right, so the places still to come do not shift: 1234567 gets one at
    // 4, then one at 1. The test for '-' keeps -123456 from getting a comma right after its sign.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0 && digits[static_cast<size_t>(at) - 1] != '-';
         at -= 3) {
        digits.insert(static_cast<size_t>(at), 1, ',');
    }
    return digits;
}

} // namespace

std::string RangeLabel(std::int32_t total) {
    return "The total of linked pairs is " + std::to_string(total) +
           " but the current version of this program only allows you to perform manual review up to "
           "30,000 linked pairs  each time, please specify the range of linked id.";
}

RangeOutcome ApplyRange(ReviewState& review, std::string_view fromText, std::string_view toText,
                        std::int32_t total) {
    try {
        review.firstID = vb::CLng(fromText);
        review.lastID = vb::CLng(toText);
    } catch (const vb::VbError&) {
        return RangeOutcome::BadNumbers;
    }
    // numPairs = lastID - firstID + 1 must hold: the loaders and the view files rely on it.
    std::int64_t first = review.firstID;
    std::int64_t last = std::min<std::int64_t>(review.lastID, total);
    if (first < 1 || last < first) {
        return RangeOutcome::BadNumbers;
    }
    // The sum is taken in 64 bits, as a first ID near the 32-bit limit would overflow it.
    last = std::min<std::int64_t>(last, first + ReviewState::kMaxRange - 1);
    review.lastID = static_cast<std::int32_t>(last);
    review.numPairs = static_cast<std::int32_t>(last - first + 1);
    return RangeOutcome::Accepted;
}

std::string CancelRange(ReviewState& review, std::int32_t total) {
    const std::int32_t count = std::clamp(total, 0, ReviewState::kMaxRange);
    review.firstID = 1;
    review.lastID = count;
    review.numPairs = count;
    return "The first " + Grouped(count) + " linked pairs have been selected for manual review.";
}

} // namespace veltro
