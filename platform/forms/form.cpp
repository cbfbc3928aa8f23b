/*
 * Runs forms on Qt windows, from creation through loading, showing and unloading to freeing. One
 * registry owns the forms: instance() enters a new form there and then loads it, and unloadWith()
 * moves it to a second list, from which a zero timer frees it once its count of running handlers
 * is 0. FormWindow and FormClient turn Qt events into calls of the Form_ handlers, mostly through
 * handle(), which keeps that count and reports exceptions. A modal Show() waits in an event loop
 * of its own that Hide() ends. The functions at the end translate Qt keys, modifiers and buttons
 * into the runtime's numbers.
 */
#include "platform/forms/form.h"

#include "platform/forms/form_window.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/menu.h"
#include "platform/forms/menu_bar_keys.h"
#include "platform/forms/services.h"
#include "platform/forms/units.h"
#include "platform/forms/window_helpers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace veltro::forms {

namespace {

// A form is owned by one of the two lists at a time. The two plain pointers own nothing and have
// to be cleared when their form is hidden, unloaded or destroyed.
struct Registry {
    // The loaded forms, in load order, with the class each was made for.
    std::vector<std::pair<std::type_index, std::unique_ptr<Form>>> loaded;
    // Unloaded forms waiting until none of their handlers runs any more.
    std::vector<std::unique_ptr<Form>> unloaded;
    Form* active = nullptr;
    MDIForm* mdi = nullptr;
    bool purgeScheduled = false;
};

// The hook is tried on each call until an application object exists, so the registry may be used
// before that.
Registry& registry() {
    static Registry r;
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        // Forms hold widgets, which must go while the application object still exists.
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, DestroyAllForms);
    }
    return r;
}

// Frees the unloaded forms that have no handler running. Busy ones stay in the list;
// leaveHandler() schedules another pass when their count reaches 0.
void purge() {
    auto& r = registry();
    // Cleared before any form is destroyed, so that an unload made by a destructor can schedule
    // the next pass.
    r.purgeScheduled = false;
    auto& list = r.unloaded;
    // Destroying a form can run code that unloads others; take the idle ones out first.
    std::vector<std::unique_ptr<Form>> idle;
    for (auto it = list.begin(); it != list.end();) {
        if (FormsAccess::busy(**it) == 0) {
            idle.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    // The destructors run here, after the walk over the list, so whatever they add to it cannot
    // upset an iterator.
    idle.clear();
}

bool isMdi(const Form* form) {
    return registry().mdi && static_cast<const Form*>(registry().mdi) == form;
}

// The zero timer fires from the event loop, not inside the caller, and unloads made before it
// fires share one pass. A nested loop, such as that of a modal form, can also run it, which is why
// purge() looks at the busy count.
void schedulePurge() {
    auto& r = registry();
    if (r.purgeScheduled || !QCoreApplication::instance())
        return;
    r.purgeScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), purge);
}

} // namespace

int FormsAccess::busy(const Form& form) {
    return form.busy_;
}
void FormsAccess::setMdi(MDIForm* mdi) {
    registry().mdi = mdi;
}
void FormsAccess::load(Form& form) {
    form.load();
}

namespace detail {

Form* existing(std::type_index type) {
    for (auto& [t, form] : registry().loaded) {
        if (t == type)
            return form.get();
    }
    return nullptr;
}

// Returns the loaded form of this class, or makes and loads one. A form that unloads itself in
// Form_Load is still there when the reference is returned, as only a later purge frees it.
Form& instance(std::type_index type, Form* (*create)()) {
    if (Form* f = existing(type))
        return *f;
    std::unique_ptr<Form> made(create());
    Form& form = *made;
    // Entered before loading, so code run by Form_Load that asks for the same class finds this
    // form and does not create a second one.
    registry().loaded.emplace_back(type, std::move(made));
    FormsAccess::load(form);
    return form;
}

} // namespace detail

