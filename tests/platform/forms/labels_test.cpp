/*
 * Checks labels, frames and password boxes through the Qt widgets behind them. frmLabels sets up
 * one form for the three tests, and its Click handlers add to the form's own log, so the order of
 * clicks can be compared. Only the click test shows the form; the others read the widgets unshown.
 */
#include "platform/forms/controls.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace veltro::forms {
namespace {

// A frame holding a label, and a labelled password box whose label comes first in tab order.
class frmLabels : public Form {
public:
    frmLabels() : Form(QStringLiteral("frmLabels")) {
        Move(0, 0, 6000, 4000);
        fraPanel.Move(100, 100, 4000, 1500);
        lblOnPanel.Move(200, 300, 2000, 300);
        lblOnPanel.setCaption(QStringLiteral("On the panel"));
        lblPassword.setCaption(QStringLiteral("&Password:"));
        lblPassword.Move(100, 2000, 1200, 300);
        lblPassword.setTabIndex(0);
        lblPlain.setCaption(QStringLiteral("Plain"));
        lblPlain.setTabIndex(1);
        lblPlain.Move(100, 2400, 1200, 300);
        txtPassword.Move(1400, 2000, 2000, 300);
        txtPassword.setTabIndex(2);
        txtPassword.setPasswordChar(QStringLiteral("*"));
        fraPanel.Click.connect([this] { log << QStringLiteral("fraPanel_Click"); });
        lblOnPanel.Click.connect([this] { log << QStringLiteral("lblOnPanel_Click"); });
    }
    // Declared before the controls, so it is destroyed after them and outlives the handlers that
    // write to it.
    QStringList log;
    Frame fraPanel{*this, QStringLiteral("fraPanel")};
    Label lblOnPanel{fraPanel, QStringLiteral("lblOnPanel")};
    Label lblPassword{*this, QStringLiteral("lblPassword")};
    Label lblPlain{*this, QStringLiteral("lblPlain")};
    TextBox txtPassword{*this, QStringLiteral("txtPassword")};
};

using Labels = testing::FormsTest;

TEST_F(Labels, AClickOnALabelIsNotAClickOnItsFrame) {
    auto& f = forms::get<frmLabels>();
    f.Show();
    settle();
    QTest::mouseClick(f.lblOnPanel.widget(), Qt::LeftButton);
    // The point lies near the frame's lower left corner, left of and below lblOnPanel, so the
    // click lands on the frame itself.
    QTest::mouseClick(f.fraPanel.widget(), Qt::LeftButton, {}, QPoint(5, f.fraPanel.widget()->height() - 5));
    EXPECT_EQ(f.log, (QStringList{"lblOnPanel_Click", "fraPanel_Click"}));
}

TEST_F(Labels, AnAccessKeyReachesTheNextControlThatTakesTheFocus) {
    auto& f = forms::get<frmLabels>();
    // lblPlain has tab index 1 but cannot take the focus, so the label at 0 passes over it to the
    // box at 2.
    EXPECT_EQ(static_cast<QLabel*>(f.lblPassword.widget())->buddy(), f.txtPassword.widget());
    // No & in its caption, so it has no access key and gets no buddy.
    EXPECT_EQ(static_cast<QLabel*>(f.lblPlain.widget())->buddy(), nullptr);
}

TEST_F(Labels, APasswordBoxShowsItsOwnCharacter) {
    auto& f = forms::get<frmLabels>();
    f.txtPassword.setText(QStringLiteral("abc"));
    EXPECT_EQ(static_cast<QLineEdit*>(f.txtPassword.widget())->displayText(), QStringLiteral("***"));
    f.txtPassword.setPasswordChar(QString());
    EXPECT_EQ(static_cast<QLineEdit*>(f.txtPassword.widget())->displayText(), QStringLiteral("abc"));
}

} // namespace
} // namespace veltro::forms
