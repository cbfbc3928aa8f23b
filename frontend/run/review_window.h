#pragma once

#include "platform/forms/forms.h"

namespace veltro {

// How the run reaches the manual review window ("Report"): a function returning its one instance, loading
// it (forms::get). The program installs it when it has that window; a test installs a form of its own.
using ReviewWindowGetter = forms::Form& (*)();
void SetReviewWindowGetter(ReviewWindowGetter getter);

// Shows the review window modeless; its load opens gReviewFile as gReviewOpenMode says. Without a getter
// nothing happens.
void ShowManualReview();

} // namespace veltro
