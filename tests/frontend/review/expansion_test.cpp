// The expansion: the report's pairs rebuilt with chosen fields of the data files.
#include "frontend/review/expansion_request.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

namespace veltro::review_test {
namespace {

// The last element of the vector is a spare, so {3, 5, 5, 9, 0} holds four sorted keys and {0}
// holds none. Results are zero-based indexes, with -1 for a key that is absent.
TEST(BinarySearch, HalvesWithoutTheSpareEntry) {
    const std::vector<std::int32_t> keys{3, 5, 5, 9, 0};
    EXPECT_EQ(binarySearch(keys, 3), 0);
    EXPECT_EQ(binarySearch(keys, 9), 3);
    const std::int32_t five = binarySearch(keys, 5);
    // With equal keys the index of either one is accepted, so callers cannot count on getting the
    // first.
    EXPECT_TRUE(five == 1 || five == 2);
    EXPECT_EQ(binarySearch(keys, 4), -1);
    EXPECT_EQ(binarySearch(keys, 10), -1);
    EXPECT_EQ(binarySearch(keys, 0), -1); // the spare entry is not searched
    EXPECT_EQ(binarySearch(std::vector<std::int32_t>{0}, 0), -1);
}

// The engine's golden report of three pairs (File 1 records 1, 1, 3; File 2 records 1, 3, 4) over two
// small delimited files: File 1 with a header line, File 2 without.
class Expansion : public ::testing::Test {
protected:
    void SetUp() override {
        report_ = folder_.Write("report.txt", Golden("linkage_report_three_pairs.txt"));
        file1_ = folder_.Write("f1.csv", "id,name,city\nP1,Ann,Rome\nP2,Bob,Oslo\nP3,Cy,Lima\n");
        file2_ = folder_.Write("f2.csv", "A1,Anne\nB2,Bea\nC3,Jon\n");
    }
    ExpansionRequest Request() const {
        ExpansionRequest r;
        r.dataFile1 = file1_;
        r.dataFile2 = file2_;
        r.startrow1 = 2;
        r.startrow2 = 1;
        r.entryNames = {"city_File1", "name;nm"};
        r.entryForFile1 = {true, true};
        // city_File1 comes from File 1 alone, so File 2's lines leave that cell empty.
        r.entryForFile2 = {false, true};
        r.entryPos1 = {3, 2};
        r.entryLen1 = {0, 0};
        // Positions count from 1. The File 2 lists hold one item for each entry flagged for that
        // file, not one for each name: the single 2 here belongs to "name;nm", the second entry.
        r.entryPos2 = {2};
        r.entryLen2 = {0};
        return r;
    }
    // Reads the report's range and expands it; numCols as the dialog sets it.
    void Expand(ExpansionRequest r, std::int32_t first, std::int32_t count, bool dedup = false) {
        review_.firstID = first;
        review_.numPairs = count;
        // Five cells are there whatever fields are chosen, so two entries make 7 columns.
        review_.numCols = static_cast<std::int16_t>(r.entryNames.size() + 5);
        // The range must be set before this call, and the expansion after it needs the same
        // request, whose pair tables are filled here. A failed ASSERT leaves only this helper, and
        // the calling test runs on.
        ASSERT_TRUE(dedup ? review_.getdupID(report_, r) : review_.getlinkID(report_, r));
        ASSERT_TRUE(dedup ? review_.expandDupReport(r) : review_.expandReport(r));
    }

