#pragma once

#include "platform/forms/forms.h"

#include <vector>

namespace veltro {

// "NAACCR Data Items": the items of the program folder's "naaccr10_1.txt" (comma-separated lines: item
// number, item name and two further fields), each with a tick that a click on its row turns on or off; a
// click on a heading sorts the items by that column. OK and Cancel only close it.
class DlgNAACCR : public forms::Form {
public:
    DlgNAACCR();

    void Form_Load() override;
    void MSFlexGrid1_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Whether the item of data row r (from 1) is ticked; false outside the list.
    bool Selected(int row) const;

    forms::MSFlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    // The tick pictures a row shows: ticked, and not ticked. Never shown themselves.
    forms::Image Image1{*this, QStringLiteral("Image1")};
    forms::Image Image2{*this, QStringLiteral("Image2")};
    forms::CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    forms::CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};

private:
    void showTick(int row);
    // One flag a data row: flags_[r - 1] for row r.
    std::vector<bool> flags_;
};

} // namespace veltro
