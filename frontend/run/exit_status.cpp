#include "frontend/run/exit_status.h"

#include "frontend/core/dialogs.h"
#include "frontend/run/dlg_progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace veltro {

bool IsFailureCode(std::int32_t code) {
    return code == -1 || code == 1 || code == 2 || code == 201 || code == 202;
}

QString WithLogFolder(const QString& reason, const QString& logFolder) {
    return reason + QStringLiteral("; see log.txt in %1.").arg(logFolder);
}

ExitStatus RunExitStatus(const RunResult& r, const QString& logFolder) {
    if (r.failureCode == 2) {
        // The engine's line on a failed database read says all: what failed, where, and the driver's reason.
        if (r.engineLine.startsWith(QLatin1String(kDatabaseReadFailed))) {
            return {2, WithLogFolder(QStringLiteral("The ") + r.engineLine, logFolder)};
        }
        const QString what = QStringLiteral("A data or report file could not be read or written");
        return {2, WithLogFolder(r.engineLine.isEmpty() ? what : what + QStringLiteral(": ") + r.engineLine,
                                 logFolder)};
    }
    if (r.failureCode == -1 && !r.engineLine.isEmpty()) {
        return {2, WithLogFolder(r.text + QStringLiteral(". ") + r.engineLine, logFolder)};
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
    r.engineLine = d.engineFailureLine;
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

QString EngineLogFolder() {
    return QDir::currentPath();
}

namespace {

QString EngineLogPath() {
    return QDir(EngineLogFolder()).filePath(QStringLiteral("log.txt"));
}

// The engine's ways of saying that a file failed it (code 2) or that the database was not read (code -1).
// Gives the part of the line that says why; empty for any other line.
QByteArray FailureReason(const QByteArray& line, std::int32_t code) {
    if (code == -1) {
        const QByteArray connection = "Connection failed: ";
        if (line.startsWith(connection)) {
            return line.mid(connection.size());
        }
        return line.startsWith("Database read refused: ") ? line : QByteArray();
    }
    const bool tells = line.startsWith("cannot ") || line.startsWith("report path names an input file") ||
                       line.contains(" failed");
    if (tells) {
        return line;
    }
    // A deduplication logs its number of pairs without a line end, so its report's line follows the number.
    for (const QByteArray& report : {QByteArray("cannot create "), QByteArray("cannot write ")}) {
        if (const qsizetype at = line.indexOf(report); at > 0) {
            return line.mid(at);
        }
    }
    return QByteArray();
}

} // namespace

qint64 EngineLogSize() {
    return QFileInfo(EngineLogPath()).size();
}

QString EngineFailureLine(qint64 from, std::int32_t code) {
    // The failure is told near the end of the run: its last lines are enough, however long the log.
    constexpr qint64 kTail = 64 * 1024;
    QFile log(EngineLogPath());
    if (!log.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // A log shorter than the run's start was begun again: all of it is the run's.
    const qint64 start = log.size() < from ? 0 : std::max(from, log.size() - kTail);
    log.seek(start);
    const QByteArray text = log.readAll();
    QByteArray found;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (QByteArray reason = FailureReason(line, code); !reason.isEmpty()) {
            found = std::move(reason);
        }
    }
    return DisplayText(found.toStdString());
}

void EndUnattended(const ExitStatus& status) {
    if (!status.text.isEmpty()) {
        forms::MsgBox(status.text, forms::vbOKOnly);
    }
    forms::End(status.code);
}

} // namespace veltro
