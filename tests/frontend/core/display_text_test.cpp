/*
 * Checks how stored bytes become display text: valid UTF-8 is decoded as such, anything else as
 * Latin-1. The same decoding is then checked character by character, where each byte range must
 * begin where the last one ended.
 */
#include "frontend/core/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using veltro::DisplayText;

TEST(DisplayText, DecodesUtf8ElseLatin1) {
    EXPECT_EQ(DisplayText("M\xc3\xbcller"), QString::fromUtf8("M\xc3\xbcller"));
    EXPECT_EQ(DisplayText("M\xfcller"), QString::fromUtf8("M\xc3\xbcller"));
}

// The display's characters, each with the bytes it shows, joined are the display text.
TEST(DisplayedChars, JoinedTheyAreTheDisplayTextAndCoverEveryByte) {
    for (const std::string& bytes :
         {std::string(), std::string("a\tb"), std::string("caf\xE9"), std::string("caf\xC3\xA9"),
          std::string("\xEF\xBB\xBF"
                      "a\xE2\x82\xAC"
                      "b\xF0\x9F\x94\x91"),
          std::string("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(bytes);
        QString joined;
        size_t covered = 0;
        for (const veltro::DisplayedChar& c : veltro::DisplayedChars(bytes)) {
            joined += c.shown;
            EXPECT_EQ(c.begin, covered);
            covered = c.end;
        }
        EXPECT_EQ(joined, DisplayText(bytes));
        // A byte order mark alone yields no characters, so nothing is covered; before other text
        // its three bytes count, giving 12 in the longer sample.
        EXPECT_EQ(covered, bytes == "\xEF\xBB\xBF" ? 0 : bytes.size());
    }
}

} // namespace
