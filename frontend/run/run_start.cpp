#include "frontend/run/run_start.h"

#include "frontend/core/globals.h"
#include "frontend/run/dlg_progress.h"
#include "frontend/run/exit_status.h"

#include <QDir>

namespace veltro {

bool RunInProgress() {
    if (!forms::forms::isLoaded<dlgProgress>()) {
        return false;
    }
    return forms::forms::get<dlgProgress>().Running();
}

void OpenProgressDialog(RunKind kind, forms::Form& window) {
    if (forms::forms::isLoaded<dlgProgress>()) {
        dlgProgress& old = forms::forms::get<dlgProgress>();
        if (old.Running()) {
            // The engine runs one run at a time; the one inside it goes on.
            return;
        }
        old.Unload();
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
        // Nobody watches: the run goes at once, hidden, and its outcome ends the program. The engine
        // writes log.txt into the current folder.
        const QString error = d.RunHidden();
        EndUnattended(RunExitStatus(RunResultOf(d, error), QDir::currentPath()));
        return;
    }
    forms::DoEvents();
    d.Show();
}

} // namespace veltro
