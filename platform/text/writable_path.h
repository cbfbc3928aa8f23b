#pragma once

#include <string>
#include <string_view>

namespace veltro::text {

// FileSystemPath for writing: below the program folder, each leading part of the path that exists under
// another letter case (A-Z) takes that spelling, so "\Report\x.txt" writes into an existing "report"
// folder, and "\Veltro.his" replaces an existing "veltro.his". Parts that exist under no spelling keep the
// caller's. Paths outside the program folder are FileSystemPath unchanged.
std::string WritablePath(std::string_view stored);

// The file or folder below the program folder that a stored tail names ("\Data\x.csv", "\Configuration\"),
// as an absolute path in the platform's form ("<program folder>/Data/x.csv"), for showing, storing and
// starting dialogs in: the leading parts that exist under another letter case take that spelling, as in
// WritablePath; the rest keeps the tail's. Leading separators of the tail are dropped.
std::string ProgramFolderPath(std::string_view tail);

} // namespace veltro::text
