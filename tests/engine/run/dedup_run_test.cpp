#include "engine/run/run_routines.h"
#include "engine/run/run_steps.h"

#include "engine/estimate/pattern_table.h"
#include "engine/interface/callback_server.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"
#include "platform/text/program_paths.h"
#include "tests/engine/report/report_fixture.h"
#include "tests/engine/support/engine_config.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using testing::RecordingSink;

// Ten records: three Smiths, two Joneses and one with the Jones names swapped, two Browns (one birth date
// missing), and two Pauls with different surnames.
constexpr const char* kPeople = "ID,LAST,FIRST,DOB\n"
                                "P01,SMITH,JOHN,19600101\n"
                                "P02,SMITH,JON,19600101\n"
                                "P03,SMYTH,JOHN,19600101\n"
                                "P04,JONES,MARY,19700202\n"
                                "P05,JONES,MARY,19700202\n"
                                "P06,MARY,JONES,19700202\n"
                                "P07,BROWN,ALICE,19800303\n"
                                "P08,BROWNE,ALICE,99999999\n"
                                "P09,GREEN,PAUL,19900404\n"
                                "P10,WHITE,PAUL,19900404\n";

class DedupRunTest : public ::testing::Test {
protected:
    DedupRunTest() {
        ResetSettingsForTesting();
        SetRunReportClockForTesting(testing::FixedReportTime);
        IUnknown* unknown = CallbackServer::Create(nullptr);
        void* out = nullptr;
        unknown->QueryInterface(IID_ICallbackServer, &out);
        unknown->Release();
        server = static_cast<ICallbackServer*>(out);

        // Soundex of the surname as the blocking-only field; the birth date also blocks.
        config.deduplicating = true;
        config.phonetic.push_back({{"LAST", "", 2}, 1, 0});
        testing::LinkFieldSpec last;
        last.field = {"LAST", "", 2, 0, 0, 0, 0, 0, kRoleLastName};
        last.m = 0.9;
        last.method = kMethodLastName;
        testing::LinkFieldSpec first;
        first.field = {"FIRST", "", 3, 0, 0, 0, 0, 0, kRoleFirstName};
        first.m = 0.9;
        first.method = kMethodFirstName;
        testing::LinkFieldSpec dob;
        dob.field = {"DOB", "", 4, 0, 0, 0, 0, 0, kRoleBirthDate, true};
        dob.m = 0.95;
        dob.method = kMethodDate;
        dob.missing = {"99999999"};
        config.link = {last, first, dob};
        config.ids.push_back({"ID", "", 1});
        config.cutoffPerField = 0.5;
        config.file1 = {files.Path("people.csv"), 3, ',', 2};
        config.appPath = files.Path("");
        config.configFile = "/cfg/dedup.cfg";
        config.reportName = files.Path("DedupReport.txt");
        files.Write("people.csv", kPeople);
    }
    ~DedupRunTest() override {
        server->Release();
        SetStoreAllocationLimitForTesting(0);
        PatternTable::SetAllocationLimitForTesting(0);
        SetRunReportClockForTesting(nullptr);
        ResetSettingsForTesting();
    }

