#pragma once

#include "platform/forms/services.h"

#include <QString>
#include <QStringList>

namespace veltro::forms {

// Starts other programs. The program and its arguments are passed as a list, never as a command line a
// shell would read.
class ProcessService {
public:
    virtual ~ProcessService() = default;
    // Starts `program` (a full path) with `arguments`, detached from this process: it goes on when this
    // process ends. Returns false when it could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};
template <> ProcessService& Seam<ProcessService>::Default();

// The full path of the first of `names` that is an executable file in a folder of PATH (at the time of
// the call), or an empty text when none is.
QString FindProgramOnPath(const QStringList& names);
// Starts a program through the process seam.
bool StartDetached(const QString& program, const QStringList& arguments);

} // namespace veltro::forms
