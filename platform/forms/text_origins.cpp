#include "platform/forms/text_origins.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>

namespace veltro::forms {

namespace {

// How much text the history keeps, all its states together, in UTF-16 units: past it, the oldest edits are
// forgotten, never the text code showed; an undo or a redo can no longer be followed, but to either end.
constexpr qsizetype kHistoryUnits = qsizetype{1} << 20;
constexpr size_t kHistoryStates = 512;

// How often the clipboard's text has changed, by any program, since the first line edit was followed.
quint64& ClipboardChanges() {
    static quint64 changes = 0;
    return changes;
}

void CountClipboardChanges() {
    static QPointer<QClipboard> counted;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (counted == clipboard)
        return;
    counted = clipboard;
    QObject::connect(clipboard, &QClipboard::changed, clipboard, [](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++ClipboardChanges();
    });
}

// What a line edit last cut or copied, with the origins it had then, and the count of the clipboard's
// changes once that cut or copy put it there: the clipboard holds it until the count moves on.
struct Clipped {
    const TextOrigins* from = nullptr;
    QString text;
    std::vector<qsizetype> origins;
    quint64 changes = 0;
};

Clipped& LastClipped() {
    static Clipped clipped;
    return clipped;
}

void ForgetClipped(const TextOrigins* from) {
    if (LastClipped().from == from)
        LastClipped() = Clipped();
}

} // namespace

TextOrigins::TextOrigins(QLineEdit* line, QWidget* keys) : QObject(line), line_(line), keys_(keys) {
    QObject::connect(line, &QLineEdit::textEdited, this, [this](const QString& now) { textEdited(now); });
    QObject::connect(line, &QLineEdit::textChanged, this, [this](const QString& now) { textChanged(now); });
    // The line edit tells of its caret and selection after the edit that moved them: at an edit, these are
    // still those it was made with.
    QObject::connect(line, &QLineEdit::selectionChanged, this, [this] { noteSelection(); });
    QObject::connect(line, &QLineEdit::cursorPositionChanged, this, [this] { noteSelection(); });
    line->installEventFilter(this);
    if (keys != line)
        keys->installEventFilter(this);
    CountClipboardChanges();
    Shown();
}

TextOrigins::~TextOrigins() {
    ForgetClipped(this);
}

TextOrigins* TextOrigins::Of(const QLineEdit* line) {
    if (!line)
        return nullptr;
    for (QObject* child : line->children()) {
        if (auto* found = dynamic_cast<TextOrigins*>(child))
            return found;
    }
    return nullptr;
}

void TextOrigins::Shown() {
    const QString text = line_->text();
    std::vector<qsizetype> origins(static_cast<size_t>(text.size()));
    std::iota(origins.begin(), origins.end(), 0);
    history_.clear();
    history_.push_back({text, std::move(origins)});
    land(0);
    lost_ = false;
    stranded_.reset();
    forgotten_ = false;
    undoing_ = Undoing::No;
    pasting_ = false;
    // What was cut or copied before stands for characters of another text.
    ForgetClipped(this);
    noteSelection();
}

std::optional<std::vector<qsizetype>> TextOrigins::Origins() const {
    if (stranded_ || current_.text != line_->text())
        return std::nullopt;
    return current_.origins;
}

bool TextOrigins::ShowsTextShown() const {
    return line_->text() == history_[0].text;
}

bool TextOrigins::eventFilter(QObject* watched, QEvent* event) {
    if (watched != line_ && watched != keys_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        undoing_ = key->matches(QKeySequence::Undo)   ? Undoing::Undo
                   : key->matches(QKeySequence::Redo) ? Undoing::Redo
                                                      : Undoing::No;
        pasting_ = key->matches(QKeySequence::Paste);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut))
            copying();
        break;
    }
    case QEvent::ContextMenu:
        // The line edit's own menu, its undo and redo told apart from the edits it makes, and its cut, copy
        // and paste from text put in from elsewhere.
        if (keys_->contextMenuPolicy() != Qt::DefaultContextMenu)
            break;
        undoing_ = Undoing::No;
        pasting_ = false;
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
        // A middle click pastes the selection, which is no cut or copy of the line edit's.
        undoing_ = Undoing::No;
        pasting_ = false;
        break;
    default:
        break;
    }
    return false;
}

