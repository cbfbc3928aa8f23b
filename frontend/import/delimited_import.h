#pragma once

#include "frontend/core/text_helpers.h"
#include "frontend/import/column_naming.h"
#include "frontend/import/import_common.h"
#include "platform/forms/forms.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace veltro::text {
class LineReader;
}

// The delimited import dialog: which delimited file, its delimiter, whether its first line holds the names,
// and the columns named in the preview's header row. One implementation serves File 1 (or the deduplicated
// file) as `Importer` and File 2 as `Importer0`; the role decides the settings read and written, the
// configuration window returned to and the help context.
namespace veltro {

class DelimitedImportDialog : public forms::Form {
public:
    using Role = ImportRole;

    Role role() const { return role_; }

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox txtdatasetname{*this, QStringLiteral("txtdatasetname")};
    forms::CommandButton cmdopendataset{*this, QStringLiteral("cmdopendataset")};
    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::OptionButton optcomma{Frame1, QStringLiteral("optcomma")};
    forms::OptionButton opttab{Frame1, QStringLiteral("opttab")};
    forms::OptionButton optSemiColon{Frame1, QStringLiteral("optSemiColon")};
    forms::OptionButton optspace{Frame1, QStringLiteral("optspace")};
    forms::OptionButton optother{Frame1, QStringLiteral("optother")};
    forms::TextBox txtOther{Frame1, QStringLiteral("txtOther")};
    forms::CheckBox opt1strow{Frame1, QStringLiteral("opt1strow")};
    forms::Label lblcolheader{*this, QStringLiteral("lblcolheader")};
    forms::Panel3D SSPanel3{*this, QStringLiteral("SSPanel3")};
    forms::MSFlexGrid MSFlexGrid1{SSPanel3, QStringLiteral("MSFlexGrid1")};
    forms::ComboBox Combo1{*this, QStringLiteral("Combo1")};
    forms::CommandButton cmdApply{*this, QStringLiteral("cmdApply")};
    forms::CommandButton cmdok{*this, QStringLiteral("cmdok")};
    forms::CommandButton cmdcancel{*this, QStringLiteral("cmdcancel")};
    forms::CommandButton comhelp6{*this, QStringLiteral("comhelp6")};
    forms::CommonDialog comdlg{*this, QStringLiteral("comdlg")};

    void Form_Load() override;
    // Pre-fills the dialog from the settings when their delimiter is one of the four offered.
    void init();
    void cmdopendataset_Click();
    void cmdApply_Click();
    void cmdok_Click();
    void cmdcancel_Click();
    void comhelp6_Click();
    void MSFlexGrid1_Click();
    void MSFlexGrid1_Scroll();
    void Combo1_Change();
    void Combo1_Click();
    void Combo1_LostFocus();

    // The delimiter of the selected option: "," tab ";" blank, or the "Other" text as typed; empty when no
    // option is selected.
    QString SelectedDelimiter() const;
    // Selects the option of the stored delimiter (9, 32, 44, 59) and says whether there was one.
    bool ShowDelimiterOptions();
    // Fills the naming list: "[NOT SELECTED]", then the third field of each line of "\VeclarV9.csv".
    void FillColumnNameList();

    // The bytes the preview's header cells stand for, left to right.
    std::vector<std::string> headers() const;
    // 1 when the last preview after a file choice skipped a header line, else 0.
    int rowOffset() const { return rowOffset_; }

protected:
    DelimitedImportDialog(const QString& formName, Role role);

private:
    using Fields = std::array<std::string, kMaxDelimitedColumns>;

    // The preview after the file choice: splits at one character, passes over every error.
    void previewAfterFileChoice();
    // The set-up the three fillers share: opens the data file, shapes the grid, reads and splits line 1
    // (into `fields`) and returns its number of fields. Rows 1 to 20 are emptied. Throws the file's errors.
    int setUp(text::LineReader& in, const std::string& delimiter, Fields& fields);
    void shapeGrid();
    // Splits one line into `fields` (all emptied first); throws when it holds more than 601 fields.
    static int split(const std::string& line, const std::string& delimiter, Fields& fields);
    void writeRow(int row, const Fields& fields, int n);
    // Puts stored bytes into a preview cell; the column widens where it would not show them whole.
    void showInColumn(int row, int col, std::string_view bytes);
    // The delimiter the previews split at: the first character of the delimiter text.
    static std::string splitDelimiter(const QString& delimiterText);
    std::int32_t storedDelimiter() const;
    // Says once, before OK stores the description, that named columns of the preview hold values in double
    // quotes.
    void tellOfQuotedValues(const ColumnDescription& d);
    // Why OK refuses the name of the column `d` refused, naming the column.
    QString refusedNameText(const ColumnDescription& d) const;
    void showMessage(const QString& text, int buttonsAndIcon = forms::vbOKOnly);

    Role role_;
    int rowOffset_ = 0;
};

// File 1 of a linkage, or the file of a deduplication.
class Importer : public DelimitedImportDialog {
public:
    Importer() : DelimitedImportDialog(QStringLiteral("Importer"), Role::File1) {}
};

// File 2 of a linkage.
class Importer0 : public DelimitedImportDialog {
public:
    Importer0() : DelimitedImportDialog(QStringLiteral("Importer0"), Role::File2) {}
};

} // namespace veltro
