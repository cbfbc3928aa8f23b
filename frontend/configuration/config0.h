#pragma once

#include "frontend/configuration/cell_table.h"
#include "frontend/configuration/config_grids.h"
#include "frontend/configuration/file_boxes.h"
#include "frontend/configuration/item_lists.h"
#include "frontend/configuration/missing_values.h"
#include "frontend/import/import_target.h"
#include "frontend/mainwindow/config_window.h"
#include "frontend/run/engine_object.h"
#include "frontend/run/handover.h"
#include "platform/forms/forms.h"

#include <memory>

namespace veltro {

// "Linkage Configuration": the MDI child in which the user configures the linkage of two data files (their
// types and paths, the blocking, ID and matching items with their methods and missing values, the cutoff,
// the report file and the options), saves the configuration and starts the run. Every load fills it from
// gMatchSetting; apply copies it back. The item grids are worked through ConfigGrids, the missing-value
// grids through one MissingValueEditor a file; this class lays the pick lists and editors over the cells,
// colours the rows and reports through the status box.
class config0 : public forms::Form, public ConfigWindow, public ImportTarget {
public:
    config0();
    ~config0() override;

    // ConfigWindow.
    forms::TextBox& ConfigFileBox() override { return configFile; }
    forms::TextBox& StatusBox() override { return txtstatus; }
    forms::CommonDialog& FileDialog() override { return comdlg; }
    long& HelpTopic() override { return helpContextID(); }
    void ShowFile1() override;
    // Save (the button and the main window's Save item).
    void cmdApply_Click() override { Save(); }
    // Save, telling whether the configuration file was written; on false the status box says so in red
    // and the history, the file box and the caption are as they were.
    bool Save();
    void apply() override;
    void takeReportName() override;
    void applyforResize() override;
    void SendSettingsToEngine() override;

    // ImportTarget.
    std::string dataFileBoxBytes(ImportTarget::DataFileBox box) const override;
    void reshowWithDataFile(ImportTarget::DataFileBox box, const std::string& path) override;

    // The help topic of the control that last had the focus; kept across loads of the window.
    static long& helpContextID();
    // The grid of the last grid click (0 GridBlk, 1 gridID, 2 gridLink, 3 gridid0); kept across loads.
    static int& activeGrid();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& Cancel) override;
    void Form_Click() override;

    // Commands.
    void cmdRun_Click();
    void cmdCancel_Click();
    void cmdadv_Click();
    void cmdopendataset_Click();
    void cmdopendataset0_Click();
    void cmdReport_Click();
    void ComboDataType1_Click();
    void ComboDataType2_Click();

    // Grid editing.
    void gridLink_Click();
    void GridBlk_Click();
    void gridID_Click();
    void gridid0_Click();
    void cmbfldlist_Click();
    void cmbfldlist0_Click();
    void cmbSoundex_Click();
    void cmbMethod_Click();
    void GridKeyDown(ItemGrid grid, int& KeyCode);
    void GridLostFocus(ItemGrid grid);
    void GridScroll(ItemGrid grid);

    // Missing values (File 1, then its File 2 twin).
    void gridMis_Click();
    void gridmis0_Click();
    void txtgrid_Change();
    void txtgrid0_Change();
    void Combofmt_Click();
    void Combofmt0_Click();
    void cmdadd_Click();
    void cmdadd0_Click();
    void cmdremove_Click();
    void cmdremove0_Click();
    void ssframe3_MouseMove();

    // The matching row's method in the hidden option buttons.
    void SetMethodOptions();
    void ClearMethodOptions();

    // The window's pick lists, the model and the editors (for the window's own tests).
    ConfigGrids& Grids() { return *grids_; }
    MissingValueEditor& Missing(MissingSide side) {
        return side == MissingSide::File1 ? *missing_ : *missing0_;
    }
    const PickList& ItemList() const { return itemList_; }
    const PickList& ItemList0() const { return itemList0_; }
    // The engine object of this load.
    const EngineObject& Engine() const { return engine_; }
    // The window's state as the hand-over reads it.
    RunWindowState RunState() const;
    // Drops the item rows without an item (Run does this before its checks).
    void RemoveEmptyGridRows();