void TextOrigins::showMenu(const QPoint& at) {
    QMenu* menu = line_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The line edit names its actions by their captions alone.
    const QString undo = QLineEdit::tr("&Undo");
    const QString redo = QLineEdit::tr("&Redo");
    const QString cut = QLineEdit::tr("Cu&t");
    const QString copy = QLineEdit::tr("&Copy");
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        const QString name = action->text().section(QLatin1Char('\t'), 0, 0);
        std::function<void()> act;
        if (name == undo || name == redo) {
            const Undoing undoing = name == undo ? Undoing::Undo : Undoing::Redo;
            act = [this, undoing] {
                undoing_ = undoing;
                if (undoing == Undoing::Undo)
                    line_->undo();
                else
                    line_->redo();
                undoing_ = Undoing::No;
            };
        } else if (name == cut) {
            act = [this] {
                copying();
                line_->cut();
            };
        } else if (name == copy) {
            act = [this] {
                copying();
                line_->copy();
            };
        } else if (name == paste) {
            act = [this] {
                pasting_ = true;
                line_->paste();
                pasting_ = false;
            };
        } else {
            continue;
        }
        // Where the menu's own connection cannot be taken away, the change it makes is one nobody announced:
        // an undo all the same where the line edit's redo then tells, and a paste put in from elsewhere.
        if (!QObject::disconnect(action, &QAction::triggered, line_, nullptr))
            continue;
        QObject::connect(action, &QAction::triggered, this, act);
    }
    menu->popup(at);
}

void TextOrigins::noteSelection() {
    selectionBegin_ = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    selectionEnd_ = line_->hasSelectedText() ? line_->selectionEnd() : selectionBegin_;
}

void TextOrigins::textEdited(const QString& now) {
    // An edit that leaves the text as it was is an edit all the same: what it put in is typed, also where it
    // repeats what it replaced; an undo or a redo back to the same text may return to other origins.
    if (paused_)
        return;
    const Undoing undoing = std::exchange(undoing_, Undoing::No);
    // An edit leaves nothing to redo: where something is, an undo made the change, whatever asked for it.
    if (undoing != Undoing::No || line_->isRedoAvailable()) {
        returned(now, undoing);
    } else if (lost_ || stranded_) {
        lose(now);
    } else {
        push({now, replaced(now)});
    }
    pasting_ = false;
    // A change may drop a selection without telling.
    noteSelection();
}

void TextOrigins::textChanged(const QString& now) {
    // Changes of the user's come as edits first; code that shows a text says so (Shown).
    if (paused_ || now == (stranded_ ? *stranded_ : current_.text))
        return;
    lose(now);
    noteSelection();
}

std::optional<std::vector<qsizetype>> TextOrigins::replaced(const QString& now) const {
    const State& before = current_;
    if (!before.origins)
        return std::nullopt;
    // What was put in ends at the caret; the text after it is the end of the text before. It begins where
    // the selection began, or, with none, where the caret was or now is, whichever is first (Backspace).
    // A redo can leave the caret past the end of the text: an edit there puts in, before what it puts in, the
    // spaces the line edit pads the text with up to the caret.
    const qsizetype selectionBegin = std::min(selectionBegin_, before.text.size());
    const qsizetype selectionEnd = std::min(selectionEnd_, before.text.size());
    const qsizetype caret = line_->cursorPosition();
    const qsizetype begin = std::min(selectionBegin, caret);
    const qsizetype end = before.text.size() - (now.size() - caret);
    if (caret > now.size() || begin < 0 || end < begin || end < selectionEnd || end > before.text.size() ||
        QStringView(now).left(begin) != QStringView(before.text).left(begin) ||
        QStringView(now).mid(caret) != QStringView(before.text).mid(end)) {
        return std::nullopt;
    }
    const std::vector<qsizetype>& was = *before.origins;
    std::vector<qsizetype> origins;
    origins.reserve(static_cast<size_t>(now.size()));
    origins.assign(was.begin(), was.begin() + begin);
    if (const std::vector<qsizetype>* own = ownPaste(now, begin, caret - begin))
        origins.insert(origins.end(), own->begin(), own->end());
    else
        origins.resize(static_cast<size_t>(caret), -1);
    origins.insert(origins.end(), was.begin() + end, was.end());
    return origins;
}

