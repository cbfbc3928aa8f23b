#include "frontend/mainwindow/logon_config_window.h"

#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/mainwindow/config_window.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/services.h"
#include "platform/text/vb_values.h"

namespace veltro {

void ShowConfigWindowAfterLogon() {
    const MatchSetting& s = *gMatchSetting;
    const ConfigKind kind = s.deduplicating() == vb::kTrue ? ConfigKind::Deduplication : ConfigKind::Linkage;
    // The window opens inside the main window, which a start on a database configuration given on the
    // command line left hidden behind the logon. Its first layout settles before the window loads, so that
    // its resize does not rebuild the window as soon as it has loaded: a load that shows a message (an engine
    // that is not registered) would show it twice.
    if (forms::MDIForm* main = forms::LoadedMDIForm(); main && Unattended() && !main->Visible()) {
        main->Show();
        forms::DoEvents();
    }
    ConfigWindow* w = ShowConfigWindow(kind);
    if (!w) {
        return;
    }
    w->ShowConfigFile(gConfigFile);
    if (kind == ConfigKind::Deduplication) {
        w->DataFileLabel()->setCaption(QStringLiteral("Data Source Name (DSN)"));
        w->OpenDataFileButton()->setVisible(false);
    }
    w->ShowFile1();
}

} // namespace veltro
