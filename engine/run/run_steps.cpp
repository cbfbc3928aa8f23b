/*
 * Carries out the stages that the linkage and deduplication runs have in common, from checking the
 * settings to building the indexes that scoring uses. A two-file run refuses bad settings and
 * clashing paths first, then loads the name tables, counts file 1, allocates a store of that size,
 * fills it and finally counts file 2. The count has to precede the read because the store is sized
 * from it. The stages communicate through the process-wide settings record and RunErrorCode; a
 * stage that ends the run sends a code through the sink and tells its caller by its return value.
 * Index building is kept apart from its logging, so that steps can run in parallel while the log
 * keeps its queued order.
 */
#include "engine/run/run_steps.h"

#include "engine/compare/missing_values.h"
#include "engine/estimate/frequency_uprob.h"
#include "engine/input/delimited_reader.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/input/line_blocks.h"
#include "engine/input/name_tables.h"
#include "engine/input/odbc_source.h"
#include "engine/input/value_text.h"
#include "engine/parallel/worker_pool.h"
#include "engine/run/field_dumps.h"
#include "engine/settings/engine_log.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace corvane {

// The cast drops the fraction of a millisecond, so 1234.9 ms is reported as 1.234 s.
double RunClock::Seconds() const {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    return static_cast<double>(ms) * 0.001;
}

// Returns at the first limit that is broken. Counts are checked before the loops that use them as
// bounds, so each loop stays inside its table even when the settings are wrong.
std::string SettingsLimitReason(const EngineSettings& s, bool twoFile) {
    if (s.numLinkFields < 1 || s.numLinkFields > kMaxLinkFields) {
        return "number of linking fields " + std::to_string(s.numLinkFields) + " is not 1 to " +
               std::to_string(kMaxLinkFields);
    }
    // Negative counts are refused one by one because the sums below could hide them: 45
    // blocking-only, -10 ID and 15 linking fields add up to an acceptable 50.
    if (s.numBlockingOnlyFields < 0 || s.numIdFields < 0 || (twoFile && s.numIdFields0 < 0)) {
        return "a negative number of fields";
    }
    // Widening the first operand makes the whole sum 64-bit, so very large counts cannot overflow
    // into a small total that passes the check.
    const std::int64_t file1 = std::int64_t{s.numBlockingOnlyFields} + s.numIdFields + s.numLinkFields;
    const std::int64_t file2 = std::int64_t{s.numBlockingOnlyFields} + s.numIdFields0 + s.numLinkFields;
    if (file1 > kMaxFields || (twoFile && file2 > kMaxFields)) {
        return "more than " + std::to_string(kMaxFields) + " fields";
    }
    for (int k = 0; k < s.numLinkFields; ++k) {
        const MatchFieldParams& p = s.matchParams[k];
        if (p.numMissing < 0 || p.numMissing > kMaxMissing || p.numMissing0 < 0 ||
            p.numMissing0 > kMaxMissing) {
            return "linking field " + std::to_string(k) + " has more than " + std::to_string(kMaxMissing) +
                   " missing values";
        }
    }
    if (!twoFile) {
        return {};
    }
    if (s.array1Count < 0 || s.array1Count > kMaxGroupEntries) {
        return "duplicate-item list of " + std::to_string(s.array1Count) + " entries";
    }
    // Entries are zero-based positions among the linking fields: with numLinkFields 4, entry 3
    // passes and entry 4 is refused.
    for (int i = 0; i < s.array1Count; ++i) {
        if (s.array1[i] < 0 || s.array1[i] >= s.numLinkFields) {
            return "duplicate-item list names field " + std::to_string(s.array1[i]);
        }
    }
    return {};
}

bool RefuseSettingsBeyondLimits(bool twoFile, const Sink& sink) {
    const std::string reason = SettingsLimitReason(Settings(), twoFile);
    if (reason.empty()) {
        return false;
    }
    Log().Line("settings refused: ", reason);
    sink.Event6(kStatusEmptyInput);
    return true;
}

