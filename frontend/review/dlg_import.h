#pragma once

#include "frontend/core/shown_data_source.h"
#include "frontend/review/field_list.h"
#include "platform/forms/forms.h"

#include <memory>
#include <string>
#include <vector>

namespace veltro {

struct ExpansionRequest;
struct HandOverResult;

// What the two additional-fields dialogs share: checklist grids of a file's additional fields with their
// tick pictures, the review list List1 with its up and down buttons, and OK's work (data files checked,
// the notice, the hand-over, the expansion). The linkage dialog adds a second file and the pairing grid.
class ReviewFieldDialog : public forms::Form {
public:
    explicit ReviewFieldDialog(const QString& name);

    void cmdUP_Click();
    void cmdDOWN_Click();
    void cmdcancel_Click();
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

    // The entries of List1 in order.
    std::vector<std::string> reviewList() const;

    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::ListBox List1{*this, QStringLiteral("List1")};
    forms::CommandButton cmdUP{*this, QStringLiteral("cmdUP")};
    forms::CommandButton cmdDOWN{*this, QStringLiteral("cmdDOWN")};
    forms::CommandButton cmdhelp{*this, QStringLiteral("cmdhelp")};
    forms::Image Image3{*this, QStringLiteral("Image3")};
    forms::Image Image4{*this, QStringLiteral("Image4")};
    forms::CommonDialog Comdlg1{*this, QStringLiteral("Comdlg1")};

protected:
    // A checklist grid: 5 columns 300, 0, 2500, 0, 0 twips, header "Field Name...", one row a field with an
    // empty box. `chosen` gets one false entry a row.
    void fillCheckGrid(forms::FlexGrid& grid, const FieldList& list, const QString& header,
                       std::vector<bool>& chosen);
    // A click on a checklist grid: toggles the row's box and its "<name><suffix>" entry in List1.
    void toggleCheckRow(forms::FlexGrid& grid, std::vector<bool>& chosen, const char* suffix);
    bool listed(const std::string& entry) const;
    // Adds an entry to List1 (at `index`, else at the end), shown as JoinedNameText shows it.
    void addListEntry(const std::string& entry, int index = -1);
    void removeListEntry(const std::string& entry);
    // Moves List1's entry `from` to place `to`, chosen there.
    void moveEntry(int from, int to);
    // The common end of OK: the notice, then the hand-over `build`; on success the report is read and
    // expanded and the dialog unloads, else the refusal is shown and the dialog stays open.
    void finishOk(const std::function<HandOverResult(ExpansionRequest&)>& build, bool dedup);
    void setWorking(bool working);
    // Open Data File's dialog for `box`: true where a file was chosen into it.
    bool chooseFile(forms::TextBox& box, const QString& title);
    // Shows File 1 of gMatchSetting in `box` (ShownFile1), which stands for it until it is shown another.
    void showFile1(forms::TextBox& box);
    // Open Data File's dialog for File 1's `box`: a file chosen is shown as File 1 is (ShownFile1), and the
    // box stands for it.
    void chooseFile1(forms::TextBox& box);
    virtual void setButtonsEnabled(bool on) = 0;

    bool working_ = false;
    bool done_ = false;
    ShownDataSource file1Shown_;
};

// "Select Additional Fields For Manual Review": the review fields of a linkage of two data files.
class DlgImport : public ReviewFieldDialog {
public:
    DlgImport();

    void Form_Load() override;
    void MSFlexGrid2_Click() { toggleCheckRow(MSFlexGrid2, rowChosen1, "_File1"); }
    void MSFlexGrid3_Click() { toggleCheckRow(MSFlexGrid3, rowChosen2, "_File2"); }
    void MSFlexGrid1_Click();
    void MSFlexGrid1_KeyDown(int& KeyCode, int Shift);
    void MSFlexGrid1_LostFocus();
    void MSFlexGrid1_Scroll();
    void cmbfldlist_Click() { choosePairName(cmbfldlist, 2); }
    void cmbfldlist0_Click() { choosePairName(cmbfldlist0, 5); }
    void cmdtolist_Click();
    void cmdopen1_Click() { chooseFile1(reclay1); }
    void cmdopen2_Click() { chooseFile(reclay2, QStringLiteral("Select File 2")); }
    void cmdhelp_Click();
    void cmdok_Click();

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox reclay1{*this, QStringLiteral("reclay1")};
    forms::CommandButton cmdopen1{*this, QStringLiteral("cmdopen1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::TextBox reclay2{*this, QStringLiteral("reclay2")};
    forms::CommandButton cmdopen2{*this, QStringLiteral("cmdopen2")};
    forms::Label Label5{*this, QStringLiteral("Label5")};
    forms::MSFlexGrid MSFlexGrid2{*this, QStringLiteral("MSFlexGrid2")};
    forms::Label Label6{*this, QStringLiteral("Label6")};
    forms::MSFlexGrid MSFlexGrid3{*this, QStringLiteral("MSFlexGrid3")};
    forms::CommandButton cmdtolist{*this, QStringLiteral("cmdtolist")};
    forms::Label Label4{*this, QStringLiteral("Label4")};
    forms::MSFlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::ComboBox cmbfldlist{*this, QStringLiteral("cmbfldlist")};
    forms::ComboBox cmbfldlist0{*this, QStringLiteral("cmbfldlist0")};
    forms::TextBox txtgrid{*this, QStringLiteral("txtgrid")};
    forms::TextBox txtgrid0{*this, QStringLiteral("txtgrid0")};
    forms::CommandButton cmdok{*this, QStringLiteral("cmdok")};
    forms::CommandButton cmdcancel{*this, QStringLiteral("cmdcancel")};

    std::vector<bool> rowChosen1;
    std::vector<bool> rowChosen2;
    std::int16_t highlightedRow = 0;

private:
    // The pairing grid's rows for a NAACCR 10 File 1: one a line of the item list.
    void fillItemRows();
    // Widens the pairing grid's first column to its item numbers.
    void fitItemColumn();
    void fillReviewList();
    void showPickList(forms::ComboBox& list);
    void choosePairName(forms::ComboBox& list, int col);
    void colourPairRow(int row, bool highlighted);
    bool isPairListed(const std::string& name1, const std::string& name2) const;
    void setButtonsEnabled(bool on) override;

    std::unique_ptr<FieldList> file1_;
    std::unique_ptr<FieldList> file2_;
};

// The same for a deduplication: one data file, one checklist grid, no control box.
class dlgimportDup : public ReviewFieldDialog {
public:
    dlgimportDup();

    void Form_Load() override;
    void MSFlexGrid1_Click() { toggleCheckRow(MSFlexGrid1, rowChosen, ""); }
    void cmdopen1_Click() { chooseFile1(reclay1); }
    void cmdhelp_Click();
    void OKButton_Click();

    forms::TextBox reclay1{*this, QStringLiteral("reclay1")};
    forms::CommandButton cmdopen1{*this, QStringLiteral("cmdopen1")};
    forms::MSFlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};

    std::vector<bool> rowChosen;

private:
    void setButtonsEnabled(bool on) override;

    std::unique_ptr<FieldList> file_;
};

} // namespace veltro
