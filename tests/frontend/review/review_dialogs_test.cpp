// The review's dialogs: the range, the notice, and the additional-fields dialogs on reports the engine
// writes from the sample data.
#define VELTRO_SAMPLE_DIR VELTRO_FIXTURES_DIR "/../../sample"

#include "frontend/core/match_setting.h"
#include "frontend/review/dlg_find.h"
#include "frontend/review/dlg_import.h"
#include "frontend/review/dlg_range.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/two_file_run.h"
#include "tests/frontend/review/review_window_fixture.h"
#include "tests/frontend/review/sample_runs.h"
#include "tests/platform/forms/support/screen_checks.h"
#include "tests/platform/forms/support/user_input.h"

#include "platform/forms/screenshot.h"

#include <QDir>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace veltro {
namespace {

using namespace review_test;
using corvane::testing::EngineConfig;
using forms::vbOK;

// Adds nothing to ReviewWindowTest; it gives the tests of the opening dialogs a suite name of
// their own, with the setup and teardown inherited unchanged.
class ReviewOpeningDialogs : public ReviewWindowTest {};

} // namespace

// The entries of a list box in order.
static std::vector<std::string> Entries(const forms::ListBox& list) {
    // Indexes run from 0 to ListCount() - 1, and an empty list gives an empty vector. The text
    // comes back as UTF-8, so callers can compare it with plain string literals.
    std::vector<std::string> out;
    for (int i = 0; i < list.ListCount(); ++i) {
        out.push_back(list.List(i).toStdString());
    }
    return out;
}

namespace {

// Each row sets the shared state, types the two ends, presses OK and reads the state back. An
// accepted range unloads the dialog and replaces numPairs with the size of the range; a refused
// one leaves the dialog loaded and numPairs at 400000.
TEST_F(ReviewOpeningDialogs, RangeDialogOnALargeReport) {
    struct Case {
        const char* from;
        const char* to;
        // `last` is compared for accepted ranges; for refused ones the test checks first, pairs
        // and the message.
        int first, last, pairs;
        bool refused;
    };
    // Two limits show in the accepted rows. 1 to 400000 is cut to 300000 pairs, the most one range
    // takes. 200001 to 600000 is first cut to the report's 400000, which leaves 400000 - 200001 +
    // 1 = 200000 pairs, under the limit.
    const Case cases[] = {
        {"1", "30000", 1, 30000, 30000, false},
        {"1", "400000", 1, 300000, 300000, false},
        {"200001", "600000", 200001, 400000, 200000, false},
        {"10", "5", 10, 5, 400000, true},
        {"0", "5", 0, 5, 400000, true},
        // What converted before the failure stays stored.
        {"abc", "5", 7, 7, 400000, true},
        {"5", "xyz", 5, 7, 400000, true},
    };
    for (const Case& c : cases) {
        // The state outlives the dialog and OK writes to it, so it is set again for each row;
        // otherwise a row would start from the numPairs the row before it left.
        ReviewState& r = TheReview();
        r.numPairs = 400000;
        // 7 is typed in none of the rows, so finding it afterwards proves the field was not
        // written. With "abc" firstID is still 7, while with "xyz" it has become 5.
        r.firstID = r.lastID = 7;
        auto& d = forms::forms::get<DlgRange>();
        EXPECT_EQ(d.Caption(), QStringLiteral("Speciify The Range Of Linked ID For Manual Review"));
        EXPECT_TRUE(d.Label1.Caption().startsWith(QStringLiteral("The total of linked pairs is 400000 but")));
        d.Text1.setText(QString::fromLatin1(c.from));
        d.Text2.setText(QString::fromLatin1(c.to));
        // The answer must be queued before the click, because the message box opens while the
        // click is being handled.
        if (c.refused) {
            fake.QueueMsgBox(vbOK);
        }
        d.OKButton.click();
        EXPECT_EQ(forms::forms::isLoaded<DlgRange>(), c.refused) << c.from << ".." << c.to;
        EXPECT_EQ(r.firstID, c.first) << c.from;
        EXPECT_EQ(r.numPairs, c.pairs) << c.from;
        if (c.refused) {
            EXPECT_EQ(messages().back(), QStringLiteral("Please check the numbers!"));
            // A refused dialog is still loaded here. It is unloaded by hand so that the next row
            // starts with a new one, with none of this row's text in it.
            d.Unload();
        } else {
            EXPECT_EQ(r.lastID, c.last) << c.from;
        }
    }
}

// Leaving the dialog without OK still gives a usable range: it starts at 1 and ends at the
// report's total or at 300000, whichever is smaller. So 400000 pairs give 1 to 300000, and 40000
// give 1 to 40000. Cancel and the close box must agree on this.
TEST_F(ReviewOpeningDialogs, RangeCancelAndCloseBoxTakeTheFirstPairsOfTheReport) {
    for (const int total : {400000, 40000}) {
        for (const bool closeBox : {false, true}) {
            ReviewState& r = TheReview();
            r.numPairs = total;
            auto& d = forms::forms::get<DlgRange>();
            // Both ways out show one message, so one answer is queued before either of them is
            // taken.
            fake.QueueMsgBox(vbOK);
            if (closeBox) {
                // The close box belongs to the window, so the form is shown first and the window
                // itself is closed, rather than a handler of the form being called.
                d.Show();
                d.window()->close();
            } else {
                d.CancelButton.click();
            }
            EXPECT_FALSE(forms::forms::isLoaded<DlgRange>());
            EXPECT_EQ(r.firstID, 1);
            EXPECT_EQ(r.lastID, std::min(total, 300000));
            EXPECT_EQ(r.numPairs, std::min(total, 300000));
            // Looks for the first two digits, "30" or "40", so the check holds whether or not the
            // message writes the number with separators between the digits.
            EXPECT_TRUE(messages().back().contains(QString::number(std::min(total, 300000)).left(2)));
        }
    }
}

// The caption stands whole in the title bar on small and large screens, at the screen's usual scale and
// at larger ones (fewer twips a pixel, a larger font).
TEST_F(ReviewOpeningDialogs, RangeCaptionStandsWholeAtEveryScreenAndScale) {
    // The application font is shared by the whole process, so it is kept here and put back after
    // the loop.
    const QFont font = QApplication::font();
    struct Case {
        int width, height;
        double twipsPerPixel, fontScale;
    };
    // A twip is 1/1440 inch, so 15 twips a pixel is 96 dots an inch, 12 is 120 (scale 1.25) and 10
    // is 144 (scale 1.5). The last case enlarges the font alone, leaving the pixels as they were.
    for (const Case& c : {Case{1000, 740, 15, 1}, Case{1600, 1200, 15, 1}, Case{1000, 740, 12, 1.25},
                          Case{1600, 1200, 10, 1.5}, Case{1600, 1200, 15, 1.5}}) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.fontScale);
        fake.widthPixels = fake.usableWidth = c.width;
        fake.heightPixels = c.height;
        fake.twipsPerPixelX = fake.twipsPerPixelY = c.twipsPerPixel;
        // Scaled from the font kept before the loop, not from the current one, so the factors do
        // not multiply: the case after 1.25 gets 1.5 times the original size, not 1.875 times.
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * c.fontScale);
        QApplication::setFont(scaled);
        TheReview().numPairs = 400000;
        // The dialog is created after the screen and the font are set, since it has to be laid out
        // with this case's values.
        auto& d = forms::forms::get<DlgRange>();
        d.Show();
        settle();
        test_support::ExpectCaptionFitsTitleBar(d);
        test_support::ExpectRoomForWindowManagerTitle(d.frameWidget());
        test_support::ExpectLaidOutCleanly(d, {});
        EXPECT_LE(d.frameWidget()->frameGeometry().right(), c.width);
        // One case meets this condition, so the picture is written once and no later case
        // overwrites it.
        if (c.width == 1000 && c.fontScale == 1) {
            QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
            EXPECT_TRUE(test_support::WithTitleBar(d).save(
                QStringLiteral(VELTRO_SCREENS_DIR "/review_DlgRange_title.png")));
        }
        // Unloaded so that the next case builds the dialog anew under its own scale and font.
        d.Unload();
    }
    // No ASSERT stands in this body, so a failed check above does not return early and leave the
    // enlarged font to later tests.
    QApplication::setFont(font);
}

