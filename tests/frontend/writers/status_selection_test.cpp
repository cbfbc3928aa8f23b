/*
 * Checks the export helpers that select review pairs by status, that pick, cut and replace fields
 * of record lines, and that merge fixed-width files when the output cannot be written. The
 * selection tests set switches in the global gOptions, build a review in memory and compare the
 * parallel lists taken from it. Options outlive the test that set them, so a test that depends on
 * one sets it before the call.
 */
#include "frontend/writers/status_selection.h"

#include "frontend/core/options.h"
#include "frontend/writers/fixed_width_writer.h"
#include "frontend/writers/merged_writer.h"
#include "tests/frontend/writers/support/fixture_review.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace veltro::exports {
namespace {

using test_support::FixtureReview;

// Pairs with linkage IDs 1.. and the given statuses; record numbers 10 + i (File 1) and 20 + i (File 2).
FixtureReview WithStatuses(const std::vector<std::int16_t>& statuses) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < statuses.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        // Values on a line run linkage ID, set ID, record number, name, class, score, which is not
        // the order of the column names. The File 1 line leaves class and score empty.
        lines.push_back(id + "\t0\t" + std::to_string(11 + i) + "\tx\t\t");
        lines.push_back(id + "\t0\t" + std::to_string(21 + i) + "\ty\tK" + id + "\t" +
                        std::to_string(50 - i));
    }
    return FixtureReview({"Score", "Class", "Link ID", "Set ID", "Record #", "Name"}, statuses, lines);
}

// As the cases of the first test show, t lets status 1 through, f status 2 and u status 3.
void SetStatuses(int t, int f, int u) {
    gOptions.tMatch(static_cast<std::int16_t>(t));
    gOptions.fmatch(static_cast<std::int16_t>(f));
    gOptions.umatch(static_cast<std::int16_t>(u));
}