// The list is a copy, so a caller can unload forms while walking it. The pointers in it own
// nothing.
std::vector<Form*> LoadedForms() {
    std::vector<Form*> out;
    for (auto& entry : registry().loaded)
        out.push_back(entry.second.get());
    return out;
}

// Compares names exactly, case included. The first match in load order wins, and null means no
// loaded form has the name.
Form* FindForm(const QString& name) {
    for (auto& entry : registry().loaded) {
        if (entry.second->Name() == name)
            return entry.second.get();
    }
    return nullptr;
}

MDIForm* LoadedMDIForm() {
    return registry().mdi;
}

void DestroyAllForms() {
    auto& r = registry();
    r.active = nullptr;
    // MDI children first: their windows live inside the parent's.
    std::stable_partition(r.loaded.begin(), r.loaded.end(),
                          [](const auto& e) { return e.second->MDIChild(); });
    while (!r.loaded.empty()) {
        // Taken out of the list before it is destroyed, so code run by its destructor sees only
        // the forms that remain.
        auto form = std::move(r.loaded.front().second);
        r.loaded.erase(r.loaded.begin());
        form.reset();
    }
    r.unloaded.clear();
    r.mdi = nullptr;
}

// ---- Form ----

Form::Form(const QString& name)
    : name_(name), fontName_(QString::fromLatin1(kDefaultFontName)), fontSize_(kDefaultFontSize) {
    // The client becomes the window's central widget and thereby its child, so it goes when the
    // window is deleted. The size set below is in pixels and holds until the form is given
    // another.
    window_ = new FormWindow(*this);
    window_->setObjectName(name);
    client_ = new FormClient(*this, window_);
    window_->setCentralWidget(client_);
    window_->setWindowTitle(name);
    window_->setFont(MakeFont(fontName_, fontSize_));
    window_->resize(320, 240);
}

Form::~Form() {
    auto& r = registry();
    if (r.active == this)
        r.active = nullptr;
    if (isMdi(this))
        r.mdi = nullptr;
    // Lets a Show() still waiting in the modal loop come back.
    if (modalLoop_)
        modalLoop_->quit();
    // The windows owned by this one belong to other forms. Qt deletes children with their parent,
    // so they are detached before the window goes. Deleting an MDI child's subwindow likewise
    // takes the form's window inside it along.
    releaseOwned();
    // The controls (members of the derived class) are gone already; the windows go now.
    if (subWindow_)
        delete subWindow_.data();
    else if (window_)
        delete window_.data();
}

QWidget* Form::clientWidget() {
    return client_;
}
QMainWindow* Form::window() const {
    return window_;
}
// An MDI child is framed by its subwindow, any other form by its own window. Position, size,
// visibility and window state all go through here so that they concern the outer frame.
QWidget* Form::frameWidget() const {
    if (subWindow_)
        return subWindow_;
    return window_;
}

void Form::setCentralWidget(QWidget* widget) {
    window_->setCentralWidget(widget);
}

// Builds Qt's tab chain from TabIndex: controls with indexes 2, 0 and 1 are linked 0 to 1, then 1
// to 2. Controls without a widget are left out.
void Form::applyTabOrder() {
    std::vector<Control*> ordered;
    for (Control* c : controls_) {
        if (c->widget())
            ordered.push_back(c);
    }
    // Stable, so controls sharing a TabIndex keep their order in controls_.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1]->widget(), ordered[i]->widget());
    // A label's access key ("&DSN:") moves the focus to the next control in tab order that takes it.
    for (size_t i = 0; i < ordered.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(ordered[i]->widget());
        if (!label || QKeySequence::mnemonic(label->text()).isEmpty())
            continue;
        for (size_t j = i + 1; j < ordered.size(); ++j) {
            // Controls that do not take the focus by Tab, such as further labels, are passed over.
            // If none follows that does, the label gets no buddy.
            if (ordered[j]->widget()->focusPolicy() & Qt::TabFocus) {
                label->setBuddy(ordered[j]->widget());
                break;
            }
        }
    }
}

