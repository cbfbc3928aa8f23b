// The display rule without Qt: which bytes are UTF-8, the Western Windows code page a character a byte else,
// and the byte strings that show the same text.
#include "platform/text/shown_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace veltro::text;

// Strict UTF-8: anything else is shown a byte a character.
TEST(ShownText, OnlyWholeValidUtf8IsShownAsUtf8) {
    struct Case {
        const char* bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"caf\xC3\xA9", true},
        {"\xE2\x82\xAC \xF0\x9F\x94\x91 \xF4\x8F\xBF\xBF \xEF\xBF\xBF", true},
        {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", true},
        {"caf\xE9", false},
        {"\xC0\xAF", false},            // overlong
        {"\xC1\xBF", false},            // overlong
        {"\xE0\x9F\xBF", false},        // overlong
        {"\xF0\x8F\xBF\xBF", false},    // overlong
        {"\xED\xA0\x80", false},        // a surrogate
        {"\xF4\x90\x80\x80", false},    // above U+10FFFF
        {"\xF5\x80\x80\x80", false},    //
        {"\xE2\x82", false},            // cut short
        {"\xE2\x82 ", false},           //
        {"\x80", false},                // a lone continuation byte
        {"\xC3\xA9\xA9", false},        //
        {"\xEF\xBB\xBF\xC3\xA9", true}, // a byte-order mark, not shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
        const std::u32string shown = ShownText(c.bytes);
        EXPECT_EQ(shown.size() == std::string(c.bytes).size(), !c.utf8 || IsAscii(c.bytes));
    }
    EXPECT_EQ(ShownText("\xEF\xBB\xBF\xC3\xA9"), U"\u00E9");
    EXPECT_EQ(ShownText("\xEF\xBB\xBF\xEF\xBB\xBF"), U"\uFEFF");
}

// Every byte shows a character of its own, which Windows1252Byte gives back; no other character has a byte.
TEST(ShownText, EveryByteOfTheCodePageIsGivenBackByItsCharacter) {
    std::set<char32_t> shown;
    for (int b = 0; b < 256; ++b) {
        const std::u32string text = ShownText(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(text.size(), 1u) << b;
        shown.insert(text[0]);
        EXPECT_EQ(Windows1252Byte(text[0]), static_cast<unsigned char>(b)) << b;
    }
    EXPECT_EQ(shown.size(), 256u);
    for (const char32_t c : {U'\u0080', U'\u009F', U'\u0100', U'\u2116', U'\uFEFF'}) {
        EXPECT_FALSE(Windows1252Byte(c)) << static_cast<unsigned>(c);
    }
}

TEST(ShownText, SameTextFormsAreTheBytesThenTheirTextInUtf8AndInTheCodePage) {
    struct Case {
        const char* bytes;
        std::vector<std::string> forms;
    };
    const Case cases[] = {
        {"INCONNU", {"INCONNU"}},
        {"INCONN\xC9", {"INCONN\xC9", "INCONN\xC3\x89"}},
        {"\xE2\x82\xAC", {"\xE2\x82\xAC", "\x80"}},
        {"\xEF\xBB\xBF\xC3\x89", {"\xEF\xBB\xBF\xC3\x89", "\xC3\x89", "\xC9"}},
        {"\xE2\x84\x96", {"\xE2\x84\x96"}},
        {"\xC3\x83\xC2\xA9", {"\xC3\x83\xC2\xA9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(SameTextForms(c.bytes), c.forms);
    }
}

} // namespace
