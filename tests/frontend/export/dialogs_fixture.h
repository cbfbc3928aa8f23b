/*
 * Puts the program-wide review state, settings and options into a known condition for each export
 * test and records what the dialogs do to the world outside. A test fills the review from a
 * fixture, writes a configuration that the review points at, and only then loads a dialog, which
 * reads both. Message boxes, file dialogs and shell calls end in recorders that the helpers read
 * back, and answers to them must be queued before the click that needs them. Modal dialogs are
 * handled from a timer, since the call that opens them does not return until they close.
 */
#pragma once

#include "frontend/core/config_file.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/review/review_export.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "platform/forms/controls.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/frontend/core/support/recording_dialogs.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/frontend/writers/support/fixture_review.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The export dialogs over the program's review state, filled from the export fixtures.
namespace veltro::export_test {

using test_support::FixtureReview;

// Read in binary mode, so that the line ends reach the byte-for-byte comparisons unchanged. A file
// that cannot be opened gives an empty text, not an error.
inline std::string FixtureText(const std::string& caseName, const std::string& file) {
    std::ifstream in(std::string(VELTRO_FIXTURES_DIR) + "/export/" + caseName + "/" + file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A review window named "Report" that records the redraws the exports ask for.
class TestReport : public forms::Form, public ReviewWindow {
public:
    // OpenedBy goes by this name to tell the review window from the dialog it is looking for.
    TestReport() : Form(QStringLiteral("Report")) {}
    std::int32_t GridRow() const override { return 1; }
    std::int32_t GridTopRow() const override { return top; }
    void SetGridTopRow(std::int32_t r) override { top = r; }
    void SetGridCol(int) override {}
    // Redraws are kept as text in the order they come, so a test can check both the arguments and
    // the sequence, such as "updateGrid 6 100" followed by "redrawHeader".
    void updateGrid(std::int32_t first, std::int32_t count) override {
        calls.push_back("updateGrid " + std::to_string(first) + " " + std::to_string(count));
    }
    void updatecheckbox(std::int32_t, std::int32_t) override {}
    long getColor(std::int32_t, int) override { return 0; }
    void ShowFound(const FoundPlace&, int) override {}
    void refreshform() override {}
    void redrawHeader() override { calls.push_back("redrawHeader"); }
    void displayAll() override {}
    void displayPMatch() override {}
    void dataPairView_Click() override {}
    void popmenuSort_Click() override {}
    // Saving is not faked: it goes to the review state and writes the file.
    SaveOutcome saveView(const std::string& path) override { return TheReview().saveView(path); }

    std::int32_t top = 1;
    std::vector<std::string> calls;
};

// Base of the export suites, several of which are plain aliases of it.
class ExportDialogs : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        TheReview() = ReviewState{};
        gMatchSetting = std::make_shared<MatchSetting>();
        // The options are shared by the whole program and some tests switch them off, so each test
        // starts with these values again. Delimiter 9 is the tab.
        gOptions.tMatch(1);
        gOptions.fmatch(1);
        gOptions.umatch(1);
        gOptions.delimiter(9);
    }
    void TearDown() override {
        FormsTest::TearDown();
        TheReview() = ReviewState{};
        // A test may install a callback that refers to its own local variables; left in place it
        // would be called after they are gone.
        exports::SetReviewRedraw({});
    }
    static ReviewState& review() { return TheReview(); }

    // Fills the review state with the pairs of a fixture's review.txt, as a loaded review holds them.
    static void Fill(const FixtureReview& pairs) {
        ReviewState& r = TheReview();
        const std::int32_t n = pairs.numPairs();
        const std::int16_t cols = pairs.numCols();
        r.numPairs = n;
        r.numDisplayed = n;
        r.numPagePairs = n;
        r.lastID = n;
        r.firstID = 1;
        r.numCols = cols;
        // Both arrays get one spare entry at the end: two pairs give 3 statuses and 5 lines. Loops
        // over the pairs have to stop before it.
        r.pairStatus.assign(static_cast<size_t>(n) + 1, 0);
        r.pairLines.assign(2 * static_cast<size_t>(n) + 1, std::string());
        for (std::int32_t p = 0; p < n; ++p) {
            r.pairStatus[static_cast<size_t>(p)] = pairs.pairStatus(p);
            r.pairLines[2 * static_cast<size_t>(p)] = pairs.pairLine(2 * p);
            r.pairLines[2 * static_cast<size_t>(p) + 1] = pairs.pairLine(2 * p + 1);
        }
        // Comes before the loop below, which writes colIndex by subscript and so needs the column
        // arrays sized.
        r.dimensionColumns(cols);
        r.colName.assign(static_cast<size_t>(cols) + 1, std::string());
        for (std::int16_t c = 0; c < cols; ++c) {
            r.colName[static_cast<size_t>(c)] = pairs.colName(c);
            // Columns start in their own order, each shown where it is stored.
            r.colIndex[static_cast<size_t>(c)] = c;
        }
        r.reviewLoaded = true;
    }
    static void FillCase(const std::string& caseName) {
        Fill(FixtureReview::FromText(FixtureText(caseName, "review.txt")));
    }

    // Writes the review's configuration and points the review at it.
    void Configure(std::int32_t datatype, bool dedup, const std::string& file2 = {},
                   const std::function<void(MatchSetting&)>& more = {}) {
        MatchSetting s;
        s.datatype(datatype);
        s.deduplicating(dedup ? -1 : 0);
        s.dataType0(3);
        s.DataSource0(file2);
        s.startrow(1);
        s.startrow0(1);
        // Runs after the defaults, so a test can replace any of them.
        if (more) {
            more(s);
        }
        const std::string path = folder_.Path("review.cfg");
        ASSERT_TRUE(WriteConfigFile(path, s));
        // The same settings go to the file the review names and to gMatchSetting, so code that
        // reads either one sees the same configuration.
        review().cfgPath = path;
        *gMatchSetting = s;
    }

    // Two comma-delimited files: File 1 ID, First, Last, Year; File 2 ID, First, Last.
    void ConfigureDelimited(const std::function<void(MatchSetting&)>& more = {}) {
        // The data files are copies in the temporary folder, which keeps the fixtures untouched by
        // an export.
        file1_ = folder_.Write("file1.txt", FixtureText("merge_both_files", "file1.txt"));
        file2_ = folder_.Write("file2.txt", FixtureText("merge_both_files", "file2.txt"));
        Configure(3, false, file2_, [&](MatchSetting& s) {
            s.DataSource(file1_);
            s.delimiter(44);
            s.Delimiter0(44);
            s.dataItems("ID,First,Last,Year");
            // Names and sequence numbers belong together by position: Year is field 4 of File 1.
            s.fldSeqNums("1,2,3,4");
            s.dataItems0("ID,First,Last");
            s.fldSeqNums0("1,2,3");
            if (more) {
                more(s);
            }
        });
    }
    // Runs `open` (which shows a dialog modally) and hands the dialog shown to `inside`, which must close it.
    static QString OpenedBy(const std::function<void()>& open,
                            const std::function<void(forms::Form&)>& inside = {}) {
        QString shown;
        // The timer is set before `open` is called and fires inside the event loop of the modal
        // dialog. Set afterwards it would never run, as `open` would still be waiting for the
        // dialog to close.
        QTimer::singleShot(0, [&] {
            forms::Form* top = nullptr;
            for (forms::Form* f : forms::LoadedForms()) {
                if (f->Name() != QStringLiteral("Report")) {
                    top = f;
                }
            }
            if (top == nullptr) {
                return;
            }
            // The name is copied first because `inside` may close the form, after which `top` must
            // not be used. The form is then looked up by name and unloaded only if it is still
            // there.
            shown = top->Name();
            if (inside) {
                inside(*top);
            }
            if (forms::FindForm(shown) != nullptr) {
                top->Unload();
            }
        });
        open();
        return shown;
    }

    QStringList MessageTexts() const {
        QStringList texts;
        for (const auto& box : fake.MessageBoxes()) {
            texts << box.text;
        }
        return texts;
    }
    // Clicks the button as the registrar does, with `path` a data file that is no regular file, and expects
    // at once the one message naming it, and no file dialog.
    void ExpectClickRefusesNoDataFile(forms::CommandButton& button,
                                      const test_support::NotRegularFiles::Kind& kind) {
        fake.Reset();
        dialogs_.calls.clear();
        dialogs_.Expect();
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(button.widget(), Qt::LeftButton);
        settle();
        // Opening a named pipe for reading can wait for a writer without end, so the time limit
        // shows that the file was refused before any attempt to read it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        ASSERT_EQ(dialogs_.calls.size(), 1U);
        EXPECT_EQ(dialogs_.calls[0].text, QString::fromStdString(test_support::NotAFile(kind)));
        // The refusal arrives through dialogs_; nothing may come through the fake's message boxes
        // as well.
        EXPECT_TRUE(MessageTexts().isEmpty());
        EXPECT_TRUE(fake.FileDialogs().empty());
    }
    QStringList ShellPaths() const {
        QStringList paths;
        for (const auto& call : fake.Calls()) {
            if (call.service == QStringLiteral("Shell")) {
                paths << call.args.value(0);
            }
        }
        return paths;
    }

    test_support::TempProgramFolder folder_;
    test_support::RecordingDialogs dialogs_;
    // Paths of the two data files, empty until ConfigureDelimited has written them.
    std::string file1_, file2_;
};

} // namespace veltro::export_test
