#pragma once

#include "platform/forms/forms.h"

namespace veltro {

// "Assign Match Status ": sets the status of every pair of the reviewed range, or of the pairs whose score
// lies in a range, all pages included. OK writes the choice into the review's markMode, lowScore and
// highScore, applies it and redraws the visible status pictures; Cancel sets markMode to -1.
class MarkRecords : public forms::Form {
public:
    MarkRecords();

    void Form_Load() override;
    void OKButton_Click();
    void CancelButton_Click();
    void cmdhelp_Click();
    void txtLow1_Change() { optCheckScore.setValue(true); }
    void txtHigh1_Change() { optCheckScore.setValue(true); }
    void txtLow2_Change() { optUncheckScore.setValue(true); }
    void txtHigh2_Change() { optUncheckScore.setValue(true); }
    void txtLow3_Change() { optGrayScore.setValue(true); }
    void txtHigh3_Change() { optGrayScore.setValue(true); }

    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::OptionButton OptCheckall{Frame1, QStringLiteral("OptCheckall")};
    forms::OptionButton optUncheckall{Frame1, QStringLiteral("optUncheckall")};
    forms::OptionButton optGrayall{Frame1, QStringLiteral("optGrayall")};
    forms::OptionButton optCheckScore{Frame1, QStringLiteral("optCheckScore")};
    forms::TextBox txtLow1{Frame1, QStringLiteral("txtLow1")};
    forms::Label Label1{Frame1, QStringLiteral("Label1")};
    forms::TextBox txtHigh1{Frame1, QStringLiteral("txtHigh1")};
    forms::OptionButton optUncheckScore{Frame1, QStringLiteral("optUncheckScore")};
    forms::TextBox txtLow2{Frame1, QStringLiteral("txtLow2")};
    forms::Label Label2{Frame1, QStringLiteral("Label2")};
    forms::TextBox txtHigh2{Frame1, QStringLiteral("txtHigh2")};
    forms::OptionButton optGrayScore{Frame1, QStringLiteral("optGrayScore")};
    forms::TextBox txtLow3{Frame1, QStringLiteral("txtLow3")};
    forms::Label Label3{Frame1, QStringLiteral("Label3")};
    forms::TextBox txtHigh3{Frame1, QStringLiteral("txtHigh3")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommandButton cmdhelp{*this, QStringLiteral("cmdhelp")};
};

} // namespace veltro