// Prepares the window without showing it. The menus, flags and MDI frame are in place before
// Form_Load, so the handler can already change them, and the scope keeps the form from being freed
// if the handler unloads it.
void Form::load() {
    loaded_ = true;
    applyTabOrder();
    attachToScreen();
    EventScope scope(*this);
    Form_Load();
}

// An MDI child gets a subwindow in the parent's area, provided the MDI form is loaded by then. Any
// other form gets its own menu bar and window flags.
void Form::attachToScreen() {
    MDIForm* mdi = registry().mdi;
    if (mdiChild_ && mdi && !isMdi(this)) {
        // The size the form was given so far (its design size) is the child window's outer size.
        const QSize size = window_->size();
        subWindow_ = new QMdiSubWindow;
        // The form deletes the subwindow in its destructor, so closing it must not.
        subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
        subWindow_->setWidget(window_);
        // Counts the frame in: a form designed at 320 by 240 pixels gets a subwindow of that outer
        // size and a smaller client area.
        subWindow_->resize(size);
        subWindow_->setWindowTitle(window_->windowTitle());
        mdi->area()->addSubWindow(subWindow_);
        subWindow_->hide();
        // Its menu keys wait until its menus are on the parent's bar.
        setMenuShortcutsLive(false);
        return;
    }
    for (Menu* m : topMenus_)
        window_->menuBar()->addAction(m->action());
    window_->menuBar()->setVisible(!topMenus_.empty());
    AddMenuBarKeys(*window_);
    applyFlags();
}

// Qt triggers an action's shortcut only while the action belongs to a widget in use, so adding the
// actions to the window or taking them off switches the keys. Menu items without a shortcut are
// not touched.
void Form::setMenuShortcutsLive(bool live) {
    menuShortcutsLive_ = live;
    if (!window_)
        return;
    for (Control* c : controls_) {
        auto* item = dynamic_cast<Menu*>(c);
        if (!item || item->Shortcut().isEmpty())
            continue;
        if (live)
            window_->addAction(item->action());
        else
            window_->removeAction(item->action());
    }
}

// Works out the window flags anew from the border style, the buttons and the owner, so it has to
// run again when one of these changes. An MDI child's frame is its subwindow's, hence the early
// return.
void Form::applyFlags() {
    if (subWindow_)
        return;
    // An owned window is a dialog of its owner's.
    Qt::WindowFlags flags = window_->parentWidget() ? Qt::Dialog : Qt::Window;
    if (borderStyle_ == vbBSNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint turns off Qt's default title bar buttons, leaving just the ones
        // named below.
        flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (controlBox_)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Fixed dialogs and tool windows get no maximize or minimize button, whatever maxButton_
        // and minButton_ say. The comparison relies on the two tool window styles having the
        // highest numbers.
        const bool dialog = borderStyle_ == vbFixedDialog || borderStyle_ >= vbFixedToolWindow;
        if (controlBox_ && maxButton_ && !dialog)
            flags |= Qt::WindowMaximizeButtonHint;
        if (controlBox_ && minButton_ && !dialog)
            flags |= Qt::WindowMinimizeButtonHint;
        // Qt::Tool (0xb) contains the bits of Qt::Window (0x1) and Qt::Dialog (0x3), so adding it
        // makes a tool window of either.
        if (borderStyle_ >= vbFixedToolWindow)
            flags |= Qt::Tool;
    }
    // setWindowFlags() hides the window, so one that was visible has to be shown again.
    const bool visible = window_->isVisible();
    window_->setWindowFlags(flags);
    if (visible)
        window_->show();
}

