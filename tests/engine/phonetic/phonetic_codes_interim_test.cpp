// Checks the interim phonetic coders that the readers call; goes with
// engine/phonetic/phonetic_codes_interim.cpp.
#include "engine/phonetic/phonetic_codes.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// In "smith-jones" M gives 5, T gives 3 and J gives 2, hence S532. Vowels carry no digit but
// separate equal ones, so N, M and N in "Honeyman" give 555. Input without letters yields "0000",
// not an empty code.
TEST(PhoneticCodesInterimTest, SoundexCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"Robert", "R163"},  {"Rupert", "R163"},      {"Ashcraft", "A261"}, {"Tymczak", "T522"},
        {"Pfister", "P236"}, {"Honeyman", "H555"},    {"Lee", "L000"},      {"  lee", "L000"},
        {"O'Hara", "O600"},  {"smith-jones", "S532"}, {"BHB", "B000"},      {"SHHS", "S200"},
        {"", "0000"},        {"123", "0000"},         {"JOHN W", "J500"},   {"0BRIEN", "B650"},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(Soundex(name), code) << name;
    }
}

// Unlike Soundex, which skips the 0 of "0BRIEN" and starts at B, this coder reads it as the letter
// O. A name that is nothing but a suffix, such as "JR", gives an empty code, as does one without
// letters or digits.
TEST(PhoneticCodesInterimTest, NysiisCodes) {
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
