#pragma once

#include "frontend/export/grid_cell_editor.h"
#include "platform/forms/forms.h"

#include <cstdint>
#include <string>
#include <vector>

// "Export Delimited File": the merged delimited export of a reviewed linkage of two data files. The user
// ticks fields of both files, orders them in the export list and names the output file.
namespace veltro::exports {

// What the dialog keeps from one showing to the next (the window itself reloads at design values).
struct DelimitedExportState {
    std::string dataFile1, dataFile2;
    std::int16_t fileType1 = 0, fileType2 = 0;
    std::int16_t delim1 = 0, delim2 = 0;
    std::string layoutFile1, layoutFile2;
    std::int16_t startRow1 = 0, startRow2 = 0, itemNames1 = 0, itemNames2 = 0;
    bool isFile1 = false;
    std::string configPath;
    std::string exportFile;
    std::string settingsFile;
    // The last export's choices.
    std::int32_t numSelected = 0;
    std::vector<std::int16_t> fieldSel1{0}, fieldLen1{0}, fieldSel2{0}, fieldLen2{0};
    std::int16_t layoutMode = 0;
    std::vector<std::string> columnNames{""};
};
DelimitedExportState& TheDelimitedExportState();

class ExportDlg : public forms::Form {
public:
    ExportDlg();

    void Form_Load() override;
    // Build the File 1 / File 2 field grid from the file's type and the settings.
    void readRec1();
    void readRec2();
    void MSFlexGrid1_Click() { tick(1); }
    void MSFlexGrid2_Click() { tick(2); }
    void MSFlexGrid2_MouseUp(int Button, int Shift, double X, double Y);
    void Check1_Click() { tickAll(1); }
    void Check2_Click() { tickAll(2); }
    void cmdUP_Click();
    void cmdDOWN_Click();
    void cmdopen1_Click() { chooseDataFile(1); }
    void cmdopen2_Click() { chooseDataFile(2); }
    void Command1_Click();
    void cmdadv_Click();
    void cmdexport_Click();
    void cmdcancel_Click() { Unload(); }
    void comhelp_Click();
    void open_Click();
    void Save_Click() {}
    void Saveas_Click();

    // Sorts the File 2 grid's field rows by a column, ascending; check marks and flags go with their rows.
    void SortGridByColumn(int col);

    // The grids' cell editors. Nothing in the dialog opens them; typed into, they write the grid's cells.
    void txtgrid1_KeyDown(int& KeyCode, int Shift) { editor1_.KeyDown(KeyCode, Shift); }
    void txtgrid1_LostFocus() { editor1_.LostFocus(); }
    void txtgrid2_KeyDown(int& KeyCode, int Shift) { editor2_.KeyDown(KeyCode, Shift); }
    void txtgrid2_LostFocus() { editor2_.LostFocus(); }
    // Moves a grid's editor: 0 the current cell, 1 next, 2 left, 3 up, 4 down.
    void moveNextCell1(int direction) { editor1_.moveNextCell(direction); }
    void moveNextCell2(int direction) { editor2_.moveNextCell(direction); }
    // Asks for a non-matches file and keeps no answer.
    void chooseNonmatchFile();
    // Numbered stand-in fields in both grids for two delimited files; File 1's list for two fixed-width
    // files; nothing otherwise.
    void fillTemplateGrids();
    // The first field row whose name is `name`, else 0.
    static int findFieldRow(const forms::FlexGrid& grid, const QString& name);

    forms::Menu file{*this, QStringLiteral("file")};
    forms::Menu open{file, QStringLiteral("open")};
    forms::Menu Save{file, QStringLiteral("Save")};
    forms::Menu Saveas{file, QStringLiteral("Saveas")};
    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox reclay1{*this, QStringLiteral("reclay1")};
    forms::CommandButton cmdopen1{*this, QStringLiteral("cmdopen1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::TextBox reclay2{*this, QStringLiteral("reclay2")};
    forms::CommandButton cmdopen2{*this, QStringLiteral("cmdopen2")};
    forms::Label Label4{*this, QStringLiteral("Label4")};
    forms::CheckBox Check1{*this, QStringLiteral("Check1")};
    forms::FlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::ListBox List1{*this, QStringLiteral("List1")};
    forms::CommandButton cmdUP{*this, QStringLiteral("cmdUP")};
    forms::CommandButton cmdDOWN{*this, QStringLiteral("cmdDOWN")};
    forms::Label Label5{*this, QStringLiteral("Label5")};
    forms::CheckBox Check2{*this, QStringLiteral("Check2")};
    forms::FlexGrid MSFlexGrid2{*this, QStringLiteral("MSFlexGrid2")};
    forms::Label Label6{*this, QStringLiteral("Label6")};
    forms::TextBox Text1{*this, QStringLiteral("Text1")};
    forms::CommandButton Command1{*this, QStringLiteral("Command1")};
    forms::CommandButton cmdadv{*this, QStringLiteral("cmdadv")};
    forms::CommandButton cmdexport{*this, QStringLiteral("cmdexport")};
    forms::CommandButton cmdcancel{*this, QStringLiteral("cmdcancel")};
    forms::CommandButton comhelp{*this, QStringLiteral("comhelp")};
    forms::CommonDialog Comdlg1{*this, QStringLiteral("Comdlg1")};
    forms::TextBox txtgrid1{*this, QStringLiteral("txtgrid1")};
    forms::TextBox txtgrid2{*this, QStringLiteral("txtgrid2")};

    // One flag a grid row (entry r - 1 for row r), true while the field is ticked; the last is spare.
    std::vector<std::int16_t> fieldFlags1, fieldFlags2;

private:
    forms::FlexGrid& grid(int fileNo) { return fileNo == 1 ? MSFlexGrid1 : MSFlexGrid2; }
    std::vector<std::int16_t>& flags(int fileNo) { return fileNo == 1 ? fieldFlags1 : fieldFlags2; }
    void readRec(int fileNo);
    void tick(int fileNo);
    void tickAll(int fileNo);
    void setTicked(int fileNo, int row, bool on);
    bool isListed(int fileNo, int row) const;
    void removeListEntry(const std::string& entry);
    void dropStaleEntries();
    void chooseDataFile(int fileNo);
    // A name typed into a ticked row joins the export list.
    void cellWritten(int fileNo, int row, int col);

    GridCellEditor editor1_{MSFlexGrid1, txtgrid1, GridCellEditor::Keys::FieldList};
    GridCellEditor editor2_{MSFlexGrid2, txtgrid2, GridCellEditor::Keys::FieldList};
};

// The list entry of a field: its name followed by "_File1" or "_File2".
std::string ExportEntryName(const std::string& name, int file);

} // namespace veltro::exports
