#include "engine/input/delimited_reader.h"
#include "engine/settings/engine_settings.h"
#include "platform/text/line_reader.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/engine/support/store_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// A field of a delimited file as these tests describe it, for both files alike.
struct Column {
    int seq;
    int len = 10;
    int phonetic = 0;
    int role = 0;
    int dateFormat = 0;
};

class DelimitedReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSettingsForTesting(); }

    // Fills the settings' field table with `columns` as linking fields of both files.
    void Describe(const std::vector<Column>& columns) {
        EngineSettings& s = Settings();
        s.numLinkFields = static_cast<int>(columns.size());
        for (size_t k = 0; k < columns.size(); ++k) {
            FieldDesc& d = s.fields[k];
            d.seqNum = d.seqNum0 = columns[k].seq;
            d.len = d.len0 = columns[k].len;
            d.phoneticType = columns[k].phonetic;
            d.role = columns[k].role;
            d.dateFormat = d.dateFormat0 = columns[k].dateFormat;
        }
    }

    // Reads `content` as delimited file 1 (or file 2) into a store sized by `records` (the scan's count
    // when negative) and returns every record's values joined by '|'.
    std::vector<std::string> Read(const std::string& content, int records = -1, bool file2 = false,
                                  int startRow = 0) {
        const std::string path = files_.Write("data.txt", content);
        EngineSettings& s = Settings();
        const int n = s.numLinkFields;
        std::vector<std::int32_t> widths(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            widths[static_cast<size_t>(k)] = s.fields[k].len;
        }
        const int counted = ScanFieldLengths2(path, s.fields, startRow, ',', Sink()); // keeps len as given
        for (int k = 0; k < n; ++k) {
            s.fields[k].len = s.fields[k].len0 = widths[static_cast<size_t>(k)];
        }
        RecordStore store(static_cast<std::uint32_t>(records < 0 ? counted : records),
                          static_cast<std::uint32_t>(n), s.fields,
                          file2 ? StoreSide::File2 : StoreSide::File1);
        const auto result = file2 ? ReadDelimitedFile2(path, s.fields, startRow, ',', store, Sink())
                                  : ReadDelimitedFile(path, s.fields, startRow, ',', store, Sink());
        EXPECT_EQ(result, 0);
        return testing::DumpRecords(store);
    }

    testing::ScratchFiles files_;
};

