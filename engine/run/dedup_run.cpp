// The deduplication of file 1 (SimulateCallback): counts and reads it into one store, blocks it, estimates
// m by EM when asked and field 0 holds phonetic codes, sets every linking field's u from the value
// frequencies, scores the pairs within the blocks and writes the deduplication report. Outcome through
// KepEvent6: 0 finished; -1 the database could not be reached or its settings were refused; 1 no records,
// or settings beyond the record's tables; 2 the report could not be written; 201 memory ran out.
#include "engine/compare/jaro.h"
#include "engine/compare/missing_values.h"
#include "engine/estimate/em_step.h"
#include "engine/estimate/frequency_uprob.h"
#include "engine/estimate/pattern_count.h"
#include "engine/input/database_input.h"
#include "engine/input/line_blocks.h"
#include "engine/input/name_tables.h"
#include "engine/input/odbc_source.h"
#include "engine/input/value_text.h"
#include "engine/parallel/worker_pool.h"
#include "engine/report/dedup_report.h"
#include "engine/run/run_routines.h"
#include "engine/run/run_steps.h"
#include "engine/score/dedup_scorer.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <new>
#include <optional>

namespace corvane {
namespace {

void OutOfMemory(const Sink& sink) {
    Log().Line("Insufficient memory!");
    RunErrorCode = kStatusStoreFailed;
    sink.Event6(kStatusStoreFailed);
}

void Deduplicate(const Sink& sink) {
    EngineSettings& s = Settings();
    Log().Line("start");
    if (RefuseSettingsBeyondLimits(false, sink) || RefuseReportOverInput(false, false, sink)) {
        return;
    }
    // One pool counts and reads the file: its threads start while the tables load, and the read finds them
    // awake instead of waking and ending a pool of its own after the count.
    std::optional<WorkerPool> filePool(std::in_place, ScoringThreadCount());
    if (filePool->size() > 1 && s.dataSourceType <= 3) {
        input::PrepareLineBlocks(*filePool);
    }
    const int B = s.numBlockingOnlyFields;
    const int L = s.numLinkFields;
    const int n = B + s.numIdFields + L;

    Log().Line(JaroSimilarity("MARTHA", "MXRTHA"));
    LoadNicknames(NicknameTablePath(s), ',');
    CopyDateFormats();
    for (int k = 0; k < n; ++k) {
        Log().Line("pos=", s.fields[k].pos, "  len=", s.fields[k].len);
    }

    OdbcSource source(s.dataSourceType == 4); // only a database is read through it
    DatabaseInput database(source, DatabaseRunKind::Deduplication, sink);
    const File1Count counted = CountFile1(database, sink, &*filePool);
    if (counted.stop) {
        sink.Event6(*counted.stop);
        if (*counted.stop == kStatusConnectionFailed) {
            return;
        }
    }
    const std::int32_t count = counted.count;

    Log().Line("rows=", count);
    Log().Line("Number of Fields for Linking:", L);
    Log().Line("Number of Fields for Identification:", s.numIdFields);
    Log().Line("Number of Fields for Blocking Only:", B);

    RecordStore store(static_cast<std::uint32_t>(std::max(count, 0)), static_cast<std::uint32_t>(n), s.fields,
                      StoreSide::File1);
    if (store.Failed()) {
        sink.Event6(kStatusStoreFailed);
        return;
    }
    if (count <= 0) {
        sink.Event6(kStatusEmptyInput);
        return;
    }
    SetDateMissingValues(s, false);
    SetMissingValueForms(s);
    if (!ReadFile1(store, database, "time of reading data file=", sink, &*filePool)) {
        // Counted, then unreadable: a partly filled store must not be scored as if it were the file.
        sink.Event6(kStatusFileUnreadable);
        return;
    }
    filePool.reset(); // its threads go on to the indexes' pools

    if (!store.InitSortIndexes()) {
        sink.Event6(kStatusStoreFailed);
        return;
    }
    IndexSteps indexes(store);
    for (int k = 0; k < B + L; ++k) {
        const auto f = static_cast<std::uint32_t>(k);
        if (store.Field(f).blocking == 1) {
            indexes.Line("blocking=", k);
            indexes.BlockIndex(f);
        }
        if (store.Field(f).valueSpecific == 1 || s.fields[k].role == kRoleLastName ||
            s.fields[k].role == kRoleFirstName) {
            indexes.ValueCounts(f);
        }
    }
    // asked for by the EM step and again for the final u
    std::optional<KeptFrequencyUProbs> keptU(std::in_place, store);
    // The scoring's tests of each record are shared out among the threads of both kinds of index as each
    // kind's are done, so that the first done take the most rather than wait for the others. The file is
    // read and no pass over it follows: the first done then free the blocks kept for passes while the
    // others finish.
    std::optional<DedupRecordTests> recordTests(std::in_place, store, s);
    indexes.BuildKeepingU(*keptU, LinkingStoreFields(s), [&](WorkerPool& pool) {
        recordTests->Test(&pool);
        input::DropKeptLineBlocks();
    });
    input::DropKeptLineBlocks(); // when neither ran
    indexes.LogResults();
    if (s.compMprob == 1 && s.fields[0].phoneticType > 0) {
        const auto countPatterns = [&](PatternTable& table) { CountPatternsDedup(store, table, sink); };
        if (RunEmStep(EmRunKind::Deduplication, store, countPatterns, sink).result ==
            EmStepResult::OutOfMemory) {
            sink.Event6(kStatusStoreFailed);
            return;
        }
    }

    for (int k = 0; k < L; ++k) {
        Log().Line("compute freq for u");
        const double f = FrequencyUProb(store, static_cast<std::uint32_t>(B + k), 1);
        Log().Line("u=", f);
        MatchFieldParams& params = s.matchParams[k];
        params.u = CapFinalU(k, std::max(std::min(f, params.m), 0.0000001));
    }
    keptU.reset();
    Log().Line("");
    Log().Line("estimating u using frequencies done");

    Log().Line("value-specific estimation");
    const RunClock scoring;
    sink.Event6(kStatusScoring);
    PairList pairs;
    ScoreDuplicatePairs(store, s, pairs, sink, DedupPath::Shortcut, &*recordTests);
    recordTests.reset(); // not held through the report
    Log().Line("time of the process of getting duplicate records=", scoring.Seconds());
    Log().Write(pairs.size());

    if (WriteDedupReport(store, pairs, RunReportClock()) != ReportResult::Written) {
        sink.Event6(kStatusFileUnreadable);
        return;
    }
    Log().Close();
    sink.Event6(kStatusFinished);
}

} // namespace

void RunDeduplication(const Sink& sink) {
    try {
        Deduplicate(sink);
    } catch (const std::bad_alloc&) {
        OutOfMemory(sink);
    }
}

} // namespace corvane
