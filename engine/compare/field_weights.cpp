/*
 * Computes base-3 logarithmic weights for field comparisons, either from a field's m and u or from
 * how rare the agreed value is. Rarity comes from a name table or from the value counts of one of
 * the two stores, with a fallback for a value that has no entry.
 */
#include "engine/compare/field_weights.h"

#include "engine/compare/jaro.h"
#include "engine/input/name_tables.h"
#include "engine/phonetic/name_text.h"
#include "engine/phonetic/scratch_buffer.h"
#include "engine/store/record_store.h"

#include <algorithm>
#include <cmath>

namespace corvane {

// With m 0.9 and u 0.1 this gives about 2, and DisagreementWeight about -2.
double AgreementWeight(const MatchFieldParams& params) {
    return std::log(params.m / params.u) * kLog3Factor;
}

double DisagreementWeight(const MatchFieldParams& params) {
    return std::log((1.0 - params.m) / (1.0 - params.u)) * kLog3Factor;
}

double ValueSpecificWeight(const RecordStore& first, const RecordStore& second, std::string_view value,
                           int field, double defaultWeight, int mode) {
    if (mode == 2) {
        ScratchBuffer<char, 64> upper(value.size());
        std::transform(value.begin(), value.end(), upper.data(), UpperAscii);
        const std::string_view key(upper.data(), value.size());
        const bool surname = Settings().fields[field].role == kRoleLastName;
        const NameFrequencyTable& table = surname ? SurnameFrequencies() : FirstNameFrequencies();
        const auto it = table.find(key);
        if (it != table.end()) {
            // The added 0.0001 keeps the logarithm finite for a table entry of 0.
            return (std::log(100.0) - std::log(it->second + 0.0001)) * kLog3Factor;
        }
        return surname ? (std::log(100.0) - std::log(0.0001)) * kLog3Factor : 12.5;
    }
    if (mode != 0 && mode != 1) {
        return defaultWeight;
    }
    const RecordStore& store = mode == 1 ? first : second;
    const std::int32_t* count = store.Field(static_cast<std::uint32_t>(field)).valueFrequencies.Find(value);
    if (count == nullptr || *count <= 0) {
        return defaultWeight;
    }
    // The remainder is dropped: 1000 records with a count of 300 give 3, a weight of about 1,
    // while a count of 600 gives 1, a weight of 0.
    const std::uint32_t q = store.NumRecords() / static_cast<std::uint32_t>(*count);
    return std::log(static_cast<double>(q)) * kLog3Factor;
}

} // namespace corvane
