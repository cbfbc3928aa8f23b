/*
 * Checks the Set IDs given to linked pairs, where pairs that share a record must end up in one
 * set. ReviewOf builds a small review from bare numbers, the function under test rewrites the Set
 * ID in its lines, and SetIdsById reads the result back by Linkage ID, so the order of the pairs
 * does not matter. Deduplication compares the record numbers of both lines with each other, while
 * linkage keeps the two files apart. The remaining tests cover sorting, a partly displayed review,
 * redrawing and the older functions.
 */
#include "frontend/writers/set_ids.h"

#include "frontend/core/options.h"
#include "tests/frontend/writers/support/fixture_review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace veltro::exports {
namespace {

using test_support::FixtureReview;

// In the cases below status 1 is a true pair and 2 a false one; 3 is neither.
struct Pair {
    std::int16_t status;
    int id, recordA, recordB;
};

FixtureReview ReviewOf(const std::vector<Pair>& pairs) {
    std::vector<std::int16_t> statuses;
    std::vector<std::string> lines;
    for (const Pair& p : pairs) {
        statuses.push_back(p.status);
        // The Set ID starts as 99, which no expected result contains, so an ID that was not
        // rewritten shows up as a failure.
        lines.push_back(std::to_string(p.id) + "\t99\t" + std::to_string(p.recordA) + "\tn\t\t");
        lines.push_back(std::to_string(p.id) + "\t99\t" + std::to_string(p.recordB) + "\tm\tA\t10");
    }
    return FixtureReview({"Score", "Class", "Link ID", "Set ID", "Record #", "Name"}, statuses, lines);
}

// Linkage ID -> Set ID of both record lines (which must agree).
std::map<int, int> SetIdsById(const FixtureReview& review) {
    std::map<int, int> ids;
    for (std::int32_t i = 0; i < review.numPairs(); ++i) {
        // A pair takes two neighbouring lines, 2 * i and 2 * i + 1; in each, value 0 is the
        // Linkage ID and value 1 the Set ID.
        const std::string_view first = LineValue(review.pairLine(2 * i), 1);
        EXPECT_EQ(first, LineValue(review.pairLine(2 * i + 1), 1));
        ids[WholeNumber(LineValue(review.pairLine(2 * i), 0))] = WholeNumber(first);
    }
    return ids;
}

std::vector<std::string> IdOrder(const FixtureReview& review) {
    return review.Column(0);
}

// The expected IDs are positions counted from 0 after ordering by status, and a united set bears
// the position of its last pair. Three true pairs chained through records 9 and 12 stand at 0, 1
// and 2, so all get 2. In the case without a true pair, the one with status 2 comes before the one
// with status 3 and gets 0.
TEST(SetIds, DeduplicationSetsFollowSharedRecords) {
    struct Case {
        const char* what;
        std::vector<Pair> pairs;
        std::map<int, int> expected;
    } cases[] = {
        {"chain through record 9", {{1, 1, 5, 9}, {1, 2, 9, 12}}, {{1, 1}, {2, 1}}},
        {"a third pair joins through record 12",
         {{1, 1, 5, 9}, {1, 2, 9, 12}, {1, 3, 12, 30}},
         {{1, 2}, {2, 2}, {3, 2}}},
        {"no true pair: own positions in status order", {{3, 1, 5, 9}, {2, 2, 9, 12}}, {{1, 1}, {2, 0}}},
        {"a false pair sharing record 9 keeps its own ID",
         {{2, 4, 9, 50}, {1, 1, 5, 9}, {1, 2, 9, 12}},
         {{1, 1}, {2, 1}, {4, 2}}},
        {"a pair of one record twice unites with nothing", {{1, 1, 6, 6}, {1, 2, 7, 8}}, {{1, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        FixtureReview review = ReviewOf(c.pairs);
        const SetIds sets = computeset(review);
        EXPECT_EQ(SetIdsById(review), c.expected) << c.what;
        // Each true pair contributes both of its lines.
        EXPECT_EQ(sets.trueLines.size(), 2 * static_cast<size_t>(numchecked(review))) << c.what;
    }
    // A record in three pairs makes one set, whatever the order of the pairs.
    std::vector<Pair> three{{1, 1, 40, 41}, {1, 2, 42, 40}, {1, 3, 7, 40}};
    // The pairs start in ascending ID order, so next_permutation goes through all six orders
    // before it returns false. Only equality is checked, since the number itself may depend on the
    // order.
    do {
        FixtureReview review = ReviewOf(three);
        computeset(review);
        const std::map<int, int> ids = SetIdsById(review);
        EXPECT_TRUE(ids.at(1) == ids.at(2) && ids.at(2) == ids.at(3));
    } while (std::next_permutation(three.begin(), three.end(),
                                   [](const Pair& a, const Pair& b) { return a.id < b.id; }));
}

// In the last case 8 is a File 2 number in the first pair and a File 1 number in the second, so
// the pairs stay apart with 0 and 1. Under the deduplication rule the same numbers would unite
// them.
TEST(SetIds, LinkageSetsCompareOneFileAtATime) {
    struct Case {
        const char* what;
        std::vector<Pair> pairs;
        std::map<int, int> expected;
    } cases[] = {
        {"shared File 2 record", {{1, 1, 1, 7}, {1, 2, 2, 7}}, {{1, 1}, {2, 1}}},
        {"shared File 1 record", {{1, 1, 3, 7}, {1, 2, 3, 8}, {2, 3, 3, 9}}, {{1, 1}, {2, 1}, {3, 2}}},
        {"File 1 number equal to another pair's File 2 number",
         {{1, 1, 3, 8}, {1, 2, 8, 4}},
         {{1, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        FixtureReview review = ReviewOf(c.pairs);
        computelinkset(review);
        EXPECT_EQ(SetIdsById(review), c.expected) << c.what;
    }
}

TEST(SetIds, TheReviewIsSortedAgainByItsSortColumn) {
    FixtureReview review = ReviewOf({{3, 3, 1, 2}, {1, 2, 3, 4}, {1, 1, 4, 5}});
    // Sorted descending by linkage ID through the Score column.
    review.sortColumn(1);
    ASSERT_EQ(IdOrder(review), (std::vector<std::string>{"3", "2", "1"}));
    // Computing the sets may reorder the pairs, so the user's sort has to be restored afterwards.
    computelinkset(review);
    EXPECT_EQ(IdOrder(review), (std::vector<std::string>{"3", "2", "1"})) << "same column, same direction";
    EXPECT_EQ(review.colSort(1), 1);

    // Without a sorted column the pairs end sorted by column 1.
    review.setSortedCol(4);
    review.setColSort(4, -1);
    computeset(review);
    EXPECT_EQ(IdOrder(review), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(review.sortedCol(), 1);
}

TEST(SetIds, UncertainOnlyDisplayGivesTheSameIdsAndKeepsItsOrder) {
    const std::vector<Pair> pairs{{3, 1, 1, 2}, {1, 2, 5, 9}, {3, 3, 3, 4}, {1, 4, 9, 12}, {2, 5, 12, 6}};
    FixtureReview normal = ReviewOf(pairs);
    computeset(normal);

    FixtureReview uncertain = ReviewOf(pairs);
    uncertain.ShowUncertainOnly();
    const std::vector<std::string> order = IdOrder(uncertain);
    const SetIds sets = computeset(uncertain);
    // Pairs outside the display must get their IDs too, or the two maps would differ.
    EXPECT_EQ(SetIdsById(uncertain), SetIdsById(normal));
    EXPECT_EQ(IdOrder(uncertain), order);
    EXPECT_TRUE(uncertain.calls().empty()) << "no sort while only part of the pairs is displayed";
    // The true pairs are 2 and 4, joined by record 9; with two lines each, the list runs from the
    // first line of pair 2 to the second line of pair 4.
    ASSERT_EQ(sets.trueLines.size(), 4u);
    EXPECT_EQ(sets.trueLines[0], normal.LineOf(2, false));
    EXPECT_EQ(sets.trueLines[3], normal.LineOf(4, true));
}

TEST(SetIds, ReassignRedrawsTheRowsInView) {
    FixtureReview review = ReviewOf({{1, 1, 1, 7}, {1, 2, 2, 7}});
    subSetID(review, false);
    ASSERT_FALSE(review.calls().empty());
    // The redraw has to be the last call, so that the rows show the new IDs.
    EXPECT_EQ(review.calls().back(), "redraw");
    EXPECT_EQ(SetIdsById(review), (std::map<int, int>{{1, 1}, {2, 1}}));
}

TEST(SetIds, OlderFormsFindTheSameSets) {
    const std::vector<Pair> pairs{{1, 1, 5, 9}, {1, 2, 9, 12}, {2, 3, 9, 13}, {1, 4, 40, 41}};
    FixtureReview byUnion = ReviewOf(pairs), byId = ReviewOf(pairs);
    computeSetunion(byUnion);
    computeSetid(byId);
    // Only the grouping is compared, not the numbers of the sets. Pair 3 contains record 9 as
    // well, but as a false pair it must stay outside the set of pairs 1 and 2.
    for (const auto* review : {&byUnion, &byId}) {
        const std::map<int, int> ids = SetIdsById(*review);
        EXPECT_EQ(ids.at(1), ids.at(2));
        EXPECT_NE(ids.at(1), ids.at(4));
        EXPECT_EQ(ids.at(3), 3);
    }
    EXPECT_EQ(getSetID(byId)[0], SetIdsById(byId).at(1));
}

} // namespace
} // namespace veltro::exports
