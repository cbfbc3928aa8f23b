#pragma once

// The installer: applies an unpacked upgrade from the action list "setup.lst" of its own folder (the
// program's folder, veltro::text::ProgramFolder), moving each named file into the folder above it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvsetup {

// How a run of the installer ended: its exit status (0 after "Setup complete!", 1 after an error) and its one
// message, with the message box's icon (vbInformation, vbCritical).
struct Outcome {
    int status = 0;
    std::string message;
    int icon = 0;
};

// The whole run but its message: the actions of the list, the log, the package deleted. Touches no display.
Outcome Apply();
// Shows the outcome's message in a message box titled "QV Setup" where the process has a QApplication,
// else writes it as "QV Setup: " and the message, its CRs dropped, to standard output after "Setup complete!"
// and to standard error after an error. Returns its status.
int Report(const Outcome& outcome);
// Apply, then Report.
int Main();

// The items of an action list: an item ends at a comma or a line end (LF, CR LF or CR); blanks around it
// and a pair of enclosing double quotes are dropped.
std::vector<std::string> ReadItems(std::string_view text);
// The items after the first one that reads "[ACTIONS]" in capitals; none when there is no such item.
std::vector<std::string> ActionItems(const std::vector<std::string>& items);

// Moves `source` to `target`, replacing a file there; a missing source throws VbError 53 and touches
// nothing. A symbolic link at `target` stays: the file it points to is replaced. The target is replaced by
// a rename, so it is at every moment the old file or the new one; across file systems the file is copied
// (with its permission bits) through veltro::text::AtomicFileWriter first.
// `onReplaced` runs once the target holds the new file, with whether a file was replaced; the source goes
// after it. Throws VbError for any failure.
void MoveFile(const std::string& source, const std::string& target,
              const std::function<void(bool replaced)>& onReplaced);

} // namespace qvsetup
