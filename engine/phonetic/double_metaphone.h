#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Appends the two Double Metaphone keys of `name` to `keys`: first the primary key, then the alternate key,
// each of at most 32 code characters (A F H J K L M N P R S T X, and 0 for TH). A blank inside the name is
// coded N; when no rule gives an alternate code the alternate key equals the primary key. An empty name
// appends two empty keys. Any content of any length is coded.
void DoubleMetaphone(std::string_view name, std::vector<std::string>& keys);

} // namespace corvane
