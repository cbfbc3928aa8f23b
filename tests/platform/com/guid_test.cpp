/*
 * Tests the text form of GUIDs and the conversion between UTF-16 and UTF-8. The string test pins a
 * lossless round trip: a byte that is not valid UTF-8 becomes a lone surrogate, which BstrToUtf8
 * turns back into that byte.
 */
#include "platform/com/bstr.h"
#include "platform/com/com.h"

#include <gtest/gtest.h>

namespace {

TEST(Guid, ParsesAndPrintsTheRegistryForm) {
    auto g = ParseGuid("{343c8a72-9110-4AC5-AB0E-AEADD9E4D11F}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Data1, 0x343C8A72u);
    EXPECT_EQ(g->Data2, 0x9110);
    EXPECT_EQ(g->Data3, 0x4AC5);
    EXPECT_EQ(g->Data4[0], 0xAB);
    EXPECT_EQ(g->Data4[7], 0x1F);
    EXPECT_EQ(FormatGuid(*g), "{343C8A72-9110-4AC5-AB0E-AEADD9E4D11F}");
    EXPECT_EQ(ParseGuid("343C8A72-9110-4AC5-AB0E-AEADD9E4D11F"), g);
    // Rejected in turn: empty text, a last group one digit short, a plus sign for a hyphen, and a
    // letter that is no hex digit.
    for (const char* bad :
         {"", "{343C8A72-9110-4AC5-AB0E-AEADD9E4D11}", "{343C8A72+9110-4AC5-AB0E-AEADD9E4D11F}",
          "{G43C8A72-9110-4AC5-AB0E-AEADD9E4D11F}"}) {
        EXPECT_FALSE(ParseGuid(bad)) << bad;
    }
}

TEST(Bstr, ConvertsBetweenUtf16AndUtf8) {
    using veltro::com::BstrToUtf8;
    using veltro::com::Utf8ToUtf16;
    EXPECT_EQ(BstrToUtf8(nullptr), "");
    EXPECT_EQ(BstrToUtf8(u"Smith"), "Smith");
    EXPECT_EQ(BstrToUtf8(u"Müller \U0001F600"), "Müller \U0001F600");
    // 0xD800 stands for no raw byte, so it becomes U+FFFD. The expected literal is split because
    // the hex escape would otherwise take the b as another digit.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(BstrToUtf8(lone), "a\xEF\xBF\xBD"
                                "b");
    EXPECT_EQ(Utf8ToUtf16("Müller \U0001F600"), u"Müller \U0001F600");
    // Bytes that are no UTF-8 (a Latin-1 name, an overlong form, a surrogate, a code above U+10FFFF, a cut
    // sequence) cross whole.
    const char16_t escaped[] = {u'c', u'a', u'f', 0xDCE9, 0};
    // The byte E9 becomes 0xDCE9, which is 0xDC00 plus the byte.
    EXPECT_EQ(Utf8ToUtf16("caf\xE9"), escaped);
    for (const std::string bytes : {"caf\xE9/x.cfg", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                    "\xE2\x82", "\xE9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"}) {
        EXPECT_EQ(BstrToUtf8(Utf8ToUtf16(bytes).c_str()), bytes);
    }
}

} // namespace
