#pragma once

#include <cstdint>
#include <string_view>

namespace corvane {

// Text-to-number conversions of the engine, always with "." as the decimal point whatever the process
// locale: leading blanks are skipped, the conversion stops at the first character that cannot continue the
// number, and text with no number gives 0.
double ParseDoublePrefix(std::string_view text);
std::int32_t ParseIntPrefix(std::string_view text);

} // namespace corvane
