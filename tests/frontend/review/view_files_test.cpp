// View files: written and read back to the same bytes, older and damaged files, failed writes, and two
// views combined into a double review.
#include "review_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

namespace veltro::review_test {
namespace {

// Saves reviews as view files and opens them again, comparing the files byte by byte and the state
// field by field. The fixture owns a temporary folder and one review, which tests fill from
// made-up pairs. A saved file is opened in another ReviewState, so a field lost on the way is not
// hidden by what the first one still holds, and saving that state must give the same file. Other
// tests change the saved bytes or the state first, to check the outcome, message and remaining
// state when a view is refused.
class ViewFiles : public ::testing::Test {
protected:
    // A review of `n` pairs with a sorted data column, a hidden and a formatted column and mixed statuses.
    void LoadMarked(int n) {
        std::vector<ReportPair> pairs = NumberedPairs(n);
        for (int i = 0; i < n; ++i) {
            // Steps of 7 through the alphabet give a, h, o, v, c, j, q for seven pairs, so the
            // values do not start out in order.
            pairs[static_cast<size_t>(i)].cells2 = {std::string(1, static_cast<char>('a' + (i * 7) % 26))};
        }
        LoadFromPairs(review_, folder_, pairs);
        // A failed ASSERT ends only this helper; the calling test would go on with a review half
        // set up.
        ASSERT_TRUE(review_.sortColumn(6));
        review_.colHide[3] = true;
        review_.colFormat[5] = 2;
        review_.colWidth[5] = 1245;
        for (int i = 0; i < n; i += 3) {
            // Rows 0, 3, 6 and so on get a status, 1 on even rows and 2 on odd ones: of seven
            // rows, 0 and 6 get 1 and row 3 gets 2. It is set after the sort, so it goes by the
            // sorted position.
            review_.pairStatus[static_cast<size_t>(i)] = static_cast<std::int16_t>(1 + i % 2);
        }
    }
    std::string SaveAndRead(ReviewState& review, const std::string& name) {
        EXPECT_TRUE(review.saveView(folder_.Path(name)).ok);
        return folder_.Read(name);
    }