// The notice is closed in three ways, and after each one get() is called again for a new instance.
// The second instance must have its timer running although the first one ended on the timer.
TEST_F(ReviewOpeningDialogs, NoticeClosesOnTheTimerAClickOrAKeyAndStartsAfreshEachShow) {
    auto& a = forms::forms::get<dlgalert>();
    EXPECT_EQ(
        a.Label1.Caption(),
        QStringLiteral("Please be patient while Veltro configures your view of data for manual review"));
    EXPECT_TRUE(a.Timer1.Enabled());
    EXPECT_EQ(a.Timer1.Interval(), 5000);
    // The handler is called directly, so the test does not have to wait for the interval to pass.
    a.Timer1_Timer();
    EXPECT_FALSE(forms::forms::isLoaded<dlgalert>());
    auto& b = forms::forms::get<dlgalert>();
    EXPECT_TRUE(b.Timer1.Enabled());
    b.Label1.Click.call();
    EXPECT_FALSE(forms::forms::isLoaded<dlgalert>());
    auto& c = forms::forms::get<dlgalert>();
    int key = 13;
    c.Form_KeyDown(key, 0);
    EXPECT_FALSE(forms::forms::isLoaded<dlgalert>());
}

// Reports the engine writes from the sample data, opened by the review window through its dialogs.
class SampleReview : public ReviewWindowTest {
protected:
    // The engine's settings are reset so that a run does not start with what an earlier test left.
    // The program folder is read before it is replaced, because TearDown puts that value back.
    void SetUp() override {
        ReviewWindowTest::SetUp();
        corvane::ResetSettingsForTesting();
        folder_ = text::ProgramFolder();
        text::SetProgramFolder(VELTRO_SAMPLE_DIR);
    }
    // Undoes SetUp in reverse: the folder first, then the base fixture.
    void TearDown() override {
        text::SetProgramFolder(folder_);
        ReviewWindowTest::TearDown();
    }
    // Returns the path of the report the run wrote, which the tests hand to gReviewFile. The
    // configuration is taken by value and moved on, so the caller's copy is used up only if the
    // caller moves it in.
    std::string Run(EngineConfig c, const char* cfg, RunRoutinePtr routine) {
        return RunSample(files_, std::move(c), cfg, routine);
    }
    // A linkage of two files runs through SimulateCallback1; the deduplication tests pass
    // SimulateCallback instead.
    std::string Linkage() {
        EngineConfig c;
        corvane::testing::UseSampleFiles(c, "");
        return Run(c, "linkage_delimited.cfg", &ICallbackServer::SimulateCallback1);
    }
    // The report of the sample linkage as the program writes it from linkage_delimited.cfg (the unattended
    // run's expected report), naming the sample's configuration.
    std::string SampleLinkageReport() const {
        // Read as binary, so line ends stay as they are. If the file cannot be opened the string
        // is empty, the search below finds nothing and the expectation there fails.
        std::ifstream in(VELTRO_FIXTURES_DIR "/../e2e/expected/scenario5/LinkageReport.txt",
                         std::ios::binary);
        std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string cfg = "<ROOT>/program/Configuration/linkage_delimited.cfg";
        const size_t at = report.find(cfg);
        // ASSERT cannot be used in a function that returns a value, and EXPECT goes on after a
        // failure. The `if` below therefore keeps replace() from being called with npos, which
        // would throw.
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) {
            report.replace(at, cfg.size(), VELTRO_SAMPLE_DIR "/Configuration/linkage_delimited.cfg");
        }
        return files_.Write("LinkageReport.txt", report);
    }
    // Chooses `name` in a pick list as the user does: a click on it in the opened list.
    static void Pick(forms::ComboBox& list, const QString& name) {
        forms::testing::Pick(list, name);
        settle();
    }
    // Field names stand in column 2, and row 0 is the header, so a match is at least 1. -1 means
    // the name is not listed; callers check for a row above 0 before using it.
    static int RowOf(const forms::FlexGrid& g, const QString& name) {
        for (int r = 1; r < g.Rows(); ++r) {
            if (g.TextMatrix(r, 2) == name) {
                return r;
            }
        }
        return -1;
    }
    // A press on the check-box column of a checklist row, as the user makes it.
    static void Tick(forms::FlexGrid& g, int row, const std::function<void()>& click) {
        // The click handler takes no cell argument and works on the grid's current cell, so row
        // and column must be set before it is called. The handler is passed in because each
        // checklist has its own.
        g.setRow(row);
        g.setCol(1);
        click();
    }

    // Owns the files the runs write. As a member it lives until the test is over, so the report
    // can still be read while the window is open.
    corvane::testing::ScratchFiles files_;
    std::string folder_;
};

