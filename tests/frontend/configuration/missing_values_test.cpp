// The missing values of a matching row, edited through the small grid beside gridLink.
#include "frontend/configuration/missing_values.h"

#include "grid_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace veltro;
using test_support::WindowGrids;

// Checks that the missing-value editor lays out one matching row's values in a small grid and
// writes each change back to that row's text. The fixture fills the grids from settings, where
// commas part the rows and semicolons the values within a row, then calls Init(); a test must call
// Show(row) before it edits, since that binds the editor to a row. The tests compare two sides
// after an action: the cells the small grid shows and the text stored in gridLink. They cover the
// plain and the date layout, scripted edits in both windows, and the binding as rows are removed.
struct Editing {
    explicit Editing(ConfigKind window, const char* missing = "", const char* letters = "W,W")
        : w(window), editor(w.model, MissingSide::File1, values) {
        w.settings.MatchDataItems("A,B");
        w.settings.MissingVals(missing);
        w.settings.pmatchvals(letters);
        w.model.FillGrids();
        editor.Init();
    }
    // Column 9 of gridLink holds the File 1 missing values; the File 2 ones are in column 19.
    std::string Stored(int row = 1) const { return w.link.Text(row, 9); }
    std::vector<std::string> Shown() const {
        std::vector<std::string> cells;
        for (int r = 0; r < values.Rows(); ++r) {
            // The last column holds the value in both layouts: the plain one has a single column,
            // the date one puts fixed labels such as "Month" in column 0.
            cells.push_back(values.Text(r, values.Cols() - 1));
        }
        return cells;
    }

    // The order of these members matters: the editor is built from the model and the value grid,
    // so both must be constructed before it.
    WindowGrids w;
    TextCells values;
    MissingValueEditor editor;
};
using Cells = std::vector<std::string>;

TEST(MissingValues, LayoutsOfBothWindows) {
    Editing link(ConfigKind::Linkage, "1;2;3,99;99;9999", "W,D");
    EXPECT_EQ(link.values.Rows(), 0);
    EXPECT_EQ(link.values.ColWidth(0), 1560);
    // Row 0 is no item row, so nothing is bound. For an item row Show() gives the last grid row: 2
    // for three values, 3 for a date.
    EXPECT_EQ(link.editor.Show(0), -1);
    EXPECT_EQ(link.editor.BoundRow(), -1);
    EXPECT_EQ(link.editor.Show(1), 2);
    EXPECT_EQ(link.Shown(), (Cells{"1", "2", "3"}));
    EXPECT_TRUE(link.editor.AddRemoveEnabled());
    EXPECT_EQ(link.editor.Show(2), 3);
    EXPECT_FALSE(link.editor.AddRemoveEnabled());
    EXPECT_EQ(link.values.FixedCols(), 1);
    EXPECT_EQ(link.values.Text(1, 0), "Month");
    // A date has four cells even when three values are stored; the fourth, for the pattern, is
    // then empty.
    EXPECT_EQ(link.Shown(), (Cells{"99", "99", "9999", ""}));
    EXPECT_EQ(link.values.ColWidth(1), 1060);

    Editing dedup(ConfigKind::Deduplication, ", 99 ;99;9999 ;MMDDYYYY", "W,D");
    EXPECT_EQ(dedup.values.Rows(), 1);
    EXPECT_EQ(dedup.values.ColWidth(0), 2420);
    dedup.editor.Show(2);
    EXPECT_EQ(dedup.Shown(), (Cells{"99", "99", "9999", "MMDDYYYY"}));
    EXPECT_EQ(dedup.values.ColWidth(1), 1720);
    // Going from a date row back to a plain one must drop the four date rows and the label column.
    dedup.editor.Show(1);
    EXPECT_EQ(dedup.values.Rows(), 0);
    EXPECT_EQ(dedup.values.ColWidth(0), 2240);
}

