#pragma once

#include "platform/forms/forms.h"

namespace veltro {

// How one item of a pair compares.
enum class ItemOutcome { Y, N, X }; // exact match, no match, unknown

// The number the linkage report gives a pair in its column "Class" (1 to 15): the SSN outcome picks a block
// of five (Y 1-5, X 6-10, N 11-15); within it the offset is 0 when birth date, last name and first name all
// match, 1, 2 or 3 when only the first name, the last name or the birth date does not (or is unknown), and 4
// otherwise.
int ClassCode(ItemOutcome ssn, ItemOutcome birthDate, ItemOutcome lastName, ItemOutcome firstName);

// "Coding For "Class"": the table of the class numbers. Modal; it reads and changes nothing else.
class DlgClass : public forms::Form {
public:
    DlgClass();

    void Form_Load() override;
    void cmdhelp_Click();
    void Command1_Click() { Unload(); }

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::FlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::CommandButton cmdhelp{*this, QStringLiteral("cmdhelp")};
    forms::CommandButton Command1{*this, QStringLiteral("Command1")};
};

} // namespace veltro
