#include "engine/phonetic/soundex.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

std::string SoundexOf(std::string_view name) {
    char code[5];
    EXPECT_EQ(Soundex(name, code), code);
    return std::string(code, 4) + (code[4] == '\0' ? "" : "<no terminator>");
}

TEST(SoundexTest, CodesNames) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"Robert", "R163"},
        {"Rupert", "R163"},
        {"Ashcraft", "A261"}, // S and C around the H written once
        {"Tymczak", "T522"},
        {"Pfister", "P236"}, // F after P not written
        {"Honeyman", "H555"},
        {"Lee", "L000"},
        {"  lee", "L000"},
        {"O'Hara", "O600"},
        {"smith-jones", "S532"}, // the hyphen separates two S-coded letters
        {"BHB", "B000"},
        {"SHHS", "S200"},
        {"", "0000"},
        {"123", "0000"},
        {"JOHN W", "J500"}, // the final W consumes nothing
        {"0BRIEN", "B650"},
        {"Washington", "W252"},
        {"Jackson", "J250"},
        {"Lloyd", "L300"},
        {"Gutierrez", "G362"},
        {"bB-b", "B100"}, // a non-letter lets the next equal digit through
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SoundexOf(c.name), c.code) << c.name;
    }
}

TEST(SoundexTest, CodesLongValuesAndHighBytes) {
    const std::string longName = "Robert" + std::string(500, 'x');
    EXPECT_EQ(SoundexOf(longName), "R163");
    EXPECT_EQ(SoundexOf("\xC9mile"), "M400"); // bytes above 127 are non-letters
}

} // namespace
} // namespace corvane
