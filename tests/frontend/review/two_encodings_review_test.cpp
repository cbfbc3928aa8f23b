// A review of two files that hold their text in different encodings, as a registry's Windows file beside a
// newer one: File 1 a fixed-width file in the Western Windows code page, File 2 a UTF-8 file with a
// byte-order mark. A field both files supply is named "name1;name2": each name shows as it shows alone and
// the column stands for the joined bytes; values that show the same text are marked as agreeing.
#include "frontend/review/dlg_find.h"
#include "frontend/review/dlg_hide.h"
#include "frontend/review/dlg_import.h"
#include "platform/forms/screenshot.h"
#include "tests/frontend/review/review_window_fixture.h"
#include "tests/frontend/review/test_main_window.h"
#include "tests/platform/forms/support/screen_checks.h"
#include "tests/platform/forms/support/user_input.h"

#include <QDir>
#include <QListWidget>

#include <filesystem>

namespace veltro {
namespace {

using namespace review_test;
namespace user = forms::testing;

// The first-name field: PRÉNOM in the code page (File 1) and in UTF-8 (File 2), joined.
const std::string kJoined = "PR\xC9NOM;PR\xC3\x89NOM";
const QString kJoinedShown = QStringLiteral(u"PR\u00C9NOM;PR\u00C9NOM");

// A fixed-width field: the value and blanks after it.
std::string Field(const std::string& value, size_t width) {
    return value + std::string(width - value.size(), ' ');
}

class ScreensTwoEncodingsReview : public ReviewWindowTest {
protected:
    void SetUp() override {
        ReviewWindowTest::SetUp();
        forms::forms::get<TestMain>(); // the main window's view commands, Save View among them
        // The picture is drawn with the font's real widths.
        Report::SetTextMeasure({});
        std::filesystem::create_directories(folder.Path("Data"));
        std::filesystem::create_directories(folder.Path("report"));
        // Three pairs: the same letters in both encodings; a letter of the code page's own (0x80, the euro
        // sign) beside its UTF-8; a different accent. Last names: the same, a different letter, another case.
        struct Person {
            std::string id, last, first;
        };
        const Person file1[] = {{"0001", "M\xDCLLER", "FRAN\xC7OIS"},
                                {"0002", "DUPONT", "\x80URO"},
                                {"0003", "martin", "REN\xC9"}};
        const Person file2[] = {{"B1", "M\xC3\x9CLLER", "FRAN\xC3\x87OIS"},
                                {"B2", "DUPOND", "\xE2\x82\xACURO"},
                                {"B3", "MARTIN", "REN\xC3\x88"}};
        folder.Write("Data/f1_layout.txt", "ID,1,4\r\nNOM,5,10\r\nPR\xC9NOM,15,10\r\n");
        std::string fixed, delimited = "\xEF\xBB\xBFID,NOM,PR\xC3\x89NOM\r\n";
        std::vector<ReportPair> pairs;
        for (int i = 0; i < 3; ++i) {
            const Person& a = file1[i];
            const Person& b = file2[i];
            fixed += a.id + Field(a.last, 10) + Field(a.first, 10) + "\r\n";
            delimited += b.id + "," + b.last + "," + b.first + "\r\n";
            pairs.push_back({i + 1, i + 1, {a.last, a.first}, {b.last, b.first}, 5, 20.0 - i, 0, 0});
        }
        folder.Write("Data/f1.txt", fixed);
        folder.Write("Data/f2.csv", delimited);
        const std::string cfg = folder.Write(
            "run.cfg",
            "[Data Type]\r\nData Source Type=2\r\n"
            "[Client]\r\nData Source Type=3\r\nFile Name=\\Data\\f2.csv\r\nStart Row Number=2\r\n"
            "Delimiter=44\r\n"
            "[Fixed Width]\r\nFile Name=\\Data\\f1.txt\r\nRecord Layout File=\\Data\\f1_layout.txt\r\n"
            "[Fields]\r\nData Items=ID,NOM,PR\xC9NOM\r\nField Start=1,5,15\r\nField Length=4,10,10\r\n"
            "[ID Fields]\r\nRow Number=No\r\nData Items=ID\r\n"
            "[Matching Fields]\r\nData Items=NOM,PR\xC9NOM\r\nField Missing Values=,\r\n"
            "Partial Match Values=W,J\r\n"
            "[General]\r\nDeduplicating=No\r\n"
            "[Client ID Fields]\r\nData Items=ID\r\nRow Number=No\r\n"
            "[Client Matching Fields]\r\nData Items=NOM,PR\xC3\x89NOM\r\nField Missing Values=,\r\n"
            "[Client Fields]\r\nData Items=ID,NOM,PR\xC3\x89NOM\r\nSeqNums=1,2,3\r\n");
        // The report names the matching fields as File 1 does.
        gReviewFile = folder.Write("report/LinkageReport.txt", ReportText(cfg, {"NOM", "PR\xC9NOM"}, pairs));
        gReviewOpenMode = 0;
    }

