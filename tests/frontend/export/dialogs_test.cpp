// The export entries of the review and the dialogs that write from the review's pairs alone.
#include "dialogs_fixture.h"
#include "frontend/export/export_dialogs.h"
#include "frontend/export/export_dispatch.h"
#include "frontend/writers/export_files.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QTest>

namespace veltro::export_test {
namespace {

using exports::ExportChoice;
using exports::ExportDialog;

// The third argument asks for the fixed-width entry. It matters only for a linkage of types 0, 2
// and 3; in the other rows both entries lead to the same dialog.
TEST(ExportChoiceTest, FollowsTheSourceTypeAndTheDeduplicationFlag) {
    struct Case {
        std::int32_t datatype;
        bool dedup;
        ExportDialog delimited;
        ExportDialog fixedWidth;
    };
    // Deduplication splits by source: types 1 and 3 go to the file dialog and type 4 to the
    // database one. A linkage of type 4 gets Tabard for either entry, and the types 5 and -1 give
    // None, the latter even with the flag set.
    const Case cases[] = {
        {3, false, ExportDialog::Delimited, ExportDialog::FixedWidth},
        {2, false, ExportDialog::Delimited, ExportDialog::FixedWidth},
        {0, false, ExportDialog::Delimited, ExportDialog::FixedWidth},
        {3, true, ExportDialog::DeduplicationFile, ExportDialog::DeduplicationFile},
        {1, true, ExportDialog::DeduplicationFile, ExportDialog::DeduplicationFile},
        {4, true, ExportDialog::DeduplicationDatabase, ExportDialog::DeduplicationDatabase},
        {4, false, ExportDialog::Tabard, ExportDialog::Tabard},
        {5, false, ExportDialog::None, ExportDialog::None},
        {-1, true, ExportDialog::None, ExportDialog::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.datatype) + (c.dedup ? " dedup" : " linkage"));
        EXPECT_EQ(ExportChoice(c.datatype, c.dedup, false), c.delimited);
        EXPECT_EQ(ExportChoice(c.datatype, c.dedup, true), c.fixedWidth);
    }
}

using ExportDispatch = ExportDialogs;

// The same review serves all the cases and only the configuration changes, so the dialog that
// opens depends on the data type and the flag alone. The non-matches entry opens its dialog for a
// database linkage as well as for the deduplication of a file.
TEST_F(ExportDispatch, DatabaseReviewsOpenTheirDialogsAndNonMatchesAlwaysOpens) {
    struct Case {
        std::int32_t datatype;
        bool dedup;
        std::function<void()> entry;
        const char* dialog;
    };
    const Case cases[] = {
        {4, false, exports::ExportDelimitedEntry, "Tabardexportdlg"},
        {4, false, exports::ExportFixedWidthEntry, "Tabardexportdlg"},
        {4, true, exports::ExportDelimitedEntry, "DupexportDlg"},
        {4, false, exports::ExportNonMatchesEntry, "nonexportdlg"},
        {3, true, exports::ExportNonMatchesEntry, "nonexportdlg"},
    };
    FillCase("tabard_true_only");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        Configure(c.datatype, c.dedup);
        // Each stands in the middle of the screen.
        EXPECT_EQ(OpenedBy(c.entry, test_support::ExpectCentredOnScreen), QString::fromLatin1(c.dialog));
    }
}