namespace {

const char* const kNicknameTable = "/nicknamesMap.txt";

// The name-frequency tables of a two-file run, first names first where it reads them so.
std::vector<const char*> FrequencyTableNames(const EngineSettings& s) {
    // The position within each list matters, because LoadLinkageNameTables works out the selector
    // from it. Swapping two names here would load surnames as first names. Any other source gives
    // an empty list, which leaves just the nickname table to load.
    if (s.nameFreqSource == 2) {
        return {"/1990Census1stname.txt", "/1990CensusSurname.txt"};
    }
    if (s.nameFreqSource == 3) {
        return {"/LastNDI.txt", "/FirstNDI.txt"};
    }
    return {};
}

// The table names begin with their own slash, so appPath is joined to them without adding one.
std::string TablePath(const EngineSettings& s, const char* name) {
    return veltro::text::ReadablePath(s.appPath + name);
}

// Whether two paths name the same file: the device and inode of what each resolves to (links followed).
bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {};
    struct stat y {};
    // An empty path, or one that stat cannot resolve, matches nothing. A report that does not
    // exist yet therefore never counts as an input.
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace

void LoadLinkageNameTables(const EngineSettings& s) {
    const std::vector<const char*> names = FrequencyTableNames(s);
    // Comparing the two tests flips the selector with the source. For source 2, position 0 gives
    // true == true, so 1, and position 1 gives 0; for source 3, position 0 gives false == true, so
    // 0, and position 1 gives 1. First names thus get 1 from either source.
    for (size_t i = 0; i < names.size(); ++i) {
        // census: first names then surnames; death index: surnames then first names
        const std::int32_t selector = (s.nameFreqSource == 2) == (i == 0) ? 1 : 0;
        LoadNameFrequencies(TablePath(s, names[i]), ',', selector);
    }
    LoadNicknames(TablePath(s, kNicknameTable), ',');
}

std::string NicknameTablePath(const EngineSettings& s) {
    return TablePath(s, kNicknameTable);
}

bool RefuseReportOverInput(bool twoFile, bool dumps, const Sink& sink) {
    const EngineSettings& s = Settings();
    std::vector<std::string> inputs;
    const auto addFile = [&inputs](const std::string& stored) {
        // the readers' path, and the one that differs from it only in letter case below the program folder
        inputs.push_back(veltro::text::FileSystemPath(stored));
        inputs.push_back(veltro::text::ReadablePath(stored));
    };
    // With type 4 the records come from a database, so fileName is not among the files to protect.
    if (s.dataSourceType != 4) {
        addFile(s.fileName);
    }
    if (twoFile) {
        addFile(s.fileName0);
        for (const char* name : FrequencyTableNames(s)) {
            inputs.push_back(TablePath(s, name));
        }
    }
    inputs.push_back(NicknameTablePath(s));

    std::vector<std::string> outputs = {s.reportName};
    if (twoFile && s.nonmatchReport == 1) {
        outputs.push_back(s.nonmatchReportName);
    }
    for (const std::string& stored : outputs) {
        // Each report path is resolved in the same two ways as the inputs, so a clash is found
        // whichever form leads to the existing file. The log shows the path as it was stored in
        // the settings.
        for (const std::string& output :
             {veltro::text::FileSystemPath(stored), veltro::text::ReadablePath(stored)}) {
            for (const std::string& input : inputs) {
                if (SameFile(output, input)) {
                    Log().Line("report path names an input file: ", stored);
                    sink.Event6(kStatusFileUnreadable);
                    return true;
                }
            }
        }
    }
    // Without `dumps` the condition fails at once and no dump path is formed. The paths come from
    // FieldDumpPath and are compared as they stand, one for each linking field.
    for (int i = 0; dumps && i < s.numLinkFields; ++i) {
        const std::string dump = FieldDumpPath(1, i);
        for (const std::string& input : inputs) {
            if (SameFile(dump, input)) {
                Log().Line("report path names an input file: ", dump);
                sink.Event6(kStatusFileUnreadable);
                return true;
            }
        }
    }
    return false;
}

// The sum must not be negative, since the cast would turn it into a huge field count.
// SettingsLimitReason rules that out for runs that check their settings first.
std::uint32_t File1FieldCount(const EngineSettings& s) {
    return static_cast<std::uint32_t>(s.numBlockingOnlyFields + s.numIdFields + s.numLinkFields);
}

std::uint32_t File2FieldCount(const EngineSettings& s) {
    return static_cast<std::uint32_t>(s.numBlockingOnlyFields + s.numIdFields0 + s.numLinkFields);
}

File1Count CountFile1(DatabaseInput& database, const Sink& sink, WorkerPool* pool) {
    EngineSettings& s = Settings();
    for (FieldDesc& field : s.fields) {
        field.cellLen = -1; // only a width scan of this run cuts values
    }
    File1Count result;
    // Only this branch can fill `stop`. A file that cannot be counted does not end the run here;
    // its result travels in `count` and is judged by the caller.
    if (s.dataSourceType == 4) {
        const DatabaseCount counted = database.Count();
        result.count = counted.count;
        result.stop = counted.status;
        return result;
    }
    const std::string path = veltro::text::FileSystemPath(s.fileName);
    if (s.dataSourceType == 3) {
        sink.Event6(kStatusCountingFile1);
        result.count = ScanFieldLengths1(path, s.fields, s.startRow, delimiter, sink, pool);
    } else if (s.dataSourceType < 3) {
        sink.Event6(kStatusCountingFile1);
        CapFixedWidths(s.fields, static_cast<std::int32_t>(File1FieldCount(s)), StoreSide::File1);
        result.count = CountLines(path, sink);
    }
    // A type outside the known ones arrives here with the count still 0, so rows is reset and does
    // not keep the figure of an earlier run.
    s.rows = result.count;
    return result;
}

// Call it after CountFile1 with unchanged settings: the store was allocated for that count, and
// the choice of reader follows the same dataSourceType tests.
bool ReadFile1(RecordStore& store, DatabaseInput& database, const char* durationLabel, const Sink& sink,
               WorkerPool* pool) {
    const EngineSettings& s = Settings();
    if (s.dataSourceType == 4) {
        return database.Read(store);
    }
    const std::string path = veltro::text::FileSystemPath(s.fileName);
    const RunClock clock;
    std::int32_t result = 0;
    if (s.dataSourceType == 3) {
        sink.Event6(kStatusReadingDelimited);
        result = ReadDelimitedFile(path, s.fields, s.startRow, delimiter, store, sink, pool);
    } else if (s.dataSourceType < 3) {
        sink.Event6(kStatusReadingFixedWidth);
        result = ReadFixedWidthFile1(path, store, sink, pool);
    } else {
        // An unknown type is not a read failure. It was counted as 0 records, so there is nothing
        // to fill and the caller may go on.
        return true;
    }
    // Logged before the result is judged, so a read that failed leaves its duration in the log
    // too. The file readers return 0 for success.
    Log().Line(durationLabel, clock.Seconds());
    return result == 0;
}

void SetDateMissingValues(EngineSettings& s, bool file2) {
    // The second bound keeps the index inside the linking-field tables even if numLinkFields was
    // not checked beforehand. The search stops at the first birth-date field, so a second one has
    // no influence.
    for (int k = 0; k < s.numLinkFields && k < kMaxLinkFields; ++k) {
        if (s.LinkField(k).role == kRoleBirthDate) {
            s.dateMissingValue = s.matchParams[k].missing[0];
            if (file2) {
                s.dateMissingValue0 = s.matchParams[k].missing0[0];
            }
            return;
        }
    }
}

namespace {
// A plain variable shared by the whole process and read without a lock, so it should be replaced
// only while no other thread is using it.
ReportClock reportClock = LocalReportTime;
} // namespace

ReportClock RunReportClock() {
    return reportClock;
}

void SetRunReportClockForTesting(ReportClock clock) {
    reportClock = clock ? clock : LocalReportTime;
}

// The code is sent but not cleared, so a second call would send it again. OpenFile1OfTwoFileRun
// clears it when a run starts.
bool SendRunError(const Sink& sink) {
    if (RunErrorCode > 0) {
        sink.Event6(RunErrorCode);
        return true;
    }
    return false;
}

void IndexSteps::Run() {
    Build();
    LogResults();
}

// Runs the queued steps either on one pool in queued order or on two pools side by side, one for
// each kind of step. Results are stored by step position, which lets LogResults report them in
// queued order whichever route was taken.
void IndexSteps::Build(const std::function<void(WorkerPool&)>& afterValueCounts,
                       const std::function<void(WorkerPool&)>& afterBlockIndexes) {
    clock_.Restart();
    {
        // Clears what a previous Build left behind. With the old `ended` flag still set,
        // WaitForBlockIndex would return before the new indexes exist.
        const std::lock_guard lock(progress_->mutex);
        progress_->built.clear();
        progress_->ended = false;
    }
    // Wakes the threads waiting for an index however Build ends.
    struct EndGuard {
        Progress& progress;
        ~EndGuard() {
            const std::lock_guard lock(progress.mutex);
            progress.ended = true;
            progress.changed.notify_all();
        }
    } const endGuard{*progress_};
    std::vector<RecordStore::IndexResult>& results = results_;
    // Every step starts as Skipped. Line and time steps keep that value, so positions in the
    // results and in the queue always correspond.
    results.assign(steps_.size(), RecordStore::IndexResult::Skipped);
    // The steps of `kind` (of both when `kind` is Line), one field after another, each on every thread of
    // `pool`.
    const auto runSteps = [&](Kind kind, WorkerPool& pool) {
        // Two pools may be inside this loop at once. A step has one kind and so is handled by one
        // of them, which means that no two threads write the same element of `results` and no lock
        // is needed for it.
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            const auto f = static_cast<std::uint32_t>(steps_[i].value);
            if (steps_[i].kind == Kind::ValueCounts && kind != Kind::BlockIndex) {
                results[i] = store_.ComputeValueFrequenciesUnlogged(f, &pool);
            } else if (steps_[i].kind == Kind::BlockIndex && kind != Kind::ValueCounts) {
                results[i] = store_.BuildBlockIndexUnlogged(f, &pool);
                // The lock is taken after the index is built, so waiting threads are not held up
                // by the work itself. The field is recorded whatever the result was, so that a
                // waiter is also released when memory ran out.
                const std::lock_guard lock(progress_->mutex);
                progress_->built.push_back(f);
                progress_->changed.notify_all();
            }
        }
    };
    const auto has = [this](Kind kind) {
        return std::any_of(steps_.begin(), steps_.end(),
                           [kind](const Step& step) { return step.kind == kind; });
    };
    const unsigned threads = ScoringThreadCount();
    // Splitting needs at least four threads and something to do on both sides. Otherwise the steps
    // share one pool below.
    if (threads >= 4 && has(Kind::BlockIndex) && (has(Kind::ValueCounts) || afterValueCounts)) {
        // The block indexes on half of the threads and the value counts on the other half, at the same time:
        // the parts of a step that run on one thread leave the others to the other kind's steps. Work that
        // follows the value counts takes a quarter more of the threads.
        const unsigned indexThreads = afterValueCounts ? std::max(threads / 4, 1U) : threads - threads / 2;
        // This outer pool only drives the two halves, each of which creates its own inner pool.
        // With 8 threads and no work after the value counts, the split is 4 and 4; with such work
        // the block indexes get 8 / 4 = 2 and the value counts 6. An odd thread goes to the block
        // indexes in the even split: 9 becomes 5 and 4.
        WorkerPool halves(2);
        halves.Run([&](unsigned half) {
            WorkerPool pool(half == 0 ? indexThreads : threads - indexThreads);
            runSteps(half == 0 ? Kind::BlockIndex : Kind::ValueCounts, pool);
            // Each half goes on to its own callback without waiting for the other half. A callback
            // may therefore rely on the steps of its own kind being finished, but not on those of
            // the other kind.
            const std::function<void(WorkerPool&)>& after = half == 0 ? afterBlockIndexes : afterValueCounts;
            if (after) {
                after(pool);
            }
        });
    } else {
        // On a single pool every step is finished before either callback starts, and the callbacks
        // run one after the other.
        WorkerPool pool(threads);
        runSteps(Kind::Line, pool);
        if (afterValueCounts) {
            afterValueCounts(pool);
        }
        if (afterBlockIndexes) {
            afterBlockIndexes(pool);
        }
    }
    built_ = clock_.Seconds();
}

