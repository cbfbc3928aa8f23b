/*
 * Checks the list of four recent paths kept in an INI file: adding, removing and reading entries,
 * sharing the file with the upgrade flag, and refusing changes that would damage the list. Each
 * test creates its temporary program folder before it touches a list, because the short file names
 * lead there. Results are compared both through GetHistoryEntry and as the exact bytes of the
 * file.
 */
#include "frontend/core/history.h"

#include "platform/text/line_reader.h"
#include "platform/text/vb_values.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using veltro::AddHistoryEntry;
using veltro::GetHistoryEntry;
using veltro::RemoveHistoryEntry;
using veltro::test_support::TempProgramFolder;
namespace vb = veltro::vb;

using List = std::vector<std::string>;

// The leading backslash stands for the program folder, so this names the same file that
// folder.Write("veltro.his") creates.
const std::string kFile = "\\veltro.his";

List Entries(const std::string& file = kFile) {
    List l;
    for (std::int16_t n = 1; n <= 4; ++n) {
        l.push_back(GetHistoryEntry(n, file));
    }
    return l;
}

// Keys come out in ascending order, one for each element, so an empty string still gives a line
// such as "File 4=".
std::string HistoryOf(const List& l) {
    std::string s = "[Configuration File]\r\n";
    for (size_t i = 0; i < l.size(); ++i) {
        s += "File " + std::to_string(i + 1) + "=" + l[i] + "\r\n";
    }
    return s;
}

// A path already listed moves to the front and only those before it shift: adding C to A, B, C, D
// gives C, A, B, D. A new path pushes the fourth out. Removing entry 5 succeeds and changes
// nothing.
TEST(History, AddingMovesThePathFirstAndRemovingMovesTheRestUp) {
    struct Case {
        const char* name;
        // Held as a function so that the change runs in the loop, once the folder and its list
        // exist.
        std::function<bool()> change;
        List expected;
    };
    const std::vector<Case> cases = {
        {"add the third", [] { return AddHistoryEntry("C", kFile); }, {"C", "A", "B", "D"}},
        {"add the fourth", [] { return AddHistoryEntry("D", kFile); }, {"D", "A", "B", "C"}},
        {"add the first", [] { return AddHistoryEntry("A", kFile); }, {"A", "B", "C", "D"}},
        {"add a new path", [] { return AddHistoryEntry("E", kFile); }, {"E", "A", "B", "C"}},
        {"letter case counts", [] { return AddHistoryEntry("a", kFile); }, {"a", "A", "B", "C"}},
        {"remove the second", [] { return RemoveHistoryEntry(2, kFile); }, {"A", "C", "D", ""}},
        {"remove the first", [] { return RemoveHistoryEntry(1, kFile); }, {"B", "C", "D", ""}},
        {"remove the fourth", [] { return RemoveHistoryEntry(4, kFile); }, {"A", "B", "C", ""}},
        {"remove the fifth", [] { return RemoveHistoryEntry(5, kFile); }, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        folder.Write("veltro.his", HistoryOf({"A", "B", "C", "D"}));
        EXPECT_TRUE(c.change()) << c.name;
        EXPECT_EQ(Entries(), c.expected) << c.name;
        EXPECT_EQ(folder.Read("veltro.his"), HistoryOf(c.expected)) << c.name << ": rewritten in place";
    }
}

// A file made from nothing holds its keys from File 4 down to File 1, the empty ones included,
// whereas a list that already has them keeps its order.
TEST(History, TheFirstAdditionCreatesAllFourKeys) {
    TempProgramFolder folder;
    EXPECT_EQ(Entries(), List(4, ""));
    ASSERT_TRUE(AddHistoryEntry("/data/one.cfg", "\\veltroview.his"));
    EXPECT_EQ(folder.Read("veltroview.his"),
              "[Configuration File]\r\nFile 4=\r\nFile 3=\r\nFile 2=\r\nFile 1=/data/one.cfg\r\n");
}

TEST(History, OnlyEntriesOneToFourAreRead) {
    TempProgramFolder folder;
    folder.Write("veltro.his", "[Configuration File]\r\nFile 1=Not Available\r\nFile 2=not available\r\n"
                               "File 0=zero\r\nFile 5=five\r\n");
    // Keys numbered 0 and 5 are in the file, yet both read as empty. "Not Available" also reads as
    // empty, but only in that exact spelling.
    EXPECT_EQ(GetHistoryEntry(0, kFile), "");
    EXPECT_EQ(GetHistoryEntry(5, kFile), "");
    EXPECT_EQ(GetHistoryEntry(1, kFile), "");
    EXPECT_EQ(GetHistoryEntry(2, kFile), "not available");
    // An entry is cut to 254 characters when read, which is why a longer path is refused when
    // added.
    folder.Write("veltro.his", HistoryOf({std::string(300, 'p')}));
    EXPECT_EQ(GetHistoryEntry(1, kFile), std::string(254, 'p'));
}

// Whichever writer comes first decides the spelling of the file name on disk, Veltro.his for the
// flag and veltro.his for the list. The second must find that file despite the case and keep the
// other's keys.
TEST(History, TheUpgradeFlagSharesTheFileWhateverItsSpelling) {
    for (const bool flagFirst : {true, false}) {
        TempProgramFolder folder;
        if (flagFirst) {
            ASSERT_TRUE(veltro::SetUpgradeFlag(vb::kTrue));
        }
        ASSERT_TRUE(AddHistoryEntry("P", veltro::text::ProgramFolder() + "\\veltro.his"));
        // Only vb::kTrue is written as Yes; the 1 passed here turns the flag set earlier into No.
        ASSERT_TRUE(veltro::SetUpgradeFlag(flagFirst ? 1 : vb::kTrue));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("")), {}), 1);
        const std::string list = "File 4=\r\nFile 3=\r\nFile 2=\r\nFile 1=P\r\n";
        if (flagFirst) {
            EXPECT_EQ(folder.Read("Veltro.his"), "[Configuration File]\r\nUpgrade=No\r\n" + list);
        } else {
            EXPECT_EQ(folder.Read("veltro.his"), "[Configuration File]\r\n" + list + "Upgrade=Yes\r\n");
        }
        EXPECT_EQ(GetHistoryEntry(1, "\\VELTRO.HIS"), "P");
    }
}

TEST(History, AListThatCannotBeWrittenStaysAsItWas) {
    TempProgramFolder folder;
    folder.Write("veltro.his", HistoryOf({"A", "B", "C", "D"}));
    // The line break would start a second "File 1=" line inside the INI file.
    EXPECT_FALSE(AddHistoryEntry("/data/new\nFile 1=/elsewhere", kFile));
    // A path longer than an entry reads back would be offered cut.
    EXPECT_FALSE(AddHistoryEntry(std::string(255, 'p'), kFile));
    EXPECT_EQ(folder.Read("veltro.his"), HistoryOf({"A", "B", "C", "D"}));
    // A list that fails while it is read is never written back cut.
    veltro::text::SetReadFailureForTesting(folder.Path("veltro.his"), 30);
    EXPECT_FALSE(AddHistoryEntry("E", kFile));
    EXPECT_FALSE(RemoveHistoryEntry(1, kFile));
    // The forced failure lasts until it is cleared, and would also break the reads below.
    veltro::text::SetReadFailureForTesting("", 0);
    EXPECT_EQ(folder.Read("veltro.his"), HistoryOf({"A", "B", "C", "D"}));

    EXPECT_TRUE(AddHistoryEntry(std::string(254, 'p'), kFile));
    EXPECT_EQ(Entries(), List({std::string(254, 'p'), "A", "B", "C"}));
}

} // namespace
