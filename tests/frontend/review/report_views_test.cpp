// The review window opening view files as the main window's commands hand them over: a view, the working
// view and two views as a double review; openings that stop leave the working view alone.
#include "frontend/review/dlg_import.h"
#include "platform/forms/screenshot.h"
#include "platform/text/program_paths.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/frontend/review/review_window_fixture.h"
#include "tests/frontend/review/test_main_window.h"

#include <QDir>
#include <QMainWindow>

#include <filesystem>

namespace veltro {
namespace {

using namespace review_test;
namespace pics = review_pictures;
using forms::vbOK;

// Everything the pair grid shows: texts, widths, the header's and the status column's pictures.
struct GridPicture {
    QStringList texts;
    std::vector<double> widths;
    std::vector<QImage> pictures;
    bool operator==(const GridPicture&) const = default;
};

class ReportViews : public ReviewWindowTest {
protected:
    void SetUp() override {
        ReviewWindowTest::SetUp();
        std::filesystem::create_directories(folder.Path("report"));
    }

    // A review opened from a report, marked 1, 2, 3 by linkage ID, sorted descending by the name column
    // and with the record number column hidden.
    Report& Marked(int n) {
        Report& w = OpenDatabaseReport(folder, NamePairs(n));
        ReviewState& r = TheReview();
        for (int p = 0; p < n; ++p) {
            r.pairStatus[static_cast<size_t>(p)] = static_cast<std::int16_t>(1 + p % 3);
        }
        r.clickedCol = 6;
        w.popmenuSort_Click();
        w.popmenuSort_Click();
        r.clickedCol = 5;
        w.popmenuhideCol_Click();
        w.redraw();
        return w;
    }
    // The window opened as the view commands open it.
    static Report& Open(std::int16_t mode, const std::string& file, const std::string& file2 = {}) {
        gReviewOpenMode = mode;
        gReviewFile = file;
        gReviewFile2 = file2;
        return forms::forms::get<Report>();
    }
    static GridPicture Shown(Report& w) {
        forms::FlexGrid& g = w.MSHFlexGrid1;
        GridPicture out;
        for (int c = 0; c < g.Cols(); ++c) {
            out.widths.push_back(g.ColWidth(c));
            out.pictures.push_back(Picture(g, 0, c));
        }
        for (int row = 0; row < g.Rows(); ++row) {
            for (int c = 0; c < g.Cols(); ++c) {
                out.texts << g.TextMatrix(row, c);
            }
            out.pictures.push_back(Picture(g, row, 0));
        }
        return out;
    }
    std::string Save(Report& w, const std::string& name) {
        EXPECT_TRUE(w.saveView(folder.Path(name)).ok);
        return folder.Read(name);
    }
    static int IdOfRow(const forms::FlexGrid& g, int row) { return g.TextMatrix(row, 3).toInt(); }

