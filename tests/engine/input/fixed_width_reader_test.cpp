/*
 * Runs small text files through the fixed-width readers for both files and compares stored
 * records, log lines and progress calls with expected values. The layout lives in the shared
 * settings, so a test describes its fields first, then builds a RecordStore from them, then reads.
 * The line parser tests take the same route but hand over one line at a time. The last two tests
 * need no data file: they call the trimming and date helpers directly and check how date formats
 * reach the field table.
 */
#include "engine/input/delimited_reader.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/input/value_text.h"
#include "engine/settings/engine_settings.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/engine/support/store_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// A field of a fixed-width file as these tests describe it, the same in both files.
struct Slice {
    // Counted from 1, so {10, 3} covers the tenth to twelfth characters of a line.
    int pos;
    int len;
    int phonetic = 0;
    int role = 0;
    // 1 swaps the two four-character halves of a date; 0 leaves the text as it stands.
    int dateFormat = 0;
};

class FixedWidthReaderTest : public ::testing::Test {
protected:
    // The settings outlive a test, so without the reset one test's layout would leak into the
    // next.
    void SetUp() override { ResetSettingsForTesting(); }

    // The first `blockingOnly` slices become the blocking-only fields and the rest the linking
    // fields, so the order of `slices` matters and `blockingOnly` must not exceed their number.
    void Describe(int blockingOnly, const std::vector<Slice>& slices) {
        EngineSettings& s = Settings();
        s.numBlockingOnlyFields = blockingOnly;
        s.numLinkFields = static_cast<int>(slices.size()) - blockingOnly;
        for (size_t k = 0; k < slices.size(); ++k) {
            FieldDesc& d = s.fields[k];
            d.pos = d.pos0 = slices[k].pos;
            d.len = d.len0 = slices[k].len;
            d.phoneticType = slices[k].phonetic;
            d.role = slices[k].role;
            d.dateFormat = d.dateFormat0 = slices[k].dateFormat;
        }
    }

    // No scan runs first: the caller gives the record count, and a count below the number of lines
    // exercises the surplus. A read that should fail cannot go through here, since a result of 0
    // is expected.
    std::vector<std::string> Read(const std::string& content, std::uint32_t records, bool file2 = false) {
        const std::string path = files_.Write("data.txt", content);
        RecordStore store(
            records, static_cast<std::uint32_t>(Settings().numBlockingOnlyFields + Settings().numLinkFields),
            Settings().fields, file2 ? StoreSide::File2 : StoreSide::File1);
        EXPECT_EQ(file2 ? ReadFixedWidthFile2(path, store, Sink()) : ReadFixedWidthFile1(path, store, Sink()),
                  0);
        return testing::DumpRecords(store);
    }

    testing::ScratchFiles files_;
};

// The record size is the furthest field end: 10 + 3 - 1 = 12. The three-character line therefore
// yields a blank second field rather than a failed read.
TEST_F(FixedWidthReaderTest, ShortLinesArePaddedToTheRecordSize) {
    Describe(0, {{1, 5}, {10, 3}});
    testing::RecordingSink sink;
    RecordStore store(2, 2, Settings().fields, StoreSide::File1);
    EXPECT_EQ(
        ReadFixedWidthFile1(files_.Write("f.txt", "abc\r\n 12345678XYZ and more\n"), store, Sink(&sink)), 0);
    EXPECT_EQ(testing::DumpRecords(store), (std::vector<std::string>{"abc|", "1234|XYZ"}));
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent3(1,2)", "KepEvent3(2,2)"}));
    EXPECT_EQ(files_.LogLines(),
              (std::vector<std::string>{"Maximum Record Size (File 1)=12", "reading file 1 done"}));
}