TEST_F(ExportDispatch, DeduplicationOfADataFileRecomputesSetIdsAndRedrawsEveryTime) {
    FillCase("dup_sets_and_pairs");
    Configure(3, true);
    // Loads the review window, which the redraw needs, and scrolls it to row 7 so that the first
    // row drawn again can be told from a default.
    forms::forms::get<TestReport>().top = 7;
    // Collects field 1 of each line, where the Set ID stands. The spare line at the end of the
    // array is included, which does no harm as both lists have it.
    const auto setIds = [] {
        std::vector<std::string> ids;
        for (const std::string& line : review().pairLines) {
            ids.emplace_back(exports::LineValue(line, 1));
        }
        return ids;
    };
    EXPECT_EQ(OpenedBy(exports::ExportDelimitedEntry), QStringLiteral("dupfileexportdlg"));
    const std::vector<std::string> first = setIds();
    // The rows drawn again start one above the top row; the header follows the sort.
    const std::vector<std::string>& calls = forms::forms::get<TestReport>().calls;
    // Guards the subscript below, which counts back from the end. Only the last two calls are
    // compared, so earlier redraws do not matter.
    ASSERT_GE(calls.size(), 2U);
    // Top row 7 less one gives 6.
    EXPECT_EQ(calls[calls.size() - 2], "updateGrid 6 100");
    EXPECT_EQ(calls.back(), "redrawHeader");

    // Every uncertain or false pair becomes a true match: the sets join and the Set IDs change again.
    for (size_t p = 0; p + 1 < review().pairStatus.size(); ++p) {
        review().pairStatus[p] = 1;
    }
    int redraws = 0;
    // From here on redraws are counted by this callback. It refers to a local variable, which is
    // why the fixture's TearDown removes it.
    exports::SetReviewRedraw([&] { ++redraws; });
    EXPECT_EQ(OpenedBy(exports::ExportFixedWidthEntry), QStringLiteral("dupfileexportdlg"));
    EXPECT_GE(redraws, 1);
    // With all pairs true the sets join, so equal lists would mean that the second opening had
    // reused the Set IDs of the first.
    EXPECT_NE(setIds(), first);
}

TEST_F(ExportDispatch, CopyToExcelChangesNothing) {
    FillCase("tabard_true_only");
    Configure(4, false);
    const std::vector<std::string> lines = review().pairLines;
    exports::CopyToExcelEntry();
    EXPECT_EQ(review().pairLines, lines);
    // Shell calls are recorded here too, so an empty list means that no program was started
    // either.
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_TRUE(forms::LoadedForms().empty());
}

using TabardExport = ExportDialogs;

TEST_F(TabardExport, WritesTheResultsOpensThemAndCloses) {
    FillCase("tabard_true_only");
    // With these two off, only tMatch is left on from SetUp, which is the selection the expected
    // file was made for.
    gOptions.fmatch(0);
    gOptions.umatch(0);
    auto& dlg = forms::forms::get<exports::Tabardexportdlg>();
    EXPECT_EQ(dlg.Label1.Caption(),
              QStringLiteral("Save the results of the manual review to the tab delimited file below:"));
    const std::string out = folder_.Path("results.txt");
    fake.QueueFileName(QString::fromStdString(out));
    dlg.cmdopen1_Click();
    ASSERT_EQ(fake.FileDialogs().size(), 1U);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Create a delimited file"));
    EXPECT_EQ(fake.FileDialogs()[0].Filter, QStringLiteral("Text Files|*.txt"));
    dlg.OKButton_Click();
    // Compared as whole texts, line ends included.
    EXPECT_EQ(folder_.Read("results.txt"), FixtureText("tabard_true_only", "expected/results.txt"));
    // The written file is handed to the shell exactly once, under the path chosen in the file
    // dialog.
    EXPECT_EQ(ShellPaths(), QStringList{QString::fromStdString(out)});
    EXPECT_FALSE(forms::forms::isLoaded<exports::Tabardexportdlg>());
}

