// What the review window shows as the registrar meets it: two columns of one name through the column
// chooser, the dates of a date field compared as the run compared them, and the top bar's find picture.
#include "frontend/review/dlg_hide.h"
#include "tests/frontend/review/review_window_fixture.h"

#include <QListWidget>

#include <filesystem>

namespace veltro {
namespace {

using namespace review_test;

class ReportDisplay : public ReviewWindowTest {
protected:
    void SetUp() override {
        ReviewWindowTest::SetUp();
        std::filesystem::create_directories(folder.Path("report")); // for the working view at closing
    }
    // Opens the review window on a database linkage report over the data columns `names`.
    Report& Open(const std::string& cfg, const std::vector<std::string>& names,
                 const std::vector<ReportPair>& pairs) {
        gReviewFile = folder.Write("report.txt", ReportText(cfg, names, pairs));
        gReviewOpenMode = 0;
        Report& w = forms::forms::get<Report>();
        w.Show();
        settle();
        return w;
    }
    // A click on entry `index` of a list box.
    static void clickEntry(forms::ListBox& list, int index) {
        auto* widget = qobject_cast<QListWidget*>(list.widget());
        ASSERT_NE(widget, nullptr);
        const QRect item = widget->visualItemRect(widget->item(index));
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, item.center());
    }
    static void click(forms::CommandButton& button) { QTest::mouseClick(button.widget(), Qt::LeftButton); }
    static dlgHide& showChooser() {
        auto& d = forms::forms::get<dlgHide>();
        d.Show();
        settle();
        return d;
    }

    TempProgramFolder folder;
};

TEST_F(ReportDisplay, ColumnsOfOneNameKeepTheirValuesThroughHideUnhideAndMoveByTheirOwnEntries) {
    std::vector<ReportPair> pairs = NumberedPairs(3);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string n = std::to_string(i);
        pairs[i].cells1 = {"f1-" + n, "a" + n};
        pairs[i].cells2 = {"f2-" + n, "b" + n};
    }
    Report& w = Open(WriteDelimitedConfig(folder, false, 4), {"ID", "ID"}, pairs);
    forms::FlexGrid& g = w.MSHFlexGrid1;
    // Grid columns 6 and 7 show the two "ID" columns; each pair's two rows show File 1 and File 2.
    const auto shows = [&g](const char* a1, const char* a2, const char* b1, const char* b2) {
        EXPECT_EQ(g.TextMatrix(0, 6), QStringLiteral("ID"));
        EXPECT_EQ(g.TextMatrix(0, 7), QStringLiteral("ID"));
        EXPECT_EQ(g.TextMatrix(1, 6), QLatin1String(a1));
        EXPECT_EQ(g.TextMatrix(2, 6), QLatin1String(a2));
        EXPECT_EQ(g.TextMatrix(1, 7), QLatin1String(b1));
        EXPECT_EQ(g.TextMatrix(2, 7), QLatin1String(b2));
    };
    shows("f1-0", "f2-0", "a0", "b0");

    // OK without a change.
    click(showChooser().OKButton);
    EXPECT_FALSE(forms::forms::isLoaded<dlgHide>());
    shows("f1-0", "f2-0", "a0", "b0");

    // The second "ID" moved up above the first.
    dlgHide& d = showChooser();
    clickEntry(d.List2, 6);
    ASSERT_EQ(d.List2.ListIndex(), 6);
    click(d.cmdUp);
    click(d.OKButton);
    shows("a0", "b0", "f1-0", "f2-0");

    // The first "ID" (now shown second) hidden: the other keeps its place and values.
    dlgHide& again = showChooser();
    clickEntry(again.List2, 6);
    click(again.cmdLeft);
    EXPECT_EQ(again.List1.List(0), QStringLiteral("ID"));
    click(again.OKButton);
    EXPECT_EQ(g.TextMatrix(1, 6), QStringLiteral("a0"));
    EXPECT_EQ(g.ColWidth(7), 0);
    EXPECT_TRUE(TheReview().colHide[5]);
    EXPECT_FALSE(TheReview().colHide[6]);
}

TEST_F(ReportDisplay, DatesAgreeUnderTheFormatsTheRunGaveTheEngine) {
    // The date field's missing values of File 1 end in its format; File 2 gives none, which the run hands
    // to the engine as YYYYMMDD.
    struct Case {
        const char* format1;
        const char* date1;
        const char* date2;
        bool unmatched;
    };
    const Case cases[] = {
        {"YYYYMMDD", "19500101", "19500101", false},
        {"MMDDYYYY", "01011950", "19500101", false},
        {"MMDDYYYY", "01011950", "01011950", true},
        {"", "19500101", "19500101", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format1);
        const std::string cfg = folder.Write(
            "run.cfg",
            std::string("[Data Type]\r\nData Source Type=4\r\n[General]\r\nDeduplicating=No\r\n"
                        "[ID Fields]\r\nData Items=id\r\n[Matching Fields]\r\nData Items=BIRTHDATE\r\n"
                        "Field Missing Values=99;99;9999;") +
                c.format1 +
                "\r\nPartial Match Values=D\r\n[Client Matching Fields]\r\nData Items=BIRTHDATE\r\n");
        std::vector<ReportPair> pairs = NumberedPairs(1);
        pairs[0].cells1 = {c.date1};
        pairs[0].cells2 = {c.date2};
        Report& w = Open(cfg, {"BIRTHDATE"}, pairs);
        forms::FlexGrid& g = w.MSHFlexGrid1;
        ASSERT_EQ(g.TextMatrix(0, 6), QStringLiteral("BIRTHDATE"));
        EXPECT_EQ(Colour(g, 1, 6), c.unmatched ? 0xC0C0FF : 0xE0FFE0);
        EXPECT_EQ(Colour(g, 2, 6), c.unmatched ? 0xC0C0FF : 0xE0FFE0);
        ASSERT_TRUE(w.Unload());
        settle();
    }
}

TEST_F(ReportDisplay, TopBarShowsTheFindPictureInItsFirstColumn) {
    Report& w = Open(WriteDelimitedConfig(folder, false, 4), {"name"}, NumberedPairs(2));
    // A click there opens Find (the window's key and click tests show it).
    EXPECT_EQ(Picture(w.MSHFlexGrid2, 0, 0), Named(review_pictures::kFind));
}

} // namespace
} // namespace veltro