    // The review opened on the report with the fields the dialog offers, shown and active.
    Report& OpenReview() {
        handlers[QStringLiteral("DlgImport")] = [this](forms::Form& f) {
            auto& d = static_cast<DlgImport&>(f);
            for (int i = 0; i < d.List1.ListCount(); ++i) {
                listed << d.List1.List(i);
            }
            listedBytes = d.List1.ListBytes(d.List1.ListCount() - 1);
            d.Show();
            settle();
            QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
        };
        Report& w = forms::forms::get<Report>();
        EXPECT_TRUE(w.IsLoaded());
        w.Move(0, 0, 15000, 5000);
        w.Show();
        w.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.window()));
        settle();
        return w;
    }
    static int ColumnNamed(const forms::FlexGrid& g, const QString& name) {
        for (int c = 0; c < g.Cols(); ++c) {
            if (g.TextMatrix(0, c) == name) {
                return c;
            }
        }
        return -1;
    }

    TempProgramFolder folder;
    QStringList listed;
    std::string listedBytes;
};

TEST_F(ScreensTwoEncodingsReview, JoinedNamesShowEachFilesNameAndStandForTheirBytes) {
    Report& w = OpenReview();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(listed, (QStringList{QStringLiteral("ID_File1"), QStringLiteral("ID_File2"),
                                   QStringLiteral("NOM;NOM"), kJoinedShown}));
    EXPECT_EQ(listedBytes, kJoined);
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const int first = ColumnNamed(g, kJoinedShown);
    const int last = ColumnNamed(g, QStringLiteral("NOM;NOM"));
    ASSERT_GT(first, 0);
    ASSERT_GT(last, 0);
    EXPECT_EQ(g.CellBytes(0, first), kJoined);
    EXPECT_EQ(g.TextMatrix(3, first), QStringLiteral(u"\u20ACURO"));
    test_support::ExpectPicturesFitTheirButtons(w);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VELTRO_SCREENS_DIR)));
    EXPECT_TRUE(
        forms::SaveScreenshot(w, QStringLiteral(VELTRO_SCREENS_DIR "/review_Report_two_encodings.png")));

    // Find, opened by its shortcut, offers the column by its shown name and finds in it: the euro sign typed
    // finds File 1's byte 0x80.
    QStringList offered;
    user::WhenShown<DlgFind>([&offered](DlgFind& d) {
        for (int i = 0; i < d.Combo1.ListCount(); ++i) {
            offered << d.Combo1.List(i);
        }
        user::TypeKeys(d.Text1.widget(), QStringLiteral(u"\u20ACuro"));
        user::Pick(d.Combo1, kJoinedShown);
        QTest::mouseClick(d.OKButton.widget(), Qt::LeftButton);
        QTest::mouseClick(d.CancelButton.widget(), Qt::LeftButton);
    });
    QTest::keyClick(g.widget(), Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(fake.MessageBoxes().empty());
    EXPECT_TRUE(offered.contains(kJoinedShown)) << offered.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), first);

    // The pair view of that pair names the field alike.
    QString viewRow;
    std::string viewBytes;
    user::WhenShown<dataform>([&](dataform& view) {
        forms::FlexGrid& v = view.MSFlexGrid1;
        for (int r = 1; r < v.Rows(); ++r) {
            if (v.TextMatrix(r, 0) == kJoinedShown) {
                viewRow = v.TextMatrix(r, 1) + QLatin1Char('|') + v.TextMatrix(r, 2);
                viewBytes = v.CellBytes(r, 0);
            }
        }
        QTest::mouseClick(view.CancelButton.widget(), Qt::LeftButton);
    });
    QTest::keyClick(g.widget(), Qt::Key_F2);
    settle();
    EXPECT_EQ(viewRow, QStringLiteral(u"\u20ACURO|\u20ACURO"));
    EXPECT_EQ(viewBytes, kJoined);

    // Sorted from the column's pop-up menu: its pairs in the order of its values, the picture beside it.
    fake.QueuePopupChoice(QStringLiteral("popmenuSort"));
    clickCell(g, 0, first, Qt::RightButton);
    settle();
    EXPECT_EQ(Picture(g, 0, first), Named(review_pictures::kSortDes));
    EXPECT_EQ(g.TextMatrix(0, first), kJoinedShown);
    QStringList column;
    for (int r = 1; r < g.Rows(); r += 2) {
        column << g.TextMatrix(r, first);
    }
    EXPECT_EQ(column, (QStringList{QStringLiteral(u"FRAN\u00C7OIS"), QStringLiteral(u"REN\u00C9"),
                                   QStringLiteral(u"\u20ACURO")}));

    // Hidden with the column dialog, chosen there by its shown name: that column goes.
    user::WhenShown<dlgHide>([](dlgHide& d) {
        auto* list = qobject_cast<QListWidget*>(d.List2.widget());
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(kJoinedShown, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
        QTest::mouseClick(d.cmdLeft.widget(), Qt::LeftButton);
        QTest::mouseClick(d.OKButton.widget(), Qt::LeftButton);
    });
    w.subColumnHide.action()->trigger();
    settle();
    EXPECT_EQ(g.ColWidth(first), 0);
    EXPECT_NE(g.ColWidth(last), 0);

    // The view written keeps the names as the files hold them. (The window is active again once the dialog
    // has gone, as under a window manager.)
    w.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window()));
    settle();
    const std::string view = folder.Path("report/names.view");
    fake.QueueFileName(QString::fromStdString(view));
    QTest::keyClick(g.widget(), Qt::Key_S, Qt::ControlModifier);
    settle();
    const std::string written = folder.Read("report/names.view");
    EXPECT_NE(written.find("\r\n" + kJoined + "\r\n"), std::string::npos);
    EXPECT_EQ(written.find("\xC3\x83"), std::string::npos); // no name decoded and encoded again
}

