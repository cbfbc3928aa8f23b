/*
 * Runs the data generator into a temporary folder, reads the written files back with small parsers
 * of its own, and checks them against each other, the returned counts and the sample folder. A
 * command line goes through Parse and Run, and Lines, Rows and ReadPairs then load the output. The
 * expected true pairs are worked out anew from the key field of the records, independently of the
 * pairs file. The option tests at the end call ParseOptions alone and touch no files.
 */
#include "bench/tools/data_generator.h"
#include "bench/tools/datagen_options.h"
#include "bench/tools/record_format.h"
#include "platform/text/line_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace veltro::datagen;
using Pair = std::pair<uint32_t, uint32_t>;

// Quotes have no meaning here: a field that held the delimiter would be cut in two and fail the
// field count in Rows.
std::vector<std::string> Split(const std::string& line, char delimiter) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, delimiter)) {
        parts.push_back(part);
    }
    // getline yields nothing after a final delimiter, so "a,b," would give two fields; the empty
    // one added here makes it three. An empty line has no fields at all.
    if (!line.empty() && line.back() == delimiter) {
        parts.emplace_back();
    }
    return parts;
}

// Takes the padding off a fixed-width field, whichever side it is on; a field of blanks alone
// becomes empty.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A file that cannot be opened reads as an empty string, so two missing files would compare equal;
// the seed test therefore checks for emptiness first.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const fs::path& path) {
    std::vector<std::string> lines;
    // A failed read is recorded but does not end the test, so the caller goes on with whatever
    // lines were read.
    EXPECT_EQ(veltro::text::ReadAllLines(path.string(), lines), veltro::text::WholeRead::Whole) << path;
    return lines;
}

// Rows of a delimited file, split into fields.
std::vector<std::vector<std::string>> Rows(const fs::path& path, char delimiter, bool header) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines(path)) {
        rows.push_back(Split(line, delimiter));
        // Runs before the header is dropped, so the header line must have the full number of
        // fields too.
        EXPECT_EQ(rows.back().size(), kFields.size()) << line;
    }
    if (header && !rows.empty()) {
        rows.erase(rows.begin());
    }
    return rows;
}

// The tests compare these numbers with indexes into the result of Rows, so they count records from
// 0 and leave the header out.
std::set<Pair> ReadPairs(const fs::path& path, const std::string& header) {
    const auto lines = Lines(path);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), header);
    std::set<Pair> pairs;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto parts = Split(lines[i], ',');
        pairs.emplace(std::stoul(parts.at(0)), std::stoul(parts.at(1)));
    }
    // The set swallows a repeated pair, which then shows as fewer pairs than lines after the
    // header.
    EXPECT_EQ(pairs.size(), lines.size() - 1) << "a pair is listed twice";
    return pairs;
}

// The last field identifies the person: records with the same value there belong together, within
// one file or across two.
constexpr size_t kKey = kFields.size() - 1;

// Each test has a folder of its own, so the tests can use the same file names, such as f1.csv,
// without meeting each other's output.
class DatagenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "veltro_datagen_XXXXXX").string();
        // mkdtemp writes the name it chose over the XXXXXX in this very buffer, so `pattern` holds
        // the real folder afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    Options Parse(const std::string& commandLine) {
        std::vector<std::string> args;
        std::istringstream in(commandLine);
        for (std::string arg; in >> arg;) {
            // A word with a dot, no slash and no leading digit is taken for a file name: "f1.csv"
            // moves into the test's folder, while "0.4" stays a number and a full path stays as
            // given. Words are split at blanks, so no argument can contain one.
            args.push_back(arg.find('/') == std::string::npos && arg.find('.') != std::string::npos &&
                                   !std::isdigit(static_cast<unsigned char>(arg[0]))
                               ? Path(arg)
                               : arg);
        }
        std::string error;
        auto options = ParseOptions(args, error);
        EXPECT_TRUE(options.has_value()) << commandLine << ": " << error;
        return options.value_or(Options{});
    }

    GenerationResult Run(const std::string& commandLine) { return Run(Parse(commandLine), commandLine); }

    // Needs no fixture folder, as the options already carry their paths. Any command but link and
    // dedup goes to WriteNameTables, which gets no `result` to fill, so its counts mean nothing
    // there. `what` only labels a failure.
    static GenerationResult Run(const Options& o, const std::string& what) {
        GenerationResult result;
        std::string error;
        const bool ok = o.command == Command::Link    ? GenerateLink(o, result, error)
                        : o.command == Command::Dedup ? GenerateDedup(o, result, error)
                                                      : WriteNameTables(o.outDir, error);
        EXPECT_TRUE(ok) << what << ": " << error;
        return result;
    }

    fs::path dir_;
};

