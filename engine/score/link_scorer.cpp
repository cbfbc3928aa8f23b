#include "engine/score/link_scorer.h"

#include "engine/score/cutoff_threshold.h"
#include "engine/score/link/block_walk.h"
#include "engine/score/link/full_score.h"
#include "engine/score/link/quick_score.h"
#include "engine/score/link/record_scorer.h"
#include "engine/score/link/score_bound.h"
#include "engine/settings/engine_log.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

// The linkage scorers. For a file-2 record: for each of its blocking values, the block of file 1 that holds
// it; for each candidate of that block, the quick score (link/quick_score.h, or link/block_walk.h with the
// table of outcomes) and, when it reaches the low cutoff, the full score (link/full_score.h, unless the
// bound of link/score_bound.h proves it changes nothing); then the best pair is kept, or (high-score set)
// every pair that reaches the cutoff. The scorer's state is link/record_scorer.h; what is made once a run
// is LinkScoringTables (link_scoring_tables.h).
namespace corvane {

namespace link_scoring {
namespace {

// For each blocking value of the scored record, its block of file 1; then the best pair kept (the
// high-score set keeps its pairs as it finds them).
template <ScorerKind Kind> inline void LinkScorer<Kind>::Run() {
    if (!Prepare()) {
        return; // nothing to compare on: no pair can be scored
    }
    for (int j = 0; j < nb_; ++j) {
        EvaluateBlock(j, holder_.FieldValue(holderRecord_, static_cast<std::uint32_t>(j)));
    }
    for (int k = 0; k < L_; ++k) {
        if (store1_.Field(static_cast<std::uint32_t>(nb_ + k)).blocking == 1 && !missing2_[k]) {
            EvaluateBlock(nb_ + k, x_[k]);
        }
    }
    if constexpr (!Alt) {
        if (haveBest_) {
            pairs_.push_back(best_);
        }
    }
}

// The scored record's values, weights and roles, its fields prepared for the quick score, and the floors
// of both scores; false when it has no linking field.
template <ScorerKind Kind> inline bool LinkScorer<Kind>::Prepare() {
    nb_ = std::clamp(s_.numBlockingOnlyFields, 0, kMaxFields);
    const std::int64_t l = static_cast<std::int64_t>(holder_.NumFields()) - s_.numIdFields0 - nb_;
    L_ = static_cast<int>(std::clamp<std::int64_t>(l, 0, kMaxLinkFields));
    L_ = std::min(L_, kMaxFields - nb_);
    if (L_ == 0) {
        return false;
    }
    mode_ = s_.nameFreqSource == 3 ? 2 : s_.nameFreqSource;
    if (nameCache_.size() < static_cast<std::size_t>(L_) + 2) {
        nameCache_.resize(static_cast<std::size_t>(L_) + 2);
    }
    nameCache_[CrossLastCache()].Renew();
    nameCache_[CrossFirstCache()].Renew();
    for (int k = 0; k < L_; ++k) {
        const int f = nb_ + k;
        const LinkScoringTables::FieldWeights weights =
            tables_ ? tables_->Weights(k) : LinkScoringTables::WeightsOf(s_.matchParams[k]);
        a_[k] = weights.agree;
        d_[k] = weights.disagree;
        x_[k] = holder_.FieldValue(holderRecord_, static_cast<std::uint32_t>(f));
        missing2_[k] = IsMissingValue2(k, x_[k]);
        own_[k].ready = false;
        nameCache_[k].Renew();
        upperOwn_[k].clear();
        methodWeights_[k] = weights.method;
        nameDisagree_[k] = weights.nameDisagree;
    }
    const LinkRoles roles = FindLinkRoles(s_, nb_, L_);
    roles_ = roles;
    ssn_ = roles.ssn;
    last_ = roles.lastName;
    first_ = roles.firstName;
    birth_ = roles.birthDate;
    middle_ = roles.middleName;
    PrepareQuick();
    quickFloor_ = LeastScoreReaching(s_.lowCutoff, L_);
    passFloor_ = LeastScoreReaching(s_.cutoff, L_);
    boundPrepared_ = false;
    boundField_ = ~std::uint32_t{0};
    if constexpr (Alt) {
        listed_.clear();
    }
    return true;
}

// The block of field `field` of file 1 whose key is `key`: each candidate screened by the quick score, and
// scored in full when it reaches the low cutoff; with the table of outcomes, by WalkBlock.
template <ScorerKind Kind> inline void LinkScorer<Kind>::EvaluateBlock(int field, std::string_view key) {
    const auto f = static_cast<std::uint32_t>(field);
    const BlockList& blocks = store1_.Field(f).blocks;
    if (blocks.empty()) {
        return;
    }
    std::int32_t start = 0;
    std::int32_t end = 0;
    if (tables_) {
        if (!tables_->FindBlockOf(f, key, store1_, start, end)) {
            return;
        }
    } else {
        const std::int32_t b = FindBlock(key, blocks, 0, blocks.size() - 1);
        if (b < 0) {
            return;
        }
        start = store1_.BlockStart(b, f);
        end = blocks[b].end;
    }
    blockField_ = f;
    if (outcomes_) {
        WalkBlock(f, start, end);
        return;
    }
    if (const char* clustered = store1_.ClusteredRecords(f)) {
        const std::size_t size = store1_.RecordSize();
        for (std::int32_t p = start; p < end; ++p) {
            position_ = p;
            Evaluate(static_cast<std::uint32_t>(store1_.SortedRecord(f, p)),
                     clustered + static_cast<std::size_t>(p) * size);
        }
        return;
    }
    for (std::int32_t p = start; p < end; ++p) {
        if (p + kPrefetchDistance < end) {
            Prefetch(store1_.SortedRecord(f, p + kPrefetchDistance));
        }
        const auto r = static_cast<std::uint32_t>(store1_.SortedRecord(f, p));
        position_ = p;
        Evaluate(r, store1_.RecordData(r));
    }
}

template <ScorerKind Kind> inline void LinkScorer<Kind>::Prefetch(std::int32_t r) const {
    const std::size_t size = store1_.RecordSize();
    const char* record = store1_.RecordData(static_cast<std::uint32_t>(r));
    for (std::size_t line = 0; line < size; line += 64) {
        __builtin_prefetch(record + line);
    }
}

// Scores file-1 record r, whose bytes are at `record`, without the table of outcomes.
template <ScorerKind Kind> inline void LinkScorer<Kind>::Evaluate(std::uint32_t r, const char* record) {
    if (QuickScore(record) < quickFloor_) { // score / L_ < lowCutoff
        return;
    }
    Score([r] { return r; });
}

// The full score of the file-1 record numbered recordOf(), whose values and quick states are read,
// unless it is proved that the score could change nothing. The number, which a walk reads from the
// sort index, is read only past the bound.
template <ScorerKind Kind>
template <typename RecordOf>
inline void LinkScorer<Kind>::Score(const RecordOf& recordOf) {
    cheapKnown_ = false;
    if (BoundApplies() && CannotMatter()) {
        return;
    }
    const std::uint32_t r = recordOf();
    if constexpr (!Alt) {
        if (haveBest_ && r == best_.file1Record) {
            return; // reached again through another block: the same score, which does not beat itself
        }
    }
    if constexpr (Alt) {
        if (std::find(listed_.begin(), listed_.end(), r) != listed_.end()) {
            return;
        }
    }
    const double score = FullScore();
    const bool passes = score / L_ >= s_.cutoff;
    if constexpr (Alt) {
        if (passes) {
            pairs_.push_back({file2Record_, r, score});
            listed_.push_back(r);
        }
    } else {
        if (passes && score > bestScore_) {
            best_ = {file2Record_, r, score};
            bestScore_ = score;
            haveBest_ = true;
        }
    }
}

} // namespace
} // namespace link_scoring

namespace {

// The order in which the in-memory scorer walks file 2: the sort index of its first blocking field, or
// none when no field of file 2 blocks.
std::int32_t FirstBlockingField(const RecordStore& store2, const EngineSettings& s) {
    if (s.numBlockingOnlyFields >= 1) {
        return store2.NumFields() > 0 && store2.Field(0).sortIndex ? 0 : -1;
    }
    const int n = std::min(s.numLinkFields, kMaxLinkFields);
    for (int k = 0; k < n; ++k) {
        const auto f = static_cast<std::uint32_t>(k);
        if (f < store2.NumFields() && store2.Field(f).blocking == 1 && store2.Field(f).sortIndex) {
            return k;
        }
    }
    return -1;
}

} // namespace

void UseFullScoreBound(bool on) {
    link_scoring::useFullScoreBound.store(on, std::memory_order_relaxed);
}

void ScoreLinkRecord(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                     const EngineSettings& s, PairList& pairs, const LinkScoringTables* tables) {
    link_scoring::LinkScorer<link_scoring::ScorerKind::Best>(file2Record, holder, 0, store1, s, pairs, tables)
        .Run();
}

void ScoreLinkRecordAlt(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                        const EngineSettings& s, PairList& pairs, const LinkScoringTables* tables) {
    link_scoring::LinkScorer<link_scoring::ScorerKind::Alt>(file2Record, holder, 0, store1, s, pairs, tables)
        .Run();
}

void ScoreLinkPairs(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                    const EngineSettings& s, PairList& pairs, const Sink& sink) {
    sink.Event3(static_cast<INT>(file2Record), s.rows0);
    ScoreLinkRecord(file2Record, holder, store1, s, pairs);
}

void ScoreLinkPairsAlt(std::uint32_t file2Record, const RecordStore& holder, const RecordStore& store1,
                       const EngineSettings& s, PairList& pairs, const Sink& sink) {
    sink.Event3(static_cast<INT>(file2Record), s.rows0);
    ScoreLinkRecordAlt(file2Record, holder, store1, s, pairs);
}

void ScoreLinkPairsBest(const RecordStore& store2, const RecordStore& store1, const EngineSettings& s,
                        PairList& pairs, const Sink& sink) {
    const int l = s.numLinkFields;
    for (int k = 0; k < l && k < kMaxLinkFields; ++k) {
        Log().Line("dwgt=", DisagreementWeight(s.matchParams[k]));
        Log().Line("wgt=", AgreementWeight(s.matchParams[k]));
    }
    LinkScoringTables tables;
    tables.Build(store1, s);
    const std::int32_t order = FirstBlockingField(store2, s);
    const auto n2 = static_cast<std::int32_t>(store2.NumRecords());
    for (std::int32_t i = 0; i < n2 && order >= 0; ++i) {
        sink.Event3(i + 1, n2);
        const auto r2 = static_cast<std::uint32_t>(store2.SortedRecord(static_cast<std::uint32_t>(order), i));
        link_scoring::LinkScorer<link_scoring::ScorerKind::InMemory>(r2, store2, r2, store1, s, pairs,
                                                                     &tables)
            .Run();
    }
    Log().Line("computing score done!");
}

} // namespace corvane
