#pragma once

#include "frontend/core/shown_data_source.h"
#include "platform/forms/forms.h"

#include <string_view>

namespace veltro {

// "ODBC Logon": the modal dialog that takes the database's data source name, user ID and password, and
// whether only patients diagnosed within a date range are read, into gMatchSetting; its OK then opens the
// configuration window (ShowConfigWindowAfterLogon). The password goes into the settings object only. Each
// load lists the data sources again and starts with empty user and password boxes; the data source box
// keeps the text it was given, and what that text stands for, until it is given another. Shown only through
// ShowLogon, which loads it afresh for the task at hand.
class frmODBCLogon : public forms::Form {
public:
    frmODBCLogon();

    // Fills cboDSNList: "(None)" first, then the driver manager's data sources; selects "(None)".
    void GetDSNsAndDrivers();

    // Shows `dataSource` in cboDSNList, its passwords (and gMatchSetting's password) masked; the box stands
    // for that data source until it is shown another, or an entry of its list is chosen, and its text typed
    // back as shown stands for it after a choice too.
    void ShowDataSource(std::string_view dataSource);

    void Form_Load() override;
    void Option1_Click();
    void Option2_Click();
    // An entry chosen (by the user or by code) stands for its bytes as the driver manager listed them, and
    // text typed after it is read against it.
    void cboDSNList_Click();
    // Checks the choice, writes the settings, unloads the dialog and opens the configuration window. A
    // failed check shows its message and leaves the dialog open; a data source holding a mask that stands
    // for no password, or a data source, user or date that the configuration file could not keep, is refused
    // before it is written, and the keyboard goes back to its box as the user left it.
    void cmdOK_Click();
    // Empties the settings' DataSource and unloads the dialog.
    void cmdCancel_Click();

    forms::Frame fraStep3{*this, QStringLiteral("fraStep3")};
    forms::ControlArray<forms::Label> lblStep3{fraStep3, QStringLiteral("lblStep3")};
    forms::ComboBox cboDSNList{fraStep3, QStringLiteral("cboDSNList")};
    forms::TextBox txtUID{fraStep3, QStringLiteral("txtUID")};
    forms::TextBox txtPWD{fraStep3, QStringLiteral("txtPWD")};
    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::OptionButton Option1{*this, QStringLiteral("Option1")};
    forms::OptionButton Option2{*this, QStringLiteral("Option2")};
    forms::Frame frmsubset{*this, QStringLiteral("frmsubset")};
    forms::Label Label2{frmsubset, QStringLiteral("Label2")};
    forms::TextBox txtDatefrom{frmsubset, QStringLiteral("txtDatefrom")};
    forms::Label Label3{frmsubset, QStringLiteral("Label3")};
    forms::TextBox txtdateto{frmsubset, QStringLiteral("txtdateto")};
    forms::CommandButton cmdOK{*this, QStringLiteral("cmdOK")};
    forms::CommandButton cmdCancel{*this, QStringLiteral("cmdCancel")};

private:
    // Shows `message` about the text of `box` and gives the box the keyboard back, its text, caret and undo
    // as the user left them.
    void refuse(forms::ComboBox& box, const QString& message);
    void refuse(forms::TextBox& box, const QString& message);

    // What the box stands for: the data source it was given, or the entry last chosen; and the data source
    // it was given, which a text typed back as it was shown still stands for after a choice.
    ShownDataSource dataSourceShown_;
    ShownDataSource openedShown_;
};

// Shows frmODBCLogon modally for the task at hand, loaded afresh whatever an earlier showing left: its box
// shows `dataSource`, and its date range is gMatchSetting's. It has closed when this returns.
void ShowLogon(std::string_view dataSource);
// ShowLogon for the configuration just read into gMatchSetting (File > Open, a recent item, the unattended
// start): its own data source.
void ShowLogonForOpenedConfiguration();

} // namespace veltro
