#pragma once

#include <string>

namespace veltro {

// The program's start: keeps the command line, points help at the program's help file, creates the shared
// objects (InitGlobals), and then either shows the main window and the splash window (no arguments) or,
// the main window hidden, runs the configuration file the arguments name without anybody watching: that
// process ends itself with an exit status (EndUnattended). A configuration whose File 1 is a database first
// asks for the logon, on a display only, shown alone; its Cancel ends the process, its OK shows the main
// window with the configuration window in it.
// `commandLine` is CommandLineOf the process's arguments.
void Main(const std::string& commandLine);

// The shared objects: fresh settings and options, the built-in options, the record layouts; the main
// window maximised on a screen narrower than 1020 pixels; the options file, and the Tabard entry of the
// File menu shown when the options make the user a Tabard user. A failure while reading the options ends
// this quietly.
void InitGlobals();

// The process's arguments after the program's name (argv[1] to argv[argc - 1]) joined by one blank, as
// their bytes, nothing unquoted.
std::string CommandLineOf(int argc, const char* const* argv);

// The help file the program points help at: program folder & "\veltrohtmlhelp.chm".
const std::string& ApplicationHelpFile();

// Before the QApplication exists: the display for the process (platform/forms/display.h). An unattended
// run of a file configuration shows no window and opens no display, whatever the environment names; an
// interactive start, and the unattended run of a configuration whose File 1 is a database (it needs the
// logon dialog), try the display named. The configuration's data type is read for that from the file the
// command line names; a file that cannot be read goes the first way, and the run says what is wrong.
void ChooseDisplay(const std::string& commandLine);

// Once the QApplication exists: false for an interactive start on no display, after writing to standard
// error why it cannot start (the program then ends with status 2); true otherwise, an unattended run going
// on without a display where none opened.
bool DisplayOpened(const std::string& commandLine);

// Whether the windows can be seen (not the offscreen platform); nullptr restores that check. Tests stand in
// for a display with it.
using DisplayCheck = bool (*)();
void SetDisplayCheck(DisplayCheck check);

// The whole program once the QApplication exists: the message seams, Main, then the event loop. Returns
// the exit status.
int RunProgram(const std::string& commandLine);

} // namespace veltro
