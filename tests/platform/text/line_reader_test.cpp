#include "platform/text/line_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using veltro::text::LineEnds;
using veltro::text::ReadAllLines;
using veltro::text::WholeRead;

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
        // line ends found far into the buffer: a lone CR before an LF hundreds of bytes on, and the reverse
        {"any_far",
         std::string(300, 'x') + "\r" + std::string(600, 'y') + "\n" + std::string(700, 'z') + "\r\nw",
         LineEnds::Any,
         {std::string(300, 'x'), std::string(600, 'y'), std::string(700, 'z'), "w"}},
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
        ASSERT_EQ(ReadAllLines(WriteTemp(c.name, c.bytes), lines, c.ends), WholeRead::Whole) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(LineReader, ReadsAVeryLongLineWhole) {
    std::string longLine(100000, 'x');
    std::string big(300000, 'y');
    std::vector<std::string> lines;
    ASSERT_EQ(ReadAllLines(WriteTemp("long", longLine + "\r\nz\n" + big), lines), WholeRead::Whole);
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

// With a largest file, reading stops, as a read error does, once more bytes than that have been read,
// wherever the lines end and whatever size the file system gives: a file of /proc says 0 and never ends.
TEST(LineReader, StopsPastItsLargestFile) {
    namespace fs = std::filesystem;
    const fs::path endless = fs::path(WriteTemp("endless_marker", "")).concat(".link");
    fs::remove(endless);
    fs::create_symlink("/proc/self/pagemap", endless);
    struct SizeCase {
        const char* name;
        std::string path;
        bool tooLarge; // else read whole: two lines
    };
    const std::uint64_t largest = 200000; // beyond the first chunks of the buffer
    const std::string line(99999, 'x');
    const std::vector<SizeCase> cases = {
        {"at_largest", WriteTemp("at_largest", line + "\n" + line + "\n"), false},
        {"one_over", WriteTemp("one_over", line + "\n" + line + "\nz"), true},
        {"one_line_over", WriteTemp("one_line_over", std::string(largest + 1, 'y')), true},
        {"endless", endless.string(), true},
    };
    for (const SizeCase& c : cases) {
        for (const LineEnds ends : {LineEnds::Data, LineEnds::Any}) {
            veltro::text::LineReader reader(ends);
            reader.SetLargestFile(largest);
            ASSERT_TRUE(reader.Open(c.path)) << c.name;
            size_t lines = 0;
            std::string_view read;
            while (reader.ReadLine(read)) {
                ++lines;
            }
            if (!c.tooLarge) {
                EXPECT_EQ(lines, 2u) << c.name;
            }
            EXPECT_EQ(reader.TooLarge(), c.tooLarge) << c.name;
            EXPECT_EQ(reader.Failed(), c.tooLarge) << c.name;
        }
    }
    fs::remove(endless);
}

// A text file read whole that is no data file stops at the largest such file, with nothing read and errno
// EFBIG: a data file of gigabytes (sparse here, so cheap) or a file that never ends.
TEST(LineReader, TextFilesReadWholeStopAtTheLargestTextFile) {
    namespace fs = std::filesystem;
    const std::string at = WriteTemp("text_at_largest", "");
    fs::resize_file(at, veltro::text::kLargestTextFile);
    const std::string over = WriteTemp("text_over_largest", "");
    fs::resize_file(over, veltro::text::kLargestTextFile + 1);
    const std::string huge = WriteTemp("text_huge", "");
    fs::resize_file(huge, std::uint64_t{3} << 30);
    std::string bytes;
    EXPECT_TRUE(veltro::text::ReadFileBytes(at, bytes));
    EXPECT_EQ(bytes.size(), veltro::text::kLargestTextFile);
    for (const std::string& path : {over, huge, std::string("/proc/self/pagemap")}) {
        bytes = "old";
        errno = 0;
        EXPECT_FALSE(veltro::text::ReadFileBytes(path, bytes)) << path;
        EXPECT_EQ(errno, EFBIG) << path;
        EXPECT_EQ(bytes, "") << path;
    }
    std::vector<std::string> lines{"old"};
    errno = 0;
    EXPECT_EQ(ReadAllLines(huge, lines), WholeRead::TooLarge);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(lines, std::vector<std::string>());
    for (const std::string& path : {at, over, huge}) {
        fs::remove(path);
    }
}

// A text file read whole that is no data file stops, as past its largest size, at more lines than the most
// such a file holds, however few its bytes and wherever its lines end (LF, CR LF, a lone CR, none at the
// last): nothing is read and errno says EFBIG. A file of line ends alone is no configuration.
TEST(LineReader, TextFilesReadWholeStopAtTheMostLines) {
    const std::uint64_t most = veltro::text::kMostTextFileLines;
    const auto times = [](const std::string& unit, std::uint64_t n) {
        std::string bytes;
        bytes.reserve(unit.size() * n + 1);
        for (std::uint64_t i = 0; i < n; ++i) {
            bytes += unit;
        }
        return bytes;
    };
    struct LinesCase {
        const char* name;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"lf_at_most", times("\n", most), true},
        {"lf_one_over", times("\n", most + 1), false},
        {"crlf_at_most", "\xEF\xBB\xBF" + times("a=b\r\n", most), true},
        {"cr_one_over", times("\r", most + 1), false},
        {"last_line_unended_one_over", times("a=b\r\n", most) + "c", false},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTemp(c.name, c.bytes);
        std::vector<std::string> lines{"old"};
        errno = 0;
        EXPECT_EQ(ReadAllLines(path, lines, LineEnds::Any), c.whole ? WholeRead::Whole : WholeRead::TooLarge);
        EXPECT_EQ(lines.size(), c.whole ? most : 0u);
        EXPECT_TRUE(c.whole || errno == EFBIG);
        std::string bytes = "old";
        errno = 0;
        EXPECT_EQ(veltro::text::ReadFileBytes(path, bytes), c.whole);
        EXPECT_EQ(bytes.size(), c.whole ? c.bytes.size() : 0u);
        EXPECT_TRUE(c.whole || errno == EFBIG);
        std::filesystem::remove(path);
    }
}

