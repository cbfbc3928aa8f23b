/*
 * Holds Nysiis to a table of names and expected codes, then to values far longer than a real name.
 * The names cover prefixes, endings, suffixes such as JR, and input that leaves no letters.
 */
#include "engine/phonetic/nysiis.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(NysiisTest, CodesNames) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"KNIGHT", "NAGT"},
        {"SCHMIDT", "SNAD"},
        {"EVANS", "EVAN"},
        {"LEE", "LY"},
        {"BRANDT", "BRAND"},
        {"MACDONALD", "MCDANA"},
        {"MCDONALD", "MCDANA"},
        {"SMITH JR", "SNATH"},
        {"Smith, Jr.", "SNATH"}, // comma, blank and point dropped
        {"JOHNSON", "JANSAN"},
        {"HONEYMAN", "HANANA"}, // cut from 7 letters
        {"JR", ""},
        {"SR", ""},
        {"", ""},
        {"--", ""},
        {"123", "L"},
        {"0BRIEN", "OBRAN"},
        {"S", "S"},
        {"SS", "S"},
        {"PFISTER", "FASTAR"},
        {"HARTMAN", "HARTNA"},
        {"DAWSON", "DASAN"},
        {"YWAN", "YAN"},
        {"RICHARDSON", "RACARD"},
        {"WRIGHT", "RAGT"},
        {"MCKNIGHT", "MCNAGT"},
        {"BEASH", "BAS"},
        {"KASCH", "CAS"},
        {"LOUIS", "L"},
        {"ALEX", "ALAX"},
        {"DIX", "DAC"},
        {"PERT", "PAD"},
        {"STEVENS", "STAFAN"},
        {"ROYWAL", "RAWAL"},
    };
    for (const auto& c : cases) {
        // A mismatch does not end the loop, and the name printed with it tells which row failed.
        EXPECT_EQ(Nysiis(c.name), c.code) << c.name;
    }
}

TEST(NysiisTest, CodesLongValues) {
    // The 300 equal letters shrink to one B, and the KN after them still codes as N.
    EXPECT_EQ(Nysiis(std::string(300, 'b') + "KNIGHT"), "BNAGT");
    // The hyphens are dropped before the prefix is looked at, so the result equals that of
    // MACDONALD.
    EXPECT_EQ(Nysiis("mac" + std::string(100, '-') + "donald"), "MCDANA");
}

} // namespace
} // namespace corvane
