#include "frontend/run/run_start.h"

#include "frontend/core/dialogs.h"

namespace veltro {

void OpenProgressDialog(RunKind /*kind*/, forms::Form& /*window*/) {
    MsgBox(QStringLiteral("Linkage Process is Running is not built yet."));
}

} // namespace veltro
