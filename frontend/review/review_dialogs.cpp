#include "frontend/review/review_dialogs.h"

#include "frontend/core/globals.h"
#include "frontend/review/compare_views.h"
#include "frontend/review/dataform.h"
#include "frontend/review/dlg_find.h"
#include "frontend/review/frm_sum.h"
#include "frontend/review/mark_records.h"
#include "frontend/review/review_state.h"
#include "platform/text/vb_values.h"

namespace veltro {

// These dialogs read and change the pairs: none opens while no review is loaded (an opening that failed
// leaves none, and nothing of the review before it).

void ShowAssignMatchStatus() {
    if (TheReview().reviewLoaded) {
        forms::forms::get<MarkRecords>().Show(forms::vbModal);
    }
}

void ShowFind() {
    if (TheReview().reviewLoaded) {
        forms::forms::get<DlgFind>().Show(forms::vbModal);
    }
}

void ShowSummary() {
    if (TheReview().reviewLoaded) {
        forms::forms::get<frmSum>().Show();
    }
}

void ShowPairView() {
    if (TheReview().reviewLoaded) {
        forms::forms::get<dataform>().Show(forms::vbModal);
    }
}

bool AskForDoubleReview() {
    forms::forms::get<compareViews>().Show(forms::vbModal);
    return gCompareCancelled != vb::kTrue;
}

} // namespace veltro
