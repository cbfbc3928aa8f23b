#include "platform/forms/controls.h"
#include "platform/forms/send_keys.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QLineEdit>
#include <QTest>

namespace veltro::forms {
namespace {

class frmText : public Form {
public:
    frmText() : Form(QStringLiteral("frmText")) {
        Move(0, 0, 6000, 4000);
        txtOne.Move(100, 100, 2000, 300);
        txtTwo.Move(100, 500, 2000, 300);
        txtThree.Move(100, 900, 2000, 300);
        txtOne.setTabIndex(2);
        txtTwo.setTabIndex(0);
        txtThree.setTabIndex(1);
        cmdFail.Move(3000, 100, 1000, 400);
        // An error of the value layer, as window code raises them.
        cmdFail.Click.connect([] { throw vb::VbError(9); });
        lblAuto.Move(3000, 900, 300, 300);
        lblAuto.setAutoSize(true);
    }
    TextBox txtOne{*this, QStringLiteral("txtOne")};
    TextBox txtTwo{*this, QStringLiteral("txtTwo")};
    TextBox txtThree{*this, QStringLiteral("txtThree")};
    CommandButton cmdFail{*this, QStringLiteral("cmdFail")};
    Label lblAuto{*this, QStringLiteral("lblAuto")};
};

class TextAndKeys : public testing::FormsTest {};

TEST_F(TextAndKeys, TextBoxSettings) {
    auto& f = forms::get<frmText>();
    TextBox& t = f.txtOne;
    t.setMaxLength(5);
    t.setText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(t.Text(), QStringLiteral("abcde"));
    t.setSelStart(1);
    t.setSelLength(3);
    EXPECT_EQ(t.SelText(), QStringLiteral("bcd"));
    EXPECT_EQ(t.SelStart(), 1);
    t.setPasswordChar(QStringLiteral("*"));
    EXPECT_EQ(static_cast<QLineEdit*>(t.widget())->echoMode(), QLineEdit::Password);
    t.setLocked(true);
    f.Show();
    QTest::keyClicks(t.widget(), QStringLiteral("zz"));
    EXPECT_EQ(t.Text(), QStringLiteral("abcde"));

    // Multi-line text uses CR LF, as the runtime's does, and keeps its settings and events.
    int changes = 0;
    f.txtTwo.Change.connect([&] { ++changes; });
    f.txtTwo.setToolTipText(QStringLiteral("notes"));
    f.txtTwo.setMultiLine(true);
    f.txtTwo.setText(QStringLiteral("line 1\r\nline 2"));
    EXPECT_EQ(f.txtTwo.Text(), QStringLiteral("line 1\r\nline 2"));
    EXPECT_EQ(f.txtTwo.ToolTipText(), QStringLiteral("notes"));
    EXPECT_EQ(f.txtTwo.Left(), 100);
    EXPECT_EQ(changes, 1);
}

// The next of the form's text boxes after `from` in the focus chain.
QWidget* NextBox(frmText& f, const TextBox& from) {
    const std::vector<QWidget*> boxes = {f.txtOne.widget(), f.txtTwo.widget(), f.txtThree.widget()};
    QWidget* w = from.widget()->nextInFocusChain();
    while (std::find(boxes.begin(), boxes.end(), w) == boxes.end())
        w = w->nextInFocusChain();
    return w;
}

TEST_F(TextAndKeys, TabIndexSetsTheTabOrder) {
    auto& f = forms::get<frmText>();
    EXPECT_EQ(NextBox(f, f.txtTwo), f.txtThree.widget());
    EXPECT_EQ(NextBox(f, f.txtThree), f.txtOne.widget());
    f.txtOne.setTabIndex(-1);
    EXPECT_EQ(NextBox(f, f.txtOne), f.txtTwo.widget());
}

TEST_F(TextAndKeys, SendKeysTypesIntoTheTarget) {
    auto& f = forms::get<frmText>();
    f.Show();
    EXPECT_TRUE(SendKeys(QStringLiteral("ab+c{BS}{{}x~"), true, f.txtOne.widget()));
    EXPECT_EQ(f.txtOne.Text(), QStringLiteral("ab{x"));
    EXPECT_FALSE(SendKeys(QStringLiteral("{NOSUCHKEY}"), true, f.txtOne.widget()));
    EXPECT_TRUE(SendKeys(QStringLiteral("q"), false, f.txtOne.widget()));
    EXPECT_EQ(f.txtOne.Text(), QStringLiteral("ab{x"));
    settle();
    EXPECT_EQ(f.txtOne.Text(), QStringLiteral("ab{xq"));
}

TEST_F(TextAndKeys, AnErrorEscapingAHandlerIsShownNotThrownIntoQt) {
    auto& f = forms::get<frmText>();
    f.Show();
    fake.QueueMsgBox(vbOK);
    QTest::mouseClick(f.cmdFail.widget(), Qt::LeftButton);
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text, QStringLiteral("Run-time error '9':\n\nSubscript out of range"));
    EXPECT_EQ(fake.MessageBoxes()[0].icon, vbCritical);
}

TEST_F(TextAndKeys, AutoSizedLabelsFitTheirCaption) {
    auto& f = forms::get<frmText>();
    f.lblAuto.setCaption(QStringLiteral("A much longer caption than before"));
    const double wide = f.lblAuto.Width();
    f.lblAuto.setCaption(QStringLiteral("Short"));
    EXPECT_GT(wide, f.lblAuto.Width());
    EXPECT_GT(f.lblAuto.Width(), 300);
}

} // namespace
} // namespace veltro::forms
