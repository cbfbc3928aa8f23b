// The review window inside the main window: its menu bar in place of the main one while it is open, and
// its Tools and Help entries reaching the main window's commands.
#include "frontend/core/options.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/review/dlg_range.h"
#include "frontend/review/report.h"
#include "frontend/review/review_opening.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/mainwindow/main_window_test.h"
#include "tests/frontend/review/review_fixture.h"
#include "tests/platform/forms/support/screen_checks.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <filesystem>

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

class ScreensReview : public ReviewInMainWindow {};

TEST_F(ScreensReview, MainWindowWithAReviewAndItsDataMenu) {
    frmVeltro& m = forms::forms::get<frmVeltro>();
    Report& w = OpenReview(m);
    w.Move(0, 0, 14000, 6500);
    settle();
    QImage shot = forms::GrabForm(m);
    // The open Data menu is a window of its own; it is drawn where it stands over the main window.
    QMenuBar* bar = m.window()->menuBar();
    bar->setActiveAction(w.subMenuData.action());
    settle();
    QMenu* data = w.subMenuData.menu();
    ASSERT_NE(data, nullptr);
    if (data->isVisible()) {
        const QPoint at = data->mapToGlobal(QPoint(0, 0)) - m.window()->mapToGlobal(QPoint(0, 0));
        QPainter painter(&shot);
        painter.drawPixmap(at, data->grab());
    }
    data->hide();
    QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(VELTRO_SCREENS_DIR "/frmVeltro_review_menus.png")));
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