// Loading Report opens DlgImport, and the fixture passes that form to the handler registered under
// its name. All work on the dialog therefore happens inside the lambda, during get<Report>(), and
// the checks after it see the result.
TEST_F(SampleReview, LinkageDialogComposesTheFieldsAndTheReviewShowsThem) {
    gReviewFile = Linkage();
    gReviewOpenMode = 0;
    // An ASSERT inside the handler returns from the lambda alone and the test goes on. This count
    // shows afterwards whether the handler reached its final OK.
    int okClicks = 0;
    handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
        auto& d = static_cast<DlgImport&>(f);
        EXPECT_EQ(d.Caption(), QStringLiteral("Select Additional Fields For Manual Review"));
        // Checklists of the additional fields with empty boxes; the list starts with IDs and pairs.
        const int city = RowOf(d.MSFlexGrid2, QStringLiteral("CITY"));
        ASSERT_GT(city, 0);
        // LASTNAME is a matching field and is already in the list below, so the checklist does not
        // offer it as an additional one.
        EXPECT_EQ(RowOf(d.MSFlexGrid2, QStringLiteral("LASTNAME")), -1);
        // Image4 holds the empty box and Image3 the ticked one; the row's picture is compared with
        // these.
        EXPECT_EQ(Picture(d.MSFlexGrid2, city, 0), d.Image4.Picture().toImage());
        // The header and one empty row, which is where the first pair is chosen.
        EXPECT_EQ(d.MSFlexGrid1.Rows(), 2);
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 2), QStringLiteral("Field Name (File 1)"));
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 5), QStringLiteral("Field Name (File 2)"));
        // IDs carry the file they belong to as a suffix, while matching fields are written as the
        // File 1 name, a semicolon and the File 2 name. Entries added later follow the same two
        // forms: CITY_File1 and STREET;STREET.
        const std::vector<std::string> start = {"ID_File1",
                                                "ID_File2",
                                                "LASTNAME;LASTNAME",
                                                "FIRSTNAME;FIRSTNAME",
                                                "MIDDLENAME;MIDDLENAME",
                                                "BIRTHDATE;BIRTHDATE",
                                                "SSN;SSN",
                                                "SEX;SEX",
                                                "ZIP;ZIP"};
        EXPECT_EQ(Entries(d.List1), start);
        // Tick, untick, tick: the entry comes, goes and comes back at the end.
        auto click2 = [&d] { d.MSFlexGrid2_Click(); };
        Tick(d.MSFlexGrid2, city, click2);
        Tick(d.MSFlexGrid2, city, click2);
        EXPECT_EQ(Entries(d.List1), start);
        Tick(d.MSFlexGrid2, city, click2);
        EXPECT_EQ(Entries(d.List1).back(), "CITY_File1");
        EXPECT_EQ(Picture(d.MSFlexGrid2, city, 0), d.Image3.Picture().toImage());
        // A pair in the pairing grid: the pick list lies over the cell; a File 1 name opens a new row.
        d.Show();
        // Lets the layout finish, so the cell and list positions compared below are those on the
        // screen.
        settle();
        d.MSFlexGrid1.setRow(1);
        d.MSFlexGrid1.setCol(2);
        d.MSFlexGrid1_Click();
        EXPECT_TRUE(d.cmbfldlist.Visible());
        // CellLeft and CellTop count from the grid's own corner, so the grid's position is added
        // to get the place on the form.
        EXPECT_EQ(d.cmbfldlist.Left(), d.MSFlexGrid1.Left() + d.MSFlexGrid1.CellLeft());
        EXPECT_EQ(d.cmbfldlist.Top(), d.MSFlexGrid1.Top() + d.MSFlexGrid1.CellTop());
        EXPECT_EQ(d.cmbfldlist.Width(), d.MSFlexGrid1.CellWidth());
        Pick(d.cmbfldlist, QStringLiteral("STREET"));
        // A File 1 name in the last row adds an empty row below it, from 2 rows to 3. The File 2
        // name chosen next completes row 1 and adds none.
        EXPECT_EQ(d.MSFlexGrid1.Rows(), 3);
        d.MSFlexGrid1.setRow(1);
        d.MSFlexGrid1.setCol(5);
        d.MSFlexGrid1_Click();
        Pick(d.cmbfldlist0, QStringLiteral("STREET"));
        EXPECT_EQ(d.MSFlexGrid1.Rows(), 3);
        // STREET already stands in row 1, so choosing it for row 2 must leave that cell empty.
        d.MSFlexGrid1.setRow(2);
        d.MSFlexGrid1.setCol(2);
        Pick(d.cmbfldlist, QStringLiteral("STREET")); // in an upper row
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(2, 2), QString());
        // Removed with Delete and chosen again: the lists show STREET already and take it all the same.
        forms::testing::ClickCell(d.MSFlexGrid1, 1, 1);
        // The key goes to the grid's widget, and the click on row 1 just before decides which row
        // it empties.
        QTest::keyClick(d.MSFlexGrid1.widget(), Qt::Key_Delete);
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(1, 2), QString());
        forms::testing::ClickCell(d.MSFlexGrid1, 1, 2);
        Pick(d.cmbfldlist, QStringLiteral("STREET"));
        forms::testing::ClickCell(d.MSFlexGrid1, 1, 5);
        Pick(d.cmbfldlist0, QStringLiteral("STREET"));
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(1, 2), QStringLiteral("STREET"));
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(1, 5), QStringLiteral("STREET"));
        d.cmdtolist_Click();
        EXPECT_EQ(Entries(d.List1).back(), "STREET;STREET");
        // A missing data file: the message, the choices kept.
        const QString file1 = d.reclay1.Text();
        d.reclay1.setText(QStringLiteral("\\Data\\absent.csv"));
        fake.QueueMsgBox(vbOK);
        d.cmdok.click();
        EXPECT_EQ(messages().back(), QStringLiteral("At least one data file not found!"));
        EXPECT_TRUE(d.IsLoaded());
        // A refused OK leaves the state marked as cancelled. The flag turns false when OK
        // succeeds, which is checked once Report has loaded.
        EXPECT_TRUE(TheReview().isCancel);
        d.reclay1.setText(file1);
        // Registered just before the press that brings up the notice. The lambda refers to `d`, a
        // local of the enclosing handler, so it may run only while that handler is still active,
        // as it is during the click below.
        handlers[QStringLiteral("dlgalert")] = [&](forms::Form& alert) {
            // A second press while OK works finds the buttons disabled and does nothing.
            EXPECT_FALSE(d.cmdok.Enabled());
            // Calls the handler itself rather than click(), so the check does not rest on a
            // disabled button ignoring the press.
            d.cmdok_Click();
            alert.Unload();
        };
        ++okClicks;
        d.cmdok.click();
    };
    Report& w = forms::forms::get<Report>();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(okClicks, 1);
    const ReviewState& r = TheReview();
    EXPECT_FALSE(r.isCancel);
    // The list has 11 entries when OK is pressed: the 9 it started with, CITY_File1 and
    // STREET;STREET. The other 5 columns do not come from the list.
    EXPECT_EQ(r.numCols, 11 + 5);
    forms::FlexGrid& g = w.MSHFlexGrid1;
    // The grid's columns are numbered one higher than locateCol's result. A result of -1 would
    // become 0, which the assertion below rejects.
    const int city = r.locateCol("CITY_File1") + 1;
    ASSERT_GT(city, 0);
    EXPECT_EQ(g.TextMatrix(0, city), QStringLiteral("CITY_File1"));
    // Row 1 is the File 1 record of the first pair and row 2 its File 2 record. CITY was added for
    // File 1 alone, so the second row has no value in that column; STREET was added for both
    // files.
    EXPECT_FALSE(g.TextMatrix(1, city).isEmpty());
    EXPECT_TRUE(g.TextMatrix(2, city).isEmpty());
    const int street = r.locateCol("STREET;STREET") + 1;
    EXPECT_FALSE(g.TextMatrix(2, street).isEmpty());
    EXPECT_EQ(Picture(g, 2, 0), Named(review_pictures::kUncertain));
}