void IndexSteps::BuildKeepingU(KeptFrequencyUProbs& keptU, const std::vector<std::uint32_t>& fields,
                               const std::function<void(WorkerPool&)>& then) {
    std::vector<std::uint32_t> fromCounts;
    std::vector<std::uint32_t> fromBlocks;
    std::vector<std::uint32_t> toCount;
    // Each field goes into exactly one list, and queued value counts take precedence: a blocking
    // last-name field whose values are counted takes its u from the counts, not from its block
    // index.
    for (const std::uint32_t f : fields) {
        (CountsValues(f) ? fromCounts : store_.Field(f).blocking == 1 ? fromBlocks : toCount).push_back(f);
    }
    Build(
        [&](WorkerPool& pool) {
            keptU.Keep(fromCounts, &pool, true);
            keptU.Keep(toCount, &pool, false);
            // `then` is called from both callbacks, so it runs twice in one Build, possibly at the
            // same time, and has to cope with that.
            if (then) {
                then(pool);
            }
        },
        [&](WorkerPool& pool) {
            keptU.KeepFromBlockIndexes(fromBlocks);
            keptU.Keep(fromBlocks, &pool, false); // those whose index found no memory
            keptU.Keep(toCount, &pool, false);
            if (then) {
                then(pool);
            }
        });
}

