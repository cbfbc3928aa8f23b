#include "frontend/run/exit_status.h"

#include "frontend/run/dlg_progress.h"

namespace veltro {

bool IsFailureCode(std::int32_t code) {
    return code == -1 || code == 1 || code == 2 || code == 201 || code == 202;
}

ExitStatus RunExitStatus(const RunResult& r, const QString& logFolder) {
    if (r.failureCode == 2) {
        return {2, QStringLiteral("A data or report file could not be read or written; see log.txt in %1.")
                       .arg(logFolder)};
    }
    if (r.failureCode != 0) {
        return {2, r.text};
    }
    if (r.runStatus == 0) {
        return r.noPairs ? ExitStatus{1, r.text} : ExitStatus{0, QString()};
    }
    return {2, r.text.isEmpty() ? QStringLiteral("The run ended without finishing.") : r.text};
}

RunResult RunResultOf(const dlgProgress& d, const QString& errorText) {
    RunResult r;
    r.runStatus = d.runStatus;
    r.noPairs = d.Tag() == QStringLiteral("1");
    r.failureCode = d.engineFailure;
    if (r.failureCode == -1 || r.failureCode == 1) {
        r.text = d.lblreaddata.Caption();
    } else if (r.failureCode == 201 || r.failureCode == 202) {
        r.text = d.lblreport.Caption();
    } else if (r.noPairs) {
        r.text = d.lblMsg.Caption();
    } else {
        r.text = errorText;
    }
    return r;
}

void EndUnattended(const ExitStatus& status) {
    if (!status.text.isEmpty()) {
        forms::MsgBox(status.text, forms::vbOKOnly);
    }
    forms::End(status.code);
}

} // namespace veltro
