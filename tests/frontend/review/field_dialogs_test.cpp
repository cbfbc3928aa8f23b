// What the two additional-fields dialogs share as the registrar meets them: where they open, and the
// titles of their data file choices.
#include "frontend/core/match_setting.h"
#include "frontend/review/dlg_import.h"
#include "tests/frontend/review/review_window_fixture.h"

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

} // namespace
} // namespace veltro
