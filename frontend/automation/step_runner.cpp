/*
 * Plays a list of steps against the running forms as a person would, one step per timer tick.
 * Start opens the log, installs the services that answer dialogs and arms the first tick; each
 * tick then either polls a wait step or runs one step, and arms the next until the list ends. The
 * helpers look up forms and controls, check that a person could reach them, and send mouse and key
 * events; where they can't, they throw, and the tick turns that into Fail, which logs the script
 * line, saves the screen and ends the process. Ticks can nest inside a modal window that a step
 * opens, so the position in the list moves on before a step runs. Answers to dialogs must be
 * queued by steps that come before the one opening the dialog.
 */
#include "frontend/automation/step_runner.h"

#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/menu.h"
#include "platform/forms/screenshot.h"
#include "platform/forms/send_keys.h"
#include "platform/forms/typing.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace veltro::automation {

namespace {

using forms::Control;
using forms::Form;

// Pace between steps, so that each step's repaints and posted events are done before the next one.
constexpr int kPaceMs = 20;
// How soon a wait step looks again, and how soon a tick that came during an idle step tries again.
constexpr int kPollMs = 50;
// Tested only after the condition has failed, so a wait whose condition comes late but before that
// look still passes. The time-out text in tick spells out 60 s and must be changed along with
// this.
constexpr qint64 kWaitLimitMs = 60000;

// A step that cannot be done: the reason goes to the log.
struct StepFailure {
    // The struct is no std::exception, so a handler for that type misses it; tick, quit and
    // WaitOver catch it by its own type.
    QString reason;
};

// Being noreturn, it lets a lookup end in a refusal without a return value, and lets callers use a
// pointer right after the check that refused null.
[[noreturn]] void Refuse(const QString& reason) {
    throw StepFailure{reason};
}

// Accepts null, so the result of FindForm can be passed in unchecked. A frame whose parent window
// is hidden counts as not shown too.
bool Shown(const Form* form) {
    return form && form->IsLoaded() && form->frameWidget() && form->frameWidget()->isVisible();
}

Form& ShownForm(const QString& name) {
    Form* form = forms::FindForm(name);
    if (!form)
        Refuse(QStringLiteral("form %1 is not loaded").arg(name));
    if (!Shown(form))
        Refuse(QStringLiteral("form %1 is not visible").arg(name));
    return *form;
}

// A person cannot reach a window behind a modal one.
void RequireNotBlocked(QWidget* widget, const QString& what) {
    // A widget inside the modal window has that window as its window() and passes; one in any
    // other window is refused.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && widget->window() != modal)
        Refuse(QStringLiteral("%1 is behind the modal window \"%2\"").arg(what, modal->windowTitle()));
}

// An exact match of name and index wins. With elements 0 and 1 of an array, a reference with index
// 1 finds the second, one with index 5 ends in "has no control", and one without an index ends in
// "give an index".
Control& FindControl(Form& form, const QString& reference) {
    QString name;
    int index = -1;
    if (!SplitIndex(reference, name, index))
        Refuse(QStringLiteral("bad control reference %1").arg(reference));
    Control* element = nullptr;
    for (Control* c : form.Controls()) {
        if (c->Name() != name)
            continue;
        if (c->Index() == index)
            return *c;
        // Remembers that the name exists under another index, which is what tells the two refusals
        // below apart.
        element = c;
    }
    if (element && index < 0)
        Refuse(QStringLiteral("%1.%2 is a control array: give an index").arg(form.Name(), name));
    Refuse(QStringLiteral("%1 has no control %2").arg(form.Name(), reference));
}

QString Describe(const Control& c) {
    return c.Index() >= 0 ? QStringLiteral("%1.%2(%3)").arg(c.form().Name(), c.Name()).arg(c.Index())
                          : QStringLiteral("%1.%2").arg(c.form().Name(), c.Name());
}

// A person clicks only what is drawn on the screen: not a place clipped off by the window or covered.
void RequireInView(QWidget* w, const QPoint& at, const QString& what) {
    // The region is in the coordinates of w, so the point must be as well; ClickCell maps its
    // point to the child widget before it calls this.
    if (!w->visibleRegion().contains(at))
        Refuse(QStringLiteral("%1 is out of view (clipped or covered)").arg(what));
}

// The checks run from the most basic cause to the least, so the log names the first thing in the
// way. Visible and enabled take the parents into account: a control in a disabled frame is refused
// here.
QWidget* UsableWidget(Control& c) {
    QWidget* w = c.widget();
    if (!w)
        Refuse(QStringLiteral("%1 has no window").arg(Describe(c)));
    if (!w->isVisible())
        Refuse(QStringLiteral("%1 is not visible").arg(Describe(c)));
    if (!w->isEnabled())
        Refuse(QStringLiteral("%1 is disabled").arg(Describe(c)));
    RequireNotBlocked(w, Describe(c));
    return w;
}

// Brings the window holding `w` to the front as a person's click on it would.
void Activate(QWidget* w) {
    QWidget* top = w->window();
    if (QApplication::activeWindow() != top) {
        top->raise();
        top->activateWindow();
        // activateWindow only asks the window system, which may answer later. This makes the
        // window active for Qt at once, so the focus can be read and set in the same step.
        QApplication::setActiveWindow(top);
    }
}

// A control made of several widgets has the focus when an inner one does, such as the line edit of
// an editable combo box.
bool Inside(QWidget* focus, QWidget* w) {
    return focus && (focus == w || w->isAncestorOf(focus));
}

// Gives the control the keyboard focus (as tabbing to it does) and returns the widget that has it.
QWidget* Focus(QWidget* w) {
    Activate(w);
    // Left alone when the focus is already inside, since setting it again could take it from an
    // inner editor to the outer widget.
    if (!Inside(QApplication::focusWidget(), w))
        w->setFocus(Qt::TabFocusReason);
    QWidget* focus = QApplication::focusWidget();
    // If the focus did not arrive, for instance because a focus handler moved it on, the keys
    // still go to the control asked for.
    return Inside(focus, w) ? focus : w;
}

void TypeInto(QWidget* target, const QString& text) {
    // Selects the text already there, so that the first key typed replaces it instead of adding to
    // it.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    forms::TypeKeys(target, text);
}

// Sends the keys of a SendKeys text to `target` (else to the widget with the focus) as SendKeys does, but
// where the window system sends them: while a popup is open (a list dropped down, a menu), each key goes to
// it, its shortcut override first, as a key typed does.
bool SendKeysAsTyped(const QString& keys, QWidget* target) {
    // The whole text is parsed before the first key goes out, so an unreadable one sends nothing
    // and returns false.
    const std::optional<std::vector<forms::KeyStroke>> strokes = forms::ParseKeys(keys);
    if (!strokes)
        return false;
    for (const forms::KeyStroke& k : *strokes) {
        // Looked up anew for each key, as a key may open or close a popup: one key can drop a list
        // down and the next then moves within it.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QWidget* to = popup->focusWidget() ? popup->focusWidget() : popup;
            // The press may close the popup and destroy the widget; the release is then left out.
            QPointer<QWidget> alive(to);
            QTest::sendKeyEvent(QTest::Press, to, static_cast<Qt::Key>(k.key), k.text, k.modifiers);
            if (alive)
                QTest::sendKeyEvent(QTest::Release, to, static_cast<Qt::Key>(k.key), k.text, k.modifiers);
            continue;
        }
        // A given target gets each key sent outside a popup, even if an earlier key moved the
        // focus; without one, each key follows the focus.
        QWidget* to = target ? target : QApplication::focusWidget();
        // With nothing holding the focus the key is dropped, and the call still returns true.
        if (!to)
            continue;
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QApplication::sendEvent(to, &release);
    }
    return true;
}

