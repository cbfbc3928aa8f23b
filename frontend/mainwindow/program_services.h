#pragma once

#include "frontend/core/dialogs.h"
#include "platform/forms/services.h"

namespace veltro {

// The front end's message seam (frontend/core) forwarding to the forms layer's message box, so that one
// service, or one test fake, sees every box of the program.
class FormsDialogs final : public Dialogs {
public:
    MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                        const QString& title) override;
};

// The services of a process started with a command line, which nobody watches: every message box goes to
// standard error as "Veltro: <text>" and is answered with its first button; every file dialog answers
// cancelled.
class UnattendedServices final : public forms::MessageBoxService, public forms::FileDialogService {
public:
    int Show(const QString& text, int buttons, int icon, const QString& title) override;
    forms::FileDialogAnswer Show(const forms::FileDialogRequest& request) override;
};

// The first button of a button set (vbOKOnly .. vbRetryCancel).
int FirstButton(int buttons);

} // namespace veltro
