/*
 * Runs whole linkages over small scratch files, a sample data set and a test database, and checks
 * what a caller and the disk get to see: the order of status codes, the reports, the dumps and the
 * log lines. A test builds an EngineConfig, may bend it, and hands it to Run, which drives one
 * SimulateCallback routine against the recording sink; the outcome is then read back from the
 * sink, the scratch folder and Settings(). Settings, log, thread count and allocation limits
 * outlive a single run, so tests with several runs reset what their later checks depend on, and
 * put changed limits back at the end.
 */
#include "engine/estimate/pattern_table.h"
#include "engine/input/line_blocks.h"
#include "engine/interface/callback_server.h"
#include "engine/run/run_steps.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "platform/text/program_paths.h"
#include "tests/engine/report/report_fixture.h"
#include "tests/engine/support/engine_config.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/engine/support/two_file_run.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::EngineConfig;
using testing::LinkFieldSpec;
using testing::RecordingSink;

const char* const kFile1 = testing::kTwoFile1;
const char* const kFile2 = testing::kTwoFile2;
const auto Link = testing::LinkAt;

class LinkageRunTest : public testing::RunTest {
protected:
    // Writes both texts to the scratch folder as well as describing them, so calling it again in a
    // loop also restores an input that the previous pass removed or rewrote. Tests that need
    // another source of name frequencies overwrite nameFreq afterwards.
    EngineConfig Config(const std::string& file1 = kFile1, const std::string& file2 = kFile2) {
        EngineConfig c = testing::SmallTwoFileConfig(files_, file1, file2, "");
        c.nameFreq = 1;
        return c;
    }

    // Hands `c` over and runs SimulateCallback0 (the in-memory linkage), 1, 2 or 3 with a recording sink.
    void Run(const EngineConfig& c, int routine = 1, void (*adjust)(EngineSettings&) = nullptr) {
        // A routine number other than 0, 1 or 2 ends up at SimulateCallback3. The adjust hook
        // works on EngineSettings and not on the EngineConfig, which lets a test set values such
        // as lowCutoff or numMissing directly.
        testing::RunRoutine(&sink_, c, adjust,
                            routine == 0   ? &ICallbackServer::SimulateCallback0
                            : routine == 1 ? &ICallbackServer::SimulateCallback1
                            : routine == 2 ? &ICallbackServer::SimulateCallback2
                                           : &ICallbackServer::SimulateCallback3);
    }

    std::string Report() const { return testing::ReadBytes(files_.Path("report.txt")); }
    // Compares whole lines, so a caller has to give the complete text: "number of linked pairs=3"
    // is not found in a line that goes on after the 3.
    bool HasLogLine(const std::string& line) const {
        const auto lines = files_.LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The report from its "Match Report" heading on: what two runs over other files of the same data share.
    // Blanks left out: the column widths follow the field widths, which differ between the formats.
    std::string MatchSection() const { return testing::MatchSectionOf(Report()); }

    testing::ScratchFiles files_;
    RecordingSink sink_;
};

using Codes = std::vector<int>;

// Of file 2's four records three are linked, which leaves only record c for the non-match report.
// Code 110 is in the sequence because nonmatchReport is on; the same run without it goes from 107
// straight to 111. The log is closed once the run has ended with 0.
TEST_F(LinkageRunTest, DelimitedRunSendsItsPhasesAndWritesTheGoldenReport) {
    EngineConfig c = Config();
    c.nonmatchReport = true;
    Run(c);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 103, 109, 107, 110, 111, 0}));
    EXPECT_EQ(Report(), testing::GoldenWithPaths("linkage_run_small.txt", c));
    EXPECT_EQ(testing::ReadBytes(files_.Path("nonmatch.txt")), "c,WHITE,SUE,19990909,999887777\r\n");
    EXPECT_TRUE(HasLogLine("number of linked pairs=3"));
    EXPECT_FALSE(Log().IsOpen());
}

// The inputs are moved to app/ and named with a leading backslash only, so the run can find them
// just by resolving against the folder handed over with the configuration. The program folder is
// process-wide, which is why the old one is saved first and put back before the checks.
TEST_F(LinkageRunTest, PathsBeginningWithABackslashLieInTheHandedOverProgramFolder) {
    const std::string oldFolder = veltro::text::ProgramFolder();
    EngineConfig c = Config();
    fs::rename(c.file1.path, files_.Path("app/file1.csv"));
    fs::rename(c.file2.path, files_.Path("app/file2.csv"));
    c.file1.path = "\\file1.csv";
    c.file2.path = "\\file2.csv";
    c.reportName = "\\report.txt";
    Run(c);
    veltro::text::SetProgramFolder(oldFolder);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 103, 109, 107, 111, 0}));
    EXPECT_TRUE(fs::exists(files_.Path("app/report.txt")));
}

