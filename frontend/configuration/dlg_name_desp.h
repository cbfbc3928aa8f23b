#pragma once

#include "platform/forms/forms.h"

#include <QString>

#include <functional>
#include <string>

namespace veltro {

// "Specify source of name frequency": describes a user-specified source of name frequencies, either two
// comma-delimited files with frequencies (first names, last names) or one file of first and last names
// without them, and the source's name. OK writes it into gMatchSetting and into the source-name box of the
// dialog that opened it; Cancel keeps nothing. Nothing is checked: what the boxes hold is stored.
class DLGNameDesp : public forms::Form {
public:
    DLGNameDesp();

    // Shows the dialog modally for its opener: whether the opener's "User-specified source " option is
    // selected (the dialog then starts from the settings when they name such a source), and where OK puts
    // the source name (as the bytes to store).
    static void ShowFor(bool userSourceSelected, std::function<void(const std::string&)> sourceNameBox);
    // The same without showing: the next load of the dialog starts from these.
    static void SetOpener(bool userSourceSelected, std::function<void(const std::string&)> sourceNameBox);

    void Form_Load() override;
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void cmdOK_Click();
    void CancelButton_Click();

    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::OptionButton Option1{Frame1, QStringLiteral("Option1")};
    forms::Frame Frame2{Frame1, QStringLiteral("Frame2")};
    forms::Label Label4{Frame2, QStringLiteral("Label4")};
    forms::TextBox File1{Frame2, QStringLiteral("File1")};
    forms::CommandButton Command1{Frame2, QStringLiteral("Command1")};
    forms::Label Label5{Frame2, QStringLiteral("Label5")};
    forms::TextBox File2{Frame2, QStringLiteral("File2")};
    forms::CommandButton Command2{Frame2, QStringLiteral("Command2")};
    forms::OptionButton Option2{Frame1, QStringLiteral("Option2")};
    forms::Frame Frame3{Frame1, QStringLiteral("Frame3")};
    forms::Label Label3{Frame3, QStringLiteral("Label3")};
    forms::TextBox File3{Frame3, QStringLiteral("File3")};
    forms::CommandButton Command3{Frame3, QStringLiteral("Command3")};
    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox sourceText{*this, QStringLiteral("sourceText")};
    forms::CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommonDialog CommonDialog1{*this, QStringLiteral("CommonDialog1")};
    forms::CommonDialog CommonDialog2{*this, QStringLiteral("CommonDialog2")};
    forms::CommonDialog CommonDialog3{*this, QStringLiteral("CommonDialog3")};

private:
    void ChooseFile(forms::CommonDialog& dialog, forms::OptionButton& option, forms::TextBox& box);
};

} // namespace veltro
