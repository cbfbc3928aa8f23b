// Whole two-file linkages of generated registry files, timed per phase from the run's own status and progress
// events: reading file 1, counting file 2 and building the indexes, EM, scoring and the reports. Blocked on
// the Soundex code of the surname and on the full birth date; linked on surname, first name, birth date,
// sex, SSN and zip, with m by EM. Cases (the second argument):
//   0  SimulateCallback1, both files delimited
//   1  SimulateCallback1, file 1 fixed width
//   2  SimulateCallback2 (every pair above the cutoff), both files delimited
//   3  SimulateCallback1 with a further blocking-only field empty in 20% of the records of both files
//   4  the quality configuration: blocked on the Soundex of the surname and on the birth year; linked on
//      last, first and middle name, birth date, SSN, sex and zip with the default m values, no EM; its
//      report is compared with the true pairs by bench/link_quality.py
//   5  case 0 with missing values on every linking field, accented ones among them (UTF-8 and Windows-1252)
// The files come from veltro_datagen (beside this program), written once into a temporary folder.
#include "engine/interface/sink.h"
#include "engine/phonetic/soundex.h"
#include "engine/run/run_routines.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"

#include "bench/timing_sink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace corvane;
namespace fs = std::filesystem;
using veltro::bench::TimingSink;

enum Case {
    kDelimited = 0,
    kFixedWidth = 1,
    kHighScoreSet = 2,
    kEmptyBlocking = 3,
    kQuality = 4,
    kMissingValues = 5
};

fs::path DataDir(std::uint32_t records) {
    return fs::temp_directory_path() / ("veltro_linkage_bench_" + std::to_string(records));
}

bool Generate(const std::string& arguments) {
    const fs::path generator = fs::read_symlink("/proc/self/exe").parent_path() / "veltro_datagen";
    return std::system((generator.string() + " " + arguments).c_str()) == 0;
}

// Appends two blocking-only columns: AREA (empty for a fifth of the records, else the first three zip
// digits) and BIRTHYEAR.
bool WriteWithArea(const fs::path& from, const fs::path& to) {
    std::ifstream in(from);
    std::ofstream out(to);
    std::string line;
    std::getline(in, line);
    out << line << ",AREA,BIRTHYEAR\n";
    for (std::uint64_t i = 0; std::getline(in, line); ++i) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');) {
            cells.push_back(cell);
        }
        cells.resize(14);
        out << line << "," << ((i * 2654435761u) % 5 == 0 ? std::string() : cells[10].substr(0, 3)) << ","
            << cells[5].substr(0, 4) << "\n";
    }
    return static_cast<bool>(out);
}

// Writes the files of `records` records each, unless an earlier run did.
bool GenerateFiles(std::uint32_t records) {
    const fs::path dir = DataDir(records);
    if (fs::exists(dir / "file2_area.csv")) {
        return true;
    }
    fs::create_directories(dir);
    const std::string common = "link --seed 7 --quiet --records " + std::to_string(records);
    return Generate(common + " --header --file1 " + (dir / "file1.csv").string() + " --file2 " +
                    (dir / "file2.csv").string() + " --pairs " + (dir / "truepairs.txt").string()) &&
           Generate(common + " --fixed --file1 " + (dir / "file1_fixed.txt").string() + " --layout " +
                    (dir / "layout.txt").string()) &&
           WriteWithArea(dir / "file1.csv", dir / "file1_area.csv") &&
           WriteWithArea(dir / "file2.csv", dir / "file2_area.csv");
}

// Fixed-width positions of the generator's columns, by column number.
constexpr int kStart[] = {0, 1, 11, 31, 46, 61, 62, 70, 78, 87, 117, 137, 142, 144, 152};

void Field(EngineSettings& s, int f, const char* name, int column, int len, int role) {
    s.fields[f].name = name;
    s.fields[f].name0 = name;
    s.fields[f].seqNum = column;
    s.fields[f].seqNum0 = column;
    s.fields[f].pos = kStart[column];
    s.fields[f].len = len;
    s.fields[f].len0 = len;
    s.fields[f].role = role;
}

void Link(EngineSettings& s, int k, int method, double m, double u) {
    s.matchParams[k].method = static_cast<std::int16_t>(method);
    s.matchParams[k].m = m;
    s.matchParams[k].u = u;
}

// The same missing values of linking field k for both files.
void Missing(EngineSettings& s, int k, std::initializer_list<const char*> values) {
    MatchFieldParams& p = s.matchParams[k];
    p.numMissing = p.numMissing0 = static_cast<std::int32_t>(values.size());
    int i = 0;
    for (const char* v : values) {
        p.missing[i] = p.missing0[i] = v;
        ++i;
    }
}