// Command lines below name files with a dot in them; Parse puts them into the test's folder.
TEST_F(DatagenTest, SameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    struct Case {
        std::string commandLine; // with SEED and a file-name tag X
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"link --seed SEED --records 1500 --records2 1200 --header --file1 X1.csv --file2 X2.csv --pairs "
         "Xp.txt",
         {"X1.csv", "X2.csv", "Xp.txt"}},
        {"link --seed SEED --records 1500 --fixed --crlf --file1 X1.dat --file2 X2.dat --layout Xl.txt",
         {"X1.dat", "X2.dat", "Xl.txt"}},
        {"dedup --seed SEED --records 2000 --delimiter tab --file Xd.txt --pairs Xdp.txt",
         {"Xd.txt", "Xdp.txt"}},
    };
    // The blank in the second pattern limits the match to an X that begins a word, so " X1.csv"
    // becomes " a1.csv".
    auto fill = [](std::string s, const std::string& seed, const std::string& tag) {
        s = std::regex_replace(s, std::regex("SEED"), seed);
        return std::regex_replace(s, std::regex(" X"), " " + tag);
    };
    for (const Case& c : cases) {
        // Tags a and b share a seed and must agree; c has another seed and must differ. The tags
        // keep the three sets of files side by side in one folder.
        Run(fill(c.commandLine, "7", "a"));
        Run(fill(c.commandLine, "7", "b"));
        Run(fill(c.commandLine, "8", "c"));
        for (const std::string& file : c.files) {
            auto made = [&](char tag) {
                std::string name = file;
                // The first letter of the listed name is the X that `fill` replaced in the command
                // line.
                name[0] = tag;
                return Bytes(dir_ / name);
            };
            const std::string a = made('a');
            EXPECT_FALSE(a.empty()) << file;
            EXPECT_EQ(a, made('b')) << c.commandLine << ": " << file;
            if (file != "Xl.txt") { // the layout does not depend on the seed
                EXPECT_NE(a, made('c')) << c.commandLine << ": " << file;
            }
        }
    }
}

TEST_F(DatagenTest, FixedWidthFileAndLayoutAgreeWithTheDelimitedFile) {
    // The same seed and record count are used for the delimited and the fixed-width run, so record
    // r must carry the same values in both and can be compared field by field.
    Run("link --seed 3 --records 2000 --delimiter | --header --file1 f1.csv --file2 f2.csv");
    Run("link --seed 3 --records 2000 --fixed --file1 f1.dat --file2 f2.dat --layout layout.txt");
    Run("dedup --seed 3 --records 2000 --file d.csv");
    Run("dedup --seed 3 --records 2000 --fixed --file d.dat");

    // The layout: one line "name,start,length" a field, CR LF ends, fields side by side from position 1.
    const std::string layout = Bytes(dir_ / "layout.txt");
    const auto layoutLines = Lines(dir_ / "layout.txt");
    ASSERT_EQ(layoutLines.size(), kFields.size());
    EXPECT_EQ(std::count(layout.begin(), layout.end(), '\n'), static_cast<long>(kFields.size()));
    // Deletes each stretch that ends in CR LF; a line ending in a bare LF, or an unfinished last
    // line, would be left over.
    EXPECT_EQ(std::regex_replace(layout, std::regex("[^\n]*\r\n"), ""), "") << "every line ends with CR LF";
    std::vector<std::pair<size_t, size_t>> columns;
    size_t nextStart = 1;
    for (size_t k = 0; k < layoutLines.size(); ++k) {
        const auto parts = Split(layoutLines[k], ',');
        ASSERT_EQ(parts.size(), 3u) << layoutLines[k];
        const size_t start = std::stoul(parts[1]), length = std::stoul(parts[2]);
        // Fields may neither overlap nor leave a gap: lengths 5 and 10 would require the starts 1,
        // 6 and 16. After the loop nextStart - 1 is the width of a whole record.
        EXPECT_EQ(start, nextStart) << layoutLines[k];
        nextStart = start + length;
        // Layout positions count from 1, substr from 0.
        columns.emplace_back(start - 1, length);
    }
    const auto header = Lines(dir_ / "f1.csv").front();
    std::string names;
    for (const auto& line : layoutLines) {
        // Joined with the delimiter that the delimited file was written with, so that the result
        // can be compared with its header line as it stands.
        names += (names.empty() ? "" : "|") + line.substr(0, line.find(','));
    }
    EXPECT_EQ(header, names) << "header line and layout name the same fields";

    const std::vector<std::tuple<std::string, std::string, char, bool>> files = {
        {"f1.csv", "f1.dat", '|', true}, {"f2.csv", "f2.dat", '|', true}, {"d.csv", "d.dat", ',', false}};
    for (const auto& [delimited, fixed, delimiter, hasHeader] : files) {
        const auto rows = Rows(dir_ / delimited, delimiter, hasHeader);
        const auto lines = Lines(dir_ / fixed);
        ASSERT_EQ(rows.size(), lines.size()) << fixed;
        for (size_t r = 0; r < rows.size(); ++r) {
            // Must stop the test on failure: the columns are cut out by position below, and substr
            // throws when a start lies beyond the end of a short line.
            ASSERT_EQ(lines[r].size(), nextStart - 1) << fixed << " line " << r;
            for (size_t k = 0; k < kFields.size(); ++k) {
                ASSERT_EQ(Trim(lines[r].substr(columns[k].first, columns[k].second)), rows[r][k])
                    << fixed << " record " << r << " field " << kFields[k].name;
            }
        }
    }
}

