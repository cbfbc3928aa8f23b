// Reading 1,000,000 registry-like records from a delimited and a fixed-width file, and building block indexes
// over 1,000,000 keys. The data files are generated (seeded) into a temporary folder on first use.
#include "engine/input/delimited_reader.h"
#include "engine/input/fixed_width_reader.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/store/record_store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace corvane;

// The reads fetch record kRecords - 1 afterwards, so the generated files must hold at least this
// many records.
constexpr std::uint32_t kRecords = 1'000'000;

// One column of the generated files: its width in the fixed-width file and how its values are made.
struct GeneratedColumn {
    int width;
    int role;
    int dateFormat;
};

// id, last, first, middle, birth date (MMDDYYYY), SSN, sex, zip, city, race, address.
const GeneratedColumn kColumns[] = {{10, 0, 0},
                                    {20, kRoleLastName, 0},
                                    {15, kRoleFirstName, 0},
                                    {15, kRoleMiddleName, 0},
                                    {8, kRoleBirthDate, 1},
                                    {9, kRoleSsn, 0},
                                    {1, 0, 0},
                                    {5, 0, 0},
                                    {20, 0, 0},
                                    {2, 0, 0},
                                    {30, 0, 0}};
// Derived from the table, so the loops follow a new column, but RecordValues and the CSV header
// list the columns by hand and must keep the same order.
constexpr int kNumColumns = sizeof(kColumns) / sizeof(kColumns[0]);

