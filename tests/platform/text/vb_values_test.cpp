/*
 * Pins down the value rules of the veltro::vb functions: conversion from text and numbers, number
 * formatting, string helpers and error numbers. Failures arrive as a thrown VbError, which ErrorOf
 * turns into a number that a test can compare. ResumeNext is the other way to meet an error: it
 * runs a step, catches what the step throws and keeps the number. The locale test changes state of
 * the whole process and has to put it back before it ends.
 */
#include "platform/text/vb_values.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <optional>

namespace {

using namespace veltro::vb;

// The error number a call throws, or nothing.
template <class F> std::optional<int> ErrorOf(F&& f) {
    // Only VbError is caught, so an exception of another type still fails the test. A call that
    // throws nothing gives nullopt, which equals no error number.
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return std::nullopt;
}

// The range is checked after rounding, and a tie goes to the even neighbour: "-32768.5" becomes
// -32768 and fits, while "32767.5" becomes 32768 and overflows. Text that is no number at all,
// blank text included, gives error 13 instead of 6.
TEST(VbValues, IntegerConversionsRoundHalfToEvenAndCheckRanges) {
    struct Case {
        const char* text;
        std::optional<int> cint; // nullopt: the error below
        int error;
    };
    const Case cases[] = {
        {"2.5", 2, 0},      {"3.5", 4, 0},    {" 7 ", 7, 0},           {"-2.5", -2, 0},
        {"-3.5", -4, 0},    {"0.5", 0, 0},    {"1.5", 2, 0},           {"2.51", 3, 0},
        {"+12", 12, 0},     {"1E2", 100, 0},  {"32767", 32767, 0},     {"-32768", -32768, 0},
        {"32767.5", {}, 6}, {"32768", {}, 6}, {"-32768.6", {}, 6},     {"abc", {}, 13},
        {"", {}, 13},       {"   ", {}, 13},  {"1,5", {}, 13},         {"1.2.3", {}, 13},
        {"inf", {}, 13},    {"nan", {}, 13},  {"0x10", {}, 13},        {"1e", {}, 13},
        {".", {}, 13},      {"\t4\t", 4, 0},  {"-32768.5", -32768, 0},
    };
    for (const Case& c : cases) {
        if (c.cint) {
            EXPECT_EQ(CInt(std::string_view(c.text)), *c.cint) << c.text;
        } else {
            EXPECT_EQ(ErrorOf([&] { CInt(std::string_view(c.text)); }), c.error) << c.text;
        }
    }
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    // The tie rounds to the even 2147483648, one past the largest 32-bit value; the .4 above
    // rounds down and fits.
    EXPECT_EQ(ErrorOf([] { CLng(2147483647.5); }), kOverflow);
    EXPECT_EQ(CLng(std::string_view("70000")), 70000);
    EXPECT_EQ(ErrorOf([] { CLng(std::nan("")); }), kOverflow);
    EXPECT_EQ(ErrorOf([] { CDbl("1e999"); }), kOverflow);
    // The exponent alone does not decide: this is -1e396, still too large for a double. A value
    // too small for one, such as 1e-405 below, becomes 0 without an error.
    EXPECT_EQ(ErrorOf([] { CDbl("-0.0001e400"); }), kOverflow);
    EXPECT_EQ(CDbl("1e-999"), 0.0);
    EXPECT_EQ(CDbl("0.00001e-400"), 0.0);
    EXPECT_EQ(ToInt16(-32768), -32768);
    EXPECT_EQ(ErrorOf([] { ToInt16(70000); }), kOverflow);
}

// Text may be a word, in any case and with blanks around it, or a number, where anything but zero
// is true. Other words are a type mismatch.
TEST(VbValues, FlagsHoldMinusOneForTrue) {
    EXPECT_EQ(CBool("TRUE"), kTrue);
    EXPECT_EQ(CBool(" false "), kFalse);
    EXPECT_EQ(CBool("0"), kFalse);
    EXPECT_EQ(CBool("-1"), kTrue);
    EXPECT_EQ(CBool("2.5"), kTrue);
    EXPECT_EQ(ErrorOf([] { CBool("Yes"); }), kTypeMismatch);
    EXPECT_EQ(Flag(true), -1);
}

// At most 15 significant digits are written. 123456789012345 just fits, while 1e15 would need 16
// and takes an exponent; on the small side 0.0001 stays plain and 1e-5 does not. An exponent has a
// sign and at least two digits, and negative zero loses its sign.
TEST(VbValues, NumbersAreWrittenAsTheRuntimeDoes) {
    const std::pair<double, const char*> cases[] = {
        {0.95, "0.95"},
        {10, "10"},
        {-0.5, "-0.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {1e-4, "0.0001"},
        {1e-5, "1E-05"},
        {1.5e20, "1.5E+20"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
    };
    for (auto [x, text] : cases) {
        EXPECT_EQ(FormatNumber(x), text) << x;
    }
}

// A numpunct with the decimal comma of a German locale, for a process whose global C++ locale is German.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(VbValues, NumbersIgnoreTheUsersLocale) {
    // The locale owns the facet made with new and deletes it, so nothing here frees it.
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    // Copied into a string because a later setlocale call may overwrite the text the pointer leads
    // to.
    std::string oldC = std::setlocale(LC_NUMERIC, nullptr);
    // Where a German C locale is installed, use it too; the C library's own conversions would then write ",".
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FormatNumber(0.95), "0.95");
    EXPECT_DOUBLE_EQ(CDbl("0.95"), 0.95);
    EXPECT_EQ(ErrorOf([] { CDbl("0,95"); }), kTypeMismatch);
    std::setlocale(LC_NUMERIC, oldC.c_str());
    std::locale::global(old);
}

TEST(VbValues, TrimRemovesBlanksOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    // Tabs stay, although CInt above accepts them around a number.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    // Only ASCII letters change; the two bytes of the UTF-8 letter pass through as they are.
    EXPECT_EQ(UCaseAscii("abz\xc3\xa9"), "ABZ\xc3\xa9");
}

TEST(VbValues, MidCountsBytesFromOne) {
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abc", 2, 10), "bc");
    // A start just past the end gives an empty string, whereas a start of 0 or a negative length
    // is an error.
    EXPECT_EQ(Mid("abc", 4, 1), "");
    EXPECT_EQ(ErrorOf([] { Mid("abc", 0, 1); }), kInvalidProcedureCall);
    EXPECT_EQ(ErrorOf([] { Mid("abc", 1, -1); }), kInvalidProcedureCall);
}

TEST(VbValues, ErrorsCarryTheRuntimesNumbersAndTexts) {
    VbError e(kSubscriptOutOfRange);
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.description(), "Subscript out of range");
    EXPECT_STREQ(e.what(), "Subscript out of range");
    EXPECT_EQ(VbError(kTypeMismatch).description(), "Type mismatch");
    EXPECT_EQ(VbError(kFileNotFound).description(), "File not found");
    EXPECT_EQ(VbError(kOverflow).description(), "Overflow");
}

TEST(VbValues, ResumeNextRunsEveryStepAndKeepsTheLastError) {
    ResumeNext onError;
    std::vector<int> ran;
    EXPECT_TRUE(onError.Run([&] { ran.push_back(1); }));
    EXPECT_FALSE(onError.Run([&] {
        ran.push_back(2);
        throw VbError(kTypeMismatch);
    }));
    EXPECT_TRUE(onError.Run([&] { ran.push_back(3); }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // The step that succeeded after the failure did not reset the number; only Clear does.
    EXPECT_EQ(onError.number(), kTypeMismatch);
    // An exception that is no VbError is held back too, and recorded as kInternalError in place of
    // the earlier number.
    EXPECT_FALSE(onError.Run([] { throw std::out_of_range("x"); }));
    EXPECT_EQ(onError.number(), kInternalError);
    onError.Clear();
    EXPECT_EQ(onError.number(), 0);
}

} // namespace
