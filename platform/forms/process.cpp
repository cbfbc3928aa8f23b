/*
 * Starts programs through the ProcessService seam, whose default hands them to QProcess, and finds
 * programs by name.
 */
#include "platform/forms/process.h"

#include <QProcess>
#include <QStandardPaths>

namespace veltro::forms {

namespace {
class QtProcess final : public ProcessService {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};
} // namespace

template <> ProcessService& Seam<ProcessService>::Default() {
    static QtProcess process;
    return process;
}

// The order of the names is the order of preference: the first one found wins and the later ones
// are not looked up.
QString FindProgramOnPath(const QStringList& names) {
    for (const QString& name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

bool StartDetached(const QString& program, const QStringList& arguments) {
    return Seam<ProcessService>::Get().StartDetached(program, arguments);
}

} // namespace veltro::forms
