/*
 * Runs a modal form that collects file paths and a source name and copies them into the shared
 * settings object. The opener's option state and callback wait in two file-level variables, so
 * they must be set before the form loads: Form_Load reads the first and cmdOK_Click calls the
 * second. The browse buttons share ChooseFile, which changes only the form's controls. Settings
 * are written in cmdOK_Click alone, so leaving by Cancel needs no undo.
 */
#include "frontend/configuration/dlg_name_desp.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/text_helpers.h"
#include "frontend/import/import_common.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

namespace veltro {

using namespace forms;

namespace {

// What the opener said when it showed the dialog.
bool gUserSourceSelected = false;
// Stays set after the dialog closes, until the next SetOpener replaces it, so whatever the
// callback captures must live as long as OK can still be pressed. May be empty; cmdOK_Click tests
// for that.
std::function<void(const std::string&)> gSourceNameBox;

constexpr long kFileBoxColor = 0xC0E0FFL;

} // namespace

DLGNameDesp::DLGNameDesp() : Form(QStringLiteral("DLGNameDesp")) {
    setCaption(QStringLiteral("Specify source of name frequency"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 6180, 5760);

    CancelButton.setCaption(QStringLiteral("Cancel"));
    CancelButton.Move(4680, 4800, 1215, 375);
    CancelButton.setTabIndex(0);
    sourceText.Move(120, 4260, 5775, 315);
    sourceText.setTabIndex(1);
    int tab = 2;
    // Tab order follows the order of these calls: 0 and 1 are taken above, so Frame1 gets 2,
    // Option1 3, and so on to cmdOK with 17. Inserting or moving a call renumbers those after it.
    // Positions are relative to the containing frame.
    auto place = [&tab](Control& c, double left, double top, double width, double height) {
        c.Move(left, top, width, height);
        c.setTabIndex(tab++);
    };
    Frame1.setCaption(QStringLiteral("Source for name frequency"));
    place(Frame1, 120, 60, 5775, 3780);
    Option1.setCaption(QStringLiteral("Frequency included"));
    place(Option1, 180, 300, 3000, 285);
    place(Frame2, 180, 600, 5415, 1560);
    Label4.setCaption(QStringLiteral("Comma delimited file of first name and frequency"));
    place(Label4, 120, 150, 5100, 255);
    place(File1, 120, 420, 4680, 315);
    place(Command1, 4860, 405, 375, 345);
    Label5.setCaption(QStringLiteral("Comma delimited file of  last  name and frequency"));
    place(Label5, 120, 840, 5100, 255);
    place(File2, 120, 1110, 4680, 315);
    place(Command2, 4860, 1095, 375, 345);
    Option2.setCaption(QStringLiteral("Frequency not included"));
    place(Option2, 180, 2280, 3000, 285);
    place(Frame3, 180, 2580, 5415, 960);
    Label3.setCaption(QStringLiteral("Comma delimited file of first name and last name"));
    place(Label3, 120, 150, 5100, 255);
    place(File3, 120, 420, 4680, 315);
    place(Command3, 4860, 405, 375, 345);
    Label1.setCaption(QStringLiteral("Type the name below for the source of name frequency"));
    place(Label1, 120, 3960, 5775, 255);
    cmdOK.setCaption(QStringLiteral("Ok"));
    place(cmdOK, 3300, 4800, 1215, 375);
    for (TextBox* box : {&File1, &File2, &File3}) {
        box->setBackColor(kFileBoxColor);
    }
    for (CommandButton* button : {&Command1, &Command2, &Command3}) {
        button->setStyle(vbButtonGraphical);
        button->setPicture(OpenFilePicture());
    }

    Command1.Click.connect(this, &DLGNameDesp::Command1_Click);
    Command2.Click.connect(this, &DLGNameDesp::Command2_Click);
    Command3.Click.connect(this, &DLGNameDesp::Command3_Click);
    cmdOK.Click.connect(this, &DLGNameDesp::cmdOK_Click);
    CancelButton.Click.connect(this, &DLGNameDesp::CancelButton_Click);
}

void DLGNameDesp::SetOpener(bool userSourceSelected, std::function<void(const std::string&)> sourceNameBox) {
    gUserSourceSelected = userSourceSelected;
    gSourceNameBox = std::move(sourceNameBox);
}

// The opener's values go in before Show because Form_Load reads them.
void DLGNameDesp::ShowFor(bool userSourceSelected, std::function<void(const std::string&)> sourceNameBox) {
    SetOpener(userSourceSelected, std::move(sourceNameBox));
    veltro::forms::forms::get<DLGNameDesp>().Show(vbModal);
}

void DLGNameDesp::Form_Load() {
    const MatchSetting& s = *gMatchSetting;
    // Both conditions are needed: 4 is the value cmdOK_Click stores for a source entered here, and
    // the opener must have that choice selected now. Otherwise the boxes are not filled from the
    // settings.
    if (s.namefreq() == 4 && gUserSourceSelected) {
        if (s.nameFileType() == 0) {
            Option1.setValue(true);
            File1.setBytes(s.firstNamePath());
            File2.setBytes(s.lastNamePath());
        } else if (s.nameFileType() == 1) {
            Option2.setValue(true);
            File3.setBytes(s.NamePath());
        }
        sourceText.setBytes(s.NameSource());
    }
    CancelButton.SetFocus();
}

// The option is selected before the file dialog opens, so it stays selected even if the user then
// cancels.
void DLGNameDesp::ChooseFile(CommonDialog& dialog, OptionButton& option, TextBox& box) {
    option.setValue(true);
    dialog.DialogTitle = QStringLiteral("Open Data File");
    dialog.Filter = QStringLiteral("(ALL Files)|*.*");
    dialog.FilterIndex = 1;
    dialog.FileName.clear();
    // In the folder of the file named already, else in the program folder.
    const std::string named = box.Bytes();
    dialog.InitDir = DisplayText(FolderOfPath(named).empty() ? text::ProgramFolder()
                                                             : text::WritablePath(FolderOfPath(named)));
    // Cancelling raises an error, which err captures; a nonzero number is how the code below tells
    // a cancel from a choice.
    dialog.CancelError = true;
    vb::ResumeNext err;
    err.Run([&] { dialog.ShowOpen(); });
    // The run reads the table: a choice that is no file for it keeps the box as it was.
    if (err.number() == 0 && !RefuseNotRegularFile(TypedBytes(dialog.FileName))) {
        box.setText(dialog.FileName);
    }
}

void DLGNameDesp::Command1_Click() {
    // File1 and File2 belong to the same option, so browsing for either selects Option1.
    ChooseFile(CommonDialog1, Option1, File1);
}
void DLGNameDesp::Command2_Click() {
    ChooseFile(CommonDialog2, Option1, File2);
}
void DLGNameDesp::Command3_Click() {
    ChooseFile(CommonDialog3, Option2, File3);
}

void DLGNameDesp::cmdOK_Click() {
    MatchSetting& s = *gMatchSetting;
    if (gSourceNameBox) {
        gSourceNameBox(sourceText.Bytes());
    }
    s.NameSource(sourceText.Bytes());
    // Only the paths of the selected kind are written; those of the other kind keep their earlier
    // values in the settings. With neither option selected, the else branch applies and type 1 is
    // stored.
    if (Option1.Value()) {
        s.nameFileType(0);
        s.firstNamePath(File1.Bytes());
        s.lastNamePath(File2.Bytes());
    } else {
        s.nameFileType(1);
        s.NamePath(File3.Bytes());
    }
    // Form_Load looks for this value before it restores the boxes.
    s.namefreq(4);
    Unload();
}

void DLGNameDesp::CancelButton_Click() {
    Unload();
}

} // namespace veltro
