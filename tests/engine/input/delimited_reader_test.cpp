#include "engine/input/delimited_reader.h"
#include "engine/input/field_values.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/settings/engine_settings.h"
#include "platform/text/line_reader.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/engine/support/store_dump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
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

// Columns found at every place a delimiter can fall, short lines and lines of many 16-byte stretches alike:
// a leading delimiter gives a blank first column, a trailing one an empty last column, and columns past
// maxColumn are not kept (the last kept one ends at its delimiter).
TEST(ColumnSplitTest, SplitsAtEveryDelimiterWhereverItFalls) {
    input::ColumnSplit split;
    struct Case {
        std::string line;
        std::int32_t maxColumn;
        std::vector<std::string> columns;
    };
    const std::string a15(15, 'a');
    const std::string b16(16, 'b');
    const std::string c40(40, 'c');
    const std::vector<Case> cases = {
        {"", 3, {""}},
        {",", 3, {" ", ""}},
        {",x,", 5, {" ", "x", ""}},
        {"x,,y", 5, {"x", "", "y"}},
        {"x,y,z", 2, {"x", "y"}},
        {"x,y,z", 0, {}},
        {"x,y", INT32_MAX, {"x", "y"}}, // the table grows with the line, not with the column number
        {a15 + "," + b16 + "," + c40, 5, {a15, b16, c40}},
        {b16 + "," + a15 + ",", 5, {b16, a15, ""}},
        {c40 + "," + c40, 1, {c40}},
        {c40, 4, {c40}},
        {"," + a15 + "," + b16 + "," + b16 + "," + c40 + ",z", 7, {" ", a15, b16, b16, c40, "z"}},
    };
    for (const Case& c : cases) {
        split.Split(c.line, ',', c.maxColumn);
        ASSERT_EQ(split.Count(), static_cast<std::int32_t>(c.columns.size())) << c.line;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(split.Column(static_cast<std::int32_t>(i) + 1), c.columns[i])
                << c.line << " column " << i + 1;
        }
        EXPECT_EQ(split.Column(split.Count() + 1), "") << c.line;
    }
}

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
    // Columns no line reaches are empty, however far away the settings put them.
    Describe({{1}, {100'000'000}, {INT32_MAX}});
    EXPECT_EQ(Read("a,b\n"), std::vector<std::string>{"a||"});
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
              2); // a folder: not opened
    const std::string cannotOpen = "cannot open " + missing;
    EXPECT_EQ(files_.LogLines(), (std::vector<std::string>{"reading file 2 done", cannotOpen, cannotOpen,
                                                           "file 2 failed", cannotOpen, "Field length", "0 ",
                                                           cannotOpen, "cannot open " + files_.Path("")}));
    EXPECT_EQ(testing::DumpRecords(store), (std::vector<std::string>{"c", "d"}));
}

// A data file named by a connection string is logged as the front end names it, the values of its password
// keys masked: the log's line on a file that failed also reaches the progress dialog and standard error.
TEST_F(DelimitedReaderTest, AFileNamedByAConnectionStringIsLoggedWithItsPasswordMasked) {
    Describe({{1}});
    EngineSettings& s = Settings();
    RecordStore store(3, 1, s.fields, StoreSide::File1);
    const std::string missing = files_.Path("DSN=vt;PWD=zz9");
    EXPECT_EQ(ReadDelimitedFile(missing, s.fields, 0, ',', store, Sink()), 2);
    EXPECT_EQ(CountLines(missing, Sink()), 0);
    const std::string failing = files_.Write("vt;pwd=zz9", "a\nb\nc\n");
    veltro::text::SetReadFailureForTesting(failing, 3);
    EXPECT_EQ(ReadDelimitedFile(failing, s.fields, 0, ',', store, Sink()), 2);
    EXPECT_EQ(CountLines(failing, Sink()), 1);
    veltro::text::SetReadFailureForTesting("", 0);
    const std::string shownMissing = files_.Path("DSN=vt;PWD=********");
    const std::string shownFailing = files_.Path("vt;pwd=********");
    EXPECT_EQ(files_.LogLines(),
              (std::vector<std::string>{"cannot open " + shownMissing, "cannot open " + shownMissing,
                                        "reading " + shownFailing + " failed after 1 records",
                                        "reading " + shownFailing + " failed after 1 records"}));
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

// Sets VELTRO_THREADS while it lives, then puts back what was there.
class ThreadCount {
public:
    explicit ThreadCount(const char* threads) {
        if (const char* old = std::getenv("VELTRO_THREADS")) {
            saved_ = old;
        }
        setenv("VELTRO_THREADS", threads, 1);
    }
    ~ThreadCount() {
        if (saved_) {
            setenv("VELTRO_THREADS", saved_->c_str(), 1);
        } else {
            unsetenv("VELTRO_THREADS");
        }
    }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    std::optional<std::string> saved_;
};

// Lines stored on several threads a chunk at a time give the records, the results, the progress calls (all
// on the calling thread) and the log lines of one thread: several chunks and a partly filled one, lines
// beyond the counted records, a read error part way, fixed-width lines alike.
TEST_F(DelimitedReaderTest, ThreadsStoreAndReportWhatOneThreadDoes) {
    const char* surnames[] = {"SMITH", "Smyth", "JONES", "", "BROWNING"};
    std::string delimited;
    std::string fixed;
    for (int i = 0; i < 9000; ++i) {
        const std::string id = std::to_string(100000 + i);
        const std::string other = i % 7 == 0 ? "" : "x" + std::to_string(i * 31 % 1000);
        delimited += id + "," + surnames[i % 5] + "," + other + "\n";
        fixed += id + (std::string(surnames[i % 5]) + "          ").substr(0, 10) + other + "\n";
    }
    const struct {
        const char* what;
        bool fixedWidth;
        std::uint32_t records;
        std::size_t failAt; // bytes read before a read error; 0: none
        const char* fifth;  // the fifth record
    } cases[] = {{"delimited", false, 9000, 0, "100004|B655|x124"},
                 {"delimited, counted fewer", false, 5000, 0, "100004|B655|x124"},
                 {"delimited, read error", false, 9000, 60000, "100004|B655|x124"},
                 // a fixed-width linking field keeps its text: only blocking-only fields hold codes
                 {"fixed width", true, 9000, 0, "100004|BROWNING|x124"},
                 {"fixed width, counted fewer", true, 8193, 0, "100004|BROWNING|x124"}};
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> records, traces, logs;
        std::vector<std::int32_t> results;
        for (const char* threads : {"1", "3"}) {
            const ThreadCount count(threads);
            ResetSettingsForTesting();
            Describe({{1, 6}, {2, 4, kPhoneticSoundex}, {3, 8}});
            EngineSettings& s = Settings();
            s.fields[0].pos = 1;
            s.fields[1].pos = 7;
            s.fields[1].len = 10;
            s.fields[2].pos = 17;
            Log().ReopenForTesting(files_.Path("log.txt"));
            const std::string path = files_.Write("many.txt", c.fixedWidth ? fixed : delimited);
            veltro::text::SetReadFailureForTesting(c.failAt > 0 ? path : "", c.failAt);
            RecordStore store(c.records, 3, s.fields, StoreSide::File1);
            testing::RecordingSink sink;
            const auto caller = std::this_thread::get_id();
            bool elsewhere = false;
            sink.onCall = [&](const testing::RecordingSink::Call&) {
                elsewhere |= std::this_thread::get_id() != caller;
            };
            results.push_back(c.fixedWidth ? ReadFixedWidthFile1(path, store, Sink(&sink))
                                           : ReadDelimitedFile(path, s.fields, 0, ',', store, Sink(&sink)));
            veltro::text::SetReadFailureForTesting("", 0);
            EXPECT_FALSE(elsewhere) << c.what;
            records.push_back(testing::DumpRecords(store));
            traces.push_back(sink.Trace());
            logs.push_back(files_.LogLines());
        }
        EXPECT_EQ(results[0], results[1]) << c.what;
        EXPECT_EQ(results[0], c.failAt > 0 ? 2 : 0) << c.what;
        EXPECT_EQ(records[0][4], c.fifth) << c.what;
        EXPECT_TRUE(records[0] == records[1]) << c.what; // compared whole, not printed: too long to read
        EXPECT_TRUE(traces[0] == traces[1]) << c.what;
        EXPECT_EQ(logs[0], logs[1]) << c.what;
    }
}

