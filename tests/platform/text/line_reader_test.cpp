#include "platform/text/line_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using veltro::text::LineEnds;
using veltro::text::ReadAllLines;

std::string WriteTemp(const std::string& name, const std::string& bytes) {
    auto path =
        std::filesystem::temp_directory_path() / ("veltro_lr_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

struct Case {
    const char* name;
    std::string bytes;
    LineEnds ends;
    std::vector<std::string> lines;
};

TEST(LineReader, SplitsLinesByItsRule) {
    const std::vector<Case> cases = {
        {"lf", "a\nbb\n\nc\n", LineEnds::Data, {"a", "bb", "", "c"}},
        {"crlf", "a\r\nbb\r\n\r\nc\r\n", LineEnds::Data, {"a", "bb", "", "c"}},
        {"no_final_lf", "a\nbb\n\nc", LineEnds::Data, {"a", "bb", "", "c"}},
        {"empty", "", LineEnds::Data, {}},
        {"lone_cr_is_data", "a\rb\n", LineEnds::Data, {"a\rb"}},
        {"nul_bytes", std::string("a\0b\nc", 5), LineEnds::Data, {std::string("a\0b", 3), "c"}},
        {"any_lone_cr", "a\rb\r\nc\nd", LineEnds::Any, {"a", "b", "c", "d"}},
        {"any_blank", "a\r\n\r\nb\r", LineEnds::Any, {"a", "", "b"}},
        // a byte-order mark at the start is no part of the first line; anywhere else it is data
        {"bom",
         "\xEF\xBB\xBF"
         "a,b\n\xEF\xBB\xBF\n",
         LineEnds::Data,
         {"a,b", "\xEF\xBB\xBF"}},
        {"bom_only", "\xEF\xBB\xBF", LineEnds::Any, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadAllLines(WriteTemp(c.name, c.bytes), lines, c.ends)) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(LineReader, ReadsAVeryLongLineWhole) {
    std::string longLine(100000, 'x');
    std::string big(300000, 'y');
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadAllLines(WriteTemp("long", longLine + "\r\nz\n" + big), lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], "z");
    EXPECT_EQ(lines[2], big);
}

// With a longest line, reading stops at the first longer line, whether its end is near or never comes.
TEST(LineReader, StopsAtALineLongerThanItsLongest) {
    struct LimitCase {
        const char* name;
        std::string bytes;
        LineEnds ends;
        std::vector<std::string> lines; // read before it stops
        bool tooLong;
    };
    const std::string four = "abcd";
    const std::string past(200000, 'x'); // beyond the first chunks of the buffer
    const std::vector<LimitCase> cases = {
        {"at_limit", four + "\n" + four + "\r\n" + four, LineEnds::Data, {four, four, four}, false},
        {"at_limit_any", four + "\r" + four + "\r\n", LineEnds::Any, {four, four}, false},
        {"one_over", "ab\nabcde\nz\n", LineEnds::Data, {"ab"}, true},
        {"one_over_last", "ab\nabcde", LineEnds::Any, {"ab"}, true},
        {"cr_is_data", "abcd\r\r\n", LineEnds::Data, {}, true},
        {"no_line_end", past, LineEnds::Data, {}, true},
        {"far_line_end", "a\n" + past + "\nb\n", LineEnds::Any, {"a"}, true},
    };
    for (const LimitCase& c : cases) {
        veltro::text::LineReader reader(c.ends);
        reader.SetLongestLine(4);
        ASSERT_TRUE(reader.Open(WriteTemp(c.name, c.bytes))) << c.name;
        std::vector<std::string> lines;
        std::string line;
        while (reader.ReadLine(line)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(reader.TooLong(), c.tooLong) << c.name;
        EXPECT_FALSE(reader.Failed()) << c.name;
        EXPECT_FALSE(reader.ReadLine(line)) << c.name; // it stays stopped
    }
}

TEST(LineReader, CrLfSplitAcrossChunksIsOneLineEnd) {
    // The CR is the last byte of the first 64 KiB chunk, its LF the first of the next.
    std::string first(65535, 'a');
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadAllLines(WriteTemp("chunk", first + "\r\nb\r\n"), lines, LineEnds::Any));
    EXPECT_EQ(lines, (std::vector<std::string>{first, "b"}));
}

TEST(LineReader, MissingFileDoesNotOpen) {
    veltro::text::LineReader reader;
    EXPECT_FALSE(reader.Open("/nonexistent/veltro/file.txt"));
    std::string_view line;
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(LineReader, ReadErrorIsToldApartFromTheEnd) {
    // The whole file, a folder, and a file whose read fails halfway (a failing disk, injected).
    const std::string path = WriteTemp("fails", "one\ntwo\nthree\n");
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadAllLines(path, lines));
    EXPECT_FALSE(ReadAllLines(std::filesystem::temp_directory_path().string(), lines));
    veltro::text::SetReadFailureForTesting(path, 6);
    veltro::text::LineReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::string line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "one");
    while (reader.ReadLine(line)) {
    }
    EXPECT_TRUE(reader.Failed());
    std::string bytes;
    EXPECT_FALSE(veltro::text::ReadFileBytes(path, bytes));
    veltro::text::SetReadFailureForTesting("", 0);
    EXPECT_TRUE(veltro::text::ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "one\ntwo\nthree\n");
}

} // namespace
