// The readers of files read whole that are no data files, each given a file no real one resembles: 64 MiB
// of line ends (LF, and CR LF) and 64 MiB of short "a=b" lines (LF, and CR LF), within the byte bound of such
// files, a file at both bounds (a million lines of 64 bytes: the most a reader takes), and a nickname table
// of 200 MiB of one line repeated. One case a process (bench/whole_file_bench.sh), so that the counter
// "peak_MiB", the process's peak resident memory after the read, is that case's own; "kept" is what the
// reader took (lines, items, keys or entries).
#include "engine/input/name_tables.h"
#include "frontend/core/config_file.h"
#include "frontend/core/history.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/import/record_layout_file.h"
#include "frontend/review/field_list.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

enum Reader { kConfiguration, kOptions, kHistory, kLayout, kFieldList, kNicknames };
enum Content { kLineEndsLf, kLineEndsCrLf, kShortLinesLf, kShortLinesCrLf, kAtTheBounds, kRepeatedNickname };

constexpr std::uint64_t kTextFile = std::uint64_t{64} << 20;
constexpr std::uint64_t kNameTable = std::uint64_t{200} << 20;

fs::path Folder() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "veltro_whole_file_bench";
    fs::create_directories(folder);
    return folder;
}

// The file of `content`, made once: `unit` repeated up to `bytes`, written a megabyte at a time so that the
// writing adds nothing to the peak of the read.
std::string File(Content content) {
    static const char* const kNames[] = {"line_ends_lf", "line_ends_crlf", "short_lf",
                                         "short_crlf",   "at_the_bounds",  "nicknames"};
    static const std::string kUnits[] = {"\n",
                                         "\r\n",
                                         "a=b\n",
                                         "a=b\r\n",
                                         "a=" + std::string(61, 'b') + "\n",
                                         "ROBERT,BOB;ROB;ROBBIE;ROBIN;BERT;\n"};
    const std::uint64_t bytes = content == kRepeatedNickname ? kNameTable : kTextFile;
    const fs::path path = Folder() / kNames[content];
    std::error_code ec;
    if (fs::file_size(path, ec) == bytes) {
        return path.string();
    }
    const std::string unit = kUnits[content];
    std::string block;
    while (block.size() + unit.size() <= (1u << 20)) {
        block += unit;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::uint64_t left = bytes;
    while (left > 0) {
        const std::uint64_t n = std::min<std::uint64_t>(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    return path.string();
}

// Reads `path` with the reader and says how much it took.
double Read(Reader reader, const std::string& path) {
    switch (reader) {
    case kConfiguration: {
        veltro::MatchSetting s;
        const veltro::ConfigReadResult r = veltro::ReadConfigFile(path, s);
        return r.status == veltro::ConfigReadResult::Status::Read ? 1 : 0;
    }
    case kOptions:
        veltro::gOptions = veltro::Goptions();
        veltro::ReadOptionsFile(path);
        return veltro::gOptions.delimiter();
    case kHistory:
        return static_cast<double>(veltro::GetHistoryEntry(1, path).size());
    case kLayout:
        return static_cast<double>(veltro::RecordLayoutFile::Read(path).items.size());
    case kFieldList: {
        veltro::MatchSetting s;
        s.datatype(2);
        s.recLayout(path);
        veltro::FieldList list(veltro::FieldListOptions::LinkageFile1(), s);
        list.read();
        return static_cast<double>(list.layoutLines());
    }
    case kNicknames:
        corvane::LoadNicknames(path, ',');
        return static_cast<double>(corvane::Nicknames().size());
    }
    return 0;
}

double PeakMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

void BM_ReadWhole(benchmark::State& state) {
    const auto reader = static_cast<Reader>(state.range(0));
    const std::string path = File(static_cast<Content>(state.range(1)));
    double kept = 0;
    for (auto _ : state) {
        kept = Read(reader, path);
    }
    state.counters["kept"] = kept;
    state.counters["peak_MiB"] = PeakMiB();
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int reader = kConfiguration; reader <= kFieldList; ++reader) {
        for (int content = kLineEndsLf; content <= kAtTheBounds; ++content) {
            b->Args({reader, content});
        }
    }
    b->Args({kNicknames, kRepeatedNickname});
}
BENCHMARK(BM_ReadWhole)->Apply(Cases)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
