// The range dialog's rules: what each entry stores, and that numPairs always equals lastID - firstID + 1.
#include "frontend/review/range_rules.h"
#include "frontend/review/review_state.h"

#include <gtest/gtest.h>

namespace veltro {
namespace {

// The comparison is exact: the total appears as plain digits, and the two spaces after "pairs" are
// part of the expected text.
TEST(RangeRules, LabelShowsTheTotalWithoutGrouping) {
    EXPECT_EQ(
        RangeLabel(400000),
        "The total of linked pairs is 400000 but the current version of this program only allows you to "
        "perform manual review up to 30,000 linked pairs  each time, please specify the range of linked "
        "id.");
}

// from and to are the entries as text; an expected ID of -7 means that entry was not stored.
struct RangeCase {
    const char* from;
    const char* to;
    std::int32_t total;
    RangeOutcome outcome;
    std::int32_t firstID;
    std::int32_t lastID;
    std::int32_t numPairs; // -1: left as it was
};

class RangeEntries : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeEntries, StoreTheirRange) {
    const RangeCase& c = GetParam();
    ReviewState review;
    // Start values that no case stores, so a field ApplyRange leaves alone can be told from one it
    // writes.
    review.numPairs = -1;
    review.firstID = -7;
    review.lastID = -7;
    EXPECT_EQ(ApplyRange(review, c.from, c.to, c.total), c.outcome);
    EXPECT_EQ(review.firstID, c.firstID);
    EXPECT_EQ(review.lastID, c.lastID);
    EXPECT_EQ(review.numPairs, c.numPairs);
    // A refused range can still overwrite the IDs: "10" to "5" stores 10 and 5 but leaves numPairs
    // at -1, so the count rule is checked for accepted ranges only.
    if (c.outcome == RangeOutcome::Accepted) {
        EXPECT_EQ(review.numPairs, review.lastID - review.firstID + 1);
    }
}

// An accepted range is cut to 300000 pairs (1 to 400000 ends at 300000) and to the total (200001
// to 600000 ends at 400000). The entries are taken in order: "5", "x9" stores 5 first, while "abc"
// stops before the second is stored. 99999999999 does not fit 32 bits and is refused like text.
INSTANTIATE_TEST_SUITE_P(
    Table, RangeEntries,
    ::testing::Values(RangeCase{"1", "30000", 400000, RangeOutcome::Accepted, 1, 30000, 30000},
                      RangeCase{"1", "400000", 400000, RangeOutcome::Accepted, 1, 300000, 300000},
                      RangeCase{"200001", "600000", 400000, RangeOutcome::Accepted, 200001, 400000, 200000},
                      RangeCase{"1", "10000", 40000, RangeOutcome::Accepted, 1, 10000, 10000},
                      RangeCase{"10", "5", 400000, RangeOutcome::BadNumbers, 10, 5, -1},
                      RangeCase{"0", "5", 400000, RangeOutcome::BadNumbers, 0, 5, -1},
                      RangeCase{"500001", "600000", 400000, RangeOutcome::BadNumbers, 500001, 600000, -1},
                      RangeCase{"abc", "5", 400000, RangeOutcome::BadNumbers, -7, -7, -1},
                      RangeCase{"5", "x9", 400000, RangeOutcome::BadNumbers, 5, -7, -1},
                      RangeCase{"1", "99999999999", 400000, RangeOutcome::BadNumbers, 1, -7, -1}),
    [](const auto& param) {
        // Test names must be unique and hold only letters, digits and underscores, so an entry
        // such as "-5" would not work here.
        return std::string("From") + param.param.from + "To" + param.param.to + "Of" +
               std::to_string(param.param.total);
    });

TEST(RangeRules, CancelSelectsTheFirstPairsThatExist) {
    ReviewState review;
    EXPECT_EQ(CancelRange(review, 400000),
              "The first 300,000 linked pairs have been selected for manual review.");
    EXPECT_EQ(review.firstID, 1);
    EXPECT_EQ(review.lastID, 300000);
    EXPECT_EQ(review.numPairs, 300000);

    // The same review is used again, so the smaller total must replace the 300000 stored above.
    EXPECT_EQ(CancelRange(review, 40000),
              "The first 40,000 linked pairs have been selected for manual review.");
    EXPECT_EQ(review.lastID, 40000);
    EXPECT_EQ(review.numPairs, 40000);
}

} // namespace
} // namespace veltro
