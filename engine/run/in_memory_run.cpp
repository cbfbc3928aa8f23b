#include "engine/estimate/em_step.h"
#include "engine/estimate/frequency_uprob.h"
#include "engine/estimate/pattern_count.h"
#include "engine/input/delimited_reader.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/report/linkage_report.h"
#include "engine/report/nonmatch_report.h"
#include "engine/run/run_routines.h"
#include "engine/run/run_steps.h"
#include "engine/score/link_scorer.h"
#include "engine/settings/engine_log.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <memory>
#include <optional>

// The two-file linkage with both files held in memory: file 2 read whole, both files blocked, the patterns
// of the two stores counted for EM, and one best pair per file-2 record.
namespace corvane {

namespace {

// Working u of every linking field after the EM step, or none when it did not run.
struct WorkingU {
    bool fromEm = false;
    double u[kMaxLinkFields] = {};
};

// The EM step over the patterns of the pairs sharing a field-0 block of the two stores.
std::optional<WorkingU> EstimateM(const RecordStore& store1, const RecordStore& store2, const Sink& sink) {
    const auto count = [&](PatternTable& table) {
        const RunClock clock;
        CountPatternsLink(store1, store2, table, sink);
        Log().Line("getting frequency for EM step time=", clock.Seconds());
    };
    const EmStepOutcome outcome = RunEmStep(EmRunKind::TwoFile, store1, count, sink);
    if (outcome.result == EmStepResult::OutOfMemory) {
        sink.Event6(kStatusStoreFailed);
        return std::nullopt;
    }
    WorkingU working;
    working.fromEm = true;
    std::copy(std::begin(outcome.state.u), std::begin(outcome.state.u) + kMaxLinkFields, working.u);
    return working;
}

// The final u of every linking field from the frequencies of its values in one or both files.
void SetUProbabilities(const RecordStore& store1, const RecordStore& store2, EngineSettings& s,
                       const WorkingU& working) {
    Log().Line("namefreq=", s.nameFreqSource);
    Log().Line("num of liniked fields=", s.numLinkFields);
    for (int k = 0; k < s.numLinkFields; ++k) {
        MatchFieldParams& p = s.matchParams[k];
        const int role = s.LinkField(k).role;
        const auto f = static_cast<std::uint32_t>(s.numBlockingOnlyFields + k);
        double w = working.fromEm ? working.u[k] : p.u;
        Log().Line("fld base num=", role);
        const int source = s.nameFreqSource;
        if (source >= 0 && source <= 3) {
            double f1 = 0.0;
            if (source == 1) {
                w = FrequencyUProb(store2, f, 0);
            } else {
                f1 = FrequencyUProb(store1, f, 1);
                w = f1;
            }
            if (source == 0) {
                Log().Line("u===", w);
                Log().Line(p.m);
            }
            if (w > 0.1) {
                w = std::min(FrequencyUProb2(store1, store2, f), p.m);
            }
            if (source >= 2) {
                w = UForNameTables(role, w, f1);
            }
        }
        p.u = CapFinalU(k, std::max(w, 0.000001));
        Log().Line("m=", p.m);
        Log().Line("u=", p.u);
    }
}

} // namespace

void RunInMemoryLinkage(const Sink& sink) {
    EngineSettings& s = Settings();
    const std::unique_ptr<RecordStore> opened = OpenTwoFileRun(sink);
    if (!opened) {
        return;
    }
    RecordStore& store1 = *opened;

    const auto rows0 = static_cast<std::uint32_t>(std::max(s.rows0, 0));
    RecordStore store2(rows0, File2FieldCount(s), s.fields, StoreSide::File2);
    if (store2.Failed()) {
        SendRunError(sink); // 202
        return;
    }
    if (store1.NumRecords() == 0 || rows0 == 0) {
        sink.Event6(kStatusEmptyInput);
        return;
    }

    sink.Event6(kStatusReadingFile2);
    const std::string path2 = veltro::text::FileSystemPath(s.fileName0);
    const std::int32_t read = s.dataSourceType0 == 3
                                  ? ReadDelimitedFile2(path2, s.fields, s.startRow0, delimiter0, store2, sink)
                                  : ReadFixedWidthFile2(path2, store2, sink);
    // A fixed-width file 2 that fails while being read would otherwise be scored half read.
    if (read == 2) {
        sink.Event6(kStatusFileUnreadable);
        return;
    }
    if (!store2.InitSortIndexes()) {
        RunErrorCode = kStatusStore2Failed;
        SendRunError(sink);
        return;
    }

    BuildStoreIndexes(store1, s, StoreSide::File1);
    BuildStoreIndexes(store2, s, StoreSide::File2);

    // asked for by the EM step and again for the final u
    std::optional<KeptFrequencyUProbs> keptU(std::in_place, store1, LinkingStoreFields(s));
    WorkingU working;
    if (s.compMprob == 1 && s.fields[0].phoneticType > 0) {
        const std::optional<WorkingU> estimated = EstimateM(store1, store2, sink);
        if (!estimated) {
            return;
        }
        working = *estimated;
    }

    sink.Event6(kStatusScoring);
    SetUProbabilities(store1, store2, s, working);
    keptU.reset();

    const RunClock clock;
    PairList pairs;
    ClusterForScoring(store1);
    ScoreLinkPairsBest(store2, store1, s, pairs, sink);
    store1.DropClusters();
    Log().Line("time of computing score=", clock.Seconds());
    Log().Line("hscoreset size=", pairs.size());

    bool reportFailed = false;
    if (s.nonmatchReport == 1) {
        reportFailed = WriteNonmatchReport(store1, store2, pairs, RunReportClock()) == ReportResult::Failed;
    }
    if (WriteLinkageReportBest(store1, store2, pairs, RunReportClock()) == ReportResult::Failed) {
        reportFailed = true;
    }
    Log().Line("finish report");
    Log().Close();
    sink.Event6(reportFailed ? kStatusFileUnreadable : kStatusFinished);
}

} // namespace corvane
