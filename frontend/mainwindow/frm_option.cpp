/*
 * Lays out the options dialog, fills it from the global options and match settings, and carries
 * edited values back. Form_Load fixes the mode in rules_; later handlers ask rules_ for the state
 * of Apply, the options OK puts in force and the values to save. A palette click copies a colour
 * into the swatch grid, whose cells are the only store of edited colours until Apply or OK reads
 * them. The grids read and colour just their current cell, so the helpers move it and put it back.
 */
#include "frontend/mainwindow/frm_option.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "frontend/mainwindow/dlg_naaccr.h"
#include "frontend/mainwindow/frm_veltro.h"
#include "frontend/mainwindow/toolbar_pictures.h"
#include "frontend/review/review_grids.h"
#include "platform/text/program_paths.h"

#include <QStringList>

namespace veltro {

using namespace forms;

namespace {

constexpr int kHelpContext = 15; // HH_HELP_CONTEXT
constexpr int kLegendUnmatched = 17;
constexpr int kLegendMissing = 19;

// A stored colour (signed 32 bits) as the controls hold it.
long ControlColor(std::int32_t stored) {
    // The step through uint32 keeps a negative number from being sign-extended where long has 64
    // bits: stored -2147483630 (0x80000012) becomes 2147483666 there, not a huge negative value
    // that would match no control colour.
    return static_cast<long>(static_cast<std::uint32_t>(stored));
}

// The grid colours its current cell, so that cell is moved and then restored. Without the restore,
// painting a swatch from code would change what ColorCellSelected and PaletteColor report.
void SetCellColor(FlexGrid& grid, int row, int col, long color) {
    const int oldRow = grid.Row();
    const int oldCol = grid.Col();
    grid.setRow(row);
    grid.setCol(col);
    grid.setCellBackColor(color);
    grid.setRow(oldRow);
    grid.setCol(oldCol);
}

// A grid of colour cells without fixed rows. Every row gets its height: the grid would otherwise keep row 0
// hidden as the fixed row it was at first.
void ShapeSwatchGrid(FlexGrid& grid, int rows, int cols, int fixedCols) {
    grid.setRows(rows);
    grid.setCols(cols);
    grid.setFixedRows(0);
    grid.setFixedCols(fixedCols);
    for (int row = 0; row < rows; ++row) {
        grid.setRowHeight(row, 270);
    }
}

} // namespace

// The red byte is the lowest: 0x0000FF is red and 0xFF0000 blue. Form_Load paints cell (row, col)
// of CRgrid2 from the same indexes, so the dimensions must match the 6 by 8 grid shaped in the
// constructor.
const long frmOption::kPalette[6][8] = {
    {0xFFFFFF, 0xC0C0FF, 0xC0E0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF},
    {0xE0E0E0, 0x8080FF, 0x80C0FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080, 0xFF80FF},
    {0xC0C0C0, 0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF},
    {0x808080, 0x0000C0, 0x0040C0, 0x00C0C0, 0x00C000, 0xC0C000, 0xC00000, 0xC000C0},
    {0x404040, 0x000080, 0x004080, 0x008080, 0x00C000, 0x808000, 0x800000, 0x800080},
    {vbButtonText, 0x000040, 0x404080, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040},
};

frmOption::frmOption() : Form(QStringLiteral("frmOption")) {
    setCaption(QStringLiteral("Options"));
    setBorderStyle(vbFixedDialog);
    setMaxButton(false);
    setMinButton(false);
    Move(0, 0, 6000, 5460);

    SSTab1.Move(120, 120, 5655, 4095);
    SSTab1.setTabCaption(0, QStringLiteral("Data Link"));
    SSTab1.setTabCaption(1, QStringLiteral("Manual Review"));
    SSTab1.setTabCaption(2, QStringLiteral("Export"));
    // Export stays in front unless Form_Load finds the review open and picks another tab. The
    // handlers are connected further down, so this selection does not reach SSTab1_Click while
    // rules_ still lacks its mode.
    SSTab1.setTab(2);

    TabardUser.setCaption(QStringLiteral("Tabard User"));
    TabardUser.Move(480, 840, 2400, 315);
    datalinkDefault.setCaption(QStringLiteral("Restore Defaults"));
    datalinkDefault.Move(3840, 3480, 1575, 375);

    sortframe.setCaption(QStringLiteral("Sort Setting"));
    sortframe.Move(240, 540, 5175, 735);
    CRoption1.setCaption(QStringLiteral("File 1"));
    CRoption1.Move(360, 300, 1455, 315);
    CRoption2.setCaption(QStringLiteral("File 2"));
    CRoption2.Move(2160, 300, 1455, 315);
    // One row for each editable colour: column 0 is the swatch, column 1 its label.
    ShapeSwatchGrid(CRgrid1, 4, 2, 1);
    CRgrid1.Move(240, 1440, 3330, 1140);
    // With no fixed column, each of the 48 cells can become the current one, which is how a click
    // picks its colour.
    ShapeSwatchGrid(CRgrid2, 6, 8, 0);
    CRgrid2.Move(3600, 1440, 1875, 1680);
    Rdefault.setCaption(QStringLiteral("Restore Defaults"));
    Rdefault.Move(3840, 3480, 1575, 375);

    Label4.setCaption(QStringLiteral("Include:"));
    Label4.Move(360, 600, 1455, 255);
    const std::pair<CheckBox*, const char*> statuses[] = {
        {&tMatch, "True match"}, {&fmatch, "False match"}, {&umatch, "Uncertain match"}};
    double top = 900;
    for (const auto& [box, caption] : statuses) {
        box->setCaption(QString::fromLatin1(caption));
        box->Move(480, top, 2000, 315);
        top += 360;
    }
    framedelimiter.Move(2760, 540, 2655, 2040);
    Label3.setCaption(QStringLiteral("Delimiter:"));
    Label3.Move(180, 300, 1455, 255);
    const std::pair<OptionButton*, const char*> delimiters[] = {
        {&optcomma, "Comma"}, {&opttab, "Tab"}, {&optsemi, "Semi Colon"}, {&optother, "Other"}};
    // The options stand at 600, 945, 1290 and 1635, which puts the last one, Other, beside its
    // text box at 1620.
    top = 600;
    for (const auto& [option, caption] : delimiters) {
        option->setCaption(QString::fromLatin1(caption));
        option->Move(300, top, 1335, 315);
        top += 345;
    }
    opttext.Move(1680, 1620, 555, 315);
    exportDefault.setCaption(QStringLiteral("Restore Defaults"));
    exportDefault.Move(3840, 3480, 1575, 375);

    cmdOk.setCaption(QStringLiteral("OK"));
    cmdOk.setDefault(true);
    cmdOk.Move(1800, 4380, 1215, 375);
    cmdCancel.setCaption(QStringLiteral("Cancel"));
    cmdCancel.setCancel(true);
    cmdCancel.Move(3120, 4380, 1215, 375);
    cmdApply.setCaption(QStringLiteral("Apply"));
    cmdApply.Move(4440, 4380, 1215, 375);
    // The pictures are registered before one is asked for by name below.
    RegisterToolbarPictures();
    cmdhelp.setStyle(vbButtonGraphical);
    cmdhelp.setPicture(LoadPicture(QStringLiteral("toolbar.help")));
    cmdhelp.setToolTipText(QStringLiteral("Help"));
    cmdhelp.Move(240, 4380, 450, 375);

    SSTab1.Click.connect(this, &frmOption::SSTab1_Click);
    CRgrid2.Click.connect(this, &frmOption::CRgrid2_Click);
    cmdOk.Click.connect(this, &frmOption::cmdOk_Click);
    cmdApply.Click.connect(this, &frmOption::cmdApply_Click);
    cmdCancel.Click.connect(this, &frmOption::cmdCancel_Click);
    cmdhelp.Click.connect(this, &frmOption::cmdhelp_Click);
    Rdefault.Click.connect(this, &frmOption::Rdefault_Click);
    datalinkDefault.Click.connect(this, &frmOption::datalinkDefault_Click);
    exportDefault.Click.connect(this, &frmOption::exportDefault_Click);
}

void frmOption::Form_Load() {
    CenterForm(*this);
    // The review window is looked for before gReviewLoaded is read; the value 3 selects the
    // review-open mode, which then holds until the dialog closes.
    FindReviewWindow();
    rules_ = OptionDialogRules(gReviewLoaded == 3);

    // Kept in a member so that OK writes the same file that was read here. The reading comes
    // before the controls are filled, because they show gOptions.
    optionsFile_ = text::ProgramFolder() + "\\Options.ini";
    ReadOptionsFile(optionsFile_);

    // The starting state only: the tab changes below run SSTab1_Click, which may set it again.
    cmdApply.setEnabled(rules_.ApplyOnLoad());
    if (rules_.reviewOpen()) {
        QStringList loaded;
        for (Form* f : LoadedForms()) {
            loaded << f->Name();
        }
        const OptionDialogRules::Start start = rules_.StartTab(loaded);
        // As a click would: the tab-change rule decides Apply.
        SSTab1.setTab(OptionDialogRules::ManualReview);
        // Coming from Manual Review makes that tab the previous one for the tab-change rule
        // whenever the start tab is a different one.
        SSTab1.setTab(start.tab);
        if (start.hideDelimiter) {
            framedelimiter.setVisible(false);
        }
    }

    // Only 1 ticks the box; another stored number shows as unticked and would be saved as 0.
    TabardUser.setValue(gMatchSetting->TabardUser() == 1 ? 1 : 0);
    (gOptions.sortfile1() ? CRoption1 : CRoption2).setValue(true);
    ShowDelimiter(gOptions.delimiter());
    tMatch.setValue(gOptions.tMatch());
    fmatch.setValue(gOptions.fmatch());
    umatch.setValue(gOptions.umatch());

    CRgrid1.setColWidth(0, 220);
    CRgrid1.setColWidth(1, 3030);
    const char* labels[] = {"Color for the 1st pair", "Color for the 2nd pair", "Color for unmatched values",
                            "Color for missing values"};
    const std::int32_t colors[] = {gOptions.pair1color(), gOptions.pair2color(), gOptions.nomatchcolor(),
                                   gOptions.missingcolor()};
    // The row order (1st pair, 2nd pair, unmatched, missing) is shared by both arrays here and by
    // Controls, cmdApply_Click and Rdefault_Click. A new or moved row has to change in all of
    // them.
    for (int row = 0; row < 4; ++row) {
        setSwatch(row, ControlColor(colors[row]));
        CRgrid1.setTextMatrix(row, 1, QString::fromLatin1(labels[row]));
    }
    for (int col = 0; col < 8; ++col) {
        CRgrid2.setColWidth(col, 220);
        for (int row = 0; row < 6; ++row) {
            SetCellColor(CRgrid2, row, col, kPalette[row][col]);
        }
    }
}

// Reads the palette's current cell. By the time CRgrid2_Click asks, the click has made the chosen
// cell current.
long frmOption::PaletteColor() const {
    return CRgrid2.CellBackColor();
}

// True when the current cell is one of the four swatches. After a palette click on row 2 the cell
// is (2, 0), so true; after a preview cmdApply_Click has moved it to column 1, so false.
bool frmOption::ColorCellSelected() const {
    return CRgrid1.Row() >= 0 && CRgrid1.Row() <= 3 && CRgrid1.Col() == 0;
}

void frmOption::setSwatch(int row, long color) {
    SetCellColor(CRgrid1, row, 0, color);
}

// Not const, because reading a cell's colour means making that cell current for a moment.
long frmOption::swatch(int row) {
    const int oldRow = CRgrid1.Row();
    const int oldCol = CRgrid1.Col();
    CRgrid1.setRow(row);
    CRgrid1.setCol(0);
    const long color = CRgrid1.CellBackColor();
    CRgrid1.setRow(oldRow);
    CRgrid1.setCol(oldCol);
    return color;
}

// The four buttons share one frame and exclude each other, so the order of the tests does not
// matter. None is returned when no button is set yet.
DelimiterOption frmOption::SelectedDelimiter() const {
    if (optcomma.Value()) {
        return DelimiterOption::Comma;
    }
    if (opttab.Value()) {
        return DelimiterOption::Tab;
    }
    if (optsemi.Value()) {
        return DelimiterOption::Semicolon;
    }
    return optother.Value() ? DelimiterOption::Other : DelimiterOption::None;
}

void frmOption::ShowDelimiter(std::int16_t code) {
    const DelimiterShown shown = ShowDelimiterCode(code);
    switch (shown.option) {
    case DelimiterOption::Comma:
        optcomma.setValue(true);
        break;
    case DelimiterOption::Tab:
        opttab.setValue(true);
        break;
    case DelimiterOption::Semicolon:
        optsemi.setValue(true);
        break;
    // A delimiter that is not one of the three named ones is shown as Other with its text. The
    // named cases leave the text box as it was.
    default:
        optother.setValue(true);
        opttext.setText(shown.otherText);
        break;
    }
}

// A plain snapshot without checks: otherText is filled even when Other is not selected, and the
// delimiter may be one that delimiterOrRefusal would turn down.
OptionControls frmOption::Controls() {
    OptionControls c;
    for (int row = 0; row < 4; ++row) {
        c.swatches[static_cast<size_t>(row)] = swatch(row);
    }
    c.sortFile1 = CRoption1.Value();
    c.tabardUser = static_cast<std::int16_t>(TabardUser.Value());
    c.tMatch = static_cast<std::int16_t>(tMatch.Value());
    c.fmatch = static_cast<std::int16_t>(fmatch.Value());
    c.umatch = static_cast<std::int16_t>(umatch.Value());
    c.delimiter = SelectedDelimiter();
    c.otherText = opttext.Text();
    return c;
}

// Each call with an unusable delimiter shows the message again, so a handler should call it once
// and keep the result.
std::optional<std::int16_t> frmOption::delimiterOrRefusal() {
    const std::optional<std::int16_t> code = SelectedDelimiterCode(SelectedDelimiter(), opttext.Text());
    if (!code) {
        veltro::forms::MsgBox(kDelimiterRefusal);
    }
    return code;
}

void frmOption::repaintReview(long nomatchcolor, long missingcolor) {
    ReviewGrids* review = LoadedReviewGrids();
    // With no review loaded there is nothing to repaint, so callers need not test for it.
    if (!review) {
        return;
    }
    SetCellColor(review->LegendGrid(), 0, kLegendUnmatched, nomatchcolor);
    SetCellColor(review->LegendGrid(), 0, kLegendMissing, missingcolor);
    // Starts one below the grid's top row: with row 41 on top, 40 is passed. updateGrid is given
    // no colours, so gOptions must hold the wanted ones before this call.
    review->updateGrid(review->PairGrid().TopRow() - 1, 100, review->numCols(), review->numPairs());
}

void frmOption::CRgrid2_Click() {
    // The colour goes to the swatch column even if the user had clicked a label.
    CRgrid1.setCol(0);
    if (CRgrid1.RowSel() >= 0) {
        // RowSel is the end of the selection, so after a drag over several rows the colour lands
        // on the row where the drag ended.
        CRgrid1.setRow(CRgrid1.RowSel());
        CRgrid1.setCellBackColor(PaletteColor());
    }
    // Asked last, because ColorCellSelected looks at the cell that the lines above have just made
    // current.
    cmdApply.setEnabled(rules_.ApplyAfterPaletteClick(ColorCellSelected(), cmdApply.Enabled()));
}

void frmOption::SSTab1_Click(int PreviousTab) {
    cmdApply.setEnabled(rules_.ApplyAfterTabChange(PreviousTab, cmdApply.Enabled()));
}

// Each tab applies its own part: Manual Review previews colours, Export takes over the delimiter,
// Data Link does nothing. Nothing is written to the file, and the status boxes wait for OK.
void frmOption::cmdApply_Click() {
    if (SSTab1.Tab() == OptionDialogRules::ManualReview) {
        // A preview: the review shows the swatches, the options stay as they were.
        const Goptions kept = gOptions;
        const int row = CRgrid1.Row();
        gOptions.pair1color(static_cast<std::int32_t>(swatch(0)));
        gOptions.pair2color(static_cast<std::int32_t>(swatch(1)));
        gOptions.nomatchcolor(static_cast<std::int32_t>(swatch(2)));
        gOptions.missingcolor(static_cast<std::int32_t>(swatch(3)));
        // Moves the current cell off the swatches, so ColorCellSelected is false until the next
        // palette click.
        CRgrid1.setCol(1);
        CRgrid1.setRow(row);
        repaintReview(ControlColor(gOptions.nomatchcolor()), ControlColor(gOptions.missingcolor()));
        // Must follow the repaint, which needs the preview colours in gOptions. Putting the old
        // ones back is what lets Cancel repaint the review as it was.
        gOptions = kept;
        cmdApply.setEnabled(false);
    } else if (SSTab1.Tab() == OptionDialogRules::Export) {
        // A refused delimiter leaves the old one in force.
        if (const std::optional<std::int16_t> code = delimiterOrRefusal()) {
            gOptions.delimiter(*code);
        }
    }
}

void frmOption::cmdOk_Click() {
    // Checked before anything changes: after a refusal the dialog stays open with options, file
    // and review untouched.
    if (rules_.OkUsesDelimiter() && !delimiterOrRefusal()) {
        return;
    }
    if (rules_.reviewOpen()) {
        gOptions = rules_.AfterOk(gOptions, Controls());
        repaintReview(ControlColor(gOptions.nomatchcolor()), ControlColor(gOptions.missingcolor()));
    } else {
        // With no review open, the Tabard switch is the one setting put in force at once, together
        // with the main window's menu item that depends on it.
        gMatchSetting->TabardUser(static_cast<std::int16_t>(TabardUser.Value()));
        veltro::forms::forms::get<frmVeltro>().mnuTabard.setVisible(gMatchSetting->TabardUser() == 1);
    }
    // Saved after gOptions has its new values, since they go into what is written, and before the
    // unload, since the controls are read once more.
    saveOptions(optionsFile_);
    Unload();
}

void frmOption::cmdCancel_Click() {
    if (rules_.reviewOpen()) {
        // Takes back a preview.
        repaintReview(ControlColor(gOptions.nomatchcolor()), ControlColor(gOptions.missingcolor()));
    }
    Unload();
}

void frmOption::cmdhelp_Click() {
    const QString guide = UsersGuide();
    // An empty path means that UsersGuide has already told the user the guide is not installed.
    if (!guide.isEmpty()) {
        HtmlHelp(guide, kHelpContext, 28);
    }
}

// The defaults go into gOptions at once as well as into the controls, so they do not wait for OK.
// The file keeps its old values until OK saves.
void frmOption::Rdefault_Click() {
    gOptions.pair1color(gDefaultOptions.pair1color());
    gOptions.pair2color(gDefaultOptions.pair2color());
    gOptions.nomatchcolor(gDefaultOptions.nomatchcolor());
    gOptions.missingcolor(gDefaultOptions.missingcolor());
    gOptions.sortfile1(gDefaultOptions.sortfile1());
    cmdApply.setEnabled(rules_.ApplyAfterRestoreDefaults(cmdApply.Enabled()));
    setSwatch(0, ControlColor(gDefaultOptions.pair1color()));
    setSwatch(1, ControlColor(gDefaultOptions.pair2color()));
    setSwatch(2, ControlColor(gDefaultOptions.nomatchcolor()));
    setSwatch(3, ControlColor(gDefaultOptions.missingcolor()));
    (gDefaultOptions.sortfile1() ? CRoption1 : CRoption2).setValue(true);
}

// Changes the control only; the setting follows with OK.
void frmOption::datalinkDefault_Click() {
    TabardUser.setValue(1);
}

// Changes controls only. The text for Other keeps its contents but does not count while Tab is
// selected.
void frmOption::exportDefault_Click() {
    opttab.setValue(true);
    tMatch.setValue(1);
    fmatch.setValue(1);
    umatch.setValue(1);
}

void frmOption::saveOptions(const std::string& path) {
    const OptionControls c = Controls();
    std::string refusal;
    // The mode's rules decide which keys are written and with which values. The Tabard value is
    // handed over apart from them, straight from its check box.
    if (!WriteOptionsFile(path, rules_.SaveScope(), rules_.SavedValues(gOptions, c), c.tabardUser,
                          &refusal)) {
        // The options stay in force for this session; the next start would not find them.
        veltro::forms::MsgBox(QStringLiteral("The options could not be saved to ") +
                              DisplayText(text::FileSystemPath(path) + refusal) + QStringLiteral("."));
    }
}

void frmOption::ShowNAACCRItems() {
    veltro::forms::forms::get<DlgNAACCR>().Show(vbModal);
}

} // namespace veltro
