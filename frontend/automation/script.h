#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace veltro::automation {

// One line of a script: the command, its blank-separated arguments and, for commands that end in a text,
// the rest of the line.
struct Step {
    int line = 0;
    QString command;
    QStringList args;
    QString text;
    // The line as written, for the log.
    QString source;
};

struct ScriptError {
    int line = 0;
    QString reason;
};

// Looks up an environment variable for ${NAME}; nullopt when it is not set.
using Environment = std::function<std::optional<QString>(const QString& name)>;

// Reads a whole script. Returns the steps, or the first line that cannot be read and why.
struct ParsedScript {
    std::vector<Step> steps;
    std::optional<ScriptError> error;
};
ParsedScript ParseScript(const QString& script, const Environment& environment);

// "name(3)" -> name and 3; "name" -> name and -1. False for a malformed index.
bool SplitIndex(const QString& reference, QString& name, int& index);

} // namespace veltro::automation