TEST_F(DatagenTest, LinkTruePairsAreExactlyTheRecordPairsOfOnePerson) {
    const GenerationResult result = Run("link --seed 11 --records 2000 --records2 1500 --overlap 0.4 --file1 "
                                        "f1.csv --file2 f2.csv --pairs p.txt");
    const auto file1 = Rows(dir_ / "f1.csv", ',', false);
    const auto file2 = Rows(dir_ / "f2.csv", ',', false);
    ASSERT_EQ(file1.size(), 2000u);
    ASSERT_EQ(file2.size(), 1500u);
    EXPECT_EQ(result.records, 3500u);

    std::map<std::string, uint32_t> file1ByKey;
    for (uint32_t i = 0; i < file1.size(); ++i) {
        // emplace reports false for a key already present. Without unique keys in file 1 the map
        // would keep one row per person and the expected pairs would be incomplete.
        EXPECT_TRUE(file1ByKey.emplace(file1[i][kKey], i).second) << "file 1 holds each person once";
    }
    std::set<Pair> expected;
    for (uint32_t j = 0; j < file2.size(); ++j) {
        if (auto it = file1ByKey.find(file2[j][kKey]); it != file1ByKey.end()) {
            // The row of file 1 comes first, in the order of the columns of the pairs file.
            expected.emplace(it->second, j);
        }
    }
    EXPECT_EQ(ReadPairs(dir_ / "p.txt", "file1,file2"), expected);
    // The overlap is a share of file 2: 0.4 of its 1500 records is 600. Taken of file 1 it would
    // be 800.
    EXPECT_EQ(expected.size(), 600u);
    EXPECT_EQ(result.truePairs, 600u);
}

TEST_F(DatagenTest, DedupTruePairsAreExactlyTheRecordPairsOfOnePerson) {
    const GenerationResult result =
        Run("dedup --seed 5 --records 2500 --dup-share 0.2 --header --file d.csv --pairs p.txt");
    const auto rows = Rows(dir_ / "d.csv", ',', true);
    ASSERT_EQ(rows.size(), 2500u);

    std::map<std::string, std::vector<uint32_t>> byKey;
    for (uint32_t r = 0; r < rows.size(); ++r) {
        byKey[rows[r][kKey]].push_back(r);
    }
    // A share of 0.2 of 2500 records is 500 repeats, which leaves 2000 different persons.
    EXPECT_EQ(byKey.size(), 2000u) << "500 of the records repeat a person";
    std::set<Pair> expected;
    size_t largest = 0;
    for (const auto& [key, records] : byKey) {
        largest = std::max(largest, records.size());
        // Every two records of a person form a pair: records 4, 9 and 20 give (4,9), (4,20) and
        // (9,20). Rows were added in ascending order, so the smaller number stands first, as the
        // pairs file must have it.
        for (size_t a = 0; a < records.size(); ++a) {
            for (size_t b = a + 1; b < records.size(); ++b) {
                expected.emplace(records[a], records[b]);
            }
        }
    }
    // With groups of two alone, a generator that paired repeats just with the first record would
    // pass unnoticed.
    EXPECT_GE(largest, 3u) << "some persons have more than two records";
    EXPECT_EQ(ReadPairs(dir_ / "p.txt", "record1,record2"), expected);
    EXPECT_EQ(result.truePairs, expected.size());
}

