/*
 * Implements the base of the form controls on top of Qt widgets: properties are kept in the
 * runtime's units and pushed to the widget, and Qt events are turned into the runtime's events.
 * ControlFilter hands widget events to filterEvent, which calls the form's key handlers first when
 * KeyPreview is set, then the control's own. Nothing is raised until the form says its events are
 * live. A control may have no widget, so most setters check for one. The form must outlive its
 * controls, because the destructor takes the control off the form's list.
 */
#include "platform/forms/control.h"

#include "platform/forms/form.h"
#include "platform/forms/form_window.h"
#include "platform/forms/units.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace veltro::forms {

// Routes the Qt events of a control's widgets to the control.
class ControlFilter : public QObject {
public:
    explicit ControlFilter(Control& control) : control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        return control_.filterEvent(watched, event);
    }

private:
    Control& control_;
};

Control::Control(Container& parent, const QString& name, QWidget* widget)
    : form_(&parent.form()), name_(name), widget_(widget), filter_(std::make_unique<ControlFilter>(*this)),
      fontName_(form_->FontName()), fontSize_(form_->FontSize()), fontBold_(form_->FontBold()) {
    form_->controls_.push_back(this);
    if (widget_) {
        widget_->setParent(parent.clientWidget());
        widget_->setObjectName(name);
        watch(widget_);
        applyFont();
        applyGeometry();
        // Qt hides a widget when its parent is set, so it has to be shown explicitly.
        widget_->show();
    }
}

Control::~Control() {
    auto& list = form_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // No event of the dying widget (a focused one loses the focus) may reach a handler any more.
    filter_.reset();
    delete widget_.data();
}

void Control::watch(QWidget* widget) {
    widget->installEventFilter(filter_.get());
    // Without tracking, Qt reports mouse moves only while a button is held down.
    widget->setMouseTracking(true);
}

// Swaps in another widget while keeping the control's state. The current widget must exist, since
// its parent and properties are read here, and it is deleted last for that reason.
void Control::replaceWidget(QWidget* widget) {
    QWidget* old = widget_;
    widget->setParent(old->parentWidget());
    widget->setObjectName(name_);
    // The widget's own flags are copied, not isEnabled() or isVisible(), which also depend on the
    // parents: on a disabled or unshown form they would make that state the control's own.
    widget->setEnabled(!old->testAttribute(Qt::WA_ForceDisabled));
    widget->setVisible(!old->isHidden());
    widget->setToolTip(old->toolTip());
    widget->setFocusPolicy(old->focusPolicy());
    widget->setPalette(old->palette());
    widget->setAutoFillBackground(old->autoFillBackground());
    widget_ = widget;
    watch(widget);
    applyFont();
    applyGeometry();
    delete old;
}

bool Control::eventsLive() const {
    return form_->eventsLive();
}

// A true result has entered a handler on the form and must be matched by endEvent; after false
// there is nothing to leave.
bool Control::beginEvent() {
    if (!form_->eventsLive())
        return false;
    form_->enterHandler();
    return true;
}

void Control::endEvent() {
    form_->leaveHandler();
}

void Control::unhandled(const std::exception& error) {
    ReportRunTimeError(error);
}

void Control::applyGeometry() {
    if (!widget_)
        return;
    // Pixels are worked out from the stored twips each time, so rounding does not add up over
    // repeated moves.
    widget_->setGeometry(TwipsToPixelsX(left_), TwipsToPixelsY(top_), std::max(0, TwipsToPixelsX(width_)),
                         std::max(0, TwipsToPixelsY(height_)));
}

void Control::setLeft(double twips) {
    Move(twips, top_, width_, height_);
}
void Control::setTop(double twips) {
    Move(left_, twips, width_, height_);
}
void Control::setWidth(double twips) {
    Move(left_, top_, twips, height_);
}
void Control::setHeight(double twips) {
    Move(left_, top_, width_, twips);
}
void Control::Move(double left, double top) {
    Move(left, top, width_, height_);
}
// The single place where position and size change; the setters above come through here. Sizes are
// checked before any field is written, so a refused call leaves the control as it was. Left and
// top may be negative.
void Control::Move(double left, double top, double width, double height) {
    if (!hasGeometry())
        return;
    if (width < 0 || height < 0)
        throw FormsError(380, QStringLiteral("Invalid property value"));
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
}

bool Control::Visible() const {
    // isHidden() tells the control's own setting, so a control on a form not yet shown still
    // counts as visible.
    return widget_ && !widget_->isHidden();
}
void Control::setVisible(bool visible) {
    if (widget_)
        widget_->setVisible(visible);
}
bool Control::Enabled() const {
    return widget_ && !widget_->testAttribute(Qt::WA_ForceDisabled);
}
void Control::setEnabled(bool enabled) {
    if (widget_)
        widget_->setEnabled(enabled);
}

void Control::setTabIndex(int index) {
    tabIndex_ = index;
    // Before the form's events are live only the number is stored.
    if (form_->eventsLive())
        form_->applyTabOrder();
}

