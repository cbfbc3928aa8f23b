#include "frontend/core/unstored_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltro {
namespace {

// The item a dialog names for a list the writer would refuse is one whose mending makes the whole list
// storable; a list the writer keeps, blanks between its items and all, is not refused.
TEST(UnstoredValues, TheItemNamedIsTheOneToMend) {
    const std::string nul("B\0B", 3);
    const struct {
        const char* name;
        std::vector<std::string> items;
        int expected;
        UnstoredReason why;
    } cases[] = {
        {"stored whole", {"A", "B", "C"}, -1, UnstoredReason::Around},
        {"blanks between items", {"A ", " B ", " C"}, -1, UnstoredReason::Around},
        {"blank before the first", {" A", "B ", "C"}, 0, UnstoredReason::Around},
        {"blank after the last", {"A", "B ", "C\t"}, 2, UnstoredReason::Around},
        {"quotes around the list", {"\"A", "B", "C\""}, 2, UnstoredReason::Around},
        {"a NUL", {"A", nul, "C"}, 1, UnstoredReason::LineBreak},
        {"too long together",
         {std::string(2000, 'A'), std::string(600, 'B'), "C", "D"},
         1,
         UnstoredReason::TooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefusedValue refused;
        const int item = FirstUnstoredItem("Matching Fields", "M Weights", c.items, &refused);
        EXPECT_EQ(item, c.expected);
        if (item < 0) {
            continue;
        }
        EXPECT_EQ(refused.key, "[Matching Fields] M Weights");
        EXPECT_EQ(ReasonUnstored(c.items[static_cast<size_t>(item)], refused), c.why);
        std::vector<std::string> mended = c.items;
        mended[static_cast<size_t>(item)] = std::string(1, 'X');
        EXPECT_EQ(FirstUnstoredItem("Matching Fields", "M Weights", mended), -1);
    }
}

} // namespace
} // namespace veltro
