#pragma once

#include "platform/forms/forms.h"

#include <vector>

namespace veltro {

// "Find": looks for a value in one column of the review, down or up from the line at the top of the pair
// grid, and brings the line found into view. It stays open, so that Find Next goes on from there.
class DlgFind : public forms::Form {
public:
    DlgFind();

    void Form_Load() override;
    void Text1_Change();
    void OKButton_Click();
    void CancelButton_Click() { Unload(); }
    void comhelp_Click();

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox Text1{*this, QStringLiteral("Text1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::ComboBox Combo1{*this, QStringLiteral("Combo1")};
    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::OptionButton opUp{Frame1, QStringLiteral("opUp")};
    forms::OptionButton opDown{Frame1, QStringLiteral("opDown")};
    forms::CheckBox Check1{*this, QStringLiteral("Check1")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommandButton comhelp{*this, QStringLiteral("comhelp")};

    // For each entry of "in Column", in list order, the grid column whose header it shows.
    const std::vector<int>& colMap() const { return colMap_; }

private:
    std::vector<int> colMap_;
};

} // namespace veltro
