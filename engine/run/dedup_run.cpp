#include "engine/run/dedup_run.h"

#include "engine/compare/jaro.h"
#include "engine/estimate/em_step.h"
#include "engine/estimate/frequency_uprob.h"
#include "engine/estimate/pattern_count.h"
#include "engine/input/database_input.h"
#include "engine/input/name_tables.h"
#include "engine/input/odbc_source.h"
#include "engine/input/value_text.h"
#include "engine/report/dedup_report.h"
#include "engine/run/dedup_steps.h"
#include "engine/run/run_routines.h"
#include "engine/score/dedup_scorer.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <new>

namespace corvane {
namespace {

void OutOfMemory(const Sink& sink) {
    Log().Line("Insufficient memory!");
    RunErrorCode = kStatusStoreFailed;
    sink.Event6(kStatusStoreFailed);
}

void Deduplicate(const Sink& sink, ReportClock clock) {
    EngineSettings& s = Settings();
    Log().Line("start");
    if (const std::string reason = FieldCountRefusal(s); !reason.empty()) {
        Log().Line("Settings refused: ", reason);
        sink.Event6(kStatusFileUnreadable);
        return;
    }
    const int B = s.numBlockingOnlyFields;
    const int L = s.numLinkFields;
    const int n = B + s.numIdFields + L;

    Log().Line(JaroSimilarity("MARTHA", "MXRTHA"));
    LoadNicknames(veltro::text::ReadablePath(s.appPath + "/nicknamesMap.txt"), ',');
    CopyDateFormats();
    for (int k = 0; k < n; ++k) {
        Log().Line("pos=", s.fields[k].pos, "  len=", s.fields[k].len);
    }

    OdbcSource source;
    DatabaseInput database(source, DatabaseRunKind::Deduplication, sink);
    const bool fromDatabase = s.dataSourceType == 4;
    std::int32_t count = 0;
    if (fromDatabase) {
        const DatabaseCount counted = database.Count();
        if (counted.status == kStatusConnectionFailed) {
            sink.Event6(kStatusConnectionFailed);
            return;
        }
        if (counted.status) {
            sink.Event6(*counted.status);
        }
        count = counted.count;
    } else if (s.dataSourceType >= 0 && s.dataSourceType <= 3) {
        count = CountTextFile1(s, sink);
        s.rows = count;
    }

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
    SetDateMissingValue(s);

    if (fromDatabase) {
        database.Read(store);
    } else if (ReadTextFile1(s, store, sink) != 0) {
        Log().Line("cannot read ", s.fileName);
        sink.Event6(kStatusFileUnreadable);
        return;
    }

    if (!store.InitSortIndexes()) {
        sink.Event6(kStatusStoreFailed);
        return;
    }
    for (int k = 0; k < B + L; ++k) {
        const auto f = static_cast<std::uint32_t>(k);
        if (store.Field(f).blocking == 1) {
            Log().Line("blocking=", k);
            store.BuildBlockIndex(f);
        }
        if (store.Field(f).valueSpecific == 1 || s.fields[k].role == kRoleLastName ||
            s.fields[k].role == kRoleFirstName) {
            store.ComputeValueFrequencies(f);
        }
    }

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
    Log().Line("");
    Log().Line("estimating u using frequencies done");

    Log().Line("value-specific estimation");
    const auto scoring = std::chrono::steady_clock::now();
    sink.Event6(kStatusScoring);
    PairList pairs;
    ScoreDuplicatePairs(store, s, pairs, sink);
    Log().Line("time of the process of getting duplicate records=", SecondsSince(scoring));
    Log().Write(pairs.size());

    if (WriteDedupReport(store, pairs, clock) != ReportResult::Written) {
        sink.Event6(kStatusFileUnreadable);
        return;
    }
    Log().Close();
    sink.Event6(kStatusFinished);
}

} // namespace

void RunDeduplication(const Sink& sink, ReportClock clock) {
    try {
        Deduplicate(sink, clock);
    } catch (const std::bad_alloc&) {
        OutOfMemory(sink);
    }
}

void RunDeduplication(const Sink& sink) {
    RunDeduplication(sink, LocalReportTime);
}

} // namespace corvane
