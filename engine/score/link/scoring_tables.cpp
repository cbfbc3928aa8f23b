#include "engine/score/cutoff_threshold.h"
#include "engine/score/field_states.h"
#include "engine/score/link/quick_outcomes.h"
#include "engine/score/link/table_setup.h"
#include "engine/score/link_scoring_tables.h"

#include <algorithm>
#include <new>

// LinkScoringTables::Build: the rounds of its steps on the pool, and the first of the steps, the quick
// score's tables of outcomes.
namespace corvane {

namespace link_scoring {

void Round::Add(std::size_t count, std::atomic<bool>& failed, std::function<void(std::size_t)> each) {
    if (count > 0) {
        steps_.push_back({count, &failed, std::move(each)});
    }
}

void Round::Run(WorkerPool* pool) {
    std::size_t total = 0;
    for (const Step& step : steps_) {
        total += step.count;
    }
    ForEachPart(pool, total, [&](std::size_t i) {
        for (const Step& step : steps_) {
            if (i >= step.count) {
                i -= step.count;
                continue;
            }
            if (!step.failed->load(std::memory_order_relaxed)) {
                try {
                    step.each(i);
                } catch (const std::bad_alloc&) {
                    step.failed->store(true, std::memory_order_relaxed);
                }
            }
            return;
        }
    });
    steps_.clear();
}

} // namespace link_scoring

void LinkScoringTables::Setup::OutcomesFirst(Round& round) {
    const int l = std::clamp(std::min(s.numLinkFields, kMaxFields - nb), 0, kMaxLinkFields);
    t.quickFields_ = 0;
    for (auto& outcomes : t.quickOutcomes_) {
        outcomes.clear();
    }
    if (l == 0 || l > kMaxTabledFields) {
        return;
    }
    for (int k = 0; k < l; ++k) {
        agree[k] = t.weights_[k].agree;
        disagree[k] = t.weights_[k].disagree;
    }
    OrderBySwing(agree, disagree, l, t.quickOrder_);
    least = LeastScoreReaching(s.lowCutoff, l);
    try {
        for (auto& outcomes : t.quickOutcomes_) {
            outcomes.resize(std::size_t{1} << (2 * l));
        }
    } catch (const std::bad_alloc&) {
        for (auto& outcomes : t.quickOutcomes_) {
            outcomes.clear(); // the walk compares every field
        }
        return;
    }
    t.quickFields_ = l;
    // A table that rules nothing out still serves: the walk's keys tell the fields' states for the full
    // score more cheaply than the records do.
    round.Add(3, outcomesFailed, [this, l](std::size_t kind) {
        link_scoring::TabulateQuickOutcomes(static_cast<link_scoring::ScorerKind>(kind), s, nb, l, agree,
                                            disagree, least, t.quickOutcomes_[kind].data());
    });
}

void LinkScoringTables::Build(const RecordStore& store1, const EngineSettings& s, WorkerPool* pool) {
    for (int k = 0; k < kMaxLinkFields; ++k) {
        weights_[k] = WeightsOf(s.matchParams[k]);
    }
    Setup setup(*this, store1, s, pool);
    Setup::Round round;
    setup.OutcomesFirst(round);
    setup.BlockTablesFirst(round);
    setup.QuickKeysFirst(round);
    setup.NamesFirst(round);
    setup.Buffers();
    round.Run(pool);

    std::deque<Setup::TextField>& text = setup.textFields;
    setup.BlockTablesSecond(round);
    setup.NamesSecond(round);
    round.Run(pool);
    setup.BlockTablesLast();
    setup.NamesLast();
    if (!text.empty()) {
        setup.TextGroups(round, text[0], 0); // into the buffers the name weights' numbers took
        round.Run(pool);
    }

    // Each text field's values numbered and joined, then its keys made while the next one's values are
    // grouped, into the other buffers.
    for (std::size_t i = 0; i < text.size(); ++i) {
        setup.TextNumbers(round, text[i]);
        round.Run(pool);
        setup.TextJoin(round, text[i]);
        round.Run(pool);
        setup.TextKeys(round, text[i]);
        if (i + 1 < text.size()) {
            setup.TextGroups(round, text[i + 1], (i + 1) % 2);
        }
        round.Run(pool);
        Setup::Free(text[i]);
    }
    setup.QuickKeysLast();
    setup.numbers.clear();
    for (Bytes& groupOf : setup.groupsOf) {
        groupOf = {};
    }
}

} // namespace corvane
