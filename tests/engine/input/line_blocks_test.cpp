#include "engine/input/delimited_reader.h"
#include "engine/input/field_values.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/input/line_blocks.h"
#include "engine/parallel/worker_pool.h"
#include "engine/settings/engine_settings.h"
#include "platform/text/line_reader.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/engine/support/store_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

// Block sizes that put line ends before, on and after every block edge of the small files below.
const std::size_t kBlockSizes[] = {1, 2, 3, 4, 5, 7, 16, 64};

// Undoes the test settings of the readers when it ends.
struct BlockSize {
    explicit BlockSize(std::size_t bytes) { input::SetLineBlockBytesForTesting(bytes); }
    ~BlockSize() {
        input::SetLineBlockBytesForTesting(0);
        veltro::text::SetReadFailureForTesting("", 0);
    }
    BlockSize(const BlockSize&) = delete;
    BlockSize& operator=(const BlockSize&) = delete;
};

struct Lines {
    std::vector<std::string> lines;
    bool failed = false;
    bool operator==(const Lines&) const = default;
};

// Opens `reader` on `path`, past its first line when `header`.
void OpenPast(veltro::text::LineReader& reader, const std::string& path, bool header) {
    EXPECT_TRUE(reader.Open(path));
    std::string_view line;
    if (header) {
        reader.ReadLine(line);
    }
}

Lines ByLine(const std::string& path, bool header) {
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    OpenPast(reader, path, header);
    Lines out;
    std::string_view line;
    while (reader.ReadLine(line)) {
        out.lines.emplace_back(line);
    }
    out.failed = reader.Failed();
    return out;
}

Lines ByBlock(const std::string& path, bool header) {
    veltro::text::LineReader reader(veltro::text::LineEnds::Data);
    OpenPast(reader, path, header);
    Lines out;
    input::LineBlockReader blocks(reader);
    const input::KeptLineBlock block;
    for (blocks.Read(*block); (*block).size() > 0; blocks.Read(*block)) {
        EXPECT_EQ((*block).first, out.lines.size());
        for (std::size_t i = 0; i < (*block).size(); ++i) {
            out.lines.emplace_back((*block).Line(i));
        }
    }
    EXPECT_TRUE(blocks.Ended());
    out.failed = reader.Failed();
    return out;
}

// Lines cut from blocks are those of the line reader, whatever the block size: line ends of every kind, a
// byte-order mark, empty lines, a last line without a line end, lines longer than a block, a quoted field
// over a line end (quotes mean nothing to the readers), a header line, and a read error at every byte.
TEST(LineBlockReaderTest, GivesTheLinesOfTheLineReaderAtEveryBlockSize) {
    testing::ScratchFiles files;
    const std::string contents[] = {"",
                                    "\n",
                                    "\n\n\n",
                                    "a",
                                    "a\n",
                                    "a\r\n",
                                    "\r",
                                    "a\r",
                                    "a\r\r\n",
                                    "a\rb\nc",
                                    "\xEF\xBB\xBF",
                                    "\xEF\xBB",
                                    "\xEF\xBB\xBFid,x\r\n1,2\r\n\r\n3,4",
                                    "x\n\ny\n\n",
                                    "\"a\nb\",c\nd\n",
                                    std::string("nul\0byte\n", 9),
                                    std::string(300, 'l') + "\n" + std::string(70, 'm') + "\r\nshort\n" +
                                        std::string(129, 'n')};
    for (const std::string& content : contents) {
        const std::string path = files.Write("lines.txt", content);
        for (const bool header : {false, true}) {
            const Lines expected = ByLine(path, header);
            for (const std::size_t size : kBlockSizes) {
                const BlockSize blocks(size);
                EXPECT_EQ(ByBlock(path, header), expected)
                    << content << " block " << size << " header " << header;
            }
        }
    }
    // Ranges shorter than their blocks, whose last lines reach past them by more than a block's room: a
    // CR LF, an empty line and a long line on a range's end.
    std::string wide;
    for (int i = 0; wide.size() < 150000; ++i) {
        wide += i % 11 == 0 ? std::string(9000 + static_cast<std::size_t>(i), 'w') : std::to_string(i);
        wide += i % 3 == 0 ? "\r\n" : i % 7 == 0 ? "\n\n" : "\n";
    }
    for (const std::string& tail : {std::string(), std::string("end"), std::string("end\r")}) {
        const std::string path = files.Write("wide.txt", wide + tail);
        for (const bool header : {false, true}) {
            const Lines expected = ByLine(path, header);
            for (const std::size_t size : {std::size_t{40000}, std::size_t{65536}, std::size_t{70001}}) {
                const BlockSize blocks(size);
                EXPECT_EQ(ByBlock(path, header), expected) << "block " << size << " header " << header;
            }
        }
    }
    const std::string content = "one\r\ntwo\n\nthree\r\nfour";
    const std::string path = files.Write("failing.txt", content);
    for (std::size_t failAt = 0; failAt <= content.size(); ++failAt) {
        for (const std::size_t size : kBlockSizes) {
            const BlockSize blocks(size);
            veltro::text::SetReadFailureForTesting(path, failAt);
            const Lines expected = ByLine(path, false);
            EXPECT_TRUE(expected.failed);
            EXPECT_EQ(ByBlock(path, false), expected) << "failing at " << failAt << ", block " << size;
        }
    }
}

