/*
 * Covers the linkage report that reads file 2 again from disk, the report of file-2 lines left
 * without a pair, and the class number worked out for a pair. The fixture writes a real file 2 to
 * a scratch path and keeps file 1 in a store, so a pair's first number picks a data line of that
 * file and its second a row of the store. Settings() is shared by the tests and the code under
 * test, so it is reset around them and may be changed before a call.
 */
#include "engine/report/linkage_report.h"
#include "engine/report/nonmatch_report.h"
#include "engine/report/report_parts.h"
#include "tests/engine/report/report_fixture.h"
#include "tests/engine/support/recording_sink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <memory>

namespace corvane {
namespace {

using testing::FixedReportTime;
using testing::ReadBytes;

class LinkageReportTest : public testing::ReportTest {
protected:
    LinkageReportTest() {
        Settings().rows = 3;
        // The count from the earlier reading. The report compares it with the lines it finds:
        // fewer is a failure, more is accepted.
        Settings().rows0 = 4;
        Settings().startRow0 = 2;
        // Dates stand month first here, 01011960, while store1 holds them year first, 19600101.
        // The last line ends in a bare line feed, unlike the others, so both line endings are
        // exercised.
        Settings().fileName0 = files.Write("file2.txt", "last,first,dob,id\r\n"
                                                        "Smith,John,01011960,A1\r\n"
                                                        "Jones,Mary,02021970,B2\r\n"
                                                        "Smyth,Jon,01011960,C3\r\n"
                                                        "Brown,ANNE,,D4\n");
        store1 = std::make_unique<RecordStore>(3, 5, Settings().fields, StoreSide::File1);
        const char* rows[3][5] = {{"S530", "Smith", "John", "19600101", "P0001"},
                                  {"J520", "Jones", "Mary", "19700202", "P0002"},
                                  {"B650", "Brown", "Anne", "", "P0003"}};
        for (std::uint32_t r = 0; r < 3; ++r) {
            for (std::uint32_t f = 0; f < 5; ++f) {
                store1->StoreFieldValue(r, f, rows[r][f]);
            }
        }
    }

    ReportResult Write(const PairList& pairs) {
        // The store is handed over without values and has one row per pair, not one per file-2
        // record: three pairs give three rows although the file has four records. The values have
        // to come from reading the file.
        RecordStore store2(static_cast<std::uint32_t>(pairs.size()), 5, Settings().fields, StoreSide::File2);
        return WriteLinkageReport(*store1, store2, pairs, Sink(&sink), FixedReportTime);
    }
    std::string Report() const { return ReadBytes(Settings().reportName); }

    std::unique_ptr<RecordStore> store1;
    testing::RecordingSink sink;
};

TEST_F(LinkageReportTest, ThreePairsMatchTheGoldenReport) {
    const PairList pairs = {{0, 0, 12.3}, {2, 0, 8.25}, {3, 2, 4.0}};
    ASSERT_EQ(Write(pairs), ReportResult::Written);
    // The golden text holds a mark where file 2's path belongs, and the scratch path is put in
    // before comparing.
    EXPECT_EQ(Report(), testing::GoldenReport("linkage_report_three_pairs.txt", Settings().fileName0));
    // The second reading of file 2 reports every data line, the header not counted.
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent1(0,4)", "KepEvent1(1,4)", "KepEvent1(2,4)",
                                                      "KepEvent1(3,4)"}));
    EXPECT_EQ(files.LogLines().back(), "report done");
}

// File 2 read again for the report must give the records that were scored: gone, cut short or read with an
// error, the report is not written and an older one stays. More lines than counted are passed over.
TEST_F(LinkageReportTest, FileTwoThatChangedSinceItWasCountedWritesNoReport) {
    // The good content is read before the loop, because the cases point fileName0 at other files.
    const std::string file2 = Settings().fileName0;
    const std::string lines = testing::ReadBytes(file2);
    struct Case {
        const char* name;
        std::string bytes; // "" : no file
        std::string log;
    };
    // Cutting before "Smyth" leaves the header and two data lines, hence 2 read against 4 counted.
    // The header is not part of either number.
    const Case cases[] = {
        {"gone", "", "cannot open " + files.Path("gone")},
        {"half", lines.substr(0, lines.find("Smyth")), "file 2: 2 records read, 4 counted"},
        {"one line", "last,first,dob,id\r\nSmith,John,01011960,A1\r\n", "file 2: 1 records read, 4 counted"},
    };
    for (const Case& c : cases) {
        // Written afresh for each case, so finding it unchanged afterwards shows that this case
        // did not touch it.
        files.Write(Settings().reportName, "older report");
        // Empty bytes select a path that is not written, so opening it fails.
        Settings().fileName0 = c.bytes.empty() ? files.Path(c.name) : files.Write(c.name, c.bytes);
        // Record 0 is still present in both shortened files, so those failures come from the line
        // count and not from a paired record that cannot be found.
        EXPECT_EQ(Write({{0, 0, 1.0}}), ReportResult::Failed) << c.name;
        EXPECT_EQ(files.LogLines().back(), c.log) << c.name;
        EXPECT_EQ(Report(), "older report") << c.name;
    }
    // Five data lines against four counted. The original text ends with a line feed, so the added
    // record starts on its own line.
    Settings().fileName0 = files.Write("longer", lines + "Green,Paul,04041990,E5\r\n");
    EXPECT_EQ(Write({{0, 0, 1.0}}), ReportResult::Written);
}

