// Marking, counters, the display switch, sorting, finding and the summary on loaded reviews.
#include "frontend/core/options.h"
#include "review_fixture.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace veltro::review_test {
namespace {

// Record lines are "id\tset\trec\tname\tclass\tscore"; review columns Score, Class, Linkage ID, Set ID,
// Record #, name in grid columns 1 to 6.
class Marking : public ::testing::Test {
protected:
    // Replaces the state under test with these pairs. Freshly loaded pairs are all uncertain,
    // status 3, and stand in linkage ID order.
    void Load(const std::vector<ReportPair>& pairs) { LoadFromPairs(review_, folder_, pairs); }
    // The pairs get linkage IDs 1 to n, with scores falling as the ID rises.
    void Load(int n) { Load(NumberedPairs(n)); }
    // The linkage IDs in pair order.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (std::int32_t k = 0; k < review_.numPairs; ++k) {
            ids.push_back(std::stoi(review_.pairLines[2 * static_cast<size_t>(k) + 1].substr(0, 10)));
        }
        return ids;
    }
    // Pairs whose File 2 name cells are `names`, with class 5 and score 10.
    static std::vector<ReportPair> Named(const std::vector<std::string>& names) {
        // Only the File 2 cells are replaced, so sorting and finding see these names on the odd
        // lines.
        std::vector<ReportPair> pairs = NumberedPairs(static_cast<int>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            pairs[i].cells2 = {names[i]};
        }
        return pairs;
    }

    TempProgramFolder folder_;
    ReviewState review_;
};

TEST_F(Marking, StatusCellCyclesOnlyOnFile2Rows) {
    Load(3);
    // Below the header in row 0, pair k fills rows 2k + 1 and 2k + 2, so row 4 is the File 2 row
    // of pair 1. A click takes its status from 3 (uncertain) to 1 (true), then 2 (false), then 3
    // again.
    EXPECT_TRUE(review_.cycleStatusAtRow(4));
    EXPECT_EQ(review_.pairStatus[1], 1);
    review_.cycleStatusAtRow(4);
    EXPECT_EQ(review_.pairStatus[1], 2);
    review_.cycleStatusAtRow(4);
    EXPECT_EQ(review_.pairStatus[1], 3);
    // Row 3 belongs to the same pair but is its File 1 row. Row 8 would be pair 3, one past the
    // last.
    EXPECT_FALSE(review_.cycleStatusAtRow(3));
    EXPECT_FALSE(review_.cycleStatusAtRow(8));
    // Unlike the cycling click, markRow accepts either row of a pair: row 5 is the File 1 row of
    // pair 2. The status list is one longer than the pairs, hence the closing 0.
    EXPECT_TRUE(review_.markRow(5, 2));
    EXPECT_TRUE(review_.markRow(2, 1));
    EXPECT_EQ(review_.pairStatus, (std::vector<std::int16_t>{1, 3, 2, 0}));
    review_.pairStatus[1] = 0;
    EXPECT_FALSE(review_.cycleStatusAtRow(4)); // not marked: keeps its status
    EXPECT_EQ(review_.getCheckRow(3), 0);
    // An index past the end reads as 0.
    EXPECT_EQ(review_.getCheckRow(99), 0);
    review_.setCheckRow(99, 1);
    review_.setCheckRow(1, 2);
    EXPECT_EQ(review_.getCheckRow(1), 2);
}

TEST_F(Marking, RowsMapToPairsOfThePageOrOfTheUncertainFront) {
    // Only the counts and statuses are set, as mapping rows to pairs needs no lines. 65,000 pairs
    // make pages of 30,000, 30,000 and 5,000.
    review_.numPairs = 65000;
    review_.computePages();
    review_.pairStatus.assign(65001, 3);
    review_.nextPage();
    // Row 4 is the second pair of the second page: 30000 + 1.
    EXPECT_EQ(review_.pairOfRow(4), 30001);
    review_.cycleStatusAtRow(4);
    EXPECT_EQ(review_.pairStatus[30001], 1);
    // The uncertain display has its own page, still the first, so row 2 is pair 0 although the
    // page of all pairs is the second.
    review_.uncertainOnly = true;
    review_.numDisplayed = 10;
    EXPECT_EQ(review_.pairOfRow(2), 0);
}