bool IndexSteps::WaitForBlockIndex(std::uint32_t f) const {
    const auto isBlockIndexOfF = [f](const Step& step) {
        return step.kind == Kind::BlockIndex && step.value == static_cast<int>(f);
    };
    // The queue is read without the lock, so no step may be added while Build or a waiting thread
    // is using it.
    if (std::none_of(steps_.begin(), steps_.end(), isBlockIndexOfF)) {
        return true;
    }
    std::unique_lock lock(progress_->mutex);
    const auto built = [&] {
        return std::find(progress_->built.begin(), progress_->built.end(), f) != progress_->built.end();
    };
    // The condition is tested before sleeping and after each wake-up. An index built before this
    // call is noticed at once, and a notification for another field sends the thread back to
    // waiting.
    progress_->changed.wait(lock, [&] { return progress_->ended || built(); });
    // Looked up again because the wait may have ended through `ended`: if f was the last index
    // built, both are true and the answer must still be true.
    return built();
}

// Must follow Build, since it reads one result for each queued step and the measured time.
// RunErrorCode is changed here and not in Build, which keeps the parallel part free of writes to
// it.
void IndexSteps::LogResults() {
    const std::vector<RecordStore::IndexResult>& results = results_;
    using Result = RecordStore::IndexResult;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        switch (step.kind) {
        case Kind::Line:
            Log().Line(step.label, step.value);
            break;
        case Kind::Time:
            // There is one measurement for the whole Build, so all time lines show the same
            // figure: a file-1 store with six indexed fields logs it six times.
            Log().Line(step.label, built_);
            break;
        case Kind::BlockIndex:
            if (results[i] != Result::Skipped) {
                Log().Line("indexing start");
            }
            // A block index that found no memory sets RunErrorCode, which SendRunError can then
            // send. Failed value counts below leave only a log line and do not set it.
            if (results[i] == Result::NoMemory) {
                Log().Line("Insufficient memory!");
                RunErrorCode = 201;
            }
            break;
        case Kind::ValueCounts:
            Log().Line("compute freqency ", step.value);
            if (results[i] == Result::NoMemory) {
                Log().Line("Insufficient memory!");
            }
            break;
        }
    }
}

