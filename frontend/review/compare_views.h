#pragma once

#include "platform/forms/forms.h"

namespace veltro {

// "Open Views": the two view files of a double review. OK hands them to the review window's opening
// (open mode 3); Cancel, and the window's close box, cancel the double review.
class compareViews : public forms::Form {
public:
    compareViews();

    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void cmdopen1_Click() { browse(Text1); }
    void cmdopen2_Click() { browse(Text2); }
    void OKButton_Click();
    void CancelButton_Click();
    void cmdhelp_Click();

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox Text1{*this, QStringLiteral("Text1")};
    forms::CommandButton cmdopen1{*this, QStringLiteral("cmdopen1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::TextBox Text2{*this, QStringLiteral("Text2")};
    forms::CommandButton cmdopen2{*this, QStringLiteral("cmdopen2")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommandButton cmdhelp{*this, QStringLiteral("cmdhelp")};
    forms::CommonDialog CommonDialogView{*this, QStringLiteral("CommonDialogView")};

private:
    void browse(forms::TextBox& box);
};

} // namespace veltro
