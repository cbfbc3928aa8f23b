#pragma once

#include "platform/forms/form.h"

class QMdiArea;

namespace veltro::forms {

// The MDI parent: its MDI children (forms with MDIChild set, loaded while it is) live in its area. The menu
// bar shows the active child's top menus when that child has any, else the parent's own. Controls placed on
// the parent go on a strip above the area (its toolbar), as tall as setToolbarHeight makes it.
class MDIForm : public Form {
public:
    explicit MDIForm(const QString& name);
    ~MDIForm() override;

    QMdiArea* area() const { return area_; }
    void setToolbarHeight(double twips);
    // The MDI child shown as active, or nullptr.
    Form* ActiveForm() const;
    // Puts the right menus on the menu bar; the layer calls it whenever the active child may have changed.
    void refreshMenus();

    virtual void MDIForm_Load() {}
    virtual void MDIForm_Activate() {}
    virtual void MDIForm_Resize() {}
    virtual void MDIForm_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}
    virtual void MDIForm_Unload(int& /*Cancel*/) {}

    void Form_Load() final { MDIForm_Load(); }
    void Form_Activate() final { MDIForm_Activate(); }
    void Form_Resize() final { MDIForm_Resize(); }
    void Form_QueryUnload(int& Cancel, int UnloadMode) final { MDIForm_QueryUnload(Cancel, UnloadMode); }
    void Form_Unload(int& Cancel) final { MDIForm_Unload(Cancel); }

protected:
    void attachToScreen() override;

private:
    QMdiArea* area_;
    QWidget* strip_;
};

} // namespace veltro::forms
