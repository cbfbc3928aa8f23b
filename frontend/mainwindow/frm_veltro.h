#pragma once

#include "frontend/mainwindow/config_window.h"
#include "frontend/review/review_commands.h"
#include "platform/forms/forms.h"

#include <array>

namespace veltro {

// The main window: the MDI parent in which the configuration windows and the review window open, with the
// File, Manual Review, Data, Tools and Help menus and the toolbar. Closing it ends the program.
class frmVeltro : public forms::MDIForm, public ReviewCommandHost {
public:
    frmVeltro();

    void MDIForm_Load() override;
    void MDIForm_Resize() override;
    void MDIForm_Unload(int& Cancel) override;

    // Commands the review window's menus call too.
    void mnuContents_Click() override;
    void mnuSave_Click();
    void mnuSaveConfigAs_Click();

    void mnuFile_Click();
    void mnuExit_Click();
    void mnuTabard_Click();
    void mnuNaaccr_Click();
    void mnuNaaccr10_Click();
    void mnuDelimitedNAACCR_Click();
    void mnuFW_Click();
    void mnuLink_Click();
    void mnuConfig_Click();
    // A recent configuration item, n 1 to 4.
    void mnuRecent_Click(int n);
    void mnuAbout_Click();
    void menuOptions_Click() override;
    void Command1_Click(int Index);
    // Rebuilds mnu1 .. mnu4 from the configuration history.
    void RefreshRecentConfigs();
    // Rebuilds view1 .. view4 from the view history.
    void RefreshRecentViews() override;

    // What the review commands use of the window.
    forms::CommonDialog& ViewDialog() override { return CommonDialogView; }
    std::array<forms::Menu*, 4> RecentViewItems() override { return recentViews(); }
    forms::Menu& SaveViewItem() override { return viewSave; }
    forms::Menu& SaveViewAsItem() override { return viewSaveas; }
    forms::Menu& DisplayAllItem() override { return mnuDisplayAll; }
    forms::Menu& DisplayOnlyItem() override { return mnuDisplayOnly; }
    // Unloads the open configuration window, if any. False when it stays open (it does while the progress
    // dialog is loaded): a command that would replace the settings object must then stop, or that window
    // would go on showing, and saving, settings that are no longer its own.
    bool CloseConfigWindow();
    // A new linkage without carrying any setting over.
    void OpenNewLinkage();

