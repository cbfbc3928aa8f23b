// The whole deduplication run on generated registry files of 100,000 and 1,000,000 records with 10% repeated
// persons, blocked on the Soundex of the surname and on the birth date, EM included: time per phase, pairs
// scored per second and peak memory of the run. The files are generated (seeded) on first use.
#include "bench/tools/data_generator.h"
#include "engine/interface/corvane_interfaces.h"
#include "engine/phonetic/soundex.h"
#include "engine/run/run_routines.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "platform/text/line_reader.h"

#include "bench/timing_sink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() / "veltro_dedup_bench";
}

std::string DataFile(std::uint32_t records) {
    const auto path = Folder() / ("dedup_" + std::to_string(records) + ".csv");
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(Folder());
        veltro::datagen::Options o;
        o.command = veltro::datagen::Command::Dedup;
        o.seed = 7;
        o.records = records;
        o.dupShare = 0.1;
        o.file = path.string();
        o.quiet = true;
        veltro::datagen::GenerationResult result;
        std::string error;
        if (!veltro::datagen::GenerateDedup(o, result, error) ||
            !veltro::datagen::WriteNameTables(Folder().string(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
    }
    return path.string();
}

// The generator's columns: ID 1, LASTNAME 2, FIRSTNAME 3, MIDDLENAME 4, SEX 5, BIRTHDATE 6, SSN 8, ZIP 11.
void Configure(const std::string& file) {
    ResetSettingsForTesting();
    EngineSettings& s = Settings();
    s.deduplicating = 1;
    s.dataSourceType = 3;
    delimiter = ',';
    s.startRow = 1;
    s.fileName = file;
    s.appPath = Folder().string();
    s.reportName = (Folder() / "DedupReport.txt").string();
    s.configFile = "bench.cfg";
    s.compMprob = 1;
    // VELTRO_BENCH_LOW_CUTOFF and VELTRO_BENCH_CUTOFF set the screening and the keeping cutoff per linking
    // field (0 and 1 unless set), so the rates and outputs can be read at other cutoffs too.
    const char* low = std::getenv("VELTRO_BENCH_LOW_CUTOFF");
    const char* cutoff = std::getenv("VELTRO_BENCH_CUTOFF");
    s.lowCutoff = low ? std::strtod(low, nullptr) : 0.0;
    s.cutoff = cutoff ? std::strtod(cutoff, nullptr) : 1.0;
    s.numBlockingOnlyFields = 1;
    s.fields[0] = {0, 1, kPhoneticSoundex, 0, 0, 4, 0, 0, 2, 0, 0, 0, "soundex on LASTNAME", ""};
    s.phoneticFields[0] = 0;
    struct Link {
        const char* name;
        int column;
        int role;
        std::int16_t method;
        bool blocking;
    };
    const Link links[] = {{"LASTNAME", 2, kRoleLastName, kMethodLastName, false},
                          {"FIRSTNAME", 3, kRoleFirstName, kMethodFirstName, false},
                          {"MIDDLENAME", 4, kRoleMiddleName, kMethodMiddleName, false},
                          {"SEX", 5, kRoleNone, kMethodExact, false},
                          {"BIRTHDATE", 6, kRoleBirthDate, kMethodDate, true},
                          {"SSN", 8, kRoleSsn, kMethodSsn, false},
                          {"ZIP", 11, kRoleNone, kMethodZipCode, false}};
    s.numLinkFields = static_cast<int>(std::size(links));
    for (int k = 0; k < s.numLinkFields; ++k) {
        FieldDesc& f = s.fields[1 + k];
        f.name = links[k].name;
        f.seqNum = links[k].column;
        f.role = links[k].role;
        f.blocking = links[k].blocking ? 1 : 0;
        s.matchParams[k].m = 0.9;
        s.matchParams[k].u = 0.01;
        s.matchParams[k].method = links[k].method;
    }
    s.numIdFields = 1;
    s.fields[1 + s.numLinkFields].name = "ID";
    s.fields[1 + s.numLinkFields].seqNum = 1;
}

// The candidate pairs the scorer visits: the pairs within each Soundex block and each birth-date block.
double CandidatePairs(const std::string& file) {
    std::unordered_map<std::string, std::int64_t> soundex, birth;
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    reader.Open(file);
    std::string_view line;
    while (reader.ReadLine(line)) {
        std::vector<std::string_view> cols;
        for (std::size_t start = 0;;) {
            const auto stop = line.find(',', start);
            cols.push_back(line.substr(start, stop == std::string_view::npos ? line.npos : stop - start));
            if (stop == std::string_view::npos) {
                break;
            }
            start = stop + 1;
        }
        char code[8] = {};
        ++soundex[Soundex(cols[1], code)];
        if (!cols[5].empty()) {
            ++birth[std::string(cols[5])];
        }
    }
    double pairs = 0;
    for (const auto* blocks : {&soundex, &birth}) {
        for (const auto& [key, c] : *blocks) {
            pairs += static_cast<double>(c) * static_cast<double>(c - 1) / 2;
        }
    }
    return pairs;
}

// The duration the log gives after `label`, or 0.
double LoggedSeconds(const std::string& log, const std::string& label) {
    const auto at = log.rfind(label); // the last of lines of the same label
    return at == std::string::npos ? 0.0 : std::stod(log.substr(at + label.size()));
}

void BM_DedupRun(benchmark::State& state) {
    const auto records = static_cast<std::uint32_t>(state.range(0));
    const std::string file = DataFile(records);
    const double candidates = CandidatePairs(file);
    const std::string logPath = (Folder() / "log.txt").string();
    for (auto _ : state) {
        Configure(file);
        Log().ReopenForTesting(logPath);
        veltro::bench::TimingSink sink;
        // What the process holds before the run counts in the peak; what it holds after, not freed.
        state.counters["rss_start_MiB"] = veltro::bench::ResidentMemoryMiB();
        veltro::bench::ResetPeakMemory();
        const auto start = Clock::now();
        RunDeduplication(Sink(&sink));
        const auto end = Clock::now();
        state.counters["rss_after_MiB"] = veltro::bench::ResidentMemoryMiB();
        const auto seconds = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double>(b - a).count();
        };
        std::ifstream in(logPath);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const double read = LoggedSeconds(log, "time of reading data file=");
        const double scoring = LoggedSeconds(log, "time of the process of getting duplicate records=");
        state.counters["count_s"] = seconds(start, sink.At(103));
        state.counters["read_s"] = read;
        state.counters["index_em_u_s"] = seconds(sink.At(103), sink.At(107)) - read;
        state.counters["score_s"] = scoring;
        state.counters["report_s"] = seconds(sink.At(107), end) - scoring;
        state.counters["total_s"] = seconds(start, end);
        state.counters["candidate_pairs"] = candidates;
        state.counters["pairs_per_s"] = candidates / scoring;
        const double peak = veltro::bench::PeakMemoryMiB();
        state.counters["peak_MiB"] = peak;
        state.counters["bytes_per_record"] = peak * 1024 * 1024 / records;
        state.counters["records_per_s"] = records / read;
        state.counters["finished"] = sink.codes.empty() ? -1 : sink.codes.back().first;
        state.SetIterationTime(seconds(start, end));
    }
}
BENCHMARK(BM_DedupRun)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
