// The pick lists and the data-item table of the two configuration windows, read from the item lists, a
// record layout or the settings' item lists.
#include "frontend/configuration/item_lists.h"

#include "grid_fixture.h"

#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

using namespace veltro;
using test_support::TempProgramFolder;
using Entries = std::vector<std::string>;

std::string Lines(int n, const std::string& prefix) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        const std::string name = prefix + std::to_string(i);
        text += name + ",db" + name + ",Shown " + name + ",E,1,2,0,\n";
    }
    return text;
}

TEST(ItemLists, ShippedVariableListNamesTheSampleColumns) {
    TempProgramFolder folder;
    test_support::ShipVariableList(folder);
    DataItemTableArray table;
    PickList list;
    ASSERT_TRUE(ReadDataItemList(kVariableList, table, &list).ok());
    // Every column of the sample files has its defaults, under the name the files use.
    const std::string header = test_support::SourceFile("sample/Data/dedup.csv");
    for (const char* column : {"ID", "LASTNAME", "FIRSTNAME", "MIDDLENAME", "SEX", "BIRTHDATE",
                               "BIRTHDATE_MDY", "SSN", "STREET", "CITY", "ZIP", "RACE", "DXDATE"}) {
        ASSERT_NE(header.find(column), std::string::npos) << column;
        const std::int16_t k = FindDataItemByName(column, table);
        ASSERT_GE(k, 0) << column;
        const DataItemRecord& r = table[static_cast<size_t>(k)];
        EXPECT_EQ(r.displayText, column);
        EXPECT_FALSE(MatchingMethodName(std::string(1, r.methodLetter)).empty()) << column;
    }
    const DataItemRecord& birth = table[static_cast<size_t>(FindDataItemByName("BIRTHDATE", table))];
    EXPECT_EQ(birth.methodLetter, 'D');
    EXPECT_EQ(birth.baseNumber, 4);
    EXPECT_EQ(birth.defaultMissing, "99;99;9999");
    EXPECT_EQ(table[static_cast<size_t>(FindDataItemByName("SSN", table))].baseNumber, 1);
    EXPECT_EQ(list.Entries().front(), "ID");
}

TEST(ItemLists, ReadsFieldsByPosition) {
    TempProgramFolder folder;
    folder.Write("VeclarV9.csv", "A,colA,Item A,,10,27,2,9;99,unused,more\n"
                                 "\n"
                                 "  \n"
                                 "B,colB,Item B\r\n"
                                 "C,colC,Item C,Date,1,2,4,99;99;9999");
    DataItemTableArray table;
    table[3].itemName = "left over";
    PickList list;
    ASSERT_TRUE(ReadDataItemList(kVariableList, table, &list).ok());
    EXPECT_EQ(list.Entries(), (Entries{"Item A", "Item B", "Item C"}));
    EXPECT_EQ(table[0].columnName, "colA");
    EXPECT_EQ(table[0].methodLetter, ' ');
    EXPECT_EQ(table[0].itemLength, 10);
    EXPECT_EQ(table[0].startPos, 27);
    EXPECT_EQ(table[0].baseNumber, 2);
    EXPECT_EQ(table[0].defaultMissing, "9;99");
    // Fields a line lacks are empty: the blank lines do not repeat an item.
    EXPECT_EQ(table[1].itemName, "B");
    EXPECT_EQ(table[1].methodLetter, ' ');
    EXPECT_EQ(table[1].itemLength, 0);
    EXPECT_EQ(table[1].defaultMissing, "");
    EXPECT_EQ(table[2].methodLetter, 'D');
}

