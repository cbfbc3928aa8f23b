/*
 * Gives the review's commands a main window to work on: a form that owns the menus and the file
 * dialog and hands them out through the host interface. Calls that would act on the rest of the
 * program only raise counters, which a test can read; refreshing the recent views also rewrites
 * their captions from the history file.
 */
#pragma once

#include "frontend/core/history.h"
#include "frontend/review/review_commands.h"
#include "platform/forms/forms.h"
#include "platform/text/program_paths.h"

#include <array>
#include <string>

namespace veltro::review_test {

// The main window as the commands see it.
class TestMain : public forms::Form, public ReviewCommandHost {
public:
    TestMain() : Form(QStringLiteral("frmVeltro")) {}

    forms::CommonDialog& ViewDialog() override { return CommonDialogView; }
    // The order matters: RefreshRecentViews puts history entry n on the item at index n - 1.
    std::array<forms::Menu*, 4> RecentViewItems() override { return {&view1, &view2, &view3, &view4}; }
    forms::Menu& SaveViewItem() override { return viewSave; }
    forms::Menu& SaveViewAsItem() override { return viewSaveas; }
    forms::Menu& DisplayAllItem() override { return mnuDisplayAll; }
    forms::Menu& DisplayOnlyItem() override { return mnuDisplayOnly; }
    void RefreshRecentViews() override {
        ++refreshed;
        for (int n = 1; n <= 4; ++n) {
            const std::string entry =
                GetHistoryEntry(static_cast<std::int16_t>(n), text::ProgramFolder() + "\\veltroview.his");
            // For n = 2 the caption is "&2 " and then the entry. The entry is appended after arg()
            // has run, so a "%1" in a path stays as it is.
            RecentViewItems()[static_cast<size_t>(n - 1)]->setCaption(QStringLiteral("&%1 ").arg(n) +
                                                                      QString::fromStdString(entry));
        }
    }

    void mnuContents_Click() override { ++contents; }
    void menuOptions_Click() override { ++options; }

    // Members are constructed in the order declared, so each menu must come before the items that
    // take it as their parent.
    forms::Menu menuView{*this, QStringLiteral("menuView")};
    forms::Menu viewSave{menuView, QStringLiteral("viewSave")};
    forms::Menu viewSaveas{menuView, QStringLiteral("viewSaveas")};
    forms::Menu view1{menuView, QStringLiteral("view1")};
    forms::Menu view2{menuView, QStringLiteral("view2")};
    forms::Menu view3{menuView, QStringLiteral("view3")};
    forms::Menu view4{menuView, QStringLiteral("view4")};
    forms::Menu mnuData{*this, QStringLiteral("mnuData")};
    forms::Menu mnuDisplayAll{mnuData, QStringLiteral("mnuDisplayAll")};
    forms::Menu mnuDisplayOnly{mnuData, QStringLiteral("mnuDisplayOnly")};
    forms::CommonDialog CommonDialogView{*this, QStringLiteral("CommonDialogView")};
    int refreshed = 0;
    int contents = 0;
    int options = 0;
};

} // namespace veltro::review_test