// Cancel and the close box must both keep Report from staying loaded, and the choice must not be
// remembered: the second round opens the dialog again.
TEST_F(SampleReview, CancelledLinkageDialogClosesTheWindowAndShowsAgainNextTime) {
    gReviewFile = Linkage();
    gReviewOpenMode = 0;
    for (const bool closeBox : {false, true}) {
        // Counts for one round. The handler is registered anew in each round because it refers to
        // this local.
        int shown = 0;
        handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
            ++shown;
            auto& d = static_cast<DlgImport&>(f);
            if (closeBox) {
                d.Show();
                d.window()->close();
            } else {
                d.cmdcancel.click();
            }
        };
        // The returned reference is not kept, because the window unloads itself while it is being
        // loaded.
        forms::forms::get<Report>();
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(forms::forms::isLoaded<Report>());
        EXPECT_TRUE(TheReview().isCancel);
        settle();
    }
}

// Both records of a pair come from the same file here, so a field is added once, by its plain name
// with no file suffix, and fills both rows of the pair.
TEST_F(SampleReview, DeduplicationDialogExpandsTheOneFile) {
    gReviewFile = Run(SampleDeduplication(), "deduplication.cfg", &ICallbackServer::SimulateCallback);
    gReviewOpenMode = 0;
    handlers[QStringLiteral("dlgimportDup")] = [&](forms::Form& f) {
        auto& d = static_cast<dlgimportDup&>(f);
        const int city = RowOf(d.MSFlexGrid1, QStringLiteral("CITY"));
        ASSERT_GT(city, 0);
        // Three presses leave the box ticked, so the list must grow by exactly one entry, not by
        // one for each press.
        const size_t before = static_cast<size_t>(d.List1.ListCount());
        auto click = [&d] { d.MSFlexGrid1_Click(); };
        Tick(d.MSFlexGrid1, city, click);
        Tick(d.MSFlexGrid1, city, click);
        Tick(d.MSFlexGrid1, city, click);
        EXPECT_EQ(Entries(d.List1).size(), before + 1);
        EXPECT_EQ(Entries(d.List1).back(), "CITY");
        d.OKButton.click();
    };
    Report& w = forms::forms::get<Report>();
    ASSERT_TRUE(w.IsLoaded());
    const ReviewState& r = TheReview();
    const int city = r.locateCol("CITY") + 1;
    ASSERT_GT(city, 0);
    EXPECT_FALSE(w.MSHFlexGrid1.TextMatrix(1, city).isEmpty());
    EXPECT_FALSE(w.MSHFlexGrid1.TextMatrix(2, city).isEmpty());
    EXPECT_EQ(r.sortedCol, 1);
}

} // namespace
} // namespace veltro