// A data file whose name holds a password key is read as named and logged with the key's value masked.
TEST_F(LinkageRunTest, AFileNamedWithAPasswordKeyIsLoggedWithItsValueMasked) {
    EngineConfig c = Config();
    fs::rename(c.file2.path, files_.Path("vt;PWD=zz9"));
    c.file2.path = files_.Path("vt;PWD=zz9");
    Run(c);
    EXPECT_EQ(sink_.StatusCodes().back(), 0);
    const std::string shown = files_.Path("vt;PWD=********");
    EXPECT_TRUE(HasLogLine("name=" + shown));
    EXPECT_TRUE(HasLogLine(shown));
    // The two checks above find the masked lines, but the name could also turn up in some other
    // line, so the whole log is searched for the plain value.
    for (const std::string& line : files_.LogLines()) {
        EXPECT_EQ(line.find("zz9"), std::string::npos) << line;
    }
}

// A cutoff of 100 per field is out of reach for these records. Having no pair is reported as -2
// and still followed by the closing 0; no linkage report is created, and the non-match report has
// to hold all of file 2.
TEST_F(LinkageRunTest, NoPairSendsMinusTwoAndStillWritesTheNonmatchReport) {
    EngineConfig c = Config();
    c.cutoffPerField = 100;
    c.nonmatchReport = true;
    Run(c);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 103, 109, 107, 110, 111, -2, 0}));
    EXPECT_FALSE(fs::exists(files_.Path("report.txt")));
    std::string every = kFile2;
    // Turns file 2's line ends into the CR LF that the report writes. The search goes on at + 2
    // because the line feed has moved to at + 1 and would be found again without end: in "a\nb\n"
    // the first hit is 1, the text becomes "a\r\nb\n", and the search from 3 finds the next one at
    // 4.
    for (auto at = every.find('\n'); at != std::string::npos; at = every.find('\n', at + 2)) {
        every.replace(at, 1, "\r\n");
    }
    EXPECT_EQ(testing::ReadBytes(files_.Path("nonmatch.txt")), every);
}

// SimulateCallback2 logs the size of its high score set where the plain linkage logs a number of
// linked pairs, so the second line must be absent even though the count is zero in both senses.
TEST_F(LinkageRunTest, HighScoreSetWithoutPairsLogsItsSize) {
    EngineConfig c = Config();
    c.cutoffPerField = 100;
    Run(c, 2);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 103, 109, 107, 111, -2, 0}));
    EXPECT_TRUE(HasLogLine("hscoreset size=0"));
    EXPECT_FALSE(HasLogLine("number of linked pairs=0"));
}

// With the cutoffs lowered, the three pairs of the default run are joined by SMITH JOHN of file 2
// with the other SMITH of file 1, which makes 4. The lambda captures nothing, as it must to
// convert to Run's plain function pointer.
TEST_F(LinkageRunTest, HighScoreSetKeepsEveryPairAboveTheCutoff) {
    EngineConfig c = Config();
    c.cutoffPerField = -1; // SMITH JOHN pairs with both SMITH records
    Run(c, 2, [](EngineSettings& s) { s.lowCutoff = -100; });
    EXPECT_EQ(sink_.StatusCodes().back(), 0);
    EXPECT_TRUE(HasLogLine("hscoreset size=4"));
}

// Unlike the other routines, this one sends neither -2 nor 0 when there is no pair: 111 is its
// last code, and the log stays open. The field dumps go to app/temp, which is created before the
// run. A dump is sorted and keeps duplicates, hence SMITH twice, and fields are numbered from 0,
// so field_1_3 belongs to the fourth linking field.
TEST_F(LinkageRunTest, DumpRunWithoutPairsEndsAfterTheNonmatchReportAndKeepsTheLogOpen) {
    EngineConfig c = Config();
    c.cutoffPerField = 100;
    c.nonmatchReport = true;
    fs::create_directories(files_.Path("app/temp"));
    Run(c, 3);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 103, 109, 107, 110, 111}));
    EXPECT_TRUE(Log().IsOpen());
    EXPECT_TRUE(fs::exists(files_.Path("nonmatch.txt")));
    EXPECT_EQ(testing::ReadBytes(files_.Path("app/temp/field_1_0.txt")),
              "BROWN\r\nJONES\r\nSMITH\r\nSMITH\r\n");
    EXPECT_TRUE(fs::exists(files_.Path("app/temp/field_1_3.txt")));
}

// The count of 4 is checked in the log and again in the report, so a store sized from anything but
// the counted records of file 1 would show in one of them.
TEST_F(LinkageRunTest, DumpRunSizesItsStoreFromTheCount) {
    Run(Config(), 3);
    EXPECT_EQ(sink_.StatusCodes().back(), 0);
    EXPECT_TRUE(HasLogLine("Number of records in file 1=4"));
    EXPECT_NE(Report().find("Number of Records = 4"), std::string::npos);
}

