#include "platform/forms/controls.h"
#include "platform/forms/text_origins.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/user_input.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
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
// typed, also stars typed over the star they replace, but for text the box itself cut or copied and pastes
// while the clipboard still holds it, by the keys or by the context menu, which keeps its origins. An undo or
// a redo, by the keys or by the context menu, returns to the origins of the text it returns to; where the
// edits made that text twice with other origins, a character they differ on counts as typed.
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
         "DSN=vt;PWD=*******;UID=u", Join({Left(0, 18), Left(19, 25)})},
        {"Backspace after the last star, six of the seven left cut and pasted back before the seventh",
         [&](const Box& box) {
             to(box, 19);
             Press(box.keys, Qt::Key_Backspace);
             Press(box.keys, Qt::Key_Left, Qt::ShiftModifier, 6);
             Press(box.keys, QKeySequence::Cut);
             Press(box.keys, Qt::Key_Left);
             Press(box.keys, QKeySequence::Paste);
         },
         "DSN=vt;PWD=*******;UID=u", Join({Left(0, 11), Left(12, 18), Left(11, 12), Left(19, 25)})},
        {"the mask cut from the context menu and pasted from it at the end",
         [&](const Box& box) {
             to(box, 11);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 8);
             EXPECT_TRUE(testing::ChooseFromContextMenu(box.keys, QStringLiteral("Cut")));
             Press(box.keys, Qt::Key_End);
             EXPECT_TRUE(
                 testing::ChooseFromContextMenu(box.keys, QStringLiteral("Paste"), testing::ChooseBy::Keys));
         },
         "DSN=vt;PWD=;UID=u********", Join({Left(0, 11), Left(19, 25), Left(11, 19)})},
        {"the mask copied, pasted at the start and pasted again at the end",
         [&](const Box& box) {
             to(box, 11);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 8);
             Press(box.keys, QKeySequence::Copy);
             Press(box.keys, Qt::Key_Home);
             Press(box.keys, QKeySequence::Paste);
             Press(box.keys, Qt::Key_End);
             Press(box.keys, QKeySequence::Paste);
         },
         "********DSN=vt;PWD=********;UID=u********", Join({Left(11, 19), Left(0, 25), Left(11, 19)})},
        {"the mask cut, other text put on the clipboard, and the mask's stars pasted back from it",
         [&](const Box& box) {
             to(box, 11);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 8);
             Press(box.keys, QKeySequence::Cut);
             QGuiApplication::clipboard()->setText(QStringLiteral("x"));
             QGuiApplication::clipboard()->setText(QStringLiteral("********"));
             Press(box.keys, QKeySequence::Paste);
         },
         "DSN=vt;PWD=********;UID=u", Join({Left(0, 11), Typed(8), Left(19, 25)})},
        {"all of it selected, copied and pasted over itself, a character typed and undone",
         [&](const Box& box) {
             Press(box.keys, QKeySequence::SelectAll);
             Press(box.keys, QKeySequence::Copy);
             Press(box.keys, QKeySequence::Paste);
             Press(box.keys, Qt::Key_End);
             QTest::keyClicks(box.keys, QStringLiteral("y"));
             Press(box.keys, QKeySequence::Undo);
         },
         "DSN=vt;PWD=********;UID=u", Left(0, 25)},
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
         "DSN=vt;PWD=********;UID=u", Left(0, 25)},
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
         "DSN=vt;PWD=********;UID=u", Join({Left(0, 14), Typed(1), Left(15, 25)})},
        {"the mask typed anew, then more edits than the history keeps undone back to it",
         [&](const Box& box) {
             to(box, 11);
             Press(box.keys, Qt::Key_Right, Qt::ShiftModifier, 8);
             QTest::keyClicks(box.keys, QStringLiteral("********"));
             Press(box.keys, Qt::Key_End);
             QTest::keyClicks(box.keys, QString(600, QLatin1Char('x')));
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

// A paste keeps the origins of a cut or copy of the same box, for the text it showed then: text copied from
// the other box, or from the box before code showed it another text, is typed.
TEST_F(EditOrigins, OnlyTheBoxsOwnCutOrCopyKeepsItsOrigins) {
    auto& f = forms::get<frmOrigins>();
    f.Show();
    testing::Activate(f);
    const QString shown = QStringLiteral("DSN=vt;PWD=********;UID=u");
    const std::vector<Box> boxes = Boxes(f);
    for (size_t from = 0; from < boxes.size(); ++from) {
        const Box& source = boxes[from];
        const Box& other = boxes[1 - from];
        SCOPED_TRACE(std::string("copied from the ") + source.name);
        ShowAndClick(other, shown);
        ShowAndClick(source, shown);
        Press(source.keys, Qt::Key_End);
        Press(source.keys, Qt::Key_Left, Qt::ShiftModifier, 14);
        Press(source.keys, QKeySequence::Copy);
        QTest::mouseClick(other.line, Qt::LeftButton);
        Press(other.keys, Qt::Key_End);
        Press(other.keys, QKeySequence::Paste);
        EXPECT_EQ(other.origins(), Join({Left(0, 25), Typed(14)}));
        // The same text shown again is another showing: what was copied from it before is typed too.
        ShowAndClick(source, shown);
        Press(source.keys, Qt::Key_End);
        Press(source.keys, QKeySequence::Paste);
        EXPECT_EQ(source.origins(), Join({Left(0, 25), Typed(14)}));
    }
}

// Past the edits the record keeps (more than 512, or more text in all than a million UTF-16 units: 40 edits
// of a box of 30,000 characters), an undo to a text between cannot be told from a forgotten one, but an undo
// back to the text shown and a redo on to the last text are followed, wherever the undos between went.
TEST_F(EditOrigins, AnUndoOrRedoToEitherEndIsFollowedPastTheEditsTheRecordKeeps) {
    auto& f = forms::get<frmOrigins>();
    f.Show();
    testing::Activate(f);
    const struct {
        const char* what;
        QString shown;
        int edits;
    } cases[] = {
        {"520 edits", QStringLiteral("DSN=vt;PWD=********;UID=u"), 520},
        {"40 edits of a box of 30,000 characters", QString(30000, QLatin1Char('a')), 40},
    };
    for (const Box& box : Boxes(f)) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(box.name) + ": " + c.what);
            ShowAndClick(box, c.shown);
            Press(box.keys, Qt::Key_End);
            // A move of the caret ends each edit as the line edit undoes them.
            for (int i = 0; i < c.edits; ++i) {
                QTest::keyClicks(box.keys, QStringLiteral("x"));
                Press(box.keys, Qt::Key_Left);
                Press(box.keys, Qt::Key_Right);
            }
            const QString last = c.shown + QString(c.edits, QLatin1Char('x'));
            const Origins lastOrigins = Join({Left(0, c.shown.size()), Typed(c.edits)});
            Press(box.keys, QKeySequence::Undo);
            EXPECT_EQ(box.line->text(), last.chopped(1));
            EXPECT_EQ(box.origins(), std::nullopt);
            Press(box.keys, QKeySequence::Undo);
            Press(box.keys, QKeySequence::Redo);
            Press(box.keys, QKeySequence::Redo);
            EXPECT_EQ(box.line->text(), last);
            EXPECT_EQ(box.origins(), lastOrigins);
            for (int i = 0; i < c.edits; ++i)
                Press(box.keys, QKeySequence::Undo);
            EXPECT_EQ(box.line->text(), c.shown);
            EXPECT_EQ(box.origins(), Left(0, c.shown.size()));
            Press(box.keys, QKeySequence::Redo);
            for (int i = 1; i < c.edits; ++i)
                Press(box.keys, QKeySequence::Redo);
            EXPECT_EQ(box.line->text(), last);
            EXPECT_EQ(box.origins(), lastOrigins);
        }
    }
}

