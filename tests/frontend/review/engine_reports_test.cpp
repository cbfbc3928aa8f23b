// Reports the engine writes from the sample files, opened by the review: every pair's lines carry the
// values of the records the report names.
#define VELTRO_SAMPLE_DIR VELTRO_FIXTURES_DIR "/../../sample"

#include "frontend/core/match_setting.h"
#include "frontend/review/field_list.h"
#include "frontend/review/review_handover.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_text.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/two_file_run.h"
#include "tests/frontend/review/sample_runs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltro {
namespace {

using corvane::testing::EngineConfig;
using review_text::Cells;

// The data lines of a sample file, its header line left out.
std::vector<std::string> DataLines(const std::string& name) {
    std::vector<std::string> lines;
    text::ReadAllLines(std::string(VELTRO_SAMPLE_DIR) + "/Data/" + name, lines);
    // Without the header, record 1 is the first element, which is what Field relies on.
    lines.erase(lines.begin());
    return lines;
}

// Field `n` (1-based) of record `rec` (1-based) of comma-separated lines.
std::string Field(const std::vector<std::string>& lines, const std::string& rec, size_t n) {
    // Both numbers are 1-based, so record "12" is element 11. stoul skips leading blanks, so a
    // padded record number from a report works too, and at() throws for a record or field that
    // does not exist.
    const auto cells = Cells(lines.at(std::stoul(rec) - 1), ',');
    return std::string(cells.at(n - 1));
}

// Runs the engine for real and takes its report through the review's opening steps, so that the
// review's lines can be checked against the sample data itself.
class EngineReports : public corvane::testing::RunTest {
protected:
    // The program folder is a global setting. folder_ is initialised before the constructor body
    // runs, so it keeps the earlier folder for the destructor to restore.
    EngineReports() : folder_(text::ProgramFolder()) { text::SetProgramFolder(VELTRO_SAMPLE_DIR); }
    ~EngineReports() override { text::SetProgramFolder(folder_); }

    // Runs the engine on the sample files with the sample configuration `cfg`; returns the report's path.
    std::string Run(EngineConfig c, const char* cfg, review_test::RunRoutinePtr routine) {
        // c is a copy, so moving from it leaves the caller's configuration usable for a second
        // run.
        return review_test::RunSample(files_, std::move(c), cfg, routine);
    }
    // Opens the linkage report with three added fields, as the review window and its dialog do.
    ReviewState OpenLinkage(const std::string& report) {
        ReviewState r;
        EXPECT_TRUE(r.startReportOpening(report));
        r.setWholeRange();
        r.computePages();
        FieldList f1(FieldListOptions::LinkageFile1(), *gMatchSetting);
        FieldList f2(FieldListOptions::LinkageFile2(), *gMatchSetting);
        EXPECT_TRUE(f1.read());
        EXPECT_TRUE(f2.read());
        ReviewFieldChoice choice;
        // The choice covers the three kinds of added field: one from File 1 only, one from File 2
        // only and one that pairs a field of each file.
        choice.reviewList = {"CITY_File1", "STREET_File2", "SSN;SSN"};
        choice.dataFile1 = gMatchSetting->DataSource();
        choice.dataFile2 = gMatchSetting->DataSource0();
        ExpansionRequest request;
        const HandOverResult h = BuildLinkRequest(choice, f1, f2, *gMatchSetting, request);
        EXPECT_TRUE(h.ok) << h.message;
        // The column count comes from the hand-over and includes the added fields; it is set
        // before the record numbers are read and the report is expanded and loaded.
        r.numCols = h.numCols;
        r.getlinkID(report, request);
        EXPECT_TRUE(r.expandReport(request));
        EXPECT_TRUE(r.loadReport());
        return r;
    }