TEST_F(DatagenTest, SecondRecordsCarryChangesOnlyWhenAsked) {
    // Returns the share of true pairs whose two records differ in some field besides the ID. With
    // overlap 1 and file 2 as large as file 1 by default, all 3000 persons are in both files,
    // hence the fixed divisor.
    auto changedShare = [&](const std::string& scale) {
        Run("link --seed 9 --records 3000 --overlap 1 --changes " + scale +
            " --file1 f1.csv --file2 f2.csv --pairs p.txt");
        const auto file1 = Rows(dir_ / "f1.csv", ',', false);
        const auto file2 = Rows(dir_ / "f2.csv", ',', false);
        size_t changed = 0;
        for (const auto& [i, j] : ReadPairs(dir_ / "p.txt", "file1,file2")) {
            auto a = file1[i], b = file2[j];
            a[0] = b[0] = ""; // record IDs always differ
            changed += a != b;
        }
        return static_cast<double>(changed) / 3000.0;
    };
    // An exact comparison is sound here, since 0 / 3000 is exactly 0; a single changed record
    // would already fail.
    EXPECT_EQ(changedShare("0"), 0.0);
    const double usual = changedShare("1");
    // The bounds are wide, between 1500 and 2850 changed records of 3000, so they pin down the
    // rough rate and not the exact draw.
    EXPECT_GT(usual, 0.5);
    EXPECT_LT(usual, 0.95);
    EXPECT_GT(changedShare("3"), usual);
}

TEST_F(DatagenTest, WritesNothingWhenAnOutputCannotBeCreated) {
    // An older output that must survive: file 1 could be created, but file 2 lies in a folder that
    // does not exist, and the failure of one has to leave the other untouched.
    std::ofstream(dir_ / "f1.csv") << "old\n";
    const Options o = Parse("link --records 1000 --file1 f1.csv --file2 " + Path("missing/f2.csv"));
    GenerationResult result;
    std::string error;
    EXPECT_FALSE(GenerateLink(o, result, error));
    EXPECT_NE(error.find("missing/f2.csv"), std::string::npos) << error;
    EXPECT_EQ(Bytes(dir_ / "f1.csv"), "old\n");
    // The old f1.csv is the one entry allowed; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary left";
}

TEST_F(DatagenTest, NameTablesHaveTheTableFormats) {
    std::string error;
    ASSERT_TRUE(WriteNameTables(dir_.string(), error)) << error;
    const std::regex frequencyLine("[A-Z]+,[0-9]+\\.[0-9]{3}");
    // A semicolon follows each nickname, the last one included, and a name must have at least one.
    const std::regex nicknameLine("[A-Z]+,([A-Z]+;)+");
    for (const char* name :
         {"1990CensusSurname.txt", "1990Census1stname.txt", "LastNDI.txt", "FirstNDI.txt"}) {
        const auto lines = Lines(dir_ / name);
        EXPECT_GT(lines.size(), 300u) << name;
        std::set<std::string> names;
        double total = 0;
        for (const std::string& line : lines) {
            ASSERT_TRUE(std::regex_match(line, frequencyLine)) << name << ": " << line;
            // insert reports false for a name already seen, so each name may be listed once in a
            // table.
            EXPECT_TRUE(names.insert(line.substr(0, line.find(','))).second) << name << ": " << line;
            total += std::stod(line.substr(line.find(',') + 1));
        }
        // The listed names are half of all surnames and nine in ten first names; the rest are rare.
        const double listed = std::string(name).find("1st") != std::string::npos ||
                                      std::string(name).find("First") != std::string::npos
                                  ? 90.0
                                  : 50.0;
        // The figures are percentages rounded to three decimals, so each line can be off by up to
        // 0.0005; the tolerance leaves room for the sum of these.
        EXPECT_NEAR(total, listed, 0.5) << name;
    }
    const auto nicknames = Lines(dir_ / "nicknamesMap.txt");
    for (const std::string& line : nicknames) {
        EXPECT_TRUE(std::regex_match(line, nicknameLine)) << line;
    }
    EXPECT_EQ(nicknames.front(), "ROBERT,BOB;ROB;BOBBY;ROBBIE;BERT;");
}

