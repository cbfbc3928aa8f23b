// The review's work on a range of 60,000 pairs: expanding a report with three fields, marking, sorting,
// the uncertain-only switch, Find and view files. Windows add their drawing of the visible rows on top.
#include "frontend/core/match_setting.h"
#include "frontend/review/review_state.h"
#include "frontend/review/value_marks.h"
#include "platform/text/program_paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// BM_StatusKey steps its row with a literal 59999, one less than this, so the two must change
// together.
constexpr int kPairs = 60000;

// The process id in the name keeps two runs at the same time from writing over each other's files.
// The static makes the folder on the first call only.
std::string Folder() {
    static const std::string folder = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("veltro_review_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return folder;
}

// Aligns to the right: "42" at width 8 gets six spaces in front. A string already as wide as `w`
// or wider comes back whole, never cut.
std::string Padded(const std::string& s, size_t w) {
    return std::string(s.size() < w ? w - s.size() : 0, ' ') + s;
}

// A report of kPairs pairs over 20,000 records of each file, and the two data files.
const std::string& Report() {
    // Built on the first call only. The streams close as the lambda returns, so all four files are
    // complete before a caller gets the path.
    static const std::string path = [] {
        const std::string dir = Folder();
        std::ofstream cfg(dir + "/run.cfg", std::ios::binary);
        cfg << "[Data Type]\r\nData Source Type=3\r\n[General]\r\nDeduplicating=No\r\n";
        std::ofstream f1(dir + "/f1.csv", std::ios::binary);
        std::ofstream f2(dir + "/f2.csv", std::ios::binary);
        for (int r = 0; r < 20000; ++r) {
            f1 << "P" << r << ",SMITH" << r % 977 << ",JOHN,19600101,CITY" << r % 31 << ",STREET " << r
               << "\n";
            f2 << "Q" << r << ",SMYTH" << r % 977 << ",JON,19600101,TOWN" << r % 29 << ",ROAD " << r << "\n";
        }
        const std::string report = dir + "/report.txt";
        std::ofstream out(report, std::ios::binary);
        // The third line of the report is the path of the configuration written above.
        out << "title\r\n\r\n" << dir << "/run.cfg\r\n\r\n";
        out << "Linkage ID\tSet ID\tRecord #\tid\tlast\tfirst\tbirth\t Class\t Score\r\n\r\n";
        for (int k = 0; k < kPairs; ++k) {
            const std::string id = Padded(std::to_string(k + 1), 10);
            // 7 and 13 share no factor with 20,000, so over 60,000 pairs each record of either
            // file comes up exactly three times, in a scattered order. For k = 3000 the records
            // are 1001 and 19001.
            const int rec1 = (k * 7) % 20000 + 1;
            const int rec2 = (k * 13) % 20000 + 1;
            char score[16];
            // Scores fall from 30.0 to 6.0 in report order. With one decimal kept, about 250
            // neighbouring pairs share each score, so a sort by score meets long runs of ties.
            std::snprintf(score, sizeof score, "%6.1f", 30.0 - k * 0.0004);
            // A pair is two lines under one linkage ID: the File 1 line leaves class and score
            // empty, the File 2 line carries both and is followed by a blank line.
            out << id << "\t     0\t" << Padded(std::to_string(rec1), 8)
                << "\tP\tSMITH\tJOHN\t19600101\t\t\r\n";
            out << id << "\t     0\t" << Padded(std::to_string(rec2), 8) << "\tQ\tSMYTH\tJON\t19600101\t"
                << "     5\t" << score << "\r\n\r\n";
        }
        return report;
    }();
    return path;
}

veltro::ExpansionRequest Request() {
    veltro::ExpansionRequest r;
    r.dataFile1 = Folder() + "/f1.csv";
    r.dataFile2 = Folder() + "/f2.csv";
    // The first entry is taken from both files, the second from File 1 only, the third from File 2
    // only. Each position list therefore has two items, one for each true flag of its file: 5 is
    // the CITY or TOWN field, 6 the STREET or ROAD field.
    r.entryNames = {"city;town", "street_File1", "road_File2"};
    r.entryForFile1 = {true, true, false};
    r.entryForFile2 = {true, false, true};
    r.entryPos1 = {5, 6};
    r.entryLen1 = {0, 0};
    r.entryPos2 = {5, 6};
    r.entryLen2 = {0, 0};
    return r;
}

// The review as the dialog's OK and the loader leave it.
void Open(veltro::ReviewState& review) {
    // The first call of Report() also writes the two data files that Request() only names, so it
    // has to come before the expansion.
    review.startReportOpening(Report());
    review.setWholeRange();
    review.computePages();
    veltro::ExpansionRequest r = Request();
    review.numCols = 8;
    review.getlinkID(Report(), r);
    review.expandReport(r);
    review.loadReport();
}

// One review shared by the benchmarks that call this, opened once by the comma expression. Marks
// and sorts made by one benchmark are still there for the next.
veltro::ReviewState& Loaded() {
    static veltro::ReviewState review;
    static const bool opened = (Open(review), true);
    (void)opened;
    return review;
}

void BM_ExpandAndLoad(benchmark::State& state) {
    // Writes the input files before the timed loop; each iteration then opens a fresh review.
    Report();
    for (auto _ : state) {
        veltro::ReviewState review;
        Open(review);
        benchmark::DoNotOptimize(review.pairLines.data());
    }
}
BENCHMARK(BM_ExpandAndLoad)->Unit(benchmark::kMillisecond);

void BM_StatusKey(benchmark::State& state) {
    veltro::ReviewState& review = Loaded();
    std::int32_t row = 1;
    for (auto _ : state) {
        review.markRow(row, 1);
        // Goes 1, 3, 5 up to 59999, then 2, 4 up to 60000, then on from 3, so the row stays within
        // 1 to 60000.
        row = row % 59999 + 2;
    }
}
BENCHMARK(BM_StatusKey);

void BM_SortScore(benchmark::State& state) {
    for (auto _ : state) {
        Loaded().sortColumn(1);
    }
}
BENCHMARK(BM_SortScore)->Unit(benchmark::kMillisecond);

void BM_SortText(benchmark::State& state) {
    for (auto _ : state) {
        Loaded().sortColumn(6);
    }
}
BENCHMARK(BM_SortText)->Unit(benchmark::kMillisecond);

// The statuses sorted are those BM_StatusKey left, if it ran earlier in the same process.
void BM_SortStatus(benchmark::State& state) {
    for (auto _ : state) {
        Loaded().sortColumn(0);
    }
}
BENCHMARK(BM_SortStatus)->Unit(benchmark::kMillisecond);

void BM_UncertainSwitch(benchmark::State& state) {
    for (auto _ : state) {
        // Both switches are timed as one iteration, which ends on the full display so that the
        // next starts from the same state.
        Loaded().displayPMatch();
        Loaded().displayAll();
    }
}
BENCHMARK(BM_UncertainSwitch)->Unit(benchmark::kMillisecond);

// Find of a value no line holds: every line of the review is compared. Typed as plain letters, and with an
// accent, which no ASCII value can equal.
void BM_FindNothing(benchmark::State& state) {
    veltro::ReviewState& review = Loaded();
    review.displayAll();
    // A search that skipped the column would also find nothing, only faster, so a known value must
    // be found first. In report order, pair 1 joins record 1 of each file, which hold CITY0 and
    // TOWN0.
    if (review.downfind("city;town", "town0", 1) != 1) {
        state.SkipWithError("the column is not searched");
        return;
    }
    // The stored values run from TOWN0 to TOWN28, so both typed texts share their first four
    // letters and differ at the fifth.
    const char* typed = state.range(0) == 0 ? "TOWNS" : "TOWNŸ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(review.downfind("city;town", typed, 1));
    }
}
BENCHMARK(BM_FindNothing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The marks of two matching fields over 60,000 pairs as the grid shows them (a drawn window holds 50): plain
// letters, compared as bytes (range 0); every value with a letter that File 1 holds in Latin-1 and File 2 in
// UTF-8, compared by the text shown (range 1). Half the pairs agree.
void BM_MarkPairs(benchmark::State& state) {
    veltro::MatchSetting s;
    s.datatype(3);
    s.NumofMatchFlds(2);
    s.MissingVals("99,99");
    s.MissingVals0("99,99");
    s.pmatchvals("W,J");
    const std::vector<std::string> names = {"Score",    "Class", "Linkage ID", "Set ID",
                                            "Record #", "last",  "first"};
    const veltro::MatchingFields fields(s, names, 7);
    const bool accents = state.range(0) == 1;
    std::vector<std::pair<std::string, std::string>> values;
    for (int k = 0; k < kPairs; ++k) {
        const std::string n = std::to_string(k % 977);
        // Odd pairs get an X on the second value: k = 978 gives FRANCOIS1 twice, k = 979 gives
        // FRANCOIS2 and FRANCOIS2X. With accents, even the agreeing pairs differ in their bytes.
        const std::string other = k % 2 == 0 ? "" : "X";
        values.emplace_back(accents ? "FRAN\xC7OIS" + n : "FRANCOIS" + n,
                            (accents ? "FRAN\xC3\x87OIS" + n : "FRANCOIS" + n) + other);
    }
    for (auto _ : state) {
        int marked = 0;
        for (const auto& [v1, v2] : values) {
            marked += fields.Mark("first;first", v1, v2, 0xC0FFFF, 0xC0C0FF).has_value() ? 1 : 0;
        }
        benchmark::DoNotOptimize(marked);
    }
    // The rate is pairs times iterations over the time, and kInvert turns it into seconds for one
    // pair: 6 ms an iteration would show as 100 ns.
    state.counters["secondsPerPair"] =
        benchmark::Counter(static_cast<double>(kPairs),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MarkPairs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveView(benchmark::State& state) {
    for (auto _ : state) {
        Loaded().saveView(Folder() + "/a.view");
    }
}
BENCHMARK(BM_SaveView)->Unit(benchmark::kMillisecond);

void BM_OpenView(benchmark::State& state) {
    // Saved before the loop so that only the opening is timed, and under its own name so that this
    // benchmark does not depend on BM_SaveView having run.
    Loaded().saveView(Folder() + "/b.view");
    for (auto _ : state) {
        veltro::ReviewState review;
        review.OpenView(Folder() + "/b.view");
        benchmark::DoNotOptimize(review.pairLines.data());
    }
}
BENCHMARK(BM_OpenView)->Unit(benchmark::kMillisecond);

} // namespace
