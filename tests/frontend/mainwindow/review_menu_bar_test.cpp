// The review window inside the main window: its menu bar in place of the main one while it is open, the
// keys of the menus shown, and its Tools and Help entries reaching the main window's commands.
#include "frontend/core/history.h"
#include "frontend/core/options.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/review/compare_views.h"
#include "frontend/review/dlg_import.h"
#include "frontend/review/dlg_range.h"
#include "frontend/review/frm_sum.h"
#include "frontend/review/report.h"
#include "frontend/review/review_commands.h"
#include "frontend/review/review_opening.h"
#include "frontend/review/review_state.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/mainwindow/main_window_test.h"
#include "tests/frontend/review/review_fixture.h"
#include "tests/platform/forms/support/qt_messages.h"
#include "tests/platform/forms/support/screen_checks.h"
#include "tests/platform/forms/support/user_input.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <utility>

namespace veltro::testing {
namespace {

class ReviewInMainWindow : public MainWindowTest {
protected:
    // The main window with a review of a database linkage of `pairs` pairs open in it.
    Report& OpenReview(frmVeltro& m, int pairs = 40, double height = 9000) {
        // The colours the program starts with when no options file says otherwise.
        gOptions = gDefaultOptions;
        m.Move(0, 0, 15000, height);
        m.Show();
        settle();
        std::filesystem::create_directories(folder->Path("report"));
        const std::string cfg = review_test::WriteDelimitedConfig(*folder, false, 4);
        gReviewFile = folder->Write(
            "report.txt", review_test::ReportText(cfg, {"name"}, review_test::NumberedPairs(pairs)));
        gReviewOpenMode = 0;
        Report* w = ShowReviewWindow();
        EXPECT_NE(w, nullptr);
        settle();
        return *w;
    }
    static QList<QAction*> Actions(const std::vector<forms::Menu*>& menus) {
        QList<QAction*> actions;
        for (forms::Menu* menu : menus) {
            actions << menu->action();
        }
        return actions;
    }
    static QStringList VisibleTitles(QMenuBar* bar) {
        QStringList titles;
        for (QAction* a : bar->actions()) {
            if (a->isVisible()) {
                titles << a->text();
            }
        }
        return titles;
    }
};

TEST_F(ReviewInMainWindow, ReviewMenuBarReplacesTheMainOneWhileTheReviewIsOpen) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    QMenuBar* bar = m.window()->menuBar();
    Report& w = OpenReview(m);
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(m.ActiveForm(), &w);
    EXPECT_EQ(bar->actions(), Actions(w.TopMenus()));
    EXPECT_EQ(VisibleTitles(bar), (QStringList{"Manual  Review", "Data", "Tools", "Help"}));

    // Tools > Options... shows the options dialog; Help > Contents... looks for the user's guide.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (forms::Form* f = forms::FindForm(QStringLiteral("frmOption"))) {
            shown = f->Name();
            f->Unload();
        }
    });
    w.menuOptions.action()->trigger();
    settle();
    EXPECT_EQ(shown, QStringLiteral("frmOption"));
    fake.Reset();
    fake.QueueMsgBox(forms::vbOK);
    w.viewHelp.action()->trigger();
    ASSERT_EQ(fake.MessageBoxes().size(), 1U);
    EXPECT_TRUE(
        fake.MessageBoxes()[0].text.startsWith(QStringLiteral("The user's guide is not installed: ")));

    ASSERT_TRUE(w.Unload());
    settle();
    EXPECT_EQ(bar->actions(), Actions(m.TopMenus()));
    EXPECT_TRUE(VisibleTitles(bar).contains(QStringLiteral("&File")) ||
                VisibleTitles(bar).contains(QStringLiteral("File")));
}

// Chooses `item` of the menu bar's `top` menu with the mouse.
void ChooseFromMenuBar(QMenuBar* bar, forms::Menu& top, forms::Menu& item) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top.action()).center());
    QMenu* menu = top.menu();
    ASSERT_TRUE(menu && menu->isVisible()) << top.Name().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item.action()).center());
}