// The control of `form` the keyboard is in, as a step names it; its innermost where several hold it.
QString KeyboardIn(Form& form) {
    // Climbs from the focus widget to its parents, so the first control met is the innermost.
    // Without a focus, or with it in another window, no control matches.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        for (Control* c : form.Controls()) {
            if (c->widget() == w)
                return Describe(*c);
        }
    }
    return QStringLiteral("no control of %1").arg(form.Name());
}

// Where a person clicks a button: on the box or circle of a check box or option button, else the middle.
QPoint ClickPoint(QWidget* w) {
    // Qt takes a click on these only within the indicator and its label. On a check box 300 pixels
    // wide with a short label, the middle at 150 would hit nothing.
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(w);
        const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
        return w->style()
            ->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option,
                             w)
            .center();
    }
    return w->rect().center();
}

forms::Menu& FindMenu(Form& form, const QString& reference) {
    auto* menu = dynamic_cast<forms::Menu*>(&FindControl(form, reference));
    if (!menu)
        Refuse(QStringLiteral("%1.%2 is no menu entry").arg(form.Name(), reference));
    return *menu;
}

// The menu holding the entry, or nullptr for a top menu.
forms::Menu* ParentMenu(Form& form, forms::Menu& entry) {
    // The parent is found through Qt's own lists, by looking for the menu whose actions hold the
    // entry's action, so the result follows the menus as they are now.
    for (Control* c : form.Controls()) {
        auto* m = dynamic_cast<forms::Menu*>(c);
        if (m && m->menu() && m->menu()->actions().contains(entry.action()))
            return m;
    }
    return nullptr;
}

