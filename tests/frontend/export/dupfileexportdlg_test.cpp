// The merged export of a deduplication of one data file.
#include "dialogs_fixture.h"
#include "frontend/export/dupfileexportdlg.h"
#include "tests/frontend/core/support/not_regular_files.h"

namespace veltro::export_test {
namespace {

using exports::dupfileexportdlg;

// Each test writes its own data file, configures a one-file run and drives the dialog over it. The
// export state is one global object that the tests also write to, so it is cleared before and
// after each test; otherwise a dataFile1 set in one test could reach the next.
class DedupFileExport : public ExportDialogs {
protected:
    void SetUp() override {
        ExportDialogs::SetUp();
        exports::TheDedupExportState() = {};
        FillCase("dup_merged_file");
    }
    void TearDown() override {
        ExportDialogs::TearDown();
        exports::TheDedupExportState() = {};
    }
    // Applies more after the defaults, so a test can override any of them. dedup.txt is rewritten
    // on each call, so a test that wants other contents must write them afterwards.
    void ConfigureFile(std::int32_t datatype, const std::function<void(MatchSetting&)>& more = {}) {
        file_ = folder_.Write("dedup.txt", FixtureText("dup_merged_file", "dedup.txt"));
        Configure(datatype, true, {}, [&](MatchSetting& s) {
            s.DataSource(file_);
            s.delimiter(44);
            s.dataItems("ID,FIRST,LAST");
            s.fldSeqNums("1,2,3");
            s.startrow(2);
            if (more) {
                more(s);
            }
        });
    }
    // Toggles a field. The handler takes no arguments and works on the grid's current cell, so row
    // and column must be set first.
    static void Tick(dupfileexportdlg& d, int row) {
        d.MSFlexGrid1.setRow(row);
        d.MSFlexGrid1.setCol(1);
        d.MSFlexGrid1_Click();
    }
    std::string file_;
};

TEST_F(DedupFileExport, ExportsTheTickedFieldsInListOrder) {
    ConfigureFile(3);
    auto& d = forms::forms::get<dupfileexportdlg>();
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 0), QStringLiteral("Field"));
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(3, 2), QStringLiteral("LAST"));
    EXPECT_NEAR(d.MSFlexGrid1.ColWidth(2), 2500, 15);
    // Row 2 is FIRST and row 3 is LAST. The list goes FIRST; FIRST, LAST; LAST; LAST, FIRST:
    // unticking removes an entry and ticking it again appends it at the end.
    Tick(d, 2);
    Tick(d, 3);
    Tick(d, 2);
    Tick(d, 2);
    ASSERT_EQ(d.List1.ListCount(), 2);
    EXPECT_EQ(d.List1.List(0), QStringLiteral("LAST"));

    // Cancelling the output writes nothing.
    fake.QueueFileCancel();
    d.cmdexport_Click();
    EXPECT_TRUE(ShellPaths().isEmpty());

    const QString out = QString::fromStdString(folder_.Path("out.txt"));
    fake.QueueFileName(out);
    d.cmdexport_Click();
    EXPECT_EQ(fake.FileDialogs().back().DialogTitle, QStringLiteral("Create a delimited file"));
    EXPECT_EQ(folder_.Read("out.txt"), FixtureText("dup_merged_file", "expected/out.txt"));
    EXPECT_EQ(ShellPaths(), QStringList{out});
    EXPECT_EQ(exports::TheDedupExportState().layoutMode, 0);
}

TEST_F(DedupFileExport, ChecksBeforeAskingForTheOutput) {
    // Two positions for three names leave LAST, the third, without one.
    ConfigureFile(3, [](MatchSetting& s) { s.fldSeqNums("1,2"); });
    auto& d = forms::forms::get<dupfileexportdlg>();
    d.cmdexport_Click(); // nothing listed
    EXPECT_TRUE(fake.Calls().empty());
    Tick(d, 3);
    fake.QueueMsgBox(forms::vbOK);
    d.cmdexport_Click();
    EXPECT_EQ(MessageTexts(), QStringList{"The field LAST has no position in the description of File 1."});
    // LAST is still listed without a position, so getting this message instead shows that the file
    // check comes before the position check.
    exports::TheDedupExportState().dataFile1 = folder_.Path("gone.txt");
    fake.QueueMsgBox(forms::vbOK);
    d.cmdexport_Click();
    EXPECT_EQ(MessageTexts().back(), QStringLiteral("At least one data file does not exist!"));
    EXPECT_TRUE(fake.FileDialogs().empty());
}

TEST_F(DedupFileExport, ExportNamesADataFileThatIsNoRegularFile) {
    ConfigureFile(3);
    auto& d = forms::forms::get<dupfileexportdlg>();
    d.Show();
    Tick(d, 2);
    const test_support::NotRegularFiles files(folder_.Path("Data"));
    for (const auto& kind : files.Kinds()) {
        SCOPED_TRACE(kind.name);
        // The path changes after the dialog has loaded, so the click itself has to look at the
        // file.
        exports::TheDedupExportState().dataFile1 = kind.path;
        ExpectClickRefusesNoDataFile(d.cmdexport, kind);
        EXPECT_TRUE(forms::forms::isLoaded<dupfileexportdlg>());
    }
}

TEST_F(DedupFileExport, FixedWidthFileIsCutByItsLayout) {
    // Each line gives name, start and length: in the record 2BOB KING, FIRST is characters 2 to 5
    // and LAST is characters 6 to 9.
    folder_.Write("dedup.lay", "ID,1,1\r\nFIRST,2,4\r\nLAST,6,4\r\n");
    ConfigureFile(2, [&](MatchSetting& s) { s.recLayout(folder_.Path("dedup.lay")); });
    // Must follow ConfigureFile, which has just written the delimited fixture under this name.
    folder_.Write("dedup.txt", "HEADER\r\n1ANN LEE \r\n2BOB KING\r\n3CARLMOSS\r\n");
    auto& d = forms::forms::get<dupfileexportdlg>();
    EXPECT_NEAR(d.MSFlexGrid1.ColWidth(2), 3500, 15);
    Tick(d, 3);
    fake.QueueFileName(QString::fromStdString(folder_.Path("out.txt")));
    d.cmdexport_Click();
    EXPECT_EQ(exports::TheDedupExportState().layoutMode, 3);
    // One length per exported field, then a closing 0: LAST is 4 wide.
    EXPECT_EQ(exports::TheDedupExportState().fieldLen1, (std::vector<std::int16_t>{4, 0}));
    const std::string out = folder_.Read("out.txt");
    EXPECT_EQ(out.substr(0, out.find("\r\n")),
              "Match_Status\tScore\tClass\tLinkage_ID\tSet ID\tRecord #\tLAST");
}

} // namespace
} // namespace veltro::export_test