TEST_F(DelimitedReaderTest, LinesSplitIntoColumns) {
    Describe({{1}, {2}, {3}});
    struct Case {
        const char* line;
        const char* stored;
    };
    const Case cases[] = {
        {"a,,b", "a||b"}, {"a,b,", "a|b|"}, {",x,y", "|x|y"}, // a blank column 1, empty after trimming
        {"a", "a||"},     {"", "||"},       {" p , q ,r\t", "p|q|r"}, {"a,b,c,d,e", "a|b|c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(std::string(c.line) + "\n"), std::vector<std::string>{c.stored}) << c.line;
    }
}

TEST_F(DelimitedReaderTest, ValuesAreCutToTheirWidthBeforeTrimming) {
    Describe({{1, 3}, {1, 10, kPhoneticSoundex}, {1, 10, kPhoneticNysiis}, {2, 3, 0, kRoleBirthDate}});
    EXPECT_EQ(Read("ab  cd,  x\n"), std::vector<std::string>{"ab|A123|ABCD|  x"});
    // The codes are those of the whole untrimmed column.
    Describe({{1, 4}, {1, 4, kPhoneticSoundex}});
    EXPECT_EQ(Read("  Robert Smith\n"), std::vector<std::string>{"Ro|R163"});
}

TEST_F(DelimitedReaderTest, DateHalvesSwapExactlyWhereTheFileDateFormatIsOne) {
    // Any column, any role, in both files alike.
    Describe({{1, 8, 0, 0, 1},
              {2, 9, 0, kRoleBirthDate, 1},
              {3, 8, 0, kRoleBirthDate, 0},
              {4, 7, 0, 0, 1},
              {5, 8, 0, 0, 0}});
    const std::string line = "12311999,01021980X,1231 999, 1231199,12311999\n";
    const std::vector<std::string> expected = {"19991231|19800102|1231 999| 123119|12311999"};
    EXPECT_EQ(Read(line), expected);
    EXPECT_EQ(Read(line, -1, true), expected);
}

TEST_F(DelimitedReaderTest, TheScanMeasuresTheColumnsTheReaderStores) {
    Describe({{1}, {2}, {3}, {2, 0, kPhoneticSoundex}, {3, 0, kPhoneticNysiis}, {9}});
    EngineSettings& s = Settings();
    const std::string path = files_.Write("data.txt", "name,x,y\n,x,yy\nabc,a,\n\n");
    testing::RecordingSink sink;
    EXPECT_EQ(ScanFieldLengths1(path, s.fields, 2, ',', Sink(&sink)), 3);
    EXPECT_EQ(s.fields[0].len, 3); // " " then abc
    EXPECT_EQ(s.fields[1].len, 1);
    EXPECT_EQ(s.fields[2].len, 2);
    EXPECT_EQ(s.fields[3].len, 4);
    EXPECT_EQ(s.fields[4].len, 6);
    EXPECT_EQ(s.fields[5].len, 0);
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent5(1)", "KepEvent5(2)", "KepEvent5(3)"}));
    EXPECT_EQ(files_.LogLines(), (std::vector<std::string>{"Field length", "3 1 2 4 6 0 "}));

    // A column that is empty except for the blank of a leading delimiter keeps a width and its values.
    Describe({{1}, {2}});
    EXPECT_EQ(ScanFieldLengths1(path, s.fields, 0, ',', Sink()), 4);
    EXPECT_EQ(s.fields[0].len, 4);
    s.fields[0].len = 0;
    files_.Write("blank.txt", ",b\n,c\n");
    EXPECT_EQ(ScanFieldLengths2(files_.Path("blank.txt"), s.fields, 0, ',', Sink()), 2);
    EXPECT_EQ(s.fields[0].len0, 1);
    EXPECT_EQ(s.fields[0].len, 0); // the file-1 widths are not touched
    // An empty line makes the first field of column 1 at least one wide.
    EXPECT_EQ(ScanFieldLengths2(files_.Write("empty.txt", "\n\n"), s.fields, 0, ',', Sink()), 2);
    EXPECT_EQ(s.fields[0].len0, 1);
}

TEST_F(DelimitedReaderTest, HeaderAndLineEnds) {
    Describe({{1}, {2}});
    EXPECT_EQ(Read("h1,h2\n", -1, false, 2), std::vector<std::string>{});
    EXPECT_EQ(Read("h1,h2\r\na,b\r\nc,d", -1, false, 2), (std::vector<std::string>{"a|b", "c|d"}));
    EXPECT_EQ(Read("a,b\r\n\r\nc,d\r\n"), Read("a,b\n\nc,d\n"));
    EXPECT_EQ(Read("a,b\n\nc,d\n"), (std::vector<std::string>{"a|b", "|", "c|d"}));
}

TEST_F(DelimitedReaderTest, NeverStoresPastTheCountedRecords) {
    Describe({{1}});
    EXPECT_EQ(Read("a\nb\nc\nd\n", 2), (std::vector<std::string>{"a", "b"}));
    const auto log = files_.LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("2 lines beyond the 2 counted records were not stored"), std::string::npos);
}

TEST_F(DelimitedReaderTest, ValuesLongerThanTheLimitAreCutAndLogged) {
    Describe({{1}, {2}});
    EngineSettings& s = Settings();
    const std::string longValue(300, 'x');
    const std::string path =
        files_.Write("long.txt", "a,b\n" + longValue + "," + std::string(255, 'y') + "\n");
    EXPECT_EQ(ScanFieldLengths1(path, s.fields, 0, ',', Sink()), 2);
    EXPECT_EQ(s.fields[0].len, 255);
    EXPECT_EQ(s.fields[1].len, 255);
    EXPECT_EQ(s.fields[0].cellLen, 1); // the report's column: the widest value that was not cut
    EXPECT_EQ(s.fields[1].cellLen, -1);
    EXPECT_EQ(files_.LogLines(), (std::vector<std::string>{"record 2 field 0: 300 characters cut to 255",
                                                           "Field length", "255 255 "}));
    RecordStore store(2, 2, s.fields, StoreSide::File1);
    EXPECT_EQ(ReadDelimitedFile(path, s.fields, 0, ',', store, Sink()), 0);
    EXPECT_EQ(store.FieldValue(1, 0), std::string(255, 'x'));
}

// A file that changed since it was counted: fewer records than counted, or a read error, fail the read.
TEST_F(DelimitedReaderTest, FewerRecordsThanCountedOrAReadErrorFail) {
    Describe({{1}});
    EngineSettings& s = Settings();
    RecordStore store(3, 1, s.fields, StoreSide::File1);
    const std::string path = files_.Write("short.txt", "a\nb\n");
    EXPECT_EQ(ReadDelimitedFile(path, s.fields, 0, ',', store, Sink()), 2);
    EXPECT_EQ(ReadDelimitedFile2(path, s.fields, 0, ',', store, Sink()), 2);
    files_.Write("short.txt", "a\nb\nc\n");
    veltro::text::SetReadFailureForTesting(path, 3);
    EXPECT_EQ(ReadDelimitedFile(path, s.fields, 0, ',', store, Sink()), 2);
    veltro::text::SetReadFailureForTesting("", 0);
    EXPECT_EQ(files_.LogLines(), (std::vector<std::string>{
                                     "file 1: 2 records read, 3 counted", "file 2: 2 records read, 3 counted",
                                     "reading file 2 done", "reading " + path + " failed after 1 records"}));
}

