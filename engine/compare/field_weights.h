#pragma once

#include "engine/settings/engine_settings.h"

#include <string_view>

namespace corvane {

class RecordStore;

// The scorers' agreement weight ln(m/u) x C and disagreement weight ln((1 - m)/(1 - u)) x C of a linking
// field, from its m and u. Finite only for 0 < u < 1 and 0 < m < 1, which the runs ensure before scoring.
double AgreementWeight(const MatchFieldParams& params);
double DisagreementWeight(const MatchFieldParams& params);

// The weight of agreement on `value` of field descriptor `field`, the rarer the value the higher. Mode 2:
// from the name tables (SurnameFrequencies for a last-name field, else FirstNameFrequencies), the value
// upper-cased; a surname not listed weighs ln(100/0.0001) x C, a first name not listed 12.5. Mode 1: from the
// value counts of `first`, mode 0 of `second`, the value as it is: ln(records / count) x C with the division
// in integers, or `defaultWeight` for a value not counted. Any other mode gives `defaultWeight`.
double ValueSpecificWeight(const RecordStore& first, const RecordStore& second, std::string_view value,
                           int field, double defaultWeight, int mode);

} // namespace corvane
