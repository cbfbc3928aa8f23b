#include "engine/report/report_file.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace corvane {
namespace {

std::string ToChars(double value, int decimals) {
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, result.ptr);
}

// Scores, probabilities and weights come out as std::to_chars writes them: the exact binary value rounded to
// the nearest, half to even (0.25 to "0.2", 0.75 to "0.8"), negative zero with its sign, and values too large
// or too small for the quick way as well.
TEST(FixedText, WritesWhatToCharsWrites) {
    const double cases[] = {0.0,   -0.0,   0.25,   0.75,   -0.25, 1.25,    2.5,     0.05,    0.15,  0.95,
                            99.95, -3.75,  1e-30,  -1e-30, 1e14,  999999999999999.9,  1e15,  -1e15,
                            1e300, 5e-324, 0.125, 123.456, std::numeric_limits<double>::max()};
    for (const double value : cases) {
        for (int decimals = 0; decimals <= 12; ++decimals) {
            EXPECT_EQ(FixedText(value, decimals), ToChars(value, decimals)) << value << " " << decimals;
        }
    }
    std::mt19937_64 random(5);
    for (int i = 0; i < 300000; ++i) {
        double value = 0;
        switch (i % 3) {
        case 0: // quarters and twentieths, as scores are: many exact halves of the last decimal
            value = static_cast<double>(static_cast<std::int64_t>(random() % 8000) - 4000) * 0.25 +
                    static_cast<double>(static_cast<std::int64_t>(random() % 100) - 50) * 0.05;
            break;
        case 1: // binary fractions of every size
            value = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 130));
            break;
        default: { // any finite bit pattern
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value)) {
                continue;
            }
        }
        }
        const int decimals = static_cast<int>(random() % 10);
        ASSERT_EQ(FixedText(value, decimals), ToChars(value, decimals)) << value << " " << decimals;
    }
    EXPECT_EQ(FixedText(std::nan(""), 1), "nan");
    EXPECT_EQ(FixedText(-INFINITY, 1), "-inf");
    EXPECT_EQ(FixedText(INFINITY, 5), "inf");
}

// Cells are right-aligned in their width, a longer text whole, and numbers written as FixedText writes them.
TEST(ReportFile, GathersCellsRightAligned) {
    ReportFile file; // not opened: the text is gathered
    file.Cell("ab", 4);
    file.Cell("longer", 3);
    file.Cell("", 0);
    file.Right(std::int64_t{-42}, 5);
    file.Tab();
    file.Right(std::numeric_limits<std::int64_t>::min(), 0);
    file.Right(std::int64_t{0}, 2);
    file.Tab();
    file.Right(12.25, 1, 6);
    file.Right(-INFINITY, 1, 5);
    file.EndLine();
    EXPECT_EQ(file.Gathered(), "  ab\tlonger\t\t  -42\t-9223372036854775808 0\t  12.2 -inf\r\n");
    file.Clear();
    file.Line("x");
    EXPECT_EQ(file.Gathered(), "x\r\n");
}

} // namespace
} // namespace corvane