// Checks u from two sources in turn: with nameFreq 2 the name tables copied to the app folder are
// used, with nameFreq 0 the values of the data itself. The "u===" lines tell the two apart in the
// log, which is why it is reopened before the second run.
TEST_F(LinkageRunTest, NameFrequencySourcesSetTheUOfEachRole) {
    for (const char* name : {"1990Census1stname.txt", "1990CensusSurname.txt", "nicknamesMap.txt"}) {
        fs::create_directories(files_.Path("app"));
        fs::copy_file(std::string(VELTRO_SAMPLE_DIR) + "/Names/" + name, files_.Path("app/") + name,
                      fs::copy_options::overwrite_existing);
    }
    EngineConfig c = Config();
    c.nameFreq = 2;
    Run(c);
    const EngineSettings& s = Settings();
    EXPECT_DOUBLE_EQ(s.matchParams[0].u, 0.0002);
    EXPECT_DOUBLE_EQ(s.matchParams[1].u, 0.001);
    EXPECT_LE(s.matchParams[2].u, 0.0008);
    EXPECT_DOUBLE_EQ(s.matchParams[3].u, 0.000001);
    EXPECT_FALSE(HasLogLine("u===0.25"));

    // Without the reset the second run would start from the u values of the first, and without
    // reopening the log a line of the first run could satisfy the checks below.
    ResetSettingsForTesting();
    Log().ReopenForTesting(files_.Path("log.txt"));
    c.nameFreq = 0;
    Run(c);
    // Last names: SMITH twice, JONES, BROWN; (2/4)^2 + 2 (1/4)^2 = 0.375.
    EXPECT_NEAR(Settings().matchParams[0].u, 0.375, 1e-9);
    EXPECT_TRUE(HasLogLine("u===0.375"));
    // The empty SSN is neither a value nor part of the total: 3 (1/3)^2 = 1/3, where counting it
    // as a fourth value would give 4 (1/4)^2 = 0.25.
    EXPECT_NEAR(Settings().matchParams[3].u, 1.0 / 3, 1e-9); // three SSNs present, all different
}

// Row 1 of file 2 is the header, so reading starts at row 2 and finds three records: a, the blank
// line and d. The non-match report then holds nothing but a line end, which shows that the blank
// line was kept as a record and that both a and d were linked.
TEST_F(LinkageRunTest, HeaderRowIsSkippedAndABlankLineIsARecord) {
    EngineConfig c = Config(kFile1, "id,last,first,dob,ssn\n"
                                    "a,SMITH,JOHN,19500101,111223333\n"
                                    "\n"
                                    "d,BROWN,ROBERT,19700330,\n");
    c.file2.startRow = 2;
    c.nonmatchReport = true;
    Run(c);
    EXPECT_EQ(sink_.StatusCodes().back(), 0);
    // rows0 counts file 2 here: it is 3 while file 1 has four records.
    EXPECT_EQ(Settings().rows0, 3);
    EXPECT_EQ(testing::ReadBytes(files_.Path("nonmatch.txt")), "\r\n");
    EXPECT_NE(Report().find("BROWN"), std::string::npos);
}

// Code 106 appears between 109 and 107 only because compMprob is on. The estimated m of each of
// the four linking fields has to lie from 0.9 to 0.99, both ends included.
TEST_F(LinkageRunTest, EstimatingMSendsItsPhaseAndKeepsMInTheBand) {
    EngineConfig c = Config();
    c.compMprob = true;
    Run(c);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 103, 109, 106, 107, 111, 0}));
    for (int k = 0; k < 4; ++k) {
        EXPECT_GE(Settings().matchParams[k].m, 0.9);
        EXPECT_LE(Settings().matchParams[k].m, 0.99);
    }
}

// Files of one encoding whose first names INCONN\xC9 (in both records of a pair, and in one of a pair) show
// as the missing value typed in the other: every routine, the deduplication and the estimation of m among
// them, takes them as missing as it takes the files' own bytes, and writes that run's report; with no missing
// value the report differs.
TEST_F(LinkageRunTest, AMissingValueInTheFilesOtherEncodingIsMissingInEveryRoutine) {
    struct Encoding {
        const char* files;
        const char* typed;
    };
    // The same name ending in an accented capital E, once as the single byte C9 (Latin-1) and once
    // as C3 89 (UTF-8). Both directions are tried: the files in one encoding and the missing value
    // typed in the other.
    const Encoding encodings[] = {{"INCONN\xC9", "INCONN\xC3\x89"}, {"INCONN\xC3\x89", "INCONN\xC9"}};
    // One past the last SimulateCallback number that Run takes, so the loop below covers routines
    // 0 to 3 and then the deduplication, which goes through SimulateCallback instead of Run.
    const int kDeduplication = 4;
    for (const Encoding& e : encodings) {
        const std::string x = e.files;
        // Records 1 and 4 agree in last name, first name and date, which gives the deduplication a
        // pair inside file 1. Against file 2, record 1 meets a with the name in both, record 2
        // meets b with it only in file 2, and record 3 meets d with it only in file 1.
        const std::string file1 = "1,SMITH," + x + ",19500101,111223333\n2,JONES,MARY,19601212,222334444\n" +
                                  "3,BROWN," + x + ",19700303,333445555\n4,SMITH," + x + ",19500101,\n";
        const std::string file2 =
            "a,SMITH," + x + ",19500101,111223333\nb,JONES," + x +
            ",19601212,222334444\nc,WHITE,SUE,19990909,999887777\nd,BROWN,ROBERT,19700330,\n";
        for (int routine = 0; routine <= kDeduplication; ++routine) {
            SCOPED_TRACE(x + " routine " + std::to_string(routine));
            // Makes one complete run from a fresh state and returns its report. A null argument
            // leaves the configuration without this missing value, and the low cutoff keeps weakly
            // scored pairs in the report, where a change in their scores can be seen.
            auto report = [&](const char* missing) {
                ResetSettingsForTesting();
                Log().ReopenForTesting(files_.Path("log.txt"));
                EngineConfig c = Config(file1, file2);
                c.compMprob = true;
                c.cutoffPerField = -1.0;
                if (missing) {
                    c.link[1].missing = c.link[1].missing0 = {missing};
                }
                if (routine == kDeduplication) {
                    c.deduplicating = true;
                    testing::RunRoutine(&sink_, c, nullptr, &ICallbackServer::SimulateCallback);
                } else {
                    Run(c, routine);
                }
                return Report();
            };
            // The run with the files' own bytes is the reference. It must contain SMITH, so that
            // the equality below cannot hold between two reports without pairs, and the last
            // comparison proves that the missing value changes the report at all.
            const std::string asStored = report(e.files);
            EXPECT_NE(asStored.find("SMITH"), std::string::npos) << asStored;
            EXPECT_EQ(report(e.typed), asStored);
            EXPECT_NE(report(nullptr), asStored);
        }
    }
}

