// The grid model bound to a window's flex grids: what a window gets when it binds its grids.
#include "frontend/configuration/config_grids.h"
#include "frontend/configuration/missing_values.h"

#include "platform/forms/flex_grid.h"
#include "tests/platform/forms/support/forms_test.h"

#include <gtest/gtest.h>

namespace veltro {
namespace {

// Checks the grid model against real flex grids on a form. Settings fill the grids through cell
// adapters, the missing-value editor changes one link row at a time, and apply carries the grids
// back into the settings. The steps build on each other, so each expectation depends on the edits
// before it.
class frmGrids : public forms::Form {
public:
    frmGrids() : Form(QStringLiteral("frmGrids")) {}
    forms::FlexGrid gridLink{*this, QStringLiteral("gridLink")};
    forms::FlexGrid GridBlk{*this, QStringLiteral("GridBlk")};
    forms::FlexGrid gridID{*this, QStringLiteral("gridID")};
    forms::FlexGrid gridMis{*this, QStringLiteral("gridMis")};
};

using FlexGridBinding = forms::testing::FormsTest;

TEST_F(FlexGridBinding, FillEditAndTransferOnFlexGrids) {
    auto& f = forms::forms::get<frmGrids>();
    FlexGridCells link(f.gridLink), blk(f.GridBlk), id(f.gridID), mis(f.gridMis);
    MatchSetting settings;
    DataItemTableArray table;
    settings.MatchDataItems("A,B");
    settings.pmatchvals("D,W");
    // Commas separate items and semicolons the parts of one item: A gets three parts, B gets none.
    settings.MissingVals("99;99;9999,");
    settings.IDDataItems("ID");
    settings.BlkDataItems("A");
    // The fourth grid is null because only a linkage window has a second ID grid.
    ConfigGrids model(ConfigKind::Deduplication, {&link, &blk, &id, nullptr}, 1.195);
    model.UseSettings(&settings);
    model.UseTable(&table);
    model.FillGrids();
    // The heading, A, B and one further row make 4; once apply drops A, 3 remain.
    EXPECT_EQ(f.gridLink.Rows(), 4);
    EXPECT_EQ(f.gridLink.FixedRows(), 1);
    EXPECT_EQ(f.gridLink.TextMatrix(1, 3), QStringLiteral("Date"));
    // The grid keeps sizes to whole pixels of 15 twips.
    EXPECT_NEAR(f.gridLink.ColWidth(2), 3944, 15);
    // Column 9 has no width but holds the row's missing values, which the editor rewrites below.
    EXPECT_EQ(f.gridLink.ColWidth(9), 0);
    EXPECT_NEAR(f.gridLink.RowHeight(2), 218, 15);
    EXPECT_EQ(f.gridID.FixedRows(), 0);
    EXPECT_EQ(f.gridID.TextMatrix(0, 2), QStringLiteral("ID"));

    MissingValueEditor editor(model, MissingSide::File1, mis);
    editor.Init();
    EXPECT_EQ(f.gridMis.Rows(), 1);
    // Show picks the link row that later edits write to, and returns 3 for 99, 99 and 9999.
    EXPECT_EQ(editor.Show(1), 3);
    EXPECT_EQ(f.gridMis.FixedCols(), 1);
    EXPECT_EQ(f.gridMis.TextMatrix(2, 0), QStringLiteral("Year"));
    editor.ChooseFormat("MMDDYYYY");
    EXPECT_EQ(f.gridLink.TextMatrix(1, 9), QStringLiteral("99;99;9999;MMDDYYYY"));
    // B has no missing values, so there is no current row: -1.
    EXPECT_EQ(editor.Show(2), -1);
    EXPECT_EQ(f.gridMis.Rows(), 0);
    EXPECT_EQ(editor.Add(-1).current, 0);
    // The editor takes UTF-8 bytes; the grid must show them as one character.
    editor.Edit(0, "x\xc3\xa9");
    EXPECT_EQ(f.gridLink.TextMatrix(2, 9), QStringLiteral("x\u00e9"));
    EXPECT_EQ(editor.Remove(0).current, -1);
    EXPECT_EQ(f.gridMis.Rows(), 0);

    // Apply drops a row whose name is blank, so B moves up to row 1 with its own type.
    f.gridLink.setTextMatrix(1, 2, QString());
    model.apply({});
    EXPECT_EQ(f.gridLink.Rows(), 3);
    EXPECT_EQ(settings.MatchDataItems(), "B");
    EXPECT_EQ(settings.MissingVals(), "");
    EXPECT_EQ(f.gridLink.TextMatrix(1, 3), QStringLiteral("Last Name"));
}

} // namespace
} // namespace veltro
