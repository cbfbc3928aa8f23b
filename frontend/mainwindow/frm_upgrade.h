#pragma once

#include "platform/forms/forms.h"

namespace veltro {

// The prompt that announces an available upgrade. However it closes (Yes, No or its frame), it writes the
// history file's upgrade flag: "No" when "Don't ask me again." is ticked, else "Yes".
class frmUpgrade : public forms::Form {
public:
    frmUpgrade();

    void cmdYes_Click();
    void cmdNo_Click();
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::CheckBox chkNoupgrade{*this, QStringLiteral("chkNoupgrade")};
    forms::CommandButton cmdYes{*this, QStringLiteral("cmdYes")};
    forms::CommandButton cmdNo{*this, QStringLiteral("cmdNo")};
};

} // namespace veltro
