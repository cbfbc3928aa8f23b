#include "frontend/core/globals.h"

namespace veltro {

std::string gConfigFile;

} // namespace veltro
