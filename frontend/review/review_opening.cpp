/*
 * Opens the review window in place of the other loaded forms, and sends modal dialogs through one
 * process-wide hook, a function-local static that is built on first use.
 */
#include "frontend/review/review_opening.h"

#include "frontend/review/report.h"

namespace veltro {

namespace {

std::function<void(forms::Form&)>& Hook() {
    static std::function<void(forms::Form&)> hook;
    return hook;
}

} // namespace

void ShowReviewModal(forms::Form& form) {
    // A hook gets the form whether or not it is loaded; the modal Show runs for a loaded form
    // alone.
    if (Hook()) {
        Hook()(form);
    } else if (form.IsLoaded()) {
        form.Show(forms::vbModal);
    }
}

void SetReviewModalHook(std::function<void(forms::Form&)> hook) {
    Hook() = std::move(hook);
}

Report* ShowReviewWindow() {
    forms::MDIForm* main = forms::LoadedMDIForm();
    for (forms::Form* form : forms::LoadedForms()) {
        if (static_cast<forms::Form*>(main) != form) {
            form->Unload();
        }
    }
    Report& report = forms::forms::get<Report>();
    if (!report.IsLoaded()) {
        return nullptr;
    }
    report.Show();
    return &report;
}

} // namespace veltro
