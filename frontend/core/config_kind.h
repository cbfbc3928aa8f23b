#pragma once

namespace veltro {

// The two configuration windows: the linkage window (two files) and the deduplication window (one file).
enum class ConfigKind { Linkage, Deduplication };

} // namespace veltro