// The width scan on several threads finds the count, widths and report columns of one thread, with its
// progress calls and its log lines of cut values in line order, over several chunks of lines.
TEST_F(DelimitedReaderTest, ThreadsMeasureWhatOneThreadMeasures) {
    std::string content = "ID,NAME,NOTE\n";
    for (int i = 0; i < 9000; ++i) {
        const std::size_t note = i % 1999 == 0 ? 256 + i % 7 : i % 200;
        content += std::to_string(i) + "," + (i % 4000 == 3 ? "" : "Name" + std::to_string(i % 97)) + "," +
                   std::string(note, 'n') + (i % 2999 == 0 ? "," + std::string(300, 'x') : "") + "\n";
    }
    content += "\n";
    std::vector<std::vector<std::string>> traces, logs, widths;
    std::vector<std::int32_t> counts;
    for (const char* threads : {"1", "3"}) {
        const ThreadCount count(threads);
        ResetSettingsForTesting();
        Describe({{1}, {2, 4, kPhoneticSoundex}, {3}, {4}});
        Log().ReopenForTesting(files_.Path("log.txt"));
        EngineSettings& s = Settings();
        testing::RecordingSink sink;
        counts.push_back(ScanFieldLengths1(files_.Write("scan.txt", content), s.fields, 2, ',', Sink(&sink)));
        traces.push_back(sink.Trace());
        logs.push_back(files_.LogLines());
        std::vector<std::string> measured;
        for (int k = 0; k < 4; ++k) {
            measured.push_back(std::to_string(s.fields[k].len) + "/" + std::to_string(s.fields[k].cellLen));
        }
        widths.push_back(measured);
    }
    EXPECT_EQ(counts[0], 9001);
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(widths[0], (std::vector<std::string>{"4/-1", "4/-1", "255/199", "255/0"}));
    EXPECT_EQ(widths[1], widths[0]);
    EXPECT_EQ(logs[0].size(), 11u); // five values cut in field 2, four in field 3, then the widths
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_TRUE(traces[1] == traces[0]);
}

TEST_F(DelimitedReaderTest, File2LineParserRewritesOneRecord) {
    Describe({{1, 4}, {2, 4, kPhoneticNysiis}, {3, 8, 0, 0, 1}});
    EngineSettings& s = Settings();
    s.fields[1].len0 = 6;
    s.dataSourceType0 = 3;
    delimiter0 = ';';
    RecordStore store(5, 3, s.fields, StoreSide::File2);
    File2LineParser parser(store);
    parser.Parse("abcdef;Knight;12311999", store, 3);
    parser.Parse("zz", store, 4);
    EXPECT_EQ(testing::DumpRecords(store),
              (std::vector<std::string>{"||", "||", "||", "abcd|NAGT|19991231", "zz||"}));
    parser.Parse(";x", store, 3); // fields beyond the line lose the earlier line's values
    EXPECT_EQ(testing::DumpRecords(store)[3], "|X|");
    EXPECT_TRUE(files_.LogLines().empty());
}

} // namespace
} // namespace corvane
