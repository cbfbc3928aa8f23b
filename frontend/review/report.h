#pragma once

#include "frontend/review/review_grids.h"
#include "frontend/review/review_state.h"
#include "frontend/review/review_window.h"
#include "frontend/writers/fixed_width_writer.h"
#include "frontend/writers/merged_writer.h"
#include "frontend/writers/set_ids.h"
#include "frontend/writers/status_selection.h"
#include "platform/forms/forms.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltro {

// The review window: a child of the main window that shows the pairs of the program's one review
// (TheReview()) in the pair grid MSHFlexGrid1, two rows a pair, under the legend and page bar
// MSHFlexGrid2. Its load opens what gReviewOpenMode and gReviewFile name (a report through the range and
// field dialogs, a view, the working view or two views); the state outlives the window. Closing writes the
// working view when a review was loaded completely.
class Report : public forms::Form, public ReviewWindow, public ReviewGrids {
public:
    Report();

    void Form_Load() override;
    // The first activation after an opening gives the pair grid the keyboard.
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

    // Draws grid rows first + 1 .. first + count of the pairs shown; other rows keep what they hold.
    void updateGrid(std::int32_t first, std::int32_t count, std::int16_t nCols, std::int32_t total) override;
    void updateGrid(std::int32_t first, std::int32_t count) override {
        updateGrid(first, count, review().numCols, review().numPairs);
    }
    // updateGrid from the row above the top visible row.
    void redraw();
    // Redraws the status pictures of grid rows startRow + 1 .. startRow + count.
    void updatecheckbox(std::int32_t startRow, std::int32_t count) override;
    void drawLegend();
    // Widths of grid columns 2 and on: the widest text plus 250 twips, measured by textWidth().
    void fitColumnWidths(forms::FlexGrid& grid);
    // Column 0 of a double review: 1600 twips, wider where the window's font needs more for the header or
    // a label to show whole.
    void fitDoubleReviewColumn();
    void refreshform() override;
    void redrawHeader() override { applyHeader(); }

    // What the review's dialogs and the main window's commands use of the window.
    std::int32_t GridRow() const override { return MSHFlexGrid1.Row(); }
    std::int32_t GridTopRow() const override { return MSHFlexGrid1.TopRow(); }
    void SetGridTopRow(std::int32_t row) override;
    void SetGridCol(int col) override { MSHFlexGrid1.setCol(col); }
    void ShowFound(const FoundPlace& place, int gridCol) override;
    void dataPairView_Click() override;
    // Save View: the view file the review came from and the working view, or the save dialog.
    void subSaveView_Click();
    // Records the grid's widths and names in the state, then writes the view.
    SaveOutcome saveView(const std::string& path) override;
    forms::FlexGrid& PairGrid() override { return MSHFlexGrid1; }
    forms::FlexGrid& LegendGrid() override { return MSHFlexGrid2; }
    std::int16_t numCols() const override { return review().numCols; }
    std::int32_t numPairs() const override { return review().numPairs; }

    // Column lookup and accessors other windows use.
    int locateCol(const std::string& name) const { return review().locateCol(name); }
    int locateName(const std::string& name) const;
    long getColor(std::int32_t row, int col) override;
    std::string getColname(int k) const;
    std::int16_t getColIndex(int k) const;
    std::int16_t getColIndex1(int k) const;
    bool getHide(int k) const;
    void setColIndex(int k, std::int16_t value);
    void setColIndex1(int k, std::int16_t value);
    void setHide(int k, bool value);
    std::int16_t getCheckRow(std::int32_t row) const { return review().getCheckRow(row); }
    void setCheckRow(std::int32_t row, std::int16_t status) { review().setCheckRow(row, status); }
    std::int32_t numchecked() const { return review().numchecked(); }
    std::int32_t numuncertain() const { return review().numuncertain(); }
    std::int32_t numDisplaychecked() const { return review().numDisplaychecked(); }
    std::int32_t numDisplayuncertain() const { return review().numDisplayuncertain(); }

    // Grid events.
    void MSHFlexGrid1_MouseDown(int Button, int Shift, double X, double Y);
    void MSHFlexGrid1_KeyDown(int& KeyCode, int Shift);
    void MSHFlexGrid1_Scroll();
    void MSHFlexGrid2_Click();

