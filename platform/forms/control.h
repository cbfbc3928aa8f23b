#pragma once

#include "platform/forms/event.h"

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace veltro::forms {

class Form;

// What controls are placed on: a form, a frame, a panel, a picture box or a page of a tab control.
// Positions of the controls inside are in twips from the container's top-left corner.
class Container {
public:
    virtual ~Container() = default;
    virtual QWidget* clientWidget() = 0;
    virtual Form& form() = 0;
};

// The properties, methods and events every control shares. A control is a member of its form; it belongs
// to the form's Controls collection (in the order built) from construction to destruction, and owns its
// widget. Events fire only once the form has started loading, so setting design values in the form's
// constructor fires nothing.
class Control {
public:
    Control(Container& parent, const QString& name, QWidget* widget);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& Name() const { return name_; }
    // The index within a control array, or -1 for a control that is not in one.
    int Index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    Form& form() const { return *form_; }
    QWidget* widget() const { return widget_; }

    // Position and size in twips. Controls without a widget (timers, menus, dialogs) have none.
    virtual bool hasGeometry() const { return widget_ != nullptr; }
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);

    virtual bool Visible() const;
    virtual void setVisible(bool visible);
    // The control's own setting; a disabled container also stops the controls inside it.
    virtual bool Enabled() const;
    virtual void setEnabled(bool enabled);
    int TabIndex() const { return tabIndex_; }
    // The place in the form's tab order (controls with lower numbers come first).
    void setTabIndex(int index);
    bool TabStop() const;
    void setTabStop(bool stop);
    const QString& Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    long HelpContextID() const { return helpContextId_; }
    void setHelpContextID(long id) { helpContextId_ = id; }
    QString ToolTipText() const;
    void setToolTipText(const QString& text);

    // Gives the control the keyboard focus. Returns false when it cannot take it (hidden, disabled, or its
    // form not shown); the runtime raises error 5 there, so callers decide whether that matters.
    bool SetFocus();
    // 0 brings the control to the front of its container, 1 sends it to the back.
    void ZOrder(int position = 0);
    // What Enter or Escape does to the control that is its form's default or cancel button.
    virtual void press() {}
    void Refresh();

    virtual bool hasFont() const { return widget_ != nullptr; }
    const QString& FontName() const { return fontName_; }
    double FontSize() const { return fontSize_; }
    bool FontBold() const { return fontBold_; }
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool bold);

    long ForeColor() const { return foreColor_; }
    long BackColor() const { return backColor_; }
    void setForeColor(long color);
    void setBackColor(long color);

    // Keys that reach the control's KeyDown while it has the focus even where a menu entry of the form
    // carries the same key: the entry answers the key only while the focus is elsewhere.
    void setKeysBeforeMenus(std::vector<QKeySequence> keys) { keysBeforeMenus_ = std::move(keys); }

    Event<> GotFocus;
    Event<> LostFocus;
    Event<int&, int> KeyDown; // KeyCode (set to 0 to swallow the key), Shift
    Event<int&> KeyPress;     // KeyAscii (0 swallows it, another code replaces it)
    Event<int&, int> KeyUp;
    Event<int, int, double, double> MouseMove; // Button, Shift, X, Y (twips)

protected:
    // Runs a handler if the form has started loading, keeping the form alive while it runs.
    template <class... Args, class... Values> void raise(const Event<Args...>& event, Values&&... values) {
        if (!event.connected() || !beginEvent())
            return;
        struct End {
            Control* c;
            ~End() { c->endEvent(); }
        } end{this};
        try {
            event.call(std::forward<Values>(values)...);
        } catch (const std::exception& e) {
            unhandled(e);
        }
    }
    bool eventsLive() const;
    // For controls that replace their widget (a text box turning multi-line): carries over the settings.
    void replaceWidget(QWidget* widget);
    // Called on a left-button click inside the widget, for controls whose Click comes from the mouse.
    virtual void mouseClicked() {}
    // Called as the focus leaves for another control, before LostFocus: what the user typed is taken then.
    virtual void focusLeaving() {}
    void applyFont();
    void watch(QWidget* widget);

private:
    friend class ControlFilter;
    bool beginEvent();
    void endEvent();
    // An error no handler caught: reported as the runtime does, not let into Qt.
    static void unhandled(const std::exception& error);
    bool filterEvent(QObject* watched, QEvent* event);
    void applyGeometry();

    Form* form_;
    QString name_;
    QPointer<QWidget> widget_;
    std::unique_ptr<QObject> filter_;
    int index_ = -1;
    double left_ = 0, top_ = 0, width_ = 1215, height_ = 495;
    int tabIndex_ = 0;
    QString tag_;
    long helpContextId_ = 0;
    QString fontName_;
    double fontSize_;
    bool fontBold_ = false;
    long foreColor_ = 0x80000012L;
    long backColor_ = 0x8000000FL;
    bool replacingKey_ = false;
    std::vector<QKeySequence> keysBeforeMenus_;
};

} // namespace veltro::forms
