#pragma once

#include <string>
#include <string_view>
#include <vector>

// Settings lists as the configuration windows split and join them, without any limit on their length.
namespace veltro {

// The parts of `text` between the separators; the empty text has no part ("a;" has two, the second
// empty).
std::vector<std::string> SplitList(std::string_view text, char separator);
// Part `i` of a split list; the empty text past its end.
const std::string& PartAt(const std::vector<std::string>& parts, int i);
// The texts joined with the separator, no separator after the last.
std::string JoinList(const std::vector<std::string>& parts, char separator);

} // namespace veltro