    std::vector<int> Run() {
        testing::HandOver(server, config);
        RunDeduplication(Sink(&sink));
        return sink.StatusCodes();
    }
    bool LogHas(const std::string& line) const {
        const auto lines = files.LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool ReportWritten() const { return std::filesystem::exists(config.reportName); }

    testing::ScratchFiles files;
    testing::EngineConfig config;
    ICallbackServer* server = nullptr;
    RecordingSink sink;
};

TEST_F(DedupRunTest, SmallDeduplicationMatchesTheGoldenReport) {
    EXPECT_EQ(Run(), (std::vector<int>{108, 103, 107, 0}));
    EXPECT_EQ(testing::ReadBytes(config.reportName),
              testing::GoldenReport("dedup_run_small.txt", config.file1.path));
    EXPECT_EQ(Settings().rows, 10);
    EXPECT_EQ(Settings().dateMissingValue, "99999999");
    EXPECT_FALSE(Log().IsOpen());
}

TEST_F(DedupRunTest, EmptyOrMissingFileStopsWithoutAReport) {
    files.Write("people.csv", "ID,LAST,FIRST,DOB\n");
    EXPECT_EQ(Run(), (std::vector<int>{108, 1}));
    config.file1.path = files.Path("absent.csv");
    sink.calls.clear();
    EXPECT_EQ(Run(), (std::vector<int>{108, 1}));
    EXPECT_TRUE(LogHas("cannot open " + config.file1.path)); // told apart from an empty file
    EXPECT_FALSE(ReportWritten());
    EXPECT_TRUE(Log().IsOpen());
}

TEST_F(DedupRunTest, NoPairReachingTheCutoffStillWritesTheReport) {
    config.cutoffPerField = 100.0;
    EXPECT_EQ(Run(), (std::vector<int>{108, 103, 107, 0}));
    EXPECT_NE(testing::ReadBytes(config.reportName).find("Number of Matched Pairs =       0\r\n"),
              std::string::npos);
}

TEST_F(DedupRunTest, UIsTheFrequencyUCappedByMAndFloored) {
    // LAST holds SMITH and JONES twice and six other names once: (4 + 4 + 6) / 100.
    config.link[1].m = 0.05; // FIRST: frequency u 0.22 is above m
    config.link[2].m = 1e-9; // DOB: below the floor
    const std::vector<int> codes = Run();
    const EngineSettings& s = Settings();
    EXPECT_NEAR(s.matchParams[0].u, 0.14, 1e-12);
    EXPECT_DOUBLE_EQ(s.matchParams[1].u, 0.05);
    EXPECT_DOUBLE_EQ(s.matchParams[2].u, 0.0000001);
    EXPECT_DOUBLE_EQ(s.matchParams[0].m, 0.9);
    EXPECT_EQ(codes, (std::vector<int>{108, 103, 107, 0})); // no EM asked for
}

TEST_F(DedupRunTest, EmEstimatesMInsideItsBandWhenField0HoldsCodes) {
    config.compMprob = true;
    config.link[0].m = 0.5;
    config.link[1].m = 0.999;
    EXPECT_EQ(Run(), (std::vector<int>{108, 103, 106, 107, 0}));
    for (int k = 0; k < 3; ++k) {
        const MatchFieldParams& p = Settings().matchParams[k];
        EXPECT_GE(p.m, 0.95) << k;
        EXPECT_LE(p.m, 0.99) << k;
        EXPECT_LE(p.u, p.m) << k;
        EXPECT_GE(p.u, 0.0000001) << k;
    }
    EXPECT_TRUE(LogHas("computing EM done"));
}

TEST_F(DedupRunTest, NoEmWithAPlainFirstField) {
    config.compMprob = true;
    config.phonetic.clear();
    EXPECT_EQ(Run(), (std::vector<int>{108, 103, 107, 0}));
    EXPECT_DOUBLE_EQ(Settings().matchParams[0].m, 0.9);
}

TEST_F(DedupRunTest, SettingsBeyondTheFieldTablesAreRefused) {
    testing::HandOver(server, config);
    Settings().numLinkFields = kMaxLinkFields + 1;
    RunDeduplication(Sink(&sink));
    EXPECT_EQ(sink.StatusCodes(), std::vector<int>{1});
    EXPECT_TRUE(LogHas("settings refused: number of linking fields 16 is not 1 to 15"));

    sink.calls.clear();
    Settings().numLinkFields = 3;
    Settings().numIdFields = kMaxFields;
    RunDeduplication(Sink(&sink));
    EXPECT_EQ(sink.StatusCodes(), std::vector<int>{1});
    EXPECT_FALSE(ReportWritten());
}

// After a finished run closed the log, the next run's lines, a failed one's too, are appended to it.
TEST_F(DedupRunTest, ReportThatCannotBeCreatedIsNotReportedAsFinished) {
    EXPECT_EQ(Run(), (std::vector<int>{108, 103, 107, 0}));
    EXPECT_FALSE(Log().IsOpen());
    const auto firstRun = files.LogLines();
    config.reportName = files.Path("no/such/folder/DedupReport.txt");
    sink.calls.clear();
    EXPECT_EQ(Run(), (std::vector<int>{108, 103, 107, 2}));
    const auto lines = files.LogLines();
    ASSERT_GT(lines.size(), firstRun.size() + 10);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + firstRun.size()), firstRun);
    EXPECT_NE(lines.back().find("cannot create " + config.reportName), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(config.reportName));
}