namespace veltro {
namespace {

using review_test::ReviewWindowTest;

// Pictures of the review's windows for looking at (ctest -L screens), drawn with the real font metrics.
class ScreensReview : public SampleReview {
protected:
    void SetUp() override {
        SampleReview::SetUp();
        // Comes after the base SetUp, so a text measure set there does not remain in force for the
        // pictures.
        Report::SetTextMeasure({});
        // A fatal failure in SetUp keeps the test body from running, so no test tries to save into
        // a folder that could not be made.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR)));
    }
    static void Save(forms::Form& f, const char* name) {
        // Saving a picture is also a check: the pictures on the form's buttons are tested for fit
        // before the file is written.
        test_support::ExpectPicturesFitTheirButtons(f);
        EXPECT_TRUE(forms::SaveScreenshot(f, QStringLiteral(VELTRO_SCREENS_DIR "/") + QLatin1String(name)));
    }
    // Compares the whole header text in row 0 and returns -1 when no column has it. Callers
    // require a column above 0, so a match in column 0 counts as missing too.
    static int ColumnNamed(const forms::FlexGrid& g, const QString& name) {
        for (int c = 0; c < g.Cols(); ++c) {
            if (g.TextMatrix(0, c) == name) {
                return c;
            }
        }
        return -1;
    }
    // The review of the linkage report `report`, opened with no fields added, shown and active.
    Report& OpenReview(const std::string& report) {
        gReviewFile = report;
        gReviewOpenMode = 0;
        // Presses OK at once, which accepts the list of fields as the dialog filled it.
        handlers[QStringLiteral("DlgImport")] = [](forms::Form& f) {
            static_cast<DlgImport&>(f).cmdok.click();
        };
        Report& w = forms::forms::get<Report>();
        // An EXPECT, since ASSERT cannot return from a function with a result. Callers therefore
        // assert IsLoaded() again before they use the window.
        EXPECT_TRUE(w.IsLoaded());
        w.Show();
        w.window()->activateWindow();
        // Keys and focus go to the active window, so later steps that type or check the focus
        // depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.window()));
        settle();
        return w;
    }
    // Find, opened from the top bar's first cell: `text` typed, `column` chosen, Find Next, Cancel.
    void Find(Report& w, const QString& text, const QString& column) {
        // The steps are queued before the click that opens Find, so they run as soon as events are
        // processed with the dialog open, even if the click does not return until it closes. Text
        // and column are captured by value because the lambda runs later.
        QTimer::singleShot(0, [text, column] {
            auto& d = forms::forms::get<DlgFind>();
            forms::testing::TypeKeys(d.Text1.widget(), text);
            Pick(d.Combo1, column);
            QTest::mouseClick(d.OKButton.widget(), Qt::LeftButton);
            QTest::mouseClick(d.CancelButton.widget(), Qt::LeftButton);
        });
        clickCell(w.MSHFlexGrid2, 0, 0);
        settle();
    }
};

// One pass through the whole path, with a picture at each stop: the fields dialog, the notice,
// then the window with its legend, a formatted date column and a sorted column.
TEST_F(ScreensReview, ReviewOfTheSampleLinkageAndItsDialogs) {
    gReviewFile = Linkage();
    gReviewOpenMode = 0;
    handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
        auto& d = static_cast<DlgImport&>(f);
        Tick(d.MSFlexGrid2, RowOf(d.MSFlexGrid2, QStringLiteral("CITY")), [&d] { d.MSFlexGrid2_Click(); });
        Tick(d.MSFlexGrid3, RowOf(d.MSFlexGrid3, QStringLiteral("STREET")), [&d] { d.MSFlexGrid3_Click(); });
        d.Show();
        settle();
        d.MSFlexGrid1.setRow(1);
        d.MSFlexGrid1.setCol(2);
        d.MSFlexGrid1_Click();
        Pick(d.cmbfldlist, QStringLiteral("BIRTHDATE_MDY"));
        d.MSFlexGrid1.setRow(1);
        d.MSFlexGrid1.setCol(5);
        d.MSFlexGrid1_Click();
        settle();
        // Taken before the second name is chosen, so the picture shows the pick list open over its
        // cell.
        Save(d, "review_DlgImport.png");
        Pick(d.cmbfldlist0, QStringLiteral("BIRTHDATE_MDY"));
        d.cmdtolist_Click();
        // Registered inside the first handler because the notice appears during the OK press
        // below. It has to unload the notice itself after taking the picture.
        handlers[QStringLiteral("dlgalert")] = [](forms::Form& a) {
            a.Show();
            settle();
            Save(a, "review_dlgalert.png");
            a.Unload();
        };
        d.cmdok.click();
    };
    Report& w = forms::forms::get<Report>();
    ASSERT_TRUE(w.IsLoaded());
    w.Show();
    settle();
    // At the window's own size every meaning of the legend shows whole.
    forms::FlexGrid& bar = w.MSHFlexGrid2;
    // Measured with the bar's own font, as the legend is drawn with it. Each cell must end inside
    // the bar and be at least as wide as its text; either check alone would let a cut-off legend
    // pass.
    const QFontMetrics metrics(bar.widget()->font());
    for (int c : {12, 14, 16, 18, 20}) {
        const QRect cell = bar.cellRectPixels(0, c);
        EXPECT_LE(cell.right(), bar.widget()->width()) << c;
        EXPECT_LE(metrics.horizontalAdvance(bar.TextMatrix(0, c)), cell.width()) << c;
    }
    Save(w, "review_Report_legend.png");
    // Sizes are in twips: at 15 twips a pixel this is 1100 by 600 pixels.
    w.Move(0, 0, 16500, 9000);
    settle();
    // A formatted column: the birth date shown as mm/dd/yyyy.
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const int date = ColumnNamed(g, QStringLiteral("BIRTHDATE_MDY;BIRTHDATE_MDY"));
    ASSERT_GT(date, 0);
    // The menu command works on the column last clicked. The test sets that column itself, in
    // place of a right click on it.
    TheReview().clickedCol = date;
    w.popmenudate_Click();
    // Scrolls so that the four columns before the date stay in view to its left.
    g.setLeftCol(date - 4);
    settle();
    Save(w, "review_Report_linkage.png");

