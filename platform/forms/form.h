#pragma once

#include "platform/forms/control.h"
#include "platform/forms/units.h"
#include "platform/forms/vb_constants.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <exception>

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class QEventLoop;
class QMainWindow;
class QMdiSubWindow;

namespace veltro::forms {

class FormWindow;
class MDIForm;
class Menu;

// Internal access for the forms registry.
struct FormsAccess {
    static int busy(const Form& form);
    static void setMdi(MDIForm* mdi);
    static void load(Form& form);
};

// A window. Each window is a class deriving from Form, with its controls as members (built with their
// design values in the constructor) and its handlers as member functions; there is one instance a class,
// reached through forms::get<T>(), which loads the form on first touch.
//
// Lifecycle: loading builds the instance and runs Form_Load without showing it; Show shows it (vbModal
// runs a nested event loop until the form is hidden or unloaded); Unload runs Form_QueryUnload and
// Form_Unload, either of which may cancel, then drops the instance, so the next touch builds a fresh one at
// design values. The instance itself is freed later, once no handler of it is running.
//
// A window of its own (no MDI child) shown while the MDI parent is shown is owned by it, as a dialog is
// by its main window: the window manager keeps it above the MDI parent and minimises it along, and it stays
// modeless unless shown vbModal. It keeps its owner until it is shown again without one, or the owner
// goes; then it is a window of its own again.
class Form : public Container {
public:
    explicit Form(const QString& name);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const QString& Name() const { return name_; }
    Form& form() override { return *this; }
    QWidget* clientWidget() override;
    // The top-level window, and the widget that moves on screen (the MDI sub-window for an MDI child).
    QMainWindow* window() const;
    QWidget* frameWidget() const;

    void Show(int modal = vbModeless);
    void Hide();
    // Returns false when a handler cancelled; the form then stays loaded.
    bool Unload();
    bool IsLoaded() const { return loaded_ && !unloaded_; }
    // True while one of its handlers runs, its load included. A message box or a modal dialog inside the
    // handler lets other events run before the handler goes on with the form.
    bool InHandler() const { return busy_ > 0; }

    QString Caption() const;
    void setCaption(const QString& caption);
    const QString& Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    long HelpContextID() const { return helpContextId_; }
    void setHelpContextID(long id) { helpContextId_ = id; }
    bool Enabled() const;
    void setEnabled(bool enabled);
    bool Visible() const;
    void setVisible(bool visible);
    int WindowState() const;
    void setWindowState(int state);
    // Outer position and size in twips.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);
    // The inside of the window, in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Design-time settings.
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    void setControlBox(bool on);
    void setMaxButton(bool on);
    void setMinButton(bool on);
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }
    bool MDIChild() const { return mdiChild_; }
    void setMDIChild(bool on) { mdiChild_ = on; }
    // A window of its own in the normal state is centred on the screen when it is first shown after loading
    // (vbStartUpScreen, the program's rule for its windows), with the size it has then; vbStartUpManual
    // leaves it where its design and its code put it. An MDI child stays where its parent's area puts it.
    int StartUpPosition() const { return startUpPosition_; }
    void setStartUpPosition(int position) { startUpPosition_ = position; }
    void setIcon(const QIcon& icon);
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    long BackColor() const { return backColor_; }
    void setBackColor(long color);
    const QString& FontName() const { return fontName_; }
    double FontSize() const { return fontSize_; }
    bool FontBold() const { return fontBold_; }
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool bold);
    // The width and height of a text in the form's font, in twips.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // Shows a (usually hidden) top menu at the mouse pointer; returns when it closes.
    void PopupMenu(Menu& menu);

    // The controls in the order they were built.
    const std::vector<Control*>& Controls() const { return controls_; }
    // The controls that Enter and Escape press anywhere on the form (Control::press), or nullptr; set by the
    // buttons' Default and Cancel.
    Control* DefaultButton() const { return defaultButton_; }
    Control* CancelButton() const { return cancelButton_; }
    void setDefaultButton(Control* button) { defaultButton_ = button; }
    void setCancelButton(Control* button) { cancelButton_ = button; }
    const std::vector<Menu*>& TopMenus() const { return topMenus_; }

    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_Paint() {}
    virtual void Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}
    virtual void Form_Unload(int& /*Cancel*/) {}
    virtual void Form_KeyDown(int& /*KeyCode*/, int /*Shift*/) {}
    virtual void Form_KeyPress(int& /*KeyAscii*/) {}
    virtual void Form_KeyUp(int& /*KeyCode*/, int /*Shift*/) {}
    virtual void Form_Click() {}
    virtual void Form_MouseMove(int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/) {}

    // Keeps the form alive while one of its handlers runs (see Control::raise).
    class EventScope {
    public:
        explicit EventScope(Form& form);
        ~EventScope();
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;

    private:
        Form& form_;
    };
    // True once loading has begun and until the form is unloaded: only then do its events fire.
    bool eventsLive() const { return loaded_ && !unloaded_; }
    // Runs a handler for an event that came from the screen: keeps the form alive meanwhile, and turns a
    // run-time error that escapes the handler into the runtime's message instead of letting it into Qt.
    void handle(const std::function<void()>& handler);

