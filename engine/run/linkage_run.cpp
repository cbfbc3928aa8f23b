#include "engine/estimate/em_step.h"
#include "engine/estimate/frequency_uprob.h"
#include "engine/estimate/pattern_count.h"
#include "engine/input/delimited_reader.h"
#include "engine/input/field_values.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/input/odbc_source.h"
#include "engine/input/value_text.h"
#include "engine/parallel/worker_pool.h"
#include "engine/report/linkage_report.h"
#include "engine/report/nonmatch_report.h"
#include "engine/run/field_dumps.h"
#include "engine/run/run_routines.h"
#include "engine/run/run_steps.h"
#include "engine/score/link_scorer.h"
#include "engine/settings/engine_log.h"
#include "engine/store/heap_pages.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The two-file linkage runs: the best pair per file-2 record, the high-score set, and the diagnostic variant
// that also dumps the linking values of file 1.
namespace corvane {

namespace {

enum class Variant { BestPair, HighScoreSet, WithDumps };

// Opens file 2 and reads past its header line, if it has one. False when it cannot be opened.
bool OpenFile2(veltro::text::LineReader& reader) {
    const EngineSettings& s = Settings();
    if (!reader.Open(veltro::text::FileSystemPath(s.fileName0))) {
        return false;
    }
    std::string_view header;
    if (s.startRow0 == 2) {
        reader.ReadLine(header);
    }
    return true;
}

// Whether a pass over file 2 read the records that were counted, with the log lines when not: the file may
// have been removed, cut short or replaced since. Lines beyond the count are not passed on.
bool CompleteFile2Pass(bool opened, bool failed, std::uint64_t read, std::uint64_t surplus) {
    const EngineSettings& s = Settings();
    return input::CompletePass(veltro::text::FileSystemPath(s.fileName0), opened, failed, read, surplus,
                               static_cast<std::uint64_t>(std::max(s.rows0, 0)), 2);
}

// Calls `each(line)` for every counted data line of file 2. An empty line is a record. False when the pass
// did not read them all.
template <typename Each> bool ForEachFile2Line(const Each& each) {
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    const bool opened = OpenFile2(reader);
    const auto counted = static_cast<std::uint64_t>(std::max(Settings().rows0, 0));
    std::uint64_t read = 0;
    std::uint64_t surplus = 0;
    std::string_view line;
    while (opened && reader.ReadLine(line)) {
        if (read == counted) {
            ++surplus;
            continue;
        }
        each(line);
        ++read;
    }
    return CompleteFile2Pass(opened, reader.Failed(), read, surplus);
}

// Streams the counted data lines of file 2 into record 0 of `holder`, calling `each(record number)` after
// each line is parsed. False when the pass did not read them all (logged).
template <typename Each> bool StreamFile2(RecordStore& holder, const Each& each) {
    std::uint32_t record = 0;
    File2LineParser parser(holder);
    return ForEachFile2Line([&](std::string_view line) {
        parser.Parse(line, holder, 0);
        each(record);
        ++record;
    });
}

// The file-2 lines a thread takes at a time, so that threads that drew easy records take more of them.
constexpr std::size_t kLinesPerBatch = 16;

// One-record holders of file-2 lines, one for each thread of `pool`; empty when memory ran out.
std::vector<std::unique_ptr<RecordStore>> LineHolders(const WorkerPool& pool, const EngineSettings& s) {
    std::vector<std::unique_ptr<RecordStore>> holders;
    for (unsigned part = 0; part < pool.size(); ++part) {
        holders.push_back(std::make_unique<RecordStore>(1, File2FieldCount(s), s.fields, StoreSide::File2));
        if (holders.back()->Failed()) {
            return {};
        }
    }
    return holders;
}

// Reads file 2 a block at a time, as input::ForEachLineBlock: the threads of `pool` take batches of a block's
// lines in turn and call work(block, batch, holder, line index in the block) with the line parsed into their
// holder; before(block) and done(block, batches) run on the calling thread, done while the other threads
// work on the next block. False when the file did not give every counted record.
template <typename Before, typename Work, typename Done>
bool ForEachFile2Block(WorkerPool& pool, std::vector<std::unique_ptr<RecordStore>>& holders,
                       const Before& before, const Work& work, const Done& done) {
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    const bool opened = OpenFile2(reader);
    std::uint64_t read = 0;
    std::uint64_t surplus = 0;
    std::vector<File2LineParser> parsers;
    for (const auto& holder : holders) {
        parsers.emplace_back(*holder);
    }
    if (opened) {
        input::ForEachLineBlock(
            reader, pool, static_cast<std::uint64_t>(std::max(Settings().rows0, 0)), &surplus, kLinesPerBatch,
            before,
            [&](unsigned part, const input::LineBlock& block, std::size_t i) {
                RecordStore& holder = *holders[part];
                parsers[part].Parse(block.Line(i), holder, 0);
                work(block, i / kLinesPerBatch, holder, i);
            },
            [&](const input::LineBlock& block, std::size_t batches) {
                read += block.size();
                done(block, batches);
            });
    }
    return CompleteFile2Pass(opened, reader.Failed(), read, surplus);
}

// The pairs' patterns counted into `table`, file 2 streamed once: its lines parsed and looked up on the pool
// of threads, each block's then handed to the count whole on the calling thread. `ranked`, when given, is a
// counter that has ranked file 1 already. `complete` is false when the pass did not read every counted
// record.
void CountPatterns(const RecordStore& store1, RecordStore& holder, const Sink& sink, PatternTable& table,
                   std::unique_ptr<LinkPatternCounter> ranked, bool& complete) {
    const EngineSettings& s = Settings();
    const std::unique_ptr<LinkPatternCounter> made =
        ranked ? std::move(ranked) : std::make_unique<LinkPatternCounter>(store1, table.NumFields());
    LinkPatternCounter& counter = *made;
    counter.CountInto(table);
    WorkerPool pool(ScoringThreadCount());
    std::vector<std::unique_ptr<RecordStore>> holders;
    if (pool.size() > 1) {
        holders = LineHolders(pool, s);
    }
    if (holders.empty()) {
        complete = StreamFile2(holder, [&](std::uint32_t record) {
            sink.Event3(static_cast<INT>(record), s.rows0);
            counter.Add(holder, 0);
        });
    } else {
        LinkPatternCounter::PreparedBatch prepared[3]; // by block slot
        complete = ForEachFile2Block(
            pool, holders,
            [&](const input::LineBlock& block) { counter.Ready(prepared[block.slot], block.size()); },
            [&](const input::LineBlock& block, std::size_t, const RecordStore& line, std::size_t i) {
                counter.PrepareAt(line, 0, prepared[block.slot], i);
            },
            [&](const input::LineBlock& block, std::size_t) {
                for (std::size_t i = 0; i < block.size(); ++i) {
                    sink.Event3(static_cast<INT>(block.first + i), s.rows0);
                }
                counter.Add(prepared[block.slot]);
            });
    }
    counter.Finish();
}

// The m values by EM from the patterns of the pairs sharing a field-0 block, counted by `ranked` when given.
// counted() runs once the pairs are counted and the count's memory is given back.
// False when the run has ended (its code sent): no memory, or file 2 changed since it was counted.
template <typename Counted>
bool EstimateM(const RecordStore& store1, RecordStore& holder, const Sink& sink,
               std::unique_ptr<LinkPatternCounter> ranked, const Counted& counted) {
    bool complete = true;
    const auto count = [&](PatternTable& table) {
        CountPatterns(store1, holder, sink, table, std::move(ranked), complete);
        counted();
    };
    if (RunEmStep(EmRunKind::TwoFile, store1, count, sink).result == EmStepResult::OutOfMemory) {
        sink.Event6(kStatusStoreFailed);
        return false;
    }
    if (!complete) {
        sink.Event6(kStatusFileUnreadable);
        return false;
    }
    return true;
}

// The u of every linking field.
void SetUProbabilities(const RecordStore& store1, EngineSettings& s, Variant variant) {
    Log().Line("namefreq=", s.nameFreqSource);
    Log().Line("num of liniked fields=", s.numLinkFields);
    if (variant == Variant::WithDumps) {
        WriteFieldDumps(store1, 1);
    }
    for (int i = 0; i < s.numLinkFields; ++i) {
        MatchFieldParams& p = s.matchParams[i];
        const int role = s.LinkField(i).role;
        const auto f = static_cast<std::uint32_t>(s.numBlockingOnlyFields + i);
        double u = p.u;
        Log().Line("fld base num=", role);
        if (s.nameFreqSource == 0) {
            u = FrequencyUProb(store1, f, 1);
            Log().Line("u===", u);
            Log().Line(p.m);
        } else if (s.nameFreqSource == 2 || s.nameFreqSource == 3) {
            const double f1 = FrequencyUProb(store1, f, 1);
            u = UForNameTables(role, f1, f1);
        }
        p.u = CapFinalU(i, std::max(u, 0.000001));
        Log().Line("m=", p.m);
        Log().Line("u=", p.u);
    }
}

// Scores every file-2 record against file 1 into `pairs`. The file is read in blocks of lines; the threads of
// a fixed pool take batches of a block's lines in turn and parse and score each batch into its own list, then
// the calling thread sends the block's progress events and appends the lists, in record order, so that the
// pairs and the sink calls are those of a run on one thread.
enum class Scoring { Done, NoMemory, FileChanged };
Scoring ScoreFile2(const RecordStore& store1, const EngineSettings& s, bool alt, PairList& pairs,
                   const Sink& sink) {
    WorkerPool pool(ScoringThreadCount());
    std::vector<std::unique_ptr<RecordStore>> holders = LineHolders(pool, s);
    if (holders.empty()) {
        return Scoring::NoMemory;
    }
    LinkScoringTables tables;
    tables.Build(store1, s, &pool);
    const auto scoreRecord = alt ? ScoreLinkRecordAlt : ScoreLinkRecord;
    const auto score = [&](std::uint32_t record, const RecordStore& holder, PairList& list) {
        scoreRecord(record, holder, store1, s, list, &tables);
    };
    if (pool.size() == 1) {
        RecordStore& holder = *holders[0];
        const bool complete = StreamFile2(holder, [&](std::uint32_t record) {
            sink.Event3(static_cast<INT>(record), s.rows0);
            score(record, holder, pairs);
        });
        return complete ? Scoring::Done : Scoring::FileChanged;
    }

    std::vector<PairList> found[3]; // by block slot and batch
    const bool complete = ForEachFile2Block(
        pool, holders,
        [&](const input::LineBlock& block) {
            const std::size_t batches = (block.size() + kLinesPerBatch - 1) / kLinesPerBatch;
            if (found[block.slot].size() < batches) {
                found[block.slot].resize(batches);
            }
        },
        [&](const input::LineBlock& block, std::size_t b, const RecordStore& holder, std::size_t i) {
            score(static_cast<std::uint32_t>(block.first + i), holder, found[block.slot][b]);
        },
        [&](const input::LineBlock& block, std::size_t batches) {
            for (std::size_t i = 0; i < block.size(); ++i) {
                sink.Event3(static_cast<INT>(block.first + i), s.rows0);
            }
            for (std::size_t b = 0; b < batches; ++b) {
                PairList& list = found[block.slot][b];
                pairs.insert(pairs.end(), list.begin(), list.end());
                list.clear();
            }
        });
    return complete ? Scoring::Done : Scoring::FileChanged;
}

void RunTwoFileLinkage(Variant variant, const Sink& sink) {
    EngineSettings& s = Settings();
    const std::unique_ptr<RecordStore> opened = OpenFile1OfTwoFileRun(sink, variant == Variant::WithDumps);
    if (!opened) {
        return;
    }
    RecordStore& store1 = *opened;
    const auto rows = static_cast<std::int32_t>(store1.NumRecords());

    // File 1's block indexes and value counts, and the u counts asked for by the EM step and again for the
    // final u, need nothing of file 2: on several threads they are made while this one counts file 2, their
    // log lines following as if they came after.
    IndexSteps indexes = StoreIndexSteps(store1, s, StoreSide::File1);
    std::optional<KeptFrequencyUProbs> keptU;
    if (s.compMprob == 1 || (s.nameFreqSource == 0 || s.nameFreqSource == 2 || s.nameFreqSource == 3)) {
        keptU.emplace(store1);
    }
    const auto buildIndexes = [&] {
        if (keptU) {
            indexes.BuildKeepingU(*keptU, LinkingStoreFields(s));
        } else {
            indexes.Build();
        }
    };
    const bool alongside = ScoringThreadCount() > 1;
    // The EM count's ranking of file 1 needs only its field-0 block index: on several threads it is done
    // once file 2 is counted, while the other indexes are still being built.
    std::unique_ptr<LinkPatternCounter> ranked;
    if (alongside) {
        std::future<void> built = RunAside(true, buildIndexes);
        // File 2's count takes a third of the threads: the indexes, the longer of the two, keep the rest.
        CountFile2(sink, std::max(1U, (ScoringThreadCount() + 1) / 3));
        if (s.compMprob == 1 && built.wait_for(std::chrono::seconds(0)) != std::future_status::deferred &&
            indexes.WaitForBlockIndex(0)) {
            try {
                ranked = std::make_unique<LinkPatternCounter>(store1,
                                                              std::clamp(s.numLinkFields, 0, kMaxLinkFields));
            } catch (const std::bad_alloc&) {
                // the EM step ranks it again, and ends the run when it finds no memory either
            }
        }
        built.get();
    } else {
        CountFile2(sink);
    }

    RecordStore holder(1, File2FieldCount(s), s.fields, StoreSide::File2);
    if (holder.Failed()) {
        SendRunError(sink);
        return;
    }
    if (rows == 0 || s.rows0 <= 0) {
        sink.Event6(kStatusEmptyInput);
        return;
    }

    if (!alongside) {
        buildIndexes();
    }
    indexes.LogResults();
    // The copies of file 1 in block order need nothing of the m and u values: on several threads they are
    // made while this one works those out, once the EM's count has given its memory back.
    std::future<void> clustered;
    const auto cluster = [&] {
        if (alongside && !clustered.valid()) {
            clustered = RunAside(true, [&store1] { ClusterForScoring(store1); });
        }
    };
    if (s.compMprob == 1 && !EstimateM(store1, holder, sink, std::move(ranked), cluster)) {
        return;
    }
    cluster();

    sink.Event6(kStatusScoring);
    SetUProbabilities(store1, s, variant);
    keptU.reset();

    Log().Line("Reading File 2");
    PairList pairs;
    if (clustered.valid()) {
        clustered.get();
    } else {
        ClusterForScoring(store1);
    }
    const Scoring scored = ScoreFile2(store1, s, variant == Variant::HighScoreSet, pairs, sink);
    // The report's order needs only the pairs: on several threads it is worked out from here on.
    std::future<LinkagePairOrder> order;
    if (scored == Scoring::Done && !pairs.empty()) {
        order = StartLinkagePairOrder(pairs);
    }
    // The copies in block order are unmapped, and the scoring's tables and lists are freed, but the heap
    // keeps their pages: the report's copy of the paired file-2 records is mapped apart and its order made on
    // another thread, so they would only add to the peak. On several threads the copies and the pages are
    // handed back on another one while this one goes on: the report reads only the records of file 1.
    std::future<void> returned = RunAside(ScoringThreadCount() > 1, [&store1] {
        store1.DropClusters();
        ReturnFreeHeapPages();
    });
    if (ScoringThreadCount() == 1) {
        returned.get();
    }
    if (scored == Scoring::NoMemory) {
        SendRunError(sink);
        return;
    }
    if (scored == Scoring::FileChanged) {
        sink.Event6(kStatusFileUnreadable); // no report from a file-2 pass that fell short
        return;
    }
    if (variant == Variant::HighScoreSet) {
        Log().Line("hscoreset size=", pairs.size());
    }

    bool reportFailed = false;
    if (s.nonmatchReport == 1) {
        sink.Event6(kStatusWritingNonmatch);
        // Every file-2 record is a non-match when no pair was kept: the report is written all the same.
        reportFailed = WriteCompleteNonmatchReport(pairs, sink) == ReportResult::Failed;
        if (variant == Variant::BestPair) {
            Log().Line("start report");
        }
    }

    sink.Event6(kStatusWritingReport);
    if (variant == Variant::BestPair) {
        Log().Line("number of linked pairs=", pairs.size());
    }

    if (!pairs.empty()) {
        auto store2 = std::make_unique<RecordStore>(static_cast<std::uint32_t>(pairs.size()),
                                                    File2FieldCount(s), s.fields, StoreSide::File2);
        if (store2->Failed()) {
            SendRunError(sink);
            return;
        }
        if (WriteLinkageReport(store1, *store2, pairs, sink, RunReportClock(), std::move(order)) ==
            ReportResult::Failed) {
            reportFailed = true;
        }
        Log().Line("finish report");
    } else if (variant == Variant::WithDumps) {
        return; // no outcome code; the log stays open
    } else {
        sink.Event6(kStatusNoMatches);
    }

    Log().Close();
    if (returned.valid()) {
        returned.wait();
    }
    sink.Event6(reportFailed ? kStatusFileUnreadable : kStatusFinished);
}

} // namespace

void RunLinkage(const Sink& sink) {
    RunTwoFileLinkage(Variant::BestPair, sink);
}
void RunLinkageHighScore(const Sink& sink) {
    RunTwoFileLinkage(Variant::HighScoreSet, sink);
}
void RunLinkageWithDumps(const Sink& sink) {
    RunTwoFileLinkage(Variant::WithDumps, sink);
}

} // namespace corvane