TEST_F(LinkageReportTest, ParameterRowsNameEveryMethodAndPrintSmallUAsZero) {
    // Method 0 has two names, chosen by the field's valueSpecific flag. Numbers outside the table,
    // here 10 and -1, fall back to "Exact" with a capital, which differs from the "exact" of
    // method 0.
    struct Case {
        int method;
        bool valueSpecific;
        const char* name;
    } cases[] = {{0, true, "value-specific"}, {0, false, "exact"},        {1, false, "Exact"},
                 {2, false, "last name"},     {3, false, "first name"},   {4, false, "SSN"},
                 {5, false, "date"},          {6, false, "middle name"},  {7, false, "generic string"},
                 {8, false, "zip code"},      {9, false, "confirmation"}, {10, false, "Exact"},
                 {-1, false, "Exact"}};
    for (const Case& c : cases) {
        Settings().matchParams[0].method = static_cast<std::int16_t>(c.method);
        // Field 0 is the blocking-only field, so the first linking field, the one matchParams[0]
        // describes, is field 1.
        Settings().fields[1].valueSpecific = c.valueSpecific ? 1 : 0;
        EXPECT_EQ(MethodName(ReportKind::Linkage, 0), c.name) << c.method;
    }
    // The loop changed only the first linking field, so the birth-date row still has the fixture's
    // m 0.99 and u 0.000001. Its weights are logarithms to base 3: log3(0.99 / 0.000001) =
    // 12.56627 and log3(0.01 / 0.999999) = -4.19181. Taking the printed u of 0 instead would
    // divide by zero.
    ASSERT_EQ(Write({{0, 0, 1.0}}), ReportResult::Written);
    // u 0.000001 prints as 0.00000 beside weights computed from the unrounded value.
    EXPECT_NE(
        Report().find("                birthdate  0.99000  0.00000   12.56627   -4.19181                 "
                      "date\r\n"),
        std::string::npos);
}

TEST_F(LinkageReportTest, ReportThatCannotBeCreatedIsLoggedAndKeepsNothingHalfWritten) {
    Settings().reportName = files.Path("no such folder/LinkageReport.txt");
    EXPECT_EQ(Write({{0, 0, 1.0}}), ReportResult::Failed);
    // Here the failure is the last log line; no pair count follows it as in the report made from
    // two stores.
    EXPECT_EQ(files.LogLines().back(), "cannot create " + Settings().reportName);
    EXPECT_FALSE(std::filesystem::exists(Settings().reportName));
}

TEST_F(LinkageReportTest, NumbersKeepTheirPointUnderACommaLocale) {
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it, so the plain new needs no matching delete.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const ReportResult result = Write({{0, 0, 2.5}});
    // The global locale belongs to the whole process. It is put back before the first ASSERT,
    // because a failing ASSERT leaves the test at once and would hand the comma to later tests.
    std::locale::global(old);
    ASSERT_EQ(result, ReportResult::Written);
    EXPECT_NE(Report().find("\r\nCutoff Value=1.5\r\n"), std::string::npos);
    EXPECT_NE(Report().find("\t   2.5\r\n"), std::string::npos);
}

TEST_F(LinkageReportTest, SubsetOfTheDatabaseNamesItsDates) {
    Settings().tabardDatabase = 1;
    Settings().subsetting = 1;
    // The two dates have different forms and are expected back unchanged: the report copies their
    // text and does not reformat it.
    Settings().lowDxdate = "20000101";
    Settings().highDxdate = "2001-12-31";
    Settings().compMprob = 1;
    ASSERT_EQ(Write({{0, 0, 1.0}}), ReportResult::Written);
    EXPECT_NE(Report().find("\r\nFile 1 = all patients where dxdate between 20000101 and 2001-12-31\r\n"),
              std::string::npos);
    EXPECT_NE(Report().find("\r\nIndirect method Is employed\r\n"), std::string::npos);
}

TEST_F(LinkageReportTest, NonmatchReportCopiesUnpairedDataLinesOnce) {
    // No pair: every data line, the header never.
    ASSERT_EQ(WriteCompleteNonmatchReport({}, Sink(&sink)), ReportResult::Written);
    // The copied lines end in CR LF whatever the source had: the D4 line ends in a bare line feed
    // in file 2.
    EXPECT_EQ(ReadBytes(Settings().nonmatchReportName), "Smith,John,01011960,A1\r\n"
                                                        "Jones,Mary,02021970,B2\r\n"
                                                        "Smyth,Jon,01011960,C3\r\n"
                                                        "Brown,ANNE,,D4\r\n");
    EXPECT_EQ(sink.Events(1).size(), 4u);
    EXPECT_EQ(files.LogLines().back(), "complete nonmatch report");
    // Record 1 in two pairs is left out once, as record 3 in one pair is.
    ASSERT_EQ(WriteCompleteNonmatchReport({{1, 0, 3.0}, {1, 2, 2.0}, {3, 1, 1.0}}, Sink(&sink)),
              ReportResult::Written);
    // Records 1 and 3 are paired, which leaves 0 and 2. The report is written anew, with nothing
    // kept from the call before.
    EXPECT_EQ(ReadBytes(Settings().nonmatchReportName),
              "Smith,John,01011960,A1\r\nSmyth,Jon,01011960,C3\r\n");
    // Every line paired: an empty file.
    ASSERT_EQ(WriteCompleteNonmatchReport({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}, Sink(&sink)),
              ReportResult::Written);
    // ReadBytes also returns an empty string for a file it cannot open, so the Written result just
    // above is part of this check.
    EXPECT_EQ(ReadBytes(Settings().nonmatchReportName), "");
}