// The colours of the matching fields: values that show the same text agree, whatever bytes each file holds.
TEST_F(ScreensTwoEncodingsReview, ValuesThatShowTheSameTextAreMarkedAsAgreeing) {
    Report& w = OpenReview();
    ASSERT_TRUE(w.IsLoaded());
    forms::FlexGrid& g = w.MSHFlexGrid1;
    const int first = ColumnNamed(g, kJoinedShown);
    const int last = ColumnNamed(g, QStringLiteral("NOM;NOM"));
    ASSERT_GT(first, 0);
    ASSERT_GT(last, 0);
    EXPECT_EQ(g.TextMatrix(1, first), QStringLiteral(u"FRAN\u00C7OIS"));
    EXPECT_EQ(g.TextMatrix(2, first), QStringLiteral(u"FRAN\u00C7OIS"));
    const long pair1 = gOptions.pair1color(), pair2 = gOptions.pair2color(),
               nomatch = gOptions.nomatchcolor();
    struct Cell {
        int row;
        int col;
        long colour;
    };
    const Cell cells[] = {
        {1, first, pair1},   {2, first, pair1},
        {1, last, pair1},    {2, last, pair1}, // FRANÇOIS, MÜLLER
        {3, first, pair2},   {4, first, pair2},
        {3, last, nomatch},  {4, last, nomatch}, // €URO; DUPONT, DUPOND
        {5, first, nomatch}, {6, first, nomatch},
        {5, last, pair1},    {6, last, pair1}, // RENÉ, RENÈ; martin
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(Colour(g, c.row, c.col), c.colour) << c.row << "," << c.col;
    }
}

} // namespace
} // namespace veltro
