// Every case folder under tests/fixtures/export holds a review, its data files, the settings of the case
// (case.ini) and the expected files: the writer runs on copies in a scratch folder, and every expected file
// must match byte for byte; outputs without an expected file must not exist, and inputs must be unchanged.
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/writers/dedup_files.h"
#include "frontend/writers/fixed_width_writer.h"
#include "frontend/writers/merged_writer.h"
#include "frontend/writers/review_results.h"
#include "frontend/writers/status_selection.h"
#include "tests/frontend/writers/support/fixture_review.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace veltro::exports {
namespace {

namespace fs = std::filesystem;
using test_support::FixtureReview;

const fs::path kCases = fs::path(VELTRO_FIXTURES_DIR) / "export";

// Binary mode keeps line ends as they are, which a byte-for-byte comparison needs. A file that
// cannot be opened reads as empty.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits each line at its first '=', so a value may itself contain one: "message=a=b" gives the
// key message and the value "a=b". Lines without '=' and lines starting with '#' are skipped,
// blanks are kept, and the last of several equal keys wins.
std::map<std::string, std::string> ReadCase(const fs::path& path) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line[0] != '#') {
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return keys;
}

// A comma-separated list of numbers, with the spare entry the writers expect.
std::vector<std::int16_t> Numbers(const std::string& text) {
    // "1,3" becomes {1, 3, 0}, and an empty text {0}. An empty entry between two commas makes stoi
    // throw.
    std::vector<std::int16_t> list;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        list.push_back(static_cast<std::int16_t>(std::stoi(part)));
    }
    list.push_back(0);
    return list;
}

// Names are separated by '|', which leaves commas free for use inside a name; the list ends with a
// spare empty entry, as the number lists end with a 0.
std::vector<std::string> Names(const std::string& text) {
    std::vector<std::string> list;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, '|');) {
        list.push_back(part);
    }
    list.emplace_back();
    return list;
}

class GoldenExport : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The process number and the case name keep test processes running side by side out of
        // each other's folders. Removing the folder first clears what an interrupted run with the
        // same number may have left.
        scratch_ =
            fs::temp_directory_path() / ("veltro_export_" + std::to_string(::getpid()) + "_" + GetParam());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // The fallback serves only for an absent key; a key written with nothing after '=' gives an
    // empty string.
    std::string Get(const std::string& key, const std::string& fallback = "") const {
        const auto it = keys_.find(key);
        return it == keys_.end() ? fallback : it->second;
    }
    // The fallback passes through text as well, so both sources share one conversion. A key that
    // is present but empty makes stoi throw.
    std::int16_t Int(const std::string& key, int fallback) const {
        return static_cast<std::int16_t>(std::stoi(Get(key, std::to_string(fallback))));
    }
    // An unset file name has to stay empty: joined to scratch_ it would become the path of the
    // folder itself.
    std::string In(const std::string& key) const {
        return Get(key).empty() ? "" : (scratch_ / Get(key)).string();
    }

    // Builds the request for the writer that the case names and returns its outcome. Settings the
    // writers read from the global options must already be in place.
    ExportOutcome Run(FixtureReview& review) {
        const std::string writer = Get("writer");
        if (writer == "mergeFile" || writer == "mergeFileold" || writer == "mergedupFile") {
            MergeRequest q;
            // Fills only the base part of the request with the review's selected pairs; paths and
            // field lists are set one by one below.
            static_cast<SelectedPairs&>(q) =
                writer == "mergedupFile" ? getdupSubset(review) : getSubset(review);
            q.dataFile1 = In("file1");
            // For mergedupFile both records of a pair come from the same file, so File 1's path,
            // selection and lengths are used for the second side too. The case then needs no file2
            // or fieldSel2 keys.
            q.dataFile2 = In(writer == "mergedupFile" ? "file1" : "file2");
            q.exportFile = In("output");
            // The case gives a delimiter as a character code, which allows for characters that are
            // hard to write in the file; 44 is the comma.
            q.delimiter1 = std::string(1, static_cast<char>(Int("delimiter1", 44)));
            q.delimiter2 = std::string(1, static_cast<char>(Int("delimiter2", 44)));
            q.columnNames = Names(Get("columnNames"));
            q.exportOrder = Numbers(Get("exportOrder"));
            q.fieldSel1 = Numbers(Get("fieldSel1"));
            q.fieldLen1 = Numbers(Get("fieldLen1"));
            q.fieldSel2 = Numbers(Get(writer == "mergedupFile" ? "fieldSel1" : "fieldSel2"));
            q.fieldLen2 = Numbers(Get(writer == "mergedupFile" ? "fieldLen1" : "fieldLen2"));
            q.layoutMode = Int("layoutMode", 0);
            return writer == "mergeFile"      ? mergeFile(q)
                   : writer == "mergeFileold" ? mergeFileold(q)
                                              : mergedupFile(q);
        }
        if (writer == "mergeFWfile") {
            FixedWidthRequest q;
            static_cast<SelectedPairs&>(q) = getSubset(review);
            q.file1Path = In("file1");
            q.file2Path = In("file2");
            q.outputPath = In("output");
            q.fieldStarts1 = Numbers(Get("fieldStarts1"));
            q.fieldLengths1 = Numbers(Get("fieldLengths1"));
            q.fieldStarts2 = Numbers(Get("fieldStarts2"));
            q.fieldLengths2 = Numbers(Get("fieldLengths2"));
            q.exportMode = Int("exportMode", 1);
            return mergeFWfile(q);
        }
        if (writer == "dupFinal") {
            return dupFinal(review, In("output"), In("output2"));
        }
        if (writer == "tabardFinal") {
            return tabardFinal(review, In("output"));
        }
        if (writer == "nonmatch") {
            return nonmatch(review, In("file2"), In("output"));
        }
        // A misspelt writer name fails the case here, before its empty outcome is compared.
        ADD_FAILURE() << "unknown writer " << writer;
        return {};
    }

    fs::path scratch_;
    std::map<std::string, std::string> keys_;
};

