// Writing the reports of 100,000 kept pairs: the Linkage Report (with its second reading of a 100,000-line
// file 2), the complete non-match report and the deduplication report. Scores come from a few hundred
// values, so the pair order and the Set IDs meet many ties and shared records, as real runs do.
#include "engine/report/dedup_report.h"
#include "engine/report/linkage_report.h"
#include "engine/report/nonmatch_report.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace corvane;

// The number of records in the store and of lines in file 2; linkPairs only comes close to kPairs,
// while dedupPairs holds exactly that many.
constexpr std::uint32_t kRecords = 100'000;
constexpr std::uint32_t kPairs = 100'000;
constexpr std::uint32_t kFields = 6; // Soundex, last, first, birth date, SSN, ID

std::string Folder() {
    return (std::filesystem::temp_directory_path() / "veltro_report_bench").string();
}

// Joins three of ten parts, such as son, ar and mi to Sonarmi. That allows at most 1,000 different
// names, so 100,000 records share many of them, and at 6 to 9 characters they fit both name
// fields.
std::string Name(std::mt19937& rng) {
    static const char* const kParts[] = {"son", "ar", "mi", "ll", "er", "jo", "ne", "ch", "ri", "st"};
    std::string s;
    for (int i = 0; i < 3; ++i) {
        s += kParts[rng() % 10];
    }
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Building this also fills the global Settings(), which the benchmarks and the writers' field
// layout depend on, so it has to exist before a report is written.
struct Setup {
    std::unique_ptr<RecordStore> store1;
    PairList linkPairs; // ascending file2Record, as the scorer appends them
    PairList dedupPairs;

    Setup() {
        std::filesystem::create_directories(Folder());
        Log().ReopenForTesting(Folder() + "/log.txt");
        EngineSettings& s = Settings();
        // The counts add up to kFields and follow the order of the field array: field 0 is for
        // blocking, 1 to 4 for linking and 5 for identification.
        s.numBlockingOnlyFields = 1;
        s.numLinkFields = 4;
        s.numIdFields = 1;
        s.numIdFields0 = 1;
        const char* names[kFields] = {"soundex on last", "last", "first", "birthdate", "ssn", "id"};
        const int lens[kFields] = {4, 20, 15, 8, 9, 10};
        const int roles[kFields] = {0, kRoleLastName, kRoleFirstName, kRoleBirthDate, kRoleSsn, 0};
        for (std::uint32_t f = 0; f < kFields; ++f) {
            FieldDesc& d = s.fields[f];
            d.name = d.name0 = names[f];
            d.len = d.len0 = lens[f];
            d.role = roles[f];
            // Columns of file 2 count from 1. Fields 0 and 1 both point at column 1, the last
            // name, and the others follow in the order in which the lines are written below: first
            // name 2, birth date 3, SSN 4, id 5.
            d.seqNum = d.seqNum0 = f == 0 ? 1 : static_cast<int>(f);
        }
        s.fields[0].phoneticType = kPhoneticSoundex;
        s.fields[0].blocking = 1;
        // Only file 2 needs a date conversion, since store1 is given its dates as YYYYMMDD
        // directly.
        s.fields[3].dateFormat = s.fields[3].dateFormat0 = 1;
        for (int k = 0; k < 4; ++k) {
            s.matchParams[k].m = 0.95;
            s.matchParams[k].u = 0.01;
            s.matchParams[k].method = static_cast<std::int16_t>(k + 2);
        }
        s.cutoff = 1.0;
        s.rows = static_cast<std::int32_t>(kRecords);
        s.rows0 = static_cast<std::int32_t>(kRecords);
        s.dataSourceType0 = 3;
        delimiter0 = ',';
        s.fileName0 = Folder() + "/file2.txt";
        s.reportName = Folder() + "/LinkageReport.txt";
        s.nonmatchReportName = Folder() + "/LinkageReport_Nonmatch.txt";

        std::mt19937 rng(42);
        store1 = std::make_unique<RecordStore>(kRecords, kFields, s.fields, StoreSide::File1);
        // The stream is local to the constructor, so the file is flushed and closed before a
        // benchmark can read it.
        std::ofstream file2(s.fileName0, std::ios::binary);
        for (std::uint32_t r = 0; r < kRecords; ++r) {
            const std::string last = Name(rng);
            const std::string first = Name(rng);
            // Month 01 to 09 and day 10 to 27 keep the text at eight digits and the date valid.
            // 19450312 goes into the store as it is and into file 2 as 03121945.
            const std::string date = std::to_string(1930 + rng() % 70) + "0" + std::to_string(1 + rng() % 9) +
                                     std::to_string(10 + rng() % 18);
            const std::string ssn = std::to_string(100000000 + rng() % 800000000);
            const std::string id = std::to_string(r);
            // The Soundex field holds the same constant in each record; no code is computed from
            // the last name.
            const std::string values[kFields] = {"X000", last, first, date, ssn, id};
            for (std::uint32_t f = 0; f < kFields; ++f) {
                store1->StoreFieldValue(r, f, values[f]);
            }
            // File 2 holds MMDDYYYY.
            file2 << last << ',' << first << ',' << date.substr(4) << date.substr(0, 4) << ',' << ssn << ','
                  << id << "\r\n";
        }
        // Each file-2 record has 0, 1 or 2 pairs (about 100,000 in all), so a third of file 2 is unpaired.
        for (std::uint32_t r = 0; r < kRecords; ++r) {
            // The outer loop runs over file 2, which gives the ascending order linkPairs promises.
            // The scores are multiples of 0.25 from 0 to 99.75, only 400 values, so ties are
            // frequent.
            for (std::uint32_t n = rng() % 3; n > 0; --n) {
                linkPairs.push_back({r, static_cast<std::uint32_t>(rng() % kRecords), (rng() % 400) * 0.25});
            }
        }
        for (std::uint32_t k = 0; k < kPairs; ++k) {
            const auto a = static_cast<std::uint32_t>(rng() % (kRecords - 1));
            // The partner lies 1 to 20 records after a and never past the end. For a = 99,998 the
            // last modulus is 1, the offset 0 and the partner 99,999; a larger a would make that
            // modulus zero, hence the kRecords - 1 in the line above.
            const auto partner = a + 1 + static_cast<std::uint32_t>(rng() % 20) % (kRecords - 1 - a);
            dedupPairs.push_back({a, partner, (rng() % 400) * 0.25});
        }
    }
};

// The data is built on the first call, before that benchmark's timed loop, and shared by the later
// ones.
Setup& Data() {
    static Setup setup;
    return setup;
}

// Passed to the writers in place of a clock, so the time they are given is the same in each run.
std::tm FixedTime() {
    return std::tm{};
}

void BM_LinkageReport(benchmark::State& state) {
    Setup& d = Data();
    for (auto _ : state) {
        // Made anew in each iteration with one row per pair, so its construction and release are
        // part of the measured time.
        RecordStore store2(static_cast<std::uint32_t>(d.linkPairs.size()), kFields, Settings().fields,
                           StoreSide::File2);
        benchmark::DoNotOptimize(WriteLinkageReport(*d.store1, store2, d.linkPairs, Sink(), FixedTime));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.linkPairs.size()));
    state.counters["pairs"] = static_cast<double>(d.linkPairs.size());
}
BENCHMARK(BM_LinkageReport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CompleteNonmatchReport(benchmark::State& state) {
    Setup& d = Data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteCompleteNonmatchReport(d.linkPairs, Sink()));
    }
    // The rate is in file 2 records, not in pairs as for the other two reports.
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CompleteNonmatchReport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DedupReport(benchmark::State& state) {
    Setup& d = Data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteDedupReport(*d.store1, d.dedupPairs, FixedTime));
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_DedupReport)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
