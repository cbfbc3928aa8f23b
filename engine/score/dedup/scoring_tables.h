#pragma once

#include "engine/compare/field_weights.h"
#include "engine/compare/jaro.h"
#include "engine/compare/method_weight.h"
#include "engine/parallel/worker_pool.h"
#include "engine/phonetic/double_metaphone.h"
#include "engine/score/dedup/link_span.h"
#include "engine/score/dedup_scorer.h"
#include "engine/score/field_states.h"
#include "engine/settings/engine_log.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// What every walker of the deduplication reads and none changes, made once before any walk: the weights of
// the linking fields, each record's missing bits and value hashes, the screening's table of outcomes by
// pattern of field states (field_states.h) and the tables of the bound on the full score. The weights and
// the Double Metaphone test are logged as they are made.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// How a linking field enters the bound on the full score: weighed exactly as the full score weighs it
// (value-specific or exact, middle name, a method comparing the values or their beginnings for equality, a
// method that reads no name rule, this one only when the bound needs it), or by its largest weight (a name
// field, by the name rules for the walked record's name; a name-like method, by the method's largest).
enum class FieldBound : std::uint8_t { ValueSpecific, Name, Middle, Same, Method, MethodCap };

// What every walker reads and none changes: the weights of the linking fields and, per record, its missing
// bits and value hashes. Made once, before any walk.
struct ScoringTables {
    int b = 0;
    int l = 0;
    std::uint32_t n = 0;
    int walkField = -1; // -1: no blocking field, no pair
    double agree[kMaxLinkFields] = {};
    MethodWeights methodWeights[kMaxLinkFields]; // what FieldWeightByMethod grades between
    double disagree[kMaxLinkFields] = {};
    bool countMismatches[kMaxLinkFields] = {}; // the SSN and birth-date fields screen by mismatch count
    bool keepNames = false; // name weights kept for the walked record's partners of the same name
    LinkRoles roles;
    // Per record: bit k set when linking value k is missing; FoldedHash of each linking value. Those of the
    // record tests given to the scoring, or of its own.
    const std::uint16_t* missing = nullptr;
    const std::uint32_t* hashes = nullptr;
    std::unique_ptr<DedupRecordTests> ownTests;
    // The screening pass stops a pair as soon as even agreement on every field left cannot bring it to the
    // low cutoff: best[k] is the most that fields k .. L - 1 and the swapped-name gain can add, and
    // screenFloor the low cutoff as a total, lowered by a margin far above any rounding of the sums.
    double best[kMaxLinkFields + 1] = {};
    double screenFloor = 0.0;
    double swapGain = 0.0; // the most the swapped-name test adds; none once a name field agrees
    // The screening pass's outcome by pattern of the fields' states (field_states.h, two bits a field, field
    // k at bits 2k) when made: bit 0 set when the pattern's score reaches the low cutoff without the
    // swapped-name term, bit 1 when it does with it, bit 2 when it reaches it either way; for a pattern with
    // fields not compared yet, bits 0 and 1 are the union of the outcomes the fields may lead to and bit 2
    // their intersection, so that 0 proves no such pair reaches the cutoff and bit 2 that every one does.
    // With it the fields of a partner read from the store are compared in `order`, largest swing first,
    // until the outcome is settled; those of a gathered block's records all at once, field by field.
    std::vector<std::uint8_t> outcomes;
    int order[kMaxLinkFields] = {};
    // The bound on the full score (ScoreCannotReach), used when each name role belongs to one field at most:
    // how each field enters it, the most FieldWeightByMethod gives by each field's method, the name rules'
    // disagreement weight, and the cutoff as a total with a margin far above any rounding of the sums.
    bool bounded = false;
    FieldBound boundKind[kMaxLinkFields] = {};
    double methodCap[kMaxLinkFields] = {};
    std::size_t sameBytes[kMaxLinkFields] = {}; // FieldBound::Same: the bytes compared
    double comparatorDisagree[kMaxLinkFields] = {};
    double scoreFloor = 0.0;
    double boundMargin = 0.0;
};

