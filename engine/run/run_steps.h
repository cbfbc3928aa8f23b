#pragma once

#include "engine/input/database_input.h"
#include "engine/interface/sink.h"
#include "engine/parallel/worker_pool.h"
#include "engine/report/report_file.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Steps that the linkage and deduplication runs share. Each reads and writes the process-wide settings
// record, as the runs do.
namespace corvane {

class KeptFrequencyUProbs;
class WorkerPool;

// The run's duration lines: a monotonic clock read in whole milliseconds and logged in seconds.
class RunClock {
public:
    RunClock() : start_(std::chrono::steady_clock::now()) {}
    void Restart() { start_ = std::chrono::steady_clock::now(); }
    // Seconds since construction or the last Restart, in steps of 0.001.
    double Seconds() const;

private:
    std::chrono::steady_clock::time_point start_;
};

// Why the settings cannot be run, or empty when they can: counts and field numbers that would take the run
// past the settings record's fixed tables (numLinkFields 1..15, field counts within 50, numMissing and
// numMissing0 0..5). `twoFile` also checks what only a two-file run reads: the file-2 field count, and
// array1Count 0..12 with each entry a linking field. A deduplication never reads the shared-item list, which
// a linkage's hand-over may have left.
std::string SettingsLimitReason(const EngineSettings& s, bool twoFile);

// When SettingsLimitReason finds a reason: logs "settings refused: " and it, sends kStatusEmptyInput (the
// run ends before reading anything, as with an input without records) and returns true.
bool RefuseSettingsBeyondLimits(bool twoFile, const Sink& sink);

// The name tables of a two-file run from the program folder: by nameFreqSource 2 the census tables, 3 the
// death-index tables, and always the nickname table. Results are not tested.
void LoadLinkageNameTables(const EngineSettings& s);
// The nickname table of the program folder.
std::string NicknameTablePath(const EngineSettings& s);

// Before a run writes anything: when its report (reportName; a two-file run's non-match report when asked
// for; with `dumps` the field dumps of file 1) names one of its inputs (the data files, the name tables of
// a two-file run, the nickname table), the same file by device and inode whatever the path's spelling, link
// or letter case below the program folder, logs "report path names an input file: " and the path, sends
// kStatusFileUnreadable and returns true. The input is never touched.
bool RefuseReportOverInput(bool twoFile, bool dumps, const Sink& sink);

// The fields of the file-1 store (blocking-only, ID and linking fields) and of the file-2 holder.
std::uint32_t File1FieldCount(const EngineSettings& s);
std::uint32_t File2FieldCount(const EngineSettings& s);

// What counting file 1 came to: its records (also stored in rows), and the code to send and end with, if
// the count ended the run (a refused or failed database connection; a deduplication's empty table).
struct File1Count {
    std::int32_t count = 0;
    std::optional<RunStatusCode> stop;
};

// Counts file 1 by dataSourceType: 4 from the database through `database` (events and lines of its kind),
// 3 a delimited file (sends 108, ScanFieldLengths1), 0..2 a fixed-width file (sends 108, CountLines); any
// other type counts nothing. Stores the count in rows. A delimited file is scanned on the threads of `pool`
// when given.
File1Count CountFile1(DatabaseInput& database, const Sink& sink, WorkerPool* pool = nullptr);

// The opening that the two-file runs share: refuses settings beyond the limits and a report over an input
// (RefuseReportOverInput, `dumps` for the run that writes them), copies the date formats,
// clears RunErrorCode, loads the name tables, counts and reads file 1 into a new store with its sort indexes
// (a file 1 that fails after it was counted sends 2), sets the missing birth dates of both files and the
// other forms of the missing values (SetMissingValueForms), then sends 109 and counts file 2 into rows0.
// Returns the file-1 store, or null when the run has ended (its code sent).
std::unique_ptr<RecordStore> OpenTwoFileRun(const Sink& sink, bool dumps = false);
// OpenTwoFileRun in two steps: file 1 up to its sort indexes (the store, or null when the run has ended),
// then, unless it ended, file 2's count (sends 109, sets rows0 and file 2's field widths).
std::unique_ptr<RecordStore> OpenFile1OfTwoFileRun(const Sink& sink, bool dumps = false);
// `threads` scan a delimited file 2.
void CountFile2(const Sink& sink, unsigned threads = ScoringThreadCount());

// Reads file 1 into `store` by dataSourceType: 4 from the database, 3 delimited (sends 103), 0..2 fixed
// width (sends 104); for files logs `durationLabel` and the reading time. Any other type reads nothing.
// Returns false when the file could not be read (it was counted, then failed: gone, or a read error; for the
// database a failed data query or fetch), so that the run does not score a store that is only partly filled.
// A file is read on the threads of `pool` when given.
bool ReadFile1(RecordStore& store, DatabaseInput& database, const char* durationLabel, const Sink& sink,
               WorkerPool* pool = nullptr);

// Sets dateMissingValue (and, when `file2`, dateMissingValue0) from the first missing value of the first
// linking field with the birth-date role; without one they keep their values.
void SetDateMissingValues(EngineSettings& s, bool file2);

// The block indexes (fields with `blocking` set) and value counts (value-specific, last-name and first-name
// fields) of a store over its blocking-only and linking fields, with the log lines of its file: for file 1
// "rs blocking =", "vmatch " and a "Time of blocking=" line after every field; for file 2 "rs0 blocking=",
// "v match " and one "Time of blocking=" line at the end.
void BuildStoreIndexes(RecordStore& store, const EngineSettings& s, StoreSide side);

// The block indexes and value counts of a store's fields, queued with the log lines around them in the order
// a run logs them, then built field after field on a pool of ScoringThreadCount() threads (from 4 threads on
// the block indexes on half of them while the value counts take the other half), the lines logged
// afterwards in the queued order, with those the store itself would log and RunErrorCode as the calls
// one after the other would leave them.
class IndexSteps {
public:
    explicit IndexSteps(RecordStore& store) : store_(store), progress_(std::make_unique<Progress>()) {}