    // Display switch, sorts and the pop-up menu's commands.
    void displayPMatch() override;
    void displayAll() override;
    void popmenuSort_Click() override;
    void subSort_Click();
    void popmenuCopy_Click();
    void popmenudate_Click() { setFormat(8); }
    void popmenudate2_Click() { setFormat(9); }
    void popmenuPhone_Click() { setFormat(2); }
    void popmenuZipcode_Click() { setFormat(4); }
    void popmenuSSN_Click() { setFormat(6); }
    void popmenuRestore_Click() { setFormat(0); }
    void popmenuhideCol_Click();
    void popPairview_Click();

    // The menu bar's commands; most are the main window's review commands.
    void subSaveViewAs_Click();
    void subCloseView_Click();
    void SubDisplayAll_Click();
    void subDisplayOnly_Click();
    // "Reassign Set ID": the Set IDs computed again, the rows in view drawn again.
    void subSetID_Click();

    // What the export dialogs use of the review: the selected pairs, the writers and the Set IDs over the
    // program's review (see the writers for each).
    static std::int32_t getSelectSize();
    static exports::SelectedPairs getSubset();
    static exports::SelectedPairs getdupSubset();
    static std::string getLine(std::string_view line, std::span<const std::int16_t> fieldFlags,
                               std::span<const std::int16_t> fieldNos, std::string_view delimiter);
    static std::string getfwline(std::string_view line, std::span<const std::int16_t> fieldStarts,
                                 std::span<const std::int16_t> fieldLengths);
    static std::string reorderFields(std::string_view line, std::span<const std::int16_t> order,
                                     std::string_view delimiter);
    static std::int32_t binarySearch(std::span<const std::int32_t> values, std::int32_t value);
    static std::int16_t getCols(std::string_view line, std::string_view delimiter);
    static exports::ExportOutcome mergeFile(const exports::MergeRequest& request);
    static exports::ExportOutcome mergeFileold(const exports::MergeRequest& request);
    static exports::ExportOutcome mergedupFile(const exports::MergeRequest& request);
    static exports::ExportOutcome mergeFWfile(const exports::FixedWidthRequest& request);
    static std::string wf(const std::string& path1, const std::string& path2,
                          std::span<const std::int16_t> starts1, std::span<const std::int16_t> starts2,
                          std::span<const std::int16_t> lengths1, std::span<const std::int16_t> lengths2);
    exports::ExportOutcome dupFinal(const std::string& recordsPath, const std::string& pairsPath);
    static void getByFirst(std::span<const std::int32_t> keys, std::span<const std::int32_t> companions,
                           std::vector<std::int32_t>& firsts, std::int32_t& count);
    exports::ExportOutcome tabardFinal(const std::string& fileName);
    static exports::ExportOutcome nonmatch(const std::string& file2Path, const std::string& outputName);
    // The Set IDs; each but getrecAB and getSetID rewrites value 1 of the record lines. The window's
    // rows in view are drawn again by the ones that sort the pairs.
    exports::SetIds computeset();
    exports::SetIds computelinkset();
    static void getrecAB(std::vector<std::int32_t>& recordA, std::vector<std::int32_t>& recordB);
    exports::SetIds computeSetunion();
    exports::SetIds computeSetid();
    static std::vector<std::int32_t> getSetID();

    // The width of a text in the window's font, in twips. Tests replace it to fix the metrics.
    static void SetTextMeasure(std::function<double(const QString&)> measure);
    double textWidth(const QString& text) const;

    forms::MSHFlexGrid MSHFlexGrid2{*this, QStringLiteral("MSHFlexGrid2")};
    forms::MSHFlexGrid MSHFlexGrid1{*this, QStringLiteral("MSHFlexGrid1")};
    forms::Image Image0{*this, QStringLiteral("Image0")};
    forms::Image Image1{*this, QStringLiteral("Image1")};
    forms::Image Image2{*this, QStringLiteral("Image2")};
    forms::Image Image3{*this, QStringLiteral("Image3")};
    forms::Image sortasc{*this, QStringLiteral("sortasc")};
    forms::Image sortdes{*this, QStringLiteral("sortdes")};
    forms::Image imgfirst{*this, QStringLiteral("imgfirst")};
    forms::Image imgprev{*this, QStringLiteral("imgprev")};
    forms::Image imgnext{*this, QStringLiteral("imgnext")};
    forms::Image imglast{*this, QStringLiteral("imglast")};

