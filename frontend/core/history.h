#pragma once

#include <QString>

#include <cstdint>
#include <string>

// The recent-file lists: "\veltro.his" (configurations, and the upgrade flag) and "\veltroview.his"
// (views), each section [Configuration File] with keys "File 1" (the latest) to "File 4". `file` is the
// history file as a stored path (program folder & "\veltro.his"); names below the program folder match
// without regard to case, so "\Veltro.his" and "\veltro.his" are one file. Entries compare as exact byte
// sequences.
namespace veltro {

// Entry n (1 to 4); empty when n is outside 1 to 4, the entry is free, or the file is missing. Values are
// cut to 254 characters.
std::string GetHistoryEntry(std::int16_t n, const std::string& file);

// The path that recent item n, whose caption shows `shown` after its "&n ", opens: entry n of `file` as its
// bytes where the caption shows that entry (a name that is no UTF-8 shows as Latin-1, which reads back as
// other bytes), else `shown` as UTF-8.
std::string RecentItemPath(std::int16_t n, const QString& shown, const std::string& file);

// Puts `path` first, moving the entries before its old place down one; a new path drops entry 4, and the
// first entry again changes nothing. The list is rewritten as a whole or not at all: false means the file
// could not be written, or `path` is longer than the 254 bytes an entry reads back, and the list is as it
// was (callers show nothing).
bool AddHistoryEntry(const std::string& path, const std::string& file);

// Removes entry n (1 to 4) and moves the later ones up, leaving "File 4" empty; any other n changes
// nothing. False when the file could not be written (the list is then unchanged).
bool RemoveHistoryEntry(std::int16_t n, const std::string& file);

// Writes [Configuration File] "Upgrade" = "Yes" when `flag` is true (-1), else "No", into program folder
// & "\Veltro.his". Failures are quiet (false).
bool SetUpgradeFlag(std::int16_t flag);

} // namespace veltro
