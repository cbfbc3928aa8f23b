#pragma once

#include "frontend/export/grid_cell_editor.h"
#include "platform/forms/forms.h"

#include <cstdint>
#include <optional>
#include <string>

// "Data Descriptor ": describes one data file of the delimited export (its type, delimiter, record layout
// and first row) with a preview of its first records. OK stores the description in the delimited export's
// state for the file last chosen there and has that dialog rebuild the file's field list.
namespace veltro::exports {

class Dialog : public forms::Form {
public:
    Dialog();

    void Form_Load() override;
    void Opt1_Click() { applyEnabling(); }
    void opt2_Click() { applyEnabling(); }
    void opt3_Click() { applyEnabling(); }
    void opt4_Click() { applyEnabling(); }
    void cmdrecopen_Click();
    void viewdata_Click();
    void OKButton_Click();
    void CancelButton_Click() { Unload(); }
    void MSFlexGrid1_Click();
    void MSFlexGrid1_Scroll() { editor_.hide(); }
    void txtgrid_KeyDown(int& KeyCode, int Shift) { editor_.KeyDown(KeyCode, Shift); }
    void txtgrid_LostFocus() { editor_.LostFocus(); }
    // Moves the preview's editor: 0 the current cell, 1 next, 2 left, 3 up, 4 down.
    void moveNextCell(int direction) { editor_.moveNextCell(direction); }

    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::Label datafilelbl{*this, QStringLiteral("datafilelbl")};
    forms::Frame SSFrame1{*this, QStringLiteral("SSFrame1")};
    forms::OptionButton Opt1{SSFrame1, QStringLiteral("Opt1")};
    forms::OptionButton opt2{SSFrame1, QStringLiteral("opt2")};
    forms::OptionButton opt4{SSFrame1, QStringLiteral("opt4")};
    forms::OptionButton opt3{SSFrame1, QStringLiteral("opt3")};
    forms::Label Label4{*this, QStringLiteral("Label4")};
    forms::TextBox reclayFile{*this, QStringLiteral("reclayFile")};
    forms::CommandButton cmdrecopen{*this, QStringLiteral("cmdrecopen")};
    forms::Frame framedelimiter{*this, QStringLiteral("framedelimiter")};
    forms::OptionButton optcomma{framedelimiter, QStringLiteral("optcomma")};
    forms::OptionButton opttab{framedelimiter, QStringLiteral("opttab")};
    forms::OptionButton optsemi{framedelimiter, QStringLiteral("optsemi")};
    forms::OptionButton optspace{framedelimiter, QStringLiteral("optspace")};
    forms::OptionButton optother{framedelimiter, QStringLiteral("optother")};
    forms::TextBox opttext{framedelimiter, QStringLiteral("opttext")};
    forms::CheckBox chkdataitem{*this, QStringLiteral("chkdataitem")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::TextBox txtstartrow{*this, QStringLiteral("txtstartrow")};
    forms::CommandButton viewdata{*this, QStringLiteral("viewdata")};
    forms::Label Label5{*this, QStringLiteral("Label5")};
    forms::FlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::TextBox txtgrid{*this, QStringLiteral("txtgrid")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::CommonDialog CommonDialog1{*this, QStringLiteral("CommonDialog1")};

private:
    void applyEnabling();
    // The start row box as a whole number of 1 or more; a message and nothing otherwise.
    std::optional<std::int32_t> startRow();
    void previewDelimited(const std::string& dataFile, std::int32_t startRow);
    void previewFixedWidth(const std::string& dataFile, bool naaccr);
    void fitColumns();

    GridCellEditor editor_{MSFlexGrid1, txtgrid, GridCellEditor::Keys::Preview};
};

} // namespace veltro::exports