TEST_F(LinkageRunTest, AFileThatFailsAfterItWasCountedEndsWithTwo) {
    EngineConfig c = Config();
    const std::string file1 = c.file1.path;
    // File 1 goes away between its count and its reading.
    sink_.onCall = [&](const RecordingSink::Call& call) {
        // Event 6 carries a status code in i. The file is removed while the sink is being told
        // that reading begins, so the run has already counted it and fails on the next step with
        // 2.
        if (call.event == 6 && call.i == kStatusReadingDelimited) {
            fs::remove(file1);
        }
    };
    Run(c);
    EXPECT_EQ(sink_.StatusCodes(), (std::vector<int>{108, 103, 2}));
    EXPECT_FALSE(fs::exists(files_.Path("report.txt")));
}

// A report, a non-match report or a field dump that names an input is refused before anything is written.
TEST_F(LinkageRunTest, ReportPathNamingAnInputIsRefused) {
    // One way of aiming an output at an input. `aim` changes the configuration or the scratch
    // folder before the run, and `input` is the file, relative to that folder, whose bytes must
    // come through unchanged.
    struct Case {
        const char* what;
        int routine;
        void (*aim)(EngineConfig&, const testing::ScratchFiles&);
        std::string input;
    };
    const Case cases[] = {
        {"linkage report over file 2", 1,
         [](EngineConfig& c, const testing::ScratchFiles&) { c.reportName = c.file2.path; }, "file2.csv"},
        {"non-match report over file 1", 2,
         [](EngineConfig& c, const testing::ScratchFiles&) {
             c.nonmatchReport = true;
             c.nonmatchReportName = c.file1.path;
         },
         "file1.csv"},
        {"in-memory report over file 1 through a link", 0,
         [](EngineConfig& c, const testing::ScratchFiles& f) {
             // The link has a path of its own, so comparing path texts would not recognise file 1
             // behind it; the refusal has to follow the link.
             fs::create_symlink(c.file1.path, f.Path("link.txt"));
             c.reportName = f.Path("link.txt");
         },
         "file1.csv"},
        {"field dump over the nickname table", 3,
         [](EngineConfig&, const testing::ScratchFiles& f) {
             // The name of a field dump is not configurable, so the collision is set up from the
             // other side: the place where the dump of field 2 goes is a link to the nickname
             // table.
             fs::create_directories(f.Path("app/temp"));
             f.Write("app/nicknamesMap.txt", "ROBERT,BOB;\n");
             fs::create_symlink(f.Path("app/nicknamesMap.txt"), f.Path("app/temp/field_1_2.txt"));
         },
         "app/nicknamesMap.txt"},
    };
    for (const Case& k : cases) {
        EngineConfig c = Config();
        k.aim(c, files_);
        // Read after aim, since one case creates its input there, and before the run, which must
        // not alter it.
        const std::string before = testing::ReadBytes(files_.Path(k.input));
        sink_.calls.clear();
        Log().ReopenForTesting(files_.Path("log.txt"));
        Run(c, k.routine);
        // The single code 2, without the 108 that opens other runs, shows that the refusal comes
        // before any phase starts.
        EXPECT_EQ(sink_.StatusCodes(), (Codes{2})) << k.what;
        EXPECT_EQ(testing::ReadBytes(files_.Path(k.input)), before) << k.what;
        const auto lines = files_.LogLines();
        EXPECT_NE(lines.back().find("report path names an input file: "), std::string::npos) << k.what;
        EXPECT_FALSE(fs::exists(files_.Path("report.txt"))) << k.what;
    }
}

