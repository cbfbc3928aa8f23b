/*
 * Defines the state the windows share, starting with empty strings and zero modes and flags.
 */
#include "frontend/core/globals.h"

namespace veltro {

std::string gCommandLine;
std::string gConfigFile;
std::int16_t gReviewOpenMode = 0;
std::string gReviewFile;
std::string gReviewFile2;
std::int16_t gDoubleReview = 0;
std::int16_t gCompareCancelled = 0;

} // namespace veltro
