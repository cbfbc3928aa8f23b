// The review's dialogs: Assign Match Status, the summary, the view comparison, Find and the pair view.
#include "dialogs_fixture.h"
#include "frontend/core/globals.h"
#include "frontend/review/compare_views.h"
#include "frontend/review/dataform.h"
#include "frontend/review/dlg_find.h"
#include "frontend/review/frm_sum.h"
#include "frontend/review/mark_records.h"
#include "frontend/review/review_dialogs.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "tests/platform/forms/support/user_input.h"

#include <QLocale>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <functional>

namespace veltro::review_test {
namespace {

using forms::vbExclamation;

using AssignStatus = ReviewDialogs;

// Each case loads the five pairs afresh, fills in the dialog and presses OK. It then checks the
// statuses, the recorded mark mode, whether the dialog closed and what it asked of the window.
TEST_F(AssignStatus, OkMarksTheChosenPairsOfTheWholeRange) {
    struct Case {
        const char* name;
        std::function<void(MarkRecords&)> choose;
        std::vector<std::int16_t> statuses; // pairs scoring 9.9, 10, 11, 12, 12.1
        std::int16_t markMode;
        bool closes;
    };
    const Case cases[] = {
        {"default", [](MarkRecords&) {}, {1, 1, 1, 1, 1}, 1, true},
        {"true by score, bounds included",
         [](MarkRecords& d) {
             // Scores 10, 11 and 12 lie within the bounds and become 1. The pair at 9.9 keeps its
             // preset 2 and the one at 12.1 its loaded 3.
             d.txtLow1.setText("10");
             d.txtHigh1.setText("12");
         },
         {2, 1, 1, 1, 3},
         4,
         true},
        {"low above high",
         [](MarkRecords& d) {
             // No score is both at least 15 and at most 5, so no status changes, yet the mode is
             // recorded and the dialog closes.
             d.txtLow3.setText("15");
             d.txtHigh3.setText("5");
         },
         {2, 3, 3, 3, 3},
         6,
         true},
        {"user's decimal comma and a point",
         [](MarkRecords& d) {
             // Read as 10.5 to 12, the range takes in 11 and 12 but not 10, which keeps its 3.
             d.txtLow2.setText("10,5");
             d.txtHigh2.setText("12.0");
         },
         {2, 3, 2, 2, 3},
         5,
         true},
        {"a bound that is no number",
         [](MarkRecords& d) {
             // With one unreadable bound no pair is marked and the dialog stays open for a
             // correction, without a call to the window. The mark mode has already changed to 4 by
             // then.
             d.txtLow1.setText("10");
             d.txtHigh1.setText("x");
         },
         {2, 3, 3, 3, 3},
         4,
         false},
        {"all false while only uncertain pairs show",
         [](MarkRecords& d) {
             // Pair 1 has status 2 and drops out of this view; the other four must still go from 3
             // to 2.
             review().displayPMatch();
             d.optUncheckall.setValue(true);
         },
         {2, 2, 2, 2, 2},
         2,
         true},
    };
    // Makes "10,5" a number with a decimal comma. The default locale holds for the whole process,
    // so it is set back at the end of the test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::vector<ReportPair> pairs = NumberedPairs(5);
    const double scores[] = {9.9, 10.0, 11.0, 12.0, 12.1};
    for (size_t i = 0; i < 5; ++i) {
        pairs[i].score = scores[i];
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(pairs);
        // Loading gives every pair status 3. A different value in the first pair shows whether an
        // unmarked pair keeps its own status.
        review().pairStatus[0] = 2;
        // OK refreshes the check boxes from one row above the top row, so top row 7 gives
        // "updatecheckbox 6 100".
        report().top = 7;
        report().calls.clear();
        auto& d = forms::forms::get<MarkRecords>();
        EXPECT_TRUE(d.OptCheckall.Value());
        c.choose(d);
        d.OKButton_Click();
        std::vector<std::int16_t> byId(5);
        for (size_t k = 0; k < 5; ++k) {
            // A pair takes two lines, and the first ten characters of its first line hold the
            // linkage ID. Filing each status under ID - 1 makes the comparison independent of the
            // order in which the pairs are shown.
            byId[static_cast<size_t>(std::stoi(review().pairLines[2 * k].substr(0, 10)) - 1)] =
                review().pairStatus[k];
        }
        EXPECT_EQ(byId, c.statuses);
        EXPECT_EQ(review().markMode, c.markMode);
        EXPECT_EQ(forms::forms::isLoaded<MarkRecords>(), !c.closes);
        EXPECT_EQ(report().calls,
                  c.closes ? std::vector<std::string>{"updatecheckbox 6 100"} : std::vector<std::string>{});
        // The next case needs a new dialog with its default choice and a report with an empty call
        // list.
        forms::DestroyAllForms();
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(AssignStatus, TypingABoundChoosesItsRowAndCancelChangesNothing) {
    Load(3);
    auto& d = forms::forms::get<MarkRecords>();
    // No two neighbouring entries belong to the same option, so each typed bound has to move the
    // choice; an option left on from the step before cannot pass the check.
    const std::pair<forms::TextBox*, forms::OptionButton*> rows[] = {
        {&d.txtHigh2, &d.optUncheckScore}, {&d.txtLow1, &d.optCheckScore},  {&d.txtHigh3, &d.optGrayScore},
        {&d.txtLow2, &d.optUncheckScore},  {&d.txtHigh1, &d.optCheckScore}, {&d.txtLow3, &d.optGrayScore}};
    for (const auto& [box, option] : rows) {
        box->setText("1");
        EXPECT_TRUE(option->Value()) << box->Name().toStdString();
    }
    d.CancelButton_Click();
    EXPECT_EQ(review().markMode, -1);
    // The status list has one entry more than there are pairs; the last one is 0.
    EXPECT_EQ(review().pairStatus, (std::vector<std::int16_t>{3, 3, 3, 0}));
    EXPECT_FALSE(forms::forms::isLoaded<MarkRecords>());
    forms::forms::get<MarkRecords>().cmdhelp_Click();
    // The first argument is left out of the comparison; the others are compared as text.
    EXPECT_EQ(fake.Calls().back().args.mid(1), (QStringList{"15", "27"}));
}

TEST_F(ReviewDialogs, SummaryShowsTheTotalsOfItsLastPaint) {
    Load(50);
    // Ten pairs get status 1 and one gets 2, which leaves 50 - 11 = 39 pairs with the loaded
    // status 3.
    for (size_t k = 0; k < 10; ++k) {
        review().pairStatus[k] = 1;
    }
    review().pairStatus[10] = 2;
    auto& f = forms::forms::get<frmSum>();
    f.Show();
    settle();
    EXPECT_TRUE(f.Visible());
    // Collects the range, then four totals for all pairs of the range, then the same four for the
    // pairs shown now.
    const auto boxes = [&f] {
        return QStringList{f.txtrange.Text(), f.Text1.Text(), f.Text2.Text(), f.Text3.Text(), f.Text4.Text(),
                           f.Text5.Text(),    f.Text6.Text(), f.Text7.Text(), f.Text8.Text()};
    };
    EXPECT_EQ(boxes(), (QStringList{"[1,50]", "50", "10", "1", "39", "50", "10", "1", "39"}));
    review().displayPMatch();
    EXPECT_EQ(boxes().at(5), "50"); // until it paints again
    f.Form_Paint();
    // With only uncertain pairs shown, the last four totals become 39, 0, 0 and 39, while the
    // first four still count all 50 pairs.
    EXPECT_EQ(boxes(), (QStringList{"[1,50]", "50", "10", "1", "39", "39", "0", "0", "39"}));
    f.cmdhelp_Click();
    EXPECT_EQ(fake.Calls().back().args.mid(1), (QStringList{"15", "47"}));
    f.Command1_Click();
    EXPECT_FALSE(forms::forms::isLoaded<frmSum>());
}

TEST_F(ReviewDialogs, ViewComparisonHandsOverBothPathsOrCancels) {
    gCompareCancelled = vb::kFalse;
    gReviewOpenMode = 0;
    auto& d = forms::forms::get<compareViews>();
    EXPECT_EQ(d.Caption(), "Open Views");
    // The answer must be queued before the click, because the file dialog is answered while the
    // click is being handled.
    fake.QueueFileName("/data/one.view");
    d.cmdopen1_Click();
    d.Text2.setText("typed.view");
    // A cancelled file dialog must leave the typed path in its box.
    fake.QueueFileCancel();
    d.cmdopen2_Click();
    ASSERT_EQ(fake.FileDialogs().size(), 2U);
    for (const forms::FileDialogRequest& r : fake.FileDialogs()) {
        EXPECT_EQ(r.DialogTitle, "Open Linkage View File");
        EXPECT_EQ(r.Filter, "(Linkage View)|*.view");
        EXPECT_EQ(r.FilterIndex, 1);
        EXPECT_EQ(r.InitDir.toStdString(), text::FileSystemPath("\\report"));
    }
    EXPECT_EQ(d.Text1.Text(), "/data/one.view");
    EXPECT_EQ(d.Text2.Text(), "typed.view");
    // OK passes its result on through globals: open mode 3 and the two paths, with the cancel flag
    // left false.
    d.OKButton_Click();
    EXPECT_EQ(gReviewOpenMode, 3);
    EXPECT_EQ(gReviewFile, "/data/one.view");
    EXPECT_EQ(gReviewFile2, "typed.view");
    EXPECT_EQ(gCompareCancelled, vb::kFalse);
    EXPECT_FALSE(forms::forms::isLoaded<compareViews>());

    // The close box after an earlier OK cancels, as the Cancel button does.
    const std::function<void(compareViews&)> closings[] = {
        [](compareViews& v) {
            // The window is shown and its events are handled first, so that close() acts on an
            // open window.
            v.Show();
            settle();
            v.window()->close();
        },
        [](compareViews& v) { v.CancelButton_Click(); },
    };
    for (const auto& close : closings) {
        // Set back in each round; otherwise the true value from the first closing would satisfy
        // the check on the second.
        gCompareCancelled = vb::kFalse;
        close(forms::forms::get<compareViews>());
        settle();
        EXPECT_EQ(gCompareCancelled, vb::kTrue);
        EXPECT_FALSE(forms::forms::isLoaded<compareViews>());
    }
}

TEST_F(ReviewDialogs, ModalViewComparisonOpensTheDoubleReviewOrRefusesOtherRanges) {
    Load(3);
    ASSERT_TRUE(review().saveView(folder_.Path("one.view")).ok);
    // The second view covers linkage IDs 2 to 4 and the first 1 to 3. Both ranges have three IDs,
    // so only their bounds tell them apart.
    review().firstID = 2;
    review().lastID = 4;
    ASSERT_TRUE(review().saveView(folder_.Path("other.view")).ok);
    struct Case {
        const char* second;
        bool viaCloseBox;
        bool asked;
        ViewOutcome outcome;
    };
    const Case cases[] = {{"one.view", false, true, ViewOutcome::Opened},
                          {"other.view", false, true, ViewOutcome::Refused},
                          {"one.view", true, false, ViewOutcome::Refused}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        // AskForDoubleReview does not return until its modal dialog is closed, so the user's steps
        // are queued beforehand and run inside the dialog's own event loop.
        QTimer::singleShot(0, [&c, this] {
            auto& d = forms::forms::get<compareViews>();
            fake.QueueFileName(QString::fromStdString(folder_.Path("one.view")));
            d.cmdopen1_Click();
            fake.QueueFileName(QString::fromStdString(folder_.Path(c.second)));
            d.cmdopen2_Click();
            // Both paths are filled in here as well, so the false answer comes from the close box
            // and not from an empty path.
            if (c.viaCloseBox) {
                d.window()->close();
            } else {
                d.OKButton_Click();
            }
        });
        EXPECT_EQ(AskForDoubleReview(), c.asked);
        // After a cancel there is nothing to open, so the outcome given in that row is not used.
        if (!c.asked) {
            continue;
        }
        if (c.outcome == ViewOutcome::Refused) {
            dialogs_.Expect();
        }
        // A separate state receives the two views, which leaves the shared review as it was for
        // the next round.
        ReviewState both;
        EXPECT_EQ(both.open2views(gReviewFile, gReviewFile2), c.outcome);
    }
    // Of the three rounds only the one with differing ranges may show a message.
    ASSERT_EQ(dialogs_.calls.size(), 1U);
    EXPECT_EQ(dialogs_.calls[0].text, "The two views do not have the same range of linkage ID.");
}

class Find : public ReviewDialogs {
protected:
    // Fills in the dialog without pressing OK, so a test can queue a message box answer first. The
    // column is set as text and has to match a name in the list.
    DlgFind& Open(const char* column, const char* text, bool down = true) {
        auto& d = forms::forms::get<DlgFind>();
        d.Combo1.setText(column);
        d.Text1.setText(text);
        (down ? d.opDown : d.opUp).setValue(true);
        return d;
    }
    // Returns all messages since the test began, not just the latest, and checks the icon and
    // title of each on the way. Callers therefore compare the count or take the last one.
    QStringList Messages() const {
        QStringList texts;
        for (const auto& m : fake.MessageBoxes()) {
            EXPECT_EQ(m.icon, vbExclamation);
            EXPECT_EQ(m.title, "Veltro");
            texts << m.text;
        }
        return texts;
    }
};

TEST_F(Find, OffersShownDataColumnsAndNeedsText) {
    Load(NumberedPairs(2), "given");
    // Grid columns: Score, Class, Linkage ID, Set ID, Record #, given; "given" moved before "Record #".
    std::swap(review().colIndex[4], review().colIndex[5]);
    review().refreshform(std::vector<std::int32_t>(7, 900));
    auto& d = forms::forms::get<DlgFind>();
    EXPECT_EQ(d.Combo1.ListCount(), 2);
    EXPECT_EQ(d.Combo1.List(0), "given");
    EXPECT_EQ(d.Combo1.List(1), "Record #");
    // colMap gives the grid column of each list entry. After the swap "given" stands in column 5
    // and "Record #" in 6; the four columns before them are not offered.
    EXPECT_EQ(d.colMap(), (std::vector<int>{5, 6}));
    EXPECT_EQ(d.Combo1.ListIndex(), -1);
    EXPECT_TRUE(d.opDown.Value());
    // OK is enabled only while there is text to search for, and it is disabled again when the text
    // is removed.
    EXPECT_FALSE(d.OKButton.Enabled());
    d.Text1.setText("a");
    EXPECT_TRUE(d.OKButton.Enabled());
    d.Text1.setText("");
    EXPECT_FALSE(d.OKButton.Enabled());
    // The column list is filled when the dialog is created, so a hidden column shows its effect
    // only in a new dialog.
    forms::DestroyAllForms();

    review().colHide[5] = true;
    EXPECT_EQ(forms::forms::get<DlgFind>().Combo1.ListCount(), 1);
    // No column chosen: nothing can be found.
    auto& none = forms::forms::get<DlgFind>();
    none.Text1.setText("a0");
    // Queued before the click, since the failed search shows its message box before OKButton_Click
    // returns.
    fake.QueueMsgBox(forms::vbOK);
    none.OKButton_Click();
    EXPECT_EQ(Messages(), QStringList{"Cannot find 'a0'"});
}

TEST_F(Find, FirstLineIsFoundGoingUpNotDownAndEachMatchOnceThenTheMessage) {
    Load(Named({"x", "ABC", "y", " abc ", "abc"}));
    // Puts "abc" into the name cell of the first File 1 line, which makes row 1 a match too. The
    // other matches are in File 2 lines: pair 2 is row 4, pair 4 row 8 and pair 5 row 10.
    review().pairLines[0] = "         1\t     0\t       1\tabc\t\t";
    report();
    auto& d = Open("name", "abc");
    d.OKButton_Click();
    // Going down starts below the top row, so the first line is passed over; the matches follow.
    EXPECT_EQ(report().calls, (std::vector<std::string>{"found 4"}));
    // The window is given the grid column of the name, 6, although the name is the fourth cell of
    // the stored line.
    EXPECT_EQ(report().col, 6);
    d.OKButton_Click();
    d.OKButton_Click();
    fake.QueueMsgBox(forms::vbOK);
    // No match is left below row 10, so this search shows the message, moves nothing and leaves
    // the dialog open.
    d.OKButton_Click();
    EXPECT_EQ(report().calls, (std::vector<std::string>{"found 4", "found 8", "found 10"}));
    EXPECT_EQ(Messages(), QStringList{"Cannot find 'abc'"});
    EXPECT_TRUE(forms::forms::isLoaded<DlgFind>());

    report().top = 1;
    report().calls.clear();
    d.opUp.setValue(true);
    // Going up includes the top row itself, so the match in row 1 that the downward search passed
    // over is found now.
    d.OKButton_Click();
    EXPECT_EQ(report().calls, (std::vector<std::string>{"found 1"}));
    EXPECT_EQ(report().top, 1);
    // Typed blanks count; the cell's do not.
    d.Text1.setText(" abc");
    d.opDown.setValue(true);
    fake.QueueMsgBox(forms::vbOK);
    d.OKButton_Click();
    // The message from the earlier downward search is still in the list, so one more failure makes
    // two.
    EXPECT_EQ(Messages().size(), 2);
}

// Find compares the typed text with each value as the review shows it, without regard to case: a letter typed
// with its accent, capital or small, finds the value whether the file holds it as one Latin-1 byte or in
// UTF-8, and Windows' letters of 0x80-0x9F alike; a value without the accent is another value.
TEST_F(Find, ATypedLetterFindsTheValueAsShownWhateverItsBytesAndCase) {
    // The second line of pair i is review row 2i + 2.
    Load(Named({"x", "MOR\xE9NO", "MOR\xC3\xA9NO", "MORENO",
                "\x8C"
                "UVRE",
                "mor\xC9no", "\xC5\x92uvre"}));
    // The loaded values stand in these rows: 4 and 12 hold the accented name in Latin-1, 6 holds
    // it in UTF-8 and 8 holds it without the accent. Row 10 has the ligature as the byte 0x8C and
    // row 14 has it in UTF-8. The last case has a grave accent, which matches none of them.
    struct Case {
        QString typed;
        std::vector<std::string> found;
    } cases[] = {
        {QStringLiteral("MORÉNO"), {"found 4", "found 6", "found 12"}},
        {QStringLiteral("moréno"), {"found 4", "found 6", "found 12"}},
        {QStringLiteral("MORENO"), {"found 8"}},
        {QStringLiteral("œuvre"), {"found 10", "found 14"}},
        {QStringLiteral("MORÈNO"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case starts with an empty call list and a search from the top.
        forms::DestroyAllForms();
        report();
        auto& d = forms::forms::get<DlgFind>();
        d.Show();
        forms::testing::Pick(d.Combo1, QStringLiteral("name"));
        QTest::mouseClick(d.Text1.widget(), Qt::LeftButton);
        // The text goes in by key events and not by setText, so the path from the keyboard to the
        // search is covered too.
        forms::testing::TypeKeys(d.Text1.widget(), c.typed);
        ASSERT_EQ(d.Text1.Text(), c.typed);
        // Runs one click more than there are matches. The last click must fail, so only then is an
        // answer queued; with no expected match the first click is already that one.
        for (size_t k = 0; k <= c.found.size(); ++k) {
            if (k == c.found.size()) {
                fake.QueueMsgBox(forms::vbOK);
            }
            QTest::mouseClick(d.OKButton.widget(), Qt::LeftButton);
        }
        EXPECT_EQ(report().calls, c.found);
        EXPECT_EQ(Messages().back(), QStringLiteral("Cannot find '") + c.typed + QLatin1Char('\''));
    }
}

TEST_F(Find, TurnsPagesDownAndUp) {
    std::vector<std::string> names(10, "n");
    names[4] = names[8] = "hit";
    Load(Named(names));
    review().pageSize = 3;
    // The page numbers have to be worked out again after the page size changes. Ten pairs at three
    // a page give pages 0 to 3, with the hits at index 4 on page 1 and index 8 on page 2.
    review().computePages();
    report();
    auto& d = Open("name", "hit");
    d.OKButton_Click();
    EXPECT_EQ(review().curPage, 1);
    EXPECT_EQ(report().row, 4); // line 9: the second line of pair 4, the second pair of page 2
    d.OKButton_Click();
    EXPECT_EQ(review().curPage, 2);
    EXPECT_EQ(review().numPagePairs, 3);
    // Index 8 is the third pair of its page, and the second line of that pair is row 6.
    EXPECT_EQ(report().row, 6);
    // Going up starts at the top row's own line, which stands one row above the next search going up.
    d.opUp.setValue(true);
    d.OKButton_Click();
    // The same hit at row 6 is found once more without turning a page, and the top row moves to 5.
    // The next search up starts there and so gets past it.
    EXPECT_EQ(report().top, 5);
    d.OKButton_Click();
    EXPECT_EQ(review().curPage, 1);
    EXPECT_EQ(review().numPagePairs, 3);
    EXPECT_EQ(report().row, 4);
    EXPECT_EQ(report().top, 3);
    EXPECT_EQ(report().calls,
              (std::vector<std::string>{"found 4 page", "found 6 page", "found 6", "found 4 page"}));
}

class PairView : public ReviewDialogs {
protected:
    dataform& Open(std::int32_t row) {
        // The row has to be set before the form is created, because the form picks its pair from
        // the current row at that point.
        report().row = row;
        return forms::forms::get<dataform>();
    }
};

TEST_F(PairView, ShowsThePairOfTheCurrentRowFieldByField) {
    Load(NumberedPairs(3), "given");
    review().pairStatus = {2, 1, 3, 0};
    // Row 0 lies above the first pair and still opens it. Rows 1 and 2 are the two lines of that
    // pair, so all three give pair row 1.
    for (const std::int32_t row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        dataform& v = Open(row);
        EXPECT_EQ(v.pairRow(), 1);
        forms::DestroyAllForms();
    }
    dataform& v = Open(4);
    // pairRow is the first line of the pair: row 4 is the second line of pair 2, which starts at
    // row 3.
    EXPECT_EQ(v.pairRow(), 3);
    EXPECT_EQ(v.Caption(), "Linked Pair View ");
    EXPECT_EQ(v.Label2.Caption(), "Linkage ID=2");
    EXPECT_EQ(v.Label3.Caption(), "Score=10.0");
    EXPECT_EQ(v.Label4.Caption(), "Class=5");
    EXPECT_EQ(v.statusChoice(), 1);
    // Equal cache keys mean that both pixmaps share the same contents, so the picture can be
    // checked without comparing pixels.
    EXPECT_EQ(v.MSFlexGrid2.CellPicture().cacheKey(), StatusPicture(1).cacheKey());
    forms::FlexGrid& g = v.MSFlexGrid1;
    ASSERT_EQ(g.Rows(), 7);
    EXPECT_EQ(g.TextMatrix(0, 0), "Field Name");
    EXPECT_EQ(g.TextMatrix(0, 1), "File 1");
    EXPECT_EQ(g.TextMatrix(0, 2), "File 2");
    for (int r = 1; r <= 4; ++r) {
        // The first four fields stay in the grid with height 0, so a grid row here has the same
        // number as the field's column in the review.
        EXPECT_EQ(g.RowHeight(r), 0) << r;
    }
    EXPECT_EQ(g.TextMatrix(5, 0), "Record #");
    EXPECT_EQ(g.TextMatrix(6, 0), "given");
    EXPECT_EQ(g.TextMatrix(6, 1), "a1");
    EXPECT_EQ(g.TextMatrix(6, 2), "b1");
    g.setRow(6);
    g.setCol(2);
    // The File 2 value takes its colour from the review cell it came from: row 4, the second line
    // of the pair, and column 6.
    EXPECT_EQ(g.CellBackColor(), 0x40006);
    EXPECT_GT(g.RowHeight(6), 0);

    // Copy by Ctrl+C and by the pop-up menu; Ctrl+Shift+C does not copy.
    g.setRow(6);
    g.setCol(1);
    g.setColSel(2);
    int key = 67;
    v.MSFlexGrid1_KeyDown(key, forms::vbCtrlMask + forms::vbShiftMask);
    v.MSFlexGrid1_KeyDown(key, forms::vbCtrlMask);
    fake.QueuePopupChoice("menucopy");
    v.MSFlexGrid1_MouseDown(forms::vbRightButton, 0, 10, 10);
    // Only one clear and set comes before the pop-up menu, which shows that the first key press,
    // with Shift, copied nothing.
    EXPECT_EQ(fake.CallNames(), (QStringList{"Clipboard.Clear", "Clipboard.SetText", "PopupMenu",
                                             "Clipboard.Clear", "Clipboard.SetText"}));
    // The selected cells of the row are joined by a tab.
    EXPECT_EQ(fake.Calls()[1].args, QStringList{"a1\tb1"});
    forms::DestroyAllForms();

    // A hidden field is not listed; a deduplication names its records A and B.
    review().colHide[5] = true;
    gMatchSetting->deduplicating(vb::kTrue);
    dataform& dedup = Open(1);
    // The hidden field keeps its row, with height 0, so the rows of other fields do not shift.
    EXPECT_EQ(dedup.MSFlexGrid1.RowHeight(6), 0);
    EXPECT_EQ(dedup.MSFlexGrid1.TextMatrix(0, 1), "Record A");
    EXPECT_EQ(dedup.MSFlexGrid1.TextMatrix(0, 2), "Record B");
}

// Follows the chosen status through buttons, keys and clicks. A click changes only what the form
// shows; the review gets the value when the user moves to another pair or presses OK.
TEST_F(PairView, MovesWriteTheChosenStatusAndEachPairShowsItsOwn) {
    Load(4);
    review().pairStatus = {2, 0, 3, 1, 0};
    dataform& v = Open(1);
    EXPECT_TRUE(v.CmdNext.Enabled());
    v.MSFlexGrid2_Click(); // 2 -> 3, shown only
    EXPECT_EQ(v.statusChoice(), 3);
    EXPECT_EQ(review().pairStatus[0], 2);
    v.CmdNext_Click();
    // Next stores the 3 chosen by the click and has the window redraw its grid and check boxes.
    EXPECT_EQ(review().pairStatus[0], 3);
    EXPECT_EQ(report().calls, (std::vector<std::string>{"updateGrid 0 100", "updatecheckbox 1 100"}));
    // A pair that was never marked shows no status, and moving on writes none.
    EXPECT_EQ(v.pairRow(), 3);
    EXPECT_EQ(v.statusChoice(), 0);
    EXPECT_TRUE(v.MSFlexGrid2.CellPicture().isNull());
    int down = forms::vbKeyDown;
    // The Down key moves on like Next. The pair left behind has no status, and its 0 must not turn
    // into a mark.
    v.MSFlexGrid1_KeyDown(down, 0);
    EXPECT_EQ(review().pairStatus[1], 0);
    EXPECT_EQ(v.statusChoice(), 3);
    int up = forms::vbKeyUp;
    v.MSFlexGrid1_KeyDown(up, 0);
    EXPECT_EQ(v.pairRow(), 3);
    // Picking a status on the status cell starts at true match.
    v.MSFlexGrid2_Click();
    EXPECT_EQ(v.statusChoice(), 1);
    int n = 78;
    v.MSFlexGrid2_KeyDown(n, 0); // false match, then Next
    EXPECT_EQ(review().pairStatus[1], 2);
    EXPECT_EQ(v.pairRow(), 5);
    // The first step goes from pair row 5 to 3, the second to 1, where Back is disabled.
    v.cmdBack_Click();
    v.cmdBack_Click();
    EXPECT_EQ(v.pairRow(), 1);
    EXPECT_FALSE(v.cmdBack.Enabled());
    v.cmdBack_Click(); // at the first pair nothing happens
    EXPECT_EQ(v.pairRow(), 1);
    // To the last pair: Next is disabled there; M on the Next button then does nothing.
    for (int i = 0; i < 3; ++i) {
        // Three steps of two rows lead from pair row 1 to 7, the last of the four pairs.
        v.CmdNext_Click();
    }
    EXPECT_EQ(v.pairRow(), 7);
    EXPECT_FALSE(v.CmdNext.Enabled());
    int m = 77;
    v.CmdNext_KeyDown(m, 0);
    EXPECT_EQ(review().pairStatus[3], 1);
    v.MSFlexGrid2_Click();
    // Drops the entries of the moves, so that only what OK asks of the window is compared.
    report().calls.clear();
    v.OKButton_Click();
    // Pair 1 went from 2 to 3, pair 2 from none to 2 and pair 4 from 1 to 2. Pair 3 was visited
    // but not changed.
    EXPECT_EQ(review().pairStatus, (std::vector<std::int16_t>{3, 2, 3, 2, 0}));
    EXPECT_EQ(report().calls, (std::vector<std::string>{"top 7", "updatecheckbox 7 100"}));
    EXPECT_FALSE(forms::forms::isLoaded<dataform>());
}

TEST_F(PairView, OnePairCancelAndTheReadOnlyLayout) {
    Load(1);
    dataform& one = Open(1);
    EXPECT_FALSE(one.CmdNext.Enabled());
    int m = 77;
    // With a single pair there is nowhere to move, yet the key still stores true match.
    one.MSFlexGrid1_KeyDown(m, 0);
    EXPECT_EQ(review().pairStatus[0], 1);
    EXPECT_EQ(one.pairRow(), 1);
    one.MSFlexGrid2_Click();
    report().calls.clear();
    one.CancelButton_Click();
    EXPECT_EQ(review().pairStatus[0], 1);
    // The click had moved the shown status on from 1. Cancel drops that choice but still scrolls
    // the window to the pair.
    EXPECT_EQ(report().calls, (std::vector<std::string>{"top 1"}));
    forms::forms::get<dataform>().cmdhelp_Click();
    EXPECT_EQ(fake.Calls().back().args.mid(1), (QStringList{"15", "45"}));
    forms::DestroyAllForms();

    // One pair more than the limit is the smallest review that opens in the read-only layout.
    Load(dataform::kReadOnlyAbove + 1);
    dataform& big = Open(3);
    // The controls for choosing a status and for moving by button are hidden, and Cancel becomes
    // the way to close.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&big.OKButton, &big.cmdBack, &big.CmdNext,
                                                                    &big.MSFlexGrid2, &big.Label1}) {
        EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
    }
    EXPECT_TRUE(big.CancelButton.Visible());
    EXPECT_EQ(big.CancelButton.Caption(), "Close");
    EXPECT_EQ(big.Label2.Caption(), "Linkage ID=2");
    int b = 66;
    // The grid's keys still work without the buttons: this one moves from pair row 3 to 5.
    big.MSFlexGrid1_KeyDown(b, 0);
    EXPECT_EQ(big.pairRow(), 5);
}

} // namespace
} // namespace veltro::review_test
