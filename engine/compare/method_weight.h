#pragma once

#include "engine/compare/packed_text.h"
#include "engine/settings/engine_settings.h"

#include <cstdint>
#include <string_view>

namespace corvane {

// The agreement and disagreement weights FieldWeightByMethod grades between: ln(m/u + 1e-9) x C and
// ln((1 - m)/(1 - u)) x C, from the field's m and u.
double MethodAgreementWeight(const MatchFieldParams& params);
double MethodDisagreementWeight(const MatchFieldParams& params);

// Both, for callers that weigh many pairs of one field.
struct MethodWeights {
    double agree = 0.0;
    double disagree = 0.0;
};
MethodWeights MethodWeightsOf(const MatchFieldParams& params);

// The contribution of one linking field to a pair's score, comparing value 1 and value 2 as passed (callers
// upper-case first where case must not count) by the matching method `method`: 2 last name, 3 first name,
// 4 SSN, 5 date, 6 middle name, 7 generic string, 8 zip code, 9 confirmation (never below 0), 11 to 20 the
// first method - 10 characters, any other code exact. Allocates nothing for values up to 64 bytes.
double FieldWeightByMethod(std::string_view value1, std::string_view value2, int method,
                           const MatchFieldParams& params);
// The same with the field's weights worked out beforehand (MethodWeightsOf).
double FieldWeightByMethod(std::string_view value1, std::string_view value2, int method,
                           const MethodWeights& weights);

// The SSN method's weight of the two values upper-cased, without copying them.
double SsnWeightNoCase(std::string_view v1, std::string_view v2, const MethodWeights& weights);

// Compares two dates stored year first (YYYYMMDD), date 1 of file 1 and date 2 of file 2 (of file 1 in a
// deduplication), against the date missing values of the settings: 0 identical, 1 different, 2 a month
// missing and the years equal, 3 a day missing and year and month equal, 4 month and day swapped, 5 swapped
// with one month invalid; -1, -2, -3, -5 when either date is shorter than 8 characters and 2, 1, 0, 3 or more
// of its positions differ.
int CompareDates(std::string_view date1, std::string_view date2);

// -1 when either value is empty, 0 when they are equal with case ignored, 2 when one is a single character
// and the two first bytes are the same (case counts), else 1.
int CompareMiddleNames(std::string_view a, std::string_view b);

// Whether `candidate` (upper-cased) is listed, followed by a semicolon, in the nickname list of `name`
// (upper-cased) in Nicknames(). Only its first occurrence in the list is examined.
bool IsNickname(std::string_view name, std::string_view candidate);

// Same length and same bytes, compared eight at a time: the values compared are short, and a call of memcmp
// costs more than the comparison.
inline bool StringsEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::uint64_t differ = 0;
    packed::ForEachWordPair(a.data(), b.data(), a.size(),
                            [&differ](std::uint64_t x, std::uint64_t y) { differ |= x ^ y; });
    return differ == 0;
}

} // namespace corvane
