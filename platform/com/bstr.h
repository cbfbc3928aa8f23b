#pragma once

#include "platform/com/com.h"

#include <string>
#include <string_view>

namespace veltro::com {

// An automation string as UTF-8 bytes, up to its terminating zero. Null reads as "". An unpaired surrogate
// becomes U+FFFD.
std::string BstrToUtf8(BSTR str);
// UTF-8 bytes as UTF-16; an invalid byte is taken as the Latin-1 character of that value.
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace veltro::com
