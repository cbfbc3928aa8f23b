#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QEvent;
class QLineEdit;
class QWidget;

namespace veltro::forms {

// Which characters of a line edit's text the user left as code showed them, and which the user typed.
//
// The rule. Code showing a text makes each of its characters left as shown: its origin is its place in that
// text. Each edit of the user's replaces one stretch of the text with what it puts in: the selection when the
// edit was made, else the characters it removed beside the caret (Backspace, Delete, a word); the caret after
// the edit ends what it put in. What it puts in is typed, origin -1, also where it repeats what it replaced,
// but for the line edit's own moves: text this line edit cut or copied (its keys or its context menu) and
// pasted into it while the clipboard holds what the cut or copy put there keeps the origins it was cut or
// copied with. Any other paste, a drop, or a paste after the clipboard changed is typed; so is a paste into
// another line edit. Every other character keeps its origin.
//
// An undo or a redo returns to a text the edits followed have made. Where the edits made that text more than
// once with other origins, the line edit may have returned to any of them: each character keeps the origin
// they agree on, and one where they differ counts as typed. The text code shows also starts the line edit's
// undo history afresh, so an undo that leaves nothing to undo is back to it.
//
// Where the edits do not tell the origins for certain, they are unknown: an edit that is no one stretch
// replaced at the caret, an undo or redo to a text the edits never made, an undo or redo to a text between
// after more edits than the record keeps, a change of the toolkit's own, and every edit made while they are
// unknown. An undo that leaves nothing to undo is back to the text shown, and a redo that leaves nothing to
// redo on to the last text the edits made, with its origins where they were told (unknown where that text was
// made while they were): both are followed however many edits came before and whatever undo or redo between
// could not be.
class TextOrigins final : public QObject {
public:
    // `keys` is the widget the line edit's keys and context menu reach first: its combo box, or itself.
    TextOrigins(QLineEdit* line, QWidget* keys);
    ~TextOrigins() override;
    // The origins followed for `line`, if any.
    static TextOrigins* Of(const QLineEdit* line);

    // Code has put the line edit's text there.
    void Shown();
    // While paused, changes are not followed: code takes the text away and puts it back as it was.
    void setPaused(bool on) { paused_ = on; }

    // For each UTF-16 unit of the text, the unit of the text code showed that it was left as, or -1 where it
    // was typed; none where they cannot be told.
    std::optional<std::vector<qsizetype>> Origins() const;
    // Whether the line edit shows the text code showed, left as it was or typed again.
    bool ShowsTextShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A text the edits followed have made, and its origins (none where they cannot be told).
    struct State {
        QString text;
        std::optional<std::vector<qsizetype>> origins;
    };
    enum class Undoing { No, Undo, Redo };

    void noteSelection();
    void textEdited(const QString& now);
    void textChanged(const QString& now);
    // The user's edit that made `now` of the current text.
    std::optional<std::vector<qsizetype>> replaced(const QString& now) const;
    // What a paste put in at `at` of `now`, where it is what this line edit last cut or copied and the
    // clipboard still holds: the origins it was cut or copied with.
    const std::vector<qsizetype>* ownPaste(const QString& now, qsizetype at, qsizetype size) const;
    // The selection is about to be cut or copied to the clipboard.
    void copying();
    // An undo or redo (`undoing`, No where it is not known which) that made `now`.
    void returned(const QString& now, Undoing undoing);
    // From now on the origins are unknown, until code shows a text.
    void lose(const QString& now);
    // The text is none the history can tell, until an undo or a redo returns to either end of it, or code
    // shows a text; the history stays as it was.
    void strand(const QString& now);
    void push(State state);
    // The history's text `at` is the current text again.
    void land(size_t at);
    void showMenu(const QPoint& at);

    QLineEdit* line_;
    QWidget* keys_;
    // The text code showed is history_[0]. Bounded by kHistoryUnits.
    std::vector<State> history_;
    // Where in the history the current text stands: the line edit's own history may be at any text between
    // low_ and at_ that reads as the current text (after an undo or a redo to a text the edits made more
    // than once), and current_ holds what those agree on.
    size_t at_ = 0;
    size_t low_ = 0;
    State current_;
    // Where the history no longer stands for the line edit's own: a change it could not follow.
    bool lost_ = false;
    // The text the last undo or redo made where the history could not place it; none once it is placed or
    // code shows a text. The line edit's own history still ends where this one does.
    std::optional<QString> stranded_;
    // Where the history has forgotten edits since the text code showed (kHistoryUnits).
    bool forgotten_ = false;
    // The selection, or the caret, before the edit being made.
    qsizetype selectionBegin_ = 0;
    qsizetype selectionEnd_ = 0;
    bool paused_ = false;
    // An undo or a redo asked for by a key or the context menu, until the change it makes.
    Undoing undoing_ = Undoing::No;
    // A paste asked for by a key or the context menu, until the change it makes.
    bool pasting_ = false;
};

} // namespace veltro::forms
