/*
 * Converts between UTF-8 bytes and the zero-terminated UTF-16 of the COM-style interfaces. Both
 * directions keep no state and share kEscapedByte: one puts a stray byte into a lone low
 * surrogate, the other takes it out again. A change to that mapping on one side needs the same
 * change on the other.
 */
#include "platform/com/bstr.h"

#include "platform/text/shown_text.h"

namespace veltro::com {

namespace {

// A byte that is no part of UTF-8 crosses as the lone low surrogate U+DC80 to U+DCFF of its value.
constexpr char32_t kEscapedByte = 0xDC00;

} // namespace

std::string BstrToUtf8(BSTR str) {
    std::string out;
    if (!str) {
        return out;
    }
    for (const char16_t* p = str; *p; ++p) {
        char32_t c = *p;
        // Units D83D DE00 give 10000 + (3D << 10) + 200 = 1F600. p[1] can be read even at the last
        // unit, where it is the terminating zero and fails the test.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF) {
            out += static_cast<char>(c - kEscapedByte);
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        text::AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const veltro::text::Utf8Sequence sequence = veltro::text::Utf8SequenceAt(text, i);
        char32_t c = sequence.code;
        if (sequence.size > 0) {
            i += sequence.size;
        } else {
            c = kEscapedByte + static_cast<unsigned char>(text[i]);
            i += 1;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

} // namespace veltro::com
