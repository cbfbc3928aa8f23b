/*
 * Writes deduplication reports from a small record store and compares the bytes of the resulting
 * file. The fixture prepares the shared settings and the store, WriteDedupReport takes the pairs
 * and a fixed time, and Report() reads the file that the settings name. Further tests cover the
 * method names printed in the table and a report that cannot be created.
 */
#include "engine/report/dedup_report.h"
#include "engine/report/report_parts.h"
#include "tests/engine/report/report_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

using testing::FixedReportTime;
using testing::ReadBytes;

// One data set of six records with the fields of the report tests (ID field "patid").
class DedupReportTest : public testing::ReportTest {
protected:
    // The settings come first because the store is built from their field list. The row count set
    // here has to agree with the six records stored, as the report prints it in its header.
    DedupReportTest() {
        Settings().deduplicating = 1;
        Settings().numIdFields0 = 0;
        Settings().rows = 6;
        Settings().reportName = files.Path("DedupReport.txt");
        // A confirmation field prints "exact" here.
        Params(1, 0.9, 0.02, kMethodConfirmation);
        store = std::make_unique<RecordStore>(6, 5, Settings().fields, StoreSide::File1);
        const char* rows[6][5] = {
            {"S530", "Smith", "John", "19600101", "P0001"}, {"S530", "SMITH", "John", "19600101", "P0002"},
            {"S530", "Smith", "Jon", "19600101", "P0003"},  {"S530", "Smyth", "Jon", "", "P0004"},
            {"J520", "Jones", "Mary", "19700202", "P0005"}, {"J520", "Jones", "Mary", "1234567", "P0006"}};
        // Record 3 has an empty birth date and record 5 one of seven characters, so the pairs
        // below also print incomplete dates.
        for (std::uint32_t r = 0; r < 6; ++r) {
            for (std::uint32_t f = 0; f < 5; ++f) {
                store->StoreFieldValue(r, f, rows[r][f]);
            }
        }
    }
    std::string Report() const { return ReadBytes(Settings().reportName); }

    // Held by pointer so that it can be built in the constructor's body, after the settings are in
    // place.
    std::unique_ptr<RecordStore> store;
};

TEST_F(DedupReportTest, SmallDeduplicationMatchesTheGoldenReport) {
    // P0, P1, P2 score alike and are written P1, P0, P2, below the higher P3; P0-P1 share record 0 and
    // P1-P2 record 2, so the three form one set.
    const PairList pairs = {{0, 1, 7.0}, {0, 2, 7.0}, {2, 3, 7.0}, {4, 5, 12.0}};
    // The fixed time keeps the date line of the title the same on every run, without which no
    // stored report could match.
    ASSERT_EQ(WriteDedupReport(*store, pairs, FixedReportTime), ReportResult::Written);
    EXPECT_EQ(Report(), testing::GoldenReport("dedup_report_small.txt", ""));
}

TEST_F(DedupReportTest, NoPairsGiveTheWholeHeaderAndAnEmptyTable) {
    ASSERT_EQ(WriteDedupReport(*store, {}, FixedReportTime), ReportResult::Written);
    const std::string report = Report();
    const std::string tail =
        "                                   Number of Matched Pairs =       0\r\n\r\n"
        "Linkage ID\tSet ID\tRecord #\tpatid\t      last\t   first\tbirthdate\t Class\t Score\r\n"
        "\r\n";
    // Guards the subtraction below: with a report shorter than the tail the unsigned difference
    // would wrap and substr would throw.
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    // The cutoff line stands after the title block and again after the parameter rows.
    EXPECT_NE(report.find("\r\nDirect method is employed\r\nCutoff Value=1.5\r\n\r\nField for Blocking\r\n"),
              std::string::npos);
    EXPECT_NE(report.find(" date\r\nCutoff Value=1.5\r\n\r\nm-prob:"), std::string::npos);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // checks what the report begins with.
    EXPECT_EQ(report.rfind(
                  "                             Output from Veltro Version 2.0 Fri Mar 04 09:05:07 2022\r\n"
                  "\r\n/cfg/test.cfg\r\nData = /data/file1.txt\r\nNumber of Records = 6\r\n\r\n",
                  0),
              0u);
}

TEST_F(DedupReportTest, MethodNamesOfTheDeduplicationTable) {
    const std::pair<int, const char*> cases[] = {{1, "exact"}, {2, "last name"}, {8, "zip code"},
                                                 {9, "exact"}, {10, "exact"},    {-3, "exact"}};
    // 9, 10 and -3 get the same name as method 1, so a number without a name of its own still
    // prints something.
    for (const auto& [method, name] : cases) {
        Settings().matchParams[0].method = static_cast<std::int16_t>(method);
        EXPECT_EQ(MethodName(ReportKind::Dedup, 0), name) << method;
    }
    // With method 0 the name depends on the field. The flag that decides for parameter 0 is the
    // one of field 1, not of field 0.
    Settings().matchParams[0].method = 0;
    Settings().fields[1].valueSpecific = 1;
    EXPECT_EQ(MethodName(ReportKind::Dedup, 0), "value-specific");
}

TEST_F(DedupReportTest, ReportThatCannotBeCreatedIsLogged) {
    // The parent folder does not exist, so creating the file fails. The result must be Failed, and
    // the last log line must give the full path.
    Settings().reportName = files.Path("no such folder/DedupReport.txt");
    EXPECT_EQ(WriteDedupReport(*store, {}, FixedReportTime), ReportResult::Failed);
    EXPECT_EQ(files.LogLines().back(), "cannot create " + Settings().reportName);
}

} // namespace
} // namespace corvane
