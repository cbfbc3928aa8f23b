#include "platform/forms/controls.h"
#include "platform/forms/send_keys.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/user_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <vector>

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

// Boxes that show a masked connection string: a text box and a combo box's edit field that select a mask's
// stars alone on a double-click, and a text box that leaves Qt's word selection as it is.
class frmMasks : public Form {
public:
    frmMasks() : Form(QStringLiteral("frmMasks")) {
        Move(0, 0, 9000, 3000);
        txtMasked.Move(100, 100, 6000, 315);
        txtMasked.setSelectsMask(true);
        cboMasked.Move(100, 600, 6000, 315);
        cboMasked.setSelectsMask(true);
        txtPlain.Move(100, 1100, 6000, 315);
        cmdOK.Move(6300, 100, 1200, 400);
    }
    TextBox txtMasked{*this, QStringLiteral("txtMasked")};
    ComboBox cboMasked{*this, QStringLiteral("cboMasked")};
    TextBox txtPlain{*this, QStringLiteral("txtPlain")};
    CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
};

QLineEdit* EditField(ComboBox& box) {
    return qobject_cast<QComboBox*>(box.widget())->lineEdit();
}

TEST_F(TextAndKeys, ADoubleClickOnAMaskSelectsItsStarsAloneAndElsewhereTheWord) {
    using testing::Half;
    const QString shown = QStringLiteral("DSN=vt;PWD=********;UID=admin");
    auto& f = forms::get<frmMasks>();
    f.Show();
    f.txtMasked.setText(shown);
    f.cboMasked.setText(shown);
    f.txtPlain.setText(shown);
    auto* plain = static_cast<QLineEdit*>(f.txtPlain.widget());
    // Qt's own word over the mask takes the '=' and the ';' beside it: typed over, they are gone.
    testing::DoubleClickCharacter(plain, 14, Half::Left);
    EXPECT_NE(plain->selectedText(), QStringLiteral("********"));
    EXPECT_TRUE(plain->selectedText().contains(QLatin1Char(';'))) << plain->selectedText().toStdString();

    const struct {
        int index; // 11 to 18 are the stars
        Half half;
        bool mask; // whether the stars are selected, else Qt's word
    } cases[] = {
        {11, Half::Left, true},  {14, Half::Right, true},  {18, Half::Right, true}, {18, Half::Left, true},
        {19, Half::Left, false}, {10, Half::Right, false}, {25, Half::Left, false}, {2, Half::Right, false},
    };
    for (QLineEdit* line : {static_cast<QLineEdit*>(f.txtMasked.widget()), EditField(f.cboMasked)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.index) + (c.half == Half::Left ? " left" : " right"));
            testing::DoubleClickCharacter(plain, c.index, c.half);
            testing::DoubleClickCharacter(line, c.index, c.half);
            EXPECT_EQ(line->selectedText(), c.mask ? QStringLiteral("********") : plain->selectedText());
            EXPECT_EQ(line->selectionStart(), c.mask ? 11 : plain->selectionStart());
        }
        // A new password typed over the mask leaves its key and the attribute after it as they were.
        testing::DoubleClickCharacter(line, 18, Half::Right);
        QTest::keyClicks(line, QStringLiteral("Qx7"));
        EXPECT_EQ(line->text(), QStringLiteral("DSN=vt;PWD=Qx7;UID=admin"));
    }
    EXPECT_EQ(f.txtMasked.Text(), QStringLiteral("DSN=vt;PWD=Qx7;UID=admin"));
    EXPECT_EQ(f.cboMasked.Text(), QStringLiteral("DSN=vt;PWD=Qx7;UID=admin"));
}

// Given the keyboard back, a combo box's edit field keeps its caret and undo: typing and Ctrl+Z go on where
// the user left off, also when its window takes the keyboard back only afterwards, from a message box that
// has just closed. SetFocus selects the whole text, as the system's box does.
TEST_F(TextAndKeys, AComboBoxResumesTypingWhereTheUserLeftIt) {
    for (const bool afterAMessageBox : {false, true}) {
        SCOPED_TRACE(afterAMessageBox ? "after a message box" : "its window active");
        auto& f = forms::get<frmMasks>();
        f.Show();
        testing::Activate(f);
        QLineEdit* line = EditField(f.cboMasked);
        QTest::mouseClick(line, Qt::LeftButton);
        QTest::keyClicks(line, QStringLiteral("DSN=vt"));
        QTest::keyClick(line, Qt::Key_Left);
        QTest::keyClick(line, Qt::Key_Left);
        QTest::keyClicks(line, QStringLiteral("x"));
        QTest::mouseClick(f.cmdOK.widget(), Qt::LeftButton);
        ASSERT_FALSE(line->hasFocus());

        if (afterAMessageBox) {
            // Another window has the keyboard while the form gives it back to the box.
            auto& box = forms::get<frmText>();
            box.Show();
            testing::Activate(box);
            EXPECT_TRUE(f.cboMasked.ResumeTyping());
            box.Unload();
            testing::Activate(f);
        } else {
            EXPECT_TRUE(f.cboMasked.ResumeTyping());
        }
        ASSERT_TRUE(line->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("y"));
        EXPECT_EQ(f.cboMasked.Text(), QStringLiteral("DSN=xyvt"));
        // One run of typing, as in a box never left.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f.cboMasked.Text(), QStringLiteral("DSN=vt"));

        QTest::mouseClick(f.cmdOK.widget(), Qt::LeftButton);
        EXPECT_TRUE(f.cboMasked.SetFocus());
        EXPECT_EQ(line->selectedText(), QStringLiteral("DSN=vt"));
        f.Unload();
    }
}

