// The linkage's field dialog shows File 1's path in a box the user may type into. A path that holds password
// keys (one left from a database's data source) shows their values masked; a mask left where it was shown
// stands for the value it hid, however the path around it is edited.
#include "frontend/review/dlg_import.h"
#include "tests/frontend/review/review_window_fixture.h"

namespace veltro {
namespace {

using namespace review_test;

class FieldDialogFile1 : public ReviewWindowTest {
protected:
    // A linkage of two delimited files of 10 records each (id, name, city), with a report of 10 pairs; File 1
    // is named `file1` in the folder.
    void Write(const std::string& file1) {
        const std::string fields = "Data Items=id,name,city\r\nSeqNums=1,2,3\r\n";
        const std::string cfg = folder.Write(
            "run.cfg", "[Data Type]\r\nData Source Type=3\r\n[NAACCR Delimited File]\r\nFile Name=" +
                           folder.Path(file1) + "\r\nDelimiter=44\r\nStart Row Number=1\r\n[Fields]\r\n" +
                           fields +
                           "[Client]\r\nData Source Type=3\r\nFile Name=" + Records("two.csv", "two") +
                           "\r\nDelimiter=44\r\nStart Row Number=1\r\n[Client Fields]\r\n" + fields +
                           "[General]\r\nDeduplicating=No\r\n[Matching Fields]\r\nData Items=name\r\n"
                           "[Client Matching Fields]\r\nData Items=name\r\n"
                           "[ID Fields]\r\nData Items=id\r\n[Client ID Fields]\r\nData Items=id\r\n");
        gReviewFile = folder.Write("report.txt", ReportText(cfg, {"name"}, NumberedPairs(10)));
        gReviewOpenMode = 0;
    }
    // Ten records whose cities are "<city>1" to "<city>10", in `name`.
    std::string Records(const std::string& name, const std::string& city) {
        std::string data;
        for (int i = 1; i <= 10; ++i) {
            data += std::to_string(i) + ",name" + std::to_string(i) + "," + city + std::to_string(i) + "\r\n";
        }
        return folder.Write(name, data);
    }

    TempProgramFolder folder;
};

// "X={PWD=a}b;UID=u;PWD=zz9" shows as "X={PWD=********;UID=u;PWD=********": the brace the first mask hid
// leaves the shown "{" open, which puts the second key within a value as the shown text reads it. With "u"
// changed to "v" by key presses, OK reads the records of "X={PWD=a}b;UID=v;PWD=zz9", whose cities the review
// shows.
TEST_F(FieldDialogFile1, AMaskLeftWhereItWasShownKeepsItsValueWhenThePathAroundItIsEdited) {
    Records("X={PWD=a}b;UID=u;PWD=zz9", "u");
    Records("X={PWD=a}b;UID=v;PWD=zz9", "v");
    Write("X={PWD=a}b;UID=u;PWD=zz9");
    QString shown, typed;
    handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
        auto& d = static_cast<DlgImport&>(f);
        shown = d.reclay1.Text();
        for (int r = 1; r < d.MSFlexGrid2.Rows(); ++r) {
            if (d.MSFlexGrid2.TextMatrix(r, 2) == QLatin1String("city")) {
                clickCell(d.MSFlexGrid2, r, 1);
            }
        }
        QWidget* box = d.reclay1.widget();
        QTest::keyClick(box, Qt::Key_End);
        for (int i = 0; i < 13; ++i) {
            QTest::keyClick(box, Qt::Key_Left);
        }
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_V);
        typed = d.reclay1.Text();
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    };
    forms::forms::get<Report>();
    settle();
    EXPECT_EQ(shown, QString::fromStdString(folder.Path("X={PWD=********;UID=u;PWD=********")));
    EXPECT_EQ(typed, QString::fromStdString(folder.Path("X={PWD=********;UID=v;PWD=********")));
    EXPECT_EQ(messages(), QStringList());
    ASSERT_TRUE(forms::forms::isLoaded<Report>());
    const int city = TheReview().locateCol("city_File1") + 1;
    ASSERT_GT(city, 0);
    EXPECT_EQ(forms::forms::get<Report>().MSHFlexGrid1.TextMatrix(1, city), QStringLiteral("v1"));
}

} // namespace
} // namespace veltro
