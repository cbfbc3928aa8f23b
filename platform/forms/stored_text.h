#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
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

// The two encodings DisplayText shows bytes in.
enum class ShownEncoding { Utf8, Windows1252 };
// The one DisplayText shows `bytes` in: UTF-8 where the whole is valid UTF-8 (ASCII included), else the
// Western Windows code page.
ShownEncoding ShownEncodingOf(std::string_view bytes);

// DisplayText's inverse: the bytes that show `text` in `encoding`, UTF-8 or the Western Windows code page, a
// character a byte there (the five undefined bytes for the Latin-1 controls they show as). Every box and list
// that stores what a person typed goes through here.
// Where the first character of `text` begins that has no byte in `encoding`, or -1 where every one has one
// (always, in UTF-8).
qsizetype FirstUnstorable(QStringView text, ShownEncoding encoding);
// Appends to `bytes` those of `text` in `encoding`; false, with nothing appended, where a character has no
// byte there (FirstUnstorable).
bool AppendStoredBytes(std::string& bytes, QStringView text, ShownEncoding encoding);
// The same, as a value; none where a character has no byte in `encoding`.
std::optional<std::string> StoredBytes(QStringView text, ShownEncoding encoding);

// Text a person typed, as the bytes to store: UTF-8 (StoredBytes in UTF-8).
std::string TypedBytes(const QString& text);

// One character of DisplayText(bytes) and the bytes [begin, end) it shows. Bytes the display drops (a
// byte-order mark at the start) belong to the character after them; a U+FEFF anywhere else is a character.
struct DisplayedChar {
    QString shown;
    size_t begin = 0;
    size_t end = 0;
};
// DisplayText(bytes) character by character, in order: the shown texts joined are DisplayText(bytes).
std::vector<DisplayedChar> DisplayedChars(std::string_view bytes);

} // namespace veltro
