// A report that can no longer be read as it was counted when the field dialog's OK reads its pairs: the
// opening ends with a message, and nothing is reviewed or saved.
#include "frontend/review/dlg_import.h"
#include "frontend/review/review_commands.h"
#include "tests/frontend/review/review_window_fixture.h"

#include <filesystem>

namespace veltro {
namespace {

using namespace review_test;

class ReportReadShort : public ReviewWindowTest {
protected:
    // A linkage of two delimited files of 100 records each, with a report of 100 pairs over them.
    void SetUp() override {
        ReviewWindowTest::SetUp();
        std::string data;
        for (int i = 1; i <= 100; ++i) {
            data += std::to_string(i) + ",name" + std::to_string(i) + "\r\n";
        }
        const std::string file1 = folder.Write("one.csv", data);
        const std::string file2 = folder.Write("two.csv", data);
        const std::string fields = "Data Items=id,name\r\nSeqNums=1,2\r\n";
        cfg = folder.Write("run.cfg",
                           "[Data Type]\r\nData Source Type=3\r\n"
                           "[NAACCR Delimited File]\r\nFile Name=" +
                               file1 +
                               "\r\nDelimiter=44\r\nStart Row Number=1\r\n"
                               "[Fields]\r\n" +
                               fields + "[Client]\r\nData Source Type=3\r\nFile Name=" + file2 +
                               "\r\nDelimiter=44\r\nStart Row Number=1\r\n[Client Fields]\r\n" + fields +
                               "[General]\r\nDeduplicating=No\r\n[Matching Fields]\r\nData Items=name\r\n"
                               "[Client Matching Fields]\r\nData Items=name\r\n"
                               "[ID Fields]\r\nData Items=id\r\n[Client ID Fields]\r\nData Items=id\r\n");
        std::filesystem::create_directories(folder.Path("report"));
        working = folder.Write("report/workingview.default", "the last review\r\n");
    }

    TempProgramFolder folder;
    std::string cfg;
    std::string working;
};

TEST_F(ReportReadShort, OpeningEndsWithItsMessageAndNoViewIsWritten) {
    std::string wide = "x\r\n\r\n" + cfg + "\r\nLinkage ID";
    wide += std::string(32767, '\t');
    wide += "\r\n\r\n";
    struct Case {
        const char* name;
        std::string before;         // the report when the window counts its pairs
        std::string atOk;           // the report when the dialog's OK reads them
        std::vector<QString> shown; // the messages
    };
    const std::string report = folder.Path("report.txt");
    const Case cases[] = {
        {"replaced by a shorter one",
         ReportText(cfg, {"name"}, NumberedPairs(100)),
         ReportText(cfg, {"name"}, NumberedPairs(10)),
         {QString::fromStdString("The report " + report +
                                 " ends after 10 of the 100 pairs to review: it has changed since the review "
                                 "began to open. Open it again.")}},
        {"a header of more cells than a count holds",
         wide,
         wide,
         {QStringLiteral("Overflow"),
          QString::fromStdString("The report " + report + " could not be read: Overflow.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        folder.Write("report.txt", c.before);
        gReviewFile = report;
        gReviewOpenMode = 0;
        bool okPressed = false;
        handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
            auto& d = static_cast<DlgImport&>(f);
            folder.Write("report.txt", c.atOk);
            d.cmdok.click();
            okPressed = true;
            // The dialog is done: it closed.
            EXPECT_FALSE(d.IsLoaded());
        };
        for (size_t i = 0; i < c.shown.size(); ++i) {
            fake.QueueMsgBox(forms::vbOK);
        }
        forms::forms::get<Report>();
        settle();
        EXPECT_TRUE(okPressed);
        EXPECT_FALSE(forms::forms::isLoaded<Report>());
        EXPECT_FALSE(forms::forms::isLoaded<DlgImport>());
        QStringList expected;
        for (const QString& m : c.shown) {
            expected << m;
        }
        EXPECT_EQ(messages(), expected);
        // No view: neither the window's close nor a later Save View writes one; the working view is kept.
        EXPECT_FALSE(TheReview().reviewLoaded);
        EXPECT_EQ(TheReview().numPairs, 0);
        review_commands::viewSave_Click();
        EXPECT_EQ(folder.Read("report/workingview.default"), "the last review\r\n");
    }
}

} // namespace
} // namespace veltro
