/*
 * Runs a whole two-file linkage through SimulateCallback0 and judges it from outside: by the
 * status codes a recording sink collects, the report files, the log and the parameters left in the
 * global settings. A test changes the small standard configuration, hands it over with Run and
 * compares the code sequence, whose last entry tells how the run ended. Settings and log are
 * global, so a second run within a test goes through Rerun, which renews both first.
 */
#include "engine/estimate/pattern_table.h"
#include "engine/run/run_steps.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "tests/engine/report/report_fixture.h"
#include "tests/engine/support/engine_config.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/engine/support/two_file_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::EngineConfig;
using testing::LinkFieldSpec;
using testing::RecordingSink;
using Codes = std::vector<int>;

const char* const kFile1 = testing::kTwoFile1;
const char* const kFile2 = testing::kTwoFile2;

// A Soundex blocking-only field over the last name: field 0 with a phonetic type.
testing::PhoneticSpec SoundexOfLastName() {
    testing::PhoneticSpec p;
    p.field.blocking = true;
    p.type = 1;
    // The last name is linking field 0, the same index the tests use in link and matchParams.
    p.source = 0;
    return p;
}

class InMemoryRunTest : public testing::RunTest {
protected:
    EngineConfig Config(const std::string& file1 = kFile1, const std::string& file2 = kFile2) {
        EngineConfig c = testing::SmallTwoFileConfig(files_, file1, file2, "key");
        // Source 5 keeps the u values sent with the configuration, apart from a floor, so tests
        // not about u do not depend on name frequencies.
        c.nameFreq = 5;
        return c;
    }

    // Hands `c` over and runs SimulateCallback0.
    void Run(const EngineConfig& c, void (*adjust)(EngineSettings&) = nullptr) {
        // Without this, StatusCodes would also return the codes of an earlier run.
        sink_.calls.clear();
        testing::RunRoutine(&sink_, c, adjust, &ICallbackServer::SimulateCallback0);
    }
    // Runs again from fresh settings and a fresh log.
    void Rerun(const EngineConfig& c, void (*adjust)(EngineSettings&) = nullptr) {
        ResetSettingsForTesting();
        // A run that finishes closes the log, so it has to be opened again before the next one.
        Log().ReopenForTesting(files_.Path("log.txt"));
        Run(c, adjust);
    }

    Codes StatusCodes() const { return sink_.StatusCodes(); }
    std::string Read(const char* name) const { return testing::ReadBytes(files_.Path(name)); }
    bool HasLogLine(const std::string& line) const {
        const auto lines = files_.LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string Golden(const char* name, const EngineConfig& c) const {
        return testing::GoldenWithPaths(name, c);
    }

    testing::ScratchFiles files_;
    RecordingSink sink_;
};

TEST_F(InMemoryRunTest, DelimitedRunSendsItsPhasesAndWritesBothGoldenReports) {
    EngineConfig c = Config();
    c.nonmatchReport = true;
    Run(c);
    // 103 stands for a delimited file 1 (104 if it is fixed width), 105 comes before file 2 is
    // read, 107 before the reports are written, and 0 ends a completed run.
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 105, 107, 0}));
    EXPECT_EQ(Read("report.txt"), Golden("in_memory_run_small.txt", c));
    EXPECT_EQ(Read("nonmatch.txt"), Golden("in_memory_nonmatch_small.txt", c));
    EXPECT_TRUE(HasLogLine("hscoreset size=3"));
    EXPECT_TRUE(HasLogLine("computing score done!"));
    EXPECT_FALSE(Log().IsOpen());
}

TEST_F(InMemoryRunTest, NoPairWritesTheReportHeaderAndListsEveryRecord) {
    EngineConfig c = Config();
    // A cutoff no pair reaches. Finding no pair is still a completed run ending in 0, whereas an
    // empty input ends in 1.
    c.cutoffPerField = 100;
    c.nonmatchReport = true;
    Run(c);
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 105, 107, 0}));
    const std::string report = Read("report.txt");
    const std::string header = "Linkage ID\tFile\tRecord #\t";
    const auto at = report.find(header);
    ASSERT_NE(at, std::string::npos);
    const auto lineEnd = report.find("\r\n", at);
    EXPECT_EQ(report.substr(lineEnd), "\r\n\r\n"); // the column header line, one empty line, nothing more
    EXPECT_NE(report.find("Number of Matched Pairs =       0\r\n"), std::string::npos);
    EXPECT_TRUE(HasLogLine("hscoreset size=0"));
    const std::string listing = Read("nonmatch.txt");
    // BROWN is record 4, the last of file 2, so finding it shows that the listing goes on to the
    // end.
    EXPECT_NE(listing.find("       4\t  d\tBROWN\t"), std::string::npos) << listing;
}