    // The menu bar, shown in place of the main window's while the window is active.
    forms::Menu subReview{*this, QStringLiteral("subReview")};
    forms::Menu subNewView{subReview, QStringLiteral("subNewView")};
    forms::Menu subOpenview{subReview, QStringLiteral("subOpenview")};
    forms::Menu subDblView{subReview, QStringLiteral("subDblView")};
    forms::Menu subRestoreView{subReview, QStringLiteral("subRestoreView")};
    forms::Menu subSaveView{subReview, QStringLiteral("subSaveView")};
    forms::Menu subSaveViewAs{subReview, QStringLiteral("subSaveViewAs")};
    forms::Menu subCloseView{subReview, QStringLiteral("subCloseView")};
    forms::Menu subMenuData{*this, QStringLiteral("subMenuData")};
    forms::Menu mnupresel{subMenuData, QStringLiteral("mnupresel")};
    forms::Menu viewClass{subMenuData, QStringLiteral("viewClass")};
    forms::Menu SubDisplayAll{subMenuData, QStringLiteral("SubDisplayAll")};
    forms::Menu subDisplayOnly{subMenuData, QStringLiteral("subDisplayOnly")};
    forms::Menu subFind{subMenuData, QStringLiteral("subFind")};
    forms::Menu subColumnHide{subMenuData, QStringLiteral("subColumnHide")};
    forms::Menu dataPairView{subMenuData, QStringLiteral("dataPairView")};
    forms::Menu subSetID{subMenuData, QStringLiteral("subSetID")};
    forms::Menu subSort{subMenuData, QStringLiteral("subSort")};
    forms::Menu subSummary{subMenuData, QStringLiteral("subSummary")};
    forms::Menu subExportSeparator{subMenuData, QStringLiteral("subExportSeparator")};
    forms::Menu mnuChildExportExcel{subMenuData, QStringLiteral("mnuChildExportExcel")};
    forms::Menu subexport{subMenuData, QStringLiteral("subexport")};
    forms::Menu subFWexport{subMenuData, QStringLiteral("subFWexport")};
    forms::Menu nonexport{subMenuData, QStringLiteral("nonexport")};
    forms::Menu menuTools{*this, QStringLiteral("menuTools")};
    forms::Menu menuOptions{menuTools, QStringLiteral("menuOptions")};
    forms::Menu subHelp{*this, QStringLiteral("subHelp")};
    forms::Menu viewHelp{subHelp, QStringLiteral("viewHelp")};

    // The pop-up menu of the pair grid (not on the menu bar).
    forms::Menu mnutop{*this, QStringLiteral("mnutop")};
    forms::Menu popmenuFormat{mnutop, QStringLiteral("popmenuFormat")};
    forms::Menu popmenudate{popmenuFormat, QStringLiteral("popmenudate")};
    forms::Menu popmenudate2{popmenuFormat, QStringLiteral("popmenudate2")};
    forms::Menu popmenuPhone{popmenuFormat, QStringLiteral("popmenuPhone")};
    forms::Menu popmenuZipcode{popmenuFormat, QStringLiteral("popmenuZipcode")};
    forms::Menu popmenuSSN{popmenuFormat, QStringLiteral("popmenuSSN")};
    forms::Menu popmenuRestore{mnutop, QStringLiteral("popmenuRestore")};
    forms::Menu popmenuhideCol{mnutop, QStringLiteral("popmenuhideCol")};
    forms::Menu popPairview{mnutop, QStringLiteral("popPairview")};
    forms::Menu popmenuSort{mnutop, QStringLiteral("popmenuSort")};
    forms::Menu popmenuCopy{mnutop, QStringLiteral("popmenuCopy")};

private:
    static ReviewState& review() { return TheReview(); }
    // The opening of a report (gReviewOpenMode 0); false when the window is to close.
    bool openReport();
    bool openView();
    // The grid set up for a loaded review: rows, columns, header, widths, first page drawn, cell (1, 0).
    void showLoaded();
    // The header row from the state's texts and pictures.
    void applyHeader();
    void applyWidths(const std::vector<std::int32_t>& widths);
    void setPageCell();
    void setMainDisplayMenus();
    void connectMenuBar();
    void enableMainControls(bool on);
    void setFormat(std::int16_t code);
    void preparePopup();
    // Shows the status picture of `status` in the current cell, none for another status.
    void setStatusPicture(std::int16_t status);
    // Sends one key stroke to the pair grid, processed before the call returns when `wait`.
    void sendKey(const QString& keys, bool wait);
    std::int32_t topRow() const;

    // Set by an opening that kept the window, until the window first becomes active.
    bool gridTakesKeys_ = false;
};

} // namespace veltro
