#include "engine/input/name_tables.h"
#include "tests/engine/support/scratch_files.h"

#include "platform/text/line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace corvane {
namespace {

class NameTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SurnameFrequencies().clear();
        FirstNameFrequencies().clear();
        Nicknames().clear();
    }
    void TearDown() override { SetUp(); }
    testing::ScratchFiles files_;
};

TEST_F(NameTablesTest, FrequencyLinesGiveNameAndLeadingNumber) {
    const std::string path = files_.Write("surnames.txt", "SMITH,1.006\r\n"
                                                          "JONES, 0.621\n"
                                                          "BROWN,\t+0.5e1x\n"
                                                          "MILLER,0.4,9\n"
                                                          "NONUM,abc\n"
                                                          "INF,inf\n"
                                                          "NEG,-.25\n"
                                                          ",0.1\n"
                                                          "\n"
                                                          "no separator\n"
                                                          "Smith,2\n");
    EXPECT_EQ(LoadNameFrequencies(path, ',', 0), 0);
    const NameFrequencyTable expected = {{"SMITH", 1.006}, {"JONES", 0.621}, {"BROWN", 5.0},
                                         {"MILLER", 0.4},  {"NONUM", 0.0},   {"INF", 0.0},
                                         {"NEG", -0.25},   {"", 0.1},        {"Smith", 2.0}};
    EXPECT_EQ(SurnameFrequencies(), expected);
    EXPECT_TRUE(FirstNameFrequencies().empty());

    EXPECT_EQ(LoadNameFrequencies(path, ',', 1), 0);
    EXPECT_EQ(FirstNameFrequencies(), expected);
    EXPECT_EQ(LoadNameFrequencies(path, ',', 7), 0); // read, stored nowhere
    EXPECT_EQ(SurnameFrequencies(), expected);
}

// A load replaces what the table held: a run sees the names of its own tables only, and a table that is not
// there leaves it empty, as in a process that never loaded one.
TEST_F(NameTablesTest, ALoadReplacesTheTableAndTheLastLineOfANameWins) {
    EXPECT_EQ(LoadNameFrequencies(files_.Write("a.txt", "SMITH,1\nJONES,2\nSMITH,3\n"), ',', 0), 0);
    EXPECT_EQ(SurnameFrequencies(), (NameFrequencyTable{{"JONES", 2}, {"SMITH", 3}}));
    EXPECT_EQ(LoadNameFrequencies(files_.Write("b.txt", "JONES,4\nBROWN,5\n"), ',', 0), 0);
    EXPECT_EQ(SurnameFrequencies(), (NameFrequencyTable{{"BROWN", 5}, {"JONES", 4}}));
    EXPECT_EQ(LoadNameFrequencies(files_.Path("missing.txt"), ',', 0), 2);
    EXPECT_TRUE(SurnameFrequencies().empty());
    EXPECT_EQ(files_.LogLines(),
              std::vector<std::string>{"cannot read name table " + files_.Path("missing.txt")});
}

TEST_F(NameTablesTest, NicknameListsAreKeptVerbatim) {
    const std::string longList(20000, 'X');
    EXPECT_EQ(
        LoadNicknames(files_.Write("nick.txt", "ROBERT,BOB;ROB;ROBBIE;\r\nWILLIAM,BILL; WILL;,x\nLONG," +
                                                   longList + ";\nROBERT,BERT;\n"),
                      ','),
        0);
    EXPECT_EQ(Nicknames(),
              (NicknameTable{{"ROBERT", "BERT;"}, {"WILLIAM", "BILL; WILL;,x"}, {"LONG", longList + ";"}}));

    const std::string missing = files_.Path("nicknamesMap.txt");
    EXPECT_EQ(LoadNicknames(missing, ','), 2);
    EXPECT_TRUE(Nicknames().empty());
    EXPECT_EQ(files_.LogLines(),
              (std::vector<std::string>{"cannot read nickname table " + missing, missing + " not found"}));
}

// A table that is a folder or fails while read loads what it could and says so; the outcome is that of a
// table that was read.
TEST_F(NameTablesTest, TablesThatCannotBeReadAreLogged) {
    const std::string folder = files_.Path("tables");
    std::filesystem::create_directories(folder);
    const std::string failing = files_.Write("failing.txt", "SMITH,1\nJONES,2\nBROWN,3\n");
    veltro::text::SetReadFailureForTesting(failing, 10);
    EXPECT_EQ(LoadNameFrequencies(folder, ',', 0), 0);
    EXPECT_EQ(LoadNameFrequencies(failing, ',', 0), 0);
    EXPECT_EQ(LoadNicknames(folder, ','), 0);
    veltro::text::SetReadFailureForTesting("", 0);
    EXPECT_EQ(SurnameFrequencies(), (NameFrequencyTable{{"SMITH", 1}}));
    EXPECT_EQ(files_.LogLines(), (std::vector<std::string>{"cannot read name table " + folder,
                                                           "cannot read name table " + failing,
                                                           "cannot read nickname table " + folder}));
}

// A table of more bytes than the bound stores nothing, not even its entries before the bound: the table is
// empty, as for a table that is not there; the log names it and says why.
TEST_F(NameTablesTest, ATableFarTooLargeStoresNothing) {
    EXPECT_EQ(LoadNicknames(files_.Write("first.txt", "ROBERT,BOB;\n"), ','), 0);
    EXPECT_EQ(LoadNameFrequencies(files_.Write("surnames.txt", "SMITH,1\n"), ',', 0), 0);
    // Real entries first, then lines of a MiB up to a byte past the bound (sparse, so cheap).
    const std::string path = files_.Write("large.txt", "ROBERT,BERT;\nSMITH,9\nWILLIAM,BILL;\nJONES,2\n");
    {
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        for (std::uint64_t at = std::uint64_t{1} << 20; at < kLargestNameTable;
             at += std::uint64_t{1} << 20) {
            out.seekp(static_cast<std::streamoff>(at));
            out.put('\n');
        }
    }
    std::filesystem::resize_file(path, kLargestNameTable + 1);
    EXPECT_EQ(LoadNicknames(path, ','), 0);
    EXPECT_EQ(LoadNameFrequencies(path, ',', 0), 0);
    EXPECT_TRUE(Nicknames().empty());
    EXPECT_TRUE(SurnameFrequencies().empty());
    EXPECT_EQ(files_.LogLines(),
              (std::vector<std::string>{"cannot read nickname table " + path +
                                            ": it holds more than 256 MiB, far more than a nickname table",
                                        "cannot read name table " + path +
                                            ": it holds more than 256 MiB, far more than a name table"}));
}

} // namespace
} // namespace corvane