    // Frame fileType: the two data files.
    forms::Panel3D SSPanel1{*this, QStringLiteral("SSPanel1")};
    forms::Frame fileType{SSPanel1, QStringLiteral("fileType")};
    forms::Label Label1{fileType, QStringLiteral("Label1")};
    forms::ComboBox ComboDataType1{fileType, QStringLiteral("ComboDataType1")};
    forms::Label lbldatasetName{fileType, QStringLiteral("lbldatasetName")};
    forms::TextBox txtdatasetname{fileType, QStringLiteral("txtdatasetname")};
    forms::CommandButton cmdopendataset{fileType, QStringLiteral("cmdopendataset")};
    forms::ComboBox ComboDataType2{fileType, QStringLiteral("ComboDataType2")};
    forms::Label Label2{fileType, QStringLiteral("Label2")};
    forms::TextBox datasetname0{fileType, QStringLiteral("datasetname0")};
    forms::CommandButton cmdopendataset0{fileType, QStringLiteral("cmdopendataset0")};
    // Panel SSPanel2: the grids and options.
    forms::Panel3D SSPanel2{SSPanel1, QStringLiteral("SSPanel2")};
    forms::Label Label7{SSPanel2, QStringLiteral("Label7")};
    forms::FlexGrid GridBlk{SSPanel2, QStringLiteral("GridBlk")};
    forms::Label Label3{SSPanel2, QStringLiteral("Label3")};
    forms::FlexGrid gridID{SSPanel2, QStringLiteral("gridID")};
    forms::Label Label4{SSPanel2, QStringLiteral("Label4")};
    forms::FlexGrid gridid0{SSPanel2, QStringLiteral("gridid0")};
    forms::Label Label5{SSPanel2, QStringLiteral("Label5")};
    forms::FlexGrid gridLink{SSPanel2, QStringLiteral("gridLink")};
    forms::Frame ssframe3{SSPanel2, QStringLiteral("ssframe3")};
    forms::FlexGrid gridMis{ssframe3, QStringLiteral("gridMis")};
    forms::CommandButton cmdadd{ssframe3, QStringLiteral("cmdadd")};
    forms::CommandButton cmdremove{ssframe3, QStringLiteral("cmdremove")};
    forms::TextBox txtgrid{ssframe3, QStringLiteral("txtgrid")};
    forms::ComboBox Combofmt{ssframe3, QStringLiteral("Combofmt")};
    forms::Frame ssframe4{SSPanel2, QStringLiteral("ssframe4")};
    forms::FlexGrid gridmis0{ssframe4, QStringLiteral("gridmis0")};
    forms::CommandButton cmdadd0{ssframe4, QStringLiteral("cmdadd0")};
    forms::CommandButton cmdremove0{ssframe4, QStringLiteral("cmdremove0")};
    forms::TextBox txtgrid0{ssframe4, QStringLiteral("txtgrid0")};
    forms::ComboBox Combofmt0{ssframe4, QStringLiteral("Combofmt0")};
    forms::CheckBox optcomp{SSPanel2, QStringLiteral("optcomp")};
    forms::CheckBox Check2{SSPanel2, QStringLiteral("Check2")};
    forms::CheckBox Check1{SSPanel2, QStringLiteral("Check1")};
    forms::Label Label6{SSPanel2, QStringLiteral("Label6")};
    forms::TextBox txtcutoffval{SSPanel2, QStringLiteral("txtcutoffval")};
    forms::Label Label9{SSPanel2, QStringLiteral("Label9")};
    forms::TextBox reportName{SSPanel2, QStringLiteral("reportName")};
    forms::CommandButton cmdReport{SSPanel2, QStringLiteral("cmdReport")};
    forms::ProgressBar ProgressBar1{SSPanel2, QStringLiteral("ProgressBar1")};
    forms::Panel3D SSPanel3{SSPanel2, QStringLiteral("SSPanel3")};
    forms::CommandButton cmdadv{SSPanel3, QStringLiteral("cmdadv")};
    forms::Image Image1{SSPanel3, QStringLiteral("Image1")};
    forms::Frame Frame1{SSPanel3, QStringLiteral("Frame1")};
    forms::CommandButton cmdApply{Frame1, QStringLiteral("cmdApply")};
    forms::CommandButton cmdCancel{Frame1, QStringLiteral("cmdCancel")};
    forms::CommandButton cmdRun{Frame1, QStringLiteral("cmdRun")};
    // Never shown: they carry values from the load to apply and Save.
    forms::TextBox configFile{SSPanel2, QStringLiteral("configFile")};
    forms::CheckBox chkRowNum{SSPanel2, QStringLiteral("chkRowNum")};
    forms::CheckBox chkRowNum0{SSPanel2, QStringLiteral("chkRowNum0")};
    // The pick lists laid over grid cells, hidden until a click opens one; they lie in front of the grids.
    forms::ComboBox cmbfldlist{SSPanel2, QStringLiteral("cmbfldlist")};
    forms::ComboBox cmbfldlist0{SSPanel2, QStringLiteral("cmbfldlist0")};
    forms::ComboBox cmbSoundex{SSPanel2, QStringLiteral("cmbSoundex")};
    forms::ComboBox cmbMethod{SSPanel2, QStringLiteral("cmbMethod")};
    // The method of the current matching row, kept in step but never shown.
    forms::Frame SSFrame2{SSPanel2, QStringLiteral("SSFrame2")};
    forms::OptionButton optW{SSFrame2, QStringLiteral("optW")};
    forms::OptionButton optJ{SSFrame2, QStringLiteral("optJ")};
    forms::OptionButton optM{SSFrame2, QStringLiteral("optM")};
    forms::OptionButton optS{SSFrame2, QStringLiteral("optS")};
    forms::OptionButton optD{SSFrame2, QStringLiteral("optD")};
    forms::OptionButton OptV{SSFrame2, QStringLiteral("OptV")};
    forms::OptionButton optE{SSFrame2, QStringLiteral("optE")};
    forms::OptionButton optG{SSFrame2, QStringLiteral("optG")};
    forms::ListBox cmbN{SSFrame2, QStringLiteral("cmbN")};
    // Status box along the bottom, and the file dialog of the commands.
    forms::TextBox txtstatus{SSPanel1, QStringLiteral("txtstatus")};
    forms::CommonDialog comdlg{*this, QStringLiteral("comdlg")};

private:
    void SetStatus(long color, const QString& text);
    forms::FlexGrid& GridOf(ItemGrid grid);
    void GridClick(ItemGrid grid);
    void ColourRow(ItemGrid grid, int row, bool highlight);
    void LayListOver(forms::ComboBox& list, forms::FlexGrid& grid);
    void FillItemListBox(forms::ComboBox& box, const PickList& list);
    void LoadFile1List(bool atLoad);
    void ShowMissing(MissingSide side);
    void MissingClick(MissingSide side);
    void MissingChange(MissingSide side);
    void MissingFormat(MissingSide side);
    void MissingStep(MissingSide side, const MissingValueEditor::Step& step);
    // Add or Remove under a missing-value grid (a date layout has neither).
    void AddOrRemoveMissing(MissingSide side, bool add);
    // A choice in the item list of File 1 or File 2, written to the row of the grid that showed the list.
    void ChooseListItem(forms::ComboBox& list, MissingSide file);
    forms::FlexGrid& MisGrid(MissingSide side) { return side == MissingSide::File1 ? gridMis : gridmis0; }
    forms::TextBox& MisEditor(MissingSide side) { return side == MissingSide::File1 ? txtgrid : txtgrid0; }
    forms::ComboBox& MisFormat(MissingSide side) { return side == MissingSide::File1 ? Combofmt : Combofmt0; }
    void EnableMissingButtons();
    ConfigBoxes Boxes() const;
    // The file dialog for a data file, starting in the folder of `current`: the chosen path, or empty when
    // cancelled or refused (a name that is no regular file, said at once).
    std::string OpenDataFile(const std::string& current);

    FlexGridCells linkCells_{gridLink}, blkCells_{GridBlk}, idCells_{gridID}, id0Cells_{gridid0};
    FlexGridCells misCells_{gridMis}, mis0Cells_{gridmis0};
    std::unique_ptr<ConfigGrids> grids_;
    std::unique_ptr<MissingValueEditor> missing_;
    std::unique_ptr<MissingValueEditor> missing0_;
    PickList itemList_;
    PickList itemList0_;
    File1Box file1_{txtdatasetname};
    EngineObject engine_;
    // Text restored into a missing-value editor after a refused edit changes nothing.
    bool restoring_ = false;
    bool activated_ = false;
};

// Installs the getter through which the main window and the start-up reach the linkage window.
void RegisterLinkageWindow();

} // namespace veltro