// Makes the MDI form's window the owner while that is visible, and otherwise leaves the form
// without one. It runs at each show of a form that is no MDI child, so the owner follows the state
// at that moment.
void Form::takeOwner() {
    MDIForm* mdi = registry().mdi;
    QWidget* owner = mdi && !isMdi(this) && mdi->window()->isVisible() ? mdi->window() : nullptr;
    if (window_->parentWidget() == owner)
        return;
    // A new parent hides the window and makes it a child widget unless it keeps a window type; the place
    // on the screen stays.
    const QPoint at = window_->pos();
    window_->setParent(owner, window_->windowFlags());
    window_->move(at);
    // The window type depends on having an owner, so the flags are worked out again.
    applyFlags();
}

void Form::releaseOwned() {
    if (!window_)
        return;
    for (QObject* child : window_->children()) {
        auto* owned = dynamic_cast<FormWindow*>(child);
        if (!owned || !owned->isWindow())
            continue;
        // Read before the window is detached, because setParent() hides it.
        const bool visible = owned->isVisible();
        const QPoint at = owned->pos();
        owned->setParent(nullptr, owned->windowFlags());
        owned->move(at);
        // Without an owner the window changes from a dialog to a window of its own.
        owned->form().applyFlags();
        if (visible)
            owned->show();
    }
}

// Shows the form; with vbModal it returns only after the form has been hidden or unloaded. A form
// that is not loaded is left alone.
void Form::Show(int modal) {
    if (!IsLoaded())
        return;
    if (modal != vbModal) {
        showWindow();
        return;
    }
    // Error 400 is raised for a form already waiting in a modal loop and for an MDI child, which
    // cannot be modal.
    if (modalLoop_ || subWindow_)
        throw FormsError(400, QStringLiteral("Form already displayed; can't show modally"));
    // Held until the end, so a form unloaded during the loop is still there for the lines after
    // it.
    EventScope scope(*this);
    // Set before showing, since Qt does not apply a new modality to a window that is already
    // visible.
    window_->setWindowModality(Qt::ApplicationModal);
    showWindow();
    // Form_Activate has run by now and may have hidden or unloaded the form. No later Hide() would
    // then end the loop, so it is not entered.
    if (IsLoaded() && frameWidget()->isVisible()) {
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
    }
    if (window_ && !window_->isVisible())
        window_->setWindowModality(Qt::NonModal);
}