const std::vector<qsizetype>* TextOrigins::ownPaste(const QString& now, qsizetype at, qsizetype size) const {
    const Clipped& clipped = LastClipped();
    if (!pasting_ || clipped.from != this || clipped.changes != ClipboardChanges() ||
        size != clipped.text.size() || QStringView(now).mid(at, size) != clipped.text ||
        QGuiApplication::clipboard()->text() != clipped.text) {
        return nullptr;
    }
    return &clipped.origins;
}

void TextOrigins::copying() {
    // A cut or copy of nothing leaves the clipboard as it was, and a line edit that shows no text as it is
    // copies none.
    if (!line_->hasSelectedText() || line_->echoMode() != QLineEdit::Normal)
        return;
    const std::optional<std::vector<qsizetype>> origins = Origins();
    Clipped& clipped = LastClipped();
    if (!origins) {
        ForgetClipped(this);
        return;
    }
    const qsizetype begin = line_->selectionStart();
    clipped.from = this;
    clipped.text = line_->selectedText();
    clipped.origins.assign(origins->begin() + begin, origins->begin() + begin + clipped.text.size());
    // The clipboard changes once more, as the cut or copy puts the text there.
    clipped.changes = ClipboardChanges() + 1;
}

void TextOrigins::returned(const QString& now, Undoing undoing) {
    // Nothing left to undo: back to the text code showed, where the history began.
    if (undoing != Undoing::Redo && !line_->isUndoAvailable() && now == history_[0].text) {
        if (lost_)
            history_.resize(1);
        lost_ = false;
        stranded_.reset();
        land(0);
        return;
    }
    // Nothing left to redo: the last text the edits made, however many came before and wherever the undos
    // before it went.
    if (undoing == Undoing::Redo && !line_->isRedoAvailable() && now == history_.back().text) {
        stranded_.reset();
        land(history_.size() - 1);
        return;
    }
    // A text between cannot be told after a change the history could not follow, nor from a text it could
    // not tell, nor where the oldest edits are forgotten (it may be one of theirs, though another reads the
    // same); nor can a change that no key or menu announced and that left something to redo.
    if (lost_ || stranded_ || undoing == Undoing::No || forgotten_) {
        strand(now);
        return;
    }
    // Else one of the texts made before (undo) or after (redo) that read the same: each character keeps the
    // origin they all give it, and one they differ on counts as typed.
    const bool back = undoing == Undoing::Undo;
    std::vector<size_t> found;
    for (size_t j = 0; j < history_.size(); ++j) {
        if ((back ? j < at_ : j > low_) && history_[j].text == now)
            found.push_back(j);
    }
    if (found.empty()) {
        strand(now);
        return;
    }
    at_ = found.back();
    low_ = found.front();
    const bool known =
        std::all_of(found.begin(), found.end(), [this](size_t j) { return history_[j].origins.has_value(); });
    if (!known) {
        current_ = {now, std::nullopt};
        return;
    }
    std::vector<qsizetype> agreed = *history_[found.front()].origins;
    for (size_t k = 1; k < found.size(); ++k) {
        const std::vector<qsizetype>& other = *history_[found[k]].origins;
        for (size_t i = 0; i < agreed.size(); ++i) {
            if (agreed[i] != other[i])
                agreed[i] = -1;
        }
    }
    current_ = {now, std::move(agreed)};
}

void TextOrigins::land(size_t at) {
    at_ = at;
    low_ = at;
    current_ = history_[at];
}

void TextOrigins::strand(const QString& now) {
    stranded_ = now;
}

void TextOrigins::lose(const QString& now) {
    history_.resize(1);
    history_.push_back({now, std::nullopt});
    land(1);
    lost_ = true;
    stranded_.reset();
}

void TextOrigins::push(State state) {
    history_.resize(at_ + 1);
    history_.push_back(std::move(state));
    qsizetype units = 0;
    for (const State& s : history_)
        units += s.text.size();
    while (history_.size() > 2 && (units > kHistoryUnits || history_.size() > kHistoryStates)) {
        units -= history_[1].text.size();
        history_.erase(history_.begin() + 1);
        forgotten_ = true;
    }
    land(history_.size() - 1);
}

} // namespace veltro::forms
