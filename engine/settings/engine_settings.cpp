#include "engine/settings/engine_settings.h"

namespace corvane {

char delimiter = 0;
char delimiter0 = 0;
std::int32_t RunErrorCode = 0;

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
