#pragma once

// The library's module-wide values and helpers: connection state, the log, the message box, the event pump
// and the files of the upgrade folder.

#include "platform/com/com.h"

#include <string>
#include <string_view>

namespace qvupgrade {

// The upgrade folder (no trailing separator) and the upgrade site's address, one pair per thread.
extern thread_local std::string strUpgradeFolder;
extern thread_local std::string strSiteAddress;

// Whether any network interface other than loopback is up, unless a host installed its own test.
bool IsInternetConnected();
void SetConnectionTest(bool (*test)());

// The folder of this library file.
std::string LibraryFolder();
// Makes sure the upgrade folder is set: the library's folder when nothing set it.
void EnsureUpgradeFolder();
// A file of the upgrade folder as a file-system path; `name` is "\upgrade.xml" and the like.
std::string UpgradeFile(std::string_view name);

// Appends "message ( time ) " CR LF to "\qvUpgrade.log" of the upgrade folder, opening and closing the
// file for the line. Throws VbError when the file cannot be written.
void WriteUpgradeLog(std::string_view message);

// Whether this thread can show windows: a widget application exists and this is its thread.
bool HasWindows();
// A message box titled "qvUpgrade" with the OK button and `icon`; on standard error when the host has no
// windows and installed no box of its own.
void ShowMessage(const std::string& text, int icon);
void SetMessageBoxOverride(bool on);
// Runs the thread's pending events, when there is an application to run them.
void PumpEvents();

bool FileExists(const std::string& path);
// Deletes a file as the runtime's Kill does: throws VbError (53 when it does not exist).
void DeleteFile(const std::string& path);
// A run-time error as the failure HRESULT of a method.
HRESULT ErrorResult(int number);

} // namespace qvupgrade
