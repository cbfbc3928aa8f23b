#pragma once

#include "engine/compare/jaro.h"
#include "engine/compare/packed_text.h"
#include "engine/phonetic/name_text.h"
#include "engine/score/dedup/gathered_block.h"
#include "engine/score/dedup/screen_bits.h"
#include "engine/score/dedup/walker.h"
#include "engine/score/field_states.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// The screening pass of a pair: plain equality (case ignored) and the mismatch counts of SSN and birth
// date, field by field, with the swapped-name gain; it lets a pair go on to the full score when its score
// per linking field reaches the low cutoff. With the table of outcomes a partner's fields are compared,
// largest swing first, only until the table settles the outcome, and a gathered block's partners are
// screened all at once from their hashes and first words, the fields whose agreement those leave open
// being confirmed one by one. Every way decides each pair as the field-by-field pass would.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// The screening of all r's partners in the gathered block at once, field by field, those from place
// `first` on in the order of the record numbers: each one's pattern (bits 0 .. 15), a field still to be
// confirmed (marked by bit 16 + k for field k; GatheredReaches) taken as not compared yet. A field agrees
// only if its hashes are equal (equality) or its first 8 bytes mismatch in fewer than 3 places (mismatch
// count); it disagrees otherwise.
// The places whose outcome the pattern does not settle as failing go to open_.
void DedupWalker::ScreenGatheredBlock(const GatheredBlock& block, std::int32_t first) {
    const auto n = static_cast<std::size_t>(block.size() - first);
    const auto from = static_cast<std::size_t>(first);
    patterns_.assign(n, 0);
    std::uint32_t* __restrict pattern = patterns_.data();
    unsigned present = 0;
    for (int i = 0; i < numSteps_; ++i) {
        const ScreenStep& step = steps_[i];
        const unsigned shift = 2 * static_cast<unsigned>(step.k);
        present |= 1u << step.k;
        const std::uint32_t agrees =
            (std::uint32_t{kFieldOpen} << shift) | (1u << (kUnconfirmedShift + step.k));
        const std::uint32_t disagrees = 2u << shift;
        if (!step.count) {
            const std::uint32_t* __restrict hashes = block.FieldHashes(step.k) + from;
            const std::uint32_t own = rHashes_[step.k];
            for (std::size_t m = 0; m < n; ++m) {
                pattern[m] |= hashes[m] == own ? agrees : disagrees;
            }
            continue;
        }
        // The first word's mismatches are part of the count: 3 of them settle a disagreement. When the
        // first word holds all of r's value they settle an agreement too.
        const std::uint32_t* __restrict lengths = block.FieldLengths(step.k) + from;
        const std::uint64_t* __restrict words = block.FieldWords(step.k) + from;
        const std::uint32_t maybe = step.size <= 8 ? std::uint32_t{kFieldAgrees} << shift : agrees;
        if (!step.noZeroByte) {
            for (std::size_t m = 0; m < n; ++m) {
                const std::uint32_t shared = std::min(step.size, lengths[m]);
                const int count =
                    static_cast<int>(step.size - shared) +
                    packed::NonzeroBytes((words[m] ^ step.firstWord) & packed::kKeep[std::min(shared, 8u)]);
                pattern[m] |= count < 3 ? maybe : disagrees;
            }
        } else if (step.size <= 8) {
            // The partner's bytes past its end are 0 and r's are not: each such position of r's value
            // mismatches by itself, as the count has it.
            const std::uint64_t keep = packed::kKeep[step.size];
            for (std::size_t m = 0; m < n; ++m) {
                pattern[m] |=
                    packed::NonzeroBytes((words[m] ^ step.firstWord) & keep) < 3 ? maybe : disagrees;
            }
        } else {
            // Past the first word, r's positions beyond the partner's end count.
            const auto size = static_cast<int>(step.size);
            for (std::size_t m = 0; m < n; ++m) {
                const int beyond = size - std::max(static_cast<int>(lengths[m]), 8);
                const int count = std::max(beyond, 0) + packed::NonzeroBytes(words[m] ^ step.firstWord);
                pattern[m] |= count < 3 ? maybe : disagrees;
            }
        }
    }
    // Fields missing in the partner: state 0, nothing to confirm. Then the partners whose outcome is not
    // settled as failing with the fields to confirm left open.
    const std::uint32_t* __restrict missing = block.MissingMasks() + from;
    const std::uint32_t presentMask = MissingMask(present);
    const std::uint8_t* outcomes = t_.outcomes.data();
    open_.resize(n);
    std::uint32_t* __restrict open = open_.data();
    std::size_t opened = 0;
    for (std::size_t m = 0; m < n; ++m) {
        const std::uint32_t screened = pattern[m] & ~(missing[m] & presentMask);
        pattern[m] = screened;
        open[opened] = static_cast<std::uint32_t>(m);
        opened += outcomes[screened & 0xffffu] != 0 ? 1 : 0;
    }
    open_.resize(opened);
}

