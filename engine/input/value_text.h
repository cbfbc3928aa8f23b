#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text helpers shared by the readers and the report writers.
namespace corvane {

// `text` without its leading (TrimLeft) or trailing (TrimRight) white space: blank, tab, LF, VT, FF, CR.
// The result views `text`.
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
// TrimLeft(TrimRight(text)).
std::string_view Trimmed(std::string_view text);

// With format 1 and a value of at least 8 characters: characters 5-8 followed by 1-4 (the rest dropped),
// which turns MMDDYYYY into YYYYMMDD and back. Otherwise an unchanged copy.
std::string NormalizeDate(std::string_view value, std::int32_t format);
// The same swap, putting a stored date of format 1 back into the form its file holds.
std::string DenormalizeDate(std::string_view value, std::int32_t format);

// n blanks (none for n <= 0).
std::string PadSpaces(std::int32_t n);

// Copies each linking field's date format (and, unless deduplicating, its file-2 date format) from the
// settings' matchParams into its entry of the settings' field table. Other entries keep theirs.
void CopyDateFormats();

} // namespace corvane
