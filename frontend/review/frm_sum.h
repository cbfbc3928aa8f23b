#pragma once

#include "platform/forms/forms.h"

namespace veltro {

// "Summary": the totals of the review that is open, for the whole range and for the pairs displayed.
// Modeless; the boxes are filled afresh each time the window paints, so they show the totals of that
// moment.
class frmSum : public forms::Form {
public:
    frmSum();

    void Form_Load() override;
    void Form_Paint() override;
    void Command1_Click() { Unload(); }
    void cmdhelp_Click();

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox txtrange{*this, QStringLiteral("txtrange")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::TextBox Text1{*this, QStringLiteral("Text1")};
    forms::Label Label6{*this, QStringLiteral("Label6")};
    forms::TextBox Text5{*this, QStringLiteral("Text5")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::TextBox Text2{*this, QStringLiteral("Text2")};
    forms::Label Label7{*this, QStringLiteral("Label7")};
    forms::TextBox Text6{*this, QStringLiteral("Text6")};
    forms::Label Label4{*this, QStringLiteral("Label4")};
    forms::TextBox Text3{*this, QStringLiteral("Text3")};
    forms::Label Label8{*this, QStringLiteral("Label8")};
    forms::TextBox Text7{*this, QStringLiteral("Text7")};
    forms::Label Label5{*this, QStringLiteral("Label5")};
    forms::TextBox Text4{*this, QStringLiteral("Text4")};
    forms::Label Label9{*this, QStringLiteral("Label9")};
    forms::TextBox Text8{*this, QStringLiteral("Text8")};
    forms::CommandButton Command1{*this, QStringLiteral("Command1")};
    forms::CommandButton cmdhelp{*this, QStringLiteral("cmdhelp")};
};

} // namespace veltro
