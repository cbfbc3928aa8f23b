/*
 * Gathers the choices for an export into one form: a mode from the option buttons, field pairs
 * from a grid, and input and output paths. The option handlers do no more than record a number in
 * exportMode. The two drop-down lists pass their choice, with a file number, to the shared
 * chooseField, and hide again once the focus leaves them.
 */
#pragma once

#include "platform/forms/forms.h"

#include <cstdint>
#include <string>

// "Export Fixed Width  File": the selected pairs' File 1 or File 2 records, as read or with fields of the
// other record carried into them by the field pairs of the grid.
namespace veltro::exports {

class fixexportdlg : public forms::Form {
public:
    fixexportdlg();

    void Form_Load() override;
    void readRec1();
    void readRec2();
    // The four option handlers store 1 to 4, one less than the number in the button's name:
    // Option2 gives 1, Option5 gives 4.
    void Option2_Click() { exportMode = 1; }
    void Option3_Click() { exportMode = 2; }
    void Option4_Click() { exportMode = 3; }
    void Option5_Click() { exportMode = 4; }
    void MSHFlexGrid1_Click();
    void MSHFlexGrid1_KeyDown(int& KeyCode, int Shift);
    void MSHFlexGrid1_Scroll();
    void cmbfldlist_Click() { chooseField(1); }
    void cmbfldlist0_Click() { chooseField(2); }
    void cmbfldlist_LostFocus() { cmbfldlist.setVisible(false); }
    void cmbfldlist0_LostFocus() { cmbfldlist0.setVisible(false); }
    void Command1_Click();
    void option1_Click();
    void OKButton_Click();
    void CancelButton_Click() { Unload(); }

    // Frame1 must stay declared before the option buttons, because members are built in
    // declaration order and the buttons take it as their parent.
    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::OptionButton Option2{Frame1, QStringLiteral("Option2")};
    forms::OptionButton Option3{Frame1, QStringLiteral("Option3")};
    forms::OptionButton Option4{Frame1, QStringLiteral("Option4")};
    forms::OptionButton Option5{Frame1, QStringLiteral("Option5")};
    forms::FlexGrid MSHFlexGrid1{*this, QStringLiteral("MSHFlexGrid1")};
    forms::ComboBox cmbfldlist{*this, QStringLiteral("cmbfldlist")};
    forms::ComboBox cmbfldlist0{*this, QStringLiteral("cmbfldlist0")};
    forms::FlexGrid MSHFlexGrid2{*this, QStringLiteral("MSHFlexGrid2")};
    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox Text1{*this, QStringLiteral("Text1")};
    forms::CommandButton Command1{*this, QStringLiteral("Command1")};
    forms::CommandButton option1{*this, QStringLiteral("option1")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommonDialog Comdlg1{*this, QStringLiteral("Comdlg1")};

    std::string file1Path, file2Path, outputPath;
    // Starts at the value Option2_Click stores, so a mode is set even if no option is ever
    // clicked.
    std::int16_t exportMode = 1;
    std::int16_t lastSelectedRow = 0;

private:
    void readRec(int fileNo);
    void chooseField(int fileNo);
    void paintNames(int row, bool selected);
};

} // namespace veltro::exports