// A plain line edit fed the same keys as a box: the model of the box's origins. Where the box shows character
// i of the text code showed, the model shows U+E000 + i; each character the user puts in, typed or pasted
// from elsewhere, is U+F000 + its code in the model, and what the box pastes of its own cut or copy is what
// the model cut or copied. Its text tells both the box's text and where each character came from.
class Model {
public:
    static QChar Put(QChar c) { return QChar(static_cast<char16_t>(kPut + c.unicode())); }
    static QString Put(const QString& text) {
        QString put;
        for (const QChar c : text)
            put += Put(c);
        return put;
    }

    // Code shows `text` in the box, and its own characters here; the caret and selection are the box's.
    void show(const QString& text, const QLineEdit& box) {
        shown_ = text;
        QString own;
        for (qsizetype i = 0; i < text.size(); ++i)
            own += QChar(static_cast<char16_t>(kLeft + i));
        line.setText(own);
        select(box);
    }
    // Selects what `box` selects, the caret at the same end; the edit before is over, as after any move of
    // the caret (a double-click's).
    void select(const QLineEdit& box) {
        line.setCursorPosition(line.cursorPosition() == 0 ? static_cast<int>(line.text().size()) : 0);
        const int start = box.selectionStart();
        const int length = box.selectionLength();
        if (length == 0)
            line.setCursorPosition(box.cursorPosition());
        else if (box.cursorPosition() == start)
            line.setSelection(start + length, -length);
        else
            line.setSelection(start, length);
    }

