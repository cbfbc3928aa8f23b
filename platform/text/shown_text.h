#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Stored bytes (a file's values, a setting) as the text a person sees: the one display rule. The widgets
// show bytes by it (platform/forms/stored_text), and the engine and the review take two values for one where
// it shows them as one text (a missing value held in another encoding than the file's).
namespace veltro::text {

// The code point of the UTF-8 sequence that begins at bytes[at] and its length; a length of 0 where no valid
// sequence begins there (a continuation byte, an overlong form, a surrogate, a code above U+10FFFF, a
// sequence cut short).
struct Utf8Sequence {
    char32_t code = 0;
    size_t size = 0;
};
Utf8Sequence Utf8SequenceAt(std::string_view bytes, size_t at);

// Appends the UTF-8 of `code` (below U+110000).
void AppendUtf8(std::string& out, char32_t code);

bool IsAscii(std::string_view bytes);
// Whether the whole of `bytes` is valid UTF-8.
bool IsUtf8(std::string_view bytes);

// The byte that shows `code` in the Western Windows code page (ShownText's rule for bytes that are no UTF-8),
// or none.
std::optional<unsigned char> Windows1252Byte(char32_t code);

// The text that `bytes` show, as code points: UTF-8 where the whole is valid UTF-8 (a byte-order mark at the
// start not shown), else the Western Windows code page, a character a byte: Latin-1, with Windows' letters at
// 0x80-0x9F (0x80 as the euro sign, 0x92 as a right single quote, ...); the five bytes that code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) as the Latin-1 control characters of the same numbers.
std::u32string ShownText(std::string_view bytes);

// One character of ShownText(bytes) and the bytes [begin, end) it shows. The bytes of a byte-order mark that
// is not shown belong to the character after it (a mark alone shows no character).
struct ShownChar {
    char32_t code = 0;
    size_t begin = 0;
    size_t end = 0;
};
std::vector<ShownChar> ShownChars(std::string_view bytes);

// The byte strings that show the same text as `bytes`, `bytes` first: then, where they differ from it and
// show that very text, the text in UTF-8 and in the Western Windows code page (when every character has a
// byte there). So a value stored in one of the two encodings a registry's files come in has its form in the
// other, and ASCII has no form but itself.
std::vector<std::string> SameTextForms(std::string_view bytes);

} // namespace veltro::text
