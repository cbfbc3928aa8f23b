#include "platform/forms/menu.h"

#include "platform/forms/form.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <algorithm>

namespace veltro::forms {

Menu::Menu(Form& form, const QString& name) : Control(form, name, nullptr) {
    init();
    form.topMenus_.push_back(this);
}

Menu::Menu(Menu& parent, const QString& name) : Control(parent.form(), name, nullptr), parent_(&parent) {
    init();
    parent.ensureMenu()->addAction(action_.get());
}

Menu::~Menu() {
    auto& tops = form().topMenus_;
    tops.erase(std::remove(tops.begin(), tops.end(), this), tops.end());
    // Taken out of every menu and menu bar when deleted.
    action_.reset();
    menu_.reset();
}

void Menu::init() {
    action_ = std::make_unique<QAction>();
    action_->setObjectName(Name());
    action_->setText(Name());
    QObject::connect(action_.get(), &QAction::triggered, action_.get(), [this](bool checked) {
        // Choosing an entry leaves its check mark as it was; the handler decides.
        if (action_->isCheckable())
            action_->setChecked(!checked);
        if (!menu_)
            raise(Click);
    });
}

QMenu* Menu::ensureMenu() {
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        menu_->setObjectName(Name());
        menu_->setTitle(action_->text());
        QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { raise(Click); });
        action_->setMenu(menu_.get());
    }
    return menu_.get();
}

QString Menu::Caption() const {
    return action_->isSeparator() ? QStringLiteral("-") : action_->text();
}

void Menu::setCaption(const QString& caption) {
    const bool separator = caption == QLatin1String("-");
    action_->setSeparator(separator);
    // A separator with a text is drawn with that text beside its line.
    action_->setText(separator ? QString() : caption);
    if (menu_)
        menu_->setTitle(caption);
}

QKeySequence Menu::Shortcut() const {
    return action_->shortcut();
}
void Menu::setShortcut(const QKeySequence& shortcut) {
    action_->setShortcut(shortcut);
    // The key works while the form's menus are the ones shown, also for an entry of a hidden (pop-up) menu:
    // the action sits on the form's window for that. An MDI child's keys rest while the parent's bar shows
    // other menus, and the parent's while a child's menus stand in for its own (MDIForm::refreshMenus).
    action_->setShortcutContext(Qt::WindowShortcut);
    if (QWidget* w = form().window()) {
        if (form().menuShortcutsLive_ && !shortcut.isEmpty())
            w->addAction(action_.get());
        else
            w->removeAction(action_.get());
    }
}

bool Menu::Checked() const {
    return action_->isChecked();
}
void Menu::setChecked(bool checked) {
    // Only a marked entry is checkable: the style draws an empty box beside a checkable entry without a mark,
    // where an entry that never had one shows nothing.
    if (checked)
        action_->setCheckable(true);
    action_->setChecked(checked);
    if (!checked)
        action_->setCheckable(false);
}

bool Menu::Enabled() const {
    return action_->isEnabled();
}
void Menu::setEnabled(bool enabled) {
    action_->setEnabled(enabled);
}
bool Menu::Visible() const {
    return action_->isVisible();
}
void Menu::setVisible(bool visible) {
    action_->setVisible(visible);
}

} // namespace veltro::forms
