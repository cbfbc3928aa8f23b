#pragma once

#include "platform/forms/forms.h"

#include <cstdint>

namespace veltro {

// "Linked Pair View ": one pair of the review field by field, the first record beside the second, with
// its linkage ID, score, class and match status. Back and Next step through the pairs of the grid, writing
// the status chosen for the pair they leave; OK writes it and scrolls the review to the pair; Cancel only
// scrolls. Every pair shown shows its own status: a pair not yet marked gets one only when the user picks
// it. Above 30,000 pairs the view opens read-only (only "Close"; the marking keys still work).
class dataform : public forms::Form {
public:
    static constexpr std::int32_t kReadOnlyAbove = 30000;

    dataform();

    void Form_Load() override;
    // Shows the pair whose first line is in review-grid row pairRow.
    void refreshform();
    void cmdBack_Click();
    void CmdNext_Click();
    void OKButton_Click();
    void CancelButton_Click();
    void cmdhelp_Click();
    void cmdBack_KeyDown(int& KeyCode, int Shift);
    void CmdNext_KeyDown(int& KeyCode, int Shift);
    void MSFlexGrid1_KeyDown(int& KeyCode, int Shift);
    void MSFlexGrid1_MouseDown(int Button, int Shift, double X, double Y);
    void MSFlexGrid2_Click();
    void MSFlexGrid2_KeyDown(int& KeyCode, int Shift);
    // Copies the field grid's selected cells (the pop-up menu's "Copy " and Ctrl+C).
    void rclickmenu_Click();

    // The review-grid row of the shown pair's first line (odd), and the status chosen in the view (0 none).
    std::int32_t pairRow() const { return pairRow_; }
    std::int16_t statusChoice() const { return statusChoice_; }

    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::Label Label4{*this, QStringLiteral("Label4")};
    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::MSFlexGrid MSFlexGrid2{*this, QStringLiteral("MSFlexGrid2")};
    forms::MSFlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommandButton cmdBack{*this, QStringLiteral("cmdBack")};
    forms::CommandButton CmdNext{*this, QStringLiteral("CmdNext")};
    forms::CommandButton cmdhelp{*this, QStringLiteral("cmdhelp")};
    forms::Image Image1{*this, QStringLiteral("Image1")};
    forms::Image Image2{*this, QStringLiteral("Image2")};
    forms::Image Image3{*this, QStringLiteral("Image3")};
    forms::Menu rclickmenu{*this, QStringLiteral("rclickmenu")};
    forms::Menu menucopy{rclickmenu, QStringLiteral("menucopy")};

private:
    // Rows the review grid has (header included), and whether a pair follows the shown one.
    std::int32_t gridRows() const;
    bool hasNext() const;
    void showStatus();
    // Writes statusChoice to the shown pair when the user or the pair gave one.
    void writeBack();
    // Redraws the shown pair's rows in the review window.
    void redrawPair();
    // M, N and B choose a status and go on to the next pair; false for any other key.
    bool markKey(int KeyCode);
    void focusFields();

    std::int32_t pairRow_ = 0;
    std::int16_t statusChoice_ = 0;
    double rowHeight_ = 0;
};

} // namespace veltro