    // Sorted by last name, ascending: the upward picture stands beside the header's name.
    const int last = ColumnNamed(g, QStringLiteral("LASTNAME;LASTNAME"));
    ASSERT_GT(last, 0);
    // The grid was scrolled to the date column; it goes back so that the last-name cell can be
    // clicked.
    g.setLeftCol(1);
    settle();
    // Queued before the press, because the menu opens, and needs its answer, while the right click
    // is being handled.
    fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
    clickCell(g, 3, last, Qt::RightButton);
    settle();
    // kSortDes is the picture expected after this first, ascending sort, whatever its name
    // suggests.
    EXPECT_EQ(Picture(g, 0, last), Named(review_pictures::kSortDes));
    // The name's width and 26 pixels more must fit in the header cell, which leaves the picture
    // its room beside the text.
    EXPECT_LE(QFontMetrics(g.widget()->font()).horizontalAdvance(g.TextMatrix(0, last)) + 2 + 20 + 4,
              g.cellRectPixels(0, last).width());
    Save(w, "review_Report_sorted_by_last_name.png");
}

// Uses made-up pairs instead of an engine run, because the range dialog and the paging need a
// report far larger than the sample gives.
TEST_F(ScreensReview, MarkedSortedPagedAndUncertainOnlyReview) {
    TempProgramFolder folder;
    handlers[QStringLiteral("DlgRange")] = [](forms::Form& f) {
        auto& d = static_cast<DlgRange&>(f);
        d.Show();
        settle();
        Save(d, "review_DlgRange.png");
        // The end of the range equals the number of pairs made below, so the whole report is
        // taken.
        d.Text2.setText(QStringLiteral("65000"));
        d.OKButton.click();
    };
    std::vector<ReportPair> pairs = NumberedPairs(65000);
    // The remainders make values that repeat in a fixed pattern. For i = 17 the birth date is
    // 19670101 on both sides (50 + 17), the first name is empty (17 % 7 is 3), the second is Smyth
    // (17 % 5 is 2) and the score is 30 - 8.5 = 21.5. Scores run from 30 down to 5.5 and start
    // again after 50 pairs.
    for (size_t i = 0; i < pairs.size(); ++i) {
        // The matching field is the report's last column.
        pairs[i].cells1 = {"19" + std::to_string(50 + i % 40) + "0101", i % 7 == 3 ? "" : "Smith"};
        pairs[i].cells2 = {"19" + std::to_string(50 + i % 40) + "0101", i % 5 == 2 ? "Smyth" : "SMITH"};
        pairs[i].score = 30.0 - static_cast<double>(i % 50) / 2;
    }
    const std::string cfg = review_test::WriteDelimitedConfig(folder, false, 4);
    gReviewFile = folder.Write("report.txt", review_test::ReportText(cfg, {"birth", "name"}, pairs));
    gReviewOpenMode = 0;
    Report& w = forms::forms::get<Report>();
    ASSERT_TRUE(w.IsLoaded());
    w.Move(0, 0, 22800, 8000);
    w.Show();
    settle();
    forms::FlexGrid& g = w.MSHFlexGrid1;
    // The same column is sorted twice, with one menu choice queued for each press.
    fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
    clickCell(g, 3, 6, Qt::RightButton);
    fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
    clickCell(g, 3, 6, Qt::RightButton);
    for (int row : {1, 3, 5, 8, 9}) {
        // The key acts on the grid's current row, so the row is set first. Row 5 gets N and the
        // other four get M.
        g.setRow(row);
        QTest::keyClick(g.widget(), row == 5 ? Qt::Key_N : Qt::Key_M);
    }
    settle();
    // The pop-up menu as it opens over the grid, painted where the press was.
    clickCell(g, 5, 6, Qt::RightButton);
    // A menu is a window of its own and is not part of the form's picture, so it is grabbed
    // separately and painted in.
    QImage shot = forms::GrabForm(w);
    QMenu* menu = w.mnutop.menu();
    ASSERT_NE(menu, nullptr);
    // Gives the menu the size of its entries before it is grabbed.
    menu->adjustSize();
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&shot);
        const QRect cell = g.cellRectPixels(5, 6);
        // mapTo turns the cell's centre from the grid's coordinates into those of the frame, which
        // is what the picture was taken of.
        p.drawPixmap(g.widget()->mapTo(w.frameWidget(), cell.center()), menu->grab());
    }
    EXPECT_TRUE(shot.save(QStringLiteral(VELTRO_SCREENS_DIR "/review_Report_marked_sorted_popup.png")));
    w.displayPMatch();
    settle();
    Save(w, "review_Report_uncertain_only.png");
}

// The sample linkage's review: Find B000001320 in ID_File2 shows it in the second row, the first row at
// the top; sorted by last name with a click on the column's header, the second row shows B000001591, which
// the next Find finds there. The picture shows the review with the cell found.
TEST_F(ScreensReview, FindAfterASortFindsTheLineShownBelowTheTopRow) {
    Report& w = OpenReview(SampleLinkageReport());
    ASSERT_TRUE(w.IsLoaded());
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const int id2 = ColumnNamed(g, QStringLiteral("ID_File2"));
    const int last = ColumnNamed(g, QStringLiteral("LASTNAME;LASTNAME"));
    ASSERT_GT(id2, 0);
    ASSERT_GT(last, 0);
    Find(w, QStringLiteral("B000001320"), QStringLiteral("ID_File2"));
    // Row 2 is the File 2 line of the first pair. The top row must stay 1, as the line found was
    // already in view.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(g.TextMatrix(2, id2), QStringLiteral("B000001320"));

    fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
    clickCell(g, 0, last, Qt::RightButton);
    settle();
    // These two are the premise of the next search: the wanted line must stand just below the top
    // row. If the sort gave another order, the search would prove nothing, so the test stops here.
    ASSERT_EQ(g.TopRow(), 1);
    ASSERT_EQ(g.TextMatrix(2, id2), QStringLiteral("B000001591"));
    Find(w, QStringLiteral("B000001591"), QStringLiteral("ID_File2"));
    // A search that fails would say so in a message box; none may have appeared in either search.
    EXPECT_TRUE(fake.MessageBoxes().empty());
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), id2);
    EXPECT_EQ(g.TopRow(), 1);
    // The window is active again once the dialog has gone, as under a window manager: the grid has the keys.
    w.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
    settle();
    EXPECT_TRUE(g.widget()->hasFocus());
    Save(w, "review_Report_found_after_sort.png");
    QString linkage;
    // The call returns the row and fills `linkage` as well. The number must be that of the pair
    // now shown in these rows, which the sort has brought here.
    EXPECT_EQ(PairViewRow(g, &linkage), 1);
    EXPECT_EQ(linkage, QStringLiteral("Linkage ID=1170"));
}

