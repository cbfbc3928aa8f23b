/*
 * Loads and writes record layouts through two readers and tests the bounded ByteFile apart. NAACCR
 * takes lines of name, start column and length; NAACCRRecordLayout takes a section name before
 * these and groups neighbouring lines by it. In both, the result of a load tells whether the text
 * ended inside a line, and a row or section counts only once its line has ended. They differ on
 * failure: NAACCR returns normally and keeps its row count, while the sectioned reader raises vb
 * errors.
 */
#include "frontend/core/input_file.h"
#include "frontend/core/record_layout.h"

#include "support/error_of.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using namespace veltro;
using test_support::ErrorOf;

class RecordLayout : public ::testing::Test {
protected:
    // Its Write returns the path of the file written, which the tests pass straight to the
    // loaders.
    test_support::TempProgramFolder folder_;
};

TEST_F(RecordLayout, ReadsItemsAndTellsWhetherTheLastLineIsOpen) {
    NAACCR layout;
    EXPECT_EQ(layout.initRecordLayout(folder_.Write("a.txt", "AGE,1,3\r\nSEX,4,1\r\n")), vb::kFalse);
    EXPECT_EQ(layout.Rows(), 2);
    EXPECT_EQ(layout.getDataItemname(0), "AGE");
    // Start column and length are kept as text, not as numbers.
    EXPECT_EQ(layout.getStartColumn(0), "1");
    EXPECT_EQ(layout.getLength(0), "3");
    EXPECT_EQ(layout.getDataItemname(1), "SEX");
    EXPECT_EQ(layout.getLength(1), "1");

    NAACCR open;
    EXPECT_EQ(open.initRecordLayout(folder_.Write("b.txt", "AGE,1,3\r\nSEX,4,1")), vb::kTrue);
    // Fields are stored as they are read, but only a line end adds a row: SEX can be read at index
    // 1 while Rows is 1.
    EXPECT_EQ(open.Rows(), 1);
    EXPECT_EQ(open.getDataItemname(1), "SEX");

    NAACCR marked; // saved by an editor as UTF-8 with a byte-order mark
    // The literal is split because a hex escape takes in every hex digit that follows, and the A
    // of AGE is one.
    EXPECT_EQ(marked.initRecordLayout(folder_.Write("c.txt", "\xEF\xBB\xBF"
                                                             "AGE,1,3\r\n")),
              vb::kFalse);
    EXPECT_EQ(marked.getDataItemname(0), "AGE");
}

TEST_F(RecordLayout, LineEndsOfAnyKindAndBlankLinesEndOneLine) {
    // A run of CR and LF in any of these orders ends a single line, so blank lines add no rows and
    // SEX lands at index 1.
    for (const std::string bytes :
         {"AGE,1,3\n\nSEX,4,1\n", "AGE,1,3\r\r\n\r\nSEX,4,1\r", "AGE,1,3\n\rSEX,4,1\n\r"}) {
        NAACCR layout;
        EXPECT_EQ(layout.initRecordLayout(folder_.Write("c.txt", bytes)), vb::kFalse);
        EXPECT_EQ(layout.Rows(), 2);
        EXPECT_EQ(layout.getDataItemname(1), "SEX");
    }
    NAACCR spaced;
    // Blanks around a field belong to it, and a fourth field is dropped without spoiling the
    // length.
    spaced.initRecordLayout(folder_.Write("d.txt", " AGE , 1,3,extra\r\n"));
    EXPECT_EQ(spaced.getDataItemname(0), " AGE ");
    EXPECT_EQ(spaced.getStartColumn(0), " 1");
    EXPECT_EQ(spaced.getLength(0), "3");
}

TEST_F(RecordLayout, ALoadAppendsToWhatTheItemsHeld) {
    NAACCR layout;
    layout.setDataItemname(0, "OLD");
    layout.setDataItemname(5, "KEPT");
    // Loading adds characters to the strings already there, so "OLD" becomes "OLDAGE". An object
    // that is loaded again needs init first to start from empty items.
    layout.initRecordLayout(folder_.Write("a.txt", "AGE,1,3\r\n"));
    EXPECT_EQ(layout.getDataItemname(0), "OLDAGE");
    EXPECT_EQ(layout.getDataItemname(5), "KEPT");
}

TEST_F(RecordLayout, FailuresStopTheLoadAndKeepRows) {
    NAACCR layout;
    layout.Rows(7);
    // The result for a missing file is the same kFalse as for a complete load, so it cannot tell
    // the two apart; the untouched row count of 7 can.
    EXPECT_EQ(layout.initRecordLayout(folder_.Path("missing.txt")), vb::kFalse);
    EXPECT_EQ(layout.Rows(), 7);

    std::string many;
    for (int i = 0; i < 601; ++i) {
        many += 'X';
        many += std::to_string(i) + ",1,2\n";
    }
    // The 601 names fill indexes 0 to 600, yet the load ends as a failure: Rows keeps its 7 while
    // the texts read so far stay, X600 included.
    EXPECT_EQ(layout.initRecordLayout(folder_.Write("many.txt", many)), vb::kTrue); // col was 2 at the 601st
    EXPECT_EQ(layout.Rows(), 7);
    EXPECT_EQ(layout.getDataItemname(600), "X600");
}

TEST_F(RecordLayout, InitEmptiesAllButTheLastItem) {
    NAACCR layout;
    layout.setDataItemname(0, "A");
    layout.setLength(599, "9");
    layout.setStartColumn(600, "K");
    // The argument becomes the row count and does not limit the clearing: items 0 to 599 are
    // emptied, and 600 keeps its text, to which a later load would append.
    layout.init(5);
    EXPECT_EQ(layout.Rows(), 5);
    EXPECT_EQ(layout.getDataItemname(0), "");
    EXPECT_EQ(layout.getLength(599), "");
    EXPECT_EQ(layout.getStartColumn(600), "K");
    // 601 and -1 are the nearest indexes outside the valid 0 to 600.
    EXPECT_EQ(ErrorOf([&] { layout.getLength(601); }), vb::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { layout.setDataItemname(-1, "x"); }), vb::kSubscriptOutOfRange);
}

