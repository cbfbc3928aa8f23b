// Reading a Linkage Report into the review: counts, header search, the configuration check, pages, the
// database loader's range and the state a load leaves.
#include "frontend/review/range_rules.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

namespace veltro::review_test {
namespace {

// Each text gets a bar after it, the last one too, so a single comparison checks the wording, the
// order and the number of messages.
std::string Texts(const RecordingDialogs& d) {
    std::string all;
    for (const auto& c : d.calls) {
        all += c.text.toStdString() + "|";
    }
    return all;
}

TEST(ReportReading, CountsThePairsOfEngineReports) {
    TempProgramFolder folder;
    ReviewState review;
    const std::string golden = Golden("linkage_report_three_pairs.txt");
    // Two stray lines after the last pair must not raise the count, because a pair takes three
    // lines and a remainder is dropped.
    for (const std::string& tail : {std::string(), std::string("x\r\ny\r\n")}) {
        review.getNumVarandNumRow(folder.Write("r.txt", golden + tail));
        EXPECT_EQ(review.numPairs, 3) << tail;
        EXPECT_EQ(review.numCols, 10);
        EXPECT_EQ(review.cfgPath, "/cfg/test.cfg");
    }
    // The same review is read into again, so the counts of the report before must be replaced, not
    // added to.
    review.getNumVarandNumRow(folder.Write("d.txt", Golden("dedup_report_small.txt")));
    EXPECT_EQ(review.numPairs, 4);
    EXPECT_EQ(review.numCols, 9);
}

TEST(ReportReading, HeaderSearchTakesLine103OrReportsTheWrongFile) {
    TempProgramFolder folder;
    ReviewState review;
    std::string text = "t\r\n\r\n/x.cfg\r\nlinkage ID\tSet ID\tRecord #\r\n";
    for (int line = 5; line <= 110; ++line) {
        text += line == 103 ? "a\tb\r\n" : "c\r\n";
    }
    review.getNumVarandNumRow(folder.Write("long.txt", text));
    EXPECT_EQ(review.numCols, 2);
    EXPECT_EQ(review.numPairs, (110 - 104) / 3);

    RecordingDialogs dialogs;
    dialogs.Expect();
    dialogs.Expect();
    review.getNumVarandNumRow(folder.Write("short.txt", "t\r\n\r\n/x.cfg\r\nlinkage ID\tSet ID\r\n\r\n"));
    EXPECT_EQ(Texts(dialogs), "Input past end of file|You have opened the wrong file!|");
    EXPECT_EQ(review.numPairs, 0);
    EXPECT_EQ(review.numCols, 0);
}

TEST(ReportReading, AnOpeningStopsWithoutItsConfiguration) {
    TempProgramFolder folder;
    ReviewState review;
    RecordingDialogs dialogs;
    dialogs.Expect();
    EXPECT_FALSE(review.startReportOpening(
        folder.Write("upper.txt", ReportText("/run.CFG", {"x"}, NumberedPairs(2)))));
    dialogs.Expect();
    // The engine's golden report names a configuration that does not exist.
    EXPECT_FALSE(
        review.startReportOpening(folder.Write("gone.txt", Golden("linkage_report_three_pairs.txt"))));
    // Only the first opening's wording is compared. The total of 2 shows that the second opening
    // also gave one message.
    EXPECT_EQ(dialogs.calls.at(0).text.toStdString(), "configuration file not found!");
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_FALSE(review.reviewLoaded);
}

TEST(ReportReading, PagesAndRangeDialogFollowThePairCount) {
    ReviewState review;
    struct Case {
        std::int32_t pairs;
        std::int16_t lastPage;
        std::int32_t pagePairs;
    };
    // A page holds up to 30000 pairs and lastPage counts from 0, so 30001 pairs give lastPage 1
    // while the current first page stays full. No pairs give -1, which keeps an empty report apart
    // from one with a single page.
    for (const Case c :
         {Case{30000, 0, 30000}, Case{30001, 1, 30000}, Case{60000, 1, 30000}, Case{0, -1, 0}}) {
        review.numPairs = c.pairs;
        review.computePages();
        EXPECT_EQ(review.lastPage, c.lastPage) << c.pairs;
        EXPECT_EQ(review.numPagePairs, c.pagePairs) << c.pairs;
    }
    // The limit is inclusive: 300000 pairs still open without a range, one more needs it.
    review.numPairs = 300000;
    EXPECT_FALSE(review.needsRange());
    review.numPairs = 300001;
    EXPECT_TRUE(review.needsRange());
}

TEST(ReportReading, PageTurnsOverSixtyFiveThousandPairs) {
    ReviewState review;
    // 65000 pairs fill pages 0 and 1 with 30000 each and leave 5000 for page 2. With two rows a
    // pair and a header row, that makes 60001 rows, or 10001 on the last page.
    review.numPairs = 65000;
    review.computePages();
    EXPECT_FALSE(review.previousPage());
    ASSERT_TRUE(review.nextPage());
    EXPECT_EQ(review.curPage, 1);
    EXPECT_EQ(2 * review.numPagePairs + 1, 60001);
    ASSERT_TRUE(review.lastPageTurn());
    EXPECT_EQ(review.curPage, 2);
    EXPECT_EQ(2 * review.numPagePairs + 1, 10001);
    // A refused turn must leave the page as it was: the step back from here lands on page 1 with
    // its 60001 rows.
    EXPECT_FALSE(review.nextPage());
    ASSERT_TRUE(review.previousPage());
    EXPECT_EQ(2 * review.numPagePairs + 1, 60001);
    ASSERT_TRUE(review.firstPage());
    EXPECT_EQ(review.curPage, 0);
}

TEST(ReportReading, DatabaseReportTakesTheRangeChosen) {
    TempProgramFolder folder;
    ReviewState review;
    const std::string cfg = WriteDelimitedConfig(folder, false, 4);
    const std::string report = folder.Write("db.txt", ReportText(cfg, {"name"}, NumberedPairs(40000)));
    ASSERT_TRUE(review.startReportOpening(report));
    EXPECT_FALSE(review.needsRange());
    review.setWholeRange();
    int asked = 0;
    // The loader calls back for the range even though 40000 pairs are under the limit, and the
    // range accepted here replaces the whole range set before.
    ASSERT_TRUE(review.loadDBReport(report, [&](ReviewState& r) {
        ++asked;
        EXPECT_EQ(ApplyRange(r, "1", "10000", r.numPairs), RangeOutcome::Accepted);
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(review.numPairs, 10000);
    EXPECT_EQ(review.lastPage, 0);
    EXPECT_EQ(review.numPagePairs, 10000);
    EXPECT_EQ(review.pairLines[2 * 9999 + 1].substr(0, 10), "     10000");
    EXPECT_EQ(review.pairLines[2 * 10000], "");
}

TEST(ReportReading, LoadLeavesEveryPairUncertainSortedByScore) {
    TempProgramFolder folder;
    ReviewState review;
    const std::string cfg = WriteDelimitedConfig(folder, false, 4);
    std::string text = ReportText(cfg, {"name"}, NumberedPairs(3));
    // The added blanks tell the two copies of a heading apart: colName and headerText hold it
    // trimmed, rptColName as the report has it.
    text.replace(text.find("\tSet ID"), 7, "\t  Set ID");
    const std::string report = folder.Write("db.txt", text);
    ASSERT_TRUE(review.startReportOpening(report));
    ASSERT_TRUE(review.loadDBReport(report, {}));
    EXPECT_TRUE(review.reviewLoaded);
    EXPECT_EQ(review.numCols, 6);
    EXPECT_EQ(review.colName,
              (std::vector<std::string>{"Score", "Class", "Linkage ID", "Set ID", "Record #", "name", ""}));
    EXPECT_EQ(review.headerText[4], "Set ID");
    EXPECT_EQ(review.rptColName[3], "  Set ID");
    // Status 3 is uncertain. The vector has one entry more than there are pairs, and that entry
    // stays 0.
    EXPECT_EQ(review.pairStatus, (std::vector<std::int16_t>{3, 3, 3, 0}));
    EXPECT_EQ(review.headerPicture[1], SortPicture::Down);
    EXPECT_EQ(review.colSort[1], 0);
    EXPECT_EQ(review.colSort[0], -1);
    EXPECT_EQ(review.sortedCol, 1);
    EXPECT_EQ(review.colSort[2], -1);
    EXPECT_EQ(review.numDisplayed, 3);
    // Rows count from 0 here, without a header row, while column 1 is the first data column. The
    // score stands only on the second row of a pair.
    EXPECT_EQ(review.cellText(1, 1), "10.0");
    EXPECT_EQ(review.cellText(0, 1), "");
    EXPECT_EQ(review.cellText(0, 6), "a0");
}

} // namespace
} // namespace veltro::review_test