    // The box's text, where the model's is `own`.
    QString box(const QString& own) const {
        QString text;
        for (const QChar c : own) {
            if (isLeft(c))
                text += shown_[c.unicode() - kLeft];
            else if (c.unicode() >= kPut && c.unicode() <= kPut + 0xFF)
                text += QChar(static_cast<char16_t>(c.unicode() - kPut));
            else // the line edit's own: a space it pads the text with up to a caret left past the end
                text += c;
        }
        return text;
    }
    QString boxText() const { return box(line.text()); }
    Origins origins() const {
        Origins origins;
        for (const QChar c : line.text())
            origins.push_back(isLeft(c) ? c.unicode() - kLeft : -1);
        return origins;
    }

    QLineEdit line;

private:
    static constexpr char16_t kLeft = 0xE000;
    static constexpr char16_t kPut = 0xF000;
    bool isLeft(QChar c) const { return c.unicode() >= kLeft && c.unicode() < kLeft + shown_.size(); }
    QString shown_;
};

// What a random step does.
enum class Step {
    Move,
    Type,
    Backspace,
    Delete,
    SelectAll,
    Cut,
    Copy,
    Paste,
    PasteStars,
    Undo,
    Redo,
    MenuUndo,
    MenuRedo,
    MenuCut,
    MenuPaste,
    MenuDelete,
    DoubleClick,
    Show,
};
// A kind of step: what it does, how often it is chosen, and its name in the tally.
struct StepKind {
    Step step;
    int weight;
    const char* name;
};
constexpr StepKind kSteps[] = {
    {Step::Move, 30, "move"},
    {Step::Type, 20, "typing"},
    {Step::Backspace, 6, "Backspace"},
    {Step::Delete, 6, "Delete"},
    {Step::SelectAll, 2, "Ctrl+A"},
    {Step::Cut, 3, "Ctrl+X"},
    {Step::Copy, 3, "Ctrl+C"},
    {Step::Paste, 4, "Ctrl+V"},
    {Step::PasteStars, 2, "Ctrl+V of stars"},
    {Step::Undo, 9, "undo key"},
    {Step::Redo, 5, "redo key"},
    {Step::MenuUndo, 2, "menu Undo"},
    {Step::MenuRedo, 1, "menu Redo"},
    {Step::MenuCut, 1, "menu Cut"},
    {Step::MenuPaste, 1, "menu Paste"},
    {Step::MenuDelete, 1, "menu Delete"},
    {Step::DoubleClick, 4, "double-click"},
    {Step::Show, 1, "text shown"},
};

bool IsUndoOrRedo(Step step) {
    return step == Step::Undo || step == Step::Redo || step == Step::MenuUndo || step == Step::MenuRedo;
}

// Whether the line edit's selection, or its caret, lies outside its text, as the toolkit's redo leaves a
// selection of one character made leftwards (from -1): the toolkit's next edit reads outside the text.
bool SelectionOutside(const QLineEdit& line) {
    return line.cursorPosition() < 0 ||
           (line.hasSelectedText() &&
            (line.selectionStart() < 0 || line.selectionEnd() > line.text().size()));
}

// For each kind of step, how often it was taken, how often the origins were unknown after it, and how often
// it made them so.
struct Tally {
    int steps = 0;
    int unknown = 0;
    int lost = 0;
    // Told with characters the model tells left counted as typed, after an undo or redo to a text the edits
    // made more than once.
    int typed = 0;
};