// The about box and the summary are dialogs owned by the main window, so that a window manager keeps them
// above it, and modeless: the main window's menus open while they are shown.
TEST_F(ReviewInMainWindow, TheAboutBoxAndTheSummaryStayAboveTheMainWindowModeless) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    QMenuBar* bar = m.window()->menuBar();
    const auto expectOwnedModeless = [&](const QString& name, forms::Menu& top) {
        SCOPED_TRACE(name.toStdString());
        forms::Form* f = forms::FindForm(name);
        ASSERT_NE(f, nullptr);
        test_support::ExpectOwnedModeless(f->frameWidget(), m.window());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top.action()).center());
        EXPECT_EQ(QApplication::activePopupWidget(), top.menu());
        QTest::keyClick(top.menu(), Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(f->Unload());
        settle();
    };
    m.Move(0, 0, 15000, 9000);
    m.Show();
    settle();
    ChooseFromMenuBar(bar, m.mnuHelp, m.mnuAbout);
    expectOwnedModeless(QStringLiteral("frmAbout"), m.mnuHelp);

    Report& r = OpenReview(m);
    ChooseFromMenuBar(bar, r.subMenuData, r.subSummary);
    expectOwnedModeless(QStringLiteral("frmSum"), r.subMenuData);
}

// The open summary shows the totals of the moment: a pair marked while it is open counts once the summary
// is uncovered, or once the Summary command is given again from the toolbar or the Data menu.
TEST_F(ReviewInMainWindow, TheOpenSummaryShowsTheTotalsOfTheMomentAgain) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    QMenuBar* bar = m.window()->menuBar();
    Report& w = OpenReview(m);
    ChooseFromMenuBar(bar, w.subMenuData, w.subSummary);
    settle();
    auto* sum = dynamic_cast<frmSum*>(forms::FindForm(QStringLiteral("frmSum")));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->Text2.Text(), QStringLiteral("0"));
    EXPECT_EQ(sum->Text4.Text(), QStringLiteral("40"));
    struct Case {
        const char* how;
        std::function<void()> again;
    };
    const Case cases[] = {
        {"the summary uncovered", [sum] { forms::testing::Uncover(*sum); }},
        {"the toolbar's Summary", [&m] { QTest::mouseClick(m.ViewCMD(6).widget(), Qt::LeftButton); }},
        {"Data > Summary...", [&] { ChooseFromMenuBar(bar, w.subMenuData, w.subSummary); }},
    };
    int marked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The next pair's first row clicked and marked a true match with its key.
        forms::testing::ClickCell(w.MSHFlexGrid1, 2 * marked + 1, 1);
        m.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m.window()));
        QTest::keyClick(w.MSHFlexGrid1.widget(), Qt::Key_M);
        settle();
        ++marked;
        ASSERT_EQ(TheReview().numchecked(), marked);
        EXPECT_EQ(sum->Text2.Text(), QString::number(marked - 1));
        c.again();
        settle();
        EXPECT_EQ(sum->Text2.Text(), QString::number(marked));
        EXPECT_EQ(sum->Text4.Text(), QString::number(40 - marked));
        EXPECT_EQ(sum->Text3.Text(), QStringLiteral("0"));
    }
}

