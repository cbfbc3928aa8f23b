/*
 * Checks the linkage report that takes both files from in-memory stores, so a pair's numbers index
 * the stores directly and file 2 is not read from disk. The fixture fills the stores and the
 * shared Settings(); a test may still change a setting before it calls the writer. The outcome is
 * judged by the report bytes, the returned result and the last log lines.
 */
#include "engine/report/linkage_report.h"
#include "engine/report/report_parts.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "tests/engine/report/report_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace corvane {
namespace {

using testing::FixedReportTime;
using testing::ReadBytes;

// Both files in stores, file 2 whole: its record numbers are those of the pairs.
class LinkageReportBestTest : public testing::ReportTest {
protected:
    LinkageReportBestTest() {
        Settings().rows = 3;
        Settings().rows0 = 4;
        Settings().fileName0 = "/data/file2.txt";
        store1 = Fill(StoreSide::File1, {{"S530", "Smith", "John", "19600101", "P0001"},
                                         {"J520", "Jones", "Mary", "19700202", "P0002"},
                                         {"B650", "Brown", "Anne", "", "P0003"}});
        // Four rows, as rows0 says. A pair names the file-2 record first: {3, 2, 4.0} joins D4
        // here with P0003 in store1.
        store2 = Fill(StoreSide::File2, {{"S530", "Smith", "John", "19600101", "A1"},
                                         {"J520", "Jones", "Mary", "19700202", "B2"},
                                         {"S530", "Smyth", "Jon", "19600101", "C3"},
                                         {"B650", "Brown", "ANNE", "", "D4"}});
    }
    // Needs the field descriptions already in Settings(), which the base constructor puts there. A
    // row must hold at least five values, since they are indexed unchecked.
    static std::unique_ptr<RecordStore> Fill(StoreSide side, std::vector<std::vector<const char*>> rows) {
        auto store = std::make_unique<RecordStore>(static_cast<std::uint32_t>(rows.size()), 5,
                                                   Settings().fields, side);
        for (std::uint32_t r = 0; r < rows.size(); ++r) {
            for (std::uint32_t f = 0; f < 5; ++f) {
                store->StoreFieldValue(r, f, rows[r][f]);
            }
        }
        return store;
    }
    ReportResult Write(const PairList& pairs) {
        // The clock is passed in, so the report's time is fixed and its bytes can be compared.
        return WriteLinkageReportBest(*store1, *store2, pairs, FixedReportTime);
    }
    std::string Report() const { return ReadBytes(Settings().reportName); }

    std::unique_ptr<RecordStore> store1;
    std::unique_ptr<RecordStore> store2;
};

TEST_F(LinkageReportBestTest, PairsMatchTheGoldenReport) {
    // Two pairs share file-1 record 0; file-2 dates are put back into their file's form.
    const PairList pairs = {{0, 0, 12.3}, {2, 0, 8.25}, {3, 2, 4.0}};
    ASSERT_EQ(Write(pairs), ReportResult::Written);
    EXPECT_EQ(Report(), testing::GoldenReport("linkage_report_best_three_pairs.txt", ""));
    EXPECT_EQ(files.LogLines().back(), "hscoreset size=3");
}

TEST_F(LinkageReportBestTest, NoPairEndsAfterTheColumnHeaderAndOneEmptyLine) {
    ASSERT_EQ(Write({}), ReportResult::Written);
    const std::string report = Report();
    const std::string tail =
        "                                   Number of Matched Pairs =       0\r\n\r\n"
        "Linkage ID\tFile\tRecord #\tpatid\t id\t      last\t   first\tbirthdate\t Class\t "
        "Score\r\n\r\n";
    // A shorter report would make the subtraction below wrap around and substr throw.
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    EXPECT_EQ(files.LogLines().back(), "hscoreset size=0");
}

TEST_F(LinkageReportBestTest, ConfirmationMethodHasNoNameOfItsOwn) {
    EXPECT_EQ(MethodName(ReportKind::Linkage, 0), "last name");
    Settings().matchParams[0].method = kMethodConfirmation;
    // The same method setting is named by report kind: this report prints "Exact" where the other
    // prints "confirmation".
    EXPECT_EQ(MethodName(ReportKind::LinkageBest, 0), "Exact");
    EXPECT_EQ(MethodName(ReportKind::Linkage, 0), "confirmation");
}

TEST_F(LinkageReportBestTest, ReportThatCannotBeCreatedStillLogsThePairCount) {
    Settings().reportName = files.Path("no such folder/LinkageReport.txt");
    EXPECT_EQ(Write({{0, 0, 1.0}}), ReportResult::Failed);
    const auto lines = files.LogLines();
    ASSERT_GE(lines.size(), 2u);
    // The failure is logged before the pair count, so it stands second to last.
    EXPECT_EQ(lines[lines.size() - 2], "cannot create " + Settings().reportName);
    EXPECT_EQ(lines.back(), "hscoreset size=1");
    EXPECT_FALSE(std::filesystem::exists(Settings().reportName));
}

} // namespace
} // namespace corvane