TEST(StatusSelection, TakesThePairsOfTheChosenStatusesInReviewOrder) {
    struct Case {
        int t, f, u;
        std::vector<std::int16_t> statuses;
        std::vector<std::string> linkageIds;
    } cases[] = {
        {1, 0, 1, {1, 2, 3, 1}, {"1", "3", "4"}},
        {0, 1, 1, {1, 2, 3, 1}, {"2", "3"}},
        {0, 0, 0, {1, 2, 3, 1}, {}},
        {1, 1, 1, {1, 7, 3, 2}, {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SetStatuses(c.t, c.f, c.u);
        const FixtureReview review = WithStatuses(c.statuses);
        EXPECT_EQ(getSelectSize(review), static_cast<std::int32_t>(c.linkageIds.size()));
        const SelectedPairs s = getSubset(review);
        ASSERT_EQ(s.count(), static_cast<std::int32_t>(c.linkageIds.size()));
        for (size_t k = 0; k < c.linkageIds.size(); ++k) {
            EXPECT_EQ(s.linkageIDText[k], c.linkageIds[k]);
            // Linkage IDs count from 1 and pairs from 0: ID 4 is pair 3, with record numbers 14
            // and 24, class K4 and score 47.
            const int pair = std::stoi(c.linkageIds[k]) - 1;
            EXPECT_EQ(s.statusText[k], std::to_string(c.statuses[static_cast<size_t>(pair)]));
            EXPECT_EQ(s.recordNo1[k], 11 + pair);
            EXPECT_EQ(s.recordNo2[k], 21 + pair);
            EXPECT_EQ(s.classText[k], "K" + c.linkageIds[k]);
            EXPECT_EQ(s.scoreText[k], std::to_string(50 - pair));
        }
        EXPECT_EQ(s.sortedRecordNo1.back(), 0) << "the spare entry ends the sorted lists";
        EXPECT_EQ(s.scoreText.back(), "");
    }
}

TEST(StatusSelection, SortsTheRecordNumbersWithSharedRecordsSideBySide) {
    SetStatuses(1, 1, 1);
    // Record 9 of File 1 is in pairs 1 and 3. The plain lists stay in review order, while each
    // sorted list is ordered on its own: their first entries, 2 and 1, come from different pairs,
    // so an index into one does not fit the other.
    FixtureReview review(
        {"Score", "Class", "Link ID", "Set ID", "Record #"}, {1, 2, 3},
        {"1\t4\t9\t\t", "1\t4\t3\tA\t5", "2\t5\t2\t\t", "2\t5\t8\tB\t4", "3\t6\t9\t\t", "3\t6\t1\tC\t3"});
    const SelectedPairs s = getdupSubset(review);
    EXPECT_EQ(s.recordNo1, (std::vector<std::int32_t>{9, 2, 9, 0}));
    EXPECT_EQ(s.sortedRecordNo1, (std::vector<std::int32_t>{2, 9, 9, 0}));
    EXPECT_EQ(s.sortedRecordNo2, (std::vector<std::int32_t>{1, 3, 8, 0}));
    EXPECT_EQ(s.setIDText1, (std::vector<std::string>{"4", "5", "6", ""}));
}

TEST(StatusSelection, GetLineTakesEachChosenFieldByNumber) {
    // 9 is the character code of TAB, which joins the chosen fields; the comma only splits the
    // input. A field the line lacks comes out empty but keeps its separator, so fields 2 and 4 of
    // "a,b" give "b" and a TAB.
    gOptions.delimiter(9);
    struct Case {
        std::string line;
        std::vector<std::int16_t> fields; // the spare entry follows
        std::string expected;
    } cases[] = {
        {"a,b,c,d", {2, 4}, "b\td"},
        {"a,b,c,d", {1}, "a"},
        {"a,b,c,d", {1, 3}, "a\tc"},
        {"a,b,c,d", {4, 1}, "d\ta"}, // selection order, not field order
        {"whole line", {1}, "whole line"},
        {"a,b", {2, 4}, "b\t"},
        {"a,b", {3, 4}, "\t"},
        {"", {1, 2}, "\t"},
    };
    for (Case c : cases) {
        c.fields.push_back(0);
        EXPECT_EQ(getLine(c.line, {}, c.fields, ","), c.expected) << c.line;
    }
}

TEST(StatusSelection, FixedWidthReorderAndSearchRoutines) {
    gOptions.delimiter(9);
    // Starts count from 1: start 5 with length 3 takes EFG. A line that ends inside a field gives
    // what is left of it, and one that ends earlier gives an empty field.
    const std::vector<std::int16_t> starts{1, 5, 0}, lengths{2, 3, 0};
    EXPECT_EQ(getfwline("ABCDEFGH", starts, lengths), "AB\tEFG");
    EXPECT_EQ(getfwline("ABCDEFGH", std::vector<std::int16_t>{5, 0}, std::vector<std::int16_t>{3, 0}), "EFG");
    EXPECT_EQ(getfwline("ABCDEF", starts, lengths), "AB\tEF");
    EXPECT_EQ(getfwline("ABC", starts, lengths), "AB\t");

    // Field numbers count from 0 here, and each entry names the input field for that place: 2, 0,
    // 1 turns x, y, z into z, x, y. The closing 0 is the spare entry, not field 0.
    EXPECT_EQ(reorderFields("x|y|z", std::vector<std::int16_t>{2, 0, 1, 0}, "|"), "z|x|y");
    EXPECT_EQ(reorderFields("x|y", std::vector<std::int16_t>{2, 0, 0}, "|"), "|x");

    const std::vector<std::int32_t> values{3, 5, 5, 9, 0};
    EXPECT_EQ(binarySearch(values, 9), 3);
    EXPECT_EQ(binarySearch(values, 4), -1);
    EXPECT_EQ(binarySearch(values, 10), -1);
    EXPECT_EQ(binarySearch(values, 0), -1) << "the spare entry is never examined";
    // With duplicates either position may come back, so the result cannot be taken as the first
    // match.
    const std::int32_t five = binarySearch(values, 5);
    EXPECT_TRUE(five == 1 || five == 2);
    EXPECT_EQ(binarySearch(std::vector<std::int32_t>{0}, 0), -1);

    // Four fields, one of them empty, give 3, so the result is not the number of fields.
    EXPECT_EQ(getCols("a,b,,c", ","), 3);
}

TEST(StatusSelection, ReplaceFieldKeepsLaterFieldsInPlace) {
    struct Case {
        std::string record;
        int start, length;
        std::string value, expected;
    } cases[] = {
        {"12345678", 3, 4, "ab", "12ab  78"},
        {"12345678", 3, 2, "abcd", "12ab5678"},
        {"12", 5, 2, "ab", "12  ab"},
        {"1234", 3, 4, "abcd", "12abcd"},
    };
    for (Case c : cases) {
        // Edits the record in place, with start counted from 1. The value is padded with spaces or
        // cut to the length so that later columns do not move. A record that ends before start is
        // filled up with spaces first.
        ReplaceField(c.record, c.start, c.length, c.value);
        EXPECT_EQ(c.record, c.expected);
    }
}

TEST(StatusSelection, FirstLineReplacementChangesNoFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("veltro_export_wf_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "one.txt") << "ABCxABCy\r\nsecond\r\n";
    std::ofstream(dir / "two.txt") << "--XY\r\n";
    const std::vector<std::int16_t> starts1{1, 0}, lengths1{3, 0}, starts2{3, 0}, lengths2{2, 0};
    // The first lines give ABC (start 1, length 3) and XY (start 3, length 2). Both ABCs in the
    // first line become XY, and the line end is left off the result.
    EXPECT_EQ(
        wf((dir / "one.txt").string(), (dir / "two.txt").string(), starts1, starts2, lengths1, lengths2),
        "XYxXYy");
    std::ifstream in(dir / "one.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ABCxABCy\r\nsecond\r\n");
    fs::remove_all(dir);
}

TEST(StatusSelection, AFailedWriteKeepsTheOldOutput) {
    namespace fs = std::filesystem;
    SetStatuses(1, 1, 1);
    FixtureReview review({"Score", "Class", "Link ID", "Set ID", "Record #"}, {1},
                         {"1\t0\t1\t\t", "1\t0\t1\tA\t5"});
    const fs::path dir = fs::temp_directory_path() / ("veltro_export_locked_" + std::to_string(::getpid()));
    struct Case {
        const char* what;
        std::string name, reason;
        bool lockFolder;
    } cases[] = {
        // The superuser writes into any folder; a name longer than the file system takes fails for
        // everyone (and there can be no old file of that name).
        {"folder without write access", "out.txt", "Permission denied", true},
        {"a name too long for the file system", std::string(256, 'o'), "File name too long", false},
    };
    for (const Case& c : cases) {
        if (c.lockFolder && ::geteuid() == 0) {
            continue;
        }
        fs::create_directories(dir);
        std::ofstream(dir / "data.txt") << "ABCDEFGH\r\n";
        std::ofstream(dir / c.name) << "old\r\n";
        // The error code overload keeps exists from throwing on the overlong name, for which the
        // stream above created no file.
        std::error_code tooLong;
        const bool hasOld = fs::exists(dir / c.name, tooLong);
        if (c.lockFolder) {
            // Without write access no entry can be created, renamed or removed in the folder,
            // while data.txt can still be read.
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        }
        FixedWidthRequest q;
        static_cast<SelectedPairs&>(q) = getSubset(review);
        q.file1Path = q.file2Path = (dir / "data.txt").string();
        q.outputPath = (dir / c.name).string();
        q.exportMode = 3;
        const ExportOutcome outcome = mergeFWfile(q);
        // Must come before remove_all, which needs write access to empty the folder.
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(outcome.result, ExportOutcome::Result::Failed) << c.what;
        EXPECT_EQ(outcome.message, q.outputPath + " cannot be written: " + c.reason + ".") << c.what;
        if (hasOld) {
            std::ifstream in(dir / c.name);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old\r\n") << c.what;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), hasOld ? 2 : 1)
            << "no temporary file stays";
        fs::remove_all(dir);
    }

    // An output named by a named pipe is not replaced by a file, and the message says what it is.
    fs::create_directories(dir);
    std::ofstream(dir / "data.txt") << "ABCDEFGH\r\n";
    // No process reads this pipe, so a blocking open for writing would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    FixedWidthRequest q;
    static_cast<SelectedPairs&>(q) = getSubset(review);
    q.file1Path = q.file2Path = (dir / "data.txt").string();
    q.outputPath = (dir / "pipe.txt").string();
    q.exportMode = 3;
    const ExportOutcome outcome = mergeFWfile(q);
    EXPECT_EQ(outcome.message, q.outputPath + " cannot be written: it is a named pipe, not a regular file.");
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2);
    fs::remove_all(dir);
}

} // namespace
} // namespace veltro::exports
