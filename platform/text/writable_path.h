#pragma once

#include <string>
#include <string_view>

namespace veltro::text {

// FileSystemPath for writing: below the program folder, each leading part of the path that exists under
// another letter case (A-Z) takes that spelling, so "\Report\x.txt" writes into an existing "report"
// folder, and "\Veltro.his" replaces an existing "veltro.his". Parts that exist under no spelling keep the
// caller's. Paths outside the program folder are FileSystemPath unchanged.
std::string WritablePath(std::string_view stored);

} // namespace veltro::text