// Fills t.outcomes and t.order from the weights and roles, for 1 to kMaxTabledFields linking fields. Each
// whole pattern's score is summed as the screening pass sums it, field by field in field order, so that
// the table decides each pair as the pass would, bit for bit.
void TabulateScreen(const EngineSettings& s, ScoringTables& t) {
    const int l = t.l;
    t.outcomes.clear();
    if (l == 0 || l > kMaxTabledFields) {
        return;
    }
    OrderBySwing(t.agree, t.disagree, l, t.order);
    const int last = t.roles.lastName;
    const int first = t.roles.firstName;
    const double perField = static_cast<double>(l);
    t.outcomes.resize(std::size_t{1} << (2 * l));
    TabulateOutcomes(l, t.outcomes.data(), [&](std::uint32_t pattern) {
        double score = 0.0;
        bool nameAgrees = false;
        for (int k = 0; k < l; ++k) {
            const unsigned state = (pattern >> (2 * k)) & 3;
            if (state == kFieldMissing) {
                continue;
            }
            const bool agrees = state == kFieldAgrees;
            nameAgrees = nameAgrees || (agrees && !t.countMismatches[k] && (k == last || k == first));
            score += agrees ? t.agree[k] : t.disagree[k];
        }
        const bool plain = score / perField >= s.lowCutoff;
        bool swapped = plain;
        if (last >= 0 && first >= 0 && !nameAgrees) {
            swapped = (score + (t.agree[last] - t.disagree[last])) / perField >= s.lowCutoff;
        }
        return static_cast<std::uint8_t>((plain ? 1 : 0) | (swapped ? 2 : 0) | (plain && swapped ? 4 : 0));
    });
}

// Fills the tables of the bound on the full score. Every term a full score can hold is at most the largest
// of |agree|, |disagree|, the method and name rule weights and the largest frequency weight ln(N) x C of a
// field, a few of them per field; the margin, 1e-9 of their sum, is far above the rounding of sums of so
// few terms.
void PrepareBound(const EngineSettings& s, ScoringTables& t) {
    const int l = t.l;
    int names[3] = {};
    for (int k = 0; k < l; ++k) {
        const int role = s.fields[t.b + k].role;
        names[0] += role == kRoleLastName ? 1 : 0;
        names[1] += role == kRoleFirstName ? 1 : 0;
        names[2] += role == kRoleMiddleName ? 1 : 0;
    }
    t.bounded = l > 0 && names[0] <= 1 && names[1] <= 1 && names[2] <= 1;
    if (!t.bounded) {
        return;
    }
    const double rarest = std::log(static_cast<double>(std::max(t.n, 1u))) * kLog3Factor +
                          (t.roles.ssn >= 0 ? std::fabs(t.agree[t.roles.ssn]) : 0.0);
    double magnitude = 1.0 + std::fabs(s.cutoff * l) + 4 * rarest;
    for (int k = 0; k < l; ++k) {
        const MatchFieldParams& params = s.matchParams[k];
        const MethodWeights method = MethodWeightsOf(params);
        t.methodCap[k] = std::max({method.agree, method.disagree, 0.0});
        t.comparatorDisagree[k] = StringComparatorDisagreement(params);
        magnitude += std::fabs(t.agree[k]) + std::fabs(t.disagree[k]) + std::fabs(method.agree) +
                     std::fabs(method.disagree) + std::fabs(t.comparatorDisagree[k]) + 2 * rarest;
        if (params.method == kMethodValueSpecificOrExact) {
            t.boundKind[k] = FieldBound::ValueSpecific;
            continue;
        }
        switch (s.fields[t.b + k].role) {
        case kRoleLastName:
        case kRoleFirstName:
            t.boundKind[k] = FieldBound::Name;
            break;
        case kRoleMiddleName:
            t.boundKind[k] = FieldBound::Middle;
            break;
        default:
            // The methods that grade by Jaro over name parts are bounded; the rest are weighed.
            if (params.method == kMethodLastName || params.method == kMethodFirstName ||
                params.method == kMethodGenericString) {
                t.boundKind[k] = FieldBound::MethodCap;
            } else if (params.method >= kMethodSsn && params.method <= kMethodConfirmation) {
                t.boundKind[k] = FieldBound::Method;
            } else {
                t.boundKind[k] = FieldBound::Same;
                t.sameBytes[k] = params.method >= 11 && params.method <= 20
                                     ? static_cast<std::size_t>(params.method - 10)
                                     : std::string_view::npos;
            }
            break;
        }
    }
    t.scoreFloor = s.cutoff * l;
    t.boundMargin = 1e-9 * magnitude;
}

