#pragma once

#include "engine/estimate/pattern_table.h"
#include "engine/interface/callback_server.h"
#include "engine/run/run_steps.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"
#include "tests/engine/report/report_fixture.h"
#include "tests/engine/support/engine_config.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The small two-file configuration that the linkage run tests share, and a way to run one routine on it.
namespace corvane::testing {

inline const char* const kTwoFile1 = "1,SMITH,JOHN,19500101,111223333\n"
                                     "2,JONES,MARY,19601212,222334444\n"
                                     "3,BROWN,ROBERT,19700303,333445555\n"
                                     "4,SMITH,JANE,19800404,\n";
inline const char* const kTwoFile2 = "a,SMITH,JOHN,19500101,111223333\n"
                                     "b,JONES,MARIE,19601212,222334444\n"
                                     "c,WHITE,SUE,19990909,999887777\n"
                                     "d,BROWN,ROBERT,19700330,\n";

// A linking field at `column` of a delimited file, or at `pos` for `len` characters of a fixed-width one.
inline LinkFieldSpec LinkAt(const char* name, int column, int role, int method, double m, double u,
                            int pos = 0, int len = 0) {
    LinkFieldSpec l;
    l.field.name = name;
    l.field.pos = pos;
    l.field.len = len;
    l.field.seqNum = column;
    l.field.seqNum0 = column;
    l.field.role = role;
    l.method = method;
    l.m = m;
    l.u = u;
    return l;
}

// Last name (blocking), first name, birth date and SSN from comma-delimited files of no header written into
// `files`, one ID field named `id` in file 1 and `id0` in file 2, cutoff 1 per field, the reports in `files`.
inline EngineConfig SmallTwoFileConfig(const ScratchFiles& files, const std::string& file1,
                                       const std::string& file2, const char* id0) {
    EngineConfig c;
    c.link.push_back(LinkAt("last", 2, kRoleLastName, kMethodLastName, 0.95, 0.01));
    c.link[0].field.blocking = true;
    c.link.push_back(LinkAt("first", 3, kRoleFirstName, kMethodFirstName, 0.9, 0.02));
    c.link.push_back(LinkAt("birthdate", 4, kRoleBirthDate, kMethodDate, 0.99, 0.001));
    c.link.push_back(LinkAt("ssn", 5, kRoleSsn, kMethodSsn, 0.98, 0.0001));
    c.ids.push_back({.name = "id", .name0 = id0, .seqNum = 1, .seqNum0 = 1});
    c.cutoffPerField = 1.0;
    c.file1.path = files.Write("file1.csv", file1);
    c.file2.path = files.Write("file2.csv", file2);
    c.appPath = files.Path("app");
    std::filesystem::create_directories(files.Path("app"));
    c.configFile = files.Path("test.cfg");
    c.reportName = files.Path("report.txt");
    c.nonmatchReportName = files.Path("nonmatch.txt");
    return c;
}

// The linking fields of the sample registry files (last name and birth date blocking, first name, SSN, ZIP)
// and their ID field, with the files' columns, starts and lengths; delimited files with a header line.
inline void UseSampleFiles(EngineConfig& c, const char* id0) {
    const std::string data = VELTRO_SAMPLE_DIR "/Data/";
    c.link.clear();
    c.ids.clear();
    c.link.push_back(LinkAt("LASTNAME", 2, kRoleLastName, kMethodLastName, 0.95, 0.01, 11, 20));
    c.link.back().field.blocking = true;
    c.link.push_back(LinkAt("FIRSTNAME", 3, kRoleFirstName, kMethodFirstName, 0.9, 0.01, 31, 15));
    c.link.push_back(LinkAt("BIRTHDATE", 6, kRoleBirthDate, kMethodDate, 0.97, 0.001, 62, 8));
    c.link.back().field.blocking = true;
    c.link.push_back(LinkAt("SSN", 8, kRoleSsn, kMethodSsn, 0.98, 0.0001, 78, 9));
    c.link.push_back(LinkAt("ZIP", 11, 0, kMethodZipCode, 0.9, 0.05, 137, 5));
    c.ids.push_back({.name = "ID", .name0 = id0, .seqNum = 1, .seqNum0 = 1, .pos = 1, .len = 10});
    c.cutoffPerField = 0.5;
    c.file1.path = data + "link_file1.csv";
    c.file1.startRow = 2;
    c.file2.path = data + "link_file2.csv";
    c.file2.startRow = 2;
}

// A report from its "Match Report" heading on, blanks left out: what two runs over files of the same data in
// other formats share (the column widths follow the field widths, which differ between the formats).
inline std::string MatchSectionOf(const std::string& report) {
    const auto at = report.find("Match Report");
    std::string out = at == std::string::npos ? std::string() : report.substr(at);
    std::erase(out, ' ');
    return out;
}

// Hands `c` over to a new engine object advised with `sink`, lets `adjust` change the settings, and calls
// `routine` (one of the SimulateCallback methods) on it.
inline void RunRoutine(ICallbackEntry* sink, const EngineConfig& c, void (*adjust)(EngineSettings&),
                       HRESULT (ICallbackServer::*routine)(INT)) {
    IUnknown* unknown = CallbackServer::Create(nullptr);
    void* out = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_ICallbackServer, &out), S_OK);
    unknown->Release();
    auto* server = static_cast<ICallbackServer*>(out);
    server->KepAdvise(sink);
    HandOver(server, c);
    if (adjust) {
        adjust(Settings());
    }
    EXPECT_EQ((server->*routine)(0), S_OK);
    server->Release();
}

// The golden file tests/fixtures/engine/<name> with its {FILE1}, {FILE2} and {CONFIG} marks replaced by the
// paths of `c`, which differ from run to run.
inline std::string GoldenWithPaths(const char* name, const EngineConfig& c) {
    std::string golden = ReadBytes(std::string(VELTRO_FIXTURES_DIR) + "/engine/" + name);
    for (const auto& [mark, path] :
         {std::pair{"{FILE1}", c.file1.path}, {"{FILE2}", c.file2.path}, {"{CONFIG}", c.configFile}}) {
        for (auto at = golden.find(mark); at != std::string::npos; at = golden.find(mark)) {
            golden.replace(at, std::string(mark).size(), path);
        }
    }
    return golden;
}

// A fixture for whole runs: fresh settings and the fixed report clock; every test limit undone afterwards.
class RunTest : public ::testing::Test {
protected:
    RunTest() {
        ResetSettingsForTesting();
        SetRunReportClockForTesting(FixedReportTime);
    }
    ~RunTest() override {
        SetRunReportClockForTesting(nullptr);
        SetStoreAllocationLimitForTesting(0);
        PatternTable::SetAllocationLimitForTesting(0);
    }
};

} // namespace corvane::testing
