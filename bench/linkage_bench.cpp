// A whole two-file linkage (the run behind SimulateCallback1) of two generated registry files, timed per
// phase from the run's own status events: counting and reading file 1, counting file 2 and building the
// indexes, scoring, and the reports. Blocked on the Soundex code of the surname and on the full birth date;
// linked on surname, first name, birth date, sex, SSN and zip. The files come from veltro_datagen (beside
// this program), written once into a temporary folder; VELTRO_LINK_RECORDS sets the records of each file
// (default 100,000).
#include "engine/interface/sink.h"
#include "engine/phonetic/soundex.h"
#include "engine/run/run_routines.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"

#include "bench/timing_sink.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace corvane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::uint32_t Records() {
    const char* text = std::getenv("VELTRO_LINK_RECORDS");
    return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : 100'000;
}

fs::path DataDir() {
    return fs::temp_directory_path() / ("veltro_linkage_bench_" + std::to_string(Records()));
}

// Writes the two files with the generator next to this program, unless an earlier run did.
bool GenerateFiles() {
    const fs::path dir = DataDir();
    if (fs::exists(dir / "file2.csv")) {
        return true;
    }
    fs::create_directories(dir);
    const fs::path generator = fs::read_symlink("/proc/self/exe").parent_path() / "veltro_datagen";
    const std::string n = std::to_string(Records());
    const std::string command = generator.string() + " link --seed 7 --quiet --header --records " + n +
                                " --file1 " + (dir / "file1.csv").string() + " --file2 " +
                                (dir / "file2.csv").string();
    return std::system(command.c_str()) == 0;
}

using veltro::bench::TimingSink;

void Field(EngineSettings& s, int f, const char* name, int column, int len, int role) {
    s.fields[f].name = name;
    s.fields[f].name0 = name;
    s.fields[f].seqNum = column;
    s.fields[f].seqNum0 = column;
    s.fields[f].len = len;
    s.fields[f].len0 = len;
    s.fields[f].role = role;
}

void Link(EngineSettings& s, int k, int method, double m, double u) {
    s.matchParams[k].method = static_cast<std::int16_t>(method);
    s.matchParams[k].m = m;
    s.matchParams[k].u = u;
}

void Configure() {
    ResetSettingsForTesting();
    EngineSettings& s = Settings();
    const fs::path dir = DataDir();
    s.numBlockingOnlyFields = 1;
    s.numLinkFields = 6;
    s.numIdFields = 1;
    s.numIdFields0 = 1;
    Field(s, 0, "soundex on LASTNAME", 2, 4, 0);
    s.fields[0].phoneticType = kPhoneticSoundex;
    s.fields[0].blocking = 1;
    Field(s, 1, "LASTNAME", 2, 20, kRoleLastName);
    Field(s, 2, "FIRSTNAME", 3, 15, kRoleFirstName);
    Field(s, 3, "BIRTHDATE", 6, 8, kRoleBirthDate);
    s.fields[3].blocking = 1;
    Field(s, 4, "SEX", 5, 1, 0);
    Field(s, 5, "SSN", 8, 9, kRoleSsn);
    Field(s, 6, "ZIP", 11, 5, 0);
    Field(s, 7, "ID", 1, 10, 0);
    Link(s, 0, kMethodLastName, 0.95, 0.01);
    Link(s, 1, kMethodFirstName, 0.9, 0.02);
    Link(s, 2, kMethodDate, 0.97, 0.001);
    Link(s, 3, kMethodExact, 0.98, 0.5);
    Link(s, 4, kMethodSsn, 0.98, 0.0001);
    Link(s, 5, kMethodZipCode, 0.9, 0.05);
    s.cutoff = 1.0;
    s.lowCutoff = 0.0;
    s.nameFreqSource = 0;
    s.dataSourceType = 3;
    s.dataSourceType0 = 3;
    s.startRow = 2;
    s.startRow0 = 2;
    delimiter = ',';
    delimiter0 = ',';
    s.fileName = (dir / "file1.csv").string();
    s.fileName0 = (dir / "file2.csv").string();
    s.appPath = dir.string();
    s.configFile = (dir / "bench.cfg").string();
    s.reportName = (dir / "report.txt").string();
    s.nonmatchReportName = (dir / "nonmatch.txt").string();
}

// The candidate pairs the scorer evaluates: for each file-2 record, the file-1 records of its Soundex block
// and of its birth-date block (when it has a birth date).
std::uint64_t CandidatePairs() {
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
            cells.resize(14);
            char code[5];
            each(std::string(Soundex(cells[1], code)), cells[5]);
        }
    };
    std::unordered_map<std::string, std::uint64_t> soundex, birth;
    keys(DataDir() / "file1.csv", [&](const std::string& s, const std::string& b) {
        ++soundex[s];
        ++birth[b];
    });
    std::uint64_t total = 0;
    keys(DataDir() / "file2.csv", [&](const std::string& s, const std::string& b) {
        total += soundex.count(s) ? soundex[s] : 0;
        if (!b.empty() && birth.count(b)) {
            total += birth[b];
        }
    });
    return total;
}

void BM_LinkageRun(benchmark::State& state) {
    if (!GenerateFiles()) {
        state.SkipWithError("veltro_datagen failed");
        return;
    }
    const std::uint64_t candidates = CandidatePairs();
    Log().ReopenForTesting((DataDir() / "log.txt").string());
    TimingSink sink;
    for (auto _ : state) {
        sink.codes.clear();
        Configure();
        Log().ReopenForTesting((DataDir() / "log.txt").string());
        RunLinkage(Sink(&sink));
    }
    const double records = Records();
    const double read = sink.Between(108, 109);
    const double scoring = sink.Between(107, 111);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["read_file1_s"] = read;
    state.counters["file1_records_per_s"] = records / read;
    state.counters["index_and_u_s"] = sink.Between(109, 107);
    state.counters["candidate_pairs"] = static_cast<double>(candidates);
    state.counters["scoring_s"] = scoring;
    state.counters["pairs_scored_per_s"] = static_cast<double>(candidates) / scoring;
    state.counters["report_s"] = sink.Between(111, 0);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["last_code"] = sink.codes.empty() ? -99 : sink.codes.back().first;
}
BENCHMARK(BM_LinkageRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