// An empty name is no error: OK sorts the review by its first column and closes without writing. A
// name that cannot be written brings a message and leaves the dialog open.
TEST_F(TabardExport, EmptyNameSortsOnlyCancelEmptiesAndFailureKeepsTheDialog) {
    FillCase("tabard_true_only");
    {
        auto& dlg = forms::forms::get<exports::Tabardexportdlg>();
        dlg.Tabardreport.setText("old.txt");
        fake.QueueFileCancel();
        dlg.cmdopen1_Click();
        // Cancel in the file dialog does not keep the old name, unlike the layout box of the data
        // descriptor, which does.
        EXPECT_TRUE(dlg.Tabardreport.Text().isEmpty());
        dlg.OKButton_Click();
        EXPECT_EQ(review().pairStatus[0], 1);
        // The pairs are sorted although no file was named, and the header picture shows the
        // direction.
        EXPECT_EQ(review().colSort[0], 1);
        EXPECT_EQ(review().headerPicture[0], SortPicture::Up);
        EXPECT_TRUE(ShellPaths().isEmpty());
        EXPECT_FALSE(forms::forms::isLoaded<exports::Tabardexportdlg>());
    }
    auto& dlg = forms::forms::get<exports::Tabardexportdlg>();
    // The folder "missing" is never created, so opening the file for writing fails.
    const QString out = QString::fromStdString(folder_.Path("missing/results.txt"));
    dlg.Tabardreport.setText(out);
    fake.QueueMsgBox(forms::vbOK);
    dlg.OKButton_Click();
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].contains(out)) << MessageTexts()[0].toStdString();
    EXPECT_TRUE(ShellPaths().isEmpty());
    EXPECT_TRUE(forms::forms::isLoaded<exports::Tabardexportdlg>());
    // The name stays in the box, ready to be corrected.
    EXPECT_EQ(dlg.Tabardreport.Text(), out);
}

