#pragma once

#include "frontend/review/review_state.h"
#include "platform/forms/forms.h"

#include <cstdint>
#include <vector>

namespace veltro {

// The review's column numbers in display order, split into the hidden and the shown ones.
struct ColumnLists {
    std::vector<std::int16_t> hidden;
    std::vector<std::int16_t> displayed;
};
ColumnLists ReadColumnLists(const ReviewState& review);
// Gives the shown columns the display positions 0 .. n - 1 in list order and the hidden ones the positions
// after them. Each entry is one column, so two columns of one name keep apart.
void ApplyColumnLists(ReviewState& review, const ColumnLists& lists);

// "Hide-Unhide/Reorder Columns": which review columns the pair grid shows, and in which order. Modal; nothing
// reaches the review before OK. Each list entry shows a column's name and carries its number as ItemData.
class dlgHide : public forms::Form {
public:
    dlgHide();

    void Form_Load() override;
    void cmdRight_Click();
    void cmdLeft_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void OKButton_Click();
    void CancelButton_Click() { Unload(); }
    void comhelp_Click();

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::ListBox List1{*this, QStringLiteral("List1")};
    forms::CommandButton cmdRight{*this, QStringLiteral("cmdRight")};
    forms::CommandButton cmdLeft{*this, QStringLiteral("cmdLeft")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::ListBox List2{*this, QStringLiteral("List2")};
    forms::CommandButton cmdUp{*this, QStringLiteral("cmdUp")};
    forms::CommandButton cmdDown{*this, QStringLiteral("cmdDown")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommandButton comhelp{*this, QStringLiteral("comhelp")};

private:
    void swapWithNext(int index);
};

} // namespace veltro