void Form::showWindow() {
    const bool fixed = borderStyle_ != vbSizable && borderStyle_ != vbSizableToolWindow;
    if (subWindow_) {
        subWindow_->show();
        if (MDIForm* mdi = registry().mdi) {
            mdi->area()->setActiveSubWindow(subWindow_);
            mdi->refreshMenus();
        }
    } else {
        takeOwner();
        if (fixed && borderStyle_ != vbBSNone) {
            // The user cannot widen it to read a cut caption.
            FitCaption(*this);
            // Fixed only after the caption has been fitted, as the size cannot be changed by the
            // user from here on.
            window_->setFixedSize(window_->size());
        }
        // Placed before the window manager sees the window: it keeps a position the program gives.
        if (!shownSinceLoad_ && startUpPosition_ == vbStartUpScreen)
            CenterForm(*this);
        // Centring is for the first show after loading; a later one leaves the form where it was
        // moved.
        shownSinceLoad_ = true;
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    // Shown again while it is open, it paints afresh, as when it first came up.
    client_->update();
    // Called directly, without waiting for the window manager. When Qt's own activation event
    // follows, activate() finds the form already active, so Form_Activate does not run twice.
    activate();
}

void Form::activate() {
    auto& r = registry();
    if (r.active == this || !IsLoaded())
        return;
    Form* previous = r.active;
    // Set before the handlers run, so an activation of this form raised from within them returns
    // at once. The previous form's Form_Deactivate comes before this one's Form_Activate.
    r.active = this;
    if (previous && previous->IsLoaded())
        previous->handle([previous] { previous->Form_Deactivate(); });
    handle([this] { Form_Activate(); });
}

// Runs a handler with the form marked busy. A standard exception ends here as a message, because
// it must not travel through Qt's event loop; the form stays busy while that message is open.
void Form::handle(const std::function<void()>& handler) {
    EventScope scope(*this);
    try {
        handler();
    } catch (const std::exception& e) {
        ReportRunTimeError(e);
    }
}

void ReportRunTimeError(const std::exception& error) {
    if (const auto* e = dynamic_cast<const FormsError*>(&error)) {
        ReportRunTimeError(e->Number(), e->Description());
    } else if (const auto* v = dynamic_cast<const vb::VbError*>(&error)) {
        ReportRunTimeError(v->number(), QString::fromStdString(v->description()));
    } else {
        // Other exceptions carry no runtime number and are reported as 0.
        ReportRunTimeError(0, QString::fromLocal8Bit(error.what()));
    }
}

void ReportRunTimeError(int number, const QString& description) {
    // The number is put in first and the description last, so a percent sign in the description
    // stays as it is.
    MsgBox(QStringLiteral("Run-time error '%1':\n\n%2").arg(number).arg(description), vbOKOnly + vbCritical);
}

// Keeps the form loaded. Ending the modal loop lets Show() return, and clearing the active form
// makes the next Show() fire Form_Activate again.
void Form::Hide() {
    if (QWidget* f = frameWidget())
        f->hide();
    if (modalLoop_)
        modalLoop_->quit();
    auto& r = registry();
    if (r.active == this)
        r.active = nullptr;
    if (subWindow_ && r.mdi)
        r.mdi->refreshMenus();
}

bool Form::Unload() {
    return unloadWith(vbFormCode);
}

// Asks Form_QueryUnload, then unloads the MDI children if this is the MDI form, then asks
// Form_Unload. A cancel at any step returns false and leaves this form loaded, though children
// unloaded before it stay unloaded. A form already unloaded counts as success.
bool Form::unloadWith(int unloadMode) {
    if (!IsLoaded())
        return true;
    auto& r = registry();
    {
        EventScope scope(*this);
        int cancel = 0;
        Form_QueryUnload(cancel, unloadMode);
        if (cancel)
            return false;
        if (isMdi(this)) {
            // LoadedForms() gives a copy, which is needed because each child's unload takes it out
            // of the registry.
            for (Form* child : LoadedForms()) {
                if (child->subWindow_ && !child->unloadWith(vbFormMDIForm))
                    return false;
            }
        }
        cancel = 0;
        Form_Unload(cancel);
        if (cancel)
            return false;
    }
    // Set only once nothing can cancel any more. Hide() then also ends a modal loop.
    unloaded_ = true;
    Hide();
    if (isMdi(this))
        r.mdi = nullptr;
    auto it = std::find_if(r.loaded.begin(), r.loaded.end(),
                           [this](const auto& e) { return e.second.get() == this; });
    if (it != r.loaded.end()) {
        // Ownership moves to the waiting list instead of ending here, since this function may
        // itself have been called from one of the form's handlers.
        r.unloaded.push_back(std::move(it->second));
        r.loaded.erase(it);
    }
    if (subWindow_ && r.mdi) {
        r.mdi->area()->removeSubWindow(subWindow_);
        // Detached from the MDI parent, which would otherwise delete the subwindow along with its
        // own children.
        subWindow_->setParent(nullptr);
        r.mdi->refreshMenus();
    }
    schedulePurge();
    return true;
}

// Counts one running handler for as long as it lives, also when the handler throws. Scopes add up:
// Form_Load calling Show(vbModal) makes 2, and an event handled meanwhile makes 3.
Form::EventScope::EventScope(Form& form) : form_(form) {
    form_.enterHandler();
}
Form::EventScope::~EventScope() {
    form_.leaveHandler();
}

void Form::enterHandler() {
    ++busy_;
}

void Form::leaveHandler() {
    // The last handler of an unloaded form has returned: it can be freed now.
    if (--busy_ == 0 && unloaded_)
        schedulePurge();
}

QString Form::Caption() const {
    return window_->windowTitle();
}
void Form::setCaption(const QString& caption) {
    window_->setWindowTitle(caption);
    if (subWindow_)
        subWindow_->setWindowTitle(caption);
}

bool Form::Enabled() const {
    // Reads the form's own setting; isEnabled() would also be false because of a disabled parent.
    return !window_->testAttribute(Qt::WA_ForceDisabled);
}
void Form::setEnabled(bool enabled) {
    window_->setEnabled(enabled);
}
bool Form::Visible() const {
    // An MDI child that has been shown counts as visible even while its parent's window is hidden.
    return !frameWidget()->isHidden();
}
void Form::setVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

int Form::WindowState() const {
    const auto s = frameWidget()->windowState();
    // Tested first because a window minimized from the maximized state can carry both flags.
    if (s & Qt::WindowMinimized)
        return vbMinimized;
    if (s & Qt::WindowMaximized)
        return vbMaximized;
    return vbNormal;
}

void Form::setWindowState(int state) {
    const Qt::WindowStates s = state == vbMinimized   ? Qt::WindowMinimized
                               : state == vbMaximized ? Qt::WindowMaximized
                                                      : Qt::WindowNoState;
    // A fixed-size window has a maximum size that would keep it from filling the screen, so the
    // limit is lifted.
    if (state == vbMaximized && borderStyle_ != vbSizable)
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frameWidget()->setWindowState(s);
}

double Form::Left() const {
    return PixelsToTwipsX(frameWidget()->frameGeometry().x());
}
double Form::Top() const {
    return PixelsToTwipsY(frameWidget()->frameGeometry().y());
}
double Form::Width() const {
    return PixelsToTwipsX(frameWidget()->frameGeometry().width());
}
double Form::Height() const {
    return PixelsToTwipsY(frameWidget()->frameGeometry().height());
}
void Form::setLeft(double twips) {
    Move(twips, Top());
}
void Form::setTop(double twips) {
    Move(Left(), twips);
}
void Form::setWidth(double twips) {
    Move(Left(), Top(), twips, Height());
}
void Form::setHeight(double twips) {
    Move(Left(), Top(), Width(), twips);
}
void Form::Move(double left, double top) {
    frameWidget()->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
}
// Width and height include the frame, while Qt sizes the part inside it. At 15 twips a pixel, 4800
// twips are 320 pixels; with a frame 16 pixels wide in all, the inside gets 304. A size smaller
// than the frame gives 0.
void Form::Move(double left, double top, double width, double height) {
    QWidget* f = frameWidget();
    f->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    const QSize border = f->frameGeometry().size() - f->geometry().size();
    const QSize size(std::max(0, TwipsToPixelsX(width) - border.width()),
                     std::max(0, TwipsToPixelsY(height) - border.height()));
    // Equal limits mean a fixed size, which resize() could not change; setFixedSize() moves the
    // limits along.
    if (f == window_ && window_->minimumSize() == window_->maximumSize())
        window_->setFixedSize(size);
    else
        f->resize(size);
}

// A pending layout is carried out first, or the central widget would still report its old width.
double Form::ScaleWidth() const {
    if (window_->layout())
        window_->layout()->activate();
    return PixelsToTwipsX(window_->centralWidget()->width());
}
double Form::ScaleHeight() const {
    if (window_->layout())
        window_->layout()->activate();
    return PixelsToTwipsY(window_->centralWidget()->height());
}

// Before loading, the value is only kept; attachToScreen() applies it later. The three button
// setters below work the same way.
void Form::setBorderStyle(int style) {
    borderStyle_ = style;
    if (loaded_)
        applyFlags();
}
void Form::setControlBox(bool on) {
    controlBox_ = on;
    if (loaded_)
        applyFlags();
}
void Form::setMaxButton(bool on) {
    maxButton_ = on;
    if (loaded_)
        applyFlags();
}
void Form::setMinButton(bool on) {
    minButton_ = on;
    if (loaded_)
        applyFlags();
}
void Form::setIcon(const QIcon& icon) {
    window_->setWindowIcon(icon);
}

// Only the hourglass changes the cursor. Other values are remembered but show the default one.
void Form::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    if (pointer == vbHourglass)
        window_->setCursor(Qt::WaitCursor);
    else
        window_->unsetCursor();
}