    TempProgramFolder folder_;
    ReviewState review_;
    std::string report_;
    std::string file1_;
    std::string file2_;
};

TEST_F(Expansion, BuildsBothLinesOfEveryPair) {
    Expand(Request(), 1, 3);
    EXPECT_EQ(review_.numRptCols, 10);
    EXPECT_EQ(review_.rptColName[2], "Linkage ID");
    EXPECT_EQ(review_.rptColName[4], "Record #");
    // Three fixed names, the two chosen entries and three blanks make eight, one more than
    // numCols.
    EXPECT_EQ(review_.colName, (std::vector<std::string>{"Link ID", "Set ID", "Record #", "city_File1",
                                                         "name;nm", "", "", ""}));
    // Each pair gives two lines, File 1's record and then File 2's, and one empty string ends the
    // list: 3 pairs make 7 elements. Only the second line of a pair fills the last cell.
    EXPECT_EQ(
        review_.pairLines,
        (std::vector<std::string>{
            "         1\t     2\t1\tRome\tAnn\t     6\t", "         1\t     2\t1\t\tAnne\t     6\t  12.3",
            "         2\t     2\t1\tRome\tAnn\t    10\t", // a record shared by two pairs
            "         2\t     2\t3\t\tJon\t    10\t   8.2", "         3\t     0\t3\tLima\tCy\t     9\t",
            "         3\t     0\t4\t\t\t     9\t   4.0", // past the end of File 2
            ""}));
}

TEST_F(Expansion, StartsAtTheFirstIdOfTheRange) {
    Expand(Request(), 2, 2);
    // Two pairs of two lines and the empty last element. Indexes count from the start of the
    // range, so pair 2 is at 0 and 1, and pair 3 at 2 and 3.
    ASSERT_EQ(review_.pairLines.size(), 5u);
    EXPECT_EQ(review_.pairLines[0], "         2\t     2\t1\tRome\tAnn\t    10\t");
    EXPECT_EQ(review_.pairLines[3], "         3\t     0\t4\t\t\t     9\t   4.0");
}

TEST_F(Expansion, LineEndsDoNotChangeRecordNumbers) {
    Expand(Request(), 1, 3);
    // A copy, because the next expansion overwrites pairLines.
    const auto lf = review_.pairLines;
    file1_ = folder_.Write("f1crlf.csv", "id,name,city\r\nP1,Ann,Rome\r\nP2,Bob,Oslo\r\nP3,Cy,Lima\r\n");
    // The last record has no line end at all and must still be read as record 3.
    file2_ = folder_.Write("f2crlf.csv", "A1,Anne\r\nB2,Bea\r\nC3,Jon");
    Expand(Request(), 1, 3);
    EXPECT_EQ(review_.pairLines, lf);
}

TEST_F(Expansion, AReportThatEndsBeforeTheRangeOrCannotBeReadIsRefused) {
    // Counted at 4 pairs, then shortened to 3; a range starting past its end; a header too wide to count;
    // a report gone.
    std::string wide = "x\r\n\r\ncfg\r\nLinkage ID";
    // 32767 tabs part 32768 cells, one more than a signed 16-bit number can hold.
    wide += std::string(32767, '\t');
    wide += "\r\n\r\n";
    struct Case {
        const char* name;
        std::string report;
        std::int32_t first;
        std::int32_t count;
        std::string message;
    };
    const Case cases[] = {
        {"shortened", report_, 1, 4,
         "The report " + report_ +
             " ends after 3 of the 4 pairs to review: it has changed since the review began to open. Open it "
             "again."},
        {"range past its end", report_, 3, 2,
         "The report " + report_ +
             " ends after 1 of the 2 pairs to review: it has changed since the review began to open. Open it "
             "again."},
        {"header too wide", folder_.Write("wide.txt", wide), 1, 1,
         "The report " + folder_.Path("wide.txt") + " could not be read: Overflow."},
        {"gone", folder_.Path("gone.txt"), 1, 3,
         "The report " + folder_.Path("gone.txt") + " could not be read: File not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the count of one below covers that case alone.
        RecordingDialogs dialogs;
        dialogs.Expect();
        ExpansionRequest r = Request();
        review_.firstID = c.first;
        review_.numPairs = c.count;
        EXPECT_FALSE(review_.getlinkID(c.report, r));
        ASSERT_EQ(dialogs.calls.size(), 1U);
        EXPECT_EQ(dialogs.calls[0].text.toStdString(), c.message);
    }
}

TEST_F(Expansion, FixedWidthValuesLoseTabsAndLineBreaks) {
    file1_ = folder_.Write("fw.txt", "AB\tCDEF\nGHIJKL\n123\n");
    ExpansionRequest r = Request();
    r.layoutMode = 2;
    r.startrow1 = 1;
    // Columns count from 1. In "AB\tCDEF", 2 with length 3 takes "B\tC", whose tab becomes a blank
    // because tabs part the cells of a line. 5 with length 9 takes "DEF" and stops at the line's
    // end. In "123" the first field gives "23" and the second nothing.
    r.entryPos1 = {2, 5};
    r.entryLen1 = {3, 9};
    Expand(r, 1, 3);
    EXPECT_EQ(review_.pairLines[0], "         1\t     2\t1\tB C\tDEF\t     6\t");
    EXPECT_EQ(review_.pairLines[4], "         3\t     0\t3\t23\t\t     9\t");
}

TEST_F(Expansion, MissingDataFileStopsWithItsMessage) {
    RecordingDialogs dialogs;
    dialogs.Expect();
    ExpansionRequest r = Request();
    r.dataFile2 = folder_.Path("none.csv");
    review_.numPairs = 3;
    review_.firstID = 1;
    review_.numCols = 7;
    // Reading the range succeeds because it needs the report and not the data files. The missing
    // file shows up only in the expansion.
    ASSERT_TRUE(review_.getlinkID(report_, r));
    EXPECT_FALSE(review_.expandReport(r));
    EXPECT_EQ(dialogs.calls.at(0).text.toStdString(), "File not found");
    // File 1 exists, yet none of its values reach the first line once File 2 fails to open.
    EXPECT_EQ(review_.pairLines[0], "");
}

TEST_F(Expansion, TablesThatDoNotHoldTheRangeAreRefused) {
    RecordingDialogs dialogs;
    dialogs.Expect();
    ExpansionRequest r = Request();
    // Tables for two pairs against a range of three. The report is not read here, since that step
    // would fill the tables to match the range.
    r.sizePairs(2);
    review_.numPairs = 3;
    review_.numCols = 7;
    EXPECT_FALSE(review_.expandReport(r));
    EXPECT_EQ(dialogs.calls.at(0).text.toStdString(), "Subscript out of range");
}

TEST_F(Expansion, WithoutChosenFieldsEveryLineHasFiveCells) {
    ExpansionRequest r = Request();
    r.entryNames.clear();
    r.entryForFile1.clear();
    r.entryForFile2.clear();
    Expand(r, 1, 3);
    EXPECT_EQ(review_.pairLines[1], "         1\t     2\t1\t     6\t  12.3");
}

TEST_F(Expansion, DeduplicationReadsTheOneFileTwice) {
    report_ = folder_.Write("dedup.txt", Golden("dedup_report_small.txt"));
    const std::string data = folder_.Write("people.csv", "ID,LAST\nP1,Smith\nP2,SMITH\nP3,Smith\nP4,Smyth\n"
                                                         "P5,Jones\nP6,Jones\n");
    ExpansionRequest r;
    // Both sides name the same file with the same start row and field, so each record number means
    // the same person on either line of a pair.
    r.dataFile1 = r.dataFile2 = data;
    r.startrow1 = r.startrow2 = 2;
    r.entryNames = {"LAST"};
    r.entryForFile1 = r.entryForFile2 = {true};
    r.entryPos1 = r.entryPos2 = {2};
    r.entryLen1 = r.entryLen2 = {0};
    Expand(r, 1, 4, true);
    EXPECT_EQ(review_.pairLines[0], "         1\t     3\t5\tJones\t     9\t");
    EXPECT_EQ(review_.pairLines[1], "         1\t     3\t6\tJones\t     9\t  12.0");
    // Record 3 is the second record of pair 2 and the first of pair 4.
    EXPECT_EQ(review_.pairLines[3], "         2\t     1\t3\tSmith\t     7\t   7.0");
    // Pair 4 starts at index 6, two lines for each of the three pairs before it.
    EXPECT_EQ(review_.pairLines[6], "         4\t     1\t3\tSmith\t    10\t");

    r.layoutMode = 1;
    Expand(r, 1, 4, true);
    // In this layout the deduplication expansion reports success but fills no line. Nine empty
    // strings are two for each of 4 pairs and the last one, so nothing stays from the run before.
    EXPECT_EQ(review_.pairLines, std::vector<std::string>(9));
}

} // namespace
} // namespace veltro::review_test