    corvane::testing::ScratchFiles files_;
    std::string folder_;
};

TEST_F(EngineReports, LinkageReviewCarriesTheNamedRecordsOfBothFiles) {
    EngineConfig c;
    corvane::testing::UseSampleFiles(c, "");
    const std::string report = Run(c, "linkage_delimited.cfg", &ICallbackServer::SimulateCallback1);
    const ReviewState r = OpenLinkage(report);
    // A minimum number of pairs keeps the loop below from passing on an empty or nearly empty
    // report.
    ASSERT_GT(r.numPairs, 1000);
    // Five columns that each review has plus the three added ones.
    EXPECT_EQ(r.numCols, 8);
    EXPECT_EQ(r.colName[5], "CITY_File1");
    const auto file1 = DataLines("link_file1.csv");
    const auto file2 = DataLines("link_file2.csv");
    std::vector<std::string> reportLines;
    text::ReadAllLines(report, reportLines, text::LineEnds::Any);
    const auto header = std::find_if(reportLines.begin(), reportLines.end(),
                                     [](const std::string& l) { return review_text::IsReportHeader(l); });
    // Checked before the loop, which counts its lines from this position.
    ASSERT_NE(header, reportLines.end());
    for (std::int32_t k = 0; k < r.numPairs; ++k) {
        const auto one = Cells(r.pairLines[2 * static_cast<size_t>(k)], '\t');
        const auto two = Cells(r.pairLines[2 * static_cast<size_t>(k) + 1], '\t');
        ASSERT_EQ(one.size(), 8u);
        ASSERT_EQ(two.size(), 8u);
        const std::string rec1(one[2]);
        const std::string rec2(two[2]);
        // Cells 3 to 5 are the added fields in the order chosen. A field of one file is filled
        // only in that file's line and empty in the other, while the paired field is filled in
        // both.
        EXPECT_EQ(one[3], Field(file1, rec1, 10)) << k;
        EXPECT_EQ(one[4], "");
        EXPECT_EQ(one[5], Field(file1, rec1, 8));
        EXPECT_EQ(two[3], "");
        EXPECT_EQ(two[4], Field(file2, rec2, 9)) << k;
        EXPECT_EQ(two[5], Field(file2, rec2, 8));
        // The score stands only in the second line of a pair.
        EXPECT_EQ(one[7], "");
        // Linkage ID, Set ID, record number, class and score are the report's cells.
        const auto reported = Cells(*(header + 2 + 3 * k + 1), '\t');
        EXPECT_EQ(two[0], reported[0]);
        EXPECT_EQ(two[1], reported[1]);
        EXPECT_EQ(rec2, vb::Trim(reported[2]));
        // Class and score are counted from the end of the line, so the number of cells before them
        // does not matter.
        EXPECT_EQ(two[6], reported[reported.size() - 2]);
        EXPECT_EQ(two[7], reported.back());
    }
}

TEST_F(EngineReports, FixedWidthFile1GivesTheSameReview) {
    EngineConfig c;
    corvane::testing::UseSampleFiles(c, "");
    const ReviewState delimited =
        OpenLinkage(Run(c, "linkage_delimited.cfg", &ICallbackServer::SimulateCallback1));
    // Only File 1 changes; File 2 and the rest of the configuration stay as in the first run, so a
    // difference in the review must come from reading the fixed-width file.
    c.file1.path = std::string(VELTRO_SAMPLE_DIR) + "/Data/link_file1_fixed.txt";
    c.file1.dataSourceType = 2;
    c.file1.startRow = 1;
    // The engine's settings outlive a run and are reset so that the first run does not affect the
    // second.
    corvane::ResetSettingsForTesting();
    const ReviewState fixed =
        OpenLinkage(Run(c, "linkage_fixed_width.cfg", &ICallbackServer::SimulateCallback1));
    EXPECT_TRUE(fixed.fixedWidthExport == false);
    // Stops here if the counts differ, since the loop below reads both reviews at the same index.
    ASSERT_EQ(fixed.numPairs, delimited.numPairs);
    for (size_t i = 0; i < fixed.pairLines.size(); ++i) {
        // The fixed-width file pads its values with blanks.
        auto cells = Cells(fixed.pairLines[i], '\t');
        auto expected = Cells(delimited.pairLines[i], '\t');
        ASSERT_EQ(cells.size(), expected.size());
        for (size_t j = 0; j < cells.size(); ++j) {
            EXPECT_EQ(vb::Trim(cells[j]), vb::Trim(expected[j])) << i << " " << j;
        }
    }
}

TEST_F(EngineReports, DeduplicationReviewReadsBothRecordsFromTheOneFile) {
    EngineConfig c;
    corvane::testing::UseSampleFiles(c, "");
    c.deduplicating = true;
    c.file1.path = std::string(VELTRO_SAMPLE_DIR) + "/Data/dedup.csv";
    const std::string report = Run(c, "deduplication.cfg", &ICallbackServer::SimulateCallback);
    ReviewState r;
    ASSERT_TRUE(r.startReportOpening(report));
    ASSERT_NE(gMatchSetting->deduplicating(), 0);
    r.setWholeRange();
    r.computePages();
    FieldList list(FieldListOptions::Deduplication(), *gMatchSetting);
    ASSERT_TRUE(list.read());
    ExpansionRequest request;
    const HandOverResult h =
        BuildDupRequest({"CITY", "STREET"}, gMatchSetting->DataSource(), list, *gMatchSetting, request);
    // The request is used only if the hand-over succeeded, and its message explains a failure.
    ASSERT_TRUE(h.ok) << h.message;
    r.numCols = h.numCols;
    r.getdupID(report, request);
    ASSERT_TRUE(r.expandDupReport(request));
    ASSERT_TRUE(r.loadDupReport());
    ASSERT_GT(r.numPairs, 100);
    EXPECT_EQ(r.colSort[0], -1);
    const auto data = DataLines("dedup.csv");
    // Goes by line and not by pair, because both records of a pair come from the same file and are
    // looked up in the same way.
    for (size_t i = 0; i < 2 * static_cast<size_t>(r.numPairs); ++i) {
        const auto cells = Cells(r.pairLines[i], '\t');
        // Five columns that each review has plus CITY and STREET, which stand in cells 3 and 4.
        ASSERT_EQ(cells.size(), 7u);
        const std::string rec(cells[2]);
        EXPECT_EQ(cells[3], Field(data, rec, 10)) << i;
        EXPECT_EQ(cells[4], Field(data, rec, 9)) << i;
    }
}

} // namespace
} // namespace veltro