TEST_F(FixedWidthReaderTest, DateHalvesSwapExactlyWhereTheFileDateFormatIsOne) {
    // A width of 8 turns ABCDEFGH into EFGHABCD, a width of 9 gives the same and drops the I, and
    // a width of 7 is too short to swap. The last two slices read the same text: the birth date
    // keeps its outer blanks, the plain field is trimmed.
    Describe(0, {{1, 8, 0, kRoleBirthDate, 1},
                 {1, 9, 0, 0, 1}, // any role
                 {1, 7, 0, kRoleBirthDate, 1},
                 {10, 8, 0, kRoleBirthDate, 0},
                 {10, 8, 0, 0, 0}});
    const std::vector<std::string> expected = {"EFGHABCD|EFGHABCD|ABCDEFG| 1 2 3  |1 2 3"};
    EXPECT_EQ(Read("ABCDEFGHI 1 2 3  \n", 1), expected);
    EXPECT_EQ(Read("ABCDEFGHI 1 2 3  \n", 1, true), expected);
}

// A coded field's own width does not limit what is coded: four characters from position 3 would
// hold just the K of Knight, yet the Soundex code is K523.
TEST_F(FixedWidthReaderTest, PhoneticFieldsCodeTheTextOfTheirSourceField) {
    // Soundex and NYSIIS codes of the 15-character last name at position 3; a blocking-only plain field.
    Describe(3,
             {{3, 4, kPhoneticSoundex}, {3, 6, kPhoneticNysiis}, {1, 2}, {1, 2}, {3, 15, 0, kRoleLastName}});
    EXPECT_EQ(Read("NY   Knight  Jr   \n", 1), std::vector<std::string>{"K523|NAGT|NY|NY|Knight  Jr"});
}

TEST_F(FixedWidthReaderTest, ExtraLinesAreNotStoredAndFile2LogsItsCount) {
    Describe(0, {{1, 1}});
    EXPECT_EQ(Read("a\nb\nc\n", 1, true), std::vector<std::string>{"a"});
    const auto log = files_.LogLines();
    // Stops the test here if the size differs, because the lines below index into the log.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "Maximum Record Size (File 2)=1");
    EXPECT_NE(log[1].find("2 lines beyond the 1 counted records were not stored"), std::string::npos);
    EXPECT_EQ(log[2], "reading file 2 done");
    EXPECT_EQ(log[3], "i=1");

    RecordStore store(1, 1, Settings().fields, StoreSide::File1);
    EXPECT_EQ(ReadFixedWidthFile1(files_.Path("missing.txt"), store, Sink()), 2);
    EXPECT_EQ(ReadFixedWidthFile2(files_.Path("missing.txt"), store, Sink()), 2);
}

TEST_F(FixedWidthReaderTest, File2LineParserRewritesOneRecord) {
    // The parser is given just the store, so the layout and source type come from the settings,
    // and here from the file 2 positions.
    Describe(1, {{1, 6, kPhoneticNysiis}, {1, 6}, {7, 8, 0, 0, 1}});
    Settings().fields[1].pos = 99; // file 1 positions play no part
    Settings().dataSourceType0 = 0;
    RecordStore store(4, 3, Settings().fields, StoreSide::File2);
    File2LineParser parser(store);
    parser.Parse("Smith 12311999", store, 3);
    EXPECT_EQ(testing::DumpRecords(store),
              (std::vector<std::string>{"||", "||", "||", "SNATH|Smith|19991231"}));
    // A shorter line must leave nothing of Smith's record behind.
    parser.Parse("Lee", store, 3);
    EXPECT_EQ(testing::DumpRecords(store)[3], "LY|Lee|        "); // a date is stored untrimmed
    EXPECT_TRUE(files_.LogLines().empty());
}

TEST_F(FixedWidthReaderTest, LongAndBinaryLinesAreReadWhole) {
    Describe(0, {{1, 3}, {29999, 5}});
    std::string line(40000, 'y');
    // The offset counts from 0 and the slice position from 1, so 29998 here is position 29999.
    line.replace(29998, 5, "HELLO");
    // The explicit length keeps the leading NUL, which would otherwise end the literal at once.
    std::string content = line + "\n" + std::string("\0\xff\x01\n", 4);
    // A NUL ends a stored text, as it ends any terminated text.
    EXPECT_EQ(Read(content, 2), (std::vector<std::string>{"yyy|HELLO", "|"}));
}

