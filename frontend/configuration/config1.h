/*
 * Declares a form that other code reaches through two interfaces: ConfigWindow gives access to its
 * boxes, dialog and apply steps, and ImportTarget lets its data file be read and the window shown
 * again with another file. The widgets are plain members, built together with the window in
 * declaration order, whereas the parts without widgets are created only when the window loads. The
 * event handlers belong to the window; the rules for what a click, key or choice does to the item
 * grids are in ConfigGrids, whose results the window then shows.
 */
#pragma once

#include "frontend/configuration/cell_table.h"
#include "frontend/configuration/config_grids.h"
#include "frontend/configuration/file_boxes.h"
#include "frontend/configuration/missing_values.h"
#include "frontend/import/import_target.h"
#include "frontend/mainwindow/config_window.h"
#include "frontend/run/engine_object.h"
#include "frontend/run/handover.h"
#include "platform/forms/forms.h"

#include <functional>
#include <memory>

// The deduplication configuration window: the data file, the blocking, ID and matching items with their
// methods and missing values, the cutoff, the method and the report file of the deduplication of one file;
// from it the configuration is saved and the run started.
namespace veltro {

class config1 : public forms::Form, public ConfigWindow, public ImportTarget {
public:
    config1();
    ~config1() override;

    // ConfigWindow.
    forms::TextBox& ConfigFileBox() override { return configFile; }
    forms::TextBox& StatusBox() override { return txtstatus; }
    forms::CommonDialog& FileDialog() override { return comdlg; }
    // Hands out helpContextID itself, so a caller that knows only ConfigWindow can read the help
    // topic and also set it.
    long& HelpTopic() override { return helpContextID; }
    void cmdApply_Click() override;
    void apply() override;
    void takeReportName() override;
    void applyforResize() override;
    void SendSettingsToEngine() override;
    forms::Label* DataFileLabel() override { return &lbldatasetName; }
    void ShowFile1() override;
    forms::CommandButton* OpenDataFileButton() override { return &cmdopendataset; }

    // ImportTarget.
    std::string dataFileBoxBytes(ImportTarget::DataFileBox box) const override;
    void reshowWithDataFile(ImportTarget::DataFileBox box, const std::string& path) override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& Cancel) override;

    // Save; false when the configuration file could not be written.
    bool Save();
    void cmdRun_Click();
    void cmdcancel_Click();
    void cmdopendataset_Click();
    void cmdReport_Click();
    void cmdadv_Click();
    void cmdClear_Click();
    void ShowDefaultPrompt();
    void Combofmt_Click();

    void GridBlk_Click();
    void gridID_Click();
    void gridLink_Click();
    // KeyCode comes by reference, so a handler can change the key its caller sees afterwards;
    // Shift is a copy.
    void GridBlk_KeyDown(int& KeyCode, int Shift);
    void gridID_KeyDown(int& KeyCode, int Shift);
    void gridLink_KeyDown(int& KeyCode, int Shift);
    void GridBlk_LostFocus();
    void gridID_LostFocus();
    void gridLink_LostFocus();
    void GridBlk_Scroll();
    void gridID_Scroll();
    void gridLink_Scroll();
    void cmbfldlist_Click();
    void cmbSoundex_Click();
    void cmbMethod_Click();
    void gridMis_Click();
    void txtgrid_Change();
    void cmdadd_Click();
    void cmdremove_Click();
    void ShowRowMethod();
    void ClearMethodOptions();
    // A method option button set on (its letter), from a click or ShowRowMethod.
    void MethodOption_Click(char letter);

    // The window's parts without widgets; built at load, once the layout has set gScaleX.
    ConfigGrids& grids() { return *grids_; }
    // Dereferences without a check, as grids() does. Both pointers are empty from construction
    // until the load fills them, so neither accessor may be called earlier.
    MissingValueEditor& missing() { return *missing_; }
    // The status box's colour, then its text.
    void Status(long color, const QString& text);

