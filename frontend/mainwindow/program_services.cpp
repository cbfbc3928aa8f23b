/*
 * Passes message boxes on to the forms layer, and gives an unattended run immediate answers to
 * message boxes and file dialogs.
 */
#include "frontend/mainwindow/program_services.h"

#include <cstdio>

namespace veltro {

MsgBoxResult FormsDialogs::MsgBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                                  const QString& title) {
    // The forms layer takes button set and icon as one sum, and its answer is cast straight back,
    // so the enums must carry its numbers.
    return static_cast<MsgBoxResult>(
        forms::MsgBox(text, static_cast<int>(buttons) + static_cast<int>(icon), title));
}

// Expects the button set alone: with an icon's number added, the answer falls to OK.
int FirstButton(int buttons) {
    switch (buttons) {
    case forms::vbOKCancel:
        return forms::vbOK;
    case forms::vbAbortRetryIgnore:
        return forms::vbAbort;
    case forms::vbYesNoCancel:
    case forms::vbYesNo:
        return forms::vbYes;
    case forms::vbRetryCancel:
        return forms::vbRetry;
    default:
        return forms::vbOK;
    }
}

int UnattendedServices::Show(const QString& text, int buttons, int, const QString&) {
    std::fprintf(stderr, "Veltro: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    return FirstButton(buttons);
}

forms::FileDialogAnswer UnattendedServices::Show(const forms::FileDialogRequest&) {
    return forms::FileDialogAnswer{};
}

} // namespace veltro
