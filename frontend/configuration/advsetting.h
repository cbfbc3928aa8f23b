#pragma once

#include "frontend/core/match_setting.h"
#include "platform/forms/forms.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

// The m-probability dialogs of the configuration windows: the deduplication window's `advsetting1` and the
// linkage window's `advsetting0`, which adds the source of the name frequencies. One implementation; the
// differences live in a table of their own (MProbabilityLook).
namespace veltro {

// The user-specified list is read into this many entries; entries past them are ignored.
inline constexpr int kMweightEntries = 51;

// The default m-probability of a matching item: 0.95, then by method letter, then by the shown name
// ("SEX", a name beginning with "RACE"), then by the base number compared as text; a later rule that
// matches overrides an earlier one.
double DefaultMProbability(const std::string& shownName, const std::string& letter, const std::string& base);
// A number as the dialog shows it: up to 15 significant digits, no trailing zeros, a point as decimal
// separator whatever the locale (the configuration file and the engine read it back so).
QString MProbabilityText(double value);
// `Mweights` split at ",", cut to kMweightEntries.
std::vector<std::string> MweightEntries(const std::string& list);
// A user-specified cell that may be stored: a number above 0 and below 0.9999999.
bool IsAcceptedMProbability(const QString& text, double* value = nullptr);

// What tells the two dialogs apart.
struct MProbabilityLook {
    QString formName;
    QString caption;
    QString ownerName; // the configuration window whose matching grid is read
    std::array<double, 3> widths;
    QString defaultHeader;
    QString resetCaption;
    int groupItems;
    // With the box cleared the linkage dialog checks nothing.
    bool checkWhenCleared;
    // The linkage dialog says why a value is refused.
    bool rangeMessage;
    bool nameFrequency;
};

class MProbabilityDialog : public forms::Form {
public:
    explicit MProbabilityDialog(const MProbabilityLook& look);

    void Form_Load() override;
    void chkMprob_Click();
    void MSFlexGrid1_Click();
    void MSFlexGrid1_Scroll();
    void txtgrid_Change();
    void txtgrid_KeyDown(int& KeyCode, int Shift);
    void txtgrid_LostFocus();
    void CmdReset_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void comhelp_Click();
    void cblgroup_Click();
    void cblgroup_LostFocus();
    bool CheckUserColumn();
    // At OK, before anything is written: when the configuration file could not keep the user-specified
    // column (`texts`, as OK would store them) as the list of m-probabilities, says so naming the row, makes
    // that cell current and returns true.
    bool RefuseUnstoredWeight(const std::vector<std::string>& texts);
    enum class Direction { Up, Down };
    void MoveCellEditor(Direction direction);

    // The data rows of the grid (the header row not counted).
    int DataRows() const { return MSFlexGrid1.Rows() - 1; }

    forms::CheckBox chkMprob{*this, QStringLiteral("chkMprob")};
    forms::CommandButton comhelp{*this, QStringLiteral("comhelp")};
    forms::FlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::TextBox txtgrid{*this, QStringLiteral("txtgrid")};
    forms::ComboBox cblgroup{*this, QStringLiteral("cblgroup")};
    forms::CommandButton CmdReset{*this, QStringLiteral("CmdReset")};
    forms::CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};
    forms::CommandButton cmdOk{*this, QStringLiteral("cmdOk")};

protected:
    const MProbabilityLook& look() const { return look_; }
    // The name-frequency panel of the linkage dialog: its choice at load and on OK.
    virtual void LoadNameFrequency() {}
    virtual void StoreNameFrequency() {}

private:
    void OpenEditor();
    void WriteEditor();

    MProbabilityLook look_;
    bool loading_ = false;
};

// The deduplication window's dialog.
class advsetting1 : public MProbabilityDialog {
public:
    advsetting1();
};

// The linkage window's dialog, with the source of the name frequencies.
class advsetting0 : public MProbabilityDialog {
public:
    advsetting0();

    void Command1_Click();

    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::OptionButton Option1{Frame1, QStringLiteral("Option1")};
    forms::OptionButton Option3{Frame1, QStringLiteral("Option3")};
    forms::OptionButton Option4{Frame1, QStringLiteral("Option4")};
    forms::OptionButton Option2{Frame1, QStringLiteral("Option2")};
    forms::TextBox Text1{Frame1, QStringLiteral("Text1")};
    forms::CommandButton Command1{Frame1, QStringLiteral("Command1")};

protected:
    void LoadNameFrequency() override;
    void StoreNameFrequency() override;
};

} // namespace veltro