void ChooseMenu(Form& form, const QString& reference) {
    forms::Menu& entry = FindMenu(form, reference);
    std::vector<forms::Menu*> chain{&entry};
    // Collects the chain from the entry upwards: for entry C in B in top menu A it becomes C, B,
    // A. The loop below walks it backwards, opening A, then B, and triggering C.
    while (forms::Menu* parent = ParentMenu(form, *chain.back()))
        chain.push_back(parent);
    RequireNotBlocked(form.frameWidget(), form.Name());
    // The top menu must be on the menu bar the window shows now.
    auto* main = qobject_cast<QMainWindow*>(form.frameWidget()->window());
    // A window that is no QMainWindow, or that has another widget in the menu's place, leaves this
    // null and is refused below.
    auto* bar = main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
    if (!bar || !bar->actions().contains(chain.back()->action()))
        Refuse(
            QStringLiteral("menu %1.%2 is not on the menu bar shown").arg(form.Name(), chain.back()->Name()));
    Activate(form.frameWidget());
    // Opening each menu on the way fires its Click, which may enable the entries below.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Visible and enabled are tested here, one level at a time, because the result for an
        // entry may depend on the handler of the menu above it.
        forms::Menu& m = **it;
        const QString what = QStringLiteral("menu %1.%2").arg(form.Name(), m.Name());
        if (!m.action()->isVisible())
            Refuse(what + QStringLiteral(" is not visible"));
        if (!m.action()->isEnabled())
            Refuse(what + QStringLiteral(" is disabled"));
        // The signal runs the handlers of an opening menu without showing it, so no popup takes
        // the keyboard or mouse. Only an entry without a menu of its own is triggered.
        if (m.menu())
            emit m.menu()->aboutToShow();
        else
            m.action()->trigger();
        // A handler may have unloaded the form. The rest of the chain is then left alone and the
        // step counts as done.
        if (!form.IsLoaded())
            return;
    }
}

forms::FlexGrid& FindGrid(Form& form, const QString& reference) {
    auto* grid = dynamic_cast<forms::FlexGrid*>(&FindControl(form, reference));
    if (!grid)
        Refuse(QStringLiteral("%1.%2 is no grid").arg(form.Name(), reference));
    return *grid;
}

// Rows and columns count from 0 and include the fixed ones. The order matters: scroll, measure the
// cell, find the widget drawing it, then click.
void ClickCell(forms::FlexGrid& grid, int row, int col, Qt::MouseButton button, bool twice) {
    QWidget* w = UsableWidget(grid);
    if (row < 0 || row >= grid.Rows() || col < 0 || col >= grid.Cols())
        Refuse(QStringLiteral("%1 has no cell %2, %3").arg(Describe(grid)).arg(row).arg(col));
    // Scrolled into view first, as a person scrolls to the row before clicking it.
    auto* view = static_cast<QTableView*>(w);
    // Fixed cells do not scroll, so the nearest scrolling cell stands in for them. With one fixed
    // row and column, a click on cell 0, 5 scrolls to cell 1, 5, which brings column 5 into view.
    const int r = std::max(row, grid.FixedRows());
    const int c = std::max(col, grid.FixedCols());
    // If all rows or columns are fixed, r or c equals the count and there is nothing to scroll to.
    if (r < grid.Rows() && c < grid.Cols())
        view->scrollTo(view->model()->index(r, c), QAbstractItemView::EnsureVisible);
    // Measured after the scrolling, which moves the cell.
    const QRect cell = grid.cellRectPixels(row, col);
    const QString what = QStringLiteral("cell %1, %2 of %3").arg(row).arg(col).arg(Describe(grid));
    if (cell.isEmpty())
        Refuse(what + QStringLiteral(" is hidden (no width or height)"));
    if (!w->rect().contains(cell.center()))
        Refuse(what + QStringLiteral(" is not in view"));
    // The view draws through child widgets, so the click goes to the one lying at that point, with
    // the position mapped into it.
    QWidget* target = w->childAt(cell.center());
    if (!target)
        Refuse(QStringLiteral("nothing drawn at ") + what);
    const QPoint at = target->mapFrom(w, cell.center());
    RequireInView(target, at, what);
    Activate(w);
    QTest::mouseClick(target, button, {}, at);
    // The double-click follows the full click above, as from a mouse, and needs its own release to
    // end it.
    if (twice) {
        QTest::mouseDClick(target, button, {}, at);
        QTest::mouseRelease(target, button, {}, at);
    }
}