bool Control::TabStop() const {
    return widget_ && (widget_->focusPolicy() & Qt::TabFocus);
}
void Control::setTabStop(bool stop) {
    if (widget_)
        widget_->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

QString Control::ToolTipText() const {
    return widget_ ? widget_->toolTip() : QString();
}
void Control::setToolTipText(const QString& text) {
    if (widget_)
        widget_->setToolTip(text);
}

bool Control::SetFocus() {
    // Here the effective state counts: a control inside a hidden or disabled parent refuses the
    // focus, even if its own Visible and Enabled are true.
    if (!widget_ || !widget_->isVisible() || !widget_->isEnabled() || widget_->focusPolicy() == Qt::NoFocus)
        return false;
    widget_->setFocus(Qt::OtherFocusReason);
    return true;
}

void Control::ZOrder(int position) {
    if (!widget_)
        return;
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

void Control::Refresh() {
    if (widget_)
        widget_->repaint();
}

void Control::applyFont() {
    if (widget_)
        widget_->setFont(MakeFont(fontName_, fontSize_, fontBold_));
}

void Control::setFontName(const QString& name) {
    if (!hasFont())
        return;
    fontName_ = name;
    applyFont();
}
void Control::setFontSize(double points) {
    if (!hasFont())
        return;
    if (points <= 0)
        throw FormsError(380, QStringLiteral("Invalid property value"));
    fontSize_ = points;
    applyFont();
}
void Control::setFontBold(bool bold) {
    if (!hasFont())
        return;
    fontBold_ = bold;
    applyFont();
}

void Control::setForeColor(long color) {
    foreColor_ = color;
    if (!widget_)
        return;
    QPalette p = widget_->palette();
    const QColor c = ColorFromLong(color);
    // Widgets differ in the palette role they draw their text with, so the colour goes into all
    // three.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    widget_->setPalette(p);
}

void Control::setBackColor(long color) {
    backColor_ = color;
    if (!widget_)
        return;
    QPalette p = widget_->palette();
    const QColor c = ColorFromLong(color);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    widget_->setPalette(p);
    // Qt does not fill a plain child widget's background by default, and the colour would not
    // show.
    widget_->setAutoFillBackground(true);
}

// True keeps the event from the widget, false lets it continue there.
bool Control::filterEvent(QObject*, QEvent* event) {
    if (!form_->eventsLive())
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // A drop-down list opening and closing, the keyboard going into the menu bar and back, or another
        // window (a message box) taking the keyboard, moves the focus between no two controls of the form:
        // the runtime fires no LostFocus then.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
            (reason == Qt::ActiveWindowFocusReason && event->type() == QEvent::FocusOut))
            return false;
        // While a drop-down list is open it has the keyboard, and on an X display its view takes the focus
        // with an ordinary reason: still no move to another control. The focus comes back when it closes.
        if (event->type() == QEvent::FocusOut && QApplication::activePopupWidget())
            return false;
        if (event->type() == QEvent::FocusIn) {
            raise(GotFocus);
        } else {
            // focusLeaving runs before the LostFocus handler, which therefore sees whatever it has
            // changed.
            focusLeaving();
            raise(LostFocus);
        }
        return false;
    }
    case QEvent::ShortcutOverride: {
        // Accepted, the key is no menu entry's: it comes to the control as a key press.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        if (std::find(keysBeforeMenus_.begin(), keysBeforeMenus_.end(), pressed) == keysBeforeMenus_.end())
            return false;
        event->accept();
        return true;
    }
    case QEvent::KeyPress: {
        // The replacement key sent further down passes through this filter again; it must reach
        // the widget without firing the handlers a second time.
        if (replacingKey_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        form_->controlKey_ = event;
        int code = VbKeyCode(*key);
        const int shift = VbShift(key->modifiers());
        // A key without a key code of the runtime's (one that types € or ’) fires no KeyDown: only a
        // handler that sets the code to 0 takes a key away from the control.
        if (code != 0) {
            if (form_->KeyPreview()) {
                // Handlers get the code by reference. If the form's handler sets it to 0, the
                // control's KeyDown and the KeyPress step are both skipped.
                form_->handle([&] { form_->Form_KeyDown(code, shift); });
                if (code == 0)
                    return true;
            }
            raise(KeyDown, code, shift);
            if (code == 0)
                return true;
        }
        const int original = VbKeyAscii(*key);
        // A key that yields no character fires no KeyPress but still goes to the widget.
        if (original == 0)
            return false;
        int ascii = original;
        if (form_->KeyPreview())
            form_->handle([&] { form_->Form_KeyPress(ascii); });
        if (ascii != 0)
            raise(KeyPress, ascii);
        if (ascii == 0)
            return true;
        // If a handler turns "a" (97) into "A" (65), a new event with the text "A" is sent and the
        // original is swallowed, so one character arrives.
        if (ascii != original && widget_) {
            // The handler replaced the character: deliver the new one instead.
            const QString text(QChar(static_cast<char16_t>(ascii)));
            // Code 13 also needs the Return key code, since widgets recognise Enter by the key and
            // not by its text.
            QKeyEvent replaced(QEvent::KeyPress, ascii == 13 ? int(Qt::Key_Return) : 0, key->modifiers(),
                               text);
            replacingKey_ = true;
            // In a control made of several widgets the inner one with the focus takes the typing.
            QApplication::sendEvent(widget_->focusWidget() ? widget_->focusWidget() : widget_.data(),
                                    &replaced);
            replacingKey_ = false;
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        form_->controlKey_ = event;
        int code = VbKeyCode(*key);
        if (code == 0)
            return false;
        const int shift = VbShift(key->modifiers());
        if (form_->KeyPreview()) {
            form_->handle([&] { form_->Form_KeyUp(code, shift); });
            if (code == 0)
                return true;
        }
        raise(KeyUp, code, shift);
        return code == 0;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // buttons() gives the buttons held during the move; button() would report none for it.
        raise(MouseMove, VbButton(mouse->buttons()), VbShift(mouse->modifiers()),
              PixelsToTwipsX(static_cast<int>(mouse->position().x())),
              PixelsToTwipsY(static_cast<int>(mouse->position().y())));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so the position test keeps a press dragged outside from counting as a click.
        if (mouse->button() == Qt::LeftButton && widget_ &&
            widget_->rect().contains(mouse->position().toPoint()))
            mouseClicked();
        return false;
    }
    default:
        return false;
    }
}

} // namespace veltro::forms
