#include "engine/compare/jaro.h"
#include "engine/compare/packed_text.h"
#include "engine/phonetic/name_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace corvane {
namespace {

// The packed comparisons must decide exactly as the byte-by-byte functions, whatever lies in the bytes that
// follow the compared value (the next slot, a terminator, an older longer value).
TEST(PackedText, DecidesAsTheByteFunctionsWhateverFollowsTheValue) {
    std::mt19937 random(11);
    // Few distinct bytes, so that equal and nearly equal values come up often; among them both cases of
    // letters, the bytes just outside a-z and A-Z, and bytes above 127.
    const std::string alphabet = "aAbBzZ`{@[09 \xe1\xc1\x80\xff";
    const auto text = [&](std::size_t n) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) {
            t.push_back(alphabet[random() % alphabet.size()]);
        }
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::size_t nx = random() % (packed::kMaxBytes + 1);
        std::string x = text(nx);
        std::string y = random() % 3 == 0 ? x : text(random() % (packed::kMaxBytes + 1));
        if (random() % 4 == 0 && !y.empty()) {
            y[random() % y.size()] ^= 0x20; // the other case, or a byte 32 away
        }
        // y as the scorer reads it: followed by a terminator and then unrelated bytes up to 32 past its
        // start.
        std::string buffer = y + '\0' + text(packed::kMaxBytes + 8);
        const char* at = buffer.data();

        packed::PackedValue raw;
        packed::PackedValue folded;
        ASSERT_TRUE(raw.Pack(x, false));
        ASSERT_TRUE(folded.Pack(x, true));
        SCOPED_TRACE("x=" + x + " y=" + y);
        EXPECT_EQ(packed::SameAs(raw, at, y.size()), x == y);
        EXPECT_EQ(packed::SameAsFolded(folded, at, y.size()), EqualNoCase(x, y));
        EXPECT_EQ(packed::Mismatches(raw, at, y.size()), CountMismatches(x, y));
        EXPECT_EQ(packed::MismatchesNoCase(raw, at, y.size()), CountMismatchesNoCase(x, y));
    }
}

// Every pair of bytes, in each position of a word. Folding y changes nothing for an x outside 0x21 to 0x3a
// and 0x81 to 0x9a, on which the linkage scorer relies when it compares names with folded values.
TEST(PackedText, CaseMismatchesOfEveryPairOfBytes) {
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            const char a[2] = {static_cast<char>(x), '\0'};
            const char b[2] = {static_cast<char>(y), '\0'};
            const int expected = CountMismatchesNoCase({a, 1}, {b, 1});
            if ((x < 0x21 || x > 0x3a) && (x < 0x81 || x > 0x9a)) {
                const std::uint64_t folded = packed::FoldWord(static_cast<std::uint64_t>(y));
                ASSERT_EQ(packed::NonzeroBytes(packed::CaseMismatchBytes(std::uint64_t(x), folded)), expected)
                    << x << " " << y;
            }
            for (int at = 0; at < 8; ++at) {
                const std::uint64_t shift = 8U * static_cast<unsigned>(at);
                const std::uint64_t flags =
                    packed::CaseMismatchBytes(std::uint64_t(x) << shift, std::uint64_t(y) << shift);
                ASSERT_EQ(packed::NonzeroBytes(flags), expected) << x << " " << y << " at " << at;
            }
        }
    }
}

TEST(PackedText, RefusesValuesLongerThanItsWords) {
    packed::PackedValue v;
    EXPECT_TRUE(v.Pack(std::string(packed::kMaxBytes, 'a'), true));
    EXPECT_EQ(v.words, packed::kMaxWords);
    EXPECT_FALSE(v.Pack(std::string(packed::kMaxBytes + 1, 'a'), true));
    EXPECT_EQ(v.size, 0u);
}

} // namespace
} // namespace corvane
