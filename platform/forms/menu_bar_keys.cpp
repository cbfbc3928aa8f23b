#include "platform/forms/menu_bar_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace veltro::forms {

namespace {

const char* const kName = "menuBarKeys";

bool ShowsAMenu(const QMenuBar& bar) {
    if (!bar.isVisible())
        return false;
    const auto actions = bar.actions();
    return std::any_of(actions.begin(), actions.end(), [](const QAction* a) { return a->isVisible(); });
}

bool InAMenu(const QWidget* widget) {
    return widget != nullptr && qobject_cast<const QMenu*>(widget->window()) != nullptr;
}

// Qt moves through a menu bar by keyboard where the style says that the platform does so: here while the bar
// shows a menu. The menu the keyboard is on is drawn as an open one is; the style marks it only while open.
class MenuBarKeysStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) {
            const auto* bar = qobject_cast<const QMenuBar*>(widget);
            return bar != nullptr && ShowsAMenu(*bar);
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item != nullptr && (item->state & State_Selected) &&
            widget != nullptr && widget->hasFocus()) {
            QStyleOptionMenuItem current(*item);
            current.state |= State_Sunken;
            QProxyStyle::drawControl(element, &current, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// One menu bar's way in by F10, and its way out by a click elsewhere or another window, to the control the
// keyboard came from.
class MenuBarKeys final : public QObject {
public:
    explicit MenuBarKeys(QMenuBar& bar) : QObject(&bar), bar_(bar) {
        setObjectName(QString::fromLatin1(kName));
        connect(qApp, &QApplication::focusChanged, this, &MenuBarKeys::focusChanged);
    }

    // F10 takes the way of Alt pressed and released alone, into the bar, or out when the keyboard is there:
    // the bar answers Alt in its filter of the window's events.
    void toggle() {
        if (!ShowsAMenu(bar_))
            return;
        // An Alt key event reads with Alt among its modifiers when pressed, and without when released.
        QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QObject& filter = bar_;
        filter.eventFilter(bar_.window(), &press);
        filter.eventFilter(bar_.window(), &release);
    }

protected:
    // Installed on the application while the bar has the keyboard: a press anywhere but on the bar and its
    // menus leaves it first, and then goes where it was aimed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget != &bar_ && !bar_.isAncestorOf(widget) && !InAMenu(widget))
                giveBack();
        }
        return false;
    }

private:
    void focusChanged(QWidget* old, QWidget* now) {
        if (now == &bar_) {
            // A menu closing hands the keyboard back to the bar; the control it came from stays.
            if (!InAMenu(old))
                from_ = old;
            qApp->removeEventFilter(this);
            qApp->installEventFilter(this);
        } else if (old == &bar_ && !InAMenu(now)) {
            qApp->removeEventFilter(this);
            // The bar has left its keyboard mode; when another window took the keyboard, this one gives it
            // back to the control when it is active again, never to the bar.
            if (from_ && (now == nullptr || now->window() != bar_.window()))
                from_->setFocus(Qt::MenuBarFocusReason);
            from_ = nullptr;
        }
    }

    void giveBack() {
        if (from_)
            from_->setFocus(Qt::MenuBarFocusReason);
        else
            bar_.clearFocus();
    }

    QMenuBar& bar_;
    QPointer<QWidget> from_;
};

} // namespace

void AddMenuBarKeys(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    if (bar->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* style = new MenuBarKeysStyle;
    style->setParent(bar); // the widget does not own its style
    bar->setStyle(style);
    auto* keys = new MenuBarKeys(*bar);
    auto* f10 = new QAction(keys);
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    f10->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(f10, &QAction::triggered, keys, &MenuBarKeys::toggle);
    window.addAction(f10);
}

} // namespace veltro::forms