// Sets VELTRO_THREADS while it lives.
struct Threads {
    explicit Threads(const char* n) { setenv("VELTRO_THREADS", n, 1); }
    ~Threads() { unsetenv("VELTRO_THREADS"); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
};

// What one read of a file gave: its result, records, sink calls and log lines.
struct Outcome {
    std::int32_t result = 0;
    std::vector<std::string> records;
    std::vector<std::string> trace;
    std::vector<std::string> log;
    bool operator==(const Outcome&) const = default;
};

// Whole-file reads on 2, 3 and 8 threads, their ranges read at once and cut anywhere in the lines, store
// the records and make the sink calls and log lines of one thread: the width scan and the readers of both
// kinds of file, with a header, line ends of both kinds, empty lines, short and long fixed-width lines, a
// last line without a line end, fewer records counted than the file holds, and a read error part way.
TEST(LineBlockReaderTest, ThreadedReadsAtAnyBlockSizeMatchOneThread) {
    testing::ScratchFiles files;
    std::string delimited = "\xEF\xBB\xBFID,NAME,NOTE\r\n";
    std::string fixed = "\xEF\xBB\xBF";
    const char* names[] = {"SMITH", "Smyth", "", "JONES", "BROWNING"};
    for (int i = 0; i < 300; ++i) {
        const std::string name = names[i % 5];
        const std::string note =
            i % 37 == 0 ? std::string(260, 'n') : std::string(static_cast<std::size_t>(i % 9), 'x');
        const char* end = i % 3 == 0 ? "\r\n" : "\n";
        delimited += i % 41 == 0 ? std::string(end) : std::to_string(i) + "," + name + "," + note + end;
        fixed += i % 29 == 0 ? std::string(end)
                             : (std::to_string(1000 + i) + name + "          ").substr(0, 14) + note + end;
    }
    delimited += "last,ONE";
    fixed += "1300LAST";
    const struct {
        const char* what;
        int kind; // 0 the width scan, 1 delimited, 2 fixed width
        std::uint32_t records;
        std::size_t failAt;
    } cases[] = {{"scan", 0, 0, 0},
                 {"scan, read error", 0, 0, 2000},
                 {"delimited", 1, 301, 0},
                 {"delimited, counted fewer", 1, 200, 0},
                 {"delimited, read error", 1, 301, 2500},
                 {"fixed width", 2, 301, 0},
                 {"fixed width, counted fewer", 2, 7, 0},
                 {"fixed width, read error", 2, 301, 3000}};
    for (const auto& c : cases) {
        for (const std::size_t size : {std::size_t{16}, std::size_t{100}, std::size_t{777}}) {
            std::vector<Outcome> outcomes;
            // the last pass on a pool of the caller's, its blocks prepared before it
            for (const char* threads : {"1", "2", "3", "8", "3"}) {
                const Threads count(threads);
                const BlockSize blocks(size);
                std::optional<WorkerPool> given;
                if (outcomes.size() == 4) {
                    input::DropKeptLineBlocks();
                    input::PrepareLineBlocks(given.emplace(3));
                }
                WorkerPool* const pool = given ? &*given : nullptr;
                ResetSettingsForTesting();
                EngineSettings& s = Settings();
                s.numLinkFields = 3;
                const int seq[] = {1, 2, 3};
                const int pos[] = {1, 5, 15};
                const int len[] = {4, 10, 8};
                for (int k = 0; k < 3; ++k) {
                    s.fields[k].seqNum = s.fields[k].seqNum0 = seq[k];
                    s.fields[k].pos = pos[k];
                    s.fields[k].len = len[k];
                }
                s.fields[1].phoneticType = c.kind == 2 ? 0 : kPhoneticSoundex;
                Log().ReopenForTesting(files.Path("log.txt"));
                const std::string path = files.Write("data.txt", c.kind == 2 ? fixed : delimited);
                veltro::text::SetReadFailureForTesting(c.failAt > 0 ? path : "", c.failAt);
                testing::RecordingSink sink;
                Outcome out;
                if (c.kind == 0) {
                    out.result = ScanFieldLengths1(path, s.fields, 2, ',', Sink(&sink), pool);
                    for (int k = 0; k < 3; ++k) {
                        out.records.push_back(std::to_string(s.fields[k].len) + "/" +
                                              std::to_string(s.fields[k].cellLen));
                    }
                } else {
                    RecordStore store(c.records, 3, s.fields, StoreSide::File1);
                    out.result = c.kind == 1
                                     ? ReadDelimitedFile(path, s.fields, 2, ',', store, Sink(&sink), pool)
                                     : ReadFixedWidthFile1(path, store, Sink(&sink), pool);
                    out.records = testing::DumpRecords(store);
                }
                out.trace = sink.Trace();
                out.log = files.LogLines();
                outcomes.push_back(out);
            }
            for (std::size_t i = 1; i < outcomes.size(); ++i) {
                EXPECT_TRUE(outcomes[0] == outcomes[i]) << c.what << ", block " << size << ", pass " << i;
            }
            EXPECT_FALSE(outcomes[0].trace.empty()) << c.what;
        }
    }
}

} // namespace
} // namespace corvane
