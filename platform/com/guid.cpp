/*
 * Turns a GUID into its registry text and back, using one fixed layout of 32 hex digits and four
 * dashes. Parsing checks the length and the dash places first, then collects 16 bytes in text
 * order and builds the fields from them.
 */
#include "platform/com/com.h"

#include <cstdio>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<GUID> ParseGuid(std::string_view text) {
    // Braces come off only as a pair around 36 characters; a single brace fails the length test
    // below.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    std::uint8_t bytes[16];
    size_t pos = 0;
    for (auto& byte : bytes) {
        if (text[pos] == '-') {
            ++pos;
        }
        int hi = HexValue(text[pos]);
        int lo = HexValue(text[pos + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        byte = static_cast<std::uint8_t>(hi * 16 + lo);
        pos += 2;
    }
    GUID g{};
    // The text has the highest byte first, so shifting gives the same number on any host:
    // "00020400" becomes 0x00020400.
    g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
              bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = bytes[8 + i];
    }
    return g;
}

std::string FormatGuid(const GUID& g) {
    // The text takes 38 characters and a terminating zero.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}