TEST_P(GoldenExport, WritesTheExpectedFiles) {
    const fs::path dir = kCases / GetParam();
    keys_ = ReadCase(dir / "case.ini");
    // The writer sees copies only, so the fixtures stay as they are. case.ini is left out because
    // it is the test's own and no input.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename() != "case.ini") {
            fs::copy_file(entry.path(), scratch_ / entry.path().filename());
        }
    }
    // Files in "before" go in last and replace copies of the same name, so a case can start with
    // an output that already exists.
    if (fs::exists(dir / "before")) {
        fs::copy(dir / "before", scratch_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // These objects are global and shared by the cases of one process. Every option is set again
    // here, with a default where the case is silent, so that no case depends on the one before it.
    gOptions.tMatch(Int("tMatch", 1));
    gOptions.fmatch(Int("fmatch", 1));
    gOptions.umatch(Int("umatch", 1));
    gOptions.delimiter(Int("delimiter", 9));
    gOptions.sortfile1(Int("sortfile1", 0));
    gMatchSetting = std::make_shared<MatchSetting>();
    gMatchSetting->startrow(Int("startrow", 1));
    gMatchSetting->startrow0(Int("startrow0", 1));

    FixtureReview review = FixtureReview::FromText(ReadBytes(dir / "review.txt"));
    if (Get("uncertainOnly") == "1") {
        review.ShowUncertainOnly();
    }
    const ExportOutcome outcome = Run(review);

    // Messages may hold full paths, and the scratch folder differs between runs; the case writes
    // {dir} for it. The 5 is the length of that mark.
    std::string message = Get("message");
    for (size_t at = message.find("{dir}"); at != std::string::npos; at = message.find("{dir}")) {
        message.replace(at, 5, scratch_.string());
    }
    EXPECT_EQ(outcome.message, message);
    // A case without the key expects a written file; a word other than "written" or "nothing"
    // counts as a failure.
    const std::string result = Get("outcome", "written");
    EXPECT_EQ(outcome.result, result == "written"   ? ExportOutcome::Result::Written
                              : result == "nothing" ? ExportOutcome::Result::NothingToWrite
                                                    : ExportOutcome::Result::Failed);

    const fs::path expected = dir / "expected";
    for (const std::string key : {"output", "output2"}) {
        // Applies to an output with neither an expected file nor an input of the same name. One
        // placed by "before" is not exempt: if nothing is expected, the writer has to have removed
        // it.
        if (!Get(key).empty() && !fs::exists(expected / Get(key)) && !fs::exists(dir / Get(key))) {
            EXPECT_FALSE(fs::exists(scratch_ / Get(key))) << Get(key) << " should not be written";
        }
    }
    // A case that expects no output has no expected folder (git keeps no empty folder).
    for (const auto& entry :
         fs::exists(expected) ? fs::directory_iterator(expected) : fs::directory_iterator()) {
        const std::string name = entry.path().filename().string();
        // A writer changes the review in memory, not review.txt, so for that name the object's own
        // text is compared.
        const std::string actual = name == "review.txt" ? review.ToText() : ReadBytes(scratch_ / name);
        EXPECT_EQ(actual, ReadBytes(entry.path())) << name;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        const fs::path name = entry.path().filename();
        // An input that also has an expected file is one the case lets the writer change, and the
        // loop above has checked it.
        if (entry.is_regular_file() && name != "case.ini" && !fs::exists(expected / name)) {
            EXPECT_EQ(ReadBytes(scratch_ / name), ReadBytes(entry.path())) << name << " changed";
        }
    }
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(scratch_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(fs::exists(dir / name) || fs::exists(expected / name) ||
                    fs::exists(dir / "before" / name))
            << name << " left over";
    }
}

// The list comes from the disk, so a new folder with a case.ini becomes a test without a change
// here. Sorting is needed because directory_iterator promises no order.
std::vector<std::string> Cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kCases)) {
        if (fs::exists(entry.path() / "case.ini")) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The folder's name becomes the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GoldenExport, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

} // namespace
} // namespace veltro::exports