// The sample folder's README gives the commands that made its files; they must still make them.
TEST_F(DatagenTest, SampleFilesAreWhatTheReadmeCommandsWrite) {
    const fs::path sample = VELTRO_SAMPLE_DIR;
    // Joins a command continued with a backslash into one line, dropping the indent of the next;
    // the blank before the backslash still separates the words.
    const std::string readme = std::regex_replace(Bytes(sample / "README.md"), std::regex("\\\\\n\\s*"), "");
    std::istringstream lines(readme);
    int commands = 0;
    // The folders have to exist before the commands run, as the generator fails when an output's
    // folder is missing.
    fs::create_directories(dir_ / "Data");
    fs::create_directories(dir_ / "Names");
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        // Lines that do not begin with the program's name are prose or markup and are passed over;
        // an empty line gives no word and is passed over as well.
        if (!(words >> word) || word != "veltro_datagen") {
            continue;
        }
        std::vector<std::string> args;
        while (words >> word) {
            // Drops the seven characters of "sample/", so "sample/Data/x.csv" is written to
            // Data/x.csv in the test's folder and the real sample stays untouched.
            args.push_back(word.rfind("sample/", 0) == 0 ? (dir_ / word.substr(7)).string() : word);
        }
        std::string error;
        const auto options = ParseOptions(args, error);
        ASSERT_TRUE(options.has_value()) << line << ": " << error;
        Run(*options, line);
        ++commands;
    }
    // Catches a README whose commands are no longer recognised. The number has to follow when a
    // command is added or removed.
    EXPECT_EQ(commands, 5);
    for (const char* folder : {"Data", "Names"}) {
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(sample / folder)) {
            const fs::path made = dir_ / folder / entry.path().filename();
            // Compared inside EXPECT_TRUE so that a mismatch does not print two whole files.
            EXPECT_TRUE(Bytes(entry.path()) == Bytes(made))
                << entry.path() << " is not what the README makes";
            ++files;
        }
        // The loop starts from the sample's files; equal counts cover the other direction, a file
        // that the commands make but the sample lacks.
        EXPECT_EQ(files, static_cast<size_t>(std::distance(fs::directory_iterator(dir_ / folder), {})))
            << folder;
    }
}

TEST(DatagenOptions, RefusesBadArgumentsNamingThem) {
    // Each bad command line stands with the word its error must name. Records 10 and 30 with
    // overlap 0.5 ask for 15 shared persons, more than file 1 holds.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frob --records 10", "frob"},
        {"link --records 0 --file1 a", "--records"},
        {"link --records 50000001 --file1 a", "--records"},
        {"link --records 12x --file1 a", "--records"},
        {"link --records 10 --file1 a --seed", "--seed"},
        {"link --records 10 --file1 a --seed -1", "--seed"},
        {"link --records 10 --file1 a --overlap 1.5", "--overlap"},
        {"link --records 10 --records2 30 --overlap 0.5 --file1 a", "--overlap"},
        {"link --records 10 --file1 a --delimiter A", "--delimiter"},
        {"link --records 10 --file1 a --delimiter -", "--delimiter"},
        {"link --records 10 --file1 a --delimiter ,,", "--delimiter"},
        {"link --records 10 --file1 a --fixed --header", "--header"},
        {"link --records 10 --file1 a --layout l", "--layout"},
        {"link --records 10", "--file1"},
        {"dedup --records 10", "--file"},
        {"dedup --records 10 --file a --dup-share 0.95", "--dup-share"},
        {"names", "--out"},
        {"link --records 10 --file1 a --bogus 1", "--bogus"},
    };
    for (const auto& [commandLine, named] : cases) {
        std::vector<std::string> args;
        std::istringstream in(commandLine);
        for (std::string arg; in >> arg;) {
            args.push_back(arg);
        }
        std::string error;
        EXPECT_FALSE(ParseOptions(args, error).has_value()) << commandLine;
        EXPECT_NE(error.find(named), std::string::npos) << commandLine << ": " << error;
    }

    std::string error;
    // The seed is the largest unsigned 64-bit number, which has to arrive without loss, and "tab"
    // is a word that stands for the character.
    const auto o = ParseOptions(
        {"link", "--records", "1000", "--file1", "a", "--delimiter", "tab", "--seed", "18446744073709551615"},
        error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->records2, 1000u) << "file 2 as large as file 1 by default";
    EXPECT_EQ(o->format.delimiter, '\t');
    EXPECT_EQ(o->seed, UINT64_MAX);
    // No arguments at all is a request for help, not an error.
    EXPECT_EQ(ParseOptions({}, error)->command, Command::Help);
}

} // namespace
