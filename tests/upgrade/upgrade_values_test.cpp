// The small rules of the two tools, without files: how versions read and how an action list splits.
#include "upgrade/check/upgrade_xml.h"
#include "upgrade/setup/mod_main.h"

#include <gtest/gtest.h>

namespace {

// The number ends at the first character that cannot continue it, so "2.0.1" reads as 2 while
// "1e2" takes its exponent and gives 100. Text with no leading number, "inf" included, gives 0.
TEST(UpgradeVersions, ReadAsTheNumberAtTheStartOfTheText) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1.10", 1.1}, {"2.0.1", 2}, {"  3.5beta", 3.5}, {"-1.5", -1.5}, {".5", 0.5},
                 {"v2", 0},     {"", 0},      {"inf", 0},         {"1e2", 100},   {"7.", 7}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(qvupgrade::ReadVersion(c.text), c.value) << c.text;
    }
}

// A "\r\n" pair ends one item, not two, and a line end at the very end adds none. A comma does
// open another item, so "a,\n" gives "a" and an empty one. Quotes keep inner blanks.
TEST(SetupList, ItemsEndAtCommasAndLineEnds) {
    const struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"a,b\r\nc", {"a", "b", "c"}},
        {"  \"COPY x y\" , z \n", {"COPY x y", "z"}},
        {"a\rb\n\nc\n", {"a", "b", "", "c"}},
        {"a,\n", {"a", ""}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qvsetup::ReadItems(c.text), c.items) << c.text;
    }
}

TEST(SetupList, ActionsFollowTheFirstActionsItemInAnyCase) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(qvsetup::ActionItems({"version: 2.1", "[Actions]", "COPY a b", "[ACTIONS]"}),
              (Items{"COPY a b", "[ACTIONS]"}));
    EXPECT_EQ(qvsetup::ActionItems({"COPY a b", "ACTIONS"}), Items{});
    EXPECT_EQ(qvsetup::ActionItems({"x", "[ACTIONS]"}), Items{});
}

} // namespace
