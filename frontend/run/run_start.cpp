#include "frontend/run/run_start.h"

#include "frontend/core/globals.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/exit_status.h"

namespace veltro {

bool RunInProgress() {
    return dlgProgress::EngineBusy();
}

void OpenProgressDialog(RunKind kind, forms::Form& window) {
    if (RunInProgress()) {
        // The engine runs one run at a time; the one inside it goes on.
        return;
    }
    if (forms::forms::isLoaded<dlgProgress>()) {
        forms::forms::get<dlgProgress>().Unload();
    }
    dlgProgress& d = forms::forms::get<dlgProgress>();
    const forms::Form::EventScope keep(d);
    if (!d.Prepare(kind, window)) {
        d.Unload();
        if (Unattended()) {
            EndUnattended({2, QString()});
        }
        return;
    }
    if (Unattended()) {
        // Nobody watches: the run goes at once, hidden, and its outcome ends the program.
        const QString error = d.RunHidden();
        EndUnattended(RunExitStatus(RunResultOf(d, error), EngineLogFolder()));
        return;
    }
    forms::DoEvents();
    d.Show();
}

} // namespace veltro
