#pragma once

#include "frontend/import/import_common.h"
#include "frontend/import/record_layout_file.h"
#include "platform/forms/forms.h"

#include <string_view>
#include <vector>

// The fixed-width import dialog: the data file, its record layout in the layout editor (a grid with a text
// box laid over the cell being edited), the layout file behind the File menu, a preview of the first 20
// records cut by the layout, and OK, which saves the layout file and writes the file's description into the
// settings. One implementation serves File 1 (or the deduplicated file) as `importerFix` and File 2 as
// `importerFix0`; the role carries their differences (labels, captions, messages, help context, the
// settings written, the fields a layout line may have, when Open resets the editor).
namespace veltro {

class FixedWidthImportDialog : public forms::Form {
public:
    using Role = ImportRole;
    // Layout grid columns.
    enum : int { kMarkerCol = 0, kNameCol = 1, kStartCol = 2, kLengthCol = 3 };
    static constexpr int kMaxPreviewItems = 600;

    Role role() const { return role_; }

    forms::Menu menuFile{*this, QStringLiteral("menuFile")};
    forms::Menu menuNAACCR{menuFile, QStringLiteral("menuNAACCR")};
    forms::Menu menuNaaccr9{menuNAACCR, QStringLiteral("menuNaaccr9")};
    forms::Menu menuNAACCR10{menuNAACCR, QStringLiteral("menuNAACCR10")};
    forms::Menu menuNAACCR11{menuNAACCR, QStringLiteral("menuNAACCR11")};
    forms::Menu menuNAACCR12;
    forms::Menu menuOpen{menuFile, QStringLiteral("menuOpen")};
    forms::Menu menuNew{menuFile, QStringLiteral("menuNew")};
    forms::Menu menuSave{menuFile, QStringLiteral("menuSave")};
    forms::Menu menuSaveas{menuFile, QStringLiteral("menuSaveas")};

    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::TextBox txtdatasetname{*this, QStringLiteral("txtdatasetname")};
    forms::Label Label4{*this, QStringLiteral("Label4")};
    forms::TextBox txtRecLayout{*this, QStringLiteral("txtRecLayout")};
    // "Command1" in importerFix, "cmdOpenData" in importerFix0.
    forms::CommandButton cmdOpenLayout;
    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::MSFlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::TextBox txtgrid{*this, QStringLiteral("txtgrid")};
    forms::ComboBox cmbType{*this, QStringLiteral("cmbType")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::MSFlexGrid MSFlexGrid2{*this, QStringLiteral("MSFlexGrid2")};
    forms::CommandButton cmdApply{*this, QStringLiteral("cmdApply")};
    forms::CommandButton cmdok{*this, QStringLiteral("cmdok")};
    forms::CommandButton cmdcancel{*this, QStringLiteral("cmdcancel")};
    // "comhelp7" in importerFix, "comhelp8" in importerFix0.
    forms::CommandButton comhelp;
    forms::CommonDialog Comdlg{*this, QStringLiteral("Comdlg")};

    // The editor's state.
    std::int32_t editRow = 1;
    std::int32_t editCol = 1;
    bool rowSelected = false;

    void Form_Load() override;
    void cmdApply_Click();
    void cmdok_Click();
    void cmdcancel_Click();
    void comhelp_Click();

    // Record layout editor.
    void InitLayoutGrid();
    // Stores and checks the editor's text and moves the editor: 0 stays, 1 next cell, 2 left, 3 up, 4 down,
    // 5 the next row's first cell (appending a row at the end). A failed check stops it where it is.
    void moveNextCell(std::int32_t direction);
    // The positive whole-number check of the current cell (Start Position and Length only).
    bool isInt();
    bool ValidateRecordLayout();
    void txtgrid_KeyDown(int& KeyCode, int Shift);
    void txtgrid_KeyPress(int& KeyAscii);
    void txtgrid_LostFocus();
    void MSFlexGrid1_Click();
    void MSFlexGrid1_KeyDown(int& KeyCode, int Shift);
    void MSFlexGrid1_Scroll();

    // Record layout files.
    void ReadRecordLayoutFile();
    // Writes the layout rows to the file named in the layout box; says why when it cannot.
    bool WriteRecordLayoutFile();
    void menuNaaccr_Click(int version);
    void menuOpen_Click();
    void menuNew_Click();
    void menuSave_Click();
    void menuSaveas_Click();

    // The layout rows (grid rows 1 to Rows - 2) as items.
    std::vector<RecordLayoutItem> layoutItems() const;
    int layoutRows() const { return MSFlexGrid1.Rows() - 2; }

protected:
    FixedWidthImportDialog(const QString& formName, Role role);

private:
    void shapeLayoutGrid(const QString& nameHeader);
    void emptyPreview();
    void placeEditor();
    // Puts the editor's text into a layout cell: the cell's own bytes while the text is the one they show.
    void storeEditor(int row, int col);
    void hideEditor();
    void showMessage(const QString& text, int buttonsAndIcon = forms::vbOKOnly);
    void cannotOverwrite();
    // The save dialog; false when cancelled. The layout box takes the chosen path.
    bool askLayoutPath();
    // Saves the layout for OK: false when OK must stop.
    bool saveForOk();
    // Before the layout is saved or stored: when a layout cell holds a comma, which the layout file and the
    // configuration file would read as the start of the next field, says so naming its row, makes that
    // cell current and gives true.
    bool refuseComma();
    // At OK: when the configuration file could not keep a column of the layout as the list of names, start
    // positions or lengths (a line break or a NUL in a cell, blanks or quotes around the list, or the list
    // too long), says so naming the cell's row, makes that cell current and gives true.
    bool refuseUnstoredCell();
    // The configuration file's section that keeps the names of the data file and of its layout.
    std::string_view fileSection() const;
    // Shows `message` as a refusal and makes the cell it speaks of current; gives true.
    bool refuseCell(int row, int col, const QString& message);
    void fillPreview();

    Role role_;
};

// File 1 of a linkage, or the file of a deduplication.
class importerFix : public FixedWidthImportDialog {
public:
    importerFix() : FixedWidthImportDialog(QStringLiteral("importerFix"), Role::File1) {}
};

// File 2 of a linkage.
class importerFix0 : public FixedWidthImportDialog {
public:
    importerFix0() : FixedWidthImportDialog(QStringLiteral("importerFix0"), Role::File2) {}
};

} // namespace veltro