// The entry `nth` (from 1) of those showing `text`, which a person tells apart by where it stands in the
// list.
void Select(Control& control, const QString& text, int nth) {
    QWidget* w = UsableWidget(control);
    Activate(w);
    const auto noEntry = [&] {
        return nth == 1 ? QStringLiteral("%1 has no entry \"%2\"").arg(Describe(control), text)
                        : QStringLiteral("%1 has fewer than %2 entries \"%3\"")
                              .arg(Describe(control))
                              .arg(nth)
                              .arg(text);
    };
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        int index = -1;
        // Counts equal texts until the wanted one. For the entries A, B, A with text A and nth 2,
        // seen is 1 at index 0 and 2 at index 2, so index 2 is taken.
        for (int i = 0, seen = 0; i < combo->count() && index < 0; ++i) {
            if (combo->itemText(i) == text && ++seen == nth)
                index = i;
        }
        if (index < 0)
            Refuse(noEntry());
        // The list drops down and the entry is clicked in it, also when the box shows it already.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        // The box may show another column than the first, or a branch of its model, so both go
        // into finding the entry.
        const QModelIndex entry = view->model()->index(index, combo->modelColumn(), view->rootIndex());
        // An entry scrolled out of the list has its rectangle outside the viewport, where the
        // click would miss it.
        view->scrollTo(entry);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
        // A click that is taken closes the list. If it is still open, the entry was not chosen,
        // for example because it is disabled.
        if (view->isVisible()) {
            combo->hidePopup();
            Refuse(QStringLiteral("the list of %1 took no click on \"%2\"").arg(Describe(control), text));
        }
        return;
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        if (items.size() < nth)
            Refuse(noEntry());
        // nth counts from 1 and the matches from 0, so the second entry showing the text is
        // items[1].
        QListWidgetItem* item = items[nth - 1];
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        return;
    }
    Refuse(QStringLiteral("%1 is no combo or list box").arg(Describe(control)));
}

// The entries of the open list of `combo` that the screen shows in the highlight colour, joined by " | ":
// what a person sees highlighted, whatever the view holds as current.
QString DrawnHighlighted(QComboBox& combo) {
    QAbstractItemView* view = combo.view();
    QWidget* viewport = view->viewport();
    // Paints at once instead of on the next pass of the event loop, so the picture grabbed below
    // shows the current highlight.
    viewport->repaint();
    QScreen* screen = viewport->screen();
    // The grab counts from the corner of its screen, not of the desktop. On a second screen
    // starting at x 1920, a viewport at x 2000 is grabbed from x 80.
    const QPoint at = viewport->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    const QImage shown = screen->grabWindow(0, at.x(), at.y(), viewport->width(), viewport->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Fully opaque, like the pixels of an RGB32 image, so the two can be compared as plain
    // numbers.
    const QRgb highlight = viewport->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    QStringList drawn;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex entry = view->model()->index(row, combo.modelColumn(), root);
        // Cut to the picture, so an entry half scrolled out is judged by the part shown and no
        // pixel outside is read.
        const QRect rect = view->visualRect(entry).intersected(shown.rect());
        if (rect.isEmpty())
            continue;
        // Counts pixels of exactly the highlight colour. An entry of 100 by 20 has 2000 pixels and
        // needs at least 1001 of them to count as highlighted.
        qsizetype lit = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                lit += shown.pixel(x, y) == highlight ? 1 : 0;
        }
        // The text drawn over the highlight takes a part of it.
        if (2 * lit > qsizetype(rect.width()) * rect.height())
            drawn << entry.data().toString();
    }
    return drawn.join(QStringLiteral(" | "));
}

