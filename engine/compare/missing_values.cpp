#include "engine/compare/missing_values.h"

#include "engine/settings/engine_settings.h"

#include <algorithm>

namespace corvane {

// An empty value is missing for every role: an empty birth date must not agree with anything.
MissingValueTest::MissingValueTest(int k, Side side) {
    const EngineSettings& s = Settings();
    const MatchFieldParams& p = s.matchParams[k];
    const bool file1 = side == Side::File1;
    birthDate_ = s.LinkField(k).role == kRoleBirthDate;
    dateMissing_ = file1 ? &s.dateMissingValue : &s.dateMissingValue0;
    missing_ = file1 ? p.missing : p.missing0;
    numMissing_ = std::clamp(file1 ? p.numMissing : p.numMissing0, 0, kMaxMissing);
}

bool IsMissingValue1(int k, std::string_view value) {
    return MissingValueTest(k, MissingValueTest::Side::File1)(value);
}

bool IsMissingValue2(int k, std::string_view value) {
    return MissingValueTest(k, MissingValueTest::Side::File2)(value);
}

} // namespace corvane
