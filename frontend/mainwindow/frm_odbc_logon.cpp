#include "frontend/mainwindow/frm_odbc_logon.h"

#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/shown_data_source.h"
#include "frontend/core/unstored_values.h"
#include "frontend/mainwindow/logon_config_window.h"
#include "frontend/mainwindow/odbc_data_sources.h"

namespace veltro {

using namespace forms;

namespace {

void Message(const QString& text) {
    MsgBox(text, vbOKOnly, QString::fromLatin1(kAppTitle));
}

// What the registrar is told of `value`, `subject` typed into the box `box`, that the configuration file
// cannot keep as it is (`refused`, from StoresConfigValue): Save and Run would refuse it later, where no box
// can mend it.
QString UnstorableText(const char* subject, const char* box, std::string_view value,
                       const RefusedValue& refused) {
    return QString::fromStdString(
        UnstoredValueText(subject, value, refused, std::string("in the ") + box + " box"));
}

// The entry of `list` after "(None)" spelt exactly as `text`, or -1.
int ListedEntry(const ComboBox& list, const QString& text) {
    for (int i = 1; i < list.ListCount(); ++i) {
        if (list.List(i) == text) {
            return i;
        }
    }
    return -1;
}

} // namespace

frmODBCLogon::frmODBCLogon() : Form(QStringLiteral("frmODBCLogon")) {
    setCaption(QStringLiteral("ODBC Logon"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 5490, 4230);

    fraStep3.setCaption(QStringLiteral("Connection Values"));
    fraStep3.Move(120, 120, 5160, 1680);
    fraStep3.setTabIndex(0);
    const char* captions[] = {"&DSN:", "&UID:", "&Password:"};
    Control* inputs[] = {&cboDSNList, &txtUID, &txtPWD};
    for (int i = 1; i <= 3; ++i) {
        Label& label = lblStep3.Load(i);
        label.setCaption(QString::fromLatin1(captions[i - 1]));
        label.Move(180, 330 + (i - 1) * 420, 1080, 255);
        // Each label comes just before its input, so that its access key reaches it.
        label.setTabIndex(2 * i - 1);
        inputs[i - 1]->Move(1320, 285 + (i - 1) * 420, 3660, 315);
        inputs[i - 1]->setTabIndex(2 * i);
    }
    // A double-click on a password's mask selects it alone, for a new password typed over it.
    cboDSNList.setSelectsMask(true);
    txtPWD.setPasswordChar(QStringLiteral("*"));

    Label1.setCaption(QStringLiteral("Select Patients by Dx Date =>"));
    Label1.Move(300, 1995, 2640, 255);
    Label1.setTabIndex(7);
    Option1.setCaption(QStringLiteral("No"));
    Option1.Move(3060, 1950, 900, 315);
    Option1.setTabIndex(8);
    Option2.setCaption(QStringLiteral("Yes"));
    Option2.Move(4080, 1950, 900, 315);
    Option2.setTabIndex(9);

    frmsubset.setCaption(QStringLiteral("Dx Date (yyyymmdd)"));
    frmsubset.Move(120, 2400, 5160, 780);
    frmsubset.setVisible(false);
    frmsubset.setTabIndex(10);
    Label2.setCaption(QStringLiteral("from"));
    Label2.Move(180, 360, 540, 255);
    Label2.setTabIndex(11);
    txtDatefrom.Move(780, 315, 1560, 315);
    txtDatefrom.setTabIndex(12);
    Label3.setCaption(QStringLiteral("to"));
    Label3.Move(2700, 360, 360, 255);
    Label3.setTabIndex(13);
    txtdateto.Move(3120, 315, 1560, 315);
    txtdateto.setTabIndex(14);

    cmdOK.setCaption(QStringLiteral("&OK"));
    cmdOK.Move(2640, 3330, 1215, 405);
    cmdOK.setTabIndex(15);
    cmdCancel.setCaption(QStringLiteral("Cancel"));
    cmdCancel.setCancel(true);
    cmdCancel.Move(4020, 3330, 1215, 405);
    cmdCancel.setTabIndex(16);

    Option1.Click.connect(this, &frmODBCLogon::Option1_Click);
    Option2.Click.connect(this, &frmODBCLogon::Option2_Click);
    cboDSNList.Click.connect(this, &frmODBCLogon::cboDSNList_Click);
    cmdOK.Click.connect(this, &frmODBCLogon::cmdOK_Click);
    cmdCancel.Click.connect(this, &frmODBCLogon::cmdCancel_Click);
}

void frmODBCLogon::GetDSNsAndDrivers() {
    cboDSNList.AddItem(QStringLiteral("(None)"));
    // Each name keeps the driver manager's bytes, whatever the encoding of the text the box shows.
    for (const std::string& name : ListOdbcDataSources())
        cboDSNList.AddItemBytes(name);
    cboDSNList.setListIndex(0);
}

void frmODBCLogon::cboDSNList_Click() {
    // An entry chosen is the driver manager's name, and what is typed after it is read against it.
    const int entry = cboDSNList.ListIndex();
    if (entry >= 0)
        dataSourceShown_ = ShownDataSource::Listed(cboDSNList.ListBytes(entry));
}

void frmODBCLogon::ShowDataSource(std::string_view dataSource) {
    dataSourceShown_ = ShownDataSource::Masked(dataSource, gMatchSetting->Password());
    openedShown_ = dataSourceShown_;
    // A name shown as it is stored (nothing masked) puts the list on the entry of its bytes, of two that
    // show alike.
    if (dataSourceShown_.Text() == DisplayText(dataSource))
        cboDSNList.setTextBytes(dataSource);
    else
        cboDSNList.setText(dataSourceShown_.Text());
    // Typed back after a choice, the text the dialog opened with stands for its data source, not for an
    // entry that shows the same text.
    cboDSNList.setUnlistedText(openedShown_.Text());
}

void frmODBCLogon::Form_Load() {
    GetDSNsAndDrivers();
    const MatchSetting& settings = *gMatchSetting;
    ShowDataSource(settings.DataSource());
    if (settings.subsetting() == vb::kTrue) {
        frmsubset.setVisible(true);
        Option2.setValue(true);
        txtDatefrom.setBytes(settings.dxdatefrom());
        txtdateto.setBytes(settings.dxdateto());
    } else {
        frmsubset.setVisible(false);
        Option1.setValue(true);
    }
    CenterForm(*this);
}

void frmODBCLogon::Option1_Click() {
    frmsubset.setVisible(false);
}

void frmODBCLogon::Option2_Click() {
    frmsubset.setVisible(true);
}

void frmODBCLogon::cmdOK_Click() {
    // Case matters: "(none)" typed by hand is taken as a name.
    const QString text = cboDSNList.Text();
    if (text == QLatin1String("(None)")) {
        refuse(cboDSNList, QStringLiteral("Please Select the Data Source"));
        return;
    }
    // A name of the list typed in full is the driver manager's name, but for the text the dialog opened with.
    // Any other text is read against what the box stands for, the data source it was given or the entry last
    // chosen: a mask that hides nothing it could stand for is no password, a mask whose password the text
    // typed would change or text it would hide are no data source the user saw, and nothing is written.
    std::optional<std::string> dataSource;
    const bool opened = text != dataSourceShown_.Text() && text == openedShown_.Text();
    const int listed = text != dataSourceShown_.Text() && !opened ? ListedEntry(cboDSNList, text) : -1;
    TypedRefused refused;
    if (opened) {
        // After a choice, the text the dialog opened with, typed back in full, stands for what it stood for
        // then, its passwords included, though an entry shows the same text.
        const std::vector<qsizetype> typed(static_cast<size_t>(text.size()), -1);
        dataSource = openedShown_.OfTyped(text, &refused, &typed);
    } else if (listed >= 0) {
        dataSource = cboDSNList.ListBytes(listed);
    } else {
        const std::optional<std::vector<qsizetype>> origins = cboDSNList.ShownOrigins();
        dataSource = dataSourceShown_.OfTyped(text, &refused, origins ? &*origins : nullptr);
    }
    if (!dataSource) {
        refuse(cboDSNList, TypedRefusalMessage(refused, QStringLiteral("DSN")));
        return;
    }
    // Taken, a value the configuration file cannot keep would be refused by Save and Run, where no box can
    // mend it.
    const std::string user = txtUID.Bytes();
    RefusedValue unstorable;
    if (!StoresConfigValue("Tabard Database", "Data Source", *dataSource, &unstorable)) {
        refuse(cboDSNList, UnstorableText("The data source", "DSN", *dataSource, unstorable));
        return;
    }
    if (!StoresConfigValue("Tabard Database", "User ID", user, &unstorable)) {
        refuse(txtUID, UnstorableText("The user ID", "UID", user, unstorable));
        return;
    }
    const std::shared_ptr<MatchSetting> settings = gMatchSetting;
    settings->DataSource(*dataSource);
    settings->UserID(user);
    settings->Password(txtPWD.Bytes());
    if (settings->DataSource().empty()) {
        refuse(cboDSNList, QStringLiteral("Please select the Data Source."));
        return;
    }
    if (Option2.Value()) {
        settings->subsetting(vb::kTrue);
        // Only the lengths are checked: the engine takes the dates as they are.
        if (txtDatefrom.Text().size() != 8 || txtdateto.Text().size() != 8) {
            Message(QStringLiteral("The Date format should be YYYYMMDD"));
            return;
        }
        const std::string from = txtDatefrom.Bytes();
        const std::string to = txtdateto.Bytes();
        if (!StoresConfigValue("Tabard Database", "Low Dx date", from, &unstorable)) {
            refuse(txtDatefrom, UnstorableText("The from date", "from", from, unstorable));
            return;
        }
        if (!StoresConfigValue("Tabard Database", "High Dx date", to, &unstorable)) {
            refuse(txtdateto, UnstorableText("The to date", "to", to, unstorable));
            return;
        }
        settings->dxdatefrom(from);
        settings->dxdateto(to);
    } else if (Option1.Value()) {
        settings->subsetting(vb::kFalse);
    }
    Unload();
    ShowConfigWindowAfterLogon();
}

void frmODBCLogon::refuse(ComboBox& box, const QString& message) {
    Message(message);
    box.ResumeTyping();
}

void frmODBCLogon::refuse(TextBox& box, const QString& message) {
    Message(message);
    box.SetFocus();
}

void frmODBCLogon::cmdCancel_Click() {
    gMatchSetting->DataSource(std::string());
    Unload();
}

void ShowLogon(std::string_view dataSource) {
    // A dialog still loaded, hidden, would show what it was given for another task: its data source, with
    // the password that the box stands for.
    if (Form* earlier = FindForm(QStringLiteral("frmODBCLogon"))) {
        earlier->Unload();
    }
    frmODBCLogon& logon = veltro::forms::forms::get<frmODBCLogon>();
    logon.ShowDataSource(dataSource);
    logon.Show(vbModal);
}

void ShowLogonForOpenedConfiguration() {
    ShowLogon(gMatchSetting->DataSource());
}

} // namespace veltro