// The configuration of the quality check: the front end's default m for each method, u from the file.
void ConfigureQuality(EngineSettings& s) {
    s.numBlockingOnlyFields = 2;
    s.numLinkFields = 7;
    Field(s, 0, "soundex on LASTNAME", 2, 4, 0);
    s.fields[0].phoneticType = kPhoneticSoundex;
    s.fields[0].blocking = 1;
    s.phoneticFields[0] = 0;
    Field(s, 1, "BIRTHYEAR", 16, 4, 0);
    s.fields[1].blocking = 1;
    Field(s, 2, "LASTNAME", 2, 20, kRoleLastName);
    Field(s, 3, "FIRSTNAME", 3, 15, kRoleFirstName);
    Field(s, 4, "MIDDLENAME", 4, 15, kRoleMiddleName);
    Field(s, 5, "BIRTHDATE", 6, 8, kRoleBirthDate);
    Field(s, 6, "SSN", 8, 9, kRoleSsn);
    Field(s, 7, "SEX", 5, 1, 0);
    Field(s, 8, "ZIP", 11, 5, 0);
    Field(s, 9, "ID", 1, 10, 0);
    Link(s, 0, kMethodLastName, 0.97, 0.01);
    Link(s, 1, kMethodFirstName, 0.96, 0.01);
    Link(s, 2, kMethodMiddleName, 0.97, 0.01);
    Link(s, 3, kMethodDate, 0.96, 0.01);
    Link(s, 4, kMethodSsn, 0.98, 0.01);
    Link(s, 5, kMethodExact, 0.998, 0.01);
    Link(s, 6, kMethodZipCode, 0.95, 0.01);
    s.compMprob = 0;
    const char* cutoff = std::getenv("VELTRO_QUALITY_CUTOFF"); // the report's total cutoff
    s.cutoff = (cutoff ? std::strtod(cutoff, nullptr) : 10.0) / s.numLinkFields;
}

void Configure(std::uint32_t records, Case c) {
    ResetSettingsForTesting();
    EngineSettings& s = Settings();
    const fs::path dir = DataDir(records);
    if (c == kQuality) {
        ConfigureQuality(s);
    } else {
        const int b = c == kEmptyBlocking ? 2 : 1; // phonetic and blocking-only fields
        s.numBlockingOnlyFields = b;
        s.numLinkFields = 6;
        Field(s, 0, "soundex on LASTNAME", 2, 4, 0);
        s.fields[0].phoneticType = kPhoneticSoundex;
        s.fields[0].blocking = 1;
        s.phoneticFields[0] = 0;
        if (c == kEmptyBlocking) {
            Field(s, 1, "AREA", 15, 3, 0);
            s.fields[1].blocking = 1;
        }
        Field(s, b + 0, "LASTNAME", 2, 20, kRoleLastName);
        Field(s, b + 1, "FIRSTNAME", 3, 15, kRoleFirstName);
        Field(s, b + 2, "BIRTHDATE", 6, 8, kRoleBirthDate);
        s.fields[b + 2].blocking = 1;
        Field(s, b + 3, "SEX", 5, 1, 0);
        Field(s, b + 4, "SSN", 8, 9, kRoleSsn);
        Field(s, b + 5, "ZIP", 11, 5, 0);
        Field(s, b + 6, "ID", 1, 10, 0);
        Link(s, 0, kMethodLastName, 0.97, 0.01);
        Link(s, 1, kMethodFirstName, 0.96, 0.02);
        Link(s, 2, kMethodDate, 0.96, 0.001);
        Link(s, 3, kMethodExact, 0.998, 0.5);
        Link(s, 4, kMethodSsn, 0.98, 0.0001);
        Link(s, 5, kMethodZipCode, 0.95, 0.05);
        s.compMprob = 1;
        s.cutoff = 1.0;
        if (c == kMissingValues) {
            Missing(s, 0, {"UNKNOWN", "INCONN\xC3\x89"});
            Missing(s, 1, {"INCONN\xC9", "NONE"});
            Missing(s, 2, {"99999999"});
            Missing(s, 3, {"9"});
            Missing(s, 4, {"999999999", "000000000"});
            Missing(s, 5, {"99999"});
        }
    }
    // VELTRO_BENCH_LOW_CUTOFF sets the first-stage cutoff per linking field: a large value stops every pair
    // at the quick score, a very negative one sends every pair through the full score, so each rate can be
    // read.
    const char* low = std::getenv("VELTRO_BENCH_LOW_CUTOFF");
    s.lowCutoff = low ? std::strtod(low, nullptr) : 0.0;
    s.nameFreqSource = 0;
    s.dataSourceType = c == kFixedWidth ? 2 : 3;
    s.dataSourceType0 = 3;
    s.startRow = c == kFixedWidth ? 1 : 2;
    s.startRow0 = 2;
    delimiter = ',';
    delimiter0 = ',';
    const char* suffix = c == kEmptyBlocking || c == kQuality ? "_area.csv" : ".csv";
    s.fileName = (dir / (c == kFixedWidth ? "file1_fixed.txt" : std::string("file1") + suffix)).string();
    s.fileName0 = (dir / (std::string("file2") + suffix)).string();
    s.appPath = dir.string();
    s.configFile = (dir / "bench.cfg").string();
    s.reportName = (dir / "report.txt").string();
    s.nonmatchReportName = (dir / "nonmatch.txt").string();
}