TEST_F(ScreensReview, DeduplicationDialog) {
    gReviewFile = Run(SampleDeduplication(), "deduplication.cfg", &ICallbackServer::SimulateCallback);
    gReviewOpenMode = 0;
    handlers[QStringLiteral("dlgimportDup")] = [&](forms::Form& f) {
        auto& d = static_cast<dlgimportDup&>(f);
        Tick(d.MSFlexGrid1, RowOf(d.MSFlexGrid1, QStringLiteral("CITY")), [&d] { d.MSFlexGrid1_Click(); });
        d.Show();
        settle();
        Save(d, "review_dlgimportDup.png");
        // The dialog is left with Cancel once its picture is taken, so Report must not stay
        // loaded.
        d.CancelButton.click();
    };
    forms::forms::get<Report>();
    EXPECT_FALSE(forms::forms::isLoaded<Report>());
}

// The sample linkage with File 2 written in Latin-1, record B000001320's MORENO as MOR\xE9NO: the pair links
// as before, and the review shows the value as MORéNO, in its grid and in the pair view. Find, typed MORÉNO
// in the last names' column, finds it and makes its row current. The picture shows the review there.
TEST_F(ScreensReview, ALatin1ValueIsShownAsItsLetterAndFoundTypedWithIt) {
    namespace fs = std::filesystem;
    // Works in a program folder of its own, because File 2 has to be changed and the sample must
    // stay as it is.
    review_test::TempProgramFolder program;
    const std::string sample = VELTRO_SAMPLE_DIR;
    for (const char* sub : {"Configuration", "Data", "report"}) {
        fs::create_directories(program.Path(sub));
    }
    fs::copy_file(sample + "/Configuration/linkage_delimited.cfg",
                  program.Path("Configuration/linkage_delimited.cfg"));
    fs::copy_file(sample + "/Data/link_file1.csv", program.Path("Data/link_file1.csv"));
    // The link's target is made absolute, since a relative one would be looked up from the folder
    // holding the link.
    fs::create_directory_symlink(fs::absolute(sample + "/Names"), program.Path("Names"));
    std::ifstream in(sample + "/Data/link_file2.csv", std::ios::binary);
    std::string file2((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The leading line end ties the match to the start of a record, so the ID is not found inside
    // another field.
    const size_t at = file2.find("\nB000001320,MORENO,");
    ASSERT_NE(at, std::string::npos);
    // Counted from the line end at 0: the ID takes 1 to 10, the comma 11, and M, O, R, E take 12
    // to 15, so this is the E of MORENO. One byte replaces one byte, and the rest of the file does
    // not move.
    file2[at + 15] = '\xE9';
    program.Write("Data/link_file2.csv", file2);

    EngineConfig c;
    corvane::testing::UseSampleFiles(c, "");
    // The sample's paths are filled in first and then replaced here, so the run reads and writes
    // in the test's own folder.
    c.appPath = program.Path("");
    c.configFile = program.Path("Configuration/linkage_delimited.cfg");
    c.file1.path = program.Path("Data/link_file1.csv");
    c.file2.path = program.Path("Data/link_file2.csv");
    c.reportName = program.Path("report/LinkageReport.txt");
    c.nonmatchReportName = program.Path("report/nonmatch.txt");
    corvane::testing::RecordingSink sink;
    corvane::testing::RunRoutine(&sink, c, nullptr, &ICallbackServer::SimulateCallback1);
    // The last status must be 0 before the report is opened; otherwise a failed run would show up
    // later as a confusing failure in the window.
    ASSERT_EQ(sink.StatusCodes().back(), 0);

    Report& w = OpenReview(c.reportName);
    ASSERT_TRUE(w.IsLoaded());
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const int last = ColumnNamed(g, QStringLiteral("LASTNAME;LASTNAME"));
    const int id2 = ColumnNamed(g, QStringLiteral("ID_File2"));
    ASSERT_GT(last, 0);
    ASSERT_GT(id2, 0);
    // Typed with a capital É while the file holds the small é, so the search must ignore case for
    // this letter as well.
    Find(w, QStringLiteral("MORÉNO"), QStringLiteral("LASTNAME;LASTNAME"));
    EXPECT_TRUE(fake.MessageBoxes().empty());
    EXPECT_EQ(g.Col(), last);
    EXPECT_EQ(g.TextMatrix(g.Row(), last), QStringLiteral("MORéNO"));
    EXPECT_EQ(g.TextMatrix(g.Row(), id2), QStringLiteral("B000001320"));
    // The row above is the File 1 record of the same pair, still spelled without the accent: the
    // two were linked although their last names differ.
    EXPECT_EQ(g.TextMatrix(g.Row() - 1, last), QStringLiteral("MORENO"));
    w.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
    settle();
    Save(w, "review_Report_latin1_found.png");

    // The pair view of the pair found shows the value alike.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        // Queued before F2 is pressed, so it runs once the pair view is open. If no such form is
        // found, `shown` stays empty and the last comparison fails.
        if (auto* view = dynamic_cast<dataform*>(forms::FindForm(QStringLiteral("dataform")))) {
            forms::FlexGrid& v = view->MSFlexGrid1;
            for (int r = 1; r < v.Rows(); ++r) {
                if (v.TextMatrix(r, 0) == QStringLiteral("LASTNAME;LASTNAME")) {
                    // Column 0 holds the field's name, column 1 the first record's value and
                    // column 2 the second's; the bar keeps the two apart in one string.
                    shown = v.TextMatrix(r, 1) + QLatin1Char('|') + v.TextMatrix(r, 2);
                }
            }
            view->Unload();
        }
    });
    QTest::keyClick(g.widget(), Qt::Key_F2);
    settle();
    EXPECT_EQ(shown, QStringLiteral("MORENO|MORéNO"));
}

} // namespace
} // namespace veltro

