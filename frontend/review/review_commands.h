#pragma once

#include "platform/forms/forms.h"

#include <array>

// The review commands of the main window's Manual Review and Data menus and its review buttons. The review
// window's own menu bar calls the same functions, so a command behaves alike from both windows.
namespace veltro {

// What the commands use of the main window ("frmVeltro"), which implements it.
class ReviewCommandHost {
public:
    // The file dialog of the view commands (`CommonDialogView`).
    virtual forms::CommonDialog& ViewDialog() = 0;
    // view1 .. view4, item n at index n - 1.
    virtual std::array<forms::Menu*, 4> RecentViewItems() = 0;
    virtual forms::Menu& SaveViewItem() = 0;    // viewSave
    virtual forms::Menu& SaveViewAsItem() = 0;  // viewSaveas
    virtual forms::Menu& DisplayAllItem() = 0;  // mnuDisplayAll
    virtual forms::Menu& DisplayOnlyItem() = 0; // mnuDisplayOnly
    // Rebuilds view1 .. view4 from the view history.
    virtual void RefreshRecentViews() = 0;
    // Help > Contents... (the user's guide) and Tools > Options... (the options dialog, modal).
    virtual void mnuContents_Click() = 0;
    virtual void menuOptions_Click() = 0;

protected:
    ~ReviewCommandHost() = default;
};

// How the commands show the review window: a function that loads "Report" (reading the open mode and files
// from the globals) and shows it as a child of the main window. A program built without the review window
// installs none; a test installs its own.
using ReviewWindowShower = void (*)();
void SetReviewWindowShower(ReviewWindowShower shower);
// Shows the review window through the installed shower; without one nothing happens.
void ShowReview();

// The merged-file export the Merged File command shows; the export module lies above this one, so the
// program installs it. Without one the command does nothing.
void SetMergedExportCommand(void (*command)());

// The export entries at the end of the review window's Data menu, installed by the program for the same
// reason; an entry without a command does nothing.
struct ReviewExportCommands {
    void (*copyToExcel)() = nullptr;      // mnuChildExportExcel
    void (*exportDelimited)() = nullptr;  // subexport
    void (*exportFixedWidth)() = nullptr; // subFWexport
    void (*exportNonMatches)() = nullptr; // nonexport
};
void SetReviewExportCommands(const ReviewExportCommands& commands);
const ReviewExportCommands& InstalledReviewExportCommands();

namespace review_commands {

// Unloads every loaded window but "frmVeltro", in load order. False, after saying so, when a configuration
// window stays open (it does while its run is in progress): the review must not open, for it would read its
// configuration into the settings object that window shows and saves.
bool CloseOtherWindows();

// Manual Review menu. A cancelled file dialog, or a chosen file that cannot be read, ends a command quietly
// and closes nothing. The saves, the exports and the Data menu's commands (but the class table) do nothing
// while no review is loaded.
void viewNew_Click();
void viewOpen_Click();
void viewCompare_Click();
void viewRestore_Click();
void viewSave_Click();
void viewSaveas_Click();
// The review window's Save View (and the toolbar's Save while it is open): a review opened from a view file
// is written to that file and the working view; otherwise the save dialog asks for a file.
void subSaveView_Click();
void viewclose_Click();
// A recent view item, n 1 to 4.
void view_Click(int n);
// Export > Excel: the pair grid's copy to a spreadsheet does nothing on this system.
void exportExcel_Click();
// Export > Merged File.
void menuMerge_Click();

// Help > Contents... and Tools > Options... of the main window; nothing without one.
void mnuContents_Click();
void menuOptions_Click();

// Data menu.
void mnuDisplayAll_Click();
void mnuDisplayOnly_Click();
void viewSum_Click();
void mnuColReorder_Click();
void mnuFind_Click();
// The hidden sort item: it has no dialog and shows nothing.
void mnuSort_Click();
void mnusel_Click();
void menuClass_Click();

// The review buttons of the toolbar, index 0 .. 8; any other index does nothing.
void ViewCMD_Click(int index);

// Saves the review under a name the user chooses, then to the working view.
void SaveSubview();

} // namespace review_commands
} // namespace veltro
