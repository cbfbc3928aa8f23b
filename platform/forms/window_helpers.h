#pragma once

#include <QString>

class QFont;

namespace veltro::forms {

class Control;
class Form;
class FlexGrid;
class TextBox;

// Scale factors of the last window layout: the configuration windows multiply their grid column widths by
// gScaleX; gScaleY is written only.
extern double gScaleX;
extern double gScaleY;
// 3 while the review window ("Report") is loaded, else 0; set by FindReviewWindow.
extern short gReviewLoaded;

// Centres a window on the screen; a minimised or maximised window is left as it is.
void CenterForm(Form& form);
// Gives every control with a font a new "Arial" font at the default size, regular.
void SetFormFontName(Form& form);
// As SetFormFontName, then font size 10.
void SetFormFont(Form& form);
// Moves an editor (a text box or a list) over the grid's current cell, as large as the cell, so that it
// covers that cell and no other. `containerLeft` and `containerTop` place the grid's container in the
// editor's when the two differ.
void LayOverCell(Control& editor, const FlexGrid& grid, double containerLeft = 0, double containerTop = 0);
// An editor box laid over a grid cell stands for the cell's bytes, as every box filled from stored bytes
// does: FillCellEditor shows the cell's bytes in the box; StoreCellEditor puts back into a cell the bytes the
// box was filled with while its text is the one they show, else the text as typed (UTF-8). A cell opened and
// left without a change keeps every byte, whatever moves the editor on or takes its focus away.
void FillCellEditor(TextBox& box, const FlexGrid& grid, int row, int col);
void StoreCellEditor(const TextBox& box, FlexGrid& grid, int row, int col);
// Lays an editor box over the grid's current cell (scrolled into view), filled from that cell
// (FillCellEditor), turns the cell white and gives the box the focus.
void PlaceCellEditor(FlexGrid& grid, TextBox& box);
// Sets gReviewLoaded from whether a form named "Report" is loaded (hidden counts).
void FindReviewWindow();
// The width in pixels a window needs for a window manager's title bar to show `caption` whole. Window
// managers draw titles in a font of their own, usually bold and often larger than the application's: the
// room is that of the caption in a bold font a quarter larger than `font` (or than the application's, when
// that is larger), beside an icon and three buttons.
int CaptionPixels(const QString& caption, const QFont& font);
// CaptionPixels of the window's caption in the window's font, in twips.
double CaptionWidth(const Form& form);
// Widens a window that is narrower than CaptionWidth about its middle, its controls moved right by half the
// added width so that they keep their place in the middle. A window with a fixed border and a title bar of
// its own (no MDI child) fits itself so whenever it is shown.
void FitCaption(Form& form);

// The two screen layouts: a reference screen size, and the status bar height each deducts.
struct LayoutReference {
    double widthPixels;  // W
    double heightPixels; // H
    double statusTwips;
};
inline constexpr LayoutReference kConfigLayout{790, 600 - 24 - 435 / 12.0 - 252 / 12.0, 252};
inline constexpr LayoutReference kReviewLayout{910, 850 - 24 - 435 / 12.0, 0};
struct ScaleFactors {
    double x;
    double y;
};
// The factors for the current screen: measured when the main window is maximised or the screen is narrower
// than 1020 pixels, else fixed at 1.195 and 1.205.
ScaleFactors ComputeScaleFactors(const LayoutReference& layout);

// Scales position, size and font size of every control of a configuration window, from the values it has
// now (its design values: called once, while the window loads). Sets gScaleX and gScaleY. A child window of
// the shown main window takes the main window's client area: its factors make its controls fill that area
// (each axis on its own, never below 1); other windows get the factors of the screen.
void ResizeConfigControls(Form& form);
// Places a child window of the shown main window over the whole client area, or over as much more as its
// controls take (the area then scrolls to them). Any other window is sized to its controls. A maximised or
// minimised window is left as it is.
void FillClientArea(Form& form);
// Places the review window's grids "MSHFlexGrid1" and "MSHFlexGrid2" at its left edge and scales them.
// Sets gScaleX and gScaleY.
void ResizeReviewControls(Form& form);

} // namespace veltro::forms
