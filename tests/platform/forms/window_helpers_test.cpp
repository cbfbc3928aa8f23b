/*
 * Checks how whole forms are scaled, centred, given fonts and measured. Small forms with known
 * positions are fetched through forms::get, a helper is run on them, and the resulting twips are
 * compared with numbers worked out by hand. The fake screen supplies the usable size, menu height
 * and twips per pixel, so it has to be set before a helper computes its factors. The config layout
 * scales the controls where they stand, while the review layout treats the grids apart from the
 * rest.
 */
#include "platform/forms/controls.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/menu.h"
#include "platform/forms/window_helpers.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/screen_checks.h"

namespace veltro::forms {
namespace {

class frmMainWindow : public MDIForm {
public:
    frmMainWindow() : MDIForm(QStringLiteral("frmMainWindow")) {}
};

class config9 : public Form {
public:
    // The controls are declared below but are built before this body runs, so it can already move
    // them and set their captions.
    config9() : Form(QStringLiteral("config9")) {
        cmdApply.Move(600, 300, 1000, 285);
        cmdApply.setFontSize(8.25);
        // Far left of the window, the way a control is hidden by position while its Visible state
        // is left alone.
        txtParked.Move(-74000, 120, 500, 300);
        Timer1.setInterval(1000);
        mnuFile.setCaption(QStringLiteral("&File"));
    }
    CommandButton cmdApply{*this, QStringLiteral("cmdApply")};
    TextBox txtParked{*this, QStringLiteral("txtParked")};
    Timer Timer1{*this, QStringLiteral("Timer1")};
    Menu mnuFile{*this, QStringLiteral("mnuFile")};
};

class Report9 : public Form {
public:
    Report9() : Form(QStringLiteral("Report9")) {
        MSHFlexGrid1.Move(120, 1000, 9000, 4000);
        // This grid ends at 200 + 600 = 800, above the other one, which starts at 1000.
        MSHFlexGrid2.Move(120, 200, 9000, 600);
        lblLegend.Move(300, 50, 1000, 200);
    }
    // Stand-ins for the grids, which are the next layer's.
    PictureBox MSHFlexGrid1{*this, QStringLiteral("MSHFlexGrid1")};
    PictureBox MSHFlexGrid2{*this, QStringLiteral("MSHFlexGrid2")};
    Label lblLegend{*this, QStringLiteral("lblLegend")};
};

// A dialog whose design gives its size only.
class dlgSized : public Form {
public:
    dlgSized() : Form(QStringLiteral("dlgSized")) {
        setBorderStyle(vbFixedDialog);
        Move(0, 0, 4500, 3000);
    }
    CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
};

class WindowLayouts : public testing::FormsTest {};

TEST_F(WindowLayouts, FixedFactorsOnAWideScreenWithTheMainWindowNotMaximised) {
    fake.usableWidth = 1280;
    fake.usableHeight = 984;
    // The main window is not created here, so nothing is maximised and the fixed factors apply.
    auto& f = forms::get<config9>();
    ResizeConfigControls(f);
    // The factors stay in these two globals after the call. Left and width take the x factor, 600
    // * 1.195 = 717; top and height take the y factor, 300 * 1.205 = 361.5.
    EXPECT_DOUBLE_EQ(gScaleX, 1.195);
    EXPECT_DOUBLE_EQ(gScaleY, 1.205);
    EXPECT_DOUBLE_EQ(f.cmdApply.Left(), 717);
    EXPECT_DOUBLE_EQ(f.cmdApply.Top(), 361.5);
    EXPECT_DOUBLE_EQ(f.cmdApply.Width(), 1195);
    EXPECT_DOUBLE_EQ(f.cmdApply.Height(), 343.425);
    // Fonts grow by 0.9 of the smaller factor, so that text still fits its control: 0.9 * 1.195 =
    // 1.0755, and 8.25 * 1.0755 = 8.873.
    EXPECT_NEAR(f.cmdApply.FontSize(), 8.87, 0.005);
    // Parked outside the window, it stays outside.
    EXPECT_DOUBLE_EQ(f.txtParked.Left(), (-74000 + 75000) * 1.195 - 75000);
    // Positions this far out are scaled from -75000, not from 0: 1000 * 1.195 - 75000 = -73805.
    // Scaled from 0 it would drift out to -88430.
    EXPECT_LT(f.txtParked.widget()->x(), 0);
    // Menus and timers are left alone.
    EXPECT_EQ(f.Timer1.Interval(), 1000);
    EXPECT_EQ(f.mnuFile.Caption(), QStringLiteral("&File"));
}

TEST_F(WindowLayouts, MeasuredFactorsWithTheMainWindowMaximised) {
    fake.twipsPerPixelX = fake.twipsPerPixelY = 15;
    fake.usableWidth = 1024;
    fake.usableHeight = 705;
    fake.menuHeight = 20;
    forms::get<frmMainWindow>().setWindowState(vbMaximized);
    const ScaleFactors config = ComputeScaleFactors(kConfigLayout);
    // The usable width in twips over the design width: 15 * 1024 / (12 * 790) = 1.62025. The
    // review layout below divides by 12 * 910 instead, which gives 1.40659.
    EXPECT_NEAR(config.x, 1.62025, 5e-6);
    EXPECT_NEAR(config.y, 1.51265, 5e-6);
    EXPECT_NEAR(0.9 * std::min(config.x, config.y), 1.36139, 5e-6);
    const ScaleFactors review = ComputeScaleFactors(kReviewLayout);
    EXPECT_NEAR(review.x, 1.40659, 5e-6);
    EXPECT_NEAR(review.y, 1.02683, 5e-6);
}

TEST_F(WindowLayouts, NarrowScreensAreMeasuredEvenWhenNotMaximised) {
    fake.usableWidth = 1000;
    const ScaleFactors s = ComputeScaleFactors(kConfigLayout);
    // The same measured formula as for a maximised window, 15000 / 9480 = 1.582, in place of the
    // fixed 1.195.
    EXPECT_DOUBLE_EQ(s.x, 15.0 * 1000 / (12 * 790));
}

TEST_F(WindowLayouts, ReviewLayoutMovesOnlyTheGridsToTheLeftEdge) {
    fake.usableWidth = 1280;
    auto& f = forms::get<Report9>();
    f.lblLegend.setFontSize(9);
    ResizeReviewControls(f);
    // Only the left edge is forced to 0; top, width and height are still scaled, so 9000 becomes
    // 10755. The label keeps its place and font size.
    EXPECT_EQ(f.MSHFlexGrid1.Left(), 0);
    EXPECT_EQ(f.MSHFlexGrid2.Left(), 0);
    EXPECT_DOUBLE_EQ(f.MSHFlexGrid1.Width(), 9000 * 1.195);
    EXPECT_DOUBLE_EQ(f.MSHFlexGrid1.Top(), 1000 * 1.205);
    EXPECT_DOUBLE_EQ(f.MSHFlexGrid2.Height(), 600 * 1.205);
    EXPECT_EQ(f.lblLegend.Left(), 300);
    EXPECT_EQ(f.lblLegend.FontSize(), 9);
}

TEST_F(WindowLayouts, CenterFormUsesWholeTwipsAndLeavesMaximisedWindowsAlone) {
    auto& f = forms::get<config9>();
    // Sizes chosen so that both halves end in .5: 10365 / 2 = 5182.5 twips is exactly 345.5
    // pixels. Dropping the half twip first settles the result on pixel 345.
    f.Move(0, 0, 4995, 3015); // 333 x 201 pixels
    CenterForm(f);
    // Screen 15360 x 11520 twips: (15360 - 4995) = 10365 -> 5182; (11520 - 3015) = 8505 -> 4252.
    EXPECT_EQ(f.Left(), 5175); // 5182 twips lands on pixel 345
    EXPECT_EQ(f.Top(), 4245);  // 4252 twips lands on pixel 283
    f.setWindowState(vbMaximized);
    // Read after maximising, so the comparison shows only what CenterForm does.
    const double left = f.Left(), top = f.Top();
    CenterForm(f);
    EXPECT_EQ(f.WindowState(), vbMaximized);
    EXPECT_EQ(f.Left(), left);
    EXPECT_EQ(f.Top(), top);
}

// Shown for the first time after loading, a window of its own stands in the middle of the screen at the
// size it is shown with (a dialog widens for a long caption then); shown again, or placed by hand, it stays.
TEST_F(WindowLayouts, AWindowIsCentredWhenFirstShownUnlessPlacedByHand) {
    auto& d = forms::get<dlgSized>();
    d.setCaption(QString(60, QLatin1Char('W')));
    // Loading alone does not centre; that waits for Show, when the final width is known.
    EXPECT_EQ(d.Left(), 0);
    d.Show();
    EXPECT_GT(d.Width(), 4500);
    test_support::ExpectCentredOnScreen(d);
    d.Move(300, 450);
    d.Hide();
    d.Show();
    EXPECT_EQ(d.Left(), 300);
    EXPECT_EQ(d.Top(), 450);

    // Unloading makes the next get count as a first load, so the hand-set place is forgotten. The
    // old reference must not be used after this.
    ASSERT_TRUE(d.Unload());
    auto& again = forms::get<dlgSized>();
    again.Show();
    test_support::ExpectCentredOnScreen(again);
    ASSERT_TRUE(again.Unload());
    auto& manual = forms::get<dlgSized>();
    // Set before the first Show, since that is when centring happens.
    manual.setStartUpPosition(vbStartUpManual);
    manual.Move(1500, 1200);
    manual.Show();
    EXPECT_EQ(manual.Left(), 1500);
    EXPECT_EQ(manual.Top(), 1200);
}

TEST_F(WindowLayouts, SetFormFontGivesEveryControlArialOfSizeTen) {
    auto& f = forms::get<config9>();
    // Bold and another face are set first, so that the reset to plain Arial can be seen.
    f.cmdApply.setFontBold(true);
    f.cmdApply.setFontName(QStringLiteral("Bookman Old Style"));
    SetFormFontName(f);
    EXPECT_EQ(f.cmdApply.FontName(), QStringLiteral("Arial"));
    EXPECT_FALSE(f.cmdApply.FontBold());
    // The property keeps the name asked for, while the widget carries the installed face it maps
    // to.
    EXPECT_EQ(f.cmdApply.widget()->font().family(), QStringLiteral("Liberation Sans"));
    SetFormFont(f);
    EXPECT_EQ(f.txtParked.FontSize(), 10);
    EXPECT_EQ(f.txtParked.widget()->font().pointSizeF(), 10);
}

} // namespace
} // namespace veltro::forms