void BuildStoreIndexes(RecordStore& store, const EngineSettings& s, StoreSide side) {
    StoreIndexSteps(store, s, side).Run();
}

IndexSteps StoreIndexSteps(RecordStore& store, const EngineSettings& s, StoreSide side) {
    const bool file1 = side == StoreSide::File1;
    IndexSteps steps(store);
    // Covers store fields 0 to n - 1, the blocking-only fields followed by the linking fields, and
    // leaves out the ID fields: 2 blocking-only and 6 linking fields give fields 0 to 7. The clamp
    // keeps the index into `fields` within its table.
    const int n = std::clamp(s.numBlockingOnlyFields + s.numLinkFields, 0, kMaxFields);
    for (int k = 0; k < n; ++k) {
        const auto f = static_cast<std::uint32_t>(k);
        if (store.Field(f).blocking == 1) {
            steps.Line(file1 ? "rs blocking =" : "rs0 blocking=", k);
            steps.BlockIndex(f);
        }
        // This is independent of the blocking test above, so a blocking last-name field queues
        // both a block index and value counts, each with its own log line before it.
        if (store.Field(f).valueSpecific == 1 || s.fields[k].role == kRoleLastName ||
            s.fields[k].role == kRoleFirstName) {
            steps.Line(file1 ? "vmatch " : "v match ", k);
            steps.ValueCounts(f);
        }
        if (file1) {
            steps.TimeLine("Time of blocking=");
        }
    }
    if (!file1) {
        steps.TimeLine("Time of blocking=");
    }
    return steps;
}