TEST_F(Marking, AssignMarksEveryPairOfTheRange) {
    std::vector<ReportPair> pairs = NumberedPairs(5);
    const double scores[] = {9.9, 10.0, 11.0, 12.0, 12.1};
    for (size_t i = 0; i < 5; ++i) {
        pairs[i].score = scores[i];
    }
    Load(pairs);
    review_.pairStatus[2] = 1;
    review_.displayPMatch(); // pair 2 is not displayed
    review_.markMode = 2;
    // Marking covers the whole range, including the pair the uncertain display leaves out.
    ASSERT_TRUE(review_.checkall());
    EXPECT_EQ(review_.pairStatus, (std::vector<std::int16_t>{2, 2, 2, 2, 2, 0}));
    review_.displayAll();
    review_.markMode = 1;
    ASSERT_TRUE(review_.checkall());
    EXPECT_EQ(review_.numchecked(), 5);
    // Mode 5 marks as false the pairs whose score lies within the bounds, both ends included:
    // 10.0, 11.0 and 12.0 change, while 9.9 and 12.1 keep their mark.
    review_.markMode = 5;
    review_.lowScore = 10;
    review_.highScore = 12;
    ASSERT_TRUE(review_.checkall());
    EXPECT_EQ(review_.pairStatus, (std::vector<std::int16_t>{1, 2, 2, 2, 1, 0}));
    // With the low bound above the high one no score lies between them, so no pair becomes
    // uncertain.
    review_.lowScore = 15;
    review_.highScore = 5;
    review_.markMode = 6;
    ASSERT_TRUE(review_.checkall());
    EXPECT_EQ(review_.numuncertain(), 0);
    review_.pairLines[3] += "x"; // a score that is no number changes nothing
    // Pair 0 has a readable score within 0 to 100, yet it is not marked either: one unreadable
    // score stops the marking of all pairs.
    EXPECT_FALSE(review_.checkScore(0, 100, review_.numCols, 3));
    EXPECT_EQ(review_.numuncertain(), 0);
}

TEST_F(Marking, ScoreBoundsReadInTheUsersLocaleOrWithAPoint) {
    // The default locale is shared by the whole process, so it is kept here and put back at the
    // end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    double v = 0;
    EXPECT_TRUE(ParseScoreBound("10,5", v));
    EXPECT_EQ(v, 10.5);
    // In German a point groups thousands and 7.25 is no valid grouping, so this text is read with
    // the point as the decimal sign.
    EXPECT_TRUE(ParseScoreBound("7.25", v));
    EXPECT_EQ(v, 7.25);
    EXPECT_FALSE(ParseScoreBound("", v));
    EXPECT_FALSE(ParseScoreBound("x", v));
    QLocale::setDefault(saved);
}

TEST_F(Marking, SummaryCountsTheRangeAndTheDisplay) {
    Load(2500);
    ReviewSummary s = review_.summary();
    EXPECT_EQ(s.range, "[1,2500]");
    EXPECT_EQ(s.totalPairs, "2500");
    EXPECT_EQ(s.totalUncertain, "2500");
    EXPECT_EQ(s.totalTrue, "0");
    EXPECT_EQ(s.totalFalse, "0");
    EXPECT_EQ(s.displayedPairs, "2500");

    review_.markMode = 1;
    review_.checkall();
    // Pairs 0, 7, 14 up to 273 become uncertain. Pair 1 is none of them and becomes false, which
    // leaves 2500 - 40 - 1 = 2459 true.
    for (std::int32_t k = 0; k < 40; ++k) {
        review_.pairStatus[static_cast<size_t>(k) * 7] = 3;
    }
    review_.pairStatus[1] = 2;
    review_.displayPMatch();
    s = review_.summary();
    // The displayed counts cover just the uncertain front, while the totals still cover the whole
    // range.
    EXPECT_EQ(s.displayedPairs, "40");
    EXPECT_EQ(s.displayedUncertain, "40");
    EXPECT_EQ(s.displayedTrue, "0");
    EXPECT_EQ(s.displayedFalse, "0");
    EXPECT_EQ(s.totalFalse, "1");
    EXPECT_EQ(s.totalTrue, "2459");

    // The range text comes from the first and last linkage ID, so a range need not start at 1.
    review_.firstID = 1001;
    review_.lastID = 4000;
    review_.numPairs = 3000;
    EXPECT_EQ(review_.summary().range, "[1001,4000]");
    EXPECT_EQ(review_.summary().totalPairs, "3000");
}

