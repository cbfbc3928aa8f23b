#pragma once

#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

// Bytes from a file or a stored setting as a box or a message shows them.
namespace veltro {

// Bytes from a file or a stored setting as display text: UTF-8 where valid, else Latin-1.
QString DisplayText(std::string_view bytes);

// One character of DisplayText(bytes) and the bytes [begin, end) it shows. Bytes the display drops (a
// byte-order mark at the start) belong to the character after them.
struct DisplayedChar {
    QString shown;
    size_t begin = 0;
    size_t end = 0;
};
// DisplayText(bytes) character by character, in order: the shown texts joined are DisplayText(bytes).
std::vector<DisplayedChar> DisplayedChars(std::string_view bytes);

} // namespace veltro