std::vector<std::uint32_t> LinkingStoreFields(const EngineSettings& s) {
    std::vector<std::uint32_t> fields;
    for (int k = 0; k < std::clamp(s.numLinkFields, 0, kMaxLinkFields); ++k) {
        // Linking fields follow the blocking-only ones in the store: with 2 blocking-only and 3
        // linking fields the result is 2, 3, 4.
        fields.push_back(static_cast<std::uint32_t>(s.numBlockingOnlyFields + k));
    }
    return fields;
}

namespace {

// The memory the system says it could give without swapping ("MemAvailable"), or none known.
std::optional<std::uint64_t> AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    // Each pass takes a name, a number and a unit, which is one line of the file. Some later lines
    // have no unit and would upset this pattern, but MemAvailable stands near the top, before
    // them. The figure is in units of 1024 bytes.
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
    }
    return std::nullopt;
}

} // namespace

void ClusterForScoring(RecordStore& store1) {
    // The copies only speed the scoring up: they are made while they take at most half the memory still
    // available, so that they never push the run, or the machine, into swapping or running out.
    const std::optional<std::uint64_t> available = AvailableMemory();
    // The size in bytes of one copy, the same for every field; the first factor is widened so that
    // the product is computed in 64 bits.
    const std::uint64_t copy = std::uint64_t{store1.NumRecords()} * store1.RecordSize();
    std::uint64_t taken = 0;
    WorkerPool pool(ScoringThreadCount());
    for (std::uint32_t f = 0; f < store1.NumFields(); ++f) {
        if (store1.Field(f).blocking != 1) {
            continue;
        }
        // Memory is measured once, before any copy, so `taken` accounts for what has been used
        // since. With 1000 MB available and copies of 200 MB, two are made (400) and the third
        // (600) exceeds the limit of 500. All copies are equally large, so no later field could
        // fit and the loop ends. When the available memory is unknown, no limit applies.
        if (available && (taken + copy) > *available / 2) {
            break;
        }
        // Only copies that were really made count towards the limit.
        if (store1.ClusterRecords(f, &pool)) {
            taken += copy;
        }
    }
}

