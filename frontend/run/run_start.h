#pragma once

#include "frontend/core/dialogs.h"
#include "frontend/run/handover.h"
#include "platform/forms/forms.h"

namespace veltro {

// Opens the progress dialog for a run whose settings the engine now holds, after the hand-over said Go.
// `kind` is the run the caller handed over, never taken from whichever configuration window happens to be
// loaded; `window` is the configuration window that started it (its Tag tells the dialog how the run was
// started). The dialog is shown, or loaded hidden for an unattended run, and starts the engine at once.
void OpenProgressDialog(RunKind kind, forms::Form& window);

// True while a run is inside the engine, whether or not its progress dialog is still there. A configuration
// window asks this before it hands anything over: the engine keeps its settings for the whole process, so
// a hand-over during a run would change the settings under it.
bool RunInProgress();

} // namespace veltro
