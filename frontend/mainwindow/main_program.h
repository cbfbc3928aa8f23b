#pragma once

#include <QStringList>

#include <string>

namespace veltro {

// The program's start: keeps the command line, points help at the program's help file, creates the shared
// objects (InitGlobals), shows the main window, and then either the splash window (no arguments) or runs
// the configuration file the arguments name without anybody watching: that process ends itself with an
// exit status (EndUnattended). A configuration whose File 1 is a database first asks for the logon, on a
// display only; its Cancel ends the process, its OK leaves the user in the configuration window.
void Main(const QStringList& arguments);

// The shared objects: fresh settings and options, the built-in options, the record layouts; the main
// window maximised on a screen narrower than 1020 pixels; the options file, and the Tabard entry of the
// File menu shown when the options make the user a Tabard user. A failure while reading the options ends
// this quietly.
void InitGlobals();

// The arguments joined by one blank, nothing unquoted.
std::string CommandLineOf(const QStringList& arguments);

// The help file the program points help at: program folder & "\veltrohtmlhelp.chm".
const std::string& ApplicationHelpFile();

// Decided before the QApplication exists, from the number of arguments (argc, the program's name
// included). Without a display an unattended start (arguments given) uses
// the offscreen platform; an interactive one writes why it cannot start to standard error and gives false
// (the program then ends with status 2). A display or platform that is named (DISPLAY, WAYLAND_DISPLAY,
// QT_QPA_PLATFORM) is tried as Qt would, the offscreen platform behind it, Qt's messages held meanwhile.
bool PrepareDisplay(int argc);

// Once the QApplication exists: where the offscreen platform took over from a display or platform that could
// not be opened, Qt's messages on it are dropped; an unattended start goes on without a display, an
// interactive one writes one line naming what could not be opened to standard error and gives false (status
// 2). Otherwise Qt's held messages are written as Qt would have.
bool DisplayOpened(int argc);

// Whether the windows can be seen (not the offscreen platform); nullptr restores that check. Tests stand in
// for a display with it.
using DisplayCheck = bool (*)();
void SetDisplayCheck(DisplayCheck check);

// The whole program once the QApplication exists: the message seams, Main, then the event loop. Returns
// the exit status.
int RunProgram();

} // namespace veltro