// Whether the gathered block's record m reaches the low cutoff in the screening pass, from its pattern:
// fields still to be confirmed are left open while the table settles the outcome without them, else
// compared in full.
bool DedupWalker::GatheredReaches(const GatheredBlock& block, std::int32_t m, std::uint32_t screened) {
    const std::uint8_t* outcomes = t_.outcomes.data();
    const unsigned unconfirmed = screened >> kUnconfirmedShift;
    std::uint32_t pattern = screened & 0xffffu; // the fields to confirm not compared yet
    std::uint8_t outcome = outcomes[pattern];
    if (outcome == 0 || (outcome & 4) != 0) {
        return outcome != 0;
    }
    const GatheredPartner q = block.Partner(m);
    if (unconfirmed != 0) {
        for (int k = 0; k < t_.l; ++k) {
            if ((unconfirmed >> k) & 1u) {
                const std::uint32_t state = Agrees(steps_[stepOf_[k]], q) ? kFieldAgrees : kFieldDisagrees;
                pattern = (pattern & ~(3u << (2 * k))) | (state << (2 * k));
            }
        }
        outcome = outcomes[pattern];
        if (outcome == 0 || (outcome & 4) != 0) {
            return outcome != 0;
        }
    }
    return ((outcome >> (SwappedNamesAgree(q) ? 1 : 0)) & 1) != 0;
}

void DedupWalker::StartScreen() {
    rHashes_ = t_.hashes + static_cast<std::size_t>(r_) * static_cast<std::size_t>(t_.l);
    if (t_.outcomes.empty()) {
        return;
    }
    const unsigned missing = t_.missing[r_];
    screenStart_ = 0;
    numSteps_ = 0;
    for (int i = 0; i < t_.l; ++i) {
        const int k = t_.order[i];
        if ((missing & (1u << k)) == 0) {
            screenStart_ |= std::uint32_t{kFieldOpen} << (2 * k);
            ScreenStep& step = steps_[numSteps_++];
            step.k = k;
            step.count = t_.countMismatches[k];
            step.made = false;
            const std::size_t head = std::min<std::size_t>(rValues_[k].size(), 8);
            step.firstWord = packed::PartialWord(rValues_[k].data(), head);
            step.noZeroByte = static_cast<std::size_t>(packed::NonzeroBytes(step.firstWord)) == head;
            step.size = static_cast<std::uint32_t>(rValues_[k].size());
            stepOf_[k] = numSteps_ - 1;
        }
    }
    startOutcome_ = t_.outcomes[screenStart_];
    const int last = t_.roles.lastName;
    const int first = t_.roles.firstName;
    rNamesState_ = last >= 0 && first >= 0 ? kNamesToPack : kNamesUnpacked;
}

void DedupWalker::PackOnce(const ScreenStep& step) const {
    if (!step.made) {
        step.made = true;
        step.packed = step.x.Pack(rValues_[step.k], !step.count);
    }
}

// Whether the step's field, missing on neither side, agrees in the screening pass.
template <typename Partner> bool DedupWalker::Agrees(const ScreenStep& step, const Partner& q) const {
    const int k = step.k;
    if (!step.count) {
        if (rHashes_[k] != q.hashes[k]) {
            return false;
        }
        PackOnce(step);
        const std::string_view w = q.Value(k);
        return step.packed ? packed::SameAsFolded(step.x, w.data(), w.size()) : EqualNoCase(rValues_[k], w);
    }
    PackOnce(step);
    const std::string_view w = q.Value(k);
    if (!step.packed) {
        return CountMismatches(rValues_[k], w) < 3;
    }
    // The first word settles most values: its mismatches are part of the count (packed::Mismatches).
    const std::size_t shared = std::min(step.x.size, w.size());
    const int first =
        static_cast<int>(step.x.size - shared) +
        packed::NonzeroBytes((packed::Word(w.data()) ^ step.x.w[0]) & packed::PrefixMask(shared, 0));
    return first < 3 && (step.x.words <= 1 || packed::Mismatches(step.x, w.data(), w.size()) < 3);
}