TEST_F(Marking, DisplaySwitchShowsTheUncertainFrontThenAllInReportOrder) {
    Load(6);
    review_.pairStatus = {3, 1, 3, 2, 1, 3, 0};
    review_.displayPMatch();
    EXPECT_TRUE(review_.uncertainOnly);
    EXPECT_EQ(review_.numDisplayed, 3);
    // The switch reorders the pairs themselves by falling status, ties by ID: 1, 3 and 6 are
    // uncertain, 4 is false, 2 and 5 are true. The rows are then no longer in score order, so the
    // Score header loses its picture.
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 6, 4, 2, 5}));
    EXPECT_EQ(review_.headerPicture[1], SortPicture::None);
    review_.markRow(1, 1); // marked on display: it stays shown until the next switch
    review_.displayPMatch();
    EXPECT_EQ(review_.numDisplayed, 2);
    review_.displayAll();
    EXPECT_FALSE(review_.uncertainOnly);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Statuses move with their pairs, so pair 1 keeps the mark it got while it stood in the
    // uncertain front.
    EXPECT_EQ(review_.pairStatus, (std::vector<std::int16_t>{1, 1, 3, 2, 1, 3, 0}));
    EXPECT_EQ(review_.headerPicture[1], SortPicture::Down);
    EXPECT_EQ(review_.colSort[1], 1);
    EXPECT_EQ(review_.colSort[6], -1);

    // With no uncertain pair the display is empty; it does not fall back to all pairs.
    review_.pairStatus = {1, 1, 2, 2, 1, 1, 0};
    review_.displayPMatch();
    EXPECT_EQ(review_.numDisplayed, 0);
}

TEST_F(Marking, UncertainDisplayIsPagedAndKeepsThePageOfAllPairs) {
    // The state is built by hand, with the File 2 lines alone filled in. Four of every seven pairs
    // are uncertain: 70,000 / 7 * 4 = 40,000.
    review_.numPairs = 70000;
    review_.numCols = 6;
    review_.computePages();
    review_.dimensionColumns(6);
    review_.pairLines.resize(140001);
    review_.pairStatus.assign(70001, 1);
    for (std::int32_t k = 0; k < 70000; ++k) {
        review_.pairLines[2 * static_cast<size_t>(k) + 1] = std::to_string(k + 1) + "\t0\t1\tx\t5\t9.0";
        if (k % 7 < 4) {
            review_.pairStatus[static_cast<size_t>(k)] = 3;
        }
    }
    // Leaves the display of all pairs on its second page, which the end of the test expects to
    // find again.
    review_.nextPage();
    review_.displayPMatch();
    // 40,000 uncertain pairs at the front, from their first page on, 30,000 a page.
    EXPECT_EQ(review_.numDisplayed, 40000);
    EXPECT_EQ(review_.shownPage(), 0);
    EXPECT_EQ(review_.displayedPairsInGrid(), 30000);
    EXPECT_EQ(review_.pairOfRow(2), 0);
    EXPECT_FALSE(review_.previousPage());
    ASSERT_TRUE(review_.lastPageTurn());
    EXPECT_EQ(review_.displayedPairsInGrid(), 10000);
    // Row 20000 is pair 9,999 of this page, and 30,000 + 9,999 is the last uncertain pair. The
    // next status in the list is already 1.
    EXPECT_EQ(review_.pairOfRow(20000), 39999);
    EXPECT_EQ(review_.pairStatus[39999], 3);
    EXPECT_EQ(review_.pairStatus[40000], 1);
    EXPECT_FALSE(review_.nextPage());
    // Marking and finding work on the uncertain page shown.
    EXPECT_TRUE(review_.markRow(1, 2));
    EXPECT_EQ(review_.pairStatus[30000], 2);
    // Row 20001 would be pair 40,000. It exists, but lies past the uncertain front and is not
    // shown, so it cannot be marked.
    EXPECT_FALSE(review_.markRow(20001, 2));
    ASSERT_TRUE(review_.firstPage());
    // The line is the File 2 line of pair 35,000, which is pair 5,000 of the second page and so
    // sits in row 2 * 5000 + 2.
    const FoundPlace found = review_.sfind(2 * 35000 + 1);
    EXPECT_TRUE(found.pageChanged);
    EXPECT_EQ(review_.shownPage(), 1);
    EXPECT_EQ(found.row, 2 * 5000 + 2);
    // All pairs come back on the page they were on.
    review_.displayAll();
    EXPECT_EQ(review_.shownPage(), 1);
    EXPECT_EQ(review_.displayedPairsInGrid(), 30000);
}