    TempProgramFolder folder_;
    ReviewState review_;
};

TEST_F(ViewFiles, WritesTheWholeFormat) {
    LoadFromPairs(review_, folder_, NumberedPairs(2));
    // Nine lines come first, among them the settings file, the pairs on the page, the columns, the
    // report columns and the first and last linkage ID. A number has a blank after it and, unless
    // negative, one before it; names and True or False have none. Each pair takes two lines that
    // start with the linkage ID padded to ten characters, which is how another test reads the ID
    // back.
    std::string expected = " 0 \n" + folder_.Path("run.cfg") +
                           "\n 0 \n 2 \n 2 \n 6 \n 6 \n 1 \n 2 \n"
                           "Score\nClass\nLinkage ID\nSet ID\nRecord #\nname\n"
                           "-1 \n 0 \n-1 \n-1 \n-1 \n-1 \n-1 \n"
                           " 300 \n 960 \n 960 \n 960 \n 960 \n 960 \n 960 \n"
                           "False\nFalse\nFalse\nFalse\nFalse\nFalse\n"
                           "Score\nClass\nLinkage ID\nSet ID\nRecord #\nname\n"
                           " 0 \n 0 \n 0 \n 0 \n 0 \n 0 \n"
                           " 0 \n 1 \n 2 \n 3 \n 4 \n 5 \n"
                           " 0 \n 1 \n 2 \n 3 \n 4 \n 5 \n"
                           " 0 \n 1 \n 2 \n 3 \n 4 \n 5 \n"
                           "Score\nClass\nLinkage ID\nSet ID\nRecord #\nname\n"
                           "         1\t     0\t       1\ta0\t\t\n"
                           "         1\t     0\t       1\tb0\t     5\t  10.0\n"
                           "         2\t     0\t       2\ta1\t\t\n"
                           "         2\t     0\t       2\tb1\t     5\t  10.0\n"
                           " 3 \n 3 \n";
    // The text above uses bare line feeds to stay readable; the file itself ends its lines in CR
    // LF.
    expected = std::regex_replace(expected, std::regex("\n"), "\r\n");
    EXPECT_EQ(SaveAndRead(review_, "whole.view"), expected);
}

TEST_F(ViewFiles, SavedViewOpensAndSavesToTheSameBytes) {
    LoadMarked(7);
    const std::string first = SaveAndRead(review_, "a.view");
    // The first line is five bytes with its CR LF, so 20 bytes reach 15 characters into the path.
    EXPECT_EQ(first.substr(0, 20), " 0 \r\n" + folder_.Path("run.cfg").substr(0, 15));
    EXPECT_NE(first.find("\r\n-1 \r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\nTrue\r\n"), std::string::npos);

    ReviewState again;
    ASSERT_EQ(again.OpenView(folder_.Path("a.view")), ViewOutcome::Opened);
    EXPECT_TRUE(again.reviewLoaded);
    EXPECT_EQ(again.numPairs, 7);
    EXPECT_EQ(again.pairStatus, review_.pairStatus);
    EXPECT_EQ(again.pairLines, review_.pairLines);
    EXPECT_EQ(again.headerPicture[6], SortPicture::Up);
    EXPECT_EQ(again.colWidth[5], 1245);
    EXPECT_EQ(SaveAndRead(again, "b.view"), first);

    // Numbers without their blanks read the same.
    const std::string bare = std::regex_replace(first, std::regex("\r\n ([0-9]+) \r\n"), "\r\n$1\r\n");
    // Each match takes the CR LF on both sides of a number, so of several number lines in a row
    // only every other one loses its blanks: " 300 " then " 960 " becomes "300" then " 960 ". The
    // file therefore mixes both forms, and saving must bring the blanks back.
    ASSERT_NE(bare, first);
    folder_.Write("bare.view", bare);
    ReviewState third;
    ASSERT_EQ(third.OpenView(folder_.Path("bare.view")), ViewOutcome::Opened);
    EXPECT_EQ(SaveAndRead(third, "c.view"), first);
}

TEST_F(ViewFiles, LargeRangeKeepsItsIdsAndPairCount) {
    FillLargeRange(review_, folder_);
    review_.colSort = {0, 0, -1, -1, -1, -1, -1, 0};
    const std::string first = SaveAndRead(review_, "big.view");
    ReviewState again;
    ASSERT_EQ(again.OpenView(folder_.Path("big.view")), ViewOutcome::Opened);
    // The count does not fit in 16 bits: cut to that size, 300000 would come back as 37856.
    EXPECT_EQ(again.numPairs, 300000);
    EXPECT_EQ(again.lastPage, 9);
    EXPECT_EQ(SaveAndRead(again, "big2.view"), first);
}

TEST_F(ViewFiles, DamagedAndOlderFiles) {
    LoadMarked(4);
    const std::string good = SaveAndRead(review_, "a.view");
    ReviewState other;
    // The file ends in short lines such as " 3 " with CR LF, five bytes each, so 12 bytes take the
    // last two lines and the line end before them. The header stays whole.
    folder_.Write("short.view", good.substr(0, good.size() - 12));
    RecordingDialogs dialogs;
    dialogs.Expect();
    EXPECT_EQ(other.OpenView(folder_.Path("short.view")), ViewOutcome::WrongView);
    EXPECT_EQ(dialogs.calls.at(0).text.toStdString(), "You have opened the wrong view!");
    EXPECT_FALSE(other.reviewLoaded);
    folder_.Write("stub.view", " 0 \r\nx.cfg\r\n 1 \r\n");
    // A file that stops within its header, or is not there, gives Failed, unlike the one cut near
    // its end, which gives WrongView.
    EXPECT_EQ(other.OpenView(folder_.Path("stub.view")), ViewOutcome::Failed);
    EXPECT_EQ(other.OpenView(folder_.Path("none.view")), ViewOutcome::Failed);

    // The older layout has no paging fields: lines 3, 4 and 5 of the current one go.
    size_t at = 0;
    for (int line = 0; line < 2; ++line) {
        at = good.find("\r\n", at) + 2;
    }
    // `at` stands after the first two lines and `end` two lines further on, so just two lines are
    // cut and the next one moves up to third place.
    size_t end = at;
    for (int line = 0; line < 2; ++line) {
        end = good.find("\r\n", end) + 2;
    }
    std::string old = good.substr(0, at) + good.substr(end);
    // ... and line 5 (numDisplayed) stays as line 3.
    folder_.Write("old.view", old);
    ASSERT_EQ(other.OpenView(folder_.Path("old.view")), ViewOutcome::Opened);
    // With the paging lines gone, the reader itself has to come to page 0 with all four pairs on
    // it.
    EXPECT_EQ(other.curPage, 0);
    EXPECT_EQ(other.numPagePairs, 4);
    EXPECT_EQ(other.firstID, 1);
    EXPECT_EQ(other.lastID, 4);
    EXPECT_EQ(other.pairLines, review_.pairLines);
}

// A header's counts are checked against the lines its file can hold before anything is sized by them, and
// a range of IDs is worked out in 64 bits: a short file claiming millions of pairs is refused at once.
TEST_F(ViewFiles, CountsTheFileCannotHoldAreRefusedBeforeAnythingIsSized) {
    LoadMarked(4);
    const std::string good = SaveAndRead(review_, "good.view");
    // `good` with header line `index` (0-based) replaced.
    const auto with = [&](std::vector<std::pair<int, std::string>> lines) {
        std::vector<std::string> all;
        for (size_t at = 0, end = 0; (end = good.find("\r\n", at)) != std::string::npos; at = end + 2) {
            all.push_back(good.substr(at, end - at));
        }
        for (const auto& [index, text] : lines) {
            all[static_cast<size_t>(index)] = text;
        }
        std::string bytes;
        for (const std::string& line : all) {
            bytes += line + "\r\n";
        }
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<std::pair<int, std::string>> lines;
    } cases[] = {
        {"3,000,000 pairs", {{8, " 3000000 "}}},
        {"IDs -5 to 2147483647", {{7, "-5 "}, {8, " 2147483647 "}}},
        {"IDs -2147483648 to 2147483647", {{7, "-2147483648 "}, {8, " 2147483647 "}}},
        {"a page of 2,000,000,000 pairs", {{3, " 2000000000 "}}},
        {"30,000 columns", {{5, " 30000 "}}},
        {"30,000 report columns", {{6, " 30000 "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.Write("bad.view", with(c.lines));
        RecordingDialogs dialogs;
        dialogs.Expect();
        ReviewState other;
        EXPECT_EQ(other.OpenView(folder_.Path("bad.view")), ViewOutcome::WrongView);
        EXPECT_EQ(dialogs.calls.at(0).text.toStdString(), "You have opened the wrong view!");
        // The bounds are one above the four pairs and six columns of the good file, so lists left
        // empty or sized for that file pass, but none sized by the false counts.
        EXPECT_LE(other.pairStatus.size(), 5u);
        EXPECT_LE(other.rptColName.size(), 7u);
        EXPECT_LE(other.colName.size(), 7u);
        EXPECT_FALSE(other.reviewLoaded);
        // As the second view of a double review.
        ReviewState both;
        // The first view is good and may have left its columns behind, but the combined review
        // must not count as loaded.
        EXPECT_EQ(both.open2views(folder_.Path("good.view"), folder_.Path("bad.view")), ViewOutcome::Failed);
        EXPECT_LE(both.rptColName.size(), 7u);
        EXPECT_FALSE(both.reviewLoaded);
    }
}

TEST_F(ViewFiles, FailedWriteKeepsTheOldFileAndSaysWhy) {
    LoadMarked(2);
    // A folder that is not empty stands at the view's path, so the view can neither be written
    // into it nor renamed over it.
    std::filesystem::create_directories(folder_.Path("taken.view/inner"));
    RecordingDialogs dialogs;
    dialogs.Expect();
    const SaveOutcome out = review_.saveView(folder_.Path("taken.view"));
    EXPECT_FALSE(out.ok);
    // Searching back from position 0 tests that the message starts this way; the reason after the
    // colon is left open.
    EXPECT_EQ(out.message.rfind("The view " + folder_.Path("taken.view") + " could not be saved: ", 0), 0u);
    EXPECT_EQ(dialogs.calls.at(0).text.toStdString(), out.message);
    EXPECT_TRUE(std::filesystem::is_directory(folder_.Path("taken.view/inner")));
    dialogs.Expect();
    EXPECT_FALSE(review_.saveView(folder_.Path("no/such/folder.view")).ok);
    // A named pipe is never replaced by the view, and the message says what it is.
    ASSERT_EQ(::mkfifo(folder_.Path("pipe.view").c_str(), 0600), 0);
    dialogs.Expect();
    // Opening a named pipe for writing normally waits until someone reads from it, so a save that
    // simply opened the path could hang here.
    EXPECT_EQ(review_.saveView(folder_.Path("pipe.view")).message,
              "The view " + folder_.Path("pipe.view") +
                  " could not be saved: it is a named pipe, not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(folder_.Path("pipe.view")));
}

TEST_F(ViewFiles, TwoViewsCombineByLinkageId) {
    LoadMarked(6);
    // Entries 0 to 5 belong to the six pairs; the seventh has no pair.
    review_.pairStatus = {1, 2, 3, 1, 2, 0, 0};
    ASSERT_TRUE(review_.saveView(folder_.Path("v1.view")).ok);
    ASSERT_TRUE(review_.sortColumn(1)); // view 2 in another order
    std::vector<int> ids;
    for (int k = 0; k < 6; ++k) {
        ids.push_back(std::stoi(review_.pairLines[2 * static_cast<size_t>(k)].substr(0, 10)));
    }
    // View 2 marks each pair by its linkage ID: 1 true for odd IDs, 2 for even ones.
    for (size_t k = 0; k < 6; ++k) {
        review_.pairStatus[k] = static_cast<std::int16_t>(ids[k] % 2 ? 1 : 2);
    }
    ASSERT_TRUE(review_.saveView(folder_.Path("v2.view")).ok);
    ReviewState view1;
    ASSERT_EQ(view1.OpenView(folder_.Path("v1.view")), ViewOutcome::Opened);

    ReviewState both;
    ASSERT_EQ(both.open2views(folder_.Path("v1.view"), folder_.Path("v2.view")), ViewOutcome::Opened);
    // The combined review keeps the order of view 1, whatever order view 2 was saved in.
    EXPECT_EQ(both.pairLines, view1.pairLines);
    for (size_t k = 0; k < 6; ++k) {
        const int id = std::stoi(both.pairLines[2 * k].substr(0, 10));
        std::string label;
        std::int16_t status = 0;
        // View 2's status is worked out from the ID and not from row k, so combining the views row
        // by row would give wrong labels. Where the two statuses make no label, the pair must have
        // an empty one and status 0.
        if (ReviewState::DoubleReviewLabel(view1.pairStatus[k], static_cast<std::int16_t>(id % 2 ? 1 : 2),
                                           label, status)) {
            EXPECT_EQ(both.pairStatus2[k], label) << k;
            EXPECT_EQ(both.pairStatus[k], status) << k;
        } else {
            EXPECT_EQ(both.pairStatus2[k], "");
            EXPECT_EQ(both.pairStatus[k], 0);
        }
    }
    EXPECT_EQ(both.doubleReview, 1);
    EXPECT_EQ(both.headerText[0], "View 1   |   View 2");
    EXPECT_EQ(both.statusColWidth, 1600);
    EXPECT_TRUE(both.reviewLoaded);

    // Saved and reopened, the labels come back and save to the same bytes.
    const std::string saved = SaveAndRead(both, "double.view");
    ReviewState reopened;
    ASSERT_EQ(reopened.OpenView(folder_.Path("double.view")), ViewOutcome::Opened);
    EXPECT_EQ(reopened.pairStatus2, both.pairStatus2);
    EXPECT_EQ(SaveAndRead(reopened, "double2.view"), saved);

    RecordingDialogs dialogs;
    dialogs.Expect();
    // The first file is now a double view, which cannot be combined again. The refusal also
    // unloads the review that `both` held until then.
    EXPECT_EQ(both.open2views(folder_.Path("double.view"), folder_.Path("v2.view")), ViewOutcome::Refused);
    EXPECT_EQ(dialogs.calls.at(0).text.toStdString(), folder_.Path("double.view") + " is not a single view!");
    EXPECT_FALSE(both.reviewLoaded);
}

TEST_F(ViewFiles, ViewsOfOtherRangesOrColumnsAreRefused) {
    LoadMarked(3);
    ASSERT_TRUE(review_.saveView(folder_.Path("v1.view")).ok);
    ReviewState other = review_;
    // IDs 2 to 4 are still three pairs, as 1 to 3 are, so the views differ in their range and not
    // in their number of pairs.
    other.firstID = 2;
    other.lastID = 4;
    ASSERT_TRUE(other.saveView(folder_.Path("range.view")).ok);
    other = review_;
    // The last header name goes with the column, so that count and names agree in the file. The
    // range is that of view 1 again, which leaves the columns as the only difference.
    other.numCols = 5;
    other.headerText.pop_back();
    ASSERT_TRUE(other.saveView(folder_.Path("cols.view")).ok);

    RecordingDialogs dialogs;
    // Both refusals below show a message, so two are announced; they are recorded in the order of
    // the calls.
    dialogs.Expect();
    dialogs.Expect();
    ReviewState both;
    EXPECT_EQ(both.open2views(folder_.Path("v1.view"), folder_.Path("range.view")), ViewOutcome::Refused);
    EXPECT_EQ(both.open2views(folder_.Path("v1.view"), folder_.Path("cols.view")), ViewOutcome::Refused);
    EXPECT_EQ(dialogs.calls.at(0).text.toStdString(),
              "The two views do not have the same range of linkage ID.");
    EXPECT_EQ(dialogs.calls.at(1).text.toStdString(), "The two views do not have the same columns.");
}

TEST_F(ViewFiles, StoppedOpeningLeavesNoReviewToSave) {
    LoadMarked(2);
    EXPECT_TRUE(review_.reviewLoaded);
    RecordingDialogs dialogs;
    dialogs.Expect();
    // The review loaded before has two pairs and the refused report one, so the zero counts below
    // can come from neither.
    EXPECT_FALSE(
        review_.startReportOpening(folder_.Write("r.txt", ReportText("/x.CFG", {"n"}, NumberedPairs(1)))));
    EXPECT_FALSE(review_.reviewLoaded);
    // Neither the review before nor the counts of the report refused stay.
    EXPECT_EQ(review_.numCols, 0);
    EXPECT_EQ(review_.numPairs, 0);
}

} // namespace
} // namespace veltro::review_test
