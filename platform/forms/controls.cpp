#include "platform/forms/controls.h"

#include "platform/forms/form.h"
#include "platform/forms/services.h"
#include "platform/forms/stored_text.h"
#include "platform/forms/text_origins.h"
#include "platform/forms/units.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <numeric>

namespace veltro::forms {

namespace {

[[noreturn]] void InvalidValue() {
    throw FormsError(380, QStringLiteral("Invalid property value"));
}

Qt::Alignment QtAlignment(int alignment) {
    switch (alignment) {
    case vbRightJustify:
        return Qt::AlignRight | Qt::AlignTop;
    case vbCenter:
        return Qt::AlignHCenter | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

// Masks a password box with the control's own character instead of the style's.
class PasswordCharStyle final : public QProxyStyle {
public:
    explicit PasswordCharStyle(QChar ch) : ch_(ch) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return ch_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar ch_;
};

void ApplyPasswordChar(QLineEdit* line, const QString& ch) {
    line->setEchoMode(ch.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
    if (ch.isEmpty())
        return;
    auto* style = new PasswordCharStyle(ch.front());
    style->setParent(line); // the widget does not own its style
    line->setStyle(style);
}

// The character of a line edit's text under `point`, by the side of the nearest caret place the point lies
// on; -1 before the first, the text's length after the last.
qsizetype CharacterAt(QLineEdit& line, QPoint point) {
    const int between = line.cursorPositionAt(point);
    line.setCursorPosition(between);
    const int x = line.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    return point.x() < x ? between - 1 : between;
}

// Selects, on a double-click over a '*', the run of '*' around it alone. The word Qt selects takes the
// punctuation beside it too: over the mask of "PWD=********;UID=u" it is "=********;", and text typed over
// it would join the password to its key and to the next attribute.
class MaskSelection final : public QObject {
public:
    explicit MaskSelection(QLineEdit* line) : QObject(line), line_(line) { line->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != line_ || event->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QString text = line_->text();
        const qsizetype at = CharacterAt(*line_, mouse->position().toPoint());
        if (at < 0 || at >= text.size() || text[at] != QLatin1Char('*'))
            return false;
        qsizetype begin = at;
        qsizetype end = at + 1;
        while (begin > 0 && text[begin - 1] == QLatin1Char('*'))
            --begin;
        while (end < text.size() && text[end] == QLatin1Char('*'))
            ++end;
        // The line edit's own handling first: a third click soon after still selects the whole text.
        static_cast<QObject*>(line_)->event(event);
        line_->setSelection(static_cast<int>(begin), static_cast<int>(end - begin));
        return true;
    }

private:
    QLineEdit* line_;
};

void SelectMaskOnDoubleClick(QLineEdit* line, bool on) {
    MaskSelection* selection = nullptr;
    for (QObject* child : line->children()) {
        if (auto* found = dynamic_cast<MaskSelection*>(child))
            selection = found;
    }
    if (on && !selection)
        new MaskSelection(line);
    else if (!on)
        delete selection;
}

} // namespace

// ---- Label ----

Label::Label(Container& parent, const QString& name) : Control(parent, name, new QLabel) {
    label()->setWordWrap(true);
    label()->setAlignment(QtAlignment(alignment_));
    // A click on a label is the label's alone, also when it sits on a frame that takes clicks.
    label()->setAttribute(Qt::WA_NoMousePropagation);
}
QLabel* Label::label() const {
    return static_cast<QLabel*>(widget());
}
QString Label::Caption() const {
    return label()->text();
}
void Label::setCaption(const QString& caption) {
    label()->setText(caption);
    fit();
}
void Label::setWordWrap(bool on) {
    wordWrap_ = on;
    fit();
}
void Label::setAutoSize(bool on) {
    autoSize_ = on;
    fit();
}
void Label::setAlignment(int alignment) {
    alignment_ = alignment;
    label()->setAlignment(QtAlignment(alignment));
}
void Label::fit() {
    QLabel* l = label();
    // Without AutoSize the caption wraps inside the control's width whatever WordWrap says.
    l->setWordWrap(wordWrap_ || !autoSize_);
    if (!autoSize_)
        return;
    // AutoSize grows the control to the caption: downwards when it wraps, else sideways.
    const QSize hint = l->sizeHint();
    const int height = wordWrap_ ? std::max(0, l->heightForWidth(l->width())) : hint.height();
    const int width = wordWrap_ ? l->width() : hint.width();
    Move(Left(), Top(), PixelsToTwipsX(width), PixelsToTwipsY(std::max(0, height)));
}

// ---- TextBox ----

TextBox::TextBox(Container& parent, const QString& name) : Control(parent, name, new QLineEdit) {
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    build();
}

QLineEdit* TextBox::line() const {
    return multiLine_ ? nullptr : static_cast<QLineEdit*>(widget());
}
QPlainTextEdit* TextBox::area() const {
    return multiLine_ ? static_cast<QPlainTextEdit*>(widget()) : nullptr;
}

void TextBox::build() {
    if (QLineEdit* l = line()) {
        l->setReadOnly(locked_);
        ApplyPasswordChar(l, passwordChar_);
        l->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
        SelectMaskOnDoubleClick(l, selectsMask_);
        new TextOrigins(l, l);
        QObject::connect(l, &QLineEdit::textChanged, l, [this] { raise(Change); });
    } else {
        QPlainTextEdit* a = area();
        a->setReadOnly(locked_);
        QObject::connect(a, &QPlainTextEdit::textChanged, a, [this] { raise(Change); });
    }
}

QString TextBox::Text() const {
    if (QLineEdit* l = line())
        return l->text();
    QString text = area()->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TextBox::setText(const QString& text) {
    hasBytes_ = false;
    bytes_.clear();
    show(text);
}

void TextBox::setBytes(std::string_view bytes) {
    // Change handlers that read Bytes() while the text is shown get the new bytes.
    bytes_.assign(bytes);
    hasBytes_ = true;
    filling_ = true;
    try {
        show(DisplayText(bytes));
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
    bytesShown_ = Text();
}

std::string TextBox::Bytes() const {
    if (hasBytes_ && (filling_ || Text() == bytesShown_))
        return bytes_;
    return TypedBytes(Text());
}

void TextBox::show(const QString& text) {
    if (QLineEdit* l = line()) {
        l->setText(text);
        TextOrigins::Of(l)->Shown();
        return;
    }
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (area()->toPlainText() != plain)
        area()->setPlainText(plain);
}

void TextBox::setLocked(bool on) {
    locked_ = on;
    if (QLineEdit* l = line())
        l->setReadOnly(on);
    else
        area()->setReadOnly(on);
}

void TextBox::setPasswordChar(const QString& ch) {
    passwordChar_ = ch.left(1);
    if (QLineEdit* l = line())
        ApplyPasswordChar(l, passwordChar_);
}

void TextBox::setMaxLength(int length) {
    if (length < 0)
        InvalidValue();
    maxLength_ = length;
    if (QLineEdit* l = line())
        l->setMaxLength(length > 0 ? length : 32767);
}

void TextBox::setSelectsMask(bool on) {
    selectsMask_ = on;
    if (QLineEdit* l = line())
        SelectMaskOnDoubleClick(l, on);
}

std::optional<std::vector<qsizetype>> TextBox::ShownOrigins() const {
    if (const TextOrigins* origins = TextOrigins::Of(line()))
        return origins->Origins();
    return std::nullopt;
}

void TextBox::setMultiLine(bool on) {
    if (on == multiLine_)
        return;
    const QString text = Text();
    multiLine_ = on;
    if (on)
        replaceWidget(new QPlainTextEdit);
    else
        replaceWidget(new QLineEdit);
    build();
    QSignalBlocker block(widget());
    show(text);
    if (hasBytes_)
        bytesShown_ = Text();
}

int TextBox::SelStart() const {
    if (QLineEdit* l = line())
        return l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
    return area()->textCursor().selectionStart();
}
int TextBox::SelLength() const {
    if (QLineEdit* l = line())
        return static_cast<int>(l->selectedText().size());
    const QTextCursor c = area()->textCursor();
    return c.selectionEnd() - c.selectionStart();
}
QString TextBox::SelText() const {
    return Text().mid(SelStart(), SelLength());
}
void TextBox::setSelStart(int start) {
    if (start < 0)
        InvalidValue();
    if (QLineEdit* l = line()) {
        l->setCursorPosition(start);
        return;
    }
    QTextCursor c = area()->textCursor();
    c.setPosition(std::min(start, static_cast<int>(area()->toPlainText().size())));
    area()->setTextCursor(c);
}
void TextBox::setSelLength(int length) {
    if (length < 0)
        InvalidValue();
    const int start = SelStart();
    if (QLineEdit* l = line()) {
        l->setSelection(start, length);
        return;
    }
    QTextCursor c = area()->textCursor();
    c.setPosition(start);
    c.setPosition(std::min(start + length, static_cast<int>(area()->toPlainText().size())),
                  QTextCursor::KeepAnchor);
    area()->setTextCursor(c);
}

// ---- ListControl ----

namespace {

// Where an entry keeps the bytes it was added with (ItemData lives in Qt::UserRole).
constexpr int kBytesRole = Qt::UserRole + 1;

QVariant BytesData(std::string_view bytes) {
    return QVariant(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool BytesOf(const QVariant& data, std::string* bytes) {
    if (!data.isValid())
        return false;
    const QByteArray b = data.toByteArray();
    bytes->assign(b.constData(), static_cast<size_t>(b.size()));
    return true;
}

} // namespace

ListControl::ListControl(Container& parent, const QString& name, QWidget* widget)
    : Control(parent, name, widget) {
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
}

void ListControl::checkIndex(int index) const {
    if (index < 0 || index >= count())
        throw FormsError(5, QStringLiteral("Invalid procedure call or argument"));
}

void ListControl::AddItem(const QString& text, int index) {
    const int n = count();
    int pos = index;
    if (index < 0) {
        pos = n;
        if (sorted_) {
            // A binary search for the place after the entries that sort before it or equal to it, as the
            // system list does; an entry placed by index elsewhere does not throw it off.
            int lo = 0, hi = n;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (itemText(mid).compare(text, Qt::CaseInsensitive) <= 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            pos = lo;
        }
    } else if (index > n) {
        throw FormsError(5, QStringLiteral("Invalid procedure call or argument"));
    }
    quiet_ = true;
    int selected = current();
    insert(pos, text);
    if (selected >= pos)
        ++selected;
    setCurrent(selected);
    quiet_ = false;
    newIndex_ = pos;
}

void ListControl::AddItemBytes(std::string_view bytes, int index) {
    AddItemBytes(bytes, DisplayText(bytes), index);
}

void ListControl::AddItemBytes(std::string_view bytes, const QString& shown, int index) {
    AddItem(shown, index);
    setItemBytes(newIndex_, bytes);
}

std::string ListControl::ListBytes(int index) const {
    if (index < 0 || index >= count())
        return std::string();
    std::string bytes;
    if (itemBytes(index, &bytes))
        return bytes;
    return TypedBytes(itemText(index));
}

void ListControl::RemoveItem(int index) {
    checkIndex(index);
    quiet_ = true;
    int selected = current();
    remove(index);
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
    setCurrent(selected);
    quiet_ = false;
}

void ListControl::Clear() {
    quiet_ = true;
    removeAll();
    setCurrent(-1);
    quiet_ = false;
}

QString ListControl::List(int index) const {
    // The runtime gives an empty text for an index past the end.
    return index >= 0 && index < count() ? itemText(index) : QString();
}

void ListControl::setList(int index, const QString& text) {
    checkIndex(index);
    setItemText(index, text);
}

int ListControl::ListCount() const {
    return count();
}
int ListControl::ListIndex() const {
    return current();
}

void ListControl::setListIndex(int index) {
    if (index < -1 || index >= count())
        InvalidValue();
    const int before = current();
    quiet_ = true;
    setCurrent(index);
    quiet_ = false;
    if (index >= 0 || before != index)
        raise(Click);
}

long ListControl::ItemData(int index) const {
    checkIndex(index);
    return data(index);
}

void ListControl::setItemData(int index, long value) {
    checkIndex(index);
    setData(index, value);
}

// ---- ComboBox ----

namespace {

// The keys of a combo box's list, closed or open.
enum class ListKey { None, Toggle, Next, Previous, Enter, Tab, Escape };

ListKey ListKeyOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    switch (event.key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Ctrl with an arrow is the edit field's.
        if (held == Qt::AltModifier)
            return ListKey::Toggle;
        if (held)
            return ListKey::None;
        return event.key() == Qt::Key_Down ? ListKey::Next : ListKey::Previous;
    case Qt::Key_F4:
        // Alt+F4 closes the window.
        return held ? ListKey::None : ListKey::Toggle;
    case Qt::Key_PageDown:
        return ListKey::Next;
    case Qt::Key_PageUp:
        return ListKey::Previous;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ListKey::Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return held ? ListKey::None : ListKey::Tab;
    case Qt::Key_Escape:
        return ListKey::Escape;
    default:
        return ListKey::None;
    }
}

} // namespace

// Tells the combo box when its list drops down, and takes the keys of its list as the system's combo box
// does. As the system's combo box, an edit box that takes the focus from the keyboard or from code has its
// text selected, so that what the user types replaces it.
class VbComboWidget : public QComboBox {
public:
    void showPopup() override {
        if (owner)
            owner->raise(owner->DropDown);
        // The open list's keys come here before the toolkit's own handling of them.
        view()->installEventFilter(this);
        QComboBox::showPopup();
        if (owner && view()->isVisible())
            owner->placeOpenList();
    }
    ComboBox* owner = nullptr; // set once the control is built

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view() &&
            (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
            listKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QComboBox::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!listKey(event))
            QComboBox::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        if (!owner || !lineEdit() || view()->isVisible() ||
            !style()->styleHint(QStyle::SH_ComboBox_AllowWheelScrolling, &option, this)) {
            QComboBox::wheelEvent(event);
            return;
        }
        const int delta = event->angleDelta().y();
        if (delta != 0)
            owner->stepList(delta > 0 ? -1 : 1);
        event->accept();
    }

    void focusInEvent(QFocusEvent* event) override {
        QComboBox::focusInEvent(event);
        if (!lineEdit() || (owner && owner->resumeCaret()))
            return;
        if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
            lineEdit()->selectAll();
    }

private:
    // Takes a key of the list, closed or open; false for a key left to the toolkit. In the closed list of
    // either kind Alt+Down, Alt+Up and F4 open it; the arrows of an editable box move on from the entry its
    // text names, while a drop-down list leaves its other keys to the toolkit. In the open list of either
    // kind Enter, F4, Alt+Up, Alt+Down, Tab and Shift+Tab close it and choose the entry highlighted, none
    // where none is (an editable box keeps its text); Tab and Shift+Tab then move the focus as from the
    // closed box. Escape closes it alone, and the other keys move the highlight, from the first entry where
    // none is highlighted.
    bool listKey(QKeyEvent* event) {
        if (!owner)
            return false;
        const ListKey key = ListKeyOf(*event);
        if (!view()->isVisible()) {
            if (event->type() != QEvent::KeyPress || (!lineEdit() && key != ListKey::Toggle))
                return false;
            switch (key) {
            case ListKey::Toggle:
                showPopup();
                break;
            case ListKey::Next:
                owner->stepList(1);
                break;
            case ListKey::Previous:
                owner->stepList(-1);
                break;
            default:
                return false;
            }
            event->accept();
            return true;
        }
        const int entry = highlightedEntry();
        if (key == ListKey::None || key == ListKey::Next || key == ListKey::Previous) {
            // The toolkit moves on from its current row, which it keeps also where it draws none highlighted
            // (the list opened on no entry): from none, it goes to the first.
            if (entry < 0 && view()->currentIndex().isValid())
                view()->selectionModel()->clear();
            return false;
        }
        // Accepted, the shortcut override lets the key come to the open list as a key press, and no shortcut
        // or default button of the window takes it; nor does the toolkit's own Enter, which would choose its
        // current row.
        event->accept();
        if (event->type() != QEvent::KeyPress)
            return true;
        hidePopup();
        if (key != ListKey::Escape && entry >= 0)
            owner->choose(entry);
        if (key == ListKey::Tab) {
            QKeyEvent again(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
            QApplication::sendEvent(this, &again);
        }
        return true;
    }

    // The entry the open list draws highlighted: its current row where that is selected and enabled; -1
    // for none.
    int highlightedEntry() const {
        const QModelIndex current = view()->currentIndex();
        if (!current.isValid() || !view()->selectionModel()->isSelected(current) ||
            !current.flags().testFlag(Qt::ItemIsEnabled))
            return -1;
        return current.row();
    }
};

ComboBox::ComboBox(Container& parent, const QString& name) : ListControl(parent, name, new VbComboWidget) {
    static_cast<VbComboWidget*>(widget())->owner = this;
    setStyle(style_);
    QComboBox* c = combo();
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(12);
    // Every choice of the user's raises Click, also that of the entry the box already shows (Qt tells of
    // a click in the list only through activated); code that sets ListIndex raises Click in setListIndex.
    QObject::connect(c, &QComboBox::activated, c, [this](int entry) { choose(entry); });
}

namespace {

// The entry that typed text names: the one spelt as typed, else the only one equal to it but for letter
// case; -1 when there is neither, or when several differ from it in letter case alone (ZIP and zip for
// Zip), so that each of two entries of the same letters is chosen by its own spelling.
int TypedEntry(const QComboBox& c, const QString& text) {
    int caseless = -1;
    int caselessCount = 0;
    for (int i = 0; i < c.count(); ++i) {
        const QString entry = c.itemText(i);
        if (entry == text)
            return i;
        if (entry.compare(text, Qt::CaseInsensitive) == 0) {
            caseless = i;
            ++caselessCount;
        }
    }
    return caselessCount == 1 ? caseless : -1;
}

} // namespace

void ComboBox::takeTyped() {
    QComboBox* c = combo();
    if (!typed_ || !c->isEditable())
        return;
    typed_ = false;
    // Left, undone or typed back as code showed it, the text stands for what code showed it for.
    if (const TextOrigins* origins = TextOrigins::Of(c->lineEdit()); origins && origins->ShowsTextShown())
        return;
    if (!unlistedText_.isNull() && c->currentText() == unlistedText_)
        return;
    // Also the entry the box last chose: code may have shown another text since (a grid cell's), and what
    // the user typed is a choice all the same.
    const int entry = TypedEntry(*c, c->currentText());
    if (entry < 0)
        return;
    setCurrent(entry);
    raise(Click);
}

void ComboBox::setUnlistedText(const QString& text) {
    unlistedText_ = text;
}

bool ComboBox::showsTextBytes() const {
    return hasTextBytes_ && textBytesShown_ == Text();
}

bool ComboBox::selectedStands() const {
    // Bytes code showed after the entry was selected stand for the text until an entry is chosen again.
    const int selected = current();
    return selected >= 0 && itemText(selected) == Text() && (choiceStands_ || !showsTextBytes());
}

int ComboBox::ListPosition() const {
    QComboBox* c = combo();
    if (!c->isEditable())
        return c->currentIndex();
    const QString text = c->currentText();
    if (text.isEmpty())
        return -1;
    if (selectedStands())
        return c->currentIndex();
    const int n = c->count();
    if (showsTextBytes()) {
        for (int i = 0; i < n; ++i) {
            if (ListBytes(i) == textBytes_)
                return i;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (c->itemText(i) == text)
            return i;
    }
    for (int i = 0; i < n; ++i) {
        if (c->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void ComboBox::stepList(int step) {
    QComboBox* c = combo();
    const int from = ListPosition();
    // From no entry, Down goes to the first and Up nowhere.
    if (from < 0 && step < 0)
        return;
    const int to = from + step;
    if (to < 0 || to >= c->count())
        return;
    choose(to);
}

void ComboBox::choose(int entry) {
    QComboBox* c = combo();
    setCurrent(entry);
    // The entry already selected shows its own text again, whatever the box showed since.
    if (c->isEditable() && c->currentText() != c->itemText(entry))
        c->setEditText(c->itemText(entry));
    if (TextOrigins* kept = TextOrigins::Of(c->lineEdit()))
        kept->Shown();
    if (!quiet_)
        raise(Click);
}

void ComboBox::placeOpenList() {
    QComboBox* c = combo();
    QAbstractItemView* view = c->view();
    const int at = ListPosition();
    if (at < 0) {
        // No current row either: the view would take its first row as current when it gets the focus, and
        // the toolkit's keys would start from it though it is not drawn.
        view->setCurrentIndex(QModelIndex());
        view->selectionModel()->clear();
        return;
    }
    const QModelIndex entry = c->model()->index(at, c->modelColumn(), c->rootModelIndex());
    view->setCurrentIndex(entry);
    view->scrollTo(entry, QAbstractItemView::EnsureVisible);
}

QComboBox* ComboBox::combo() const {
    return static_cast<QComboBox*>(widget());
}

void ComboBox::setStyle(int style) {
    if (style < vbComboDropdown || style > vbComboDropdownList)
        InvalidValue();
    style_ = style;
    QComboBox* c = combo();
    const bool editable = style != vbComboDropdownList;
    if (c->isEditable() == editable && (editable ? c->lineEdit() != nullptr : true))
        return;
    quiet_ = true;
    c->setEditable(editable);
    quiet_ = false;
    if (editable) {
        c->setCompleter(nullptr);
        new TextOrigins(c->lineEdit(), c);
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [this] {
            typed_ = true;
            raise(Change);
        });
        // The toolkit's own end of editing (Return, or the focus leaving) looks the edit text up in the list
        // and chooses the first entry that shows it, whoever wrote the text: text code showed would stand for
        // an entry nobody chose, and of two entries that show the same text the first would replace the one
        // chosen. Only what the user typed names an entry.
        QObject::disconnect(c->lineEdit(), &QLineEdit::editingFinished, c, nullptr);
        QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, c, [this] { takeTyped(); });
        SelectMaskOnDoubleClick(c->lineEdit(), selectsMask_);
    }
}

void ComboBox::setSelectsMask(bool on) {
    selectsMask_ = on;
    if (QLineEdit* l = combo()->lineEdit())
        SelectMaskOnDoubleClick(l, on);
}

std::optional<std::vector<qsizetype>> ComboBox::ShownOrigins() const {
    if (const TextOrigins* origins = TextOrigins::Of(combo()->lineEdit()))
        return origins->Origins();
    std::vector<qsizetype> entry(static_cast<size_t>(Text().size()));
    std::iota(entry.begin(), entry.end(), 0);
    return entry;
}

bool ComboBox::ResumeTyping() {
    QLineEdit* l = combo()->lineEdit();
    if (!l)
        return SetFocus();
    resume_ = Caret{l->cursorPosition(), l->selectionStart(), l->selectionLength()};
    if (!SetFocus()) {
        resume_.reset();
        return false;
    }
    // A field that had the keyboard already sees no focus come in.
    if (combo()->hasFocus())
        resumeCaret();
    return true;
}

bool ComboBox::resumeCaret() {
    QLineEdit* l = combo()->lineEdit();
    if (!resume_ || !l)
        return false;
    const Caret caret = *resume_;
    resume_.reset();
    if (caret.selectionStart < 0) {
        l->setCursorPosition(caret.position);
    } else if (caret.position == caret.selectionStart) { // selected leftwards: the caret at the start
        l->setSelection(caret.selectionStart + caret.selectionLength, -caret.selectionLength);
    } else {
        l->setSelection(caret.selectionStart, caret.selectionLength);
    }
    return true;
}

QString ComboBox::Text() const {
    QComboBox* c = combo();
    if (c->isEditable())
        return c->currentText();
    return c->currentIndex() >= 0 ? c->itemText(c->currentIndex()) : QString();
}

void ComboBox::setText(const QString& text) {
    hasTextBytes_ = false;
    textBytes_.clear();
    QComboBox* c = combo();
    if (!c->isEditable()) {
        for (int i = 0; i < c->count(); ++i) {
            if (c->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
                setListIndex(i);
                return;
            }
        }
        throw FormsError(383, QStringLiteral("'Text' property is read-only"));
    }
    showEditText(text);
}

void ComboBox::showEditText(const QString& text) {
    QComboBox* c = combo();
    typed_ = false;
    // The entry selected before stands for a text no longer shown, though an entry may show this one.
    choiceStands_ = false;
    // A caret kept for text the user typed means nothing in text code shows.
    resume_.reset();
    if (c->currentText() == text) {
        // The text the user typed is code's from now on.
        TextOrigins::Of(c->lineEdit())->Shown();
        return;
    }
    c->setEditText(text);
    TextOrigins::Of(c->lineEdit())->Shown();
    if (c->hasFocus())
        c->lineEdit()->selectAll();
    raise(Change);
}

void ComboBox::setTextBytes(std::string_view bytes) {
    QComboBox* c = combo();
    if (!c->isEditable()) {
        for (int i = 0; i < c->count(); ++i) {
            std::string entry;
            if (itemBytes(i, &entry) && entry == bytes) {
                setListIndex(i);
                return;
            }
        }
        setText(DisplayText(bytes));
        return;
    }
    textBytes_.assign(bytes);
    textBytesShown_ = DisplayText(bytes);
    hasTextBytes_ = true;
    showEditText(textBytesShown_);
}

std::string ComboBox::TextBytes() const {
    if (selectedStands())
        return ListBytes(current());
    if (showsTextBytes())
        return textBytes_;
    return TypedBytes(Text());
}

int ComboBox::count() const {
    return combo()->count();
}
QString ComboBox::itemText(int i) const {
    return combo()->itemText(i);
}
void ComboBox::insert(int i, const QString& text) {
    combo()->insertItem(i, text, QVariant::fromValue(0L));
}
void ComboBox::remove(int i) {
    combo()->removeItem(i);
}
void ComboBox::removeAll() {
    TextOrigins* kept = TextOrigins::Of(combo()->lineEdit());
    const QString edit = kept ? combo()->currentText() : QString();
    if (kept)
        kept->setPaused(true);
    combo()->clear();
    if (kept) {
        combo()->setEditText(edit);
        kept->setPaused(false);
    }
}
void ComboBox::setItemText(int i, const QString& text) {
    combo()->setItemText(i, text);
    combo()->setItemData(i, QVariant(), kBytesRole);
}
bool ComboBox::itemBytes(int i, std::string* bytes) const {
    return BytesOf(combo()->itemData(i, kBytesRole), bytes);
}
void ComboBox::setItemBytes(int i, std::string_view bytes) {
    combo()->setItemData(i, BytesData(bytes), kBytesRole);
}
long ComboBox::data(int i) const {
    return combo()->itemData(i).value<long>();
}
void ComboBox::setData(int i, long value) {
    combo()->setItemData(i, QVariant::fromValue(value));
}
int ComboBox::current() const {
    return combo()->currentIndex();
}
void ComboBox::setCurrent(int i) {
    QComboBox* c = combo();
    // An editable combo keeps its edit text when nothing is selected.
    const QString edit = c->isEditable() ? c->currentText() : QString();
    if (i >= 0) {
        typed_ = false;
        choiceStands_ = true;
    }
    // The text of an entry chosen is code's; text kept while nothing is selected stays as it was.
    TextOrigins* kept = TextOrigins::Of(c->lineEdit());
    const int before = c->currentIndex();
    if (kept && i < 0)
        kept->setPaused(true);
    c->setCurrentIndex(i);
    if (i < 0 && c->isEditable())
        c->setEditText(edit);
    if (kept) {
        kept->setPaused(false);
        if (i >= 0 && i != before)
            kept->Shown();
    }
}

// ---- ListBox ----

ListBox::ListBox(Container& parent, const QString& name) : ListControl(parent, name, new QListWidget) {
    QListWidget* l = list();
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this] {
        if (!quiet_)
            raise(Click);
    });
}

QListWidget* ListBox::list() const {
    return static_cast<QListWidget*>(widget());
}
QString ListBox::Text() const {
    return current() >= 0 ? itemText(current()) : QString();
}
std::string ListBox::TextBytes() const {
    return current() >= 0 ? ListBytes(current()) : std::string();
}
int ListBox::count() const {
    return list()->count();
}
QString ListBox::itemText(int i) const {
    return list()->item(i)->text();
}
void ListBox::insert(int i, const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, QVariant::fromValue(0L));
    list()->insertItem(i, item);
}
void ListBox::remove(int i) {
    delete list()->takeItem(i);
}
void ListBox::removeAll() {
    list()->clear();
}
void ListBox::setItemText(int i, const QString& text) {
    list()->item(i)->setText(text);
    list()->item(i)->setData(kBytesRole, QVariant());
}
bool ListBox::itemBytes(int i, std::string* bytes) const {
    return BytesOf(list()->item(i)->data(kBytesRole), bytes);
}
void ListBox::setItemBytes(int i, std::string_view bytes) {
    list()->item(i)->setData(kBytesRole, BytesData(bytes));
}
long ListBox::data(int i) const {
    return list()->item(i)->data(Qt::UserRole).value<long>();
}
void ListBox::setData(int i, long value) {
    list()->item(i)->setData(Qt::UserRole, QVariant::fromValue(value));
}
int ListBox::current() const {
    return list()->currentRow();
}
void ListBox::setCurrent(int i) {
    list()->setCurrentRow(i);
    if (i < 0)
        list()->clearSelection();
}

// ---- CheckBox ----

namespace {
// A click toggles between checked and unchecked; only code sets the greyed state.
class VbCheckWidget : public QCheckBox {
protected:
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};
} // namespace

CheckBox::CheckBox(Container& parent, const QString& name) : Control(parent, name, new VbCheckWidget) {
    QObject::connect(box(), &QCheckBox::clicked, box(), [this] { raise(Click); });
}
QCheckBox* CheckBox::box() const {
    return static_cast<QCheckBox*>(widget());
}
QString CheckBox::Caption() const {
    return box()->text();
}
void CheckBox::setCaption(const QString& caption) {
    box()->setText(caption);
}
int CheckBox::Value() const {
    switch (box()->checkState()) {
    case Qt::Checked:
        return vbChecked;
    case Qt::PartiallyChecked:
        return vbGrayed;
    default:
        return vbUnchecked;
    }
}
void CheckBox::setValue(int value) {
    if (value < vbUnchecked || value > vbGrayed)
        InvalidValue();
    if (value == Value())
        return;
    box()->setCheckState(value == vbChecked  ? Qt::Checked
                         : value == vbGrayed ? Qt::PartiallyChecked
                                             : Qt::Unchecked);
    raise(Click);
}

// ---- OptionButton ----

OptionButton::OptionButton(Container& parent, const QString& name) : Control(parent, name, new QRadioButton) {
    QObject::connect(button(), &QRadioButton::clicked, button(), [this](bool checked) {
        if (checked)
            raise(Click);
    });
}
QRadioButton* OptionButton::button() const {
    return static_cast<QRadioButton*>(widget());
}
QString OptionButton::Caption() const {
    return button()->text();
}
void OptionButton::setCaption(const QString& caption) {
    button()->setText(caption);
}
bool OptionButton::Value() const {
    return button()->isChecked();
}
void OptionButton::setValue(bool value) {
    if (value == Value())
        return;
    if (value) {
        button()->setChecked(true);
        raise(Click);
        return;
    }
    // An exclusive button cannot be cleared directly.
    button()->setAutoExclusive(false);
    button()->setChecked(false);
    button()->setAutoExclusive(true);
}

// ---- CommandButton ----

CommandButton::CommandButton(Container& parent, const QString& name)
    : Control(parent, name, new QPushButton) {
    button()->setAutoDefault(true);
    QObject::connect(button(), &QPushButton::clicked, button(), [this] { raise(Click); });
}
CommandButton::~CommandButton() {
    if (form().DefaultButton() == this)
        form().setDefaultButton(nullptr);
    if (form().CancelButton() == this)
        form().setCancelButton(nullptr);
}
QPushButton* CommandButton::button() const {
    return static_cast<QPushButton*>(widget());
}
QString CommandButton::Caption() const {
    return button()->text();
}
void CommandButton::setCaption(const QString& caption) {
    button()->setText(caption);
}
bool CommandButton::Default() const {
    return form().DefaultButton() == this;
}
void CommandButton::setDefault(bool on) {
    if (on)
        form().setDefaultButton(this);
    else if (Default())
        form().setDefaultButton(nullptr);
    button()->setDefault(on);
}
bool CommandButton::Cancel() const {
    return form().CancelButton() == this;
}
void CommandButton::setCancel(bool on) {
    if (on)
        form().setCancelButton(this);
    else if (Cancel())
        form().setCancelButton(nullptr);
}
void CommandButton::setStyle(int style) {
    style_ = style;
}
void CommandButton::setPicture(const QPixmap& picture) {
    button()->setIcon(QIcon(picture));
    button()->setIconSize(picture.size());
}
void CommandButton::click() {
    raise(Click);
}

// ---- Frame, Panel3D, PictureBox, Image ----

Frame::Frame(Container& parent, const QString& name) : Control(parent, name, new QGroupBox) {}
QString Frame::Caption() const {
    return static_cast<QGroupBox*>(widget())->title();
}
void Frame::setCaption(const QString& caption) {
    static_cast<QGroupBox*>(widget())->setTitle(caption);
}

namespace {
class PanelWidget : public QFrame {
public:
    PanelWidget() : caption_(new QLabel(this)) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
        caption_->setAlignment(Qt::AlignCenter);
        caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QLabel* caption() const { return caption_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        caption_->setGeometry(contentsRect());
        caption_->lower();
    }

private:
    QLabel* caption_;
};
} // namespace

Panel3D::Panel3D(Container& parent, const QString& name)
    : Control(parent, name, new PanelWidget), caption_(static_cast<PanelWidget*>(widget())->caption()) {}
QString Panel3D::Caption() const {
    return caption_->text();
}
void Panel3D::setCaption(const QString& caption) {
    caption_->setText(caption);
}

PictureBox::PictureBox(Container& parent, const QString& name) : Control(parent, name, new QLabel) {
    auto* l = static_cast<QLabel*>(widget());
    l->setFrameStyle(QFrame::Box | QFrame::Sunken);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}
void PictureBox::setPicture(const QPixmap& picture) {
    picture_ = picture;
    static_cast<QLabel*>(widget())->setPixmap(picture);
}
void PictureBox::setStretch(bool on) {
    stretch_ = on;
    static_cast<QLabel*>(widget())->setScaledContents(on);
}

Image::Image(Container& parent, const QString& name) : Control(parent, name, new QLabel) {
    static_cast<QLabel*>(widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget()->setAttribute(Qt::WA_NoMousePropagation);
}
void Image::setPicture(const QPixmap& picture) {
    picture_ = picture;
    show();
}
void Image::setStretch(bool on) {
    stretch_ = on;
    show();
}
void Image::show() {
    auto* l = static_cast<QLabel*>(widget());
    l->setScaledContents(stretch_);
    l->setPixmap(picture_);
    // Without Stretch, an image takes the size of its picture.
    if (!stretch_ && !picture_.isNull())
        Move(Left(), Top(), PixelsToTwipsX(picture_.width()), PixelsToTwipsY(picture_.height()));
}

// ---- Timer ----

Timer::Timer(Container& parent, const QString& name)
    : Control(parent, name, nullptr), timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { raise(TimerEvent); });
}
Timer::~Timer() = default;
void Timer::setInterval(int milliseconds) {
    if (milliseconds < 0)
        InvalidValue();
    interval_ = milliseconds;
    update();
}
void Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}
void Timer::update() {
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}

// ---- ProgressBar ----

ProgressBar::ProgressBar(Container& parent, const QString& name) : Control(parent, name, new QProgressBar) {
    bar()->setRange(0, 100);
    bar()->setValue(0);
    bar()->setTextVisible(false);
    // The common control's track: button face in a sunken border, blue blocks as it fills; never the white
    // field of a text box.
    bar()->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid %1; border-right-color: %2; "
                                        "border-bottom-color: %2; background: %3; }"
                                        "QProgressBar::chunk { background: %4; width: 6px; margin: 1px; }")
                             .arg(ColorFromLong(0x80000010L).name(), ColorFromLong(0x80000014L).name(),
                                  ColorFromLong(0x8000000FL).name(), ColorFromLong(0x8000000DL).name()));
}
QProgressBar* ProgressBar::bar() const {
    return static_cast<QProgressBar*>(widget());
}
int ProgressBar::Min() const {
    return bar()->minimum();
}
int ProgressBar::Max() const {
    return bar()->maximum();
}
int ProgressBar::Value() const {
    return std::max(bar()->value(), bar()->minimum());
}
void ProgressBar::setMin(int value) {
    if (value >= Max())
        InvalidValue();
    bar()->setMinimum(value);
}
void ProgressBar::setMax(int value) {
    if (value <= Min())
        InvalidValue();
    bar()->setMaximum(value);
}
void ProgressBar::setValue(int value) {
    if (value < Min() || value > Max())
        InvalidValue();
    bar()->setValue(value);
}

// ---- StatusBar ----

StatusBar::StatusBar(Container& parent, const QString& name) : Control(parent, name, new QStatusBar) {
    bar()->setSizeGripEnabled(false);
    form().window()->setStatusBar(bar());
}
QStatusBar* StatusBar::bar() const {
    return static_cast<QStatusBar*>(widget());
}
int StatusBar::AddPanel(double widthTwips) {
    auto panel = std::make_unique<Panel>();
    panel->label_ = new QLabel;
    panel->label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (widthTwips > 0)
        panel->label_->setMinimumWidth(TwipsToPixelsX(widthTwips));
    bar()->addWidget(panel->label_, widthTwips > 0 ? 0 : 1);
    panels_.push_back(std::move(panel));
    return PanelCount();
}
StatusBar::Panel& StatusBar::Panels(int number) {
    if (number < 1 || number > PanelCount())
        throw FormsError(35600, QStringLiteral("Index out of bounds"));
    return *panels_[static_cast<size_t>(number - 1)];
}
QString StatusBar::Panel::Text() const {
    return label_->text();
}
void StatusBar::Panel::setText(const QString& text) {
    label_->setText(text);
}

// ---- SSTab ----

class SSTabWidget : public QWidget {
public:
    SSTab* owner_ = nullptr; // set once the control is built

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (owner_)
            owner_->layoutPages();
    }
    void paintEvent(QPaintEvent*) override {
        if (!owner_)
            return;
        QPainter painter(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        const int top = owner_->bar_->sizeHint().height();
        option.rect = QRect(0, top - 1, width(), height() - top + 1);
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
    }
};

SSTab::SSTab(Container& parent, const QString& name) : Control(parent, name, new SSTabWidget) {
    bar_ = new QTabBar(widget());
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    QObject::connect(bar_, &QTabBar::currentChanged, bar_, [this](int tab) { changed(tab); });
    setTabs(3);
    static_cast<SSTabWidget*>(widget())->owner_ = this;
    layoutPages();
}

int SSTab::Tabs() const {
    return bar_->count();
}

void SSTab::setTabs(int count) {
    if (count < 1)
        InvalidValue();
    while (Tabs() < count) {
        const int i = Tabs();
        auto page = std::make_unique<Page>();
        page->tab_ = this;
        page->widget_ = new QWidget(widget());
        page->widget_->setObjectName(QStringLiteral("%1.page%2").arg(Name()).arg(i));
        page->widget_->setVisible(i == bar_->currentIndex());
        pages_.push_back(std::move(page));
        bar_->addTab(QStringLiteral("Tab %1").arg(i));
    }
    while (Tabs() > count) {
        bar_->removeTab(Tabs() - 1);
        delete pages_.back()->widget_;
        pages_.pop_back();
    }
    layoutPages();
}

int SSTab::Tab() const {
    return bar_->currentIndex();
}
void SSTab::setTab(int tab) {
    if (tab < 0 || tab >= Tabs())
        InvalidValue();
    bar_->setCurrentIndex(tab);
}
QString SSTab::TabCaption(int tab) const {
    return bar_->tabText(tab);
}
void SSTab::setTabCaption(int tab, const QString& caption) {
    if (tab < 0 || tab >= Tabs())
        InvalidValue();
    bar_->setTabText(tab, caption);
    layoutPages();
}
bool SSTab::TabEnabled(int tab) const {
    return bar_->isTabEnabled(tab);
}
void SSTab::setTabEnabled(int tab, bool enabled) {
    bar_->setTabEnabled(tab, enabled);
}

SSTab::Page& SSTab::page(int tab) {
    if (tab < 0 || tab >= Tabs())
        InvalidValue();
    return *pages_[static_cast<size_t>(tab)];
}

void SSTab::layoutPages() {
    QWidget* w = widget();
    bar_->setGeometry(0, 0, w->width(), bar_->sizeHint().height());
    for (auto& p : pages_)
        p->widget_->setGeometry(w->rect());
    bar_->raise();
}

void SSTab::changed(int tab) {
    const int previous = previous_;
    previous_ = tab;
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i)
        pages_[static_cast<size_t>(i)]->widget_->setVisible(i == tab);
    bar_->raise();
    if (tab != previous)
        raise(Click, previous);
}

// ---- CommonDialog ----

CommonDialog::CommonDialog(Container& parent, const QString& name) : Control(parent, name, nullptr) {}
void CommonDialog::ShowOpen() {
    show(FileDialogRequest::OpenDialog);
}
void CommonDialog::ShowSave() {
    show(FileDialogRequest::SaveDialog);
}
void CommonDialog::ShowColor() {
    show(FileDialogRequest::ColorDialog);
}
QString CommonDialog::FileTitle() const {
    return FileName.mid(
        std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\'))) + 1);
}

void CommonDialog::show(int kind) {
    FileDialogRequest request;
    request.kind = static_cast<FileDialogRequest::Kind>(kind);
    request.DialogTitle = DialogTitle;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.InitDir = InitDir;
    request.FileName = FileName;
    request.Color = Color;
    const FileDialogAnswer answer = Seam<FileDialogService>::Get().Show(request);
    if (answer.cancelled) {
        if (CancelError)
            throw FormsError(cdlCancel, QStringLiteral("Cancel was selected."));
        return;
    }
    if (request.kind == FileDialogRequest::ColorDialog) {
        Color = answer.Color;
    } else {
        FileName = request.kind == FileDialogRequest::SaveDialog
                       ? WithFilterExtension(answer.FileName, Filter, answer.FilterIndex)
                       : answer.FileName;
        FilterIndex = answer.FilterIndex;
    }
}

} // namespace veltro::forms
