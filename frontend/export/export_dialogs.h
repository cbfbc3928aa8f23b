#pragma once

#include "frontend/writers/export_review.h"
#include "platform/forms/forms.h"

#include <optional>
#include <string>
#include <string_view>

// The export dialogs that write from the review's pairs alone: the review results file for the Tabard
// database, the deduplicated records and pairs files of a Tabard deduplication, and the non-matches of
// File 2. Each Export asks the review state through ReviewExport; a writer's failure is shown and leaves
// the dialog open with its choices.
namespace veltro::exports {

// Opens a written export file with the desktop's program for it; where no program opens it, says where
// the file was written. An empty path opens nothing.
void OpenWritten(const QString& path);

// The review results file for the Tabard database.
class Tabardexportdlg : public forms::Form {
public:
    Tabardexportdlg();

    void Form_Load() override;
    void cmdopen1_Click();
    void OKButton_Click();
    void CancelButton_Click() { Unload(); }

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox Tabardreport{*this, QStringLiteral("Tabardreport")};
    forms::CommandButton cmdopen1{*this, QStringLiteral("cmdopen1")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommonDialog Comdlg1{*this, QStringLiteral("Comdlg1")};
};

// The two boxes of DupexportDlg, kept from one showing to the next.
struct DupExportState {
    QString recordsFile;
    QString pairsFile;
};
DupExportState& TheDupExportState();

// The deduplicated records file and the pairs file of a deduplication of the Tabard database.
class DupexportDlg : public forms::Form {
public:
    DupexportDlg();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void cmdopen1_Click();
    void cmdopen2_Click();
    void OKButton_Click();
    void CancelButton_Click() { Unload(); }

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox dupreport1{*this, QStringLiteral("dupreport1")};
    forms::CommandButton cmdopen1{*this, QStringLiteral("cmdopen1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::TextBox dupreport2{*this, QStringLiteral("dupreport2")};
    forms::CommandButton cmdopen2{*this, QStringLiteral("cmdopen2")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommonDialog Comdlg1{*this, QStringLiteral("Comdlg1")};
};

// Every record of File 2 that no true or uncertain pair names.
class nonexportdlg : public forms::Form {
public:
    nonexportdlg();

    void Form_Load() override;
    void Command1_Click();
    void cmdok_Click();
    void cmdcancel_Click() { Unload(); }

    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::TextBox Text1{*this, QStringLiteral("Text1")};
    forms::CommandButton Command1{*this, QStringLiteral("Command1")};
    forms::CommandButton cmdok{*this, QStringLiteral("cmdok")};
    forms::CommandButton cmdcancel{*this, QStringLiteral("cmdcancel")};
    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::CommonDialog Comdlg1{*this, QStringLiteral("Comdlg1")};

    // The review's configuration and its File 2, as read at load; empty when the review has no File 2.
    std::string configPath;
    std::string file2Path;

private:
    bool hasFile2_ = false;
};

// The text nonexportdlg explains itself with.
QString NonMatchExplanation();

// A save dialog of an export asking for its output file: the program folder's "\export\" folder, no
// name proposed. Returns the chosen file, or an empty text when the user cancelled.
QString AskExportFile(forms::CommonDialog& dialog, const QString& title);

// A save dialog asking for an output file in "\export\" whose Cancel is no error: the chosen file, or an
// empty text after Cancel.
QString AskOutputFile(forms::CommonDialog& dialog, const QString& title);
// An Open dialog for a data file or a settings name; nothing after Cancel.
std::optional<QString> AskOpenFile(forms::CommonDialog& dialog, const QString& title, const QString& filter,
                                   std::string_view storedFolder);
// "Select File 1" / "Select File 2": an Open dialog in "\data\". A chosen file becomes the dialog's data
// file of that number, shown in `shownIn`; `isFile1` says which was chosen last. Cancel changes nothing.
void ChooseDataFile(forms::CommonDialog& dialog, int fileNo, forms::TextBox& shownIn, std::string& dataFile,
                    bool& isFile1);
// What every field-choosing export dialog does on loading: centres the window, sets its fonts and reads
// the review's configuration into the settings again. Returns the configuration's path.
std::string LoadReviewConfiguration(forms::Form& form);
// The options dialog, which opens on its Export tab while an export dialog is loaded.
void ShowExportOptions();
// Shows a writer's refusal or failure; true when it wrote what was asked (nothing, for empty names).
bool ReportOutcome(const ExportOutcome& outcome);

} // namespace veltro::exports
