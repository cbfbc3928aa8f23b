// The codes the readers store in phonetic-code fields, on names of the kinds registries hold.
#include "engine/phonetic/nysiis.h"
#include "engine/phonetic/soundex.h"

#include <string>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The coder writes into the caller's buffer and returns a pointer to it. Returning std::string
// copies the text before the local buffer goes away.
std::string SoundexCode(std::string_view name) {
    char code[5];
    return Soundex(name, code);
}

TEST(PhoneticCodesTest, SoundexCodes) {
    // One H between letters of equal digit hides the second, so "BHB" is B000, but two let it
    // through, so "SHHS" is S200. In "Tymczak" C and Z share one 2, and K after the vowel adds
    // another.
    const std::pair<const char*, const char*> cases[] = {
        {"Robert", "R163"},  {"Rupert", "R163"},      {"Ashcraft", "A261"}, {"Tymczak", "T522"},
        {"Pfister", "P236"}, {"Honeyman", "H555"},    {"Lee", "L000"},      {"  lee", "L000"},
        {"O'Hara", "O600"},  {"smith-jones", "S532"}, {"BHB", "B000"},      {"SHHS", "S200"},
        {"", "0000"},        {"123", "0000"},         {"JOHN W", "J500"},   {"0BRIEN", "B650"},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(SoundexCode(name), code) << name;
    }
}

TEST(PhoneticCodesTest, NysiisCodes) {
    // "MACDONALD" and "MCDONALD" must share a code, as must "SMITH JR" and "Smith, Jr.", since
    // neither the spelling of the prefix nor the suffix may part them.
    const std::pair<const char*, const char*> cases[] = {
        {"KNIGHT", "NAGT"},
        {"SCHMIDT", "SNAD"},
        {"EVANS", "EVAN"},
        {"LEE", "LY"},
        {"BRANDT", "BRAND"},
        {"MACDONALD", "MCDANA"},
        {"MCDONALD", "MCDANA"},
        {"SMITH JR", "SNATH"},
        {"Smith, Jr.", "SNATH"},
        {"JOHNSON", "JANSAN"},
        {"HONEYMAN", "HANANA"},
        {"JR", ""},
        {"SR", ""},
        {"", ""},
        {"--", ""},
        {"123", "L"},
        {"0BRIEN", "OBRAN"},
        {"S", "S"},
        {"SS", "S"},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(Nysiis(name), code) << name;
    }
}

} // namespace
} // namespace corvane
