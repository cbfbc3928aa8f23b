/*
 * Builds the parent window as a strip stacked over a QMdiArea and keeps the menu bar in step with
 * the active child. When the area reports another active subwindow, the menus are refreshed first
 * and then the form whose frame is that subwindow is activated. ActiveForm finds a child by
 * comparing frames in LoadedForms, and refreshMenus uses its answer to choose whose top menus go
 * on the bar and whose shortcuts are live.
 */
#include "platform/forms/mdi_form.h"

#include "platform/forms/form_window.h"
#include "platform/forms/menu.h"
#include "platform/forms/units.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QVBoxLayout>

namespace veltro::forms {

MDIForm::MDIForm(const QString& name) : Form(name) {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip_ = new FormClient(*this, central);
    strip_->setFixedHeight(0);
    area_ = new QMdiArea(central);
    area_->setBackground(QBrush(ColorFromLong(0x8000000CL)));
    // A child window larger than the area is scrolled to, never cut off.
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(strip_);
    layout->addWidget(area_, 1);
    setCentralWidget(central);
    client_ = strip_;
    // The subwindow is null when none is active: the menus are still refreshed then, but no form
    // is activated.
    QObject::connect(area_, &QMdiArea::subWindowActivated, area_, [this](QMdiSubWindow* sub) {
        refreshMenus();
        for (Form* f : LoadedForms()) {
            if (sub && f->frameWidget() == sub)
                f->activate();
        }
    });
}

MDIForm::~MDIForm() = default;

void MDIForm::attachToScreen() {
    FormsAccess::setMdi(this);
    Form::attachToScreen();
    refreshMenus();
}

void MDIForm::setToolbarHeight(double twips) {
    strip_->setFixedHeight(TwipsToPixelsY(twips));
}

Form* MDIForm::ActiveForm() const {
    QMdiSubWindow* sub = area_->currentSubWindow();
    // A hidden subwindow can still be the current one; counting it as none brings the parent's own
    // menus back.
    if (!sub || sub->isHidden())
        return nullptr;
    for (Form* f : LoadedForms()) {
        if (f != this && f->frameWidget() == sub)
            return f;
    }
    return nullptr;
}

void MDIForm::refreshMenus() {
    Form* child = ActiveForm();
    const bool childMenus = child && !child->TopMenus().empty();
    const auto& menus = childMenus ? child->TopMenus() : TopMenus();
    QMenuBar* bar = window()->menuBar();
    // This only takes the entries off the bar: each Menu owns its QAction, so the same entries can
    // be put back later.
    for (QAction* a : bar->actions())
        bar->removeAction(a);
    for (Menu* m : menus)
        bar->addAction(m->action());
    bar->setVisible(!menus.empty());
    // Only the menus on the bar answer their keys: two live entries with one key would both stay silent.
    for (Form* f : LoadedForms()) {
        if (f != this && f->subWindow_ && !f->TopMenus().empty())
            f->setMenuShortcutsLive(f == child);
    }
    setMenuShortcutsLive(!childMenus);
}

} // namespace veltro::forms