    // A log line of the caller: `label` followed by `value`.
    void Line(const char* label, int value) { steps_.push_back({Kind::Line, label, value}); }
    // A log line of `label` followed by the seconds the building took.
    void TimeLine(const char* label) { steps_.push_back({Kind::Time, label, 0}); }
    void BlockIndex(std::uint32_t f) { steps_.push_back({Kind::BlockIndex, nullptr, static_cast<int>(f)}); }
    void ValueCounts(std::uint32_t f) { steps_.push_back({Kind::ValueCounts, nullptr, static_cast<int>(f)}); }
    // Whether the value counts of field f are queued.
    bool CountsValues(std::uint32_t f) const {
        return std::any_of(steps_.begin(), steps_.end(), [f](const Step& step) {
            return step.kind == Kind::ValueCounts && step.value == static_cast<int>(f);
        });
    }

    // Build, then LogResults.
    void Run();
    // Builds the indexes and value counts without logging anything or setting RunErrorCode, so that it may
    // run beside other work: it only reads the settings' fields and missing values. `afterValueCounts`, when
    // given, runs on the threads (a pool of them) that counted the values, once they are counted, and
    // `afterBlockIndexes` on those that built the block indexes, once they are built: the two may run at the
    // same time. Their time counts in the "Time of blocking=" lines.
    void Build(const std::function<void(WorkerPool&)>& afterValueCounts = {},
               const std::function<void(WorkerPool&)>& afterBlockIndexes = {});
    // Build, keeping in `keptU` the u figure of each of `fields`: a field whose values are counted takes it
    // from those counts, on the threads that counted them, and a blocking field from its block index, on the
    // threads that built it; the others are counted by the threads of the value counts and of the block
    // indexes, whichever are free. `then`, when given, follows on each of the two pools once its u figures
    // are kept.
    void BuildKeepingU(KeptFrequencyUProbs& keptU, const std::vector<std::uint32_t>& fields,
                       const std::function<void(WorkerPool&)>& then = {});
    // The lines of the queued steps and RunErrorCode as Run leaves them.
    void LogResults();
    // For a thread beside Build: waits until Build has built field f's block index (or found no memory for
    // it), so that work that needs only that index may start while Build goes on, or until Build has ended
    // without it (false then). Returns true at once when no block index of f is queued. Build must be
    // running or about to run on another thread.
    bool WaitForBlockIndex(std::uint32_t f) const;

private:
    enum class Kind { Line, Time, BlockIndex, ValueCounts };
    struct Step {
        Kind kind;
        const char* label;
        int value;
    };
    // The fields whose block index the running Build has built, and whether it has ended (also by an
    // exception), for WaitForBlockIndex.
    struct Progress {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::uint32_t> built;
        bool ended = false;
    };
    RecordStore& store_;
    std::unique_ptr<Progress> progress_;
    std::vector<Step> steps_;
    std::vector<RecordStore::IndexResult> results_; // of the last Build
    RunClock clock_;
    double built_ = 0; // seconds the last Build took
};

// The steps of BuildStoreIndexes, queued and not yet run.
IndexSteps StoreIndexSteps(RecordStore& store, const EngineSettings& s, StoreSide side);

// The store fields of the linking fields, in order.
std::vector<std::uint32_t> LinkingStoreFields(const EngineSettings& s);

// Copies file 1's records in the order of each of its block indexes, so that the scorers read a block's
// records one after the other. Copies are made while together they take at most half of the memory the
// system has available; one that finds no memory is simply not made. Release them with
// RecordStore::DropClusters once the scoring is done.
void ClusterForScoring(RecordStore& store1);

// The u of a linking field of `role` when the name tables give the name weights: a fixed u for the last
// and first names, the file-1 frequency u `f1` capped for the SSN (0.000001) and the birth date (0.0008),
// and `u` unchanged for the other roles.
double UForNameTables(int role, double u, double f1);

// Sends RunErrorCode when a store or index allocation set it (201 file 1, 202 file 2). Returns whether one
// was sent.
bool SendRunError(const Sink& sink);

// The clock whose time the runs' reports print on their first line: the local time, unless a test set
// another (nullptr restores the local time).
ReportClock RunReportClock();
void SetRunReportClockForTesting(ReportClock clock);

} // namespace corvane