void Form::setBackColor(long color) {
    backColor_ = color;
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, ColorFromLong(color));
    client_->setPalette(p);
    // Without this Qt would not fill the widget with the palette's window colour.
    client_->setAutoFillBackground(true);
}

void Form::setFontName(const QString& name) {
    fontName_ = name;
    window_->setFont(MakeFont(fontName_, fontSize_, fontBold_));
}
void Form::setFontSize(double points) {
    fontSize_ = points;
    window_->setFont(MakeFont(fontName_, fontSize_, fontBold_));
}
void Form::setFontBold(bool bold) {
    fontBold_ = bold;
    window_->setFont(MakeFont(fontName_, fontSize_, fontBold_));
}

// The width of the widest line, in twips.
double Form::TextWidth(const QString& text) const {
    QFontMetricsF metrics(MakeFont(fontName_, fontSize_, fontBold_));
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest * TwipsPerPixelX();
}

// Counts line breaks plus one, so empty text is one line high. Two lines of 13 pixels at 15 twips
// a pixel give 390.
double Form::TextHeight(const QString& text) const {
    QFontMetricsF metrics(MakeFont(fontName_, fontSize_, fontBold_));
    return (text.count(QLatin1Char('\n')) + 1) * metrics.height() * TwipsPerPixelY();
}