// Every early return has a code sent before it or by the function that failed, except that
// SendRunError sends one only if RunErrorCode is positive. The caller just has to stop on null.
std::unique_ptr<RecordStore> OpenFile1OfTwoFileRun(const Sink& sink, bool dumps) {
    EngineSettings& s = Settings();
    // The limits are checked first because the path check loops over numLinkFields. The second
    // check is skipped once the first has refused, so the run ends with a single code.
    if (RefuseSettingsBeyondLimits(true, sink) || RefuseReportOverInput(true, dumps, sink)) {
        return nullptr;
    }
    // One pool counts and reads file 1: its threads start while the name tables load, and the read finds
    // them awake instead of waking and ending a pool of its own after the count.
    std::optional<WorkerPool> filePool(std::in_place, ScoringThreadCount());
    if (filePool->size() > 1 && s.dataSourceType <= 3) {
        input::PrepareLineBlocks(*filePool);
    }
    CopyDateFormats();
    OdbcSource source(s.dataSourceType == 4); // only a database is read through it
    // Cleared before the store is allocated, since a code left by an earlier run in the same
    // process could otherwise be sent as this run's failure.
    RunErrorCode = 0;
    LoadLinkageNameTables(s);
    Log().Line("data type=", s.dataSourceType);
    DatabaseInput database(source, DatabaseRunKind::Linkage, sink);
    const File1Count counted = CountFile1(database, sink, &*filePool);
    if (counted.stop) {
        sink.Event6(*counted.stop);
        return nullptr;
    }
    // A negative count becomes 0 before the cast to unsigned below, which would turn -1 into
    // 4,294,967,295 records.
    const std::int32_t rows = std::max(counted.count, 0);
    Log().Line("Number of Fields for Linking:", s.numLinkFields);
    Log().Line("Number of Fields for Identification:", s.numIdFields);
    Log().Line("Number of Fields for Blocking Only:", s.numBlockingOnlyFields);
    Log().Line("Number of records in file 1=", rows);

    auto store1 = std::make_unique<RecordStore>(static_cast<std::uint32_t>(rows), File1FieldCount(s),
                                                s.fields, StoreSide::File1);
    if (store1->Failed()) {
        SendRunError(sink);
        return nullptr;
    }
    if (!ReadFile1(*store1, database, "time of reading data file 1=", sink, &*filePool) && rows > 0) {
        // Counted, then unreadable: a partly filled store must not be scored as if it were the file. (A file
        // that holds no records, or none that can be opened, ends later with 1.)
        sink.Event6(kStatusFileUnreadable);
        return nullptr;
    }
    filePool.reset(); // its threads go on to the pools that follow
    SetDateMissingValues(s, true);
    SetMissingValueForms(s);
    if (!store1->InitSortIndexes()) {
        SendRunError(sink);
        return nullptr;
    }
    return store1;
}

void CountFile2(const Sink& sink, unsigned threads) {
    EngineSettings& s = Settings();
    sink.Event6(kStatusCountingFile2);
    const std::string path2 = veltro::text::FileSystemPath(s.fileName0);
    // File 2 has its own width member, so resetting it leaves the widths found for file 1 as they
    // are.
    for (FieldDesc& field : s.fields) {
        field.cellLen0 = -1;
    }
    if (s.dataSourceType0 != 3) {
        CapFixedWidths(s.fields, static_cast<std::int32_t>(File2FieldCount(s)), StoreSide::File2);
    }
    // Type 3 is the only special case for file 2; every other value is counted by lines, with no
    // database branch as there is for file 1.
    s.rows0 = s.dataSourceType0 == 3
                  ? ScanFieldLengths2(path2, s.fields, s.startRow0, delimiter0, sink, threads)
                  : CountLines(path2, sink);
    Log().Line("number of records in file 2=", s.rows0);
    Log().Line(LoggedFile(s.fileName0));
}

// A file 2 that is empty or cannot be counted does not change the return value. The caller has to
// look at rows0 itself.
std::unique_ptr<RecordStore> OpenTwoFileRun(const Sink& sink, bool dumps) {
    std::unique_ptr<RecordStore> store1 = OpenFile1OfTwoFileRun(sink, dumps);
    if (store1) {
        CountFile2(sink);
    }
    return store1;
}

// The names ignore both `u` and `f1`. For the SSN and the birth date the constant is an upper
// limit: a birth-date f1 of 0.002 becomes 0.0008, while 0.0005 stays as it is.
double UForNameTables(int role, double u, double f1) {
    switch (role) {
    case kRoleLastName:
        return 0.0002;
    case kRoleFirstName:
        return 0.001;
    case kRoleSsn:
        return std::min(f1, 0.000001);
    case kRoleBirthDate:
        return std::min(f1, 0.0008);
    default:
        return u;
    }
}

} // namespace corvane