// A layout far wider than its file is read no wider than the limit and no further than each line.
TEST_F(FixedWidthReaderTest, AnAbsurdWidthIsCutAndReadToTheLineEnd) {
    Describe(0, {{1, 4}, {5, 1'000'000'000}, {5, 1'000'000'000, 0, kRoleBirthDate}});
    CapFixedWidths(Settings().fields, 3, StoreSide::File2);
    EXPECT_EQ(Settings().fields[1].len0, 255);
    EXPECT_EQ(Settings().fields[1].len, 1'000'000'000); // file 1 is not touched
    // Read uses file 1 here, whose widths the file 2 cap left alone, so they are set by hand. The
    // birth date is then padded to the full width: 3 characters of efg and 252 blanks.
    Settings().fields[1].len = Settings().fields[2].len = 255;
    const std::string line = "abcd" + std::string(300, 'z');
    EXPECT_EQ(Read("abcdefg\n" + line + "\n", 2),
              (std::vector<std::string>{"abcd|efg|efg" + std::string(252, ' '),
                                        "abcd|" + std::string(255, 'z') + "|" + std::string(255, 'z')}));
    const auto log = files_.LogLines();
    EXPECT_EQ(log.front(), "file 2 field 1: width 1000000000 cut to 255");
    EXPECT_EQ(log[1], "file 2 field 2: width 1000000000 cut to 255");
}

TEST(ValueTextTest, TrimDatesAndPadding) {
    EXPECT_EQ(TrimLeft(" \t\n\v\f\rx y \r"), "x y \r");
    EXPECT_EQ(TrimRight(" x y\t\n\v\f\r "), " x y");
    EXPECT_EQ(TrimLeft("\xa0x"), "\xa0x"); // only the six ASCII white-space characters
    EXPECT_EQ(TrimRight("   "), "");
    EXPECT_EQ(NormalizeDate("12311999", 1), "19991231");
    // Eight characters are enough to swap and a ninth is dropped; seven or fewer come back
    // unchanged.
    EXPECT_EQ(NormalizeDate("123119990", 1), "19991231");
    EXPECT_EQ(NormalizeDate("1231199", 1), "1231199");
    EXPECT_EQ(NormalizeDate("", 1), "");
    EXPECT_EQ(NormalizeDate("12311999", 0), "12311999");
    EXPECT_EQ(DenormalizeDate(NormalizeDate("12311999", 1), 1), "12311999");
    EXPECT_EQ(DenormalizeDate("19991231", 2), "19991231");
    EXPECT_EQ(PadSpaces(3), "   ");
    EXPECT_EQ(PadSpaces(0), "");
}

// Entry k of matchParams goes to field numBlockingOnlyFields + k, so entries 0 and 1 land in
// fields 1 and 2. The 5 and 7 on either side show that the neighbours are not written.
TEST(CopyDateFormatsTest, CopiesTheLinkingFieldsOnly) {
    ResetSettingsForTesting();
    EngineSettings& s = Settings();
    s.numBlockingOnlyFields = 1;
    s.numLinkFields = 2;
    s.matchParams[0].dateFormat = 1;
    s.matchParams[1].dateFormat0 = 1;
    s.fields[0].dateFormat = 5;
    s.fields[3].dateFormat = 7;
    CopyDateFormats();
    EXPECT_EQ(s.fields[0].dateFormat, 5);
    EXPECT_EQ(s.fields[1].dateFormat, 1);
    EXPECT_EQ(s.fields[2].dateFormat0, 1);
    EXPECT_EQ(s.fields[3].dateFormat, 7);
    // When deduplicating, the file 2 format is not copied: field 2 keeps the 1 from the first call
    // although its matchParams entry is now 0.
    s.deduplicating = 1;
    s.matchParams[1].dateFormat0 = 0;
    CopyDateFormats();
    EXPECT_EQ(s.fields[2].dateFormat0, 1);
}

} // namespace
} // namespace corvane