namespace veltro {
namespace {

// Opens DlgImport directly, with no report and no engine run. The match settings it needs are
// written by hand in SetUp, with small made-up files behind them.
class LinkageDialogLists : public review_test::ReviewWindowTest {
protected:
    void SetUp() override {
        ReviewWindowTest::SetUp();
        // The settings are global and shared with other tests, so a full copy is kept and assigned
        // back in TearDown.
        saved_ = *gMatchSetting;
        MatchSetting& s = *gMatchSetting;
        // Names ending in 0 describe File 2. File 1 takes its fields from the NAACCR list, while
        // File 2 names its own: id as the ID, nm for matching, which leaves town as an additional
        // field.
        s.datatype(0);
        s.IDDataItems("patid");
        s.MatchDataItems("last");
        s.dataType0(3);
        s.dataItems0("id,nm,town");
        s.fldSeqNums0("1,2,3");
        s.IDDataItems0("id");
        s.MatchDataItems0("nm");
        s.DataSource(folder.Write("f1.txt", "x\n"));
        s.DataSource0(folder.Write("f2.txt", "1,a,b\n"));
    }
    void TearDown() override {
        *gMatchSetting = saved_;
        ReviewWindowTest::TearDown();
    }
    review_test::TempProgramFolder folder;
    MatchSetting saved_;
};

TEST_F(LinkageDialogLists, AbsentNaaccrListIsSaidTheOtherFileFillsAndOkRefusesItsFields) {
    // Loading the dialog already raises the message about the list, so its answer is queued before
    // get().
    fake.QueueMsgBox(vbOK);
    auto& d = forms::forms::get<DlgImport>();
    EXPECT_EQ(messages().front(),
              QString::fromStdString("naaccr9default.txt is not in " + text::ProgramFolder() +
                                     ". It comes from the NAACCR data standard; a registry "
                                     "puts it there."));
    // File 1 has the header row alone, as its names could not be read. File 2 has the header and
    // town, the one field that is neither ID nor matching field.
    EXPECT_EQ(d.MSFlexGrid2.Rows(), 1);
    EXPECT_EQ(d.MSFlexGrid3.Rows(), 2);
    EXPECT_EQ(d.MSFlexGrid3.TextMatrix(1, 2), QStringLiteral("town"));
    EXPECT_EQ(d.cmbfldlist.ListCount(), 0);
    EXPECT_EQ(d.cmbfldlist0.ListCount(), 1);
    // The NAACCR names the list would translate stay empty.
    EXPECT_EQ(Entries(d.List1), (std::vector<std::string>{"_File1", "id_File2", ";nm"}));
    // Values set on purpose before OK, to show that a refused OK changes neither of them.
    TheReview().isCancel = true;
    TheReview().numCols = 9;
    fake.QueueMsgBox(vbOK);
    d.cmdok.click();
    EXPECT_TRUE(messages().back().startsWith(QStringLiteral("The field ")));
    EXPECT_TRUE(messages().back().endsWith(QStringLiteral(" is not found in the description of File 1.")));
    EXPECT_TRUE(d.IsLoaded());
    // OK disables its buttons while it works, so after a refusal the button must be enabled again
    // for another try.
    EXPECT_TRUE(d.cmdok.Enabled());
    EXPECT_TRUE(TheReview().isCancel);
    EXPECT_EQ(TheReview().numCols, 9);
}

// A File 2 name chosen in the pairing grid, its list opened over it again and left, stays the name chosen,
// though an entry before it shows the same letters in another case or encoding.
TEST_F(LinkageDialogLists, APairNameOpenedAgainAndLeftStaysTheOneChosen) {
    // In each case the second and third names look alike to a comparison that ignores case or
    // encoding. \xC3\x89 and \xC9 are both É, in UTF-8 and in Latin-1, so the two entries read the
    // same and differ only in their bytes.
    const struct {
        const char* name;
        std::string names; // of File 2: its ID, two names, the last of them chosen
        std::string chosen;
    } cases[] = {
        {"another case before it", "id,NAME,name", "name"},
        {"UTF-8 before it", "id,PR\xC3\x89NOM,PR\xC9NOM", "PR\xC9NOM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog is created, because its lists are filled from the settings as it
        // loads.
        gMatchSetting->dataItems0(c.names);
        fake.QueueMsgBox(vbOK); // File 1's NAACCR list is not there
        auto& d = forms::forms::get<DlgImport>();
        d.Show();
        settle();
        forms::FlexGrid& g = d.MSFlexGrid1;
        forms::testing::ClickCell(g, 1, 5);
        ASSERT_TRUE(d.cmbfldlist0.Visible());
        // End moves to the last entry, the second of the two names that look alike, and the choice
        // is written to the cell at once.
        QTest::keyClick(d.cmbfldlist0.widget(), Qt::Key_End);
        // Compared as bytes, since the decoded text of the two entries can be equal and would not
        // show which one was taken.
        EXPECT_EQ(g.CellBytes(1, 5), c.chosen);
        forms::testing::ClickCell(g, 1, 0); // the row header: the list is left
        forms::testing::ClickCell(g, 1, 5);
        ASSERT_TRUE(d.cmbfldlist0.Visible());
        // Opening the list over a filled cell must select the entry chosen before, not the first
        // that looks like it. Leaving it again, just below, must not write a different entry into
        // the cell.
        EXPECT_EQ(d.cmbfldlist0.TextBytes(), c.chosen);
        forms::testing::ClickCell(g, 1, 0);
        EXPECT_EQ(g.CellBytes(1, 5), c.chosen);
        d.Unload();
    }
}

} // namespace
} // namespace veltro
