#include "frontend/review/review_dialogs.h"

#include "frontend/core/globals.h"
#include "frontend/review/compare_views.h"
#include "frontend/review/dataform.h"
#include "frontend/review/dlg_find.h"
#include "frontend/review/frm_sum.h"
#include "frontend/review/mark_records.h"
#include "platform/text/vb_values.h"

namespace veltro {

void ShowAssignMatchStatus() {
    forms::forms::get<MarkRecords>().Show(forms::vbModal);
}

void ShowFind() {
    forms::forms::get<DlgFind>().Show(forms::vbModal);
}

void ShowSummary() {
    forms::forms::get<frmSum>().Show();
}

void ShowPairView() {
    forms::forms::get<dataform>().Show(forms::vbModal);
}

bool AskForDoubleReview() {
    forms::forms::get<compareViews>().Show(forms::vbModal);
    return gCompareCancelled != vb::kTrue;
}

} // namespace veltro