// What a control shows as its text.
QString TextOf(Control& c) {
    if (auto* t = dynamic_cast<forms::TextBox*>(&c))
        return t->Text();
    if (auto* l = dynamic_cast<forms::Label*>(&c))
        return l->Caption();
    if (auto* cb = dynamic_cast<forms::ComboBox*>(&c))
        return cb->Text();
    if (auto* lb = dynamic_cast<forms::ListBox*>(&c))
        return lb->Text();
    if (auto* b = dynamic_cast<forms::CommandButton*>(&c))
        return b->Caption();
    // Check boxes and option buttons give their state instead of their caption: a step compares
    // with a number such as 1, or with True or False.
    if (auto* k = dynamic_cast<forms::CheckBox*>(&c))
        return QString::number(k->Value());
    if (auto* o = dynamic_cast<forms::OptionButton*>(&c))
        return o->Value() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto* f = dynamic_cast<forms::Frame*>(&c))
        return f->Caption();
    if (auto* m = dynamic_cast<forms::Menu*>(&c))
        return m->Caption();
    Refuse(QStringLiteral("%1 has no text to compare").arg(Describe(c)));
}

// The comparison is exact, on the raw texts; OneLine only shapes the message. All three texts go
// in through one arg call, so a %1 inside a shown text is not taken for a place to fill.
void Expect(const QString& what, const QString& actual, const QString& expected) {
    if (actual != expected)
        Refuse(QStringLiteral("%1 is \"%2\", expected \"%3\"").arg(what, OneLine(actual), OneLine(expected)));
}

long ParseLong(const QString& text) {
    // Reads &HFF as FF in base 16, which is 255. A text that is no number, or one too large, gives
    // 0.
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        return text.mid(2).toLong(nullptr, 16);
    return text.toLong();
}

// Must agree with WaitOver: a command added only here would wait for its form to be shown and
// nothing more.
bool IsWait(const QString& command) {
    return command == QLatin1String("wait") || command == QLatin1String("waitgone") ||
           command == QLatin1String("waitcaption") || command == QLatin1String("waittext") ||
           command == QLatin1String("waitmsgbox");
}

// Whether what a wait step waits for has come.
bool WaitOver(const Step& step, const QString& lastMessage) {
    // Handled first because it names no form. It looks at the latest message, so a box shown
    // before the wait began satisfies it too.
    if (step.command == QLatin1String("waitmsgbox"))
        return lastMessage == step.text;
    Form* form = forms::FindForm(step.args[0]);
    // Comes before the test below, since a form that is not loaded or not shown is just what this
    // waits for.
    if (step.command == QLatin1String("waitgone"))
        return !Shown(form);
    if (!Shown(form))
        return false;
    if (step.command == QLatin1String("waitcaption"))
        return form->Caption() == step.text;
    if (step.command == QLatin1String("waittext")) {
        try {
            return TextOf(FindControl(*form, step.args[1])) == step.text;
        } catch (const StepFailure&) {
            // The control may not be there yet, so the wait goes on. A mistyped name therefore
            // ends in the time-out, not in an immediate refusal.
            return false;
        }
    }
    return true;
}

} // namespace

// The services keep a reference to log_ and a callback holding this, so the runner must not be
// moved or destroyed while they are in use.
StepRunner::StepRunner(std::vector<Step> steps, const QString& outFolder)
    : steps_(std::move(steps)), out_(outFolder), services_(log_, [this](const QString& why) { Fail(why); }) {}

// No step runs in here; the first one waits for the event loop. On false nothing has been
// installed or scheduled.
bool StepRunner::Start() {
    QDir().mkpath(out_);
    if (!log_.Open(QDir(out_).filePath(QStringLiteral("automation.log"))))
        return false;
    services_.Install();
    log_.Write(QStringLiteral("start platform=%1").arg(QGuiApplication::platformName()));
    schedule(kPaceMs);
    return true;
}