// A box and its model driven by the same random steps, and compared after each.
class Lockstep {
public:
    Lockstep(const Box& box, unsigned seed, std::map<std::string, Tally>& tally)
        : box_(box), random_(seed), tally_(tally) {
        std::vector<int> weights;
        for (const auto& kind : kSteps)
            weights.push_back(kind.weight);
        choose_ = std::discrete_distribution<size_t>(weights.begin(), weights.end());
        log_ << box.name << ", seed " << seed << ":";
        show();
        QTest::mouseClick(box_.line, Qt::LeftButton);
        model_.select(*box_.line);
    }

    // One random step; false, the failure told, where the box and its model part.
    bool step() {
        const StepKind& kind = kSteps[choose_(random_)];
        const bool knownBefore = box_.origins().has_value();
        if (SelectionOutside(*box_.line)) {
            // The toolkit's own fault, which the next edit would make worse: Home ends the selection.
            press(Qt::Key_Home, {}, "Home");
            return check({Step::Move, 0, "Home after a redo left the selection outside the text"},
                         knownBefore);
        }
        take(kind.step);
        return check(kind, knownBefore);
    }

private:
    int below(size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }

    // The same keys to the box and to its model.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, const std::string& name) {
        log_ << ' ' << name;
        QTest::keyClick(box_.keys, key, modifiers);
        QTest::keyClick(&model_.line, key, modifiers);
    }
    // One of the keys bound to `action`.
    void press(QKeySequence::StandardKey action) {
        const QList<QKeySequence> bindings = QKeySequence::keyBindings(action);
        const QKeySequence keys = bindings.at(below(static_cast<size_t>(bindings.size())));
        press(keys[0].key(), keys[0].keyboardModifiers(), keys.toString().toStdString());
    }
    // The clipboard as the box or its model pastes it: the model pastes characters put in.
    void clipboardFor(bool model) {
        QGuiApplication::clipboard()->setText(model ? Model::Put(clip_) : clip_);
    }
    // After the box or its model copied its selection: the model copies the same characters.
    void copied(bool model) {
        const QString now = QGuiApplication::clipboard()->text();
        if (!model)
            clip_ = now;
        else
            modelClip_ = now;
    }

    void show() {
        static const char* const pieces[] = {
            "********", "**", "*", ";;", ";", "==", "=", "DSN=", "PWD=", "aa", "é", "éé", "u", "x", "**;*"};
        QString text;
        do {
            text.clear();
            for (int n = 3 + below(6); n > 0 && text.size() < 32; --n)
                text += QString::fromUtf8(pieces[below(std::size(pieces))]);
        } while (text == box_.line->text());
        log_ << " show(" << text.toStdString() << ')';
        box_.show(text);
        model_.show(text, *box_.line);
        // What the box cut or copied stands for characters of the text it showed before.
        ownClip_ = false;
    }

    void type() {
        static const struct {
            Qt::Key key;
            char16_t c;
        } characters[] = {
            {Qt::Key_Asterisk, u'*'},  {Qt::Key_Asterisk, u'*'}, {Qt::Key_Asterisk, u'*'},
            {Qt::Key_Semicolon, u';'}, {Qt::Key_Equal, u'='},    {Qt::Key_A, u'a'},
            {Qt::Key_Eacute, u'é'},
        };
        const auto& typed = characters[below(std::size(characters))];
        const QChar c(typed.c);
        log_ << ' ' << QString(c).toStdString();
        QTest::sendKeyEvent(QTest::Click, box_.keys, typed.key, QString(c), {});
        QTest::sendKeyEvent(QTest::Click, &model_.line, typed.key, QString(Model::Put(c)), {});
    }

    // The model first, so that the clipboard holds what the box cut or copied: a paste of it into the box
    // keeps the origins the box knew, and the model pastes its own characters.
    void copyOrCut(QKeySequence::StandardKey action) {
        const bool selected = box_.line->hasSelectedText();
        const QKeySequence keys = QKeySequence::keyBindings(action).at(0);
        log_ << ' ' << keys.toString().toStdString();
        QTest::keyClick(&model_.line, keys[0].key(), keys[0].keyboardModifiers());
        if (selected)
            copied(true);
        const bool known = box_.origins().has_value();
        QTest::keyClick(box_.keys, keys[0].key(), keys[0].keyboardModifiers());
        if (selected) {
            copied(false);
            EXPECT_EQ(model_.box(modelClip_), clip_) << log_.str();
            ownClip_ = known;
        }
    }

    // A paste of what the box cut or copied, while the clipboard holds it, or of text from elsewhere.
    void paste(bool own) {
        const QKeySequence keys = QKeySequence::keyBindings(QKeySequence::Paste).at(0);
        log_ << ' ' << keys.toString().toStdString() << '(' << clip_.toStdString() << (own ? ", own)" : ")");
        if (!own)
            clipboardFor(false);
        QTest::keyClick(box_.keys, keys[0].key(), keys[0].keyboardModifiers());
        if (own)
            QGuiApplication::clipboard()->setText(modelClip_);
        else
            clipboardFor(true);
        QTest::keyClick(&model_.line, keys[0].key(), keys[0].keyboardModifiers());
        // The model's paste took the clipboard from the box.
        ownClip_ = false;
    }

    // The item of the box's context menu, opened over its text or at its right end (a combo box's arrow),
    // and the same item of the model's own menu.
    void menu(const QString& item) {
        const bool cut = item == QLatin1String("Cut");
        const bool selected = box_.line->hasSelectedText();
        const auto by = chance(50) ? testing::ChooseBy::Click : testing::ChooseBy::Keys;
        const QRect inside = box_.keys->rect();
        const QPoint at = chance(50) ? inside.center() : QPoint(inside.right() - 3, inside.center().y());
        log_ << " menu " << item.toStdString() << (by == testing::ChooseBy::Click ? " clicked" : " by keys");
        clipboardFor(false);
        ownClip_ = false;
        const bool chosen = testing::ChooseFromContextMenu(box_.keys, at, item, by);
        if (cut && chosen && selected)
            copied(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clipboardFor(true);
        const std::unique_ptr<QMenu> own(model_.line.createStandardContextMenu());
        for (QAction* action : own->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) != item)
                continue;
            EXPECT_EQ(action->isEnabled(), chosen) << log_.str();
            if (chosen)
                action->trigger();
        }
        if (cut && chosen && selected)
            copied(true);
    }

    // A double-click on a character in view selects its word, or its run of stars, in the box; the model
    // selects the same by code.
    void doubleClick() {
        const QString text = box_.line->text();
        if (text.isEmpty() || box_.line->fontMetrics().horizontalAdvance(text) > box_.line->width() - 20) {
            press(Qt::Key_Home, {}, "Home");
            return;
        }
        const int at = below(static_cast<size_t>(text.size()));
        const auto half = chance(50) ? testing::Half::Left : testing::Half::Right;
        log_ << " double-click(" << at << (half == testing::Half::Left ? " left)" : " right)");
        testing::DoubleClickCharacter(box_.line, at, half);
        model_.select(*box_.line);
    }

    void take(Step step) {
        static const std::pair<Qt::Key, const char*> moves[] = {
            {Qt::Key_Home, "Home"}, {Qt::Key_End, "End"}, {Qt::Key_Left, "Left"}, {Qt::Key_Right, "Right"}};
        switch (step) {
        case Step::Move: {
            const auto& [key, name] = moves[below(std::size(moves))];
            const bool shift = chance(40);
            press(key, shift ? Qt::ShiftModifier : Qt::NoModifier, std::string(shift ? "Shift+" : "") + name);
            break;
        }
        case Step::Type:
            type();
            break;
        case Step::Backspace:
            press(Qt::Key_Backspace, {}, "Backspace");
            break;
        case Step::Delete:
            press(Qt::Key_Delete, {}, "Delete");
            break;
        case Step::SelectAll:
            press(QKeySequence::SelectAll);
            break;
        case Step::Cut:
            copyOrCut(QKeySequence::Cut);
            break;
        case Step::Copy:
            copyOrCut(QKeySequence::Copy);
            break;
        case Step::PasteStars:
            clip_ = QString(1 + below(8), QLatin1Char('*'));
            paste(false);
            break;
        case Step::Paste:
            paste(ownClip_);
            break;
        case Step::Undo:
            press(QKeySequence::Undo);
            break;
        case Step::Redo:
            press(QKeySequence::Redo);
            break;
        case Step::MenuUndo:
            menu(QStringLiteral("Undo"));
            break;
        case Step::MenuRedo:
            menu(QStringLiteral("Redo"));
            break;
        case Step::MenuCut:
            menu(QStringLiteral("Cut"));
            break;
        case Step::MenuPaste:
            menu(QStringLiteral("Paste"));
            break;
        case Step::MenuDelete:
            menu(QStringLiteral("Delete"));
            break;
        case Step::DoubleClick:
            doubleClick();
            break;
        case Step::Show:
            show();
            break;
        }
    }

    bool check(const StepKind& kind, bool knownBefore) {
        Tally& tally = tally_[kind.name];
        ++tally.steps;
        undone_ = undone_ || IsUndoOrRedo(kind.step);
        const QString text = box_.line->text();
        if (text != model_.boxText()) {
            ADD_FAILURE() << "the box reads " << text.toStdString() << ", its model "
                          << model_.boxText().toStdString() << '\n'
                          << log_.str();
            return false;
        }
        const std::optional<Origins> origins = box_.origins();
        if (!origins) {
            ++tally.unknown;
            if (knownBefore)
                ++tally.lost;
            if (knownBefore && !IsUndoOrRedo(kind.step)) {
                ADD_FAILURE() << "the origins of " << text.toStdString() << " are unknown after an edit\n"
                              << log_.str();
                return false;
            }
            return true;
        }
        // After an undo or a redo, a character may count as typed where texts the edits made alike differ.
        const Origins model = model_.origins();
        bool typedForLeft = false;
        bool agrees = origins->size() == model.size();
        for (size_t i = 0; agrees && i < model.size(); ++i) {
            typedForLeft = typedForLeft || (*origins)[i] != model[i];
            agrees = (*origins)[i] == model[i] || (undone_ && (*origins)[i] == -1);
        }
        tally.typed += typedForLeft && agrees ? 1 : 0;
        if (!agrees) {
            std::ostringstream told;
            for (const qsizetype o : *origins)
                told << ' ' << o;
            told << ", the model's";
            for (const qsizetype o : model_.origins())
                told << ' ' << o;
            ADD_FAILURE() << "the origins of " << text.toStdString() << ":" << told.str() << '\n'
                          << log_.str();
            return false;
        }
        return true;
    }

    const Box& box_;
    std::mt19937 random_;
    std::map<std::string, Tally>& tally_;
    std::discrete_distribution<size_t> choose_;
    Model model_;
    // What the box pastes, and what its model pastes where that is what the box cut or copied.
    QString clip_ = QStringLiteral("**");
    QString modelClip_;
    // Whether the clipboard holds what the box cut or copied while it knew the origins, and whether an undo
    // or a redo was made since the run began.
    bool ownClip_ = false;
    bool undone_ = false;
    std::ostringstream log_;
};

