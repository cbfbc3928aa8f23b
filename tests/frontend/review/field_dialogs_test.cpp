// What the two additional-fields dialogs share as the registrar meets them: where they open, the titles of
// their data file choices, and their refusal of a data file that is no regular file.
#include "frontend/core/match_setting.h"
#include "frontend/review/dlg_import.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/frontend/review/review_window_fixture.h"
#include "tests/platform/forms/support/screen_checks.h"
#include "tests/platform/forms/support/user_input.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace veltro {
namespace {

using namespace review_test;

class FieldDialogs : public ReviewWindowTest {
protected:
    void SetUp() override {
        ReviewWindowTest::SetUp();
        MatchSetting& s = *gMatchSetting;
        s.datatype(3);
        s.dataItems("id,name,town");
        s.fldSeqNums("1,2,3");
        s.dataType0(3);
        s.dataItems0("id,name,city");
        s.fldSeqNums0("1,2,3");
    }
    TempProgramFolder folder;
};

TEST_F(FieldDialogs, OpenCentredOnTheScreenAndChooseFilesUnderTheirTitles) {
    struct Case {
        const char* dialog;
        std::function<forms::Form&()> load;
        std::vector<forms::CommandButton*> buttons;
        QStringList titles;
    };
    auto& linkage = forms::forms::get<DlgImport>();
    auto& dedup = forms::forms::get<dlgimportDup>();
    const Case cases[] = {
        {"DlgImport",
         [&]() -> forms::Form& { return linkage; },
         {&linkage.cmdopen1, &linkage.cmdopen2},
         {QStringLiteral("Select File 1"), QStringLiteral("Select File 2")}},
        {"dlgimportDup",
         [&]() -> forms::Form& { return dedup; },
         {&dedup.cmdopen1},
         {QStringLiteral("Select File 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        forms::Form& d = c.load();
        // The fake screen is 1024 x 768 pixels at 15 twips a pixel.
        EXPECT_EQ(d.Left(), std::floor((1024 * 15 - d.Width()) / 2));
        EXPECT_EQ(d.Top(), std::floor((768 * 15 - d.Height()) / 2));
        d.Show();
        settle();
        fake.Reset();
        for (forms::CommandButton* button : c.buttons) {
            fake.QueueFileCancel();
            QTest::mouseClick(button->widget(), Qt::LeftButton);
        }
        QStringList titles;
        for (const auto& request : fake.FileDialogs()) {
            titles << request.DialogTitle;
        }
        EXPECT_EQ(titles, c.titles);
    }
}

// Neither dialog shows a field as chosen that is not ticked: as it opens no cell of its grids is in the
// selection colour, nor is a field name clicked once the registrar has gone on to the review list.
TEST_F(FieldDialogs, NoFieldIsShownSelectedAsTheDialogOpensOrOnceANameClickedIsLeft) {
    auto& linkage = forms::forms::get<DlgImport>();
    auto& dedup = forms::forms::get<dlgimportDup>();
    struct Case {
        const char* dialog;
        forms::Form& form;
        std::vector<const forms::FlexGrid*> grids;
        forms::FlexGrid& checklist;
        forms::ListBox& list;
    };
    const Case cases[] = {
        {"DlgImport",
         linkage,
         {&linkage.MSFlexGrid2, &linkage.MSFlexGrid3, &linkage.MSFlexGrid1},
         linkage.MSFlexGrid2,
         linkage.List1},
        {"dlgimportDup", dedup, {&dedup.MSFlexGrid1}, dedup.MSFlexGrid1, dedup.List1},
    };
    const QColor selected = forms::ColorFromLong(forms::vbHighlight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        c.form.Show();
        c.form.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.form.window()));
        settle();
        for (const forms::FlexGrid* grid : c.grids) {
            SCOPED_TRACE(grid->Name().toStdString());
            EXPECT_EQ(test_support::CellsDrawnIn(*grid, selected), std::vector<std::string>{});
        }
        ASSERT_GE(c.checklist.Rows(), 3);
        forms::testing::ClickCell(c.checklist, 2, 2);
        QTest::mouseClick(c.list.widget(), Qt::LeftButton);
        settle();
        ASSERT_FALSE(c.checklist.widget()->hasFocus());
        EXPECT_EQ(c.checklist.Row(), 2);
        EXPECT_EQ(test_support::CellsDrawnIn(c.checklist, selected), std::vector<std::string>{});
    }
}

// A data file chosen in either dialog that is no regular file is named at OK at once; the dialog stays
// open and the review is not expanded. A named pipe with no writer is never opened.
TEST_F(FieldDialogs, OkNamesADataFileThatIsNoRegularFile) {
    const std::string data = folder.Write("data.txt", "1,ann,york\r\n");
    const test_support::NotRegularFiles files(folder.Path("Data"));
    auto& linkage = forms::forms::get<DlgImport>();
    auto& dedup = forms::forms::get<dlgimportDup>();
    struct Place {
        const char* name;
        forms::Form& dialog;
        forms::CommandButton& open;
        forms::CommandButton* other; // chooses a regular file for the other box
        forms::CommandButton& ok;
    };
    const Place places[] = {
        {"File 1 of a linkage", linkage, linkage.cmdopen1, &linkage.cmdopen2, linkage.cmdok},
        {"File 2 of a linkage", linkage, linkage.cmdopen2, &linkage.cmdopen1, linkage.cmdok},
        {"the file of a deduplication", dedup, dedup.cmdopen1, nullptr, dedup.OKButton},
    };
    for (const Place& place : places) {
        place.dialog.Show();
        settle();
        for (const auto& kind : files.Kinds()) {
            SCOPED_TRACE(std::string(place.name) + " is " + kind.name);
            fake.Reset();
            if (place.other != nullptr) {
                fake.QueueFileName(QString::fromStdString(data));
                QTest::mouseClick(place.other->widget(), Qt::LeftButton);
            }
            fake.QueueFileName(QString::fromStdString(kind.path));
            QTest::mouseClick(place.open.widget(), Qt::LeftButton);
            fake.QueueMsgBox(forms::vbOK);
            const auto start = std::chrono::steady_clock::now();
            QTest::mouseClick(place.ok.widget(), Qt::LeftButton);
            settle();
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            ASSERT_EQ(fake.MessageBoxes().size(), 1U);
            EXPECT_EQ(fake.MessageBoxes()[0].text, QString::fromStdString(test_support::NotAFile(kind)));
            EXPECT_TRUE(place.dialog.IsLoaded());
            EXPECT_EQ(TheReview().numPairs, 0);
        }
    }
}

} // namespace
} // namespace veltro