TEST_F(InMemoryRunTest, ListingOfAFullyPairedFile2HasItsHeaderLinesOnly) {
    EngineConfig c = Config(kFile1, "a,SMITH,JOHN,19500101,111223333\n"
                                    "d,BROWN,ROBERT,19700303,333445555\n");
    c.nonmatchReport = true;
    Run(c);
    EXPECT_EQ(StatusCodes().back(), 0);
    const std::string listing = Read("nonmatch.txt");
    // The tenth line is the column header checked below, so no record line follows it.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 10);
    EXPECT_TRUE(listing.ends_with("  Number\tkey\t last\t first\tbirthdate\t      ssn\t\r\n")) << listing;
}

TEST_F(InMemoryRunTest, File2ThatCannotBeReadAfterItsCountEndsWithTwo) {
    EngineConfig c = Config();
    // The hook runs inside the sink call that announces the reading of file 2. By then the file
    // has been counted, so removing it here makes the later read fail rather than the count.
    sink_.onCall = [&](const RecordingSink::Call& call) {
        if (call.event == 6 && call.i == kStatusReadingFile2) {
            fs::remove(c.file2.path);
        }
    };
    Run(c);
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 105, 2}));
    EXPECT_FALSE(fs::exists(files_.Path("report.txt")));
}

TEST_F(InMemoryRunTest, EmptyInputEndsWithOneBeforeFile2IsRead) {
    EngineConfig c = Config(kFile1, "");
    Run(c);
    // No 105: the run stops before the reading of file 2 is announced.
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 1}));
    Rerun(Config("", kFile2));
    // An empty file 1 gives the same codes, so the run does not stop right after 103 either.
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 1}));
}

TEST_F(InMemoryRunTest, FinalUByNameFrequencySource) {
    struct Case {
        const char* what;
        int source;
        double lastM;
        double sentSsnU;
        double lastU, ssnU;
    };
    // Last names: file 1 SMITH x2, JONES, BROWN gives (2/4)^2 + 2 (1/4)^2 = 0.375, above 0.1; shared with
    // file 2 (SMITH, JONES, WHITE, BROWN): 2/4 x 1/4 + 1/4 x 1/4 + 1/4 x 1/4 = 0.25.
    // SSNs: three different ones present in each file, 1/3; two shared: (1/3)(1/3) x 2 = 2/9.
    const std::vector<Case> cases = {
        {"file-1 values refined by both files", 0, 0.95, 0.0001, 0.25, 2.0 / 9},
        {"refined value capped by m", 0, 0.2, 0.0001, 0.2, 2.0 / 9},
        {"file-2 values refined by both files", 1, 0.95, 0.0001, 0.25, 2.0 / 9},
        {"name tables", 2, 0.95, 0.0001, 0.0002, 0.000001},
        {"sent u raised to its floor", 5, 0.95, 1e-9, 0.01, 0.000001},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EngineConfig c = Config();
        c.nameFreq = k.source;
        // In the second case m is 0.2, so the refined 0.25 is cut to 0.2, as u may not exceed m.
        c.link[0].m = k.lastM;
        // Only source 5 uses this value: 1e-9 is raised to 0.000001. With source 2 the sent 0.0001
        // does not survive and the result is 0.000001 as well.
        c.link[3].u = k.sentSsnU;
        Rerun(c);
        EXPECT_EQ(StatusCodes().back(), 0);
        // The final parameters stay in the global settings after the run, indexed by linking
        // field.
        EXPECT_NEAR(Settings().matchParams[0].u, k.lastU, 1e-9);
        EXPECT_NEAR(Settings().matchParams[3].u, k.ssnU, 1e-9);
    }
}

TEST_F(InMemoryRunTest, EstimatesMOnlyWithAPhoneticFirstField) {
    EngineConfig c = Config();
    c.compMprob = true;
    c.phonetic.push_back(SoundexOfLastName());
    Run(c);
    // 106 announces the estimation and is sent only when it takes place, between the reading of
    // file 2 and 107.
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 105, 106, 107, 0}));
    const auto lines = files_.LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        // Only the start of the line is compared, because the measured time differs from run to
        // run.
        return l.starts_with("getting frequency for EM step time=");
    }));
    for (int k = 0; k < 4; ++k) {
        EXPECT_GE(Settings().matchParams[k].m, 0.9);
        EXPECT_LE(Settings().matchParams[k].m, 0.99);
    }

    // compMprob stays set, but without a phonetic field 0 the request has no effect: 106 is
    // missing and m keeps the sent 0.9.
    c.phonetic.clear();
    Rerun(c);
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 105, 107, 0}));
    EXPECT_DOUBLE_EQ(Settings().matchParams[1].m, 0.9);
}

