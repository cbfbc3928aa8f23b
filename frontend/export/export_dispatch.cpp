/*
 * Maps each export command to a dialog and shows it modally. The delimited and fixed-width entries
 * share one path, from the current settings through ExportChoice to Open; the other commands skip
 * that choice.
 */
#include "frontend/export/export_dispatch.h"

#include "frontend/core/match_setting.h"
#include "frontend/export/dupfileexportdlg.h"
#include "frontend/export/export_dialogs.h"
#include "frontend/export/export_dlg.h"
#include "frontend/export/fixexportdlg.h"
#include "frontend/review/review_export.h"
#include "frontend/review/review_state.h"
#include "frontend/writers/set_ids.h"
#include "platform/forms/forms.h"

namespace veltro::exports {

namespace {

void Open(ExportDialog dialog) {
    switch (dialog) {
    case ExportDialog::Delimited:
        forms::forms::get<ExportDlg>().Show(forms::vbModal);
        break;
    case ExportDialog::FixedWidth:
        forms::forms::get<fixexportdlg>().Show(forms::vbModal);
        break;
    // The braces confine review to this case, as C++ forbids jumping past its initialisation to a
    // later label. Both steps precede the modal Show, which returns only once the dialog closes.
    case ExportDialog::DeduplicationFile: {
        ReviewExport review{TheReview()};
        computeset(review);
        review.redrawVisible();
        forms::forms::get<dupfileexportdlg>().Show(forms::vbModal);
        break;
    }
    case ExportDialog::DeduplicationDatabase:
        forms::forms::get<DupexportDlg>().Show(forms::vbModal);
        break;
    case ExportDialog::Tabard:
        forms::forms::get<Tabardexportdlg>().Show(forms::vbModal);
        break;
    case ExportDialog::None:
        break;
    }
}

void ExportEntry(bool fixedWidthEntry) {
    Open(ExportChoice(gMatchSetting->datatype(), gMatchSetting->deduplicating() != 0, fixedWidthEntry));
}

} // namespace

ExportDialog ExportChoice(std::int32_t datatype, bool deduplicating, bool fixedWidthEntry) {
    if (datatype >= 0 && datatype <= 3) {
        // Tested before the entry used, so both entries open the same dialog for a deduplication.
        // Otherwise type 2 from the fixed-width entry gives FixedWidth, and type 4 gives Tabard
        // from either. Type 5 gives None, for which Open does nothing.
        if (deduplicating) {
            return ExportDialog::DeduplicationFile;
        }
        return fixedWidthEntry ? ExportDialog::FixedWidth : ExportDialog::Delimited;
    }
    if (datatype == 4) {
        return deduplicating ? ExportDialog::DeduplicationDatabase : ExportDialog::Tabard;
    }
    return ExportDialog::None;
}

void ExportDelimitedEntry() {
    ExportEntry(false);
}

void ExportFixedWidthEntry() {
    ExportEntry(true);
}

void ExportNonMatchesEntry() {
    forms::forms::get<nonexportdlg>().Show(forms::vbModal);
}

void CopyToExcelEntry() {}

void ShowMergedFileExport() {
    Open(ExportDialog::Delimited);
}

} // namespace veltro::exports
