#pragma once

#include "engine/settings/engine_settings.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace corvane::testing {

// The clock of every report under test: Fri Mar 04 09:05:07 2022.
inline std::tm FixedReportTime() {
    std::tm t{};
    t.tm_year = 122;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_wday = 5;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A golden report of tests/fixtures/engine with "{FILE2}" standing for the scratch path of file 2.
inline std::string GoldenReport(std::string_view name, const std::string& file2) {
    std::string text = ReadBytes(std::string(VELTRO_FIXTURES_DIR) + "/engine/" + std::string(name));
    const std::string mark = "{FILE2}";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + file2.size())) {
        text.replace(at, mark.size(), file2);
    }
    return text;
}

// The fields of the report tests: a Soundex blocking-only field, three linking fields (last name, first
// name, birth date held MMDDYYYY in both files), one ID field ("patid" in file 1, "id" in file 2).
class ReportTest : public ::testing::Test {
protected:
    ReportTest() {
        ResetSettingsForTesting();
        EngineSettings& s = Settings();
        s.numBlockingOnlyFields = 1;
        s.numLinkFields = 3;
        s.numIdFields = 1;
        s.numIdFields0 = 1;
        Field(0, "soundex on last", "soundex on last", 4, 4, 1, 0);
        s.fields[0].phoneticType = kPhoneticSoundex;
        s.fields[0].blocking = 1;
        Field(1, "last", "last", 10, 10, 1, kRoleLastName);
        s.fields[1].blocking = 1;
        Field(2, "first", "first", 8, 8, 2, kRoleFirstName);
        Field(3, "birthdate", "birthdate", 8, 8, 3, kRoleBirthDate);
        s.fields[3].dateFormat = 1;
        s.fields[3].dateFormat0 = 1;
        Field(4, "patid", "id", 5, 3, 4, 0);
        Params(0, 0.95, 0.01, kMethodLastName);
        Params(1, 0.9, 0.02, kMethodFirstName);
        Params(2, 0.99, 0.000001, kMethodDate);
        s.configFile = "/cfg/test.cfg";
        s.fileName = "/data/file1.txt";
        s.cutoff = 0.5;
        s.reportName = files.Path("LinkageReport.txt");
        s.nonmatchReportName = files.Path("LinkageReport_Nonmatch.txt");
        s.dataSourceType0 = 3;
        delimiter0 = ',';
    }
    ~ReportTest() override { ResetSettingsForTesting(); }

    static void Field(int f, const char* name, const char* name0, int len, int len0, int column, int role) {
        FieldDesc& d = Settings().fields[f];
        d.name = name;
        d.name0 = name0;
        d.len = len;
        d.len0 = len0;
        d.seqNum = column;
        d.seqNum0 = column;
        d.role = role;
    }
    static void Params(int k, double m, double u, int method) {
        MatchFieldParams& p = Settings().matchParams[k];
        p.m = m;
        p.u = u;
        p.method = static_cast<std::int16_t>(method);
    }

    ScratchFiles files;
};

} // namespace corvane::testing