// Each step: an action on the grid, then the values shown, the stored text and the message.
TEST(MissingValues, EditingScripts) {
    struct Step {
        char action; // 'a' Add, 'r' Remove, 'e' Edit, 'f' format
        int row;
        const char* text;
        Cells shown;
        const char* stored;
        const char* message;
        int current;
    };
    struct Script {
        const char* name;
        const char* missing;
        const char* letters;
        std::vector<Step> steps;
    };
    const char* limit = kMissingValueLimitText;
    const char* separators = kMissingValueSeparatorText;
    // Add shows an empty cell at the end but stores nothing until an edit: after Add on "1;2;3"
    // the text is unchanged, and the next edit writes all four cells, giving "1;2;3;". The current
    // row it returns is the one after the row passed in, here 1, not the new last row. In a date
    // layout, Add and typing in the pattern cell change nothing and give no message.
    const Script scripts[] = {
        {"Add on an empty list, then typing",
         "",
         "W",
         {{'a', -1, "", {""}, "", "", 0}, {'e', 0, "9", {"9"}, "9", "", 0}}},
        {"Add below an earlier value",
         "1;2;3",
         "W",
         {{'a', 0, "", {"1", "2", "3", ""}, "1;2;3", "", 1},
          {'e', 1, "2", {"1", "2", "3", ""}, "1;2;3;", "", 1}}},
        {"a sixth value", "1;2;3;4;5", "W", {{'a', 4, "", {"1", "2", "3", "4", "5"}, "1;2;3;4;5", limit, 4}}},
        {"removals",
         "1;2;3",
         "W",
         {{'r', 1, "", {"1", "3"}, "1;3", "", 1},
          {'r', 1, "", {"1"}, "1", "", 0},
          {'r', 0, "", {}, "", "", -1}}},
        {"blanks around values", "1", "W", {{'e', 0, " 9\t", {"9"}, "9", "", 0}}},
        {"separators refused",
         "1;2",
         "W",
         {{'e', 0, "a,b", {"1", "2"}, "1;2", separators, 0},
          {'e', 0, "a;b", {"1", "2"}, "1;2", separators, 0}}},
        {"a date pattern",
         "99;99;9999",
         "D",
         {{'f', 3, "YYYYMMDD", {"99", "99", "9999", "YYYYMMDD"}, "99;99;9999;YYYYMMDD", "", 3},
          {'e', 1, "", {"99", "", "9999", "YYYYMMDD"}, "99;;9999;YYYYMMDD", "", 1},
          {'e', 3, "typed", {"99", "", "9999", "YYYYMMDD"}, "99;;9999;YYYYMMDD", "", 3},
          {'a', 3, "", {"99", "", "9999", "YYYYMMDD"}, "99;;9999;YYYYMMDD", "", 3},
          {'e', 2, " 1900 ", {"99", "", "1900", "YYYYMMDD"}, "99;;1900;YYYYMMDD", "", 2}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        for (ConfigKind window : {ConfigKind::Linkage, ConfigKind::Deduplication}) {
            Editing e(window, script.missing, script.letters);
            e.editor.Show(1);
            for (const Step& step : script.steps) {
                SCOPED_TRACE(std::string(1, step.action) + step.text);
                std::string message;
                // Edit and ChooseFormat return no current row, so for those steps the expected
                // value is just the step's own row.
                int current = step.row;
                switch (step.action) {
                case 'a': {
                    auto done = e.editor.Add(step.row);
                    message = done.message;
                    current = done.current;
                    break;
                }
                case 'r': {
                    // Remove keeps the same index while a row is left there, else moves to the
                    // last row: removing row 1 of three gives 1, of two gives 0, and emptying the
                    // list gives -1.
                    auto done = e.editor.Remove(step.row);
                    message = done.message;
                    current = done.current;
                    break;
                }
                case 'e':
                    message = e.editor.Edit(step.row, step.text);
                    break;
                default:
                    e.editor.ChooseFormat(step.text);
                }
                EXPECT_EQ(e.Shown(), step.shown);
                EXPECT_EQ(e.Stored(), step.stored);
                EXPECT_EQ(message, step.message);
                EXPECT_EQ(current, step.current);
            }
        }
    }
}

// The grid keeps writing to the row it shows, whichever row the user has moved to since.
TEST(MissingValues, WritesBackToTheRowLaidOut) {
    Editing e(ConfigKind::Linkage, "1,2");
    e.editor.Show(2);
    e.editor.Edit(0, "7"); // arrow keys moved gridLink to row 1 meanwhile: no new layout
    EXPECT_EQ(e.Stored(1), "1");
    EXPECT_EQ(e.Stored(2), "7");

    // The row follows removals above it; once its own row is gone, edits write nowhere.
    e.w.link.SetText(1, 2, "");
    // Row 1 counts as empty once its column 2 is cleared, so the bound row moves up from 2 to 1.
    e.w.model.RemoveEmptyGridRows();
    EXPECT_EQ(e.editor.BoundRow(), 1);
    e.editor.Edit(0, "8");
    EXPECT_EQ(e.Stored(1), "8");
    e.w.model.RemoveItemRow(ItemGrid::Link, 1);
    EXPECT_EQ(e.editor.BoundRow(), -1);
    e.editor.Edit(0, "9");
    EXPECT_EQ(e.Stored(1), "");

    // The File 2 grid keeps its own column.
    Editing two(ConfigKind::Linkage, "1");
    TextCells values0;
    MissingValueEditor editor0(two.w.model, MissingSide::File2, values0);
    editor0.Show(1);
    // The File 2 list is empty, so there is no current row to pass.
    editor0.Add(-1);
    editor0.Edit(0, "x");
    EXPECT_EQ(two.w.link.Text(1, 19), "x");
    EXPECT_EQ(two.Stored(), "1");
}

} // namespace
