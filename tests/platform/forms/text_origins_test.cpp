#include "platform/forms/controls.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/user_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace veltro::forms {
namespace {

using Origins = std::vector<qsizetype>;

// A text box and an editable combo box wide enough to show a connection string whole, both selecting a
// mask's stars alone on a double-click.
class frmOrigins : public Form {
public:
    frmOrigins() : Form(QStringLiteral("frmOrigins")) {
        Move(0, 0, 16000, 1500);
        txtShown.Move(100, 100, 15000, 315);
        txtShown.setSelectsMask(true);
        cboShown.Move(100, 600, 15000, 315);
        cboShown.setSelectsMask(true);
    }
    TextBox txtShown{*this, QStringLiteral("txtShown")};
    ComboBox cboShown{*this, QStringLiteral("cboShown")};
};

// A box as code and a person reach it: code shows its text; keys and the context menu go to `keys`, the
// combo box itself for a combo box, which hands them to its edit field; `line` holds the text and caret.
struct Box {
    const char* name;
    std::function<void(const QString&)> show;
    QWidget* keys;
    QLineEdit* line;
    std::function<std::optional<Origins>()> origins;
};

std::vector<Box> Boxes(frmOrigins& f) {
    auto* combo = qobject_cast<QComboBox*>(f.cboShown.widget());
    return {
        {"text box", [&f](const QString& text) { f.txtShown.setText(text); }, f.txtShown.widget(),
         static_cast<QLineEdit*>(f.txtShown.widget()), [&f] { return f.txtShown.ShownOrigins(); }},
        {"combo box", [&f](const QString& text) { f.cboShown.setText(text); }, combo, combo->lineEdit(),
         [&f] { return f.cboShown.ShownOrigins(); }},
    };
}

// Code shows `text` in the box, and the user clicks into it.
void ShowAndClick(const Box& box, const QString& text) {
    box.show(text);
    QTest::mouseClick(box.line, Qt::LeftButton);
}

void Press(QWidget* keys, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1) {
    for (int i = 0; i < times; ++i)
        QTest::keyClick(keys, key, modifiers);
}

// The first of the keys bound to `action` on this platform.
void Press(QWidget* keys, QKeySequence::StandardKey action) {
    const QKeyCombination combination = QKeySequence::keyBindings(action).at(0)[0];
    QTest::keyClick(keys, combination.key(), combination.keyboardModifiers());
}

// The origins of the characters `from` to `to` of the text shown, left as they were.
Origins Left(qsizetype from, qsizetype to) {
    Origins origins(static_cast<size_t>(to - from));
    std::iota(origins.begin(), origins.end(), from);
    return origins;
}

Origins Typed(qsizetype count) {
    return Origins(static_cast<size_t>(count), -1);
}

Origins Join(std::initializer_list<Origins> parts) {
    Origins joined;
    for (const Origins& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

class EditOrigins : public testing::FormsTest {};

// Each edit replaces its selection, or what it removes beside the caret, and nothing else: the stars of a
// mask left around it keep their own origins, though the stars it removed read the same; what it puts in is
// typed, also stars pasted back or typed over the star they replace. An undo or a redo, by the keys or by
// the context menu, returns to the origins of the text it returns to, unknown where the edits made that text
// twice with other origins.
TEST_F(EditOrigins, AnEditChangesTheOriginsOfWhatItReplacesAlone) {
    auto& f = forms::get<frmOrigins>();
    f.Show();
    testing::Activate(f);
    // The mask is characters 11 to 18.
    const QString shown = QStringLiteral("DSN=vt;PWD=********;UID=u");
    const auto to = [](const Box& box, int place) {
        Press(box.keys, Qt::Key_Home);
        Press(box.keys, Qt::Key_Right, {}, place);
    };
    const struct {
        const char* what;
        std::function<void(const Box&)> keys;
        const char* text;
        std::optional<Origins> origins;
    } cases[] = {
        {"the first four stars selected with Shift+Right and deleted",
         [&](const Box& box) {
             to(box, 11);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 4);
             Press(box.keys, Qt::Key_Delete);
         },
         "DSN=vt;PWD=****;UID=u", Join({Left(0, 11), Left(15, 25)})},
        {"one star selected and removed with Backspace",
         [&](const Box& box) {
             to(box, 13);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier);
             Press(box.keys, Qt::Key_Backspace);
         },
         "DSN=vt;PWD=*******;UID=u", Join({Left(0, 13), Left(14, 25)})},
        {"Backspace after the last star, the seven left cut and pasted back",
         [&](const Box& box) {
             to(box, 19);
             Press(box.keys, Qt::Key_Backspace);
             Press(box.keys, Qt::Key_Left, Qt::ShiftModifier, 7);
             Press(box.keys, QKeySequence::Cut);
             Press(box.keys, QKeySequence::Paste);
         },
         "DSN=vt;PWD=*******;UID=u", Join({Left(0, 11), Typed(7), Left(19, 25)})},
        {"Backspace after the last star, six of the seven left cut and pasted back before the seventh",
         [&](const Box& box) {
             to(box, 19);
             Press(box.keys, Qt::Key_Backspace);
             Press(box.keys, Qt::Key_Left, Qt::ShiftModifier, 6);
             Press(box.keys, QKeySequence::Cut);
             Press(box.keys, Qt::Key_Left);
             Press(box.keys, QKeySequence::Paste);
         },
         "DSN=vt;PWD=*******;UID=u", Join({Left(0, 11), Typed(6), Left(11, 12), Left(19, 25)})},
        {"three stars deleted in a run",
         [&](const Box& box) {
             to(box, 12);
             Press(box.keys, Qt::Key_Delete, {}, 3);
         },
         "DSN=vt;PWD=*****;UID=u", Join({Left(0, 12), Left(15, 25)})},
        {"typed over a selection that starts inside the stars",
         [&](const Box& box) {
             to(box, 15);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 6);
             QTest::keyClicks(box.keys, QStringLiteral("ab"));
         },
         "DSN=vt;PWD=****abID=u", Join({Left(0, 15), Typed(2), Left(21, 25)})},
        {"a new password typed over the mask a double-click selects",
         [&](const Box& box) {
             testing::DoubleClickCharacter(box.line, 14, testing::Half::Left);
             QTest::keyClicks(box.keys, QStringLiteral("Qx7"));
         },
         "DSN=vt;PWD=Qx7;UID=u", Join({Left(0, 11), Typed(3), Left(19, 25)})},
        {"a star typed over the star selected",
         [&](const Box& box) {
             to(box, 14);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(box.keys, QStringLiteral("*"));
         },
         "DSN=vt;PWD=********;UID=u", Join({Left(0, 14), Typed(1), Left(15, 25)})},
        {"the mask copied and pasted over itself",
         [&](const Box& box) {
             to(box, 11);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 8);
             Press(box.keys, QKeySequence::Copy);
             Press(box.keys, QKeySequence::Paste);
         },
         "DSN=vt;PWD=********;UID=u", Join({Left(0, 11), Typed(8), Left(19, 25)})},
        {"undone by the keys back to the text shown",
         [&](const Box& box) {
             to(box, 13);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 2);
             Press(box.keys, Qt::Key_Delete);
             Press(box.keys, Qt::Key_End);
             QTest::keyClicks(box.keys, QStringLiteral("x"));
             Press(box.keys, QKeySequence::Undo);
             Press(box.keys, QKeySequence::Undo);
         },
         "DSN=vt;PWD=********;UID=u", Left(0, 25)},
        {"a new password typed over the mask, undone from the context menu",
         [&](const Box& box) {
             to(box, 11);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 8);
             QTest::keyClicks(box.keys, QStringLiteral("pw"));
             EXPECT_TRUE(testing::ChooseFromContextMenu(box.keys, QStringLiteral("Undo")));
         },
         "DSN=vt;PWD=********;UID=u", Left(0, 25)},
        {"undone twice by the keys and redone from the context menu to the text between",
         [&](const Box& box) {
             to(box, 11);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 4);
             Press(box.keys, Qt::Key_Delete);
             Press(box.keys, Qt::Key_End);
             QTest::keyClicks(box.keys, QStringLiteral("x"));
             Press(box.keys, QKeySequence::Undo);
             Press(box.keys, QKeySequence::Undo);
             EXPECT_TRUE(
                 testing::ChooseFromContextMenu(box.keys, QStringLiteral("Redo"), testing::ChooseBy::Keys));
         },
         "DSN=vt;PWD=****;UID=u", Join({Left(0, 11), Left(15, 25)})},
        {"a star typed over itself, then an edit undone to the text shown, which the edits made twice",
         [&](const Box& box) {
             to(box, 14);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(box.keys, QStringLiteral("*"));
             Press(box.keys, Qt::Key_End);
             QTest::keyClicks(box.keys, QStringLiteral("x"));
             Press(box.keys, QKeySequence::Undo);
         },
         "DSN=vt;PWD=********;UID=u", std::nullopt},
        {"typed after a redo that left the caret past the end, which the line edit pads with a space",
         [&](const Box& box) {
             Press(box.keys, Qt::Key_End);
             QTest::keyClicks(box.keys, QStringLiteral("x"));
             Press(box.keys, Qt::Key_Left);
             Press(box.keys, Qt::Key_Right);
             QTest::keyClicks(box.keys, QStringLiteral("y"));
             Press(box.keys, QKeySequence::Undo);
             Press(box.keys, QKeySequence::Undo);
             Press(box.keys, QKeySequence::Redo);
             QTest::keyClicks(box.keys, QStringLiteral("z"));
         },
         "DSN=vt;PWD=********;UID=ux z", Join({Left(0, 25), Typed(3)})},
    };
    for (const Box& box : Boxes(f)) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(box.name) + ": " + c.what);
            ShowAndClick(box, shown);
            c.keys(box);
            EXPECT_EQ(box.line->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(box.origins(), c.origins);
        }
    }
}

} // namespace
} // namespace veltro::forms
