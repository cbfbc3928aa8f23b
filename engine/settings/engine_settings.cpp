/*
 * Keeps the process's single settings record, built on the first call of Settings(), and puts it
 * back to its starting values, in full or with a few carried over. The delimiters and RunErrorCode
 * are globals outside the record, so each reset must assign the ones it covers.
 */
#include "engine/settings/engine_settings.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace corvane {

char delimiter = 0;
char delimiter0 = 0;
std::int32_t RunErrorCode = 0;

LinkRoles FindLinkRoles(const EngineSettings& s, int firstField, int numLink) {
    LinkRoles roles;
    for (int k = 0; k < numLink; ++k) {
        // k counts from firstField: with firstField 2, a last-name role in fields[5] gives
        // lastName = 3.
        switch (s.fields[firstField + k].role) {
        case kRoleSsn:
            roles.ssn = k;
            break;
        case kRoleLastName:
            roles.lastName = k;
            break;
        case kRoleFirstName:
            roles.firstName = k;
            break;
        case kRoleBirthDate:
            roles.birthDate = k;
            break;
        case kRoleMiddleName:
            roles.middleName = k;
            break;
        default:
            break;
        }
    }
    return roles;
}

EngineSettings& Settings() {
    static EngineSettings settings;
    return settings;
}

void ResetSettingsForHandOver() {
    EngineSettings& s = Settings();
    // A default record clears whatever is not copied below, so a field added to EngineSettings
    // needs no line here.
    EngineSettings fresh;
    fresh.array1Count = s.array1Count;
    std::copy(std::begin(s.array1), std::end(s.array1), std::begin(fresh.array1));
    fresh.subsetting = s.subsetting;
    fresh.lowDxdate = std::move(s.lowDxdate);
    fresh.highDxdate = std::move(s.highDxdate);
    s = std::move(fresh);
    delimiter = 0;
    delimiter0 = 0;
}

void ResetSettingsForTesting() {
    Settings() = EngineSettings{};
    delimiter = 0;
    delimiter0 = 0;
    RunErrorCode = 0;
}

} // namespace corvane