// The screening pass from the table of outcomes: whether the pair's screening score reaches the low cutoff.
template <typename Partner> bool DedupWalker::ScreenReaches(const Partner& q) const {
    const std::uint8_t* outcomes = t_.outcomes.data();
    if (startOutcome_ == 0 || (startOutcome_ & 4) != 0) {
        return startOutcome_ != 0; // settled whatever the fields hold
    }
    std::uint32_t pattern = screenStart_;
    for (int i = 0; i < numSteps_; ++i) {
        const ScreenStep& step = steps_[i];
        const int k = step.k;
        const std::uint32_t state = (q.missing & (1u << k)) != 0 ? kFieldMissing
                                    : Agrees(step, q)            ? kFieldAgrees
                                                                 : kFieldDisagrees;
        pattern -= (kFieldOpen - state) << (2 * k);
        if (outcomes[pattern] == 0 || (outcomes[pattern] & 4) != 0) {
            return outcomes[pattern] != 0;
        }
    }
    // Only the swapped-name test decides: neither name agrees.
    return ((outcomes[pattern] >> (SwappedNamesAgree(q) ? 1 : 0)) & 1) != 0;
}

// The screening's test of r's last and first names against the partner's first and last names.
template <typename Partner> bool DedupWalker::SwappedNamesAgree(const Partner& q) const {
    const std::string_view qLast = q.Value(t_.roles.lastName);
    const std::string_view qFirst = q.Value(t_.roles.firstName);
    if (rNamesState_ == kNamesToPack) {
        rNamesState_ = rLast_.Pack(rValues_[t_.roles.lastName], false) &&
                               rFirst_.Pack(rValues_[t_.roles.firstName], false)
                           ? kNamesPacked
                           : kNamesUnpacked;
    }
    return rNamesState_ == kNamesPacked
               ? packed::MismatchesNoCase(rLast_, qFirst.data(), qFirst.size()) < 3 &&
                     packed::MismatchesNoCase(rFirst_, qLast.data(), qLast.size()) < 3
               : CountMismatchesNoCase(rValues_[t_.roles.lastName], qFirst) < 3 &&
                     CountMismatchesNoCase(rValues_[t_.roles.firstName], qLast) < 3;
}

// The cheap pass: plain equality and mismatch counts only.
template <typename Partner> double DedupWalker::Screen(const Partner& q) const {
    const unsigned missing = t_.missing[r_] | q.missing;
    const std::uint32_t* rHashes = rHashes_;
    double score = 0.0;
    bool lastMarked = false;
    bool firstMarked = false;
    for (int k = 0; k < t_.l; ++k) {
        if (missing & (1u << k)) {
            continue;
        }
        const std::string_view w = q.Value(k);
        bool agrees;
        if (t_.countMismatches[k]) {
            agrees = CountMismatches(rValues_[k], w) < 3;
        } else {
            agrees = rHashes[k] == q.hashes[k] && EqualNoCase(rValues_[k], w);
            if (agrees && k == t_.roles.lastName) {
                lastMarked = true;
            } else if (agrees && k == t_.roles.firstName) {
                firstMarked = true;
            }
        }
        score += agrees ? t_.agree[k] : t_.disagree[k];
        if (score + t_.best[k + 1] - (lastMarked || firstMarked ? t_.swapGain : 0.0) < t_.screenFloor) {
            return -std::numeric_limits<double>::infinity();
        }
    }
    const int last = t_.roles.lastName;
    const int first = t_.roles.firstName;
    if (last >= 0 && first >= 0 && !lastMarked && !firstMarked &&
        CountMismatchesNoCase(rValues_[last], q.Value(first)) < 3 &&
        CountMismatchesNoCase(rValues_[first], q.Value(last)) < 3) {
        score += t_.agree[last] - t_.disagree[last];
    }
    return score;
}

} // namespace
} // namespace corvane::dedup_scoring