// The keys of the menus as a registrar presses them, with the view commands showing the review window as
// the program does.
class MenuKeys : public ReviewInMainWindow {
protected:
    void SetUp() override {
        ReviewInMainWindow::SetUp();
        shown_ = 0;
        SetReviewWindowShower([] {
            ++shown_;
            ShowReviewWindow();
        });
    }
    void TearDown() override {
        SetReviewWindowShower(nullptr);
        ReviewInMainWindow::TearDown();
    }
    // The key pressed where the keyboard is, in the main window made active first.
    static void Press(frmVeltro& m, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        Activate(m);
        PressHere(m, key, modifiers);
    }
    static void Activate(frmVeltro& m) {
        m.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m.window()));
    }
    static void PressHere(frmVeltro& m, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : m.window(), key, modifiers);
        settle();
    }
    // The titles of the file dialogs the key asked for, each dialog cancelled.
    QStringList DialogsOf(frmVeltro& m, Qt::Key key) {
        fake.Reset();
        fake.QueueFileCancel();
        fake.QueueFileCancel();
        Press(m, key);
        QStringList titles;
        for (const auto& request : fake.FileDialogs()) {
            titles << request.DialogTitle;
        }
        fake.Reset();
        return titles;
    }
    // The modal window the key showed, closed again.
    static QString WindowOf(frmVeltro& m, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        static QString shown;
        shown.clear();
        Activate(m);
        QTimer::singleShot(0, [] {
            for (forms::Form* f : forms::LoadedForms()) {
                if (f->Name() != QStringLiteral("Report") && f->Name() != QStringLiteral("frmVeltro") &&
                    f->Visible()) {
                    shown = f->Name();
                    f->Unload();
                    return;
                }
            }
        });
        PressHere(m, key, modifiers);
        return shown;
    }
    QStringList Ambiguities() const { return qt.containing(QStringLiteral("Ambiguous shortcut")); }

    inline static int shown_ = 0;
    forms::testing::QtMessages qt;
};

TEST_F(MenuKeys, EachKeyOfTheMenuShownActsOnceWithAndWithoutAReview) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    Report& w = OpenReview(m);
    const QString newView = QStringLiteral("Select Linkage Report for Manual View");
    const QString openView = QStringLiteral("Open Linkage View File");
    // The review's menu: each key once.
    EXPECT_EQ(DialogsOf(m, Qt::Key_N), QStringList{newView});
    EXPECT_EQ(DialogsOf(m, Qt::Key_O), QStringList{openView});
    EXPECT_EQ(WindowOf(m, Qt::Key_F, Qt::ControlModifier), QStringLiteral("DlgFind"));
    EXPECT_EQ(WindowOf(m, Qt::Key_F2, Qt::NoModifier), QStringLiteral("dataform"));
    // A review of a report has no view file: Save View asks for one and writes it and the working view.
    const std::string chosen = folder->Path("report/chosen.view");
    fake.QueueFileName(QString::fromStdString(chosen));
    Press(m, Qt::Key_S);
    ASSERT_EQ(fake.FileDialogs().size(), 1U);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Save View"));
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_TRUE(std::filesystem::exists(folder->Path("report/workingview.default")));
    fake.Reset();
    Press(m, Qt::Key_R);
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(gReviewOpenMode, 2);
    ASSERT_NE(forms::FindForm(QStringLiteral("Report")), nullptr);
    EXPECT_NE(forms::FindForm(QStringLiteral("Report")), &w);

    // The main window alone: its menu's keys, each once.
    ASSERT_TRUE(forms::FindForm(QStringLiteral("Report"))->Unload());
    settle();
    EXPECT_EQ(DialogsOf(m, Qt::Key_N), QStringList{newView});
    EXPECT_EQ(DialogsOf(m, Qt::Key_O), QStringList{openView});
    fake.QueueMsgBox(forms::vbOK);
    Press(m, Qt::Key_F1, Qt::NoModifier);
    ASSERT_EQ(fake.MessageBoxes().size(), 1U);
    EXPECT_TRUE(
        fake.MessageBoxes()[0].text.startsWith(QStringLiteral("The user's guide is not installed: ")));
    fake.Reset();
    Press(m, Qt::Key_R);
    EXPECT_EQ(shown_, 2);
    EXPECT_EQ(gReviewOpenMode, 2);
    EXPECT_NE(forms::FindForm(QStringLiteral("Report")), nullptr);
    EXPECT_EQ(Ambiguities(), QStringList{});
}

