#include "engine/compare/quick_keys.h"

#include "engine/compare/jaro.h"
#include "engine/phonetic/name_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// Digit codes of 8 (kept in 32 bits) and 16 digits must count exactly the mismatches CountMismatches counts,
// for probes of any length and bytes, against every value the codes can hold; values they cannot hold are
// told apart.
TEST(QuickKeys, DigitCodesCountAsCountMismatches) {
    std::mt19937 random(5);
    const std::string alphabet = "0123456789/A\xff";
    const auto text = [&](std::size_t n, std::size_t symbols) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) {
            t.push_back(alphabet[random() % symbols]);
        }
        return t;
    };
    for (const std::size_t maxDigits : {std::size_t{8}, std::size_t{16}}) {
        for (int round = 0; round < 20000; ++round) {
            const std::string x = text(random() % (maxDigits + 4), random() % 4 == 0 ? alphabet.size() : 10);
            std::string y = random() % 3 == 0 ? x : text(random() % (maxDigits + 3), 10);
            if (random() % 3 == 0 && !y.empty()) {
                y[random() % y.size()] = alphabet[random() % alphabet.size()];
            }
            std::uint64_t code = quick::DigitCode(y, maxDigits);
            if (maxDigits == 8) {
                code = quick::WidenDigitCode(static_cast<std::uint32_t>(code));
            }
            const bool digits =
                y.size() <= maxDigits && y.find_first_not_of("0123456789") == std::string::npos;
            ASSERT_EQ(code == quick::kUnread, !digits) << y;
            if (y.empty()) {
                EXPECT_EQ(code, quick::kNoDigits);
            } else if (digits) {
                const quick::DigitProbe probe(x, maxDigits);
                EXPECT_EQ(probe.Mismatches(code), CountMismatches(x, y)) << "x " << x << " y " << y;
                EXPECT_EQ(probe.FewerThan3(code), CountMismatches(x, y) < 3) << "x " << x << " y " << y;
                const bool fewer = maxDigits == 8
                                       ? probe.FewerThan3Of<std::uint32_t>(static_cast<std::uint32_t>(code))
                                       : probe.FewerThan3Of<std::uint64_t>(code);
                EXPECT_EQ(fewer, CountMismatches(x, y) < 3) << "x " << x << " y " << y;
                const bool halves = probe.FewerThan3Halves(static_cast<std::uint32_t>(code),
                                                           static_cast<std::uint32_t>(code >> 32));
                EXPECT_EQ(halves, CountMismatches(x, y) < 3) << "x " << x << " y " << y;
            }
        }
    }
}

// Codes made eight bytes at a time from a slot equal DigitCode's, whatever the bytes past the value.
TEST(QuickKeys, DigitCodesOfSlotsAreDigitCodes) {
    std::mt19937 random(7);
    const std::string alphabet = "0123456789/:?@ A\xff\x80";
    for (const std::size_t maxDigits : {std::size_t{8}, std::size_t{16}}) {
        for (int round = 0; round < 20000; ++round) {
            char slot[32];
            for (char& c : slot) {
                c = alphabet[random() % alphabet.size()];
            }
            const std::size_t size = random() % 19;
            for (std::size_t i = 0; i < size && random() % 8 != 0; ++i) {
                slot[i] = static_cast<char>('0' + random() % 10); // mostly digits
            }
            const std::string_view value(slot, size);
            ASSERT_EQ(quick::DigitCodeOfSlot(slot, size, maxDigits), quick::DigitCode(value, maxDigits))
                << value << " " << maxDigits;
        }
    }
}

// Values get one number exactly when they are equal with case ignored, across growth of the table; a value
// never given one is not found.
TEST(QuickKeys, FoldedIdsNumberValuesEqualWithCaseIgnored) {
    std::mt19937 random(3);
    const std::string alphabet = "aAbBzZ`{@[\xe1\xc1";
    std::vector<std::string> values;
    for (int i = 0; i < 3000; ++i) {
        std::string v;
        for (std::size_t n = random() % 6; n > 0; --n) {
            v.push_back(alphabet[random() % alphabet.size()]);
        }
        values.push_back(random() % 50 == 0 ? v + std::string(packed::kMaxBytes - v.size(), 'q') : v);
    }
    quick::FoldedIds ids;
    std::vector<std::uint32_t> numbers;
    for (const std::string& v : values) {
        packed::PackedValue folded;
        ASSERT_TRUE(folded.Pack(v, true));
        numbers.push_back(ids.Add(folded));
        EXPECT_EQ(ids.Find(folded), numbers.back());
    }
    for (std::size_t i = 0; i < values.size(); i += 7) {
        for (std::size_t j = 0; j < values.size(); j += 5) {
            ASSERT_EQ(numbers[i] == numbers[j], EqualNoCase(values[i], values[j]))
                << values[i] << " " << values[j];
        }
    }
    packed::PackedValue absent;
    absent.Pack("NEVER", true);
    EXPECT_EQ(ids.Find(absent), 0u);

    // The same values numbered in groups by their hashes, as on several threads, then joined: each value is
    // found under the number its group gave it, moved on by the numbers before the group, and reads back
    // whole.
    constexpr int kBits = 2;
    constexpr std::size_t kGroups = std::size_t{1} << kBits;
    quick::FoldedIds joined;
    std::vector<quick::FoldedIds> groups(kGroups, quick::FoldedIds(packed::kMaxWords, kBits));
    std::vector<std::uint32_t> grouped;
    std::vector<std::size_t> groupOf;
    for (const std::string& v : values) {
        packed::PackedValue folded;
        folded.Pack(v, true);
        groupOf.push_back(joined.GroupOf(folded, kBits));
        grouped.push_back(groups[groupOf.back()].Add(folded));
    }
    std::uint32_t before[kGroups + 1] = {};
    for (std::size_t g = 0; g < kGroups; ++g) {
        before[g + 1] = before[g] + static_cast<std::uint32_t>(groups[g].size());
    }
    joined.Prepare(before[kGroups]);
    std::vector<std::uint32_t> rest;
    for (std::size_t g = 0; g < kGroups; ++g) {
        joined.Join(groups[g], before[g], g, kBits, rest);
    }
    joined.JoinRest(rest);
    ASSERT_EQ(joined.size(), ids.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        packed::PackedValue folded;
        folded.Pack(values[i], true);
        const std::uint32_t id = before[groupOf[i]] + grouped[i];
        ASSERT_EQ(joined.Find(folded), id) << values[i];
        const std::uint64_t* words = joined.Words(id);
        EXPECT_EQ(joined.SizeOf(words), values[i].size()) << values[i];
        for (int j = 0; j < packed::kMaxWords; ++j) { // the words past the value's are masked off by its size
            EXPECT_EQ(words[j] & packed::PrefixMask(values[i].size(), j), folded.w[j]) << values[i];
        }
    }
}

} // namespace
} // namespace corvane