TEST_F(Marking, ColumnSortsToggleWithTheirPictures) {
    Load(Named({"9", "10", "b", "10", "a"}));
    ASSERT_TRUE(review_.sortColumn(1)); // Score, freshly loaded: descending
    EXPECT_EQ(Ids(), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(review_.headerPicture[1], SortPicture::Up);
    ASSERT_TRUE(review_.sortColumn(1));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(review_.headerPicture[1], SortPicture::Down);
    EXPECT_EQ(review_.colSort[1], 0);

    ASSERT_TRUE(review_.sortColumn(6)); // a data column: ascending as text, ties by ID
    // As text "10" comes before "9", and digits before letters. The two cells "10" belong to pairs
    // 2 and 4 and stay in ID order.
    EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 1, 5, 3}));
    EXPECT_EQ(review_.headerPicture[6], SortPicture::Up);
    EXPECT_EQ(review_.headerPicture[1], SortPicture::None);
    EXPECT_EQ(review_.colSort[1], -1);
    ASSERT_TRUE(review_.sortColumn(6));
    // The descending order is no mirror image of the ascending one: tied pairs 2 and 4 still stand
    // in rising ID order.
    EXPECT_EQ(Ids(), (std::vector<int>{3, 5, 1, 2, 4}));
    EXPECT_EQ(review_.headerPicture[6], SortPicture::Down);

    // Statuses are given by present position, not by ID. The pairs stand as 3, 5, 1, 2, 4, so
    // pairs 5 and 2 are the true ones.
    review_.pairStatus = {3, 1, 2, 1, 3, 0};
    ASSERT_TRUE(review_.sortColumn(0)); // status: 1, 2, 3, ties by ID
    EXPECT_EQ(Ids(), (std::vector<int>{2, 5, 1, 3, 4}));
    EXPECT_EQ(review_.pairStatus, (std::vector<std::int16_t>{1, 1, 2, 3, 3, 0}));
    EXPECT_EQ(review_.headerPicture[0], SortPicture::Up);
    EXPECT_EQ(review_.colSort[0], 1);

    // The menu sorts the column that was clicked last, so the column is set first.
    review_.clickedCol = 5;
    ASSERT_TRUE(review_.popmenuSort()); // Record #, numeric
    EXPECT_EQ(review_.sortedCol, 5);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(Marking, SortPicturesPointTheWayTheValuesGoInEveryColumn) {
    Load(Named({"b", "c", "a"}));
    review_.pairStatus = {3, 1, 2, 0};
    constexpr SortPicture up = SortPicture::Up, down = SortPicture::Down;
    // Grid columns: status, Score, Class, Linkage ID, Set ID, Record #, name. Each is sorted twice. A
    // triangle points up while the column's values ascend down the grid; Score sorts by linkage ID, whose
    // ascending order is the descending order of the scores.
    struct Case {
        int col;
        std::vector<int> ids;
        SortPicture picture;
    };
    // The order of the cases matters: the second case of a column relies on the first having just
    // sorted it, as a repeated sort turns the direction.
    const Case cases[] = {
        {1, {3, 2, 1}, up}, {1, {1, 2, 3}, down}, {0, {2, 3, 1}, up}, {0, {1, 3, 2}, down},
        {3, {1, 2, 3}, up}, {3, {3, 2, 1}, down}, {6, {3, 1, 2}, up}, {6, {2, 1, 3}, down},
        {5, {1, 2, 3}, up}, {5, {3, 2, 1}, down},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(review_.sortColumn(c.col)) << c.col;
        EXPECT_EQ(Ids(), c.ids) << c.col;
        EXPECT_EQ(review_.headerPicture[static_cast<size_t>(c.col)], c.picture) << c.col;
        // A view written now shows the same picture when it is opened again.
        EXPECT_EQ(
            review_.statePicture(static_cast<size_t>(c.col), review_.colSort[static_cast<size_t>(c.col)]),
            c.picture)
            << c.col;
    }
    // Display All lists the pairs by linkage ID, the scores descending, and the picture stays so when the
    // header is laid out again.
    review_.displayAll();
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(review_.headerPicture[1], down);
    // Seven widths are passed: the status column and the six review columns.
    review_.refreshform(std::vector<std::int32_t>(7, 900));
    EXPECT_EQ(review_.headerPicture[1], down);
}

