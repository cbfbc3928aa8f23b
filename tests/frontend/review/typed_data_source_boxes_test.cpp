// Random edits of a data source made by keys in the two boxes that show one with its passwords masked: the
// logon's editable list of data sources, whose keys reach its combo box first, and File 1's text box. What
// each box tells of the characters left as shown is what the edit left, and the text it takes read by those
// origins keeps every password the box hid and takes no stars for one.
#include "frontend/core/shown_data_source.h"
#include "platform/forms/controls.h"
#include "platform/forms/typing.h"
#include "tests/frontend/core/support/data_source_edits.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace veltro {
namespace {

using testing::DataSourceEdit;
using testing::DataSourceEdits;

// The two boxes as their windows set them up: a double-click on a mask selects it alone.
class frmDataSourceBoxes : public forms::Form {
public:
    frmDataSourceBoxes() : Form(QStringLiteral("frmDataSourceBoxes")) {
        Move(0, 0, 11000, 1400);
        cboDSNList.Move(120, 120, 10200, 315);
        cboDSNList.setStyle(forms::vbComboDropdown);
        cboDSNList.setSelectsMask(true);
        reclay1.Move(120, 600, 10200, 315);
        reclay1.setSelectsMask(true);
    }
    forms::ComboBox cboDSNList{*this, QStringLiteral("cboDSNList")};
    forms::TextBox reclay1{*this, QStringLiteral("reclay1")};
};

// Makes the steps of an edit in a box by keys, as a registrar does: the caret put in place by Home and Right,
// a stretch selected by Shift+Right and deleted by Delete, Backspace or Ctrl+X, text moved by Ctrl+X and
// Ctrl+V where it goes, text typed key by key; a character no key types (a tab, whose key moves the focus,
// U+FEFF, a control character) pasted from the clipboard. Where Right cannot stop at a place (within a
// character the line edit steps over whole), the caret or the selection of that step is set by code.
class KeyReplay {
public:
    KeyReplay(QWidget* keys, QLineEdit* line, uint32_t seed) : keys_(keys), line_(line), random_(seed) {}

    // Makes `e`'s steps in the box, which shows `e.shown`: for each character of the text made, whether it
    // was pasted.
    std::vector<bool> Make(const DataSourceEdit& e) {
        std::vector<bool> pasted(static_cast<size_t>(e.shown.size()), false);
        for (size_t s = 0; s < e.steps.size(); ++s) {
            const DataSourceEdit::Step& step = e.steps[s];
            const auto at = static_cast<ptrdiff_t>(step.at);
            if (!step.put) {
                select(step.at, step.size);
                if (step.copied) {
                    press(Qt::Key_C, Qt::ControlModifier);
                    continue;
                }
                const bool cut = s + 1 < e.steps.size() && e.steps[s + 1].moved;
                switch (cut ? 2 : std::uniform_int_distribution<int>(0, 2)(random_)) {
                case 0:
                    press(Qt::Key_Delete);
                    break;
                case 1:
                    press(Qt::Key_Backspace);
                    break;
                default:
                    press(Qt::Key_X, Qt::ControlModifier);
                    break;
                }
                pasted.erase(pasted.begin() + at, pasted.begin() + at + step.size);
                continue;
            }
            caretTo(step.at);
            if (step.moved) {
                ++moved_;
                press(Qt::Key_V, Qt::ControlModifier);
            } else {
                type(step.text);
            }
            pasted.insert(pasted.begin() + at, static_cast<size_t>(step.size), step.moved);
        }
        return pasted;
    }

    // How many steps had their caret or selection set by code; how many moved text, and how many typed text
    // no key types.
    int ByCode() const { return byCode_; }
    int Moved() const { return moved_; }
    int Pasted() const { return pasted_; }

private:
    // Whether a key types `c`: a printable character (either half of one beyond U+FFFF).
    static bool Keyed(QChar c) { return c.isSurrogate() || c.isPrint(); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(keys_, key, modifiers);
    }
    // Home, then Right until the caret is at `at` or past it; false where it went past.
    bool reach(qsizetype at) {
        press(Qt::Key_Home);
        while (line_->cursorPosition() < at) {
            const int before = line_->cursorPosition();
            press(Qt::Key_Right);
            if (line_->cursorPosition() == before) {
                return false;
            }
        }
        return line_->cursorPosition() == at;
    }
    void caretTo(qsizetype at) {
        if (!reach(at)) {
            ++byCode_;
            line_->setCursorPosition(static_cast<int>(at));
        }
    }
    void select(qsizetype at, qsizetype size) {
        bool keys = reach(at);
        while (keys && line_->cursorPosition() < at + size) {
            const int before = line_->cursorPosition();
            press(Qt::Key_Right, Qt::ShiftModifier);
            keys = line_->cursorPosition() > before;
        }
        if (!keys || line_->selectionStart() != at || line_->selectionEnd() != at + size) {
            ++byCode_;
            line_->setSelection(static_cast<int>(at), static_cast<int>(size));
        }
    }
    // `text` typed at the caret, a run of characters no key types pasted.
    void type(const QString& text) {
        for (qsizetype i = 0; i < text.size();) {
            const bool keyed = Keyed(text[i]);
            qsizetype end = i + 1;
            while (end < text.size() && Keyed(text[end]) == keyed) {
                ++end;
            }
            if (keyed) {
                forms::TypeKeys(keys_, text.mid(i, end - i));
            } else {
                ++pasted_;
                QGuiApplication::clipboard()->setText(text.mid(i, end - i));
                press(Qt::Key_V, Qt::ControlModifier);
            }
            i = end;
        }
    }

