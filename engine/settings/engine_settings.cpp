#include "engine/settings/engine_settings.h"

namespace corvane {

char delimiter = 0;
char delimiter0 = 0;
std::int32_t RunErrorCode = 0;

LinkRoles FindLinkRoles(const EngineSettings& s, int firstField, int numLink) {
    LinkRoles roles;
    for (int k = 0; k < numLink; ++k) {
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

void ResetSettingsForTesting() {
    Settings() = EngineSettings{};
    delimiter = 0;
    delimiter0 = 0;
    RunErrorCode = 0;
}

} // namespace corvane