TEST_F(InMemoryRunTest, FailedAllocationsStopTheRunWithTheirCode) {
    SetStoreAllocationLimitForTesting(64); // file 1's store
    Run(Config());
    // 201 comes before 103, so file 1's store is allocated before its reading is announced.
    EXPECT_EQ(StatusCodes(), (Codes{108, 201}));

    std::string many;
    // Twenty copies of four records make 80, enough to push file 2's store over the limit that
    // file 1's four records stay under.
    for (int i = 0; i < 20; ++i) {
        many += kFile2;
    }
    SetStoreAllocationLimitForTesting(1000); // file 1 fits, file 2's store does not
    Rerun(Config(kFile1, many));
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 202}));
    // Lifted so that only the pattern table's limit can stop the next run.
    SetStoreAllocationLimitForTesting(0);

    EngineConfig c = Config();
    c.compMprob = true;
    c.phonetic.push_back(SoundexOfLastName());
    // The pattern table belongs to the estimation, which is why this run asks for m and has a
    // phonetic field. Its failure shares code 201 with file 1's store, but comes after 106.
    PatternTable::SetAllocationLimitForTesting(1);
    Rerun(c);
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 105, 106, 201}));
}

TEST_F(InMemoryRunTest, ReportsThatCannotBeCreatedEndWithTwo) {
    EngineConfig c = Config();
    c.reportName = files_.Path("no such folder/report.txt");
    Run(c);
    EXPECT_EQ(StatusCodes(), (Codes{108, 103, 109, 105, 107, 2}));
    EXPECT_TRUE(HasLogLine("cannot create " + c.reportName));
    // The pairs were already scored when creating the report failed.
    EXPECT_TRUE(HasLogLine("hscoreset size=3"));

    c = Config();
    c.nonmatchReport = true;
    c.nonmatchReportName = files_.Path("no such folder/nonmatch.txt");
    Rerun(c);
    EXPECT_EQ(StatusCodes().back(), 2);
    // The match report is written before the listing, so it remains although the run ends with 2.
    EXPECT_TRUE(fs::exists(files_.Path("report.txt")));
}

TEST_F(InMemoryRunTest, SettingsBeyondTheRecordsLimitsAreRefused) {
    // Six is one above the limit. The count is set directly in the settings, and the refusal comes
    // before any phase code, leaving 1 as the only one.
    Run(Config(), [](EngineSettings& s) { s.matchParams[1].numMissing = 6; });
    EXPECT_EQ(StatusCodes(), (Codes{1}));
    EXPECT_TRUE(HasLogLine("settings refused: linking field 1 has more than 5 missing values"));
}

TEST_F(InMemoryRunTest, FixedWidthFilesGiveTheSamePairsAsDelimitedOnes) {
    const std::string data = VELTRO_SAMPLE_DIR "/Data/";
    EngineConfig c = Config();
    testing::UseSampleFiles(c, "ID");
    Run(c);
    ASSERT_EQ(StatusCodes().back(), 0);
    const std::string delimited = testing::MatchSectionOf(Read("report.txt"));
    // The searched text has no blanks, unlike the raw report line, because MatchSectionOf returns
    // the section without them.
    EXPECT_NE(delimited.find("NumberofMatchedPairs=1486\r\n"), std::string::npos);

    c.file1.path = data + "link_file1_fixed.txt";
    c.file1.dataSourceType = 0;
    // The fixed-width file has no header line, so its data starts at row 1 instead of 2.
    c.file1.startRow = 1;
    Rerun(c);
    // File 2 is still delimited here, so only the code for reading file 1 changes, from 103 to
    // 104.
    EXPECT_EQ(StatusCodes(), (Codes{108, 104, 109, 105, 107, 0}));
    EXPECT_EQ(testing::MatchSectionOf(Read("report.txt")), delimited);

    // File 2 fixed width too: the same layout as file 1.
    for (LinkFieldSpec& l : c.link) {
        // pos and len describe a field in file 1, pos0 and len0 the same field in file 2, so equal
        // layouts need equal values.
        l.field.pos0 = l.field.pos;
        l.field.len0 = l.field.len;
    }
    c.ids[0].pos0 = 1;
    c.ids[0].len0 = 10;
    // Both sides now read the same file, which makes the expected pairs known: 3000 records, each
    // with itself.
    c.file2.path = c.file1.path;
    c.file2.dataSourceType = 0;
    c.file2.startRow = 1;
    Rerun(c);
    EXPECT_EQ(StatusCodes().back(), 0);
    const std::string self = testing::MatchSectionOf(Read("report.txt"));
    EXPECT_NE(self.find("NumberofMatchedPairs=3000\r\n"), std::string::npos); // every record with itself
    c.file1.path = data + "link_file1.csv";
    c.file1.dataSourceType = 3;
    c.file1.startRow = 2;
    Rerun(c);
    // With file 1 delimited again and file 2 left fixed width, the result must equal the
    // self-linkage, since both files hold the same records.
    EXPECT_EQ(testing::MatchSectionOf(Read("report.txt")), self);
}

} // namespace
} // namespace corvane