// A report path that names the data file or the nickname table, however spelled, is refused before
// anything is written: the input stays byte for byte.
TEST_F(DedupRunTest, ReportPathNamingAnInputIsRefused) {
    const std::string folder = veltro::text::ProgramFolder();
    veltro::text::SetProgramFolder(files.Path("."));
    std::filesystem::create_symlink(files.Path("people.csv"), files.Path("link.csv"));
    files.Write("nicknamesMap.txt", "ROBERT,BOB;\n");
    const std::string reports[] = {files.Path("people.csv"), files.Path(".") + "/./people.csv",
                                   files.Path("link.csv"), "\\PEOPLE.CSV", files.Path("nicknamesMap.txt")};
    for (const std::string& report : reports) {
        config.reportName = report;
        sink.calls.clear();
        EXPECT_EQ(Run(), (std::vector<int>{2})) << report;
        EXPECT_TRUE(LogHas("report path names an input file: " + report)) << report;
        EXPECT_EQ(testing::ReadBytes(files.Path("people.csv")), kPeople) << report;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(files.Path("link.csv")));
    EXPECT_EQ(testing::ReadBytes(files.Path("nicknamesMap.txt")), "ROBERT,BOB;\n");
    veltro::text::SetProgramFolder(folder);
}

// The data file changes between its count and its reading: the run ends with 2 and the older report stays.
TEST_F(DedupRunTest, FileThatChangesAfterItsCountEndsWithTwo) {
    const std::string half = std::string(kPeople).substr(0, std::string(kPeople).find("P06"));
    const struct {
        const char* what;
        const char* bytes; // nullptr: removed
        const char* log;
    } cases[] = {
        {"truncated to half", half.c_str(), "file 1: 5 records read, 10 counted"},
        {"replaced by one line", "ID,LAST,FIRST,DOB\nP01,SMITH,JOHN,19600101\n",
         "file 1: 1 records read, 10 counted"},
        {"removed", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        files.Write("people.csv", kPeople);
        files.Write("DedupReport.txt", "older report");
        sink.calls.clear();
        sink.onCall = [&](const RecordingSink::Call& call) {
            if (call.event == 6 && call.i == kStatusReadingDelimited) {
                if (c.bytes) {
                    files.Write("people.csv", c.bytes);
                } else {
                    std::filesystem::remove(files.Path("people.csv"));
                }
            }
        };
        EXPECT_EQ(Run(), (std::vector<int>{108, 103, 2})) << c.what;
        EXPECT_TRUE(LogHas(c.log ? c.log : "cannot open " + config.file1.path)) << c.what;
        EXPECT_EQ(testing::ReadBytes(config.reportName), "older report") << c.what;
    }
    sink.onCall = nullptr;
}

// One absurdly long value, or an absurd fixed width, neither widens every record nor every report line:
// the report stays within a few times the size of that of the same file without it.
TEST_F(DedupRunTest, OneLongValueDoesNotWidenEveryRecord) {
    std::string people = "ID,LAST,FIRST,DOB\n";
    for (int i = 0; i < 201; ++i) {
        people += 'P';
        people += std::to_string(i) + ",NAME" + static_cast<char>('A' + i / 2 % 26) +
                  static_cast<char>('A' + i / 52) + ",JOHN,19600101\n";
    }
    files.Write("people.csv", people);
    ASSERT_EQ(Run().back(), 0);
    const std::size_t plain = testing::ReadBytes(config.reportName).size();
    const std::string longValue(100'000, 'Q');
    files.Write("people.csv", people.replace(people.find("JOHN"), 4, longValue));
    Log().ReopenForTesting(files.Path("log.txt")); // a finished run closed it
    sink.calls.clear();
    ASSERT_EQ(Run().back(), 0);
    // the cut value's column keeps the width of the other values: only its own line is longer
    EXPECT_LT(testing::ReadBytes(config.reportName).size(), plain + 1000);
    EXPECT_TRUE(LogHas("record 1 field 2: 100000 characters cut to 255"));

    // Fixed width: the first name declared 10^9 wide over a 64-byte file.
    const std::string fixed = "P01 SMITH     JOHN      19600101P02 SMITH     JON       19600101";
    files.Write("people.txt", fixed.substr(0, 32) + "\n" + fixed.substr(32) + "\n");
    config.file1 = {files.Path("people.txt"), 0, ',', 1};
    config.phonetic[0].field.pos = 5;
    config.ids[0].pos = 1;
    config.ids[0].len = 4;
    const int layout[3][2] = {{5, 10}, {15, 10}, {25, 8}};
    for (int k = 0; k < 3; ++k) {
        config.link[static_cast<std::size_t>(k)].field.pos = layout[k][0];
        config.link[static_cast<std::size_t>(k)].field.len = layout[k][1];
    }
    sink.calls.clear();
    ASSERT_EQ(Run().back(), 0);
    const std::size_t narrow = testing::ReadBytes(config.reportName).size();
    config.link[1].field.len = 1'000'000'000;
    Log().ReopenForTesting(files.Path("log.txt"));
    sink.calls.clear();
    ASSERT_EQ(Run().back(), 0);
    EXPECT_LT(testing::ReadBytes(config.reportName).size(), 3 * narrow);
    EXPECT_TRUE(LogHas("file 1 field 2: width 1000000000 cut to 255"));
}

TEST_F(DedupRunTest, ExhaustedMemoryEndsTheRunWith201) {
    SetStoreAllocationLimitForTesting(16);
    EXPECT_EQ(Run(), (std::vector<int>{108, 201}));
    EXPECT_FALSE(ReportWritten());

    SetStoreAllocationLimitForTesting(0);
    PatternTable::SetAllocationLimitForTesting(1);
    config.compMprob = true;
    sink.calls.clear();
    EXPECT_EQ(Run(), (std::vector<int>{108, 103, 106, 201}));
    EXPECT_FALSE(ReportWritten());
}

// `n` records of people entered twice, over 216 surnames of distinct Soundex codes B111 .. B666 (the
// blocks of the walk, in that order); every 16th person has surname 0, whose block spans several slices
// of walked records. Persons share birth dates four by four, and some dates are missing or mistyped.
std::string ManyPeople(int n, std::vector<int>& blockSizes) {
    const char* first[] = {"JOHN", "JON", "MARY", "MARIE", "ROBERT", "SUE", "ANN"};
    const char consonants[] = "BCDLMR"; // Soundex digits 1 .. 6
    std::string text = "ID,LAST,FIRST,DOB\n";
    blockSizes.assign(216, 0);
    for (int i = 0; i < n; ++i) {
        const int person = i / 2;
        const int surname = person % 16 == 0 ? 0 : person % 215 + 1;
        ++blockSizes[static_cast<std::size_t>(surname)];
        std::string last = "B";
        for (int d = 0, code = surname; d < 3; ++d, code /= 6) {
            last.insert(1, std::string(1, 'A') + consonants[code % 6]);
        }
        if (i % 2 == 1 && person % 3 == 0) {
            last += "E"; // spelled otherwise, same code
        }
        const int day = person % 1500;
        std::string dob = "19" + std::to_string(30 + day % 60) + "0" + std::to_string(1 + day % 9) + "1" +
                          std::to_string(day % 10);
        if (i % 17 == 0) {
            dob = "99999999";
        } else if (i % 13 == 0) {
            dob[7] = static_cast<char>('0' + (dob[7] - '0' + 1) % 10);
        }
        const int name = i % 2 == 1 && person % 5 == 0 ? person + 1 : person;
        text += "P" + std::to_string(i) + "," + last + "," + first[name % 7] + "," + dob + "\n";
    }
    return text;
}

// Scoring spread over threads gives the report, the log and the sink calls of a walk on one thread, every
// call made on the calling thread: a full round and a partly filled one, blocks across slices and rounds;
// from 4 threads on, the scoring's record tests are shared out among the threads of both kinds of index.
TEST_F(DedupRunTest, ThreadsGiveTheReportLogAndSinkCallsOfOneThread) {
    constexpr int kRecords = 10000;
    std::vector<int> blockSizes;
    files.Write("people.csv", ManyPeople(kRecords, blockSizes));
    // With two threads a round is 2 x 32 slices of 128 records: the block holding position 8192 crosses
    // rounds, block 0 five slices, and a block starts where a slice does.
    std::vector<int> ends;
    for (int size = 0; const int count : blockSizes) {
        ends.push_back(size += count);
    }
    ASSERT_EQ(std::count(ends.begin(), ends.end(), 8192), 0);
    ASSERT_GT(ends[0], 4 * 128);
    ASSERT_TRUE(std::any_of(ends.begin(), ends.end() - 1, [](int end) { return end % 128 == 0; }));

    const char* saved = std::getenv("VELTRO_THREADS");
    const std::string before = saved ? saved : "";
    std::vector<std::vector<std::string>> traces, logs;
    std::vector<std::string> reports;
    for (const char* threads : {"1", "2", "3", "8"}) {
        setenv("VELTRO_THREADS", threads, 1);
        ResetSettingsForTesting();
        Log().ReopenForTesting(files.Path("log.txt"));
        sink.calls.clear();
        const auto caller = std::this_thread::get_id();
        bool elsewhere = false;
        sink.onCall = [&](const RecordingSink::Call&) { elsewhere |= std::this_thread::get_id() != caller; };
        EXPECT_EQ(Run(), (std::vector<int>{108, 103, 107, 0})) << threads;
        EXPECT_FALSE(elsewhere) << threads;
        traces.push_back(sink.Trace());
        reports.push_back(testing::ReadBytes(config.reportName));
        std::vector<std::string> lines = files.LogLines();
        std::erase_if(lines, [](const std::string& line) { return line.find("time") != std::string::npos; });
        logs.push_back(lines);
    }
    if (saved) {
        setenv("VELTRO_THREADS", before.c_str(), 1);
    } else {
        unsetenv("VELTRO_THREADS");
    }
    sink.onCall = nullptr;

    EXPECT_EQ(sink.Events(3).size(), 2u * kRecords); // reading, then walking
    EXPECT_GT(reports[0].size(), 100'000u);
    // Compared whole but not printed: a difference of texts this long is no use to read.
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_TRUE(reports[i] == reports[0]) << i;
        EXPECT_TRUE(traces[i] == traces[0]) << i;
        EXPECT_EQ(logs[i], logs[0]) << i;
    }
}

// The people of the delimited file as the Patients table.
constexpr const char* kPatients = R"(
create table Patients (ID text, LAST text, FIRST text, DOB text);
insert into Patients values ('P01', 'SMITH', 'JOHN', '19600101'), ('P02', 'SMITH', 'JON', '19600101'),
  ('P03', 'SMYTH', 'JOHN', '19600101'), ('P04', 'JONES', 'MARY', '19700202'), ('P05', 'JONES', 'MARY', '19700202'),
  ('P06', 'MARY', 'JONES', '19700202'), ('P07', 'BROWN', 'ALICE', '19800303'),
  ('P08', 'BROWNE', 'ALICE', '99999999'), ('P09', 'GREEN', 'PAUL', '19900404'), ('P10', 'WHITE', 'PAUL', '19900404');
create view FailingFrom6 as select ID, case when rowid >= 6 then abs(-9223372036854775808) else LAST end as LAST,
  FIRST, DOB from Patients;
)";

class DedupDatabaseRunTest : public DedupRunTest {
protected:
    DedupDatabaseRunTest() {
        testing::TestDatabase::Get().Create(kPatients);
        config.file1.dataSourceType = 4;
        testing::DatabaseSpec database;
        database.dataSource = testing::TestDatabase::kDataSource;
        database.userId = "registrar";
        database.password = "pw";
        config.database = database;
        // The widths the width scan finds in the delimited file.
        config.link[0].field.len = 6;
        config.link[1].field.len = 5;
        config.link[2].field.len = 8;
        config.ids[0].len = 3;
    }
    // The report from its parameter table on, which holds no source name.
    std::string ReportBody() const {
        const std::string report = testing::ReadBytes(config.reportName);
        const auto at = report.find("Matching Parameters");
        return at == std::string::npos ? "" : report.substr(at);
    }
};

TEST_F(DedupDatabaseRunTest, DatabaseGivesTheSamePairsAsTheDelimitedFile) {
    EXPECT_EQ(Run(), (std::vector<int>{101, 102, 107, 0}));
    const std::string golden = testing::GoldenReport("dedup_run_small.txt", "");
    EXPECT_EQ(ReportBody(), golden.substr(golden.find("Matching Parameters")));
    EXPECT_EQ(Settings().rows, 10);
}

// A read that fails at row 6 of 10, in the data query (the driver runs it whole) or in the fetch of that row
// (it steps through the result), fails the run with 2: no report, the last one kept.
TEST_F(DedupDatabaseRunTest, AReadThatFailsMidwayStopsWithoutAReport) {
    ASSERT_EQ(Run().back(), 0);
    const std::string kept = testing::ReadBytes(config.reportName);
    const char* stepping = testing::TestDatabase::Get().SteppingDataSource();
    config.database->tableName = "FailingFrom6";
    for (const char* dataSource : {testing::TestDatabase::kDataSource, stepping}) {
        SCOPED_TRACE(dataSource);
        config.database->dataSource = dataSource;
        sink.calls.clear();
        EXPECT_EQ(Run(),
                  dataSource == stepping ? (std::vector<int>{101, 102, 2}) : (std::vector<int>{101, 2}));
        EXPECT_EQ(testing::ReadBytes(config.reportName), kept);
    }
}

TEST_F(DedupDatabaseRunTest, EmptyTableAndFailedConnectionStopWithoutAReport) {
    testing::TestDatabase::Get().Create("create table Patients (ID text, LAST text, FIRST text, DOB text);");
    EXPECT_EQ(Run(), (std::vector<int>{101, 1, 1}));
    config.database->dataSource = "NoSuchSource";
    sink.calls.clear();
    EXPECT_EQ(Run(), (std::vector<int>{101, -1}));
    EXPECT_FALSE(ReportWritten());
    EXPECT_TRUE(Log().IsOpen());
}

} // namespace
} // namespace corvane