    TempProgramFolder folder;
};

TEST_F(ReportViews, ViewAndWorkingViewComeBackAsSaved) {
    Report& w = Marked(9);
    const GridPicture before = Shown(w);
    const std::vector<std::int16_t> statuses = TheReview().pairStatus;
    EXPECT_EQ(w.MSHFlexGrid1.ColWidth(5), 0);
    EXPECT_EQ(Picture(w.MSHFlexGrid1, 0, 6), Named(pics::kSortAsc));
    const std::string saved = Save(w, "a.view");
    ASSERT_TRUE(w.Unload()); // writes the working view
    ASSERT_FALSE(folder.Read("report/workingview.default").empty());

    struct Case {
        std::int16_t mode;
        std::string file;
        QString caption;
    };
    const Case cases[] = {
        {1, folder.Path("a.view"), QString::fromStdString("View=" + folder.Path("a.view"))},
        {2, "ignored", QString::fromStdString("View=" + folder.Path("report/workingview.default"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Report& again = Open(c.mode, c.file);
        ASSERT_TRUE(again.IsLoaded());
        EXPECT_EQ(again.Caption(), c.caption);
        EXPECT_EQ(TheReview().pairStatus, statuses);
        EXPECT_EQ(TheReview().firstID, 1);
        EXPECT_EQ(TheReview().lastID, 9);
        EXPECT_TRUE(Shown(again) == before);
        EXPECT_EQ(again.MSHFlexGrid1.Row(), 1);
        EXPECT_EQ(again.MSHFlexGrid1.Col(), 0);
        EXPECT_EQ(Save(again, "again.view"), saved);
        ASSERT_TRUE(again.Unload());
        settle();
    }
}

TEST_F(ReportViews, LargeRangeOpensOnItsFirstPageAndSavesTheSameBytes) {
    // A view of linkage IDs 300,001 to 600,000, written by the review itself.
    ReviewState& r = TheReview();
    FillLargeRange(r, folder);
    ASSERT_TRUE(r.saveView(folder.Path("big.view")).ok);
    const std::string saved = folder.Read("big.view");
    r = ReviewState{};

    Report& w = Open(1, folder.Path("big.view"));
    ASSERT_TRUE(w.IsLoaded());
    forms::FlexGrid& g = w.MSHFlexGrid1;
    EXPECT_EQ(TheReview().numPairs, 300000);
    EXPECT_EQ(TheReview().lastPage, 9);
    EXPECT_EQ(g.Rows(), 60001);
    EXPECT_EQ(IdOfRow(g, 2), 300001);
    EXPECT_EQ(Picture(g, 4, 0), Named(pics::kTrue));
    EXPECT_EQ(w.MSHFlexGrid2.TextMatrix(0, 25), QStringLiteral("Page"));
    EXPECT_EQ(w.MSHFlexGrid2.TextMatrix(0, 26), QStringLiteral("1"));
    EXPECT_EQ(Save(w, "big2.view"), saved);
}

TEST_F(ReportViews, DoubleReviewShowsTheNineLabelsAndKeepsThemThroughSortsAndViews) {
    // Metrics in which the header and every label fit 1600 twips.
    Report::SetTextMeasure([](const QString& t) { return 60.0 * t.size(); });
    // View 1 marks pair k (linkage ID k + 1) with 1 + k % 3, view 2 with 1 + k / 3, in another order.
    Report& w = OpenDatabaseReport(folder, NamePairs(9));
    ReviewState& r = TheReview();
    for (int k = 0; k < 9; ++k) {
        r.pairStatus[static_cast<size_t>(k)] = static_cast<std::int16_t>(1 + k % 3);
    }
    Save(w, "one.view");
    r.clickedCol = 6;
    w.popmenuSort_Click();
    w.popmenuSort_Click();
    for (int k = 0; k < 9; ++k) {
        const int id = IdOfRow(w.MSHFlexGrid1, 2 * k + 2);
        r.pairStatus[static_cast<size_t>(k)] = static_cast<std::int16_t>(1 + (id - 1) / 3);
    }
    Save(w, "two.view");
    ASSERT_TRUE(w.Unload());
    const std::string working = folder.Read("report/workingview.default");

    Report& both = Open(3, folder.Path("one.view"), folder.Path("two.view"));
    ASSERT_TRUE(both.IsLoaded());
    forms::FlexGrid& g = both.MSHFlexGrid1;
    EXPECT_EQ(both.Caption().toStdString(),
              "View 1=" + folder.Path("one.view") + "; View 2=" + folder.Path("two.view"));
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("View 1   |   View 2"));
    EXPECT_EQ(g.ColWidth(0), 1600);
    EXPECT_EQ(gDoubleReview, 1);
    // By linkage ID: view 1's status 1, 2, 3 along, view 2's down.
    const char* const labels[] = {"true         true",    "false        true",     "uncertain true",
                                  "true        false",    "false      false",      "uncertain false",
                                  "true       uncertain", "false       uncertain", "uncertain uncertain"};
    const QString combined[] = {pics::kTrue,      pics::kUncertain, pics::kUncertain,
                                pics::kUncertain, pics::kFalse,     pics::kUncertain,
                                pics::kUncertain, pics::kUncertain, pics::kUncertain};
    auto expectLabelsWithTheirPairs = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int k = 0; k < 9; ++k) {
            const int id = IdOfRow(g, 2 * k + 1);
            ASSERT_GE(id, 1);
            EXPECT_EQ(g.TextMatrix(2 * k + 1, 0), QString::fromLatin1(labels[id - 1])) << id;
            EXPECT_EQ(g.TextMatrix(2 * k + 2, 0), QString()) << id;
            EXPECT_EQ(Picture(g, 2 * k + 2, 0), Named(combined[id - 1])) << id;
        }
    };
    expectLabelsWithTheirPairs("opened in view 1's order");
    EXPECT_EQ(IdOfRow(g, 1), 1);
    // No header picture: no column counts as sorted.
    for (int c = 0; c < g.Cols(); ++c) {
        EXPECT_TRUE(Picture(g, 0, c).isNull()) << c;
    }

    r.clickedCol = 1;
    both.popmenuSort_Click();
    both.popmenuSort_Click();
    EXPECT_EQ(IdOfRow(g, 1), 9);
    expectLabelsWithTheirPairs("sorted by Score");

    const std::string saved = Save(both, "double.view");
    const GridPicture shown = Shown(both);
    ASSERT_TRUE(both.Unload());
    EXPECT_NE(folder.Read("report/workingview.default"), working);

    // The double-review view reopened: the same labels and picture, sorted again they still follow.
    gDoubleReview = 0;
    Report& reopened = Open(1, folder.Path("double.view"));
    ASSERT_TRUE(reopened.IsLoaded());
    EXPECT_EQ(gDoubleReview, 1);
    EXPECT_TRUE(Shown(reopened) == shown);
    EXPECT_EQ(Save(reopened, "double2.view"), saved);
    r.clickedCol = 6;
    reopened.popmenuSort_Click();
    expectLabelsWithTheirPairs("reopened and sorted by name");
    ASSERT_TRUE(reopened.Unload());
    settle();

    // A wider font widens column 0 so that the header and the longest label show whole.
    Report::SetTextMeasure([](const QString& t) { return 100.0 * t.size(); });
    Report& wide = Open(1, folder.Path("double.view"));
    EXPECT_EQ(wide.MSHFlexGrid1.ColWidth(0), 100 * QString::fromLatin1(labels[7]).size() + 250);
    ASSERT_TRUE(wide.Unload());
    settle();

    // A report opened afterwards is a single review again.
    Report& single = OpenDatabaseReport(folder, NamePairs(2));
    EXPECT_EQ(gDoubleReview, 0);
    EXPECT_EQ(single.MSHFlexGrid1.TextMatrix(0, 0), QString());
    EXPECT_EQ(single.MSHFlexGrid1.TextMatrix(1, 0), QString());
    EXPECT_EQ(single.MSHFlexGrid1.ColWidth(0), 300);
}

TEST_F(ReportViews, OlderLayoutOpensOnPageZeroWithTheWholeRange) {
    Report& w = Marked(5);
    const std::string good = Save(w, "a.view");
    const GridPicture shown = Shown(w);
    ASSERT_TRUE(w.Unload());
    // The older layout lacks the page, the page's pair count and the displayed count's line moves up.
    size_t at = good.find("\r\n") + 2;
    at = good.find("\r\n", at) + 2;
    size_t end = at;
    for (int line = 0; line < 2; ++line) {
        end = good.find("\r\n", end) + 2;
    }
    folder.Write("old.view", good.substr(0, at) + good.substr(end));
    Report& old = Open(1, folder.Path("old.view"));
    ASSERT_TRUE(old.IsLoaded());
    EXPECT_EQ(TheReview().curPage, 0);
    EXPECT_EQ(TheReview().firstID, 1);
    EXPECT_EQ(TheReview().lastID, 5);
    EXPECT_TRUE(Shown(old) == shown);
    EXPECT_EQ(Save(old, "new.view"), good);
}

// A view stored on a page its range does not have opens on its first page, so that a page turn and Save View
// write a view that opens again with every mark: one page of 5 pairs stored as page 5 (of 5 pairs), as an
// earlier build wrote it after Previous Page (page 4 of 30,000 pairs), and as view 2 of a double review.
TEST_F(ReportViews, ViewStoredPastItsLastPageOpensOnItsFirstPageAndSavesAViewThatOpens) {
    forms::forms::get<TestMain>(); // Save View As asks through the main window's file dialog
    Report& marked = Marked(5);
    const std::string good = Save(marked, "a.view");
    const int firstId = IdOfRow(marked.MSHFlexGrid1, 1);
    ASSERT_TRUE(marked.Unload());
    settle();
    // `good` with its current page and that page's pair count (lines 3 and 4) replaced.
    const auto onPage = [&](const char* page, const char* pagePairs) {
        const size_t at = good.find("\r\n", good.find("\r\n") + 2) + 2;
        const size_t end = good.find("\r\n", good.find("\r\n", at) + 2) + 2;
        return good.substr(0, at) + page + "\r\n" + pagePairs + "\r\n" + good.substr(end);
    };
    struct Case {
        const char* name;
        const char* page;
        const char* pagePairs;
        bool doubleReview;
    };
    const Case cases[] = {
        {"page 5 of 1", " 5 ", " 5 ", false},
        {"page 4 of 30,000 pairs", " 4 ", " 30000 ", false},
        {"view 2 on page 5", " 5 ", " 5 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        const std::string past = folder.Write("past.view", onPage(c.page, c.pagePairs));
        Report& w = c.doubleReview ? Open(3, folder.Path("a.view"), past) : Open(1, past);
        ASSERT_TRUE(w.IsLoaded());
        EXPECT_EQ(TheReview().curPage, 0);
        EXPECT_EQ(IdOfRow(w.MSHFlexGrid1, 1), firstId);
        w.Show();
        w.Move(0, 0, 20000, 6000);
        w.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
        settle();
        clickCell(w.MSHFlexGrid2, 0, 22); // Previous Page
        settle();
        EXPECT_EQ(w.MSHFlexGrid1.Rows(), 11);
        // Save View: a double review has no view file of its own and asks for one.
        const std::string saved = c.doubleReview ? folder.Path("double.view") : past;
        if (c.doubleReview) {
            fake.QueueFileName(QString::fromStdString(saved));
        }
        QTest::keyClick(w.MSHFlexGrid1.widget(), Qt::Key_S, Qt::ControlModifier);
        settle();
        const std::vector<std::int16_t> statuses = TheReview().pairStatus;
        ASSERT_TRUE(w.Unload());
        settle();

        Report& again = Open(1, saved);
        ASSERT_TRUE(again.IsLoaded());
        EXPECT_TRUE(fake.MessageBoxes().empty());
        EXPECT_EQ(TheReview().pairStatus, statuses);
        EXPECT_EQ(IdOfRow(again.MSHFlexGrid1, 1), firstId);
        ASSERT_TRUE(again.Unload());
        settle();
    }
}

TEST_F(ReportViews, OpeningsThatStopLeaveTheWorkingViewAlone) {
    Report& w = Marked(4);
    const std::string good = Save(w, "a.view");
    TheReview().firstID = 2;
    TheReview().lastID = 5;
    ASSERT_TRUE(TheReview().saveView(folder.Path("range.view")).ok);
    TheReview().firstID = 1;
    TheReview().lastID = 4;
    ASSERT_TRUE(w.Unload());
    const std::string working = folder.Read("report/workingview.default");
    folder.Write("short.view", good.substr(0, good.size() - 12));
    const test_support::NotRegularFiles pipes(folder.Path("report"), "pipe.view");
    const std::string pipeRefused = test_support::NotAFile({"a named pipe", pipes.Pipe()}, "view file");
    // A link to a file that never ends (as a data file of gigabytes): the read stops at a line longer than
    // any view holds.
    std::filesystem::create_symlink("/proc/self/pagemap", folder.Path("endless.view"));

    struct Case {
        const char* name;
        std::function<void()> open;
        const char* message; // the start of the one message shown, "" for none
    };
    const Case cases[] = {
        {"a short view", [&] { Open(1, folder.Path("short.view")); }, "You have opened the wrong view!"},
        {"no such view", [&] { Open(1, folder.Path("none.view")); }, ""},
        {"a view that never ends", [&] { Open(1, folder.Path("endless.view")); }, ""},
        {"views of other ranges", [&] { Open(3, folder.Path("a.view"), folder.Path("range.view")); },
         "The two views do not have the same range of linkage ID."},
        {"a double review of a named pipe", [&] { Open(3, pipes.Pipe(), folder.Path("a.view")); },
         pipeRefused.c_str()},
        {"the field dialog cancelled",
         [&] {
             handlers[QStringLiteral("DlgImport")] = [](forms::Form& f) {
                 static_cast<DlgImport&>(f).cmdcancel.click();
             };
             const std::string cfg = WriteDelimitedConfig(folder, false, 3);
             gReviewFile = folder.Write("report.txt", ReportText(cfg, {"name"}, NamePairs(3)));
             gReviewOpenMode = 0;
             forms::forms::get<Report>();
         },
         "naaccr9default.txt is not in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = fake.MessageBoxes().size();
        if (*c.message) {
            fake.QueueMsgBox(vbOK);
        }
        c.open();
        settle();
        if (*c.message) {
            ASSERT_EQ(fake.MessageBoxes().size(), before + 1);
            EXPECT_TRUE(messages().back().startsWith(QString::fromLatin1(c.message)))
                << messages().back().toStdString();
        }
        if (forms::Form* report = forms::FindForm(QStringLiteral("Report"))) {
            EXPECT_TRUE(report->Unload());
        }
        EXPECT_FALSE(TheReview().reviewLoaded);
        EXPECT_EQ(folder.Read("report/workingview.default"), working);
    }
}

// A double review for looking at, drawn with the real font metrics.
class ScreensReportViews : public ReportViews {};

TEST_F(ScreensReportViews, DoubleReviewWithItsNineLabels) {
    Report::SetTextMeasure({});
    const char* const names[][3] = {
        {"SMITH", "JOHN", "19500101"},      {"SMITH", "JON", "19500101"},
        {"GARCIA", "MARIA", "19621113"},    {"GARCIA", "MARIA", ""},
        {"O'BRIEN", "PATRICK", "19401231"}, {"OBRIEN", "PAT", "19401230"},
        {"NGUYEN", "THI", "19770304"},      {"NGUYEN", "THI", "19770403"},
        {"KOWALSKI", "ANNA", "19881120"},   {"KOWALSKA", "ANNA", "19881120"},
        {"JOHNSON", "MARY", "19550715"},    {"JONSON", "MARIE", "19550715"},
        {"LEE", "DAVID", "19690202"},       {"LI", "DAVID", "19690202"},
        {"BROWN", "ROBERT", "19450618"},    {"BRAUN", "ROBERT", "19450618"},
        {"MARTIN", "LUCY", "19920909"},     {"MARTINEZ", "LUZ", "19920909"},
    };
    std::vector<ReportPair> pairs;
    for (int k = 0; k < 9; ++k) {
        const auto* a = names[2 * k];
        const auto* b = names[2 * k + 1];
        pairs.push_back(
            {100 + k, 400 + 3 * k, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}, 7, 18.5 - k * 1.5, 0, 0});
    }
    const std::string cfg = WriteDelimitedConfig(folder, false, 4);
    gReviewFile = folder.Write("people.txt", ReportText(cfg, {"LastName", "FirstName", "BirthDate"}, pairs));
    gReviewOpenMode = 0;
    Report& w = forms::forms::get<Report>();
    ASSERT_TRUE(w.IsLoaded());
    ReviewState& r = TheReview();
    for (int k = 0; k < 9; ++k) {
        r.pairStatus[static_cast<size_t>(k)] = static_cast<std::int16_t>(1 + k % 3);
    }
    ASSERT_TRUE(w.saveView(folder.Path("reviewer1.view")).ok);
    for (int k = 0; k < 9; ++k) {
        r.pairStatus[static_cast<size_t>(k)] = static_cast<std::int16_t>(1 + k / 3);
    }
    ASSERT_TRUE(w.saveView(folder.Path("reviewer2.view")).ok);
    ASSERT_TRUE(w.Unload());
    settle();

    Report& both = Open(3, folder.Path("reviewer1.view"), folder.Path("reviewer2.view"));
    ASSERT_TRUE(both.IsLoaded());
    both.Move(0, 0, 15000, 7000);
    both.Show();
    settle();
    forms::FlexGrid& g = both.MSHFlexGrid1;
    // Column 0 holds the header and every label whole.
    const QFontMetrics metrics(g.widget()->font());
    const double twips = fake.TwipsPerPixelX();
    for (int row = 0; row < g.Rows(); row += row == 0 ? 1 : 2) {
        EXPECT_LE(metrics.horizontalAdvance(g.TextMatrix(row, 0)) * twips, g.ColWidth(0))
            << g.TextMatrix(row, 0).toStdString();
    }
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR)));
    EXPECT_TRUE(
        forms::SaveScreenshot(both, QStringLiteral(VELTRO_SCREENS_DIR "/review_Report_double_review.png")));
}

} // namespace
} // namespace veltro