    // The engine object each load creates; tests put a recording one in its place.
    using EngineFactory = std::function<EngineObject()>;
    // Static, so one factory serves the class and not a single window: a test that replaces it
    // also affects later loads of other instances.
    static void SetEngineFactory(EngineFactory factory);

    long helpContextID = 0;
    int itemListGrid = 0;

    // Each control takes its parent as the first argument, and members are constructed in
    // declaration order. A control must therefore stand below its parent: SSPanel2 after SSPanel1,
    // ssframe3 after SSPanel2. Destruction runs the other way, so children go before the parent
    // they refer to.
    forms::Panel3D SSPanel1{*this, QStringLiteral("SSPanel1")};
    forms::Label lbldatasetName{SSPanel1, QStringLiteral("lbldatasetName")};
    forms::TextBox txtdatasetname{SSPanel1, QStringLiteral("txtdatasetname")};
    forms::CommandButton cmdopendataset{SSPanel1, QStringLiteral("cmdopendataset")};
    forms::Panel3D SSPanel2{SSPanel1, QStringLiteral("SSPanel2")};
    forms::Label Label7{SSPanel2, QStringLiteral("Label7")};
    forms::FlexGrid GridBlk{SSPanel2, QStringLiteral("GridBlk")};
    forms::Label Label2{SSPanel2, QStringLiteral("Label2")};
    forms::FlexGrid gridID{SSPanel2, QStringLiteral("gridID")};
    forms::Label Label5{SSPanel2, QStringLiteral("Label5")};
    forms::FlexGrid gridLink{SSPanel2, QStringLiteral("gridLink")};
    forms::Frame ssframe3{SSPanel2, QStringLiteral("ssframe3")};
    forms::Label Label6{ssframe3, QStringLiteral("Label6")};
    forms::FlexGrid gridMis{ssframe3, QStringLiteral("gridMis")};
    forms::CommandButton cmdadd{ssframe3, QStringLiteral("cmdadd")};
    forms::CommandButton cmdremove{ssframe3, QStringLiteral("cmdremove")};
    forms::ComboBox Combofmt{ssframe3, QStringLiteral("Combofmt")};
    forms::CommandButton comhelp11{ssframe3, QStringLiteral("comhelp11")};
    forms::CheckBox optcomp{SSPanel2, QStringLiteral("optcomp")};
    forms::Label Label4{SSPanel2, QStringLiteral("Label4")};
    forms::TextBox txtcutoffval{SSPanel2, QStringLiteral("txtcutoffval")};
    forms::Label Label1{SSPanel2, QStringLiteral("Label1")};
    forms::TextBox reportName{SSPanel2, QStringLiteral("reportName")};
    forms::CommandButton cmdReport{SSPanel2, QStringLiteral("cmdReport")};
    forms::Frame Frame2{SSPanel2, QStringLiteral("Frame2")};
    forms::OptionButton optW{Frame2, QStringLiteral("optW")};
    forms::OptionButton optJ{Frame2, QStringLiteral("optJ")};
    forms::OptionButton optM{Frame2, QStringLiteral("optM")};
    forms::OptionButton optS{Frame2, QStringLiteral("optS")};
    forms::OptionButton optD{Frame2, QStringLiteral("optD")};
    forms::OptionButton optE{Frame2, QStringLiteral("optE")};
    forms::OptionButton optG{Frame2, QStringLiteral("optG")};
    forms::OptionButton OptV{Frame2, QStringLiteral("OptV")};
    forms::CheckBox chkRowNum{SSPanel2, QStringLiteral("chkRowNum")};
    forms::CommandButton comhelp3{SSPanel2, QStringLiteral("comhelp3")};
    forms::CommandButton comhelp4{SSPanel2, QStringLiteral("comhelp4")};
    forms::CommandButton comhelp12{SSPanel2, QStringLiteral("comhelp12")};
    forms::CommandButton comhelp17{SSPanel2, QStringLiteral("comhelp17")};
    forms::CommandButton comhelp20{SSPanel2, QStringLiteral("comhelp20")};
    forms::CommandButton comhelp20a{SSPanel2, QStringLiteral("comhelp20a")};
    forms::TextBox txtgrid{SSPanel2, QStringLiteral("txtgrid")};
    // ConfigGrids::Click answers with a kind of list (items, methods or phonetic systems) and
    // knows no widget, so the window has to match that kind to one of these combo boxes.
    forms::ComboBox cmbMethod{SSPanel2, QStringLiteral("cmbMethod")};
    forms::ComboBox cmbfldlist{SSPanel2, QStringLiteral("cmbfldlist")};
    forms::ComboBox cmbSoundex{SSPanel2, QStringLiteral("cmbSoundex")};
    forms::Panel3D SSPanel3{SSPanel1, QStringLiteral("SSPanel3")};
    forms::CommandButton cmdadv{SSPanel3, QStringLiteral("cmdadv")};
    forms::CommandButton comhelp1{SSPanel3, QStringLiteral("comhelp1")};
    forms::Frame Frame1{SSPanel3, QStringLiteral("Frame1")};
    forms::CommandButton cmdApply{Frame1, QStringLiteral("cmdApply")};
    forms::CommandButton cmdcancel{Frame1, QStringLiteral("cmdcancel")};
    forms::CommandButton cmdRun{Frame1, QStringLiteral("cmdRun")};
    forms::TextBox configFile{SSPanel3, QStringLiteral("configFile")};
    forms::Image Image0{SSPanel1, QStringLiteral("Image0")};
    forms::TextBox txtstatus{SSPanel1, QStringLiteral("txtstatus")};
    forms::ProgressBar ProgressBar1{SSPanel1, QStringLiteral("ProgressBar1")};
    forms::StatusBar StatusBar1{SSPanel1, QStringLiteral("StatusBar1")};
    forms::CommandButton cmdClear{SSPanel1, QStringLiteral("cmdClear")};
    forms::CommonDialog comdlg{SSPanel1, QStringLiteral("comdlg")};

private:
    RunWindowState WindowState() const;
    ConfigBoxes Boxes() const;
    void PlaceList(forms::ComboBox& list, forms::FlexGrid& grid);
    bool IsPick(const forms::ComboBox& list);
    void SetRowColours(forms::FlexGrid& grid, int row, bool highlight, bool twoColumns);
    // Takes the GridClick that ConfigGrids::Click returned. Click itself changes only the text of
    // the mark column, so hint, refusal, row colours and the list to open are still to be shown
    // from this value.
    void AfterClick(forms::FlexGrid& grid, const GridClick& click, bool twoColumns);
    // The grid is named twice, as the ItemGrid that ConfigGrids works with and as the widget; both
    // arguments must mean the same grid.
    void GridKeyDown(ItemGrid which, forms::FlexGrid& grid, int& KeyCode);
    void LayOutMissingValues(int row);
    void FitMissingRows();
    void HelpTopicOnFocus(forms::Control& control, long topic);

    EngineObject engine_;
    // Bound to txtdatasetname on construction, so it has to be declared after that box.
    File1Box file1_{txtdatasetname};
    // Declared before grids_ and missing_ so that they outlive both: members are destroyed in
    // reverse order, and ConfigGrids keeps plain pointers to its cell tables without owning them.
    std::unique_ptr<FlexGridCells> linkCells_, blkCells_, idCells_, misCells_;
    std::unique_ptr<ConfigGrids> grids_;
    std::unique_ptr<MissingValueEditor> missing_;
    bool writingMissing_ = false;
    bool placingList_ = false;
    bool fitted_ = false;
    QString placedText_;
};

// Makes the program reach this window through the main window's configuration-window seam.
void RegisterDeduplicationWindow();

} // namespace veltro