TEST_F(DelimitedReaderTest, ReportsProgressAndMissingFiles) {
    Describe({{1}});
    EngineSettings& s = Settings();
    RecordStore store(2, 1, s.fields, StoreSide::File1);
    testing::RecordingSink sink;
    EXPECT_EQ(ReadDelimitedFile(files_.Write("two.txt", "a\nb\n"), s.fields, 0, ',', store, Sink(&sink)), 0);
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent3(1,2)", "KepEvent3(2,2)"}));
    EXPECT_EQ(ReadDelimitedFile2(files_.Write("two.txt", "c\nd\n"), s.fields, 0, ',', store, Sink()), 0);

    const std::string missing = files_.Path("missing.txt");
    EXPECT_EQ(ReadDelimitedFile(missing, s.fields, 0, ',', store, Sink()), 2);
    EXPECT_EQ(ReadDelimitedFile2(missing, s.fields, 0, ',', store, Sink()), 2);
    EXPECT_EQ(ScanFieldLengths1(missing, s.fields, 0, ',', Sink()), 0);
    EXPECT_EQ(CountLines(missing, Sink()), 0);
    EXPECT_EQ(ReadDelimitedFile(files_.Path(""), s.fields, 0, ',', store, Sink()),
              2); // opens, cannot be read
    const std::string cannotOpen = "cannot open " + missing;
    EXPECT_EQ(files_.LogLines(),
              (std::vector<std::string>{"reading file 2 done", cannotOpen, cannotOpen, "file 2 failed",
                                        cannotOpen, "Field length", "0 ", cannotOpen,
                                        "reading " + files_.Path("") + " failed after 0 records"}));
    EXPECT_EQ(testing::DumpRecords(store), (std::vector<std::string>{"c", "d"}));
}

TEST_F(DelimitedReaderTest, CountLinesCountsEveryLine) {
    testing::RecordingSink sink;
    EXPECT_EQ(CountLines(files_.Write("f.txt", "a\r\n\nb"), Sink(&sink)), 3);
    EXPECT_EQ(sink.Trace(), (std::vector<std::string>{"KepEvent5(1)", "KepEvent5(2)", "KepEvent5(3)"}));
    EXPECT_EQ(CountLines(files_.Write("e.txt", ""), Sink()), 0);
}

TEST_F(DelimitedReaderTest, LongBinaryAndNulLinesAreReadWhole) {
    Describe({{1, 5}, {2, 5}, {3, 4, kPhoneticSoundex}});
    const std::string longLine(10'000'000, 'x');
    EXPECT_EQ(Read(longLine + ",tail\nnext,2\n"), (std::vector<std::string>{"xxxxx|tail|", "next|2|"}));
    EXPECT_EQ(CountLines(files_.Path("data.txt"), Sink()), 2);
    std::string binary;
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 131) & 0xff);
    }
    const auto records = Read(binary);
    EXPECT_EQ(records.size(), static_cast<size_t>(CountLines(files_.Path("data.txt"), Sink())));
    EXPECT_EQ(Read(std::string("a\0b,c\0d,\0e\n", 11)), std::vector<std::string>{std::string("a|c|E000")});
}

TEST_F(DelimitedReaderTest, ParseDelimitedLine2RewritesOneRecord) {
    Describe({{1, 4}, {2, 4, kPhoneticNysiis}, {3, 8, 0, 0, 1}});
    EngineSettings& s = Settings();
    s.fields[1].len0 = 6;
    delimiter0 = ';';
    RecordStore store(5, 3, s.fields, StoreSide::File2);
    ParseDelimitedLine2("abcdef;Knight;12311999", store, 3);
    ParseDelimitedLine2("zz", store, 4);
    EXPECT_EQ(testing::DumpRecords(store),
              (std::vector<std::string>{"||", "||", "||", "abcd|NAGT|19991231", "zz||"}));
    ParseDelimitedLine2(";x", store, 3); // fields beyond the line lose the earlier line's values
    EXPECT_EQ(testing::DumpRecords(store)[3], "|X|");
    EXPECT_TRUE(files_.LogLines().empty());
}

} // namespace
} // namespace corvane
