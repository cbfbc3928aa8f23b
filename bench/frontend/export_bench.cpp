// The review's exports over two generated files of 10^6 records and 300,000 selected pairs, and the Set
// IDs over 300,000 pairs. The counter "peak_rss_MB" is the process's peak memory after the run.
#include "bench/tools/data_generator.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/writers/dedup_files.h"
#include "frontend/writers/fixed_width_writer.h"
#include "frontend/writers/merged_writer.h"
#include "frontend/writers/review_results.h"
#include "frontend/writers/set_ids.h"
#include "frontend/writers/status_selection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using namespace veltro::exports;

// Times the merge, fixed-width, deduplication, non-match and set-ID exports on a review of 300,000
// pairs kept in memory. DataFiles supplies the record files, BenchReview serves as the review
// behind the ExportReview interface, and SetUp sets the global options. Each benchmark calls SetUp
// and gets its input paths, if it has any, before the timed loop, and ends with Report; the file
// exports pass their outcome through Check. They all share the one review from Review(), so its
// order and line texts carry over from one benchmark to the next.
constexpr std::uint32_t kRecords = 1'000'000;
constexpr std::int32_t kPairs = 300'000;

fs::path Folder() {
    return fs::temp_directory_path() / "veltro_export_bench";
}

// File 1 and File 2 of a generated linkage, delimited (",") or fixed width; made once and kept.
std::pair<std::string, std::string> DataFiles(bool fixedWidth) {
    const std::string kind = fixedWidth ? "fw" : "csv";
    const fs::path one = Folder() / ("file1_" + kind + ".txt"), two = Folder() / ("file2_" + kind + ".txt");
    // Both files come from one generator call, so both are made again if either is missing. Files
    // found on disk are taken as they are: after a change of seed or kRecords, the old ones must
    // be deleted first.
    if (!fs::exists(one) || !fs::exists(two)) {
        fs::create_directories(Folder());
        veltro::datagen::Options o;
        o.command = veltro::datagen::Command::Link;
        o.seed = 11;
        o.records = kRecords;
        o.records2 = kRecords;
        o.format.fixedWidth = fixedWidth;
        o.format.crlf = true;
        o.file1 = one.string();
        o.file2 = two.string();
        o.quiet = true;
        veltro::datagen::GenerationResult result;
        std::string error;
        if (!veltro::datagen::GenerateLink(o, result, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
    }
    return {one.string(), two.string()};
}

// A review held in memory, with sorts as quick as the review's own.
class BenchReview : public ExportReview {
public:
    // Each pair takes two tab-separated lines, 2 * i for the first record and 2 * i + 1 for the
    // second, with the pair number i + 1 in column 0 and the record number in column 2. Only the
    // second line carries a score, from 30.5 down to 11.5. The fixed seed gives the same pairs in
    // each run.
    BenchReview() {
        std::mt19937 rng(5);
        std::uniform_int_distribution<std::int32_t> record(1, static_cast<std::int32_t>(kRecords));
        for (std::int32_t i = 0; i < kPairs; ++i) {
            const std::string id = std::to_string(i + 1);
            // Every third pair is a true match; pairs of true matches share records now and then.
            const std::int16_t status = static_cast<std::int16_t>(i % 3 == 0 ? 1 : i % 3 == 1 ? 3 : 2);
            const std::int32_t a = record(rng), b = i % 7 == 0 ? a / 2 + 1 : record(rng);
            statuses_.push_back(status);
            lines_.push_back(id + "\t0\t" + std::to_string(a) + "\tSMITH\t\t");
            lines_.push_back(id + "\t0\t" + std::to_string(b) + "\tSMYTH\tA\t" + std::to_string(30 - i % 20) +
                             ".5");
        }
    }
    std::int32_t numPairs() const override { return kPairs; }
    std::int16_t numCols() const override { return 6; }
    std::int16_t pairStatus(std::int32_t pair) const override { return statuses_[static_cast<size_t>(pair)]; }
    const std::string& pairLine(std::int32_t line) const override {
        return lines_[static_cast<size_t>(line)];
    }
    void setPairLine(std::int32_t line, std::string text) override {
        lines_[static_cast<size_t>(line)] = std::move(text);
    }
    std::string colName(std::int16_t col) const override {
        static const char* names[] = {"Score", "Class", "Link ID", "Set ID", "Record #", "Name"};
        return names[col];
    }
    bool uncertainOnly() const override { return false; }
    void sortByKey(std::int16_t dir) override { Sort(0, dir, true); }
    void sortAndRedraw(std::int16_t dir) override { sortByKey(dir); }
    void sortPairs(std::int16_t key, std::int16_t dir) override { Sort(key, dir, false); }
    void sortColumn(std::int32_t) override { Sort(0, 1, false); }
    std::int16_t sortedCol() const override { return 1; }
    void setSortedCol(std::int16_t) override {}
    std::int16_t colSort(std::int32_t) const override { return 0; }
    void setColSort(std::int32_t, std::int16_t) override {}
    void markStatusSortedAscending() override {}
    void redrawVisible() override {}

private:
    // Sorts on the status or on the whole number in column key of the second line; key has no
    // effect when byStatus is set. The pair number goes along as the second sort key.
    void Sort(std::int16_t key, std::int16_t dir, bool byStatus) {
        std::vector<std::int32_t> keys(static_cast<size_t>(kPairs)), ids(keys.size());
        for (std::int32_t i = 0; i < kPairs; ++i) {
            const std::string& line = lines_[static_cast<size_t>(2 * i + 1)];
            keys[static_cast<size_t>(i)] =
                byStatus ? statuses_[static_cast<size_t>(i)] : WholeNumber(LineValue(line, key));
            ids[static_cast<size_t>(i)] = WholeNumber(LineValue(line, 0));
        }
        const std::vector<std::int32_t> order = OrderByKeyThenId(std::move(keys), ids, dir);
        std::vector<std::int16_t> statuses(statuses_.size());
        std::vector<std::string> lines(lines_.size());
        for (size_t p = 0; p < order.size(); ++p) {
            const size_t from = static_cast<size_t>(order[p]);
            statuses[p] = statuses_[from];
            lines[2 * p] = std::move(lines_[2 * from]);
            lines[2 * p + 1] = std::move(lines_[2 * from + 1]);
        }
        statuses_ = std::move(statuses);
        lines_ = std::move(lines);
    }

    std::vector<std::int16_t> statuses_;
    std::vector<std::string> lines_;
};

BenchReview& Review() {
    static BenchReview review;
    return review;
}

void SetUp() {
    Review(); // built once, outside the timings
    veltro::gOptions.tMatch(1);
    veltro::gOptions.fmatch(1);
    veltro::gOptions.umatch(1);
    veltro::gOptions.delimiter(9);
    veltro::gMatchSetting->startrow(1);
    veltro::gMatchSetting->startrow0(1);
}

void Report(benchmark::State& state) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so the quotient is in MiB. The peak is that of the whole
    // process and never falls, so a later benchmark reports at least what an earlier one reached.
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Check(const ExportOutcome& outcome, benchmark::State& state) {
    if (!outcome.written()) {
        state.SkipWithError(outcome.message.c_str());
    }
}

void BM_mergeFile(benchmark::State& state) {
    SetUp();
    const auto [one, two] = DataFiles(false);
    for (auto _ : state) {
        MergeRequest q;
        // The selection is made inside the loop, so its time counts too; the cast assigns just the
        // SelectedPairs part of the request.
        static_cast<SelectedPairs&>(q) = getSubset(Review());
        q.dataFile1 = one;
        q.dataFile2 = two;
        q.exportFile = (Folder() / "merged.txt").string();
        q.delimiter1.assign(1, ',');
        q.delimiter2.assign(1, ',');
        // Three fields of File 1 and two of File 2 make five output columns, which take five names
        // and the order numbers 0 to 4; each list has one more element at its end.
        q.fieldSel1 = {3, 2, 6, 0};
        q.fieldSel2 = {2, 3, 0};
        q.columnNames = {"a", "b", "c", "d", "e", ""};
        q.exportOrder = {3, 0, 1, 4, 2, 0};
        Check(mergeFile(q), state);
    }
    Report(state);
}
BENCHMARK(BM_mergeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_mergeFWfile(benchmark::State& state) {
    SetUp();
    const auto [one, two] = DataFiles(true);
    for (auto _ : state) {
        FixedWidthRequest q;
        static_cast<SelectedPairs&>(q) = getSubset(Review());
        q.file1Path = one;
        q.file2Path = two;
        q.outputPath = (Folder() / "fixed.txt").string();
        // The two fields adjoin: the first starts at 11 and is 20 long, so the next starts at 31.
        q.fieldStarts1 = {11, 31, 0};
        q.fieldLengths1 = {20, 15, 0};
        q.fieldStarts2 = {11, 31, 0};
        q.fieldLengths2 = {20, 15, 0};
        q.exportMode = 1;
        Check(mergeFWfile(q), state);
    }
    Report(state);
}
BENCHMARK(BM_mergeFWfile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_mergedupFile(benchmark::State& state) {
    SetUp();
    const std::string file = DataFiles(false).first;
    for (auto _ : state) {
        MergeRequest q;
        static_cast<SelectedPairs&>(q) = getdupSubset(Review());
        // One file stands on both sides, and it is generated with kRecords records, so both record
        // numbers of a pair lie within it.
        q.dataFile1 = q.dataFile2 = file;
        q.exportFile = (Folder() / "dedup_merged.txt").string();
        q.delimiter1.assign(1, ',');
        q.delimiter2.assign(1, ',');
        q.fieldSel1 = q.fieldSel2 = {2, 3, 6, 0};
        q.columnNames = {"a", "b", "c", ""};
        q.exportOrder = {2, 0, 1, 0};
        Check(mergedupFile(q), state);
    }
    Report(state);
}
BENCHMARK(BM_mergedupFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_nonmatch(benchmark::State& state) {
    SetUp();
    const std::string file2 = DataFiles(false).second;
    for (auto _ : state) {
        Check(nonmatch(Review(), file2, (Folder() / "nonmatches.txt").string()), state);
    }
    Report(state);
}
BENCHMARK(BM_nonmatch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_computeset(benchmark::State& state) {
    SetUp();
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeset(Review()).trueCount);
    }
    Report(state);
}
BENCHMARK(BM_computeset)->Unit(benchmark::kMillisecond)->Iterations(3);

// The run passes no record file, just the review and two output paths, so record contents play no
// part in the time.
void BM_dupFinal(benchmark::State& state) {
    SetUp();
    for (auto _ : state) {
        Check(dupFinal(Review(), (Folder() / "sets.txt").string(), (Folder() / "sets_Pairs.txt").string()),
              state);
    }
    Report(state);
}
BENCHMARK(BM_dupFinal)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