// The candidate pairs the scorer evaluates: for each file-2 record, the file-1 records of its Soundex block,
// of its birth-date block (when it has a birth date) and, in the 20% case, of its area block (empty values
// forming one block); in the quality case, of its Soundex block and its birth-year block.
std::uint64_t CandidatePairs(std::uint32_t records, Case c) {
    const fs::path dir = DataDir(records);
    const auto keys = [](const fs::path& path, auto&& each) {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::stringstream ss(line);
            for (std::string cell; std::getline(ss, cell, ',');) {
                cells.push_back(cell);
            }
            cells.resize(16);
            char code[5];
            each(std::string(Soundex(cells[1], code)), cells[5], cells[14], cells[15]);
        }
    };
    std::unordered_map<std::string, std::uint64_t> soundex, birth, area;
    const bool year = c == kQuality; // blocked on the birth year in place of the birth date
    keys(dir / "file1_area.csv",
         [&](const std::string& s, const std::string& b, const std::string& a, const std::string& y) {
             ++soundex[s];
             ++birth[year ? y : b];
             ++area[a];
         });
    std::uint64_t total = 0;
    keys(dir / "file2_area.csv",
         [&](const std::string& s, const std::string& date, const std::string& a, const std::string& y) {
             total += soundex.count(s) ? soundex[s] : 0;
             const std::string& b = year ? y : date;
             if ((year || !b.empty()) && birth.count(b)) { // an empty blocking-only value is a block too
                 total += birth[b];
             }
             if (c == kEmptyBlocking && area.count(a)) {
                 total += area[a];
             }
         });
    return total;
}

void BM_LinkageRun(benchmark::State& state) {
    const auto records = static_cast<std::uint32_t>(state.range(0));
    const auto c = static_cast<Case>(state.range(1));
    if (!GenerateFiles(records)) {
        state.SkipWithError("veltro_datagen failed");
        return;
    }
    const fs::path dir = DataDir(records);
    TimingSink sink;
    sink.loopCode = 107; // the scoring phase: u values, then the file-2 records one by one
    for (auto _ : state) {
        sink.Clear();
        Configure(records, c);
        Log().ReopenForTesting((dir / "log.txt").string());
        // What the process holds before the run counts in the peak; what it holds after, not freed.
        state.counters["rss_start_MiB"] = veltro::bench::ResidentMemoryMiB();
        veltro::bench::ResetPeakMemory();
        const auto start = TimingSink::Clock::now();
        if (c == kHighScoreSet) {
            RunLinkageHighScore(Sink(&sink));
        } else {
            RunLinkage(Sink(&sink));
        }
        const auto end = TimingSink::Clock::now();
        state.counters["rss_after_MiB"] = veltro::bench::ResidentMemoryMiB();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.counters["total_s"] = std::chrono::duration<double>(end - start).count();
    }
    const double peak = veltro::bench::PeakMemoryMiB();
    const int reading = c == kFixedWidth ? 104 : 103;
    const double read = sink.Between(reading, 109);
    const double scoring = sink.Between(107, 111);
    const auto candidates = static_cast<double>(CandidatePairs(records, c));
    state.counters["count_file1_s"] = sink.Between(108, reading);
    state.counters["read_file1_s"] = read;
    state.counters["file1_records_per_s"] = records / read;
    const bool em = sink.At(106) != TimingSink::Clock::time_point{};
    state.counters["count2_index_s"] = sink.Between(109, em ? 106 : 107);
    state.counters["em_s"] = em ? sink.Between(106, 107) : 0;
    state.counters["candidate_pairs"] = candidates;
    state.counters["scoring_s"] = scoring;
    state.counters["pairs_scored_per_s"] = candidates / scoring;
    // Pairs per processor second of the scoring phase: with VELTRO_THREADS=1 the rate of one core, even on
    // a machine busy with other work. The loop figures leave out the phase's set-up (u values, the copies
    // in block order, the name weights): the rate at which pairs are scored.
    state.counters["pairs_per_cpu_s"] = candidates / sink.CpuBetween(107, 111);
    state.counters["loop_s"] = sink.LoopTo(111);
    state.counters["loop_pairs_per_s"] = candidates / sink.LoopTo(111);
    state.counters["loop_pairs_per_cpu_s"] = candidates / sink.LoopCpuTo(111);
    state.counters["report_s"] = sink.codes.empty() ? 0 : sink.Between(111, sink.codes.back().first);
    state.counters["peak_MiB"] = peak;
    state.counters["bytes_per_record"] = peak * 1024 * 1024 / (2.0 * records);
    state.counters["last_code"] = sink.codes.empty() ? -99 : sink.codes.back().first;
}

// Records per file, case. The 20% case at 10^6 would score about 4e10 pairs: its count is in the note.
BENCHMARK(BM_LinkageRun)
    ->Args({100'000, kDelimited})
    ->Args({100'000, kFixedWidth})
    ->Args({100'000, kHighScoreSet})
    ->Args({100'000, kEmptyBlocking})
    ->Args({100'000, kQuality})
    ->Args({100'000, kMissingValues})
    ->Args({1'000'000, kDelimited})
    ->Args({1'000'000, kFixedWidth})
    ->Args({1'000'000, kHighScoreSet})
    ->Args({1'000'000, kMissingValues})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