void Form::PopupMenu(Menu& menu) {
    if (QMenu* m = menu.menu())
        Seam<PopupMenuService>::Get().Popup(*m, menu.Name());
}

// Return and Escape go to the default and cancel buttons first, and a press uses the key up. If
// the button is missing, disabled or hidden, the key is treated like any other.
void Form::keyPressed(int keyCode, int shift, int keyAscii, bool fromControl) {
    if (keyCode == vbKeyReturn && defaultButton_ && defaultButton_->Enabled() && defaultButton_->Visible()) {
        defaultButton_->press();
        return;
    }
    if (keyCode == vbKeyEscape && cancelButton_ && cancelButton_->Enabled() && cancelButton_->Visible()) {
        cancelButton_->press();
        return;
    }
    // A control's keys reach the form only through KeyPreview, which has run already.
    if (fromControl)
        return;
    // A key without a key code (one that types € or ’) fires KeyPress alone.
    int code = keyCode;
    if (keyCode != 0)
        Form_KeyDown(code, shift);
    // If code is 0 after Form_KeyDown, KeyPress is left out. For € the key code is 0 from the
    // start, so only Form_KeyPress runs, with 8364.
    if ((keyCode == 0 || code != 0) && keyAscii != 0) {
        int ascii = keyAscii;
        Form_KeyPress(ascii);
    }
}

// ---- the Qt side ----

FormWindow::FormWindow(Form& form) : form_(form) {}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The form decides; if it unloads, it hides and frees this window itself.
    event->ignore();
    if (form_.IsLoaded())
        form_.handle([this] { form_.unloadWith(vbFormControlMenu); });
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (form_.eventsLive())
        form_.handle([this] { form_.Form_Resize(); });
}

// Catches activation by the user, such as a click on the window.
void FormWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        form_.activate();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    if (!form_.eventsLive()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    const bool fromControl = form_.controlKey_ == event;
    // Cleared at once: the mark is the event's address, which a later event may reuse.
    form_.controlKey_ = nullptr;
    form_.handle([&] {
        form_.keyPressed(VbKeyCode(*event), VbShift(event->modifiers()), VbKeyAscii(*event), fromControl);
    });
}

