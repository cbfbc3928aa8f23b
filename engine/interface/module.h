#pragma once

#include <atomic>

namespace corvane {

// Live objects and server locks of the library; DllCanUnloadNow answers S_OK only when both are zero.
void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();

} // namespace corvane