// File 2 changes after it was counted: every routine ends with 2, logs why, and keeps the older report.
TEST_F(LinkageRunTest, File2ThatChangesAfterItsCountEndsWithTwo) {
    // The value is copied at once because a later setenv may invalidate the pointer that getenv
    // returned. After that `saved` is only tested for null, to tell an unset variable from an
    // empty one.
    const char* saved = std::getenv("VELTRO_THREADS");
    const std::string before = saved ? saved : "";
    const std::string file2 = kFile2;
    struct Change {
        const char* what;
        std::string bytes; // "" : removed
        std::string log;   // "" : cannot open
    };
    // The middle case cuts file 2 just before record c, which leaves a and b: 2 records read
    // against 4 counted. The last one leaves a single line, hence 1 against 4.
    const Change changes[] = {
        {"removed", "", ""},
        {"truncated to half", file2.substr(0, file2.find("c,")), "file 2: 2 records read, 4 counted"},
        {"replaced by one line", "a,SMITH,JOHN,19500101,111223333\n", "file 2: 1 records read, 4 counted"},
    };
    // Covers one and two threads, the high score routine, the in-memory routine and a run with EM.
    // The entries that leave out `em` get false from its initializer.
    const struct {
        int routine;
        const char* threads;
        bool em = false; // changed before the pass that counts the patterns for EM
    } runs[] = {{1, "1"}, {1, "2"}, {2, "2"}, {0, "2"}, {1, "1", true}};
    for (const auto& run : runs) {
        for (const Change& change : changes) {
            const std::string what = std::string(change.what) + " in routine " + std::to_string(run.routine) +
                                     " on " + run.threads + " threads" + (run.em ? " with EM" : "");
            setenv("VELTRO_THREADS", run.threads, 1);
            ResetSettingsForTesting();
            Log().ReopenForTesting(files_.Path("log.txt"));
            sink_.calls.clear();
            EngineConfig c = Config();
            c.compMprob = run.em;
            // Stands in for the report of an earlier run. A failing run has to leave it alone, so
            // the output file must not be opened for writing before file 2 has been read through.
            files_.Write("report.txt", "older report");
            // After the count: before the scoring reads file 2, or before the in-memory run reads it.
            const int changeAt = run.em ? kStatusEstimatingM : kStatusScoring;
            sink_.onCall = [&](const RecordingSink::Call& call) {
                // More than one status of a run may match, so the bytes are compared first and the
                // change is made only while file 2 is still as written. Config writes the file
                // afresh for the next pass.
                if (call.event == 6 && (call.i == changeAt || call.i == kStatusReadingFile2) &&
                    testing::ReadBytes(c.file2.path) == file2) {
                    if (change.bytes.empty()) {
                        fs::remove(c.file2.path);
                    } else {
                        files_.Write("file2.csv", change.bytes);
                    }
                }
            };
            Run(c, run.routine);
            // The callback refers to c, changeAt and change of this pass, so it must be gone
            // before they go out of scope.
            sink_.onCall = nullptr;
            ASSERT_FALSE(sink_.StatusCodes().empty()) << what;
            EXPECT_EQ(sink_.StatusCodes().back(), 2) << what;
            if (run.em) { // the EM pass itself stops the run, before any scoring
                const Codes codes = sink_.StatusCodes();
                EXPECT_EQ(std::count(codes.begin(), codes.end(), kStatusScoring), 0) << what;
            }
            EXPECT_TRUE(HasLogLine(change.log.empty() ? "cannot open " + c.file2.path : change.log)) << what;
            EXPECT_EQ(Report(), "older report") << what;
        }
    }
    if (saved) {
        setenv("VELTRO_THREADS", before.c_str(), 1);
    } else {
        unsetenv("VELTRO_THREADS");
    }
}

// Name tables that cannot be read leave a word in the log; the run goes on as before.
TEST_F(LinkageRunTest, NameTablesThatCannotBeReadAreLogged) {
    // A directory under the table's name exists but cannot be read as a file, while the other two
    // tables are simply absent. Both kinds of failure must be logged the same way and still let
    // the run end with 0.
    fs::create_directories(files_.Path("app/1990CensusSurname.txt"));
    EngineConfig c = Config();
    c.nameFreq = 2;
    Run(c);
    EXPECT_EQ(sink_.StatusCodes().back(), 0);
    EXPECT_TRUE(HasLogLine("cannot read name table " + files_.Path("app/1990CensusSurname.txt")));
    EXPECT_TRUE(HasLogLine("cannot read name table " + files_.Path("app/1990Census1stname.txt")));
    EXPECT_TRUE(HasLogLine("cannot read nickname table " + files_.Path("app/nicknamesMap.txt")));
}