TEST_F(RecordLayout, WritesCrLfLinesAndAlwaysReturnsFalse) {
    NAACCR layout;
    // With no rows the file is still created, empty.
    EXPECT_EQ(layout.writeRecordlayout(folder_.Path("empty.txt")), vb::kFalse);
    EXPECT_EQ(folder_.Read("empty.txt"), "");
    layout.initRecordLayout(folder_.Write("in.txt", "AGE,1,3\nSEX,4,1\n"));
    // The input had bare LF ends and the output has CR LF. A kFalse here is no sign of failure,
    // since success gives it too.
    EXPECT_EQ(layout.writeRecordlayout("\\out.txt"), vb::kFalse);
    EXPECT_EQ(folder_.Read("out.txt"), "AGE,1,3\r\nSEX,4,1\r\n");
    // Rows beyond the items: nothing replaces the old file.
    layout.Rows(700);
    // Row 601 is the first without an item, so the write fails partway; the old file must not be
    // touched before all rows have been produced.
    layout.writeRecordlayout("\\out.txt");
    EXPECT_EQ(folder_.Read("out.txt"), "AGE,1,3\r\nSEX,4,1\r\n");
}

TEST_F(RecordLayout, SectionsGroupConsecutiveLines) {
    NAACCRRecordLayout layout;
    EXPECT_EQ(layout.initRecordLayout(folder_.Write("s.txt", "A,x,1,2\r\nA,y,3,4\r\nB,z,7,1\r\n")),
              vb::kFalse);
    EXPECT_EQ(layout.NumDataItems(), 3);
    EXPECT_EQ(layout.NumSections(), 2);
    EXPECT_EQ(layout.getSectionname(0), "A");
    // A section's start position is the index of its first data item, not a column: B starts at 2
    // because two items belong to A. The column in the file is getStartColumn.
    EXPECT_EQ(layout.getStartPos(0), 0);
    EXPECT_EQ(layout.getSectionLength(0), 2);
    EXPECT_EQ(layout.getSectionname(1), "B");
    EXPECT_EQ(layout.getStartPos(1), 2);
    EXPECT_EQ(layout.getSectionLength(1), 1);
    EXPECT_EQ(layout.getDataItemname(2), "z");
    EXPECT_EQ(layout.getStartColumn(1), "3");
    EXPECT_EQ(layout.getLength(0), "2");

    NAACCRRecordLayout back;
    EXPECT_EQ(back.initRecordLayout(folder_.Write("t.txt", "A,x,1,2\nB,y,3,4\nA,z,7,1")), vb::kTrue);
    EXPECT_EQ(back.NumSections(), 2); // the open last line closes no section
    EXPECT_EQ(back.getSectionname(1), "B");
}

TEST_F(RecordLayout, SectionedLoadsRaiseTheirErrors) {
    NAACCRRecordLayout layout;
    // Unlike NAACCR, which returns normally for a missing file, this reader raises an error the
    // caller must handle.
    EXPECT_EQ(ErrorOf([&] { layout.initRecordLayout(folder_.Path("missing.txt")); }), vb::kFileNotFound);
    // An open last line is accepted after complete ones, but a file whose only line is open raises
    // an error.
    EXPECT_EQ(ErrorOf([&] { layout.initRecordLayout(folder_.Write("open.txt", "A,x,1,2")); }),
              vb::kSubscriptOutOfRange);
    std::string sections;
    // Each line names a new section, so the last of the 52 would need index 51, which lies outside
    // the range.
    for (int i = 0; i < 52; ++i) {
        sections += 'S';
        sections += std::to_string(i) + ",x,1,1\n";
    }
    EXPECT_EQ(ErrorOf([&] { layout.initRecordLayout(folder_.Write("sections.txt", sections)); }),
              vb::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { layout.getSectionname(51); }), vb::kSubscriptOutOfRange);
}

// The layout readers read through a ByteFile bound at the largest text file: past its bound it fails as a
// read error does, so that a data file or a file that never ends does not grow one item by gigabytes.
TEST_F(RecordLayout, AByteFileStopsPastItsLargest) {
    const std::string path = folder_.Write("ten.txt", "0123456789");
    // The file holds ten bytes: with a bound of 10 it is read to its end and Next returns false,
    // with 9 the same loop ends in a device error.
    for (const std::uint64_t largest : {10u, 9u}) {
        ByteFile in(path, largest);
        std::string read;
        char c = 0;
        const std::optional<int> error = ErrorOf([&] {
            while (in.Next(c)) {
                read += c;
            }
        });
        EXPECT_EQ(error, largest == 10 ? std::nullopt : std::optional<int>(vb::kDeviceIoError)) << largest;
        // The string lives outside the lambda, so the bytes delivered before the error can be
        // counted: even then no more than the bound were handed out.
        EXPECT_LE(read.size(), largest) << largest;
    }
}

// This holds only while no other test loads into the globals; the tests above use objects of their
// own.
TEST(RecordLayoutGlobals, ExistWithNoRows) {
    ASSERT_NE(gNAACCR, nullptr);
    ASSERT_NE(gNAACCRRecordLayout, nullptr);
    EXPECT_EQ(gNAACCR->Rows(), 0);
    EXPECT_EQ(gNAACCRRecordLayout->NumSections(), 0);
}

} // namespace
