#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Stored bytes (a file's values, a setting) as a person sees them, and what a person types as bytes to store.
// Every widget that shows stored bytes goes through here, so that one rule shows them and the bytes a widget
// was filled with come back unchanged while its text is unchanged.
namespace veltro {

// Bytes as display text, by the rule of text::ShownText: UTF-8 where the whole is valid UTF-8 (a byte-order
// mark at the start not shown), else the Western Windows code page, a character a byte: Latin-1, with
// Windows' letters at 0x80-0x9F (0x80 as the euro sign, 0x92 as a right single quote, ...). The five bytes
// that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) show as the Latin-1 control characters of
// the same numbers.
QString DisplayText(std::string_view bytes);

// Text a person typed, as the bytes to store: UTF-8.
std::string TypedBytes(const QString& text);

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
