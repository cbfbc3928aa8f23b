#pragma once

#include "platform/forms/forms.h"

#include <QString>

#include <functional>

// How the program reaches the review window and how the review's windows show their modal dialogs.
namespace veltro {

class Report;

// Shows `form` modally, through the hook a test installed, else with a modal Show.
void ShowReviewModal(forms::Form& form);
// A test's stand-in for the modal show: it drives the dialog (presses its buttons) instead of waiting for a
// user; an empty function puts the modal Show back.
void SetReviewModalHook(std::function<void(forms::Form&)> hook);

// The review window as opened by the progress dialog's "Conduct Manual Review Now" and the main window's
// view commands: the opener sets gReviewOpenMode and gReviewFile first. Every window but the main window is
// unloaded, then `Report` loads (reading everything itself) and shows as a child of the main window.
// Returns the window, or nullptr when its load closed it again (cancelled, empty report).
Report* ShowReviewWindow();

} // namespace veltro
