#pragma once

#include "platform/com/com.h"

#include <string>
#include <string_view>

namespace veltro::com {

// Text is bytes (UTF-8 where it is valid, a file name's bytes where it is not), and crosses the automation
// interface whole: BstrToUtf8(Utf8ToUtf16(bytes)) gives the same bytes back for every text without a NUL.

// An automation string as UTF-8 bytes, up to its terminating zero. Null reads as "". An unpaired surrogate
// from U+DC80 to U+DCFF is the byte 0x80 to 0xFF that Utf8ToUtf16 stood it for; any other becomes U+FFFD.
std::string BstrToUtf8(BSTR str);
// Bytes as UTF-16: UTF-8 as its characters; a byte that begins no valid UTF-8 sequence (a Latin-1 file name's
// E9) as the unpaired surrogate U+DC00 plus its value.
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace veltro::com