// A review opened from a recent view item enables the main window's Save View as well; Ctrl+S is the
// review's Save View and writes the view file it came from.
TEST_F(MenuKeys, CtrlSInAReviewFromARecentViewWritesItsViewFile) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    Report& first = OpenReview(m, 6);
    const std::string view = folder->Path("report/mine.view");
    fake.QueueFileName(QString::fromStdString(view));
    first.subSaveViewAs.action()->trigger();
    ASSERT_TRUE(std::filesystem::exists(view));
    ASSERT_TRUE(first.Unload());
    settle();
    AddHistoryEntry(view, text::ProgramFolder() + "\\veltroview.his");
    static_cast<ReviewCommandHost&>(m).RefreshRecentViews();
    fake.Reset();

    ChooseFromMenuBar(m.window()->menuBar(), m.menuView, m.view1);
    settle();
    auto* w = dynamic_cast<Report*>(forms::FindForm(QStringLiteral("Report")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gReviewOpenMode, 1);
    EXPECT_EQ(TheReview().viewFile, view);
    EXPECT_TRUE(m.viewSave.Enabled());
    EXPECT_NE(TheReview().pairStatus[0], 1);
    // The first pair clicked and marked a true match with its key, then Ctrl+S.
    forms::testing::ClickCell(w->MSHFlexGrid1, 1, 1);
    Press(m, Qt::Key_M, Qt::NoModifier);
    EXPECT_EQ(TheReview().pairStatus[0], 1);
    Press(m, Qt::Key_S);
    EXPECT_TRUE(fake.FileDialogs().empty());
    EXPECT_EQ(Ambiguities(), QStringList{});

    // The view file holds the mark.
    ASSERT_TRUE(w->Unload());
    settle();
    TheReview() = ReviewState{};
    ASSERT_EQ(TheReview().OpenView(view), ViewOutcome::Opened);
    EXPECT_EQ(TheReview().pairStatus[0], 1);
}