TEST_F(Marking, HeaderFollowsReorderedAndHiddenColumns) {
    Load(3);
    ASSERT_TRUE(review_.sortColumn(6)); // name, state 1
    // colIndex leaves out the status column, so its entries 2 and 5 are grid columns 3 and 6:
    // Linkage ID and name change places.
    std::swap(review_.colIndex[2], review_.colIndex[5]);
    // By the same count entry 3 is Set ID, in grid column 4.
    review_.colHide[3] = true;
    std::vector<std::int32_t> shown{300, 900, 900, 700, 1100, 900, 1500};
    std::vector<std::int32_t> widths = review_.refreshform(shown);
    EXPECT_EQ(review_.headerText,
              (std::vector<std::string>{"", "Score", "Class", "name", "Set ID", "Record #", "Linkage ID"}));
    // Widths follow their columns: name takes its 1500 to column 3 and Linkage ID its 700 to
    // column 6. The hidden column gets width 0.
    EXPECT_EQ(widths, (std::vector<std::int32_t>{300, 900, 900, 1500, 0, 900, 700}));
    // The sort state and picture move with the name column as well.
    EXPECT_EQ(review_.headerPicture[3], SortPicture::Up);
    EXPECT_EQ(review_.colSort[3], 1);
    EXPECT_EQ(review_.colSort[6], -1);
    // After the layout colIndex2 equals colIndex, and cells are read in the new order.
    EXPECT_EQ(review_.colIndex2, review_.colIndex);
    EXPECT_EQ(review_.cellText(1, 3), "b0");

    review_.colHide[3] = false; // shown again with the width it had
    // The widths passed in hold 0 for Set ID, so the 1100 must have been remembered when it was
    // hidden.
    widths = review_.refreshform(widths);
    EXPECT_EQ(widths[4], 1100);
}

TEST_F(Marking, CaseBlindTextKeysTieOnlyWhenEqual) {
    Load(Named({"smith", "Smith", "smith", "SMITH", "apple", "Smith"}));
    ASSERT_TRUE(review_.sortColumn(6));
    const std::vector<int> ids = Ids();
    EXPECT_EQ(ids[0], 5);
    int ties = 0;
    // Compares the File 2 names of neighbouring pairs. Only names equal to the letter must be in
    // ID order; nothing is demanded of neighbours such as smith and Smith, which differ in case.
    for (size_t p = 1; p < ids.size(); ++p) {
        if (review_.cellText(2 * static_cast<std::int32_t>(p) - 1, 6) ==
            review_.cellText(2 * static_cast<std::int32_t>(p) + 1, 6)) {
            EXPECT_LT(ids[p - 1], ids[p]);
            ++ties;
        }
    }
    // Guards against a pass in which no equal neighbours were met and nothing was compared.
    EXPECT_GT(ties, 0);
}

TEST_F(Marking, SortKeysComeFromTheChosenLine) {
    // The option is global, so its value is put back at the end.
    const std::int16_t saved = gOptions.sortfile1();
    std::vector<ReportPair> pairs = NumberedPairs(4);
    for (size_t i = 0; i < 4; ++i) {
        pairs[i].cells1 = {std::string(1, static_cast<char>('d' - i))};
        pairs[i].cells2 = {""};
    }
    Load(pairs);
    gOptions.sortfile1(0);
    ASSERT_TRUE(review_.sortColumn(6)); // File 2 lines: all tied, ID order
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4}));
    gOptions.sortfile1(-1);
    // The repeated sort of a column turns the direction even though the keys now come from other
    // lines. The File 1 names run from d down to a, so descending order is again 1, 2, 3, 4.
    ASSERT_TRUE(review_.sortColumn(6)); // File 1 lines, now descending
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(review_.sortColumn(6));
    EXPECT_EQ(Ids(), (std::vector<int>{4, 3, 2, 1}));

    // The File 1 lines of a database report have no class: nothing moves.
    EXPECT_FALSE(review_.sortColumn(2));
    EXPECT_EQ(Ids(), (std::vector<int>{4, 3, 2, 1}));
    // The refused sort leaves the rows alone but still clears the picture of the column sorted
    // before.
    EXPECT_EQ(review_.headerPicture[6], SortPicture::None);
    EXPECT_EQ(review_.headerPicture[2], SortPicture::None);
    gOptions.sortfile1(saved);
}

