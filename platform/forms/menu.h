#pragma once

#include "platform/forms/control.h"

#include <QKeySequence>

#include <memory>

class QAction;
class QMenu;

namespace veltro::forms {

// A menu item. A top menu sits on its form's menu bar (an MDI child's top menus replace the parent's while
// the child is active); an item with entries of its own opens a submenu. A caption of "-" makes a separator.
// Click fires when an entry is chosen, and when a menu that has entries opens.
class Menu : public Control {
public:
    Menu(Form& form, const QString& name);
    Menu(Menu& parent, const QString& name);
    ~Menu() override;

    bool hasGeometry() const override { return false; }
    bool hasFont() const override { return false; }
    QString Caption() const;
    void setCaption(const QString& caption);
    QKeySequence Shortcut() const;
    void setShortcut(const QKeySequence& shortcut);
    bool Checked() const;
    void setChecked(bool checked);
    bool Enabled() const override;
    void setEnabled(bool enabled) override;
    bool Visible() const override;
    void setVisible(bool visible) override;

    QAction* action() const { return action_.get(); }
    // The submenu, or nullptr while the item has no entries.
    QMenu* menu() const { return menu_.get(); }
    Event<> Click;

private:
    void init();
    QMenu* ensureMenu();

    std::unique_ptr<QAction> action_;
    std::unique_ptr<QMenu> menu_;
    Menu* parent_ = nullptr;
};

} // namespace veltro::forms