TEST_F(TabardExport, AnExportNoProgramOpensSaysWhereItWasWritten) {
    struct Case {
        const char* dialog;
        const char* fixture;
        // Loads the dialog and types the paths with real key strokes, which is why it is shown
        // first. It returns the base type so that one loop can serve both dialogs.
        std::function<forms::Form&(const QStringList& paths)> prepare;
        // Finds the button again from the base type. The cast holds only because each row pairs it
        // with the dialog that its own `prepare` loads.
        forms::CommandButton* (*exportButton)(forms::Form&);
        QStringList files;
    };
    const Case cases[] = {
        {"Tabardexportdlg",
         "tabard_true_only",
         [](const QStringList& paths) -> forms::Form& {
             auto& d = forms::forms::get<exports::Tabardexportdlg>();
             d.Show();
             settle();
             QTest::keyClicks(d.Tabardreport.widget(), paths[0]);
             return d;
         },
         [](forms::Form& f) { return &static_cast<exports::Tabardexportdlg&>(f).OKButton; },
         {"results.txt"}},
        {"DupexportDlg",
         "dup_sets_and_pairs",
         [](const QStringList& paths) -> forms::Form& {
             // The dialog fills its boxes from this state when it loads, so names kept from an
             // earlier showing would be mixed with the typed ones.
             exports::TheDupExportState() = {};
             auto& d = forms::forms::get<exports::DupexportDlg>();
             d.Show();
             settle();
             QTest::keyClicks(d.dupreport1.widget(), paths[0]);
             QTest::keyClicks(d.dupreport2.widget(), paths[1]);
             return d;
         },
         [](forms::Form& f) { return &static_cast<exports::DupexportDlg&>(f).OKButton; },
         {"sets.txt", "sets_Pairs.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        FillCase(c.fixture);
        fake.Reset();
        // Makes the shell report failure from here on. It is set after Reset, which clears the
        // fake for the new case.
        fake.shellOpens = false;
        QStringList paths;
        QStringList expected;
        for (const QString& file : c.files) {
            paths << QString::fromStdString(folder_.Path(file.toStdString()));
            expected << paths.back() + QStringLiteral(" has been written, but no program could open it.");
            // One answer for each file, as each file that cannot be opened brings its own message.
            fake.QueueMsgBox(forms::vbOK);
        }
        forms::Form& d = c.prepare(paths);
        QTest::mouseClick(c.exportButton(d)->widget(), Qt::LeftButton);
        // For the two files of DupexportDlg both paths must be listed: failing to open the first
        // does not stop the attempt for the second.
        EXPECT_EQ(ShellPaths(), paths);
        EXPECT_EQ(MessageTexts(), expected);
        for (const auto& box : fake.MessageBoxes()) {
            EXPECT_EQ(box.icon, forms::vbInformation);
        }
        for (const QString& path : paths) {
            EXPECT_TRUE(std::filesystem::exists(path.toStdString())) << path.toStdString();
        }
        // The export itself has succeeded, so the dialog closes even though nothing could be
        // opened.
        EXPECT_EQ(forms::FindForm(QString::fromLatin1(c.dialog)), nullptr);
    }
    exports::TheDupExportState() = {};
}

using DupExport = ExportDialogs;

// Choosing the first file proposes a second name by putting _Pairs before the extension, so
// dups.txt gives dups_Pairs.txt. Choosing the second file leaves the first alone.
TEST_F(DupExport, ProposesThePairsFileAndKeepsBothBetweenShowings) {
    exports::TheDupExportState() = {};
    auto& dlg = forms::forms::get<exports::DupexportDlg>();
    EXPECT_TRUE(dlg.dupreport1.Text().isEmpty());
    fake.QueueFileName("/data/dups.txt");
    dlg.cmdopen1_Click();
    EXPECT_EQ(dlg.dupreport2.Text(), QStringLiteral("/data/dups_Pairs.txt"));
    fake.QueueFileName("/data/pairs.txt");
    dlg.cmdopen2_Click();
    EXPECT_EQ(dlg.dupreport1.Text(), QStringLiteral("/data/dups.txt"));
    EXPECT_EQ(dlg.dupreport2.Text(), QStringLiteral("/data/pairs.txt"));
    fake.QueueFileCancel();
    // Cancel empties the first box but makes no new proposal, so the pairs file chosen by hand
    // stays.
    dlg.cmdopen1_Click();
    EXPECT_TRUE(dlg.dupreport1.Text().isEmpty());
    EXPECT_EQ(dlg.dupreport2.Text(), QStringLiteral("/data/pairs.txt"));
    dlg.dupreport1.setText("/data/sets.txt");
    // Even Cancel keeps the texts: the next dialog loaded shows the name typed just before
    // closing.
    dlg.CancelButton_Click();
    auto& again = forms::forms::get<exports::DupexportDlg>();
    EXPECT_EQ(again.dupreport1.Text(), QStringLiteral("/data/sets.txt"));
    EXPECT_EQ(again.dupreport2.Text(), QStringLiteral("/data/pairs.txt"));
    exports::TheDupExportState() = {};
}

// Three outcomes in turn: nothing named closes quietly, the same name in both boxes is refused,
// and two different names are written, opened and closed.
TEST_F(DupExport, ExportWritesOpensAndClosesUnlessRefused) {
    FillCase("dup_sets_and_pairs");
    exports::TheDupExportState() = {};
    {
        // Both boxes empty: nothing written, nothing opened, closed.
        auto& dlg = forms::forms::get<exports::DupexportDlg>();
        dlg.OKButton_Click();
        EXPECT_TRUE(ShellPaths().isEmpty());
        EXPECT_FALSE(forms::forms::isLoaded<exports::DupexportDlg>());
    }
    auto& dlg = forms::forms::get<exports::DupexportDlg>();
    const QString one = QString::fromStdString(folder_.Path("sets.txt"));
    dlg.dupreport1.setText(one);
    // Both results would go to one file, the second over the first. The refusal must come before
    // any writing, which the check for the missing file confirms.
    dlg.dupreport2.setText(one);
    fake.QueueMsgBox(forms::vbOK);
    dlg.OKButton_Click();
    EXPECT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(forms::forms::isLoaded<exports::DupexportDlg>());
    EXPECT_FALSE(std::filesystem::exists(one.toStdString()));

    // Gives the review its fixture pairs again, so the expected files do not depend on what the
    // refused attempt did to them.
    FillCase("dup_sets_and_pairs");
    const QString pairs = QString::fromStdString(folder_.Path("sets_Pairs.txt"));
    dlg.dupreport2.setText(pairs);
    // This is the dialog that refused before, with only its second box changed.
    dlg.OKButton_Click();
    EXPECT_EQ(folder_.Read("sets.txt"), FixtureText("dup_sets_and_pairs", "expected/sets.txt"));
    EXPECT_EQ(folder_.Read("sets_Pairs.txt"), FixtureText("dup_sets_and_pairs", "expected/sets_Pairs.txt"));
    EXPECT_EQ(ShellPaths(), (QStringList{one, pairs}));
    EXPECT_FALSE(forms::forms::isLoaded<exports::DupexportDlg>());
    exports::TheDupExportState() = {};
}

using NonMatchExport = ExportDialogs;

TEST_F(NonMatchExport, LoadsTheExplanationAndFileTwoOfTheConfiguration) {
    const std::string file2 = folder_.Write("file2.txt", FixtureText("nonmatch_basic", "file2.txt"));
    // The configuration must be in place before the dialog loads, since File 2 is taken from it at
    // that point.
    Configure(3, false, file2);
    auto& dlg = forms::forms::get<exports::nonexportdlg>();
    EXPECT_EQ(dlg.Caption(), QStringLiteral("Export ALL Non-matches "));
    EXPECT_EQ(dlg.file2Path, file2);
    // Paragraphs are parted by an empty line, so the caption splits into exactly three.
    const QStringList paragraphs = dlg.Label1.Caption().split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(paragraphs.size(), 3);
    EXPECT_TRUE(paragraphs[1].contains(QStringLiteral("delimited fie,the All")));
    EXPECT_TRUE(paragraphs[2].startsWith(QStringLiteral("Note:When using this export option,use")));
}

TEST_F(NonMatchExport, ExportChecksTheNameAndTheReviewThenWrites) {
    FillCase("nonmatch_basic");
    const std::string file2 = folder_.Write("file2.txt", FixtureText("nonmatch_basic", "file2.txt"));
    const QString out = QString::fromStdString(folder_.Path("out.txt"));
    struct Case {
        const char* name;
        bool dedup;
        std::string file2;
        QString output;
        QString message;
    };
    // Four refusals and one export. In the second case the configuration still names a File 2 that
    // exists, yet the deduplication flag decides and the message is the same as for no File 2 at
    // all. The fourth names File 2 itself as the output, which would overwrite the input.
    const Case cases[] = {
        {"empty output", false, file2, QString(), QStringLiteral("Please provide the output file")},
        {"deduplication with an old File 2", true, file2, out,
         QStringLiteral("This review has no File 2; there are no non-matches of File 2 to export.")},
        {"no File 2", false, std::string(), out,
         QStringLiteral("This review has no File 2; there are no non-matches of File 2 to export.")},
        {"output is File 2", false, file2, QString::fromStdString(file2),
         QString::fromStdString(exports::DataFileRefusal(file2))},
        {"written", false, file2, out, QStringLiteral("The result has been saved to ") + out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        Configure(3, c.dedup, c.file2);
        auto& dlg = forms::forms::get<exports::nonexportdlg>();
        // An empty output means that the file dialog is never used, so the box keeps its initial
        // empty text.
        if (!c.output.isEmpty()) {
            fake.QueueFileName(c.output);
            dlg.Command1_Click();
        }
        fake.QueueMsgBox(forms::vbOK);
        dlg.cmdok_Click();
        EXPECT_EQ(MessageTexts(), QStringList{c.message});
        // The dialog stays open after a successful export too, so each round closes it with Cancel
        // and the next one loads the new configuration.
        EXPECT_TRUE(forms::forms::isLoaded<exports::nonexportdlg>());
        dlg.cmdcancel_Click();
    }
    EXPECT_EQ(folder_.Read("out.txt"), FixtureText("nonmatch_basic", "expected/out.txt"));
    // File 2 was given as the output in one case; its unchanged content shows that the refusal
    // came before the file was opened for writing.
    EXPECT_EQ(folder_.Read("file2.txt"), FixtureText("nonmatch_basic", "file2.txt"));
}

} // namespace
} // namespace veltro::export_test