    QWidget* keys_;
    QLineEdit* line_;
    std::mt19937 random_;
    int byCode_ = 0;
    int moved_ = 0;
    int pasted_ = 0;
};

// The steps of an edit as a case tells them.
std::string StepsOf(const DataSourceEdit& e) {
    std::string steps;
    for (const DataSourceEdit::Step& step : e.steps) {
        steps += (steps.empty() ? "" : ", ") +
                 (step.put ? std::string(step.moved ? "moved \"" : "typed \"") + testing::Escaped(step.text) +
                                 "\" at " + std::to_string(step.at)
                           : (step.copied ? "copied " : "deleted ") + std::to_string(step.size) + " at " +
                                 std::to_string(step.at));
    }
    return steps;
}

std::string OriginsOf(const std::vector<qsizetype>& origins) {
    std::string text;
    for (const qsizetype origin : origins) {
        text += (text.empty() ? "" : ",") + std::to_string(origin);
    }
    return text;
}

class TypedDataSourceBoxes : public forms::testing::FormsTest {};

// The random edits of the read-back's check, made by keys in each box, in UTF-8 texts and in Western Windows
// ones, of data sources and of names chosen from the driver manager's list. Each box shows exactly the text
// of the edit and can tell the origins of its characters: every character it tells left as shown was left as
// that character, and every other was typed or pasted. Read with those origins, no text taken loses, moves
// or shows a password, holds a password of stars alone, or stores other than what was typed (the oracles of
// the read-back's check). Each fault is told once, with its first case.
TEST_F(TypedDataSourceBoxes, NoEditByKeysTakenLosesMovesOrShowsAPasswordOrHoldsOneOfStars) {
    constexpr int kEdits = 1500;
    auto& f = forms::forms::get<frmDataSourceBoxes>();
    f.Show();
    auto* combo = static_cast<QComboBox*>(f.cboDSNList.widget());
    auto* text = static_cast<QLineEdit*>(f.reclay1.widget());
    const struct {
        const char* name;
        bool path;
        QWidget* keys;
        QLineEdit* line;
        std::function<void(const QString&)> show;
        std::function<std::optional<std::vector<qsizetype>>()> origins;
    } boxes[] = {
        {"data source box", false, combo, combo->lineEdit(),
         [&f](const QString& s) { f.cboDSNList.setText(s); }, [&f] { return f.cboDSNList.ShownOrigins(); }},
        {"path box", true, text, text, [&f](const QString& s) { f.reclay1.setText(s); },
         [&f] { return f.reclay1.ShownOrigins(); }},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        box.keys->setFocus();
        DataSourceEdits edits(20240611, box.path);
        KeyReplay replay(box.keys, box.line, 20240611);
        testing::EditFaults faults;
        int utf8 = 0;
        int western = 0;
        int listed = 0;
        for (int k = 0; k < kEdits; ++k) {
            const DataSourceEdit e = edits.Next();
            (e.utf8 ? utf8 : western) += 1;
            listed += e.listed ? 1 : 0;
            box.show(e.shown);
            const std::vector<bool> pasted = replay.Make(e);
            const std::string made = "made by " + StepsOf(e);
            if (box.line->text() != e.typed) {
                faults.Add("the keys make other text than the edit", e,
                           made + " shows \"" + testing::Escaped(box.line->text()) + "\"");
                continue;
            }
            const std::optional<std::vector<qsizetype>> origins = box.origins();
            if (!origins || origins->size() != static_cast<size_t>(e.typed.size())) {
                faults.Add("the box cannot tell the origins", e, made);
                continue;
            }
            const std::string told = made + ", the box's origins " + OriginsOf(*origins);
            for (size_t i = 0; i < origins->size(); ++i) {
                if ((*origins)[i] >= 0 && (*origins)[i] != e.from[i]) {
                    faults.Add("the box tells left as shown a character typed, moved or left as another", e,
                               told);
                    break;
                }
                if ((*origins)[i] < 0 && e.from[i] >= 0 && !pasted[i]) {
                    faults.Add("the box tells typed a character left where it was shown", e, told);
                    break;
                }
            }
            // Read as the box knows it.
            DataSourceEdit known = e;
            known.from = *origins;
            TypedRefused refused;
            const std::optional<std::string> read = edits.Read(known, &refused);
            faults.Judge(known, read, refused);
        }
        for (const std::string& fault : faults.Report()) {
            ADD_FAILURE() << fault;
        }
        EXPECT_GT(faults.Taken(), 0);
        EXPECT_GT(faults.Outside(), 0);
        EXPECT_GT(utf8, 0);
        EXPECT_GT(western, 0);
        EXPECT_TRUE(box.path || listed > 0);
        EXPECT_GT(replay.Moved(), 0);
        EXPECT_GT(replay.Pasted(), 0);
        RecordProperty(std::string(box.path ? "path" : "data_source") + "_steps_set_by_code",
                       replay.ByCode());
    }
}

} // namespace
} // namespace veltro