// Random keys, double-clicks and context menu items, through the real widgets, against a model line edit
// whose characters tell their own origins: where a box tells the origins, they are the model's (but for
// characters counted as typed after an undo or a redo), and they are unknown only after an undo or a redo.
// The kinds of step that left them unknown, or counted characters left as typed, are told.
TEST_F(EditOrigins, RandomEditsKeepTheOriginsAModelLineEditTells) {
    constexpr unsigned kSeeds = 40;
    constexpr int kStepsEach = 120;
    auto& f = forms::get<frmOrigins>();
    f.Show();
    testing::Activate(f);
    std::map<std::string, Tally> tally;
    for (const Box& box : Boxes(f)) {
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            Lockstep run(box, seed, tally);
            for (int i = 0; i < kStepsEach && run.step(); ++i) {
            }
        }
    }
    std::cout << "origins unknown after:";
    for (const auto& [name, count] : tally) {
        if (count.unknown > 0)
            std::cout << ' ' << name << ' ' << count.unknown << '/' << count.steps << " (made so "
                      << count.lost << ')';
    }
    std::cout << "\ncharacters left counted as typed after:";
    for (const auto& [name, count] : tally) {
        if (count.typed > 0)
            std::cout << ' ' << name << ' ' << count.typed << '/' << count.steps;
    }
    std::cout << '\n';
}

} // namespace
} // namespace veltro::forms
