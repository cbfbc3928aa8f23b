#pragma once

#include <string_view>

namespace corvane {

// Writes the American Soundex code of `name` into code[0..4]: an upper-case letter and three digits 0 to 6
// ("R163"), then a zero terminator; a name without a letter gives "0000". Any content of any length is coded;
// `code` must hold 5 bytes. Returns `code`. Allocates nothing.
char* Soundex(std::string_view name, char* code);

} // namespace corvane
