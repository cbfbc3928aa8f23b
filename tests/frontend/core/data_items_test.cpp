/*
 * Checks how the data item table is searched and cleared, and how a method letter becomes a method
 * name. Lookups return the index of the first match or -1, and take the global table when none is
 * passed. The other table tests fill a table of their own, because the check of the global one
 * holds only while nothing has written to it.
 */
#include "frontend/core/data_items.h"

#include <gtest/gtest.h>

namespace {

using namespace veltro;

// Record 50 exists but lies past the last record searched, so its name and text give -1. Of the
// two records named SSN, 7 and 8, the lower index wins, and letter case counts.
TEST(DataItems, LookupsSearchRecordsZeroToFortyNineExactly) {
    DataItemTableArray table;
    table[0].itemName = "LastName";
    table[0].displayText = "Last Name";
    table[7].itemName = "SSN";
    table[7].displayText = "Social Security Number";
    table[8].itemName = "SSN";
    table[50].itemName = "OnlyInFifty";
    table[50].displayText = "Only In Fifty";
    EXPECT_EQ(FindDataItemByName("LastName", table), 0);
    EXPECT_EQ(FindDataItemByName("SSN", table), 7);
    EXPECT_EQ(FindDataItemByName("lastname", table), -1);
    EXPECT_EQ(FindDataItemByName("OnlyInFifty", table), -1);
    EXPECT_EQ(FindDataItemByField("Social Security Number", table), 7);
    EXPECT_EQ(FindDataItemByField("Only In Fifty", table), -1);
    // The unfilled records hold empty names.
    EXPECT_EQ(FindDataItemByName("", table), 1);
}

TEST(DataItems, TheGlobalTableStartsEmpty) {
    EXPECT_EQ(FindDataItemByName("x"), -1);
    EXPECT_EQ(FindDataItemByName(""), 0);
    EXPECT_EQ(DataItemTable[3].methodLetter, ' ');
}

TEST(DataItems, ClearingEmptiesAllFiftyOneRecords) {
    DataItemTableArray table;
    table[0].itemName = "SSN";
    table[50].displayText = "Zip";
    table[50].methodLetter = 'Z';
    table[50].baseNumber = 4;
    ClearDataItemTable(table);
    // Lookups stop at record 49, so record 50 has to be checked field by field.
    EXPECT_EQ(FindDataItemByName("SSN", table), -1);
    EXPECT_EQ(table[50].displayText, "");
    EXPECT_EQ(table[50].methodLetter, ' ');
    EXPECT_EQ(table[50].baseNumber, 0);
}

TEST(DataItems, MatchingMethodNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"D", "Date"},
        {"M", "Middle Name"},
        {"S", "SSN"},
        {"W", "Last Name"},
        {"J", "First Name"},
        {"V", "Value-specific"},
        {"E", "Exact"},
        {"G", "Generic String"},
        {"C", "Confirmation"},
        {"Z", "Zip Code"},
        {"I", "Generic ID"},
        {"w", ""},
        {"", ""},
        {"WW", ""},
    };
    for (auto [letter, name] : cases) {
        EXPECT_EQ(MatchingMethodName(letter), name) << letter;
    }
}

} // namespace