TEST_F(Marking, DoubleReviewLabelsTravelWithTheirPairs) {
    Load(3);
    review_.doubleReview = 1;
    review_.pairStatus2 = {"a", "b", "c", ""};
    review_.pairStatus = {3, 1, 2, 0};
    ASSERT_TRUE(review_.sortColumn(0));
    // The second reviewer's labels are reordered together with the pairs: pair 2 is true, 3 false
    // and 1 uncertain, giving b, c, a. The spare last entry stays in place.
    EXPECT_EQ(review_.pairStatus2, (std::vector<std::string>{"b", "c", "a", ""}));
    std::string label;
    std::int16_t status = 0;
    const char* const expected[] = {"true         true",    "false        true",     "uncertain true",
                                    "true        false",    "false      false",      "uncertain false",
                                    "true       uncertain", "false       uncertain", "uncertain uncertain"};
    int i = 0;
    for (std::int16_t s2 = 1; s2 <= 3; ++s2) {
        // The first reviewer's status runs fastest, matching the order of the expected labels,
        // whose first word is that reviewer's. The spacing is part of the comparison.
        for (std::int16_t s1 = 1; s1 <= 3; ++s1) {
            ASSERT_TRUE(ReviewState::DoubleReviewLabel(s1, s2, label, status));
            EXPECT_EQ(label, expected[i++]);
            // The pair keeps a status on which both reviewers agree as true or false. Any
            // disagreement makes it uncertain, as do two uncertain marks.
            EXPECT_EQ(status, s1 == s2 && s1 < 3 ? s1 : 3);
        }
    }
    EXPECT_FALSE(ReviewState::DoubleReviewLabel(0, 1, label, status));
}

TEST_F(Marking, FindGoesDownFromBelowTheTopRowAndUpFromIt) {
    // Lines: 0 "abc", 1 "q", 2 "x", 3 " ABC ", 4 "y", 5 "r", 6 "z", 7 "abc".
    std::vector<ReportPair> pairs = Named({"q", " ABC ", "r", "abc"});
    const char* const first[] = {"abc", "x", "y", "z"};
    for (size_t i = 0; i < 4; ++i) {
        pairs[i].cells1 = {first[i]};
    }
    Load(pairs);
    EXPECT_EQ(review_.downfind("name", "abc", 1), 3);
    EXPECT_EQ(review_.upfind("name", "abc", 1), 0);
    std::vector<std::int32_t> found;
    std::int32_t top = 0;
    for (std::int32_t i = review_.downfind("name", "abc", top); i >= 0;
         i = review_.downfind("name", "abc", top)) {
        found.push_back(i);
        // Each search goes on from the place the last hit gave. Without that step the same line
        // would be found again and the loop would not end.
        top = review_.sfind(i).searchTop;
    }
    EXPECT_EQ(found, (std::vector<std::int32_t>{0, 3, 7}));
    // Cells are trimmed and compared without regard to case, which is how " ABC " was found, but
    // the text searched for is not trimmed.
    EXPECT_EQ(review_.downfind("name", " abc", 0), -1);
    EXPECT_EQ(review_.downfind("Class", "5", 0), -1);
    EXPECT_EQ(review_.upsfind(5).topRow, 5);
    EXPECT_EQ(review_.upsfind(5).row, 6);
}

TEST_F(Marking, FindTurnsToThePageOfTheLine) {
    review_.numPairs = 65000;
    review_.computePages();
    // Pair 60,000 is the first of the third page, so its File 2 line is in row 2. That page holds
    // the remaining 5,000 pairs.
    const FoundPlace place = review_.sfind(2 * 60000 + 1);
    EXPECT_TRUE(place.pageChanged);
    EXPECT_EQ(review_.curPage, 2);
    EXPECT_EQ(review_.numPagePairs, 5000);
    EXPECT_EQ(place.row, 2);
}

} // namespace
} // namespace veltro::review_test