// Logs the Double Metaphone test and the weights, and fills the tables; the record tests are those of
// `tests`, when made, else its own.
void Prepare(const RecordStore& store, const EngineSettings& s, DedupPath path, WorkerPool* pool,
             DedupRecordTests* tests, ScoringTables& t) {
    const LinkSpan span = LinkSpanOf(store, s);
    t.b = span.b;
    t.l = span.l;
    t.n = store.NumRecords();
    const int b = t.b;
    const int l = t.l;
    const auto field = [b](int k) { return static_cast<std::uint32_t>(b + k); };

    std::vector<std::string> keys;
    DoubleMetaphone("smith", keys);
    Log().Line(keys[0]);
    Log().Line(keys[1]);

    t.roles = FindLinkRoles(s, b, l);
    const LinkRoles& roles = t.roles;
    for (int k = 0; k < l; ++k) {
        t.disagree[k] = DisagreementWeight(s.matchParams[k]);
        t.agree[k] = AgreementWeight(s.matchParams[k]);
        t.methodWeights[k] = MethodWeightsOf(s.matchParams[k]);
        Log().Line("dwgt=", t.disagree[k]);
        Log().Line("wgt=", t.agree[k]);
    }
    if (roles.ssn >= 0) {
        t.countMismatches[roles.ssn] = true;
    }
    if (roles.birthDate >= 0) {
        t.countMismatches[roles.birthDate] = true;
    }

    // Missing values are tested once per record rather than once per pair; with a pool, its threads share
    // out the records that no thread took before.
    if (!tests || !tests->Made()) {
        t.ownTests = std::make_unique<DedupRecordTests>(store, s);
        tests = t.ownTests.get();
        if (!tests->Made()) {
            throw std::bad_alloc();
        }
    }
    tests->Test(pool);
    t.missing = tests->Missing();
    t.hashes = tests->Hashes();

    double swapGain = 0.0;
    if (roles.lastName >= 0 && roles.firstName >= 0) {
        swapGain = std::max(0.0, t.agree[roles.lastName] - t.disagree[roles.lastName]);
    }
    t.swapGain = swapGain;
    double magnitude = 1.0 + std::fabs(s.lowCutoff * l) + swapGain;
    t.best[l] = swapGain;
    for (int k = l - 1; k >= 0; --k) {
        t.best[k] = t.best[k + 1] + std::max({t.agree[k], t.disagree[k], 0.0});
        magnitude += std::fabs(t.agree[k]) + std::fabs(t.disagree[k]);
    }
    t.screenFloor = s.lowCutoff * l - 1e-9 * magnitude;
    t.keepNames = path == DedupPath::Shortcut;
    if (path == DedupPath::Shortcut) {
        TabulateScreen(s, t);
        PrepareBound(s, t);
    }

    // The walk follows field 0, or without blocking-only fields the first linking field used for blocking;
    // a configuration without any blocking field forms no pair.
    t.walkField = b > 0 ? 0 : -1;
    for (int k = 0; t.walkField < 0 && k < l; ++k) {
        if (store.Field(field(k)).blocking == 1) {
            t.walkField = static_cast<int>(field(k));
        }
    }
    if (t.walkField >= 0 && !store.Field(static_cast<std::uint32_t>(t.walkField)).sortIndex) {
        t.walkField = -1;
    }
}

} // namespace
} // namespace corvane::dedup_scoring