TEST(ItemLists, ABadLineKeepsWhatWasReadAndNamesTheLine) {
    struct Case {
        const char* name;
        std::string text;
        size_t entries;
        int line;
    };
    const Case cases[] = {
        {"a 52nd item", Lines(51, "I") + "\n" + Lines(1, "X"), 51, 53},
        {"a start that is no number", Lines(2, "I") + "C,c,Item C,E,1,x,0,\n" + Lines(1, "X"), 2, 3},
        {"a role that is no number", "\n" + Lines(1, "I") + "C,c,Item C,E,1,2,role\n", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        folder.Write("VeclarV9.csv", c.text);
        DataItemTableArray table;
        PickList list;
        const ItemListLoad load = ReadDataItemList(kVariableList, table, &list);
        EXPECT_EQ(load.message, "The data item list " + folder.Path("VeclarV9.csv") +
                                    " cannot be read (line " + std::to_string(c.line) + ").");
        EXPECT_EQ(list.Entries().size(), c.entries);
        EXPECT_EQ(table[c.entries - 1].itemName, "I" + std::to_string(c.entries - 1));
    }
}

TEST(ItemLists, MissingListsAreReported) {
    TempProgramFolder folder;
    DataItemTableArray table;
    PickList list;
    EXPECT_EQ(ReadDataItemList(kNaaccr9ItemList, table, &list).message,
              "naaccr9default.txt is not in " + text::ProgramFolder() +
                  ". It comes from the NAACCR data standard; a registry puts it there.");
    EXPECT_EQ(ReadDataItemList(kVariableList, table, &list).message,
              "The data item list " + folder.Path("VeclarV9.csv") + " cannot be read (line 1).");
    EXPECT_TRUE(list.Entries().empty());
}

// The NAACCR 9 list of a NAACCR 9 source is found whatever the letter case of its name.
TEST(ItemLists, TheNaaccrListIsFoundWithoutRegardToCase) {
    for (const char* name : {"naaccr9default.txt", "NAACCR9DEFAULT.TXT", "Naaccr9default.txt"}) {
        SCOPED_TRACE(name);
        TempProgramFolder folder;
        folder.Write(name, Lines(3, "N"));
        MatchSetting s;
        s.datatype(0);
        DataItemTableArray table;
        PickList list;
        ASSERT_TRUE(LoadDataItems(s, list, table).ok());
        EXPECT_EQ(list.Entries(), (Entries{"Shown N0", "Shown N1", "Shown N2"}));
        EXPECT_EQ(table[2].itemName, "N2");
    }
}

TEST(ItemLists, PickListKeepsPlacedEntriesAndSortsTheOthers) {
    PickList list;
    list.AddAt(0, "zeta");
    list.AddAt(1, "Alpha");
    list.AddAt(7, "mid");
    EXPECT_EQ(list.Entries(), (Entries{"zeta", "Alpha", "mid"}));
    PickList sorted;
    for (const char* name : {"ZIP", "LAST", "first", "Last2"}) {
        sorted.AddSorted(name);
    }
    EXPECT_EQ(sorted.Entries(), (Entries{"first", "LAST", "Last2", "ZIP"}));
}

// The deduplication window's load by data type, and the table it leaves.
TEST(ItemLists, DeduplicationWindowLoadsBySourceType) {
    TempProgramFolder folder;
    test_support::ShipVariableList(folder);
    folder.Write("f1.txt", "DOB,10,8,Date\r\nAGE,1,3\r\nNOTE,5,2,,,,,X;Y\r\n");
    MatchSetting s;
    DataItemTableArray table;
    PickList list;

    s.datatype(2);
    s.recLayout("\\f1.txt");
    ASSERT_TRUE(LoadDataItems(s, list, table).ok());
    EXPECT_EQ(list.Entries(), (Entries{"DOB", "AGE", "NOTE"}));
    EXPECT_EQ(table[0].methodLetter, 'D');
    EXPECT_EQ(table[0].baseNumber, 4);
    EXPECT_EQ(table[0].startPos, 10);
    EXPECT_EQ(table[0].itemLength, 8);
    EXPECT_EQ(table[1].methodLetter, ' ');
    EXPECT_EQ(table[1].baseNumber, 0);
    EXPECT_EQ(table[1].defaultMissing, "");
    EXPECT_EQ(table[2].defaultMissing, "X;Y");

    // A delimited source: the variable list in the table, the file's columns sorted in the list; no
    // record of the layout before it stays behind.
    s.datatype(3);
    s.dataItems("ZIP,LAST,FIRST");
    PickList delimited;
    ASSERT_TRUE(LoadDataItems(s, delimited, table).ok());
    EXPECT_EQ(delimited.Entries(), (Entries{"FIRST", "LAST", "ZIP"}));
    EXPECT_EQ(FindDataItemByName("DOB", table), -1);
    EXPECT_GE(FindDataItemByName("SSN", table), 0);

    // A NAACCR 9 source without its list: nothing listed, nothing left of the variable list.
    s.datatype(0);
    PickList naaccr;
    EXPECT_NE(LoadDataItems(s, naaccr, table).message.find("naaccr9default.txt is not in"),
              std::string::npos);
    EXPECT_TRUE(naaccr.Entries().empty());
    EXPECT_EQ(FindDataItemByName("SSN", table), -1);
}

TEST(ItemLists, LinkageWindowLoadsListsOfAnyLength) {
    TempProgramFolder folder;
    folder.Write("naaccr10default.txt", Lines(40, "N"));
    std::string layout = "A,1,2,3,4,5,6,7,8,9,10,11\n";
    std::string many;
    for (int i = 0; i < 700; ++i) {
        layout += 'L';
        layout += std::to_string(i) + ",1,1\n";
        many += i ? ",D" : "D";
        many += std::to_string(i);
    }
    std::filesystem::create_directories(folder.Path("layouts"));
    folder.Write("layouts/f1.txt", layout);
    MatchSetting s;
    DataItemTableArray table;
    table[45].itemName = "left over";
    PickList list;

    s.datatype(1);
    ASSERT_TRUE(LoadItemPickList(ConfigKind::Linkage, s, list, table).ok());
    ASSERT_EQ(list.Entries().size(), 40u);
    EXPECT_EQ(list.Entries()[39], "Shown N39");
    EXPECT_EQ(table[39].itemName, "N39");
    EXPECT_EQ(table[45].itemName, "");

    // A record layout: its first fields, the layout path under the program folder, the table untouched.
    s.datatype(2);
    s.recLayout("\\layouts\\f1.txt");
    ASSERT_TRUE(FillItemList(s, list, table).ok());
    EXPECT_EQ(s.recLayout(), text::ProgramFolder() + "/layouts/f1.txt");
    ASSERT_EQ(list.Entries().size(), 701u);
    EXPECT_EQ(list.Entries()[0], "A");
    EXPECT_EQ(list.Entries()[700], "L699");
    EXPECT_EQ(table[39].itemName, "N39");

    s.recLayout("");
    FillItemList(s, list, table);
    EXPECT_TRUE(list.Entries().empty());

    // A delimited File 1 at load, and the File 2 list, take the settings' item lists whole.
    s.datatype(3);
    s.dataItems(many);
    s.dataItems0("b,A,c");
    PickList file1, file2;
    EXPECT_FALSE(LoadItemPickList(ConfigKind::Linkage, s, file1, table).ok()); // no variable list
    FillItemList0(s, file2);
    EXPECT_EQ(file1.Entries().size(), 700u);
    EXPECT_EQ(file2.Entries(), (Entries{"A", "b", "c"}));
}

// A record layout past the bounds of a file read whole (its first lines a layout's, then a line more than the
// most such a file holds, or more bytes than the largest) offers no item, as a layout that is not there.
TEST(ItemLists, ALayoutPastItsBoundsOffersNoItem) {
    TempProgramFolder folder;
    const std::string path = folder.Path("layout.txt");
    for (const bool manyLines : {true, false}) {
        SCOPED_TRACE(manyLines ? "past the most lines" : "past the largest file");
        folder.Write("layout.txt",
                     "A,1,2\nB,3,4\n" + (manyLines ? std::string(text::kMostTextFileLines, '\n') : ""));
        if (!manyLines) {
            std::filesystem::resize_file(path, text::kLargestTextFile + 1);
        }
        MatchSetting s;
        s.datatype(2);
        s.recLayout(path);
        DataItemTableArray table;
        PickList list;
        list.AddAt(0, "old");
        EXPECT_TRUE(FillItemList(s, list, table).ok());
        EXPECT_TRUE(list.Entries().empty()) << list.Entries().size() << " entries";
    }
}

} // namespace