TEST(LineReader, CrLfSplitAcrossChunksIsOneLineEnd) {
    // The CR is the last byte of the first 64 KiB chunk, its LF the first of the next.
    std::string first(65535, 'a');
    std::vector<std::string> lines;
    ASSERT_EQ(ReadAllLines(WriteTemp("chunk", first + "\r\nb\r\n"), lines, LineEnds::Any), WholeRead::Whole);
    EXPECT_EQ(lines, (std::vector<std::string>{first, "b"}));
}

TEST(LineReader, MissingFileDoesNotOpen) {
    veltro::text::LineReader reader;
    EXPECT_FALSE(reader.Open("/nonexistent/veltro/file.txt"));
    std::string_view line;
    EXPECT_FALSE(reader.ReadLine(line));
}

// Only a regular file opens: a named pipe, a device or a folder is refused at once, and a pipe without a
// writer is not even opened (the open would wait for one). A link to a regular file opens.
TEST(LineReader, OnlyARegularFileOpens) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(WriteTemp("regular_dir_marker", "")).concat(".d");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path file = dir / "file.txt";
    std::ofstream(file) << "a\n";
    fs::create_symlink(file, dir / "link.txt");
    // Should an open wait on the pipe, a writer comes after a while and lets it end, opened: the test then
    // fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 100 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
        }
    });
    struct Kind {
        fs::path path;
        bool opens;
        int error;
    } cases[] = {
        {fifo, false, EINVAL}, {"/dev/zero", false, EINVAL}, {dir, false, EISDIR},
        {file, true, 0},       {dir / "link.txt", true, 0},
    };
    for (const Kind& c : cases) {
        SCOPED_TRACE(c.path.string());
        veltro::text::LineReader reader;
        errno = 0;
        EXPECT_EQ(reader.Open(c.path.string()), c.opens);
        if (!c.opens) {
            EXPECT_EQ(errno, c.error);
        }
        std::string bytes;
        EXPECT_EQ(veltro::text::ReadFileBytes(c.path.string(), bytes), c.opens);
    }
    done = true;
    writer.join();
    fs::remove_all(dir);
}

TEST(LineReader, ReadErrorIsToldApartFromTheEnd) {
    // The whole file, a folder, and a file whose read fails halfway (a failing disk, injected).
    const std::string path = WriteTemp("fails", "one\ntwo\nthree\n");
    std::vector<std::string> lines;
    EXPECT_EQ(ReadAllLines(path, lines), WholeRead::Whole);
    EXPECT_EQ(ReadAllLines(std::filesystem::temp_directory_path().string(), lines), WholeRead::NotOpened);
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