namespace veltro::forms {
namespace {

class frmSized : public Form {
public:
    frmSized() : Form(QStringLiteral("frmSized")) {
        Move(300, 450, 6000, 4500);
        mnuFile.setCaption(QStringLiteral("&File"));
    }
    Menu mnuFile{*this, QStringLiteral("mnuFile")};
};

TEST_F(WindowLayouts, FormGeometryIsInTwipsAndTheInsideExcludesTheMenuBar) {
    auto& f = forms::get<frmSized>();
    EXPECT_EQ(f.Left(), 300);
    EXPECT_EQ(f.Top(), 450);
    EXPECT_EQ(f.Width(), 6000);
    EXPECT_EQ(f.Height(), 4500);
    f.Show();
    // The frame takes nothing from the width here, and the menu bar takes only height. Its size
    // depends on style and font, hence the loose bounds.
    EXPECT_EQ(f.ScaleWidth(), 6000);
    EXPECT_GT(f.ScaleHeight(), 3000);
    EXPECT_LT(f.ScaleHeight(), 4500);
    EXPECT_GT(f.TextWidth(QStringLiteral("Wide text")), f.TextWidth(QStringLiteral("W")));
    EXPECT_NEAR(f.TextHeight(QStringLiteral("a\nb")), 2 * f.TextHeight(QStringLiteral("a")), 1e-9);
}

} // namespace
} // namespace veltro::forms