// A box tells what each character of its text was left as, by the keys that made the text: a character
// typed over a selection is typed, also where it is the one it replaced; letters the box cut and pastes keep
// what they were; an emptied box holds nothing left; Ctrl+Z back to the text shown leaves it whole; an entry
// chosen from a combo's list is text shown.
TEST_F(TextAndKeys, ABoxTellsWhichCharactersWereLeftAsShown) {
    auto& f = forms::get<frmMasks>();
    f.Show();
    testing::Activate(f);
    f.cboMasked.AddItem(QStringLiteral("Listed"));
    f.cboMasked.AddItem(QStringLiteral("Other"));
    using Origins = std::vector<qsizetype>;
    const auto press = [](QWidget* box, std::initializer_list<Qt::Key> keys,
                          Qt::KeyboardModifiers modifiers = {}) {
        for (const Qt::Key key : keys)
            QTest::keyClick(box, key, modifiers);
    };
    const struct {
        const char* what;
        std::function<void(QWidget*)> keys;
        const char* text;
        Origins origins;
    } cases[] = {
        {"typed at the end and before the last",
         [&](QWidget* box) {
             press(box, {Qt::Key_End});
             QTest::keyClicks(box, QStringLiteral("2"));
             press(box, {Qt::Key_Left, Qt::Key_Left});
             QTest::keyClicks(box, QStringLiteral("x"));
         },
         "abcxd2",
         {0, 1, 2, -1, 3, -1}},
        {"the whole text selected and typed over from its own first letter",
         [&](QWidget* box) {
             press(box, {Qt::Key_A}, Qt::ControlModifier);
             QTest::keyClicks(box, QStringLiteral("ab"));
         },
         "ab",
         {-1, -1}},
        {"the whole text typed anew as it was",
         [&](QWidget* box) {
             press(box, {Qt::Key_A}, Qt::ControlModifier);
             QTest::keyClicks(box, QStringLiteral("abcd"));
         },
         "abcd",
         {-1, -1, -1, -1}},
        {"emptied with Backspace and typed anew",
         [&](QWidget* box) {
             press(box,
                   {Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace});
             QTest::keyClicks(box, QStringLiteral("d"));
         },
         "d",
         {-1}},
        {"two letters cut and pasted at the end",
         [&](QWidget* box) {
             press(box, {Qt::Key_Home});
             press(box, {Qt::Key_Right, Qt::Key_Right}, Qt::ShiftModifier);
             press(box, {Qt::Key_X}, Qt::ControlModifier);
             press(box, {Qt::Key_End});
             press(box, {Qt::Key_V}, Qt::ControlModifier);
         },
         "cdab",
         {2, 3, 0, 1}},
        {"a word deleted with Ctrl+Backspace, then undone",
         [&](QWidget* box) {
             press(box, {Qt::Key_End});
             QTest::keyClicks(box, QStringLiteral(" ef"));
             press(box, {Qt::Key_Backspace}, Qt::ControlModifier);
             press(box, {Qt::Key_A}, Qt::ControlModifier);
             press(box, {Qt::Key_Delete});
             press(box, {Qt::Key_Z}, Qt::ControlModifier);
             press(box, {Qt::Key_Z}, Qt::ControlModifier);
             press(box, {Qt::Key_Z}, Qt::ControlModifier);
         },
         "abcd",
         {0, 1, 2, 3}},
    };
    const struct {
        const char* name;
        Control* box;
        QLineEdit* line;
        std::function<std::optional<Origins>()> origins;
    } boxes[] = {
        {"text box", &f.txtPlain, static_cast<QLineEdit*>(f.txtPlain.widget()),
         [&f] { return f.txtPlain.ShownOrigins(); }},
        {"combo box", &f.cboMasked, EditField(f.cboMasked), [&f] { return f.cboMasked.ShownOrigins(); }},
    };
    for (const auto& b : boxes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.what);
            if (b.box == &f.txtPlain)
                f.txtPlain.setText(QStringLiteral("abcd"));
            else
                f.cboMasked.setText(QStringLiteral("abcd"));
            QTest::mouseClick(b.line, Qt::LeftButton);
            c.keys(b.line);
            EXPECT_EQ(b.line->text(), QString::fromLatin1(c.text));
            EXPECT_EQ(b.origins(), c.origins);
        }
    }
    // An entry chosen from the list, by the mouse or by the keys, is text shown; so is the text code shows.
    QLineEdit* line = EditField(f.cboMasked);
    QTest::keyClicks(line, QStringLiteral("typed"));
    testing::Pick(f.cboMasked, QStringLiteral("Listed"));
    EXPECT_EQ(f.cboMasked.ShownOrigins(), (Origins{0, 1, 2, 3, 4, 5}));
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClicks(line, QStringLiteral("2"));
    EXPECT_EQ(f.cboMasked.ShownOrigins(), (Origins{0, 1, 2, 3, 4, 5, -1}));
    // Text code shows is code's, also where the user had typed the same.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, QStringLiteral("xy"));
    EXPECT_EQ(f.cboMasked.ShownOrigins(), (Origins{-1, -1}));
    f.cboMasked.setText(QStringLiteral("xy"));
    EXPECT_EQ(f.cboMasked.ShownOrigins(), (Origins{0, 1}));
    // Down from a text that names no entry chooses the first.
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_EQ(f.cboMasked.Text(), QStringLiteral("Listed"));
    EXPECT_EQ(f.cboMasked.ShownOrigins(), (Origins{0, 1, 2, 3, 4, 5}));
}

} // namespace
} // namespace veltro::forms