    // File menu.
    forms::Menu mnuFile{*this, QStringLiteral("mnuFile")};
    forms::Menu mnuDeduplicate{mnuFile, QStringLiteral("mnuDeduplicate")};
    forms::Menu mnuTabard{mnuDeduplicate, QStringLiteral("mnuTabard")};
    forms::Menu mnuNaaccr{mnuDeduplicate, QStringLiteral("mnuNaaccr")};
    forms::Menu mnuNaaccr10{mnuDeduplicate, QStringLiteral("mnuNaaccr10")};
    forms::Menu mnuDelimitedNAACCR{mnuDeduplicate, QStringLiteral("mnuDelimitedNAACCR")};
    forms::Menu mnuFW{mnuDeduplicate, QStringLiteral("mnuFW")};
    forms::Menu mnuLink{mnuFile, QStringLiteral("mnuLink")};
    forms::Menu mnuSep1{mnuFile, QStringLiteral("mnuSep1")};
    forms::Menu mnuConfig{mnuFile, QStringLiteral("mnuConfig")};
    forms::Menu mnuSave{mnuFile, QStringLiteral("mnuSave")};
    forms::Menu mnuSaveConfigAs{mnuFile, QStringLiteral("mnuSaveConfigAs")};
    forms::Menu mnuSpe2{mnuFile, QStringLiteral("mnuSpe2")};
    forms::Menu mnu1{mnuFile, QStringLiteral("mnu1")};
    forms::Menu mnu2{mnuFile, QStringLiteral("mnu2")};
    forms::Menu mnu3{mnuFile, QStringLiteral("mnu3")};
    forms::Menu mnu4{mnuFile, QStringLiteral("mnu4")};
    forms::Menu mnusep3{mnuFile, QStringLiteral("mnusep3")};
    forms::Menu mnuExit{mnuFile, QStringLiteral("mnuExit")};
    // Manual Review menu.
    forms::Menu menuView{*this, QStringLiteral("menuView")};
    forms::Menu viewNew{menuView, QStringLiteral("viewNew")};
    forms::Menu viewOpen{menuView, QStringLiteral("viewOpen")};
    forms::Menu viewCompare{menuView, QStringLiteral("viewCompare")};
    forms::Menu viewRestore{menuView, QStringLiteral("viewRestore")};
    forms::Menu viewSave{menuView, QStringLiteral("viewSave")};
    forms::Menu viewSaveas{menuView, QStringLiteral("viewSaveas")};
    forms::Menu viewclose{menuView, QStringLiteral("viewclose")};
    forms::Menu viewsep{menuView, QStringLiteral("viewsep")};
    forms::Menu menuExport{menuView, QStringLiteral("menuExport")};
    forms::Menu exportExcel{menuExport, QStringLiteral("exportExcel")};
    forms::Menu menuMerge{menuExport, QStringLiteral("menuMerge")};
    forms::Menu viewsep2{menuView, QStringLiteral("viewsep2")};
    forms::Menu view1{menuView, QStringLiteral("view1")};
    forms::Menu view2{menuView, QStringLiteral("view2")};
    forms::Menu view3{menuView, QStringLiteral("view3")};
    forms::Menu view4{menuView, QStringLiteral("view4")};
    // Data menu.
    forms::Menu mnuData{*this, QStringLiteral("mnuData")};
    forms::Menu mnuDisplayAll{mnuData, QStringLiteral("mnuDisplayAll")};
    forms::Menu mnuDisplayOnly{mnuData, QStringLiteral("mnuDisplayOnly")};
    forms::Menu viewSum{mnuData, QStringLiteral("viewSum")};
    forms::Menu mnuColReorder{mnuData, QStringLiteral("mnuColReorder")};
    forms::Menu mnuFind{mnuData, QStringLiteral("mnuFind")};
    forms::Menu mnuSort{mnuData, QStringLiteral("mnuSort")};
    forms::Menu mnusel{mnuData, QStringLiteral("mnusel")};
    forms::Menu menuClass{mnuData, QStringLiteral("menuClass")};
    forms::Menu menuOption{mnuData, QStringLiteral("menuOption")};
    // Tools and Help menus, and the pop-up menu no part of the program shows.
    forms::Menu menuTools{*this, QStringLiteral("menuTools")};
    forms::Menu menuOptions{menuTools, QStringLiteral("menuOptions")};
    forms::Menu mnuHelp{*this, QStringLiteral("mnuHelp")};
    forms::Menu mnuContents{mnuHelp, QStringLiteral("mnuContents")};
    forms::Menu mnuAbout{mnuHelp, QStringLiteral("mnuAbout")};
    forms::Menu mnutop{*this, QStringLiteral("mnutop")};
    forms::Menu mnutopsel{mnutop, QStringLiteral("mnutopsel")};

    forms::PictureBox Toolbar1{*this, QStringLiteral("Toolbar1")};
    forms::ControlArray<forms::CommandButton, forms::PictureBox> Command1{Toolbar1,
                                                                          QStringLiteral("Command1")};
    forms::ControlArray<forms::CommandButton, forms::PictureBox> ViewCMD{Toolbar1, QStringLiteral("ViewCMD")};
    forms::CommonDialog cmdConfig{*this, QStringLiteral("cmdConfig")};
    forms::CommonDialog CommonDialogView{*this, QStringLiteral("CommonDialogView")};

    // The recent configuration items and recent view items, item n at index n - 1.
    std::array<forms::Menu*, 4> recentConfigs() { return {&mnu1, &mnu2, &mnu3, &mnu4}; }
    std::array<forms::Menu*, 4> recentViews() { return {&view1, &view2, &view3, &view4}; }

private:
    void newDeduplication(int datatype);
    void openConfiguration(const std::string& path, bool fromOpenDialog);
    void showLogonDialog();
    // Rebuilds the open configuration window after `delayMs`, or later still while a command it would
    // unload the window under is running.
    void queueRebuild(int delayMs);
    void rebuildConfigWindows();
    bool rebuildQueued_ = false;
};

// The user's guide (program folder & "\Veltro_Users_Guide.chm") as a file-system path, or "" after saying
// that it is not installed.
QString UsersGuide();

} // namespace veltro
