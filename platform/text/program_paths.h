#pragma once

#include <string>
#include <string_view>

// Stored paths (configuration, options and history files, the program's own names) use "\" as their
// separator, as the files that carry them were written. They become file-system paths here, and only here.
namespace veltro::text {

// The program folder, without a trailing "/": the folder of the running executable, found on first use,
// unless SetProgramFolder gave another one. Set it before other threads start.
const std::string& ProgramFolder();
// Makes `folder` the program folder (tests use a temporary folder). A trailing "/" is dropped.
void SetProgramFolder(std::string folder);

// A stored path as a file-system path: every "\" becomes "/", and a path that begins with exactly one "\"
// is relative to the program folder. A drive-letter path ("C:\data", "C:") names no file here and gives
// "", which every open refuses.
std::string FileSystemPath(std::string_view stored);

// FileSystemPath for reading: when no file has the exact name and the path lies inside the program folder,
// the names below the program folder are matched without regard to case (A-Z), so that "\Options.ini"
// finds "options.ini". Returns the exact path when nothing matches, so the open fails as usual.
std::string ReadablePath(std::string_view stored);

} // namespace veltro::text
