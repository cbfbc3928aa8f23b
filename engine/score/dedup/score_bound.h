#pragma once

#include "engine/compare/method_weight.h"
#include "engine/phonetic/name_text.h"
#include "engine/score/dedup/name_letters.h"
#include "engine/score/dedup/walker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

// The bound on the full score: a pair is passed over when a sum that is never below its full score,
// worked out from what costs little, still falls short of the cutoff. The cheap fields are weighed as the
// full score weighs them, the name fields and the name-like methods at the most their rules can give, and
// the swapped-name terms at the most they can add; the sums differ from the exact ones only in rounding, far
// below the margin.
//
// Part of the translation unit of dedup_scorer.cpp, which alone includes it: the unnamed namespace gives
// the scorer internal linkage, so that the compiler inlines its pair loop as one unit.
namespace corvane::dedup_scoring {
namespace {

// The most NameWeight gives r's name in name field k against w (read as `letters`) when neither has a
// separator: a share of the agreement weight for a name beginning or ending the other, a quarter of `rare`
// for a nickname, half of it or the disagreement weight for an initial, and what StringComparatorWeight
// grades: the disagreement weight below the lower band, at most J x rare above it (J the Jaro similarity,
// at most MostJaro of the letters of either name found in the other).
double DedupWalker::NameCap(int k, std::string_view w, const NameLetters& letters) const {
    if (rSplit_[k] || letters.split) {
        return splitNameCap_[k];
    }
    const double a = t_.agree[k];
    const double rare = rare_[k];
    double cap = t_.comparatorDisagree[k];
    const std::size_t la = rValues_[k].size();
    const std::size_t lb = w.size();
    if (!((la <= 10 && lb <= 10) || la < 5 || lb < 5) && (lb >= la + 6 || la >= lb + 6)) {
        cap = std::max({cap, 0.6 * a, 0.5 * a});
    }
    const bool firstName = s_.fields[t_.b + k].role == kRoleFirstName;
    if (firstName) {
        cap = std::max(cap, 0.25 * rare);
    }
    const std::uint32_t l1 = rLetterCount_[k];
    const std::uint32_t l2 = letters.size;
    if (l1 == 1 || l2 == 1) {
        return std::max(cap, 0.5 * rare);
    }
    const double most = MostJaro(std::min(LettersIn(rValues_[k], letters.set), letters.inSet), l1, l2);
    if (most < (firstName ? 0.75 : 0.80)) {
        return cap;
    }
    return std::max({cap, most * rare, 0.0});
}

// The most UpperMethodWeight gives r's name in field k against the partner's name w of the other name field
// (read as `letters`, inOther counting its letters in the set of r's name in field k): the method's largest
// weight, unless it is a name method and both are letters only. Then the method grades the Jaro similarity of
// the upper-cased names with a bonus of 0.1 x p x (1 - J) for p leading bytes alike (at most 4), rising with
// J: the disagreement weight below the lower band, at most that similarity x the agreement weight above it.
double DedupWalker::CrosswiseCap(int k, std::string_view w, const NameLetters& letters) const {
    const std::int16_t method = s_.matchParams[k].method;
    const MethodWeights& weights = t_.methodWeights[k];
    if ((method != kMethodLastName && method != kMethodFirstName) || !rLettersOnly_[k] ||
        !letters.lettersOnly) {
        return t_.methodCap[k];
    }
    const std::string_view v = rValues_[k];
    const std::size_t shared = std::min({v.size(), w.size(), std::size_t{4}});
    std::size_t prefix = 0;
    while (prefix < shared && UpperAscii(v[prefix]) == UpperAscii(w[prefix])) {
        ++prefix;
    }
    const double jaro =
        MostJaro(std::min(LettersIn(v, letters.set), letters.inOther), rLetterCount_[k], letters.size);
    const double most = std::min(1.0, jaro + 0.1 * static_cast<double>(prefix) * (1.0 - jaro) + 1e-9);
    if (most < (method == kMethodFirstName ? 0.75 : 0.80)) {
        return weights.disagree;
    }
    return std::max({weights.disagree, most * weights.agree, 0.0});
}

void DedupWalker::StartBound() {
    boundStarted_ = true;
    const unsigned missing = t_.missing[r_];
    const int ssn = t_.roles.ssn;
    for (int k = 0; k < t_.l; ++k) {
        if ((missing & (1u << k)) != 0) {
            continue;
        }
        const std::string_view v = rValues_[k];
        if (t_.boundKind[k] == FieldBound::ValueSpecific) {
            // As Score weighs agreement on v.
            sameValueWeight_[k] = OwnValueWeight(k);
            continue;
        }
        if (t_.boundKind[k] != FieldBound::Name) {
            continue;
        }
        // Every weight NameWeight can return for v against a name with separators: fixed shares of the
        // agreement weight, the frequency weight of v or a share of it, the field's disagreement weight, and
        // whatever the rules for names without them give (NameCap).
        const double a = t_.agree[k];
        const double frequency = OwnFrequencyWeight(k);
        const double rare = ssn >= 0 ? std::min(frequency, 0.8 * t_.agree[ssn]) : frequency;
        rare_[k] = rare;
        splitNameCap_[k] =
            std::max({0.6 * a, 0.5 * a, rare, 0.5 * rare, 0.25 * rare, 0.0, t_.comparatorDisagree[k],
                      frequency, 0.8 * frequency, 0.25 * a, 0.2 * a, 0.4 * a, t_.disagree[k]});
        const NameLetters letters = ReadNameLetters(v, 0, 0);
        rLetterSet_[k] = letters.set;
        rLetterCount_[k] = letters.size;
        rSplit_[k] = letters.split;
        rLettersOnly_[k] = letters.lettersOnly;
    }
    swappedRareness_ = std::numeric_limits<double>::quiet_NaN(); // worked out when needed
}

// The weight of r's last and first names found in each other's fields, as Score weighs them.
double DedupWalker::SwappedRareness() {
    if (std::isnan(swappedRareness_)) {
        const int last = t_.roles.lastName;
        const int first = t_.roles.firstName;
        swappedRareness_ = Rareness(std::max(Count(Field(last), last), Count(Field(first), last))) +
                           Rareness(std::max(Count(Field(first), first), Count(Field(last), first)));
    }
    return swappedRareness_;
}

// Whether the pair's full score proves below the cutoff without being worked out. The bound is Score's sum
// with the cheap fields weighed as Score weighs them and the name fields and name-like methods at their
// largest weights; the swapped-name term replaces the two name weights by at most the larger of the
// crosswise weights (bounded, or worked out as Score works them out) and r's names' frequency weights; a
// pair the first and middle name term may apply to is left to Score. The sums differ from the exact ones
// only in rounding, far below the margin.
template <typename Partner> bool DedupWalker::ScoreCannotReach(const Partner& q) {
    if (!boundStarted_) {
        StartBound();
    }
    const unsigned missing = t_.missing[r_] | q.missing;
    double sum = 0.0;    // the fields weighed
    double capped = 0.0; // the fields bounded, the name fields apart
    double names = 0.0;  // the name fields' bounds
    double middleWeight = kNameWeightUnset;
    unsigned nameFields = 0;
    unsigned weighLater = 0; // FieldBound::Method fields, bounded until the bound needs their weights
    for (int k = 0; k < t_.l; ++k) {
        if (missing & (1u << k)) {
            continue;
        }
        switch (t_.boundKind[k]) {
        case FieldBound::ValueSpecific:
            sum += rHashes_[k] == q.hashes[k] && EqualNoCase(rValues_[k], q.Value(k)) ? sameValueWeight_[k]
                                                                                      : t_.disagree[k];
            break;
        case FieldBound::Name: {
            const std::string_view w = q.Value(k);
            // Also read against r's other name, for the crosswise comparison.
            const int other = k == t_.roles.lastName ? t_.roles.firstName : t_.roles.lastName;
            partnerNames_[k] = ReadNameLetters(w, rLetterSet_[k], other >= 0 ? rLetterSet_[other] : 0);
            names += NameCap(k, w, partnerNames_[k]);
            nameFields |= 1u << k;
            break;
        }
        case FieldBound::Middle:
            middleWeight = MiddleNameWeight(k, rValues_[k], q.Value(k));
            sum += middleWeight;
            break;
        case FieldBound::Same: {
            // FieldWeightByMethod of the upper-cased values: equal upper-cased is equal with case ignored.
            const std::size_t n = t_.sameBytes[k];
            const bool same = n == std::string_view::npos
                                  ? rHashes_[k] == q.hashes[k] && EqualNoCase(rValues_[k], q.Value(k))
                                  : EqualNoCase(rValues_[k].substr(0, n), q.Value(k).substr(0, n));
            sum += same ? t_.methodWeights[k].agree : t_.methodWeights[k].disagree;
            break;
        }
        case FieldBound::Method:
            if (SurelyDisagrees(k, rValues_[k], q.Value(k))) {
                sum += t_.methodWeights[k].disagree;
            } else {
                weighLater |= 1u << k;
                capped += t_.methodCap[k];
            }
            break;
        case FieldBound::MethodCap:
            capped += t_.methodCap[k];
            break;
        }
    }
    const int last = t_.roles.lastName;
    const int first = t_.roles.firstName;
    const int middle = t_.roles.middleName;
    if (first >= 0 && middle >= 0 && (nameFields & (1u << first)) != 0 && middleWeight < 0 &&
        rHashes_[first] == q.hashes[middle] && rHashes_[middle] == q.hashes[first]) {
        return false; // the first and middle name term may apply
    }
    const double floor = t_.scoreFloor - t_.boundMargin;
    // The swapped-name term can apply only with both names weighed; then their weights are replaced by at
    // most the crosswise weights, or r's names' frequency weights when each equals the other's partner.
    const bool swappable =
        last >= 0 && first >= 0 && (nameFields & (1u << last)) != 0 && (nameFields & (1u << first)) != 0;
    const bool crossed = swappable && rHashes_[last] == q.hashes[first] && rHashes_[first] == q.hashes[last];
    double lastAndFirst = names;
    if (swappable) {
        // r's first name against the partner's last, and r's last against the partner's first.
        lastAndFirst = std::max(names, CrosswiseCap(first, q.Value(last), partnerNames_[last]) +
                                           CrosswiseCap(last, q.Value(first), partnerNames_[first]));
        if (crossed) {
            lastAndFirst = std::max(lastAndFirst, SwappedRareness());
        }
    }
    if (sum + capped + lastAndFirst < floor) {
        return true;
    }
    for (int k = 0; weighLater != 0; ++k) {
        if ((weighLater >> k) & 1u) {
            weighLater &= ~(1u << k);
            capped -= t_.methodCap[k];
            sum += UpperMethodWeight(rValues_[k], q.Value(k), k);
            if (sum + capped + lastAndFirst < floor) {
                return true;
            }
        }
    }
    if (!swappable || sum + capped + names >= floor) {
        return false;
    }
    // Only the crosswise weights stand between the pair and the proof: work them out as Score does.
    lastAndFirst = std::max(names, UpperMethodWeight(rValues_[first], q.Value(last), first) +
                                       UpperMethodWeight(rValues_[last], q.Value(first), last));
    if (crossed) {
        lastAndFirst = std::max(lastAndFirst, SwappedRareness());
    }
    return sum + capped + lastAndFirst < floor;
}

// CountMismatches of v and w upper-cased.
int UpperMismatches(std::string_view v, std::string_view w) {
    const std::size_t shared = std::min(v.size(), w.size());
    int mismatches = static_cast<int>(v.size() - shared);
    for (std::size_t i = 0; i < shared; ++i) {
        mismatches += UpperAscii(v[i]) != UpperAscii(w[i]) ? 1 : 0;
    }
    return mismatches;
}

// Whether UpperMethodWeight(v, w, k) is the method's disagreement weight, as its code shows for an SSN or a
// date method without weighing: two numbers neither of 4 bytes (the last four of a full number) that
// mismatch in 3 places or more; two dates of 8 bytes or more of different years (no missing part, swap or
// equality can then apply) that mismatch in 3 places or more.
bool DedupWalker::SurelyDisagrees(int k, std::string_view v, std::string_view w) const {
    switch (s_.matchParams[k].method) {
    case kMethodSsn:
        return v.size() != 4 && w.size() != 4 && UpperMismatches(v, w) >= 3;
    case kMethodDate:
        return v.size() >= 8 && w.size() >= 8 && UpperMismatches(v.substr(0, 4), w.substr(0, 4)) != 0 &&
               UpperMismatches(v, w) >= 3;
    default:
        return false;
    }
}

} // namespace
} // namespace corvane::dedup_scoring
