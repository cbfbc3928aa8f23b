/*
 * Examines text files to find their layout, delimited or fixed width, and then reads lines and
 * fields from them. textRead works on the file named by DataFilename and sets the separators,
 * counts and flags; readLine comes next, before lines or fields are fetched. The default layout
 * comes from the global gNAACCR, which some tests fill.
 */
#include "frontend/core/import_data.h"

#include "frontend/core/record_layout.h"
#include "support/error_of.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace veltro;
using test_support::ErrorOf;

class ImportData : public ::testing::Test {
protected:
    // The layout is global, so rows left in it by one test would still be there for the next.
    void TearDown() override { gNAACCR = std::make_shared<NAACCR>(); }

    // Examines `bytes` written to a file and returns the result flag.
    std::int16_t Examine(importData& data, const std::string& bytes) {
        // Each call writes the same data.txt, so a second call in a test replaces the file that an
        // earlier importData examined.
        data.DataFilename(folder_.Write("data.txt", bytes));
        std::int16_t ok = 0;
        data.textRead(ok);
        return ok;
    }

    test_support::TempProgramFolder folder_;
};

std::string Repeat(const std::string& line, int count, const std::string& end = "\r\n") {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += line + end;
    }
    return s;
}

TEST_F(ImportData, CommaSeparatedLinesAfterAHeading) {
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        importData data;
        // Data lines of varying length, so that only the commas tell.
        std::string bytes = "h1,h2,h3" + end;
        for (int i = 0; i < 30; ++i) {
            bytes += "a,b,c,d," + std::string(size_t(1 + i % 4), 'e') + end;
        }
        ASSERT_EQ(Examine(data, bytes), vb::kTrue);
        EXPECT_EQ(data.datatype(), vb::kTrue);
        EXPECT_EQ(data.sepComma(), vb::kTrue);
        EXPECT_EQ(data.sepTab(), vb::kFalse);
        EXPECT_EQ(data.skipRows(), 1);
        EXPECT_EQ(data.numFields(), 5);
        // Rows count from 0: the heading is row 0 and the 30 data lines are rows 1 to 30.
        EXPECT_EQ(data.endRow(), 30);
    }
}

// Every data line is 9 characters long, which alone would suit fixed width; the commas decide. The
// heading is told apart by its 3 fields against 5.
TEST_F(ImportData, EqualLengthsAndTheSameSeparatorCountStillReadAsDelimited) {
    importData data;
    ASSERT_EQ(Examine(data, "h1,h2,h3\r\n" + Repeat("a,b,c,d,e", 30)), vb::kTrue);
    EXPECT_EQ(data.datatype(), vb::kTrue);
    EXPECT_EQ(data.sepComma(), vb::kTrue);
    EXPECT_EQ(data.skipRows(), 1);
    EXPECT_EQ(data.numFields(), 5);
}

TEST_F(ImportData, LinesOfOneLengthWithoutSeparatorsAreFixedWidth) {
    importData data;
    ASSERT_EQ(Examine(data, Repeat("0123456789", 25)), vb::kTrue);
    EXPECT_EQ(data.datatype(), 0);
    EXPECT_EQ(data.numFields(), 1);
    EXPECT_EQ(data.skipRows(), 0);
    EXPECT_EQ(data.lenRow(), 10);
    EXPECT_EQ(data.endRow(), 24);
}

// The last row is 99 after 100 lines, even at 900 characters a line. Lines of 1001 characters stop
// the examination at row 20, the twenty-first line.
TEST_F(ImportData, ExaminesAtMostOneHundredLinesOrTwentyOneLongOnes) {
    importData data;
    Examine(data, Repeat("a;b", 150));
    EXPECT_EQ(data.endRow(), 99);
    EXPECT_EQ(data.sepSemiColon(), vb::kTrue);
    EXPECT_EQ(data.numFields(), 2);
    importData wide; // more than one read buffer
    Examine(wide, Repeat(std::string(900, 'x'), 150));
    EXPECT_EQ(wide.endRow(), 99);
    EXPECT_EQ(wide.lenRow(), 900);
    importData longRecords;
    Examine(longRecords, Repeat(std::string(1001, 'x'), 50));
    EXPECT_EQ(longRecords.endRow(), 20);
    EXPECT_EQ(longRecords.datatype(), 0);
}

TEST_F(ImportData, AnEmptyFileNameChangesOnlyDefault) {
    gNAACCR->Rows(2);
    importData data;
    data.numFields(7);
    // Starts as true so that the false below must have been written by textRead.
    std::int16_t ok = vb::kTrue;
    data.textRead(ok);
    EXPECT_EQ(ok, vb::kFalse);
    EXPECT_EQ(data.Default(), vb::kTrue);
    EXPECT_EQ(data.numFields(), 7);

    importData missing;
    missing.DataFilename(folder_.Path("none.txt"));
    missing.textRead(ok);
    EXPECT_EQ(ok, vb::kFalse);
}

TEST_F(ImportData, ReadsLinesAndFields) {
    importData data;
    Examine(data, "h1,h2\r\n\r\na,b,c\r\nd,,f\r\ng,h,i\r\n");
    ASSERT_EQ(data.numFields(), 3);
    data.readLine();
    std::string line;
    data.getDataArray(1, line);
    EXPECT_EQ(line, "a,b,c"); // the empty line is skipped
    std::vector<std::string> fields(3, "-");
    data.readFld(1, fields);
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b", "c"}));
    data.readFld(2, fields);
    EXPECT_EQ(fields, (std::vector<std::string>{"d", "b", "f"})); // an empty field leaves its entry
    EXPECT_EQ(ErrorOf([&] { data.getDataArray(101, line); }), vb::kSubscriptOutOfRange);
    std::vector<std::string> tooFew(2);
    // Three fields do not fit two entries, which raises an error instead of dropping the third.
    EXPECT_EQ(ErrorOf([&] { data.readFld(1, tooFew); }), vb::kSubscriptOutOfRange);
}

// Start columns count from 1: in "0451xyz" AGE takes columns 1 to 3, "045", and SEX takes column
// 4, "1". The rest of the line is ignored. The layout is filled before Examine, since textRead
// sets Default().
TEST_F(ImportData, ReadsByTheDefaultLayout) {
    gNAACCR->setDataItemname(0, "AGE");
    gNAACCR->setStartColumn(0, "1");
    gNAACCR->setLength(0, "3");
    gNAACCR->setDataItemname(1, "SEX");
    gNAACCR->setStartColumn(1, "4");
    gNAACCR->setLength(1, "1");
    gNAACCR->Rows(2);
    importData data;
    Examine(data, Repeat("0451xyz", 12));
    EXPECT_EQ(data.Default(), vb::kTrue);
    data.readLine();
    std::vector<std::string> names(2), fields(2);
    data.defaultReadHeading(names);
    data.defaultRead(0, fields);
    EXPECT_EQ(names, (std::vector<std::string>{"AGE", "SEX"}));
    EXPECT_EQ(fields, (std::vector<std::string>{"045", "1"}));

    // Records shorter than the layout do not fit it.
    importData shortRecords;
    // The layout reaches column 4 and these lines end at column 3.
    Examine(shortRecords, Repeat("045", 12));
    EXPECT_EQ(shortRecords.Default(), vb::kFalse);
}

} // namespace
