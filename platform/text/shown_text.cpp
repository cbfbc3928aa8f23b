#include "platform/text/shown_text.h"

#include <algorithm>

namespace veltro::text {

namespace {

// What the Western Windows code page shows for 0x80-0x9F; its five undefined bytes keep their own number.
constexpr char32_t kWindows80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kByteOrderMark = 0xFEFF;

char32_t WesternChar(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows80[byte - 0x80] : char32_t{byte};
}

// Calls each(code, begin, end) for every character that `bytes` show, in order.
template <typename Each> void ForEachShownChar(std::string_view bytes, const Each& each) {
    if (IsAscii(bytes) || !IsUtf8(bytes)) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            each(WesternChar(static_cast<unsigned char>(bytes[i])), i, i + 1);
        }
        return;
    }
    size_t i = 0;
    size_t begin = 0;
    while (i < bytes.size()) {
        const Utf8Sequence s = Utf8SequenceAt(bytes, i);
        i += s.size;
        if (begin == 0 && s.code == kByteOrderMark && i == s.size) {
            continue; // not shown: its bytes go with the character after it
        }
        each(s.code, begin, i);
        begin = i;
    }
}

} // namespace

Utf8Sequence Utf8SequenceAt(std::string_view bytes, size_t at) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (b < 0x80) {
        return {b, 1};
    }
    // The sequence's length after its first byte, and the range its second byte must lie in: no overlong
    // form, no surrogate, nothing above U+10FFFF.
    size_t n = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 2;
        c = b & 0x0F;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 3;
        c = b & 0x07;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    if (at + n >= bytes.size()) {
        return {};
    }
    for (size_t k = 1; k <= n; ++k) {
        const auto cb = static_cast<unsigned char>(bytes[at + k]);
        if (k == 1 ? cb < low || cb > high : (cb & 0xC0) != 0x80) {
            return {};
        }
        c = (c << 6) | (cb & 0x3F);
    }
    return {c, n + 1};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = Utf8SequenceAt(bytes, i).size;
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

std::optional<unsigned char> Windows1252Byte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<unsigned char>(code);
    }
    const char32_t* found = std::find(std::begin(kWindows80), std::end(kWindows80), code);
    if (found == std::end(kWindows80)) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(0x80 + (found - std::begin(kWindows80)));
}

std::u32string ShownText(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    ForEachShownChar(bytes, [&text](char32_t code, size_t, size_t) { text += code; });
    return text;
}

std::vector<ShownChar> ShownChars(std::string_view bytes) {
    std::vector<ShownChar> chars;
    ForEachShownChar(bytes, [&chars](char32_t code, size_t begin, size_t end) {
        chars.push_back({code, begin, end});
    });
    return chars;
}

std::vector<std::string> SameTextForms(std::string_view bytes) {
    std::vector<std::string> forms{std::string(bytes)};
    if (IsAscii(bytes)) {
        return forms;
    }
    const std::u32string text = ShownText(bytes);
    std::string utf8;
    std::string western;
    bool inWestern = true;
    for (const char32_t c : text) {
        AppendUtf8(utf8, c);
        const std::optional<unsigned char> byte = Windows1252Byte(c);
        inWestern = inWestern && byte;
        if (byte) {
            western += static_cast<char>(*byte);
        }
    }
    // A form must show the text: bytes in the code page that are valid UTF-8 show as something else, and so
    // does UTF-8 beginning with a byte-order mark that the text holds as a character.
    auto add = [&](std::string form) {
        if (std::find(forms.begin(), forms.end(), form) == forms.end() && ShownText(form) == text) {
            forms.push_back(std::move(form));
        }
    };
    add(std::move(utf8));
    if (inWestern) {
        add(std::move(western));
    }
    return forms;
}

} // namespace veltro::text