protected:
    // Unloads with a reason (vbFormControlMenu when the user closes the window).
    bool unloadWith(int unloadMode);
    virtual void attachToScreen();
    // The top-level window's central widget; an MDI parent puts its own there.
    void setCentralWidget(QWidget* widget);

private:
    friend class Control;
    friend class Menu;
    friend class FormWindow;
    friend class FormClient;
    friend class MDIForm;
    friend struct FormsAccess;

    void load();
    void showWindow();
    void activate();
    void keyPressed(int keyCode, int shift, int keyAscii, bool fromControl);
    void applyFlags();
    void takeOwner();
    void releaseOwned();
    void applyTabOrder();
    void enterHandler();
    void leaveHandler();
    // Whether the shortcut keys of the form's menu items act: only while its menus are the ones shown.
    void setMenuShortcutsLive(bool live);

    QString name_;
    QPointer<FormWindow> window_;
    QWidget* client_ = nullptr;
    QPointer<QMdiSubWindow> subWindow_;
    std::vector<Control*> controls_;
    std::vector<Menu*> topMenus_;
    Control* defaultButton_ = nullptr;
    Control* cancelButton_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    // The key event a control saw last: if it reaches the window, the control passed it on.
    const QEvent* controlKey_ = nullptr;
    QString tag_;
    long helpContextId_ = 0;
    int borderStyle_ = vbSizable;
    bool controlBox_ = true, maxButton_ = true, minButton_ = true;
    bool keyPreview_ = false;
    bool mdiChild_ = false;
    bool menuShortcutsLive_ = true;
    int startUpPosition_ = vbStartUpScreen;
    bool shownSinceLoad_ = false;
    int mousePointer_ = vbDefault;
    long backColor_ = 0x8000000FL;
    QString fontName_;
    double fontSize_;
    bool fontBold_ = false;
    bool loaded_ = false;
    bool unloaded_ = false;
    int busy_ = 0;
};

// The forms collection and the one instance of each form class.
namespace detail {
Form& instance(std::type_index type, Form* (*create)());
Form* existing(std::type_index type);
} // namespace detail

namespace forms {
// The instance of form class T, loading it (running Form_Load, not showing it) if it is not loaded.
template <class T> T& get() {
    return static_cast<T&>(detail::instance(typeid(T), []() -> Form* { return new T; }));
}
// Whether form class T is loaded, without loading it.
template <class T> bool isLoaded() {
    return detail::existing(typeid(T)) != nullptr;
}
template <class T> void Load() {
    get<T>();
}
} // namespace forms

// Shows "Run-time error 'n':" with the description, as the runtime does for an error no handler caught.
void ReportRunTimeError(int number, const QString& description);
// The same for an exception that escaped a handler: a run-time error shows its number, anything else 0.
void ReportRunTimeError(const std::exception& error);

// The loaded forms in the order they were loaded (a reloaded form comes last).
std::vector<Form*> LoadedForms();
// The first loaded form with that name (exact comparison), or nullptr.
Form* FindForm(const QString& name);
// The loaded MDI parent, or nullptr.
MDIForm* LoadedMDIForm();
// Frees every form without running its handlers: for tests, between cases, and for the end of the program
// (it runs by itself when the application's event loop quits; a program that ends otherwise calls it before
// its QApplication goes).
void DestroyAllForms();

} // namespace veltro::forms
