#pragma once

#include <cstdint>

// The export entries of the review window's Data menu and the main window's "Merged File...": each
// decides from the review's configuration which export dialog to show, and shows it modally.
namespace veltro::exports {

enum class ExportDialog { None, Delimited, FixedWidth, DeduplicationFile, DeduplicationDatabase, Tabard };

// The dialog an export entry opens for File 1 of data-source type `datatype` (the fixed-width entry when
// `fixedWidthEntry`).
ExportDialog ExportChoice(std::int32_t datatype, bool deduplicating, bool fixedWidthEntry);

// "Export Delimited File ... " and "Export Fixed Width File...". For a deduplication of a data file the
// Set IDs are computed again and the rows in view redrawn first, every time.
void ExportDelimitedEntry();
void ExportFixedWidthEntry();
// "Export All Non-matches of File 2...": always its dialog.
void ExportNonMatchesEntry();
// "Copy to Excel": leaves everything as it is.
void CopyToExcelEntry();
// The main window's "Merged File...": the delimited export dialog.
void ShowMergedFileExport();

} // namespace veltro::exports