TEST_F(LinkageRunTest, BadInputEndsWithOneOrScoresWithoutACrash) {
    // One pair of inputs and the status that must come last: 1 when a file is absent or file 1 has
    // no record, 0 when file 2 merely has too many or too few columns. The flags replace a path by
    // one that was never created, or make file 1 start at row 2.
    struct Case {
        const char* what;
        std::string file1, file2;
        bool missing1, missing2, header1;
        int last;
    };
    const std::vector<Case> cases = {
        {"file 1 missing", kFile1, kFile2, true, false, false, 1},
        {"file 2 missing", kFile1, kFile2, false, true, false, 1},
        {"file 1 only a header", "id,last,first,dob,ssn\n", kFile2, false, false, true, 1},
        {"file 2 with more columns", kFile1, "a,SMITH,JOHN,19500101,111223333,x,y,z\n", false, false, false,
         0},
        {"file 2 with fewer columns", kFile1, "a,SMITH\nb\n", false, false, false, 0},
        {"file 2 with no columns", kFile1, "\n\n", false, false, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ResetSettingsForTesting();
        Log().ReopenForTesting(files_.Path("log.txt"));
        sink_.calls.clear();
        EngineConfig c = Config(k.file1, k.file2);
        if (k.missing1) {
            c.file1.path = files_.Path("absent1.csv");
        }
        if (k.missing2) {
            c.file2.path = files_.Path("absent2.csv");
        }
        c.file1.startRow = k.header1 ? 2 : 1;
        // Set this low so that lines lacking most of their columns are not kept from becoming
        // pairs by the cutoff.
        c.cutoffPerField = -100;
        Run(c);
        // Fatal, because back() on an empty vector in the next line would be undefined.
        ASSERT_FALSE(sink_.StatusCodes().empty());
        EXPECT_EQ(sink_.StatusCodes().back(), k.last);
    }
}

// A missing folder is not noticed at the start: the run goes through its phases up to 111 and ends
// with 2 only when the report is to be created.
TEST_F(LinkageRunTest, ReportThatCannotBeCreatedEndsWithTwo) {
    EngineConfig c = Config();
    c.reportName = files_.Path("no such folder/report.txt");
    Run(c);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 103, 109, 107, 111, 2}));
    EXPECT_TRUE(HasLogLine("cannot create " + c.reportName));
}

TEST_F(LinkageRunTest, FailedAllocationsSendTheRunErrorCode) {
    // The limit stays in force across runs until it is set back to 0. File 1's store is allocated
    // before reading starts, so 201 follows 108 directly and 103 is never sent.
    SetStoreAllocationLimitForTesting(64); // file 1's store
    Run(Config());
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 201}));
    SetStoreAllocationLimitForTesting(0);

    // Here the stores fit and the run gets as far as the EM phase, so 201 comes right after 106.
    // The limit is lifted in each pass, so that a later test does not inherit it.
    for (int routine : {1, 2, 3}) {
        sink_.calls.clear();
        ResetSettingsForTesting();
        EngineConfig c = Config();
        c.compMprob = true;
        PatternTable::SetAllocationLimitForTesting(1); // the EM table cannot grow
        Run(c, routine);
        EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 103, 109, 106, 201})) << routine;
        PatternTable::SetAllocationLimitForTesting(0);
    }
}

// Such settings end the run with 1 before the first phase, so no 108 is sent. The field number in
// the log counts from 0: matchParams[1] is reported as linking field 1.
TEST_F(LinkageRunTest, SettingsBeyondTheRecordsLimitsAreRefused) {
    Run(Config(), 1, [](EngineSettings& s) { s.matchParams[1].numMissing = 6; });
    EXPECT_EQ(sink_.StatusCodes(), (Codes{1}));
    EXPECT_TRUE(HasLogLine("settings refused: linking field 1 has more than 5 missing values"));

    sink_.calls.clear();
    Run(Config(), 1, [](EngineSettings& s) { s.numIdFields = 48; });
    EXPECT_EQ(sink_.StatusCodes(), (Codes{1}));
}

TEST_F(LinkageRunTest, DelimitedAndFixedWidthFile1GiveTheSamePairsAndScores) {
    const std::string data = VELTRO_SAMPLE_DIR "/Data/";
    EngineConfig c = Config();
    testing::UseSampleFiles(c, "");
    Run(c);
    ASSERT_EQ(sink_.StatusCodes().back(), 0);
    const std::string delimited = MatchSection();
    // MatchSection leaves out blanks, so the heading has to be searched for without them.
    EXPECT_NE(delimited.find("NumberofMatchedPairs=1487"), std::string::npos);

    ResetSettingsForTesting();
    Log().ReopenForTesting(files_.Path("log.txt"));
    sink_.calls.clear();
    // Only file 1 changes its format. It is now read from row 1, and 104 takes the place of 103 in
    // the codes; file 2 and all other settings stay, so a difference in the match section can come
    // only from how file 1 was read.
    c.file1.path = data + "link_file1_fixed.txt";
    c.file1.dataSourceType = 0;
    c.file1.startRow = 1;
    Run(c);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{108, 104, 109, 107, 111, 0}));
    EXPECT_EQ(MatchSection(), delimited);
}

