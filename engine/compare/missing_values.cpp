#include "engine/compare/missing_values.h"

#include "engine/settings/engine_settings.h"

#include <algorithm>

namespace corvane {

namespace {

// An empty value is missing for every role: an empty birth date must not agree with anything.
bool IsMissing(int k, std::string_view value, const std::string& dateMissing, const std::string* missing,
               int numMissing) {
    if (value.empty()) {
        return true;
    }
    const EngineSettings& s = Settings();
    if (s.LinkField(k).role == kRoleBirthDate) {
        return value == dateMissing;
    }
    const int n = std::clamp(numMissing, 0, kMaxMissing);
    for (int i = 0; i < n; ++i) {
        if (value == missing[i]) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsMissingValue1(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissing(k, value, Settings().dateMissingValue, p.missing, p.numMissing);
}

bool IsMissingValue2(int k, std::string_view value) {
    const MatchFieldParams& p = Settings().matchParams[k];
    return IsMissing(k, value, Settings().dateMissingValue0, p.missing0, p.numMissing0);
}

} // namespace corvane
