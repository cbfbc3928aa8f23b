#pragma once

#include <string>
#include <string_view>

// Phonetic codes of names, as the readers store them in the phonetic-code fields.
namespace corvane {

// The 4-character Soundex code of `name` ("0000" when it holds no letter). Pure; never fails.
std::string Soundex(std::string_view name);

// The NYSIIS code of `name`: 0 to 6 upper-case letters (empty when nothing of the name is left). Pure; never
// fails.
std::string Nysiis(std::string_view name);

} // namespace corvane
