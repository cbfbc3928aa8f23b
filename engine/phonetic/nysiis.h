#pragma once

#include "engine/phonetic/name_text.h"

#include <string>
#include <string_view>

namespace corvane {

// The NYSIIS code of `name`: 0 to 6 upper-case letters, computed from the letters of the name (digits 0 and 1
// read as O and L, other bytes dropped). Empty when no letter is left, or only JR or SR. Any content of any
// length is coded; for names of ordinary length nothing is allocated beyond the short result.
std::string Nysiis(std::string_view name);

} // namespace corvane