// Needs at least one syllable, because the first letter is made upper-case without a check for an
// empty string.
std::string Name(std::mt19937& rng, int syllables) {
    static const char* const kParts[] = {"son", "ar", "mi", "ll", "er", "jo", "ne", "s",  "ch", "ri",
                                         "st",  "an", "ka", "wi", "th", "ro", "be", "rt", "ga", "le",
                                         "na",  "ov", "ic", "ez", "do", "ha", "mo", "ty", "pe", "qu"};
    std::string s;
    for (int i = 0; i < syllables; ++i) {
        s += kParts[rng() % 30];
    }
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Returns one value for each entry of kColumns, in that order. The values contain no comma, so the
// CSV lines need no quoting, and about a third of the middle names are empty, which exercises
// blank fields.
std::vector<std::string> RecordValues(std::mt19937& rng, std::uint32_t i) {
    char date[16];
    auto draw = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    // Days stop at 28, so the date exists in whichever month is drawn; the years run from 1920 to
    // 2009.
    std::snprintf(date, sizeof date, "%02u%02u%04u", 1 + draw(12), 1 + draw(28), 1920 + draw(90));
    char ssn[16];
    // Padding to nine digits keeps leading zeros: 1234567 becomes 001234567.
    std::snprintf(ssn, sizeof ssn, "%09u", static_cast<unsigned>(rng() % 1'000'000'000));
    char zip[8];
    std::snprintf(zip, sizeof zip, "%05u", 10000 + static_cast<unsigned>(rng() % 9000));
    return {std::to_string(100000 + i),
            Name(rng, 2 + static_cast<int>(rng() % 3)),
            Name(rng, 1 + static_cast<int>(rng() % 3)),
            rng() % 3 == 0 ? "" : Name(rng, 1),
            date,
            ssn,
            rng() % 2 ? "M" : "F",
            zip,
            Name(rng, 3),
            std::to_string(1 + rng() % 16),
            std::to_string(1 + rng() % 9999) + " " + Name(rng, 2) + " St"};
}

struct DataFiles {
    std::string dir;
    std::string delimited;
    std::string fixedWidth;
};

// The static is initialised once by the lambda, so several benchmarks share one set of files and
// the generation cost falls outside their timed loops.
const DataFiles& Files() {
    static const DataFiles files = [] {
        DataFiles f;
        f.dir = (std::filesystem::temp_directory_path() / "veltro_store_bench").string();
        std::filesystem::create_directories(f.dir);
        f.delimited = f.dir + "/registry.csv";
        f.fixedWidth = f.dir + "/registry.txt";
        // Done before the early return, so the log goes to this folder even when the data files
        // are already there.
        Log().ReopenForTesting(f.dir + "/log.txt");
        // Files are reused because they exist, whatever they hold, so after a change to kColumns
        // or RecordValues the old ones must be deleted for it to take effect.
        if (std::filesystem::exists(f.delimited) && std::filesystem::exists(f.fixedWidth)) {
            return f;
        }
        std::mt19937 rng(42);
        std::ofstream csv(f.delimited, std::ios::binary);
        std::ofstream fixed(f.fixedWidth, std::ios::binary);
        csv << "id,last,first,middle,dob,ssn,sex,zip,city,race,address\n";
        for (std::uint32_t i = 0; i < kRecords; ++i) {
            const auto values = RecordValues(rng, i);
            std::string line;
            std::string padded;
            for (int c = 0; c < kNumColumns; ++c) {
                line += (c ? "," : "") + values[static_cast<size_t>(c)];
                // The fixed-width cell is cut to its column width and then padded with blanks, so
                // race 7 becomes a 7 and one blank. The widths add up to 135, the length of each
                // line before its line feed; one cell of another size would shift the columns
                // after it.
                std::string cell =
                    values[static_cast<size_t>(c)].substr(0, static_cast<size_t>(kColumns[c].width));
                cell.resize(static_cast<size_t>(kColumns[c].width), ' ');
                padded += cell;
            }
            csv << line << "\r\n";
            fixed << padded << "\n";
        }
        return f;
    }();
    return files;
}

// Soundex of the last name and NYSIIS of the first name (blocking only), the ten other columns as linking
// fields, the id as an identification field.
void DescribeRegistry() {
    // Clears what an earlier benchmark left in the global settings before the layout is described
    // again.
    ResetSettingsForTesting();
    EngineSettings& s = Settings();
    s.numBlockingOnlyFields = 2;
    s.numLinkFields = kNumColumns - 1;
    s.numIdFields = 1;
    const int phonetic[2] = {kPhoneticSoundex, kPhoneticNysiis};
    for (int k = 0; k < 2; ++k) {
        s.fields[k].blocking = 1;
        s.fields[k].phoneticType = phonetic[k];
        // The two blocking fields read columns 2 and 3, the last and first name, which the linking
        // fields read as well.
        s.fields[k].seqNum = 2 + k;
    }
    int pos = 1;
    for (int c = 0; c < kNumColumns; ++c) {
        // Column 0, the id, goes to the last slot, 2 + 11 - 1 = 12. Columns 1 to 10 go to slots 2
        // to 11, behind the two blocking fields, so the array runs blocking, linking,
        // identification.
        FieldDesc& d = s.fields[c == 0 ? 2 + kNumColumns - 1 : 1 + c];
        d.seqNum = c + 1;
        // Positions count from 1 and grow by the column widths: id at 1, last name at 11, first
        // name at 31, middle name at 46.
        d.pos = pos;
        d.len = kColumns[c].width;
        d.role = kColumns[c].role;
        d.dateFormat = kColumns[c].dateFormat;
        pos += kColumns[c].width;
    }
    // Has to follow the loop, which sets the positions copied here: the last name's 11 and the
    // first name's 31.
    s.fields[0].pos = s.fields[2].pos;
    s.fields[1].pos = s.fields[3].pos;
}

// The stores need the total over the three groups, here 2 + 10 + 1 = 13.
std::uint32_t NumFields() {
    const EngineSettings& s = Settings();
    return static_cast<std::uint32_t>(s.numBlockingOnlyFields + s.numLinkFields + s.numIdFields);
}

void BM_DelimitedScan(benchmark::State& state) {
    const DataFiles& f = Files();
    DescribeRegistry();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScanFieldLengths1(f.delimited, Settings().fields, 2, ',', Sink()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_DelimitedRead(benchmark::State& state) {
    const DataFiles& f = Files();
    DescribeRegistry();
    // Scanned once outside the timed loop to get the row count for the store, so the loop measures
    // building and filling the store without the first pass over the file.
    const auto rows = ScanFieldLengths1(f.delimited, Settings().fields, 2, ',', Sink());
    for (auto _ : state) {
        RecordStore store(static_cast<std::uint32_t>(rows), NumFields(), Settings().fields, StoreSide::File1);
        ReadDelimitedFile(f.delimited, Settings().fields, 2, ',', store, Sink());
        // Looking at the last record keeps the store's contents in use, so the work of filling it
        // cannot be dropped.
        benchmark::DoNotOptimize(store.FieldValue(kRecords - 1, 0).data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_FixedWidthRead(benchmark::State& state) {
    const DataFiles& f = Files();
    DescribeRegistry();
    for (auto _ : state) {
        // Counting the lines is inside the timed loop, so this figure covers both passes over the
        // file; the delimited read leaves its first pass out.
        const auto rows = CountLines(f.fixedWidth, Sink());
        RecordStore store(static_cast<std::uint32_t>(rows), NumFields(), Settings().fields, StoreSide::File1);
        ReadFixedWidthFile1(f.fixedWidth, store, Sink());
        benchmark::DoNotOptimize(store.FieldValue(kRecords - 1, 0).data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

// Passed to BM_BlockIndex as its first argument, where the switch selects the key pattern.
enum KeyOrder { kRandom, kAscending, kDescending, kSoundexLike };

// Resident memory now and its peak since the last reset, in bytes (Linux).
std::int64_t ProcStatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            // The kernel gives the value in kB. For a line with 2048 kB, stoll skips the blanks,
            // stops before the unit and yields 2048, which makes 2,097,152 bytes.
            return std::stoll(line.substr(std::strlen(key))) * 1024;
        }
    }
    return 0;
}

void ResetPeakMemory() {
    // Writing 5 sets the peak (VmHWM) back to the present resident size. The temporary stream
    // closes at the end of the statement, so the write has happened when the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Block index of one field of (range 1) records of 160 bytes whose keys (8 characters) come in the given
// order. Counts the bytes a record that the index keeps and the peak above the store while it is built.
void BM_BlockIndex(benchmark::State& state) {
    const auto records = static_cast<std::uint32_t>(state.range(1));
    Files(); // the log goes to the bench folder
    ResetSettingsForTesting();
    FieldDesc fields[kMaxFields];
    fields[0].len = 8;
    fields[0].blocking = 1;
    fields[1].len = 150; // the rest of a registry record, so that keys lie as far apart as in a real store
    RecordStore store(records, 2, fields, StoreSide::File1);
    std::mt19937 rng(7);
    char key[16];
    for (std::uint32_t i = 0; i < records; ++i) {
        switch (state.range(0)) {
        case kRandom:
            // Drawn from 100 million keys, so among a million records ties are few.
            std::snprintf(key, sizeof key, "%08u", static_cast<unsigned>(rng() % 100'000'000));
            break;
        case kAscending:
            std::snprintf(key, sizeof key, "%08u", i);
            break;
        case kDescending:
            // Runs from records down to 1, the reverse of sorted input.
            std::snprintf(key, sizeof key, "%08u", records - i);
            break;
        default: // a few thousand codes with many ties, as a Soundex field has
            // 26 letters times 300 numbers allow at most 7,800 keys, so a million records put on
            // average 128 or more in a block.
            std::snprintf(key, sizeof key, "%c%03u", 'A' + static_cast<int>(rng() % 26),
                          static_cast<unsigned>(rng() % 300));
            break;
        }
        store.StoreFieldValue(i, 0, key);
    }
    // Taken once the store is filled, so that the store's own memory can be subtracted from the
    // peak.
    const std::int64_t before = ProcStatusBytes("VmRSS:");
    ResetPeakMemory();
    // Runs after the peak is reset but before the timed loop: its memory counts towards the peak,
    // its time does not.
    store.InitSortIndexes();
    for (auto _ : state) {
        store.BuildBlockIndex(0);
        benchmark::DoNotOptimize(store.BlockCount(0));
    }
    const double perRecord = 1.0 / records;
    state.counters["blocks"] = store.BlockCount(0);
    // Computed, not measured: four bytes a record and four a block. With 1,000,000 records and
    // 7,800 blocks that is 4.0312 bytes a record.
    state.counters["kept_B_per_rec"] = (4.0 * records + 4.0 * store.BlockCount(0)) * perRecord;
    // The peak covers all iterations, since it is reset only once before them.
    state.counters["peak_B_per_rec"] = static_cast<double>(ProcStatusBytes("VmHWM:") - before) * perRecord;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * records);
}

BENCHMARK(BM_DelimitedScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DelimitedRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FixedWidthRead)->Unit(benchmark::kMillisecond)->Iterations(3);
// The arguments follow ArgNames: range(0) is the key order and range(1) the record count. The runs
// with five million records show how time and memory grow with size.
BENCHMARK(BM_BlockIndex)
    ->ArgNames({"order", "records"})
    ->Args({kRandom, kRecords})
    ->Args({kAscending, kRecords})
    ->Args({kDescending, kRecords})
    ->Args({kSoundexLike, kRecords})
    ->Args({kRandom, 5 * kRecords})
    ->Args({kSoundexLike, 5 * kRecords})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
