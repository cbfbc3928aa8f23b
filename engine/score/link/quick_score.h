#pragma once

#include "engine/compare/jaro.h"
#include "engine/compare/packed_text.h"
#include "engine/phonetic/name_text.h"
#include "engine/score/cutoff_threshold.h"
#include "engine/score/link/record_scorer.h"

#include <string_view>

// The quick score of a pair: each linking field agrees or not by a plain comparison of the values as they
// are stored (the mismatch count for SSN and birth date, equality with case ignored for the others), in the
// states of field_states.h, and its total (quick_outcomes.h). It reads the candidate's values into y_ and
// its states into skip_ and quickAgrees_, where the full score takes them up. The fields are prepared once
// for each scored record (PrepareQuick), so that a candidate's field is compared from its slot alone.
//
// Part of the translation unit of link_scorer.cpp, which alone includes it: the unnamed namespace gives the
// scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::link_scoring {
namespace {

template <ScorerKind Kind> inline void LinkScorer<Kind>::PrepareQuick() {
    wideLengths_ = store1_.WideLengths();
    crossPacked_ =
        last_ >= 0 && first_ >= 0 && ownLast_.Pack(x_[last_], false) && ownFirst_.Pack(x_[first_], false);
    swapKeysOwn_ =
        Kind == ScorerKind::Best && crossPacked_ && !FoldSensitive(x_[last_]) && !FoldSensitive(x_[first_]);
    quickFields_ = quick_;
    for (int k = 0; k < L_; ++k) {
        QuickField& q = quick_[k];
        const auto f = static_cast<std::uint32_t>(nb_ + k);
        q.offset = store1_.SlotOffset(f);
        const bool count = k == ssn_ || k == birth_;
        if (missing2_[k]) {
            q.kind = QuickKind::Skipped;
        } else if (q.x.Pack(x_[k], !count)) {
            q.kind = count ? QuickKind::Count : QuickKind::Equal;
        } else {
            q.kind = count ? QuickKind::CountBytes : QuickKind::EqualBytes;
        }
        std::string_view missing[kMaxMissingForms];
        q.numMissing = QuickMissingValues(s_, static_cast<int>(f), k, missing);
        q.missingPacked = true;
        for (int i = 0; i < q.numMissing; ++i) {
            q.missingPacked = q.missing[i].Pack(missing[i], false) && q.missingPacked;
        }
        if (!q.missingPacked) {
            missing1_[k] = MissingValueTest(k, MissingValueTest::Side::File1);
        }
    }
    // The table of outcomes, when made for these fields: fields missing in the scored record start out
    // missing, the others unknown until compared.
    outcomes_ = tables_ ? tables_->QuickOutcomes(static_cast<int>(Kind), L_) : nullptr;
    if (outcomes_) {
        quickStart_ = 0;
        numQuickOrder_ = 0;
        for (int i = 0; i < L_; ++i) {
            const int k = tables_->QuickOrder(i);
            if (quick_[k].kind != QuickKind::Skipped) {
                quickStart_ |= std::uint32_t{kFieldOpen} << (2 * k);
                PrepareStep(k, steps_[numQuickOrder_++]);
            }
        }
    }
}

// Whether the quick score of the record whose fields' states are pattern_ reaches quickFloor_, when
// the table of outcomes leaves it open.
template <ScorerKind Kind> inline bool LinkScorer<Kind>::PatternReaches(const char* record) {
    const std::uint8_t outcome = outcomes_[pattern_];
    if (outcome == 3 || outcome == 0) { // 0 only when no field was compared
        return outcome == 3;
    }
    // Only the swapped-name test decides (Best, neither name agreeing): it reads both names, compared
    // or not.
    y_[last_] = store1_.ValueIn(record, static_cast<std::uint32_t>(nb_ + last_));
    y_[first_] = store1_.ValueIn(record, static_cast<std::uint32_t>(nb_ + first_));
    const int swapped = SwappedNamesAgree() ? 1 : 0;
    return ((outcome >> swapped) & 1) != 0;
}

// The quick score's state of linking field k of the file-1 record at `record`, whose value it puts in y.
template <ScorerKind Kind>
inline std::uint8_t LinkScorer<Kind>::QuickStateOf(int k, const char* record, std::string_view& y) const {
    const QuickField& q = quickFields_[k];
    const auto f = static_cast<std::uint32_t>(nb_ + k);
    const char* v = record + q.offset;
    const std::size_t n =
        wideLengths_ ? store1_.ValueIn(record, f).size() : static_cast<unsigned char>(record[f]);
    y = std::string_view(v, n);
    if (q.kind == QuickKind::Skipped || n == 0) {
        return kFieldMissing;
    }
    if (q.missingPacked) {
        for (int i = 0; i < q.numMissing; ++i) {
            if (packed::SameAs(q.missing[i], v, n)) {
                return kFieldMissing;
            }
        }
    } else if (missing1_[k](y)) {
        return kFieldMissing;
    }
    return Agrees(q, k, v, n) ? kFieldAgrees : kFieldDisagrees;
}

template <ScorerKind Kind>
inline bool LinkScorer<Kind>::Agrees(const QuickField& q, int k, const char* v, std::size_t n) const {
    switch (q.kind) {
    case QuickKind::Count:
        return packed::Mismatches(q.x, v, n) < 3;
    case QuickKind::CountBytes:
        return CountMismatches(x_[k], std::string_view(v, n)) < 3;
    case QuickKind::Equal:
        return packed::SameAsFolded(q.x, v, n);
    default:
        return EqualNoCase(x_[k], std::string_view(v, n));
    }
}

// QuickStateOf without the value, with few branches: for the walk over a block.
template <ScorerKind Kind>
inline std::uint32_t LinkScorer<Kind>::QuickStateFast(int k, const char* record) const {
    const QuickField& q = quickFields_[k];
    const auto f = static_cast<std::uint32_t>(nb_ + k);
    const char* v = record + q.offset;
    const std::size_t n =
        wideLengths_ ? store1_.ValueIn(record, f).size() : static_cast<unsigned char>(record[f]);
    bool missing = n == 0;
    if (q.missingPacked) {
        for (int i = 0; i < q.numMissing; ++i) {
            missing |= packed::SameAs(q.missing[i], v, n);
        }
    } else {
        missing = missing1_[k](std::string_view(v, n));
    }
    const std::uint32_t agrees = Agrees(q, k, v, n) ? 1 : 0;
    return missing ? std::uint32_t{kFieldMissing} : kFieldDisagrees - agrees;
}

// QuickScore of a record whose pattern WalkBlock found whole.
template <ScorerKind Kind> inline double LinkScorer<Kind>::QuickScoreOfPattern(const char* record) {
    std::uint8_t states[kMaxLinkFields] = {};
    for (int k = 0; k < L_; ++k) {
        y_[k] = store1_.ValueIn(record, static_cast<std::uint32_t>(nb_ + k));
        states[k] = static_cast<std::uint8_t>((pattern_ >> (2 * k)) & 3);
        skip_[k] = states[k] == kFieldMissing;
        quickAgrees_[k] = states[k] == kFieldAgrees;
    }
    return QuickTotal<Kind>(s_, L_, roles_, a_, d_, states, w_, agree_,
                            [this] { return SwappedNamesAgree(); });
}

// The first-stage score: each linking field agrees or not by a plain comparison. Also reads the
// record's linking values and which of them are missing, for the full score.
template <ScorerKind Kind> inline double LinkScorer<Kind>::QuickScore(const char* record) {
    std::uint8_t states[kMaxLinkFields] = {};
    for (int k = 0; k < L_; ++k) {
        states[k] = QuickStateOf(k, record, y_[k]);
        skip_[k] = states[k] == kFieldMissing;
        quickAgrees_[k] = states[k] == kFieldAgrees;
    }
    return QuickTotal<Kind>(s_, L_, roles_, a_, d_, states, w_, agree_,
                            [this] { return SwappedNamesAgree(); });
}

// The quick score's test of last and first names given the other way round.
template <ScorerKind Kind> inline bool LinkScorer<Kind>::SwappedNamesAgree() const {
    if (crossPacked_) {
        return packed::MismatchesNoCase(ownLast_, y_[first_].data(), y_[first_].size()) < 3 &&
               packed::MismatchesNoCase(ownFirst_, y_[last_].data(), y_[last_].size()) < 3;
    }
    return CountMismatchesNoCase(x_[last_], y_[first_]) < 3 &&
           CountMismatchesNoCase(x_[first_], y_[last_]) < 3;
}

} // namespace
} // namespace corvane::link_scoring