// A review just opened takes its keys where the keyboard is: its grid has the focus, the first pair's row
// current, so that M marks the first pair without a click, whichever way the review came (a report, with or
// without the fields dialog, a view, a double review), the dialog before it closed by a click or by Enter.
TEST_F(MenuKeys, AReviewJustOpenedTakesItsKeysInItsGrid) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    gOptions = gDefaultOptions;
    m.Move(0, 0, 15000, 9000);
    m.Show();
    settle();
    std::filesystem::create_directories(folder->Path("report"));
    const auto pairs = review_test::NumberedPairs(6);
    // A linkage of two delimited files: its report opens through the fields dialog.
    std::string data;
    for (int i = 1; i <= 6; ++i) {
        data += std::to_string(i) + ",name" + std::to_string(i) + "\r\n";
    }
    const std::string fields = "Data Items=id,name\r\nSeqNums=1,2\r\n";
    const std::string linkage = folder->Write(
        "linkage.cfg", "[Data Type]\r\nData Source Type=3\r\n[NAACCR Delimited File]\r\nFile Name=" +
                           folder->Write("one.csv", data) +
                           "\r\nDelimiter=44\r\nStart Row Number=1\r\n[Fields]\r\n" + fields +
                           "[Client]\r\nData Source Type=3\r\nFile Name=" + folder->Write("two.csv", data) +
                           "\r\nDelimiter=44\r\nStart Row Number=1\r\n[Client Fields]\r\n" + fields +
                           "[General]\r\nDeduplicating=No\r\n[Matching Fields]\r\nData Items=name\r\n"
                           "[Client Matching Fields]\r\nData Items=name\r\n[ID Fields]\r\nData Items=id\r\n"
                           "[Client ID Fields]\r\nData Items=id\r\n");
    const QString linkageReport = QString::fromStdString(
        folder->Write("report/linkage.txt", review_test::ReportText(linkage, {"name"}, pairs)));
    // A linkage whose File 1 is a database: its report opens without a dialog. Two views of it.
    const QString databaseReport = QString::fromStdString(folder->Write(
        "report/database.txt",
        review_test::ReportText(review_test::WriteDelimitedConfig(*folder, false, 4), {"name"}, pairs)));
    const QString views[] = {QString::fromStdString(folder->Path("report/one.view")),
                             QString::fromStdString(folder->Path("report/two.view"))};
    for (const QString& view : views) {
        ReviewState r;
        review_test::LoadFromPairs(r, *folder, pairs);
        ASSERT_TRUE(r.saveView(view.toStdString()).ok);
    }
    // Enter where the keyboard is in the dialog; a dialog that Enter does not close is closed by its frame.
    const auto enter = [](forms::Form& dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.window()));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr) << dialog.Name().toStdString() << " has no focus";
        QTest::keyClick(focus != nullptr ? focus : dialog.window(), Qt::Key_Return);
        if (dialog.IsLoaded()) {
            ADD_FAILURE() << "Enter left " << dialog.Name().toStdString() << " open";
            dialog.window()->close();
        }
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        int mode;
    };
    const Case cases[] = {
        {"New View of a linkage of two files, the fields dialog's OK clicked",
         [&] {
             fake.QueueFileName(linkageReport);
             forms::testing::WhenShown<DlgImport>(
                 [](DlgImport& d) { QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton); });
             Press(m, Qt::Key_N);
         },
         0},
        {"New View of a linkage from a database",
         [&] {
             fake.QueueFileName(databaseReport);
             Press(m, Qt::Key_N);
         },
         0},
        {"Open View",
         [&] {
             fake.QueueFileName(views[0]);
             Press(m, Qt::Key_O);
         },
         1},
        {"Double Review",
         [&] {
             forms::testing::WhenShown<compareViews>([&](compareViews& d) {
                 forms::testing::TypeOver(d.Text1, views[0]);
                 forms::testing::TypeOver(d.Text2, views[1]);
                 enter(d);
             });
             auto* shown = dynamic_cast<Report*>(forms::FindForm(QStringLiteral("Report")));
             ASSERT_NE(shown, nullptr);
             ChooseFromMenuBar(m.window()->menuBar(), shown->subReview, shown->subDblView);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        c.open();
        settle();
        auto* w = dynamic_cast<Report*>(forms::FindForm(QStringLiteral("Report")));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(TheReview().reviewLoaded);
        EXPECT_EQ(gReviewOpenMode, c.mode);
        QWidget* grid = w->MSHFlexGrid1.widget();
        // The main window active again once a dialog before the review closed, as the window manager makes
        // it.
        Activate(m);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus))
            << (focus ? focus->metaObject()->className() : "nothing") << " has the keyboard";
        EXPECT_EQ(w->MSHFlexGrid1.Row(), 1);
        EXPECT_EQ(w->MSHFlexGrid1.Col(), 0);
        ASSERT_EQ(TheReview().pairStatus[0], 3);
        // M where the keyboard is, with no click before it.
        PressHere(m, Qt::Key_M, Qt::NoModifier);
        EXPECT_EQ(TheReview().pairStatus[0], 1);
        EXPECT_EQ(w->MSHFlexGrid1.Row(), 3);
    }
}