TEST_F(LinkageReportTest, NonmatchReportThatCannotBeCreatedIsLogged) {
    Settings().nonmatchReportName = files.Path("no such folder/LinkageReport_Nonmatch.txt");
    EXPECT_EQ(WriteCompleteNonmatchReport({}, Sink(&sink)), ReportResult::Failed);
    EXPECT_EQ(files.LogLines().back(), "cannot create " + Settings().nonmatchReportName);
}

TEST(PairClass, RowsOfTheClassTable) {
    // There is no fixture here, so the test clears the shared settings itself, before and after.
    ResetSettingsForTesting();
    Settings().numLinkFields = 4;
    // Index 0 of each array is the first record's value and index 1 the second's. The first row
    // shows that letter case is ignored; the sixth, that an SSN empty on one side still gives
    // class 6 when the rest agrees.
    struct Case {
        const char* ssn[2];
        const char* last[2];
        const char* first[2];
        const char* birth[2];
        int expected;
    } cases[] = {
        {{"1", "1"}, {"Smith", "SMITH"}, {"Ann", "ann"}, {"19600101", "19600101"}, 1},
        {{"1", "1"}, {"Smith", "Smith"}, {"Ann", "Bea"}, {"19600101", "19600101"}, 2},
        {{"1", "1"}, {"Smith", ""}, {"Ann", "Ann"}, {"19600101", "19600101"}, 3},
        {{"1", "1"}, {"Smith", "Smith"}, {"Ann", "Ann"}, {"19600101", "19600102"}, 4},
        {{"1", "1"}, {"Smith", "Jones"}, {"Ann", "Bea"}, {"19600101", "19600101"}, 5},
        {{"", "1"}, {"Smith", "Smith"}, {"Ann", "Ann"}, {"19600101", "19600101"}, 6},
        {{"1", "2"}, {"Smith", "Smith"}, {"Ann", "Ann"}, {"19600101", ""}, 14},
        {{"1", "2"}, {"a", "b"}, {"c", "d"}, {"e", "f"}, 15},
    };
    const int roles[] = {kRoleSsn, kRoleLastName, kRoleFirstName, kRoleBirthDate};
    for (int k = 0; k < 4; ++k) {
        Settings().fields[k].role = roles[k];
    }
    for (const Case& c : cases) {
        // Values are matched to fields by position, so this order must be that of roles[]: SSN,
        // last name, first name, birth date.
        const std::string_view v1[] = {c.ssn[0], c.last[0], c.first[0], c.birth[0]};
        const std::string_view v2[] = {c.ssn[1], c.last[1], c.first[1], c.birth[1]};
        EXPECT_EQ(PairClass(CurrentClassRoles(), v1, v2, 4), c.expected) << c.last[0] << c.expected;
    }
    // No SSN field: class 6 when the other three agree; a file-2 missing value of file 2 only is not missing.
    Settings().fields[0].role = 0;
    Settings().matchParams[0].numMissing0 = 1;
    Settings().matchParams[0].missing0[0] = "9";
    const std::string_view a[] = {"9", "Smith", "Ann", "1960"};
    const std::string_view b[] = {"8", "Smith", "Ann", "1960"};
    EXPECT_EQ(PairClass(CurrentClassRoles(), a, b, 4), 6);
    // Without a birth-date role: 1 when every present pair of values agrees, else 0.
    Settings().fields[3].role = 0;
    // The first values, "9" and "8", are both present and differ, so the result is 0 although the
    // other three agree.
    EXPECT_EQ(PairClass(CurrentClassRoles(), a, b, 4), 0);
    // With a count of 0 no values are compared, so nothing disagrees.
    EXPECT_EQ(PairClass(CurrentClassRoles(), a, b + 0, 0), 1);
    // Listing "8" in missing makes b's first value count as missing. The pair 9 and 8 then drops
    // out and the three equal pairs give 1, whereas "9" in missing0 did not have that effect on a.
    Settings().matchParams[0].numMissing = 1;
    Settings().matchParams[0].missing[0] = "8";
    EXPECT_EQ(PairClass(CurrentClassRoles(), a, b, 4), 1);
    // The checks above are EXPECTs, which carry on after a failure, so this reset is still
    // reached.
    ResetSettingsForTesting();
}

} // namespace
} // namespace corvane