void FormWindow::keyReleaseEvent(QKeyEvent* event) {
    // The release of a key that belonged to a control does not reach Form_KeyUp.
    if (!form_.eventsLive() || form_.controlKey_ == event) {
        form_.controlKey_ = nullptr;
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    int code = VbKeyCode(*event);
    // A key without a code had no Form_KeyDown, so it gets no Form_KeyUp either.
    if (code == 0)
        return;
    form_.handle([&] { form_.Form_KeyUp(code, VbShift(event->modifiers())); });
}

void FormWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    QWindow* native = windowHandle();
    // New window flags can give the widget another native window, so each show checks and watches
    // the current one.
    if (native != nullptr && native != watched_) {
        native->installEventFilter(this);
        watched_ = native;
    }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt puts back what its backing store holds when a window is uncovered or restored; the runtime has the
    // window paint itself again. So the forms inside (this one, and MDI children) repaint and get Paint.
    if (event->type() == QEvent::Expose && watched == watched_) {
        for (QWidget* child : findChildren<QWidget*>()) {
            // A dialog owned by this window is also among its children but is a window itself, so
            // its client is left out.
            if (dynamic_cast<FormClient*>(child) != nullptr && child->window() == this)
                child->update();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

FormClient::FormClient(Form& form, QWidget* parent) : QWidget(parent), form_(form) {
    // Lets Form_MouseMove run with no button held, too.
    setMouseTracking(true);
}

void FormClient::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (form_.eventsLive())
        form_.handle([this] { form_.Form_Paint(); });
}

void FormClient::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the client area is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        form_.eventsLive())
        form_.handle([this] { form_.Form_Click(); });
}

void FormClient::mouseMoveEvent(QMouseEvent* event) {
    if (form_.eventsLive()) {
        form_.handle([&] {
            form_.Form_MouseMove(VbButton(event->buttons()), VbShift(event->modifiers()),
                                 PixelsToTwipsX(static_cast<int>(event->position().x())),
                                 PixelsToTwipsY(static_cast<int>(event->position().y())));
        });
    }
}

// The masks add up: Shift with Ctrl gives 1 + 2 = 3.
int VbShift(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= vbAltMask;
    return shift;
}

// Takes the set of buttons held, so left and right together give 1 + 2 = 3.
int VbButton(Qt::MouseButtons buttons) {
    int b = 0;
    if (buttons & Qt::LeftButton)
        b |= vbLeftButton;
    if (buttons & Qt::RightButton)
        b |= vbRightButton;
    if (buttons & Qt::MiddleButton)
        b |= vbMiddleButton;
    return b;
}

int VbKeyCode(const QKeyEvent& event) {
    const int key = event.key();
    // Qt numbers letters and digits by their ASCII capitals and figures, as the runtime does.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vbKeyF1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Shift:
        return vbKeyShift;
    case Qt::Key_Control:
        return vbKeyControl;
    case Qt::Key_Alt:
        return vbKeyMenu;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_End:
        return vbKeyEnd;
    case Qt::Key_Home:
        return vbKeyHome;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    case Qt::Key_Insert:
        return vbKeyInsert;
    case Qt::Key_Delete:
        return vbKeyDelete;
    default:
        // Other keys below 0x100 keep Qt's number. The rest, such as ’ (0x2019), give 0, which
        // keyPressed() takes as a key without a code.
        return key < 0x100 ? key : 0;
    }
}

// The keys listed give fixed codes whatever text Qt attaches to them. Others give the first UTF-16
// unit of their text, 233 for é, and a key that types nothing, such as an arrow, gives 0 and so no
// KeyPress.
int VbKeyAscii(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    default:
        break;
    }
    const QString text = event.text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

} // namespace veltro::forms