// The menu bar by keyboard, where the review's menus stand: F10, or Alt pressed and released alone, shows the
// first menu current; Down opens it and Enter chooses its first entry (New View's dialog); Escape leaves the
// bar, and M marks the pair where the keyboard was. The main window's own bar is reached by F10 as well.
TEST_F(MenuKeys, F10OrAltAloneReachTheReviewsMenusAndEscapeGivesTheMarkingKeysBack) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    Report& w = OpenReview(m, 6);
    QMenuBar* bar = m.window()->menuBar();
    const std::pair<const char*, Qt::Key> ways[] = {{"F10", Qt::Key_F10}, {"Alt alone", Qt::Key_Alt}};
    int marked = 0;
    for (const auto& [name, key] : ways) {
        SCOPED_TRACE(name);
        fake.Reset();
        fake.QueueFileCancel();
        Press(m, key, Qt::NoModifier);
        ASSERT_EQ(bar->activeAction(), w.subReview.action());
        EXPECT_TRUE(test_support::DrawnHighlighted(bar, w.subReview.action()));
        PressHere(m, Qt::Key_Down, Qt::NoModifier);
        ASSERT_EQ(QApplication::activePopupWidget(), w.subReview.menu());
        EXPECT_EQ(w.subReview.menu()->activeAction(), w.subNewView.action());
        QTest::keyClick(w.subReview.menu(), Qt::Key_Return);
        settle();
        ASSERT_EQ(fake.FileDialogs().size(), 1U);
        EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Select Linkage Report for Manual View"));

        Press(m, key, Qt::NoModifier);
        ASSERT_EQ(bar->activeAction(), w.subReview.action());
        PressHere(m, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_EQ(bar->activeAction(), nullptr);
        ASSERT_EQ(TheReview().pairStatus[marked], 3);
        PressHere(m, Qt::Key_M, Qt::NoModifier);
        EXPECT_EQ(TheReview().pairStatus[marked], 1);
        ++marked;
    }

    ASSERT_TRUE(w.Unload());
    settle();
    Press(m, Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(bar->activeAction(), m.mnuFile.action());
    PressHere(m, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(Ambiguities(), QStringList{});
}

class ScreensReview : public ReviewInMainWindow {};

TEST_F(ScreensReview, MainWindowWithAReviewAndItsDataMenu) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    Report& w = OpenReview(m);
    w.Move(0, 0, 14000, 6500);
    settle();
    ASSERT_NE(w.subMenuData.menu(), nullptr);
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(GrabWithMenuOpen(m, w.subMenuData)
                    .save(QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro_review_menus.png")));
    // The Manual Review menu with its keys.
    EXPECT_TRUE(GrabWithMenuOpen(m, w.subReview)
                    .save(QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro_review_keys.png")));
    // The menu bar entered by F10: its first menu marked, the grid without the keyboard meanwhile.
    m.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.window()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    settle();
    EXPECT_TRUE(forms::GrabForm(m).save(QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro_review_f10.png")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// A review of 100,000 pairs in a main window of 1000 x 740 pixels: the legend and the whole page bar
// stand in view at the review window's own size.
TEST_F(ScreensReview, PageBarStandsWholeInASmallMainWindow) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    SetReviewModalHook([](forms::Form& f) {
        ASSERT_EQ(f.Name(), QStringLiteral("DlgRange"));
        auto& d = static_cast<DlgRange&>(f);
        d.Text2.setText(QStringLiteral("100000"));
        d.OKButton.click();
    });
    Report& w = OpenReview(m, 100000, 11100);
    SetReviewModalHook({});
    ASSERT_EQ(m.window()->size(), QSize(1000, 740));
    forms::FlexGrid& bar = w.MSHFlexGrid2;
    ASSERT_EQ(bar.TextMatrix(0, 26), QStringLiteral("1"));
    // Inside the strip's visible part, the review window and the main window's client area.
    auto* strip = static_cast<QAbstractScrollArea*>(bar.widget());
    QWidget* area = m.area()->viewport();
    for (int c : {0, 21, 22, 23, 24, 25, 26}) {
        SCOPED_TRACE(c);
        const QRect cell = bar.cellRectPixels(0, c);
        EXPECT_TRUE(strip->viewport()->geometry().contains(cell));
        EXPECT_TRUE(w.clientWidget()->rect().contains(
            QRect(bar.widget()->mapTo(w.clientWidget(), cell.topLeft()), cell.size())));
        EXPECT_TRUE(area->rect().contains(QRect(bar.widget()->mapTo(area, cell.topLeft()), cell.size())));
    }
    const QFontMetrics metrics(bar.widget()->font());
    for (int c : {25, 26}) {
        EXPECT_LE(metrics.horizontalAdvance(bar.TextMatrix(0, c)), bar.cellRectPixels(0, c).width()) << c;
    }
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(forms::GrabForm(m).save(QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro_review_page_bar.png")));
}

} // namespace
} // namespace veltro::testing
