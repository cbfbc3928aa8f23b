/*
 * Turns two environment variables into a running script. The text is parsed whole before a
 * StepRunner receives the steps and the output folder. A parse failure is reported only after
 * Start succeeds, because the report goes to the runner's log.
 */
#include "frontend/automation/automation.h"

#include "frontend/automation/script.h"
#include "frontend/automation/step_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace veltro::automation {

void StartIfRequested() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString scriptPath = env.value(QStringLiteral("VELTRO_AUTOMATION_SCRIPT"));
    if (scriptPath.isEmpty())
        return;
    QString out = env.value(QStringLiteral("VELTRO_AUTOMATION_OUT"));
    if (out.isEmpty())
        out = QFileInfo(scriptPath).absolutePath();
    QFile file(scriptPath);
    ParsedScript parsed;
    if (file.open(QIODevice::ReadOnly)) {
        parsed = ParseScript(QString::fromUtf8(file.readAll()),
                             [&env](const QString& name) -> std::optional<QString> {
                                 // value() gives an empty string for a missing name as well, so
                                 // contains() is what lets ParseScript reject a variable that is
                                 // not set and still accept one set to nothing.
                                 if (!env.contains(name))
                                     return std::nullopt;
                                 return env.value(name);
                             });
    } else {
        parsed.error = ScriptError{0, QStringLiteral("cannot read the script %1").arg(scriptPath)};
    }
    // Lives as long as the program.
    static std::unique_ptr<StepRunner> runner;
    runner = std::make_unique<StepRunner>(std::move(parsed.steps), out);
    if (!runner->Start()) {
        std::fprintf(stderr, "Veltro: cannot write the automation log in %s\n", qPrintable(out));
        std::_Exit(70);
    }
    if (parsed.error) {
        runner->Log().Write(
            QStringLiteral("FAILED line %1: %2").arg(parsed.error->line).arg(parsed.error->reason));
        // _Exit runs no destructors and need not flush the stdio streams, so that is done first.
        std::fflush(nullptr);
        std::_Exit(70);
    }
}

} // namespace veltro::automation
