#pragma once

#include "frontend/mainwindow/option_rules.h"
#include "platform/forms/forms.h"

#include <string>

namespace veltro {

// "Options": the modal dialog of the Tabard switch (Data Link), the review's colours and sort setting
// (Manual Review) and what the exports include and how they are delimited (Export). It previews colours in
// the open review window and writes the options file. Its mode (review open or closed) is fixed when it
// loads; OptionDialogRules makes its decisions.
class frmOption : public forms::Form {
public:
    frmOption();

    void Form_Load() override;
    void cmdOk_Click();
    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdhelp_Click();
    void CRgrid2_Click();
    void SSTab1_Click(int PreviousTab);
    void Rdefault_Click();
    void datalinkDefault_Click();
    void exportDefault_Click();
    // Writes the controls' values into the options file `path` (a stored path), the keys of the mode only;
    // says so when the file could not be written.
    void saveOptions(const std::string& path);
    // Shows the NAACCR item list modally.
    void ShowNAACCRItems();

    // What the controls hold now.
    OptionControls Controls();
    const OptionDialogRules& rules() const { return rules_; }

    forms::SSTab SSTab1{*this, QStringLiteral("SSTab1")};
    // Data Link.
    forms::CheckBox TabardUser{SSTab1.page(0), QStringLiteral("TabardUser")};
    forms::CommandButton datalinkDefault{SSTab1.page(0), QStringLiteral("datalinkDefault")};
    // Manual Review.
    forms::Frame sortframe{SSTab1.page(1), QStringLiteral("sortframe")};
    forms::OptionButton CRoption1{sortframe, QStringLiteral("CRoption1")};
    forms::OptionButton CRoption2{sortframe, QStringLiteral("CRoption2")};
    forms::FlexGrid CRgrid1{SSTab1.page(1), QStringLiteral("CRgrid1")};
    forms::FlexGrid CRgrid2{SSTab1.page(1), QStringLiteral("CRgrid2")};
    forms::CommandButton Rdefault{SSTab1.page(1), QStringLiteral("Rdefault")};
    // Export.
    forms::Label Label4{SSTab1.page(2), QStringLiteral("Label4")};
    forms::CheckBox tMatch{SSTab1.page(2), QStringLiteral("tMatch")};
    forms::CheckBox fmatch{SSTab1.page(2), QStringLiteral("fmatch")};
    forms::CheckBox umatch{SSTab1.page(2), QStringLiteral("umatch")};
    forms::Frame framedelimiter{SSTab1.page(2), QStringLiteral("framedelimiter")};
    forms::Label Label3{framedelimiter, QStringLiteral("Label3")};
    forms::OptionButton optcomma{framedelimiter, QStringLiteral("optcomma")};
    forms::OptionButton opttab{framedelimiter, QStringLiteral("opttab")};
    forms::OptionButton optsemi{framedelimiter, QStringLiteral("optsemi")};
    forms::OptionButton optother{framedelimiter, QStringLiteral("optother")};
    forms::TextBox opttext{framedelimiter, QStringLiteral("opttext")};
    forms::CommandButton exportDefault{SSTab1.page(2), QStringLiteral("exportDefault")};
    // Below the tabs.
    forms::CommandButton cmdOk{*this, QStringLiteral("cmdOk")};
    forms::CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};
    forms::CommandButton cmdApply{*this, QStringLiteral("cmdApply")};
    forms::CommandButton cmdhelp{*this, QStringLiteral("cmdhelp")};

    // The 48 colours of the palette, row by row.
    static const long kPalette[6][8];

private:
    long PaletteColor() const;
    bool ColorCellSelected() const;
    DelimiterOption SelectedDelimiter() const;
    void ShowDelimiter(std::int16_t code);
    void setSwatch(int row, long color);
    long swatch(int row);
    // The legend's swatches of unmatched and missing values, then the review's visible page repainted.
    void repaintReview(long nomatchcolor, long missingcolor);
    // The delimiter of the controls, or nothing after telling the user it cannot be used.
    std::optional<std::int16_t> delimiterOrRefusal();

    OptionDialogRules rules_;
    std::string optionsFile_;
};

} // namespace veltro