TEST_F(LinkageRunTest, DatabaseFile1GivesTheSamePairsAsItsDelimitedExport) {
    Run(Config());
    ASSERT_EQ(sink_.StatusCodes().back(), 0);
    const std::string delimited = MatchSection();

    testing::TestDatabase::Get().Create(
        "create table Patients (id text, last text, first text, birthdate text, ssn text);"
        "insert into Patients values ('1','SMITH','JOHN','19500101','111223333');"
        "insert into Patients values ('2','JONES','MARY','19601212','222334444');"
        "insert into Patients values ('3','BROWN','ROBERT','19700303','333445555');"
        "insert into Patients values ('4','SMITH','JANE','19800404',NULL);"
        // Patients whose last name raises an error (an integer overflow) from row 3 on; counting evaluates
        // none.
        "create view FailingFrom3 as select id, case when rowid >= 3 then abs(-9223372036854775808) else "
        "last "
        "end as last, first, birthdate, ssn from Patients;");
    EngineConfig c = Config();
    c.file1.dataSourceType = 4;
    c.database.emplace();
    c.database->dataSource = testing::TestDatabase::kDataSource;
    // The field widths are given here for the database columns: 8 for the dates, which are written
    // as eight digits, and 10 for the others. The NULL in row 4 has to act like an empty field for
    // the match sections to agree.
    for (int k = 0; k < 4; ++k) {
        c.link[k].field.len = k == 2 ? 8 : 10;
    }
    c.ids[0].len = 1;
    ResetSettingsForTesting();
    Log().ReopenForTesting(files_.Path("log.txt"));
    sink_.calls.clear();
    Run(c);
    EXPECT_EQ(sink_.StatusCodes(), (Codes{101, 102, 109, 107, 111, 0}));
    EXPECT_EQ(MatchSection(), delimited);
    EXPECT_TRUE(HasLogLine("get results done"));

    ResetSettingsForTesting();
    Log().ReopenForTesting(files_.Path("log.txt"));
    sink_.calls.clear();
    c.database->dataSource = "NoSuchSource";
    Run(c);
    // A source that cannot be connected to ends the run with -1 directly after 101, and the log is
    // left open, unlike after a run that ends with 0.
    EXPECT_EQ(sink_.StatusCodes(), (Codes{101, -1}));
    EXPECT_TRUE(Log().IsOpen());

    // A read that fails at row 3 of 4, in the data query (the driver runs it whole) or in the fetch of that
    // row (it steps through the result), fails every linkage run with 2: no report, the last one kept.
    const std::string kept = Report();
    const char* stepping = testing::TestDatabase::Get().SteppingDataSource();
    c.database->tableName = "FailingFrom3";
    for (const char* dataSource : {testing::TestDatabase::kDataSource, stepping}) {
        for (int routine = 0; routine <= 3; ++routine) {
            SCOPED_TRACE(std::string(dataSource) + " SimulateCallback" + std::to_string(routine));
            ResetSettingsForTesting();
            Log().ReopenForTesting(files_.Path("log.txt"));
            sink_.calls.clear();
            c.database->dataSource = dataSource;
            Run(c, routine);
            // Compares pointers, not texts, which works because the loop variable is a copy of the
            // very pointer in `stepping`. When the driver runs the query whole, the error comes
            // before 102 can be sent and is logged at record 1; when it steps, 102 has gone out
            // and rows 1 and 2 are read before record 3 fails.
            EXPECT_EQ(sink_.StatusCodes(), dataSource == stepping ? (Codes{101, 102, 2}) : (Codes{101, 2}));
            EXPECT_EQ(Report(), kept);
            EXPECT_EQ(files_.LogLines().back(),
                      dataSource == stepping
                          ? "database read failed at record 3 of 4 (table FailingFrom3, fetching the row): "
                            "SQLSTATE HY000: [SQLite]integer overflow (1)"
                          : "database read failed at record 1 of 4 (table FailingFrom3, running the query): "
                            "SQLSTATE HY000: [SQLite]integer overflow (1)");
        }
    }
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// Files of `n` records over few names, so that blocks are large and many pairs tie; file 2 varies file 1.
std::pair<std::string, std::string> ManyRecords(int n) {
    // Each value repeats with its own period, so the files are the same on every call. For i = 9
    // file 1 gets 9,BROWNJ,MARY,19520119,100071271 and file 2 gets
    // b9,BROWNJ,MARIE,19520119,100071271. In file 2 every fourth record has a surname without the
    // added letter, which equals none in file 1, and only every third record may keep its SSN.
    const char* last[] = {"SMITH", "SMYTH", "JONES", "BROWN", "BRAUN", "WHITE"};
    const char* first[] = {"JOHN", "JON", "MARY", "MARIE", "ROBERT", "SUE", "ANN"};
    std::string f1, f2;
    for (int i = 0; i < n; ++i) {
        const std::string date = "19" + std::to_string(50 + i % 7) + "0" + std::to_string(1 + i % 3) + "1" +
                                 std::to_string(i % 10);
        const std::string ssn = i % 5 == 0 ? "" : std::to_string(100000000 + i * 7919 % 90000);
        const std::string surname = last[i % 6] + std::string(1, static_cast<char>('A' + i % 11));
        f1 += std::to_string(i) + "," + surname + "," + first[i % 7] + "," + date + "," + ssn + "\n";
        f2 += "b" + std::to_string(i) + "," + (i % 4 == 0 ? last[(i * 5) % 6] : surname) + "," +
              first[(i + i / 7) % 7] + "," + date + "," + (i % 3 == 0 ? ssn : "") + "\n";
    }
    return {f1, f2};
}

// Lines with durations differ from run to run, so they are dropped before logs are compared.
// Searching for "ime" catches both "Time" and "time", and with them any other line that contains
// these letters.
std::vector<std::string> UntimedLogLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.find("ime") == std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

// Scoring spread over threads gives the report, the log and the sink calls of a run on one thread, every
// call made on the calling thread; a full chunk of 2048 lines and a partly filled one, for both routines.
TEST_F(LinkageRunTest, ThreadsGiveTheReportLogAndSinkCallsOfOneThread) {
    const auto [file1, file2] = ManyRecords(2500);
    for (const int routine : {1, 2}) {
        std::vector<std::vector<std::string>> traces, logs;
        std::vector<std::string> reports;
        for (const char* threads : {"1", "2"}) {
            setenv("VELTRO_THREADS", threads, 1);
            ResetSettingsForTesting();
            Log().ReopenForTesting(files_.Path("log.txt")); // this run's lines only
            sink_.calls.clear();
            // Taken on the thread that calls Run. The callback compares each call's thread with it
            // and only ever sets the flag, so a single call from a worker is enough to fail the
            // check.
            const auto caller = std::this_thread::get_id();
            bool elsewhere = false;
            sink_.onCall = [&](const RecordingSink::Call&) {
                elsewhere |= std::this_thread::get_id() != caller;
            };
            EngineConfig c = Config(file1, file2);
            c.cutoffPerField = 0.5;
            c.compMprob = true;
            Run(c, routine);
            EXPECT_FALSE(elsewhere) << threads;
            traces.push_back(sink_.Trace());
            reports.push_back(Report());
            logs.push_back(UntimedLogLines(files_.LogLines()));
        }
        unsetenv("VELTRO_THREADS");
        // The callback refers to locals of the loop above, which no longer exist here.
        sink_.onCall = nullptr;
        EXPECT_EQ(sink_.StatusCodes().back(), 0) << routine;
        // counting file 2, the EM pass and the scoring pass
        EXPECT_EQ(sink_.Events(3).size(), 3 * 2500u) << routine;
        // A lower bound on the size, so that the comparison of the two reports cannot pass on a
        // pair of empty ones.
        EXPECT_GT(reports[0].size(), 10'000u) << routine;
        EXPECT_TRUE(reports[0] == reports[1]) << routine; // not EXPECT_EQ: its diff of large texts is huge
        EXPECT_EQ(traces[0], traces[1]) << routine;
        EXPECT_EQ(logs[0], logs[1]) << routine;
    }
}

// The passes over file 2 (its count, the EM count, the scoring, the report and the non-match report) cut into
// blocks of a few lines each give on several threads the reports, log and sink calls of one thread: a header
// line, both kinds of line end, an empty line and a last line without a line end in file 2.
TEST_F(LinkageRunTest, SmallBlocksOnSeveralThreadsGiveTheRunOfOneThread) {
    const auto [file1, lines2] = ManyRecords(400);
    std::string file2 = "ID,LAST,FIRST,BIRTH,SSN\r\n";
    std::size_t line = 0;
    for (std::size_t at = 0, end; (end = lines2.find('\n', at)) != std::string::npos; at = end + 1, ++line) {
        file2 += line == 100 ? "" : lines2.substr(at, end - at);
        file2 += line == 399 ? "" : line % 2 ? "\r\n" : "\n";
    }
    for (const int routine : {1, 2}) {
        std::vector<std::vector<std::string>> traces, logs;
        std::vector<std::string> reports, nonmatches;
        for (const char* threads : {"1", "3"}) {
            setenv("VELTRO_THREADS", threads, 1);
            // The run on one thread uses the setting 0, which is also what is restored at the end.
            // The other gets blocks of 97 bytes: a line such as b9,BROWNJ,MARIE,19520119,100071271
            // takes 36 with its CR LF, so a block holds two or three lines and its edge often
            // falls inside one.
            input::SetLineBlockBytesForTesting(threads[0] == '1' ? 0 : 97);
            ResetSettingsForTesting();
            sink_.calls.clear();
            Log().ReopenForTesting(files_.Path("log.txt"));
            EngineConfig c = Config(file1, file2);
            c.file2.startRow = 2;
            c.cutoffPerField = 0.5;
            c.compMprob = true;
            c.nonmatchReport = true;
            Run(c, routine);
            traces.push_back(sink_.Trace());
            logs.push_back(UntimedLogLines(files_.LogLines()));
            reports.push_back(Report());
            nonmatches.push_back(testing::ReadBytes(files_.Path("nonmatch.txt")));
        }
        unsetenv("VELTRO_THREADS");
        input::SetLineBlockBytesForTesting(0);
        EXPECT_EQ(sink_.StatusCodes().back(), 0) << routine;
        EXPECT_GT(reports[0].size(), 5'000u) << routine;
        EXPECT_GT(nonmatches[0].size(), 100u) << routine;
        EXPECT_TRUE(reports[0] == reports[1]) << routine;
        EXPECT_TRUE(nonmatches[0] == nonmatches[1]) << routine;
        EXPECT_EQ(traces[0], traces[1]) << routine;
        EXPECT_EQ(logs[0], logs[1]) << routine;
    }
}

} // namespace
} // namespace corvane
