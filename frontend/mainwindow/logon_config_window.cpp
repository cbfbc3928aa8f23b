#include "frontend/mainwindow/logon_config_window.h"

#include "frontend/core/match_setting.h"
#include "platform/forms/services.h"

namespace veltro {

void ShowConfigWindowAfterLogon() {
    const QString caption = gMatchSetting->deduplicating() ? QStringLiteral("Deduplicating Configuration")
                                                           : QStringLiteral("Linkage Configuration");
    forms::MsgBox(caption + QStringLiteral(" is not built yet."));
}

} // namespace veltro
