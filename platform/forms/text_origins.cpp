#include "platform/forms/text_origins.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <numeric>
#include <utility>

namespace veltro::forms {

namespace {

// How much text the history keeps, all its states together, in UTF-16 units: past it, the oldest edits are
// forgotten, never the text code showed; an undo or a redo can no longer be followed, but to either end.
constexpr qsizetype kHistoryUnits = qsizetype{1} << 20;
constexpr size_t kHistoryStates = 512;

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
    Shown();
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
    at_ = 0;
    lost_ = false;
    stranded_.reset();
    forgotten_ = false;
    undoing_ = Undoing::No;
    noteSelection();
}

std::optional<std::vector<qsizetype>> TextOrigins::Origins() const {
    const State& now = history_[at_];
    if (stranded_ || now.text != line_->text())
        return std::nullopt;
    return now.origins;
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
        break;
    }
    case QEvent::ContextMenu:
        // The line edit's own menu, its undo and redo told apart from the edits it makes.
        if (keys_->contextMenuPolicy() != Qt::DefaultContextMenu)
            break;
        undoing_ = Undoing::No;
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
        undoing_ = Undoing::No;
        break;
    default:
        break;
    }
    return false;
}

void TextOrigins::showMenu(const QPoint& at) {
    QMenu* menu = line_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString undo = QLineEdit::tr("&Undo");
    const QString redo = QLineEdit::tr("&Redo");
    for (QAction* action : menu->actions()) {
        const QString name = action->text().section(QLatin1Char('\t'), 0, 0);
        const Undoing undoing = name == undo ? Undoing::Undo : name == redo ? Undoing::Redo : Undoing::No;
        if (undoing == Undoing::No)
            continue;
        // Where the menu's own connection cannot be taken away, the change it makes is one nobody announced:
        // an undo all the same, as the line edit's redo then tells.
        const char* slot = undoing == Undoing::Undo ? SLOT(undo()) : SLOT(redo());
        if (!QObject::disconnect(action, SIGNAL(triggered()), line_, slot))
            continue;
        QObject::connect(action, &QAction::triggered, this, [this, undoing] {
            undoing_ = undoing;
            if (undoing == Undoing::Undo)
                line_->undo();
            else
                line_->redo();
            undoing_ = Undoing::No;
        });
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
    // A change may drop a selection without telling.
    noteSelection();
}

void TextOrigins::textChanged(const QString& now) {
    // Changes of the user's come as edits first; code that shows a text says so (Shown).
    if (paused_ || now == (stranded_ ? *stranded_ : history_[at_].text))
        return;
    lose(now);
    noteSelection();
}

std::optional<std::vector<qsizetype>> TextOrigins::replaced(const QString& now) const {
    const State& before = history_[at_];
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
    origins.resize(static_cast<size_t>(caret), -1);
    origins.insert(origins.end(), was.begin() + end, was.end());
    return origins;
}

void TextOrigins::returned(const QString& now, Undoing undoing) {
    // Nothing left to undo: back to the text code showed, where the history began.
    if (undoing != Undoing::Redo && !line_->isUndoAvailable() && now == history_[0].text) {
        at_ = 0;
        if (lost_)
            history_.resize(1);
        lost_ = false;
        stranded_.reset();
        return;
    }
    // Nothing left to redo: the last text the edits made, however many came before and wherever the undos
    // before it went.
    if (undoing == Undoing::Redo && !line_->isRedoAvailable() && now == history_.back().text) {
        at_ = history_.size() - 1;
        stranded_.reset();
        return;
    }
    // A text between cannot be told after a change the history could not follow, nor from a text it could
    // not tell, nor where the oldest edits are forgotten (it may be one of theirs, though another reads the
    // same); nor can a change that no key or menu announced and that left something to redo.
    if (lost_ || stranded_ || undoing == Undoing::No || forgotten_) {
        strand(now);
        return;
    }
    // Else the nearest text made before (undo) or after (redo), where every one of them that reads the same
    // has the same origins.
    std::optional<size_t> found;
    const bool back = undoing == Undoing::Undo;
    for (size_t j = 0; j < history_.size(); ++j) {
        if (j == at_ || (j < at_) != back || history_[j].text != now)
            continue;
        if (found && history_[*found].origins != history_[j].origins) {
            strand(now);
            return;
        }
        if (!found || back)
            found = j;
    }
    if (!found) {
        strand(now);
        return;
    }
    at_ = *found;
}

void TextOrigins::strand(const QString& now) {
    stranded_ = now;
}

void TextOrigins::lose(const QString& now) {
    history_.resize(1);
    history_.push_back({now, std::nullopt});
    at_ = 1;
    lost_ = true;
    stranded_.reset();
}

void TextOrigins::push(State state) {
    history_.resize(at_ + 1);
    history_.push_back(std::move(state));
    ++at_;
    qsizetype units = 0;
    for (const State& s : history_)
        units += s.text.size();
    while (history_.size() > 2 && (units > kHistoryUnits || history_.size() > kHistoryStates)) {
        units -= history_[1].text.size();
        history_.erase(history_.begin() + 1);
        --at_;
        forgotten_ = true;
    }
}

} // namespace veltro::forms