// The ticks form a single chain: a path through tick that goes on arms one timer. A second call on
// the same path would start another chain and run steps too early. The runner must outlive a
// pending timer.
void StepRunner::schedule(int milliseconds) {
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, [this] { tick(); });
}

// Does not return, and callers such as quit rely on that. It can also be called by the services in
// the middle of a step, where currentLine_ names the step begun last.
void StepRunner::Fail(const QString& reason) {
    log_.Write(QStringLiteral("FAILED line %1: %2").arg(currentLine_).arg(OneLine(reason)));
    // The whole screen, every window as a person sees them.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(out_).filePath(QStringLiteral("failure.png")), "PNG");
    // _Exit runs no destructors and flushes no streams, so buffered output has to be written out
    // first.
    std::fflush(nullptr);
    std::_Exit(70);
}

void StepRunner::tick() {
    if (finished_)
        return;
    // The idle step is handling events further up the stack and this timer fired in there. Running
    // a step now would put it inside the pause, so the tick comes back later.
    if (pumping_) {
        schedule(kPollMs);
        return;
    }
    // Something may have put the desktop's dialogs back (a logon restores them); a person still answers.
    services_.Install();
    if (next_ >= steps_.size()) {
        finished_ = true;
        log_.Write(QStringLiteral("DONE"));
        return;
    }
    const Step& step = steps_[next_];
    currentLine_ = step.line;
    if (IsWait(step.command)) {
        // Only the first look logs the step and starts the clock. next_ stays put until the
        // condition holds, so later ticks come back to this same step.
        if (!waiting_) {
            log_.Write(QStringLiteral("step %1: %2").arg(step.line).arg(step.source));
            waiting_ = true;
            waitClock_.start();
        }
        if (WaitOver(step, services_.LastMessage())) {
            waiting_ = false;
            ++next_;
            schedule(kPaceMs);
        } else if (waitClock_.elapsed() > kWaitLimitMs) {
            Fail(QStringLiteral("timed out after 60 s waiting: %1").arg(step.source));
        } else {
            schedule(kPollMs);
        }
        return;
    }
    // Moved on before the step runs: a tick nested in a modal window it opens must find the next
    // step, not this one again.
    ++next_;
    log_.Write(QStringLiteral("step %1: %2").arg(step.line).arg(step.source));
    if (step.command == QLatin1String("sleep")) {
        // A negative or unreadable time counts as 0.
        schedule(std::max(0, step.args[0].toInt()));
        return;
    }
    if (step.command == QLatin1String("quit")) {
        // next_ is already past this step, so the test is true when no step follows.
        quit(next_ >= steps_.size());
        return;
    }
    // The next step's timer is set first: if this one opens a modal window, the next runs inside it.
    schedule(kPaceMs);
    try {
        execute(step);
    } catch (const StepFailure& f) {
        currentLine_ = step.line;
        Fail(f.reason);
    } catch (const std::exception& e) {
        currentLine_ = step.line;
        Fail(QStringLiteral("error: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Reads its arguments by position without counting them, so a step must arrive with those its
// command needs. Refusals leave as StepFailure and are handled in tick.
void StepRunner::execute(const Step& step) {
    const QString& cmd = step.command;
    const QStringList& a = step.args;
    if (cmd == QLatin1String("menu")) {
        ChooseMenu(ShownForm(a[0]), a[1]);
    } else if (cmd == QLatin1String("click")) {
        Control& c = FindControl(ShownForm(a[0]), a[1]);
        QWidget* w = UsableWidget(c);
        const QPoint at = ClickPoint(w);
        RequireInView(w, at, Describe(c));
        Activate(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    } else if (cmd == QLatin1String("type")) {
        Control& c = FindControl(ShownForm(a[0]), a[1]);
        TypeInto(Focus(UsableWidget(c)), step.text);
    } else if (cmd == QLatin1String("keys")) {
        Form& form = ShownForm(a[0]);
        // Stays null while a popup is open. Should a key close the popup, the remaining keys then
        // go to the widget with the focus.
        QWidget* target = nullptr;
        if (QApplication::activePopupWidget()) {
            // A list dropped down keeps the keyboard: the keys go to it, and the focus stays where it is.
        } else if (a[1] == QLatin1String("-")) {
            // A dash in place of a control means the form itself, with whatever has the focus in
            // it.
            RequireNotBlocked(form.frameWidget(), form.Name());
            Activate(form.frameWidget());
            target = QApplication::focusWidget();
            // The focus may be missing or in another window; the keys then go to the form's own
            // window, so they do not land elsewhere.
            if (!target || target->window() != form.frameWidget()->window())
                target = form.window();
        } else {
            target = Focus(UsableWidget(FindControl(form, a[1])));
        }
        if (!SendKeysAsTyped(step.text, target))
            Refuse(QStringLiteral("cannot read the keys %1").arg(step.text));
    } else if (cmd == QLatin1String("select")) {
        Select(FindControl(ShownForm(a[0]), a[1]), step.text, 1);
    } else if (cmd == QLatin1String("selectnth")) {
        Select(FindControl(ShownForm(a[0]), a[1]), step.text, a[2].toInt());
    } else if (cmd == QLatin1String("gridclick")) {
        forms::FlexGrid& grid = FindGrid(ShownForm(a[0]), a[1]);
        // The words right and double are looked for anywhere among the arguments, so their order
        // is free and both may be given.
        const bool right = a.contains(QLatin1String("right"));
        ClickCell(grid, a[2].toInt(), a[3].toInt(), right ? Qt::RightButton : Qt::LeftButton,
                  a.contains(QLatin1String("double")));
    } else if (cmd == QLatin1String("gridtype")) {
        Form& form = ShownForm(a[0]);
        forms::FlexGrid& grid = FindGrid(form, a[1]);
        ClickCell(grid, a[2].toInt(), a[3].toInt(), Qt::LeftButton, false);
        // Read after the click, which may have moved the focus, for example to an editor in the
        // cell.
        QWidget* focus = QApplication::focusWidget();
        TypeInto(focus ? focus : grid.widget(), step.text);
    } else if (cmd == QLatin1String("answer msgbox")) {
        services_.QueueMsgBox(AnswerCode(a[0]));
    } else if (cmd == QLatin1String("answer file")) {
        // The word cancel is reserved here, so a file of just that name cannot be given as the
        // answer.
        if (step.text == QLatin1String("cancel"))
            services_.QueueFileCancel();
        else
            services_.QueueFile(step.text);
    } else if (cmd == QLatin1String("answer color")) {
        services_.QueueColor(ParseLong(a[0]));
    } else if (cmd == QLatin1String("answer popup")) {
        services_.QueuePopup(a[0]);
    } else if (cmd == QLatin1String("expect msgbox")) {
        if (services_.LastMessage().isNull())
            Refuse(QStringLiteral("no message box was shown"));
        Expect(QStringLiteral("the last message box"), services_.LastMessage(), step.text);
    } else if (cmd == QLatin1String("expect text")) {
        Control& c = FindControl(ShownForm(a[0]), a[1]);
        Expect(Describe(c), TextOf(c), step.text);
    } else if (cmd == QLatin1String("expect cell")) {
        forms::FlexGrid& grid = FindGrid(ShownForm(a[0]), a[1]);
        // Only the range is checked: unlike a click, the comparison does not need the cell to be
        // in view.
        const int row = a[2].toInt(), col = a[3].toInt();
        if (row < 0 || row >= grid.Rows() || col < 0 || col >= grid.Cols())
            Refuse(QStringLiteral("%1 has no cell %2, %3").arg(Describe(grid)).arg(row).arg(col));
        Expect(QStringLiteral("cell %1, %2 of %3").arg(row).arg(col).arg(Describe(grid)),
               grid.TextMatrix(row, col), step.text);
    } else if (cmd == QLatin1String("expect focus")) {
        Form& form = ShownForm(a[0]);
        Control& c = FindControl(form, a[1]);
        if (!c.widget() || !Inside(QApplication::focusWidget(), c.widget()))
            Refuse(QStringLiteral("the keyboard is in %1, expected %2").arg(KeyboardIn(form), Describe(c)));
    } else if (cmd == QLatin1String("expect caption")) {
        Form& form = ShownForm(a[0]);
        Expect(QStringLiteral("the caption of %1").arg(form.Name()), form.Caption(), step.text);
    } else if (cmd == QLatin1String("expect highlighted")) {
        Control& c = FindControl(ShownForm(a[0]), a[1]);
        auto* combo = qobject_cast<QComboBox*>(c.widget());
        if (!combo)
            Refuse(QStringLiteral("%1 is no combo box").arg(Describe(c)));
        // The list must also be the front popup, since the check reads the screen and another
        // popup could cover it.
        if (!combo->view()->isVisible() || QApplication::activePopupWidget() != combo->view()->window())
            Refuse(QStringLiteral("the list of %1 is not open").arg(Describe(c)));
        Expect(QStringLiteral("the entry the open list of %1 shows highlighted").arg(Describe(c)),
               DrawnHighlighted(*combo), step.text);
    } else if (cmd == QLatin1String("screenshot")) {
        screenshot(a[0]);
    } else if (cmd == QLatin1String("shot")) {
        Form& form = ShownForm(a[0]);
        if (!forms::SaveScreenshot(form, QDir(out_).filePath(a[1] + QStringLiteral(".png"))))
            Refuse(QStringLiteral("cannot write the picture %1").arg(a[1]));
    } else if (cmd == QLatin1String("resize")) {
        Form& form = ShownForm(a[0]);
        RequireNotBlocked(form.frameWidget(), form.Name());
        // Dragging the frame: the whole window, or the child window inside the main one.
        form.frameWidget()->resize(a[1].toInt(), a[2].toInt());
    } else if (cmd == QLatin1String("idle")) {
        // The timer for the next step is already running and may fire in this loop; the flag makes
        // that tick put itself off.
        pumping_ = true;
        // Handling one event may post others, so a later round picks up what an earlier one left.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        pumping_ = false;
    } else {
        Refuse(QStringLiteral("unknown command %1").arg(cmd));
    }
}

void StepRunner::screenshot(const QString& name) {
    const QString path = QDir(out_).filePath(name + QStringLiteral(".png"));
    // The modal window a person is looking at, else the main window, else the window in front.
    QWidget* modal = QApplication::activeModalWidget();
    Form* form = nullptr;
    for (Form* f : forms::LoadedForms()) {
        // A modal window that belongs to no form, such as a plain dialog, matches nothing here and
        // is grabbed directly further down.
        if (modal ? f->frameWidget() == modal : false)
            form = f;
    }
    if (!form && !modal) {
        Form* mdi = forms::LoadedMDIForm();
        if (Shown(mdi))
            form = mdi;
    }
    if (!form && !modal) {
        for (Form* f : forms::LoadedForms()) {
            // There is no break, so the last shown form in the list is taken, where quit takes the
            // first. Child windows inside the main one are passed over.
            if (Shown(f) && f->frameWidget()->isWindow())
                form = f;
        }
    }
    bool saved = false;
    if (form)
        saved = forms::SaveScreenshot(*form, path);
    else if (modal)
        saved = modal->grab().save(path, "PNG");
    // Having no window to picture also counts as not saved. A picture named failure may be missing
    // without ending the run.
    if (!saved && name != QLatin1String("failure"))
        Refuse(QStringLiteral("cannot write the picture %1").arg(name));
}

void StepRunner::quit(bool last) {
    Form* main = forms::LoadedMDIForm();
    // Without a shown main form, the first shown form with a window of its own is closed instead.
    if (!Shown(main)) {
        for (Form* f : forms::LoadedForms()) {
            if (Shown(f) && f->frameWidget()->isWindow()) {
                main = f;
                break;
            }
        }
    }
    if (!main)
        Fail(QStringLiteral("no window to close"));
    // Copied, because the close may destroy the form; afterwards it is looked up again by name.
    const QString name = main->Name();
    try {
        RequireNotBlocked(main->frameWidget(), name);
    } catch (const StepFailure& f) {
        // tick calls quit outside its try block, so the refusal has to be caught here.
        Fail(f.reason);
    }
    // The program may end inside the close: the script is done once the window is asked to close.
    if (last) {
        finished_ = true;
        log_.Write(QStringLiteral("DONE"));
    }
    main->frameWidget()->window()->close();
    // A form still shown has turned the close down, for example from its own close handler.
    if (Shown(forms::FindForm(name))) {
        finished_ = true;
        Fail(QStringLiteral("the window %1 did not close").arg(name));
    }
    // Armed only after the close, unlike for other steps, so no step runs inside it. A question
    // asked while closing must be answered from the queue filled earlier.
    if (!last)
        schedule(kPaceMs);
}

} // namespace veltro::automation
