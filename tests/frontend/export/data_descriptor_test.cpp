// The data descriptor of the delimited export: which type it offers, its preview and what OK stores.
#include "dialogs_fixture.h"
#include "frontend/export/data_descriptor.h"
#include "frontend/export/export_dlg.h"
#include "tests/frontend/core/support/not_regular_files.h"

#include <QTest>

namespace veltro::export_test {
namespace {

using exports::Dialog;

// The tail of the preview's refusal of records with differing field counts. The tests put the data
// file's path in front and compare the whole text, so the leading blank and the double blank
// before "may" count too.
constexpr const char* kUneven =
    " may not be a delimited file or the numbers of delimiters of each record  may "
    "not be the same.";

// The dialog under test takes its input from two program-wide places: the type, delimiter and
// layout come from gMatchSetting, while TheDelimitedExportState says which of the two files is
// described and where it lies. OK writes its answer to the second only, so the tests fill both
// through Open, work the controls and then read the state back.
class DataDescriptor : public ExportDialogs {
protected:
    // The base runs first because it puts a fresh gMatchSetting in place. The export state is not
    // among the things it resets, so it is emptied here; otherwise the file chosen by one test
    // would still be chosen in the next.
    void SetUp() override {
        ExportDialogs::SetUp();
        exports::TheDelimitedExportState() = {};
    }
    // The state outlives the fixture, so it is emptied on the way out as well, for the other
    // suites that run in the same program.
    void TearDown() override {
        ExportDialogs::TearDown();
        exports::TheDelimitedExportState() = {};
    }
    // The dialog for File 1 (or File 2) of `data`, loaded over settings that `settings` fills.
    Dialog& Open(bool file1, const std::string& data,
                 const std::function<void(MatchSetting&)>& settings = {}) {
        // The settings have to be filled before the dialog is fetched below, since it picks its
        // options while loading and a later change would not show.
        if (settings) {
            settings(*gMatchSetting);
        }
        auto& s = exports::TheDelimitedExportState();
        // Only the path of the chosen file is written. Whatever a test put into the other fields
        // of the state beforehand, such as marker values, survives this call.
        s.isFile1 = file1;
        (file1 ? s.dataFile1 : s.dataFile2) = data;
        // A dialog that is still loaded is handed back as it is, without reading the settings
        // again. Tests that call Open in a loop must therefore close or unload the dialog at the
        // end of each round.
        return forms::forms::get<Dialog>();
    }
    // Row 0 holds the headings and the records start at row 1. A grid without columns gives an
    // empty list.
    static QStringList Row(const forms::FlexGrid& g, int row) {
        QStringList cells;
        for (int c = 0; c < g.Cols(); ++c) {
            cells << g.TextMatrix(row, c);
        }
        return cells;
    }
    // Gives the name of the first option that is set, in the order passed, or an empty string if
    // none is. The empty result is what the tables below use for "no option chosen".
    static QString Selected(const std::vector<const forms::OptionButton*>& options) {
        for (const auto* o : options) {
            if (o->Value()) {
                return o->Name();
            }
        }
        return {};
    }
    // The running number is put after the text, so a line ending in a comma gets it as a last
    // field of its own: Lines(2, "A,B,") gives "A,B,1" and "A,B,2". The last column of a preview
    // then tells which line a record came from.
    static std::string Lines(int n, const std::string& line) {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            text += line + std::to_string(i) + "\r\n";
        }
        return text;
    }
};

// Type 0 picks Opt1 and type 1 picks opt2 for File 1 only; for File 2 the same types leave every
// option off. Types 2 and 3 pick opt4 and opt3 for either file, and type 4 picks none.
TEST_F(DataDescriptor, LoadsTheTypeOfTheFileFromTheSettings) {
    struct Case {
        bool file1;
        std::int32_t type;
        std::int32_t delimiter;
        QString option, delimiterOption;
        bool delimiters, layoutButton;
    };
    // Delimiters are character codes: 59 is the semicolon and 9 the tab. Code 124, the vertical
    // bar, has no option of its own, so the delimiter frame is enabled with nothing chosen in it.
    // A tab stored beside a type other than 3 chooses no delimiter option either.
    const Case cases[] = {
        {true, 0, 9, "Opt1", "", false, false},        {true, 1, 9, "opt2", "", false, false},
        {false, 0, 9, "", "", false, false},           {false, 1, 9, "", "", false, false},
        {true, 2, 9, "opt4", "", false, true},         {false, 2, 9, "opt4", "", false, true},
        {true, 3, 59, "opt3", "optsemi", true, false}, {false, 3, 9, "opt3", "opttab", true, false},
        {true, 3, 124, "opt3", "", true, false},       {true, 4, 9, "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file1) + " " + std::to_string(c.type));
        // The setters whose names end in 0 belong to File 2. A layout is stored in every case,
        // whatever the type, so that the check of the layout box below can tell "not shown" from
        // "not set".
        Dialog& d = Open(c.file1, "/data/people.txt", [&](MatchSetting& s) {
            (c.file1 ? s.datatype(c.type) : s.dataType0(c.type));
            (c.file1 ? s.delimiter(c.delimiter) : s.Delimiter0(c.delimiter));
            (c.file1 ? s.recLayout("/lay/one.lay") : s.RecLayout0("/lay/two.lay"));
        });
        EXPECT_EQ(d.Caption(), QStringLiteral("Data Descriptor "));
        EXPECT_EQ(d.datafilelbl.Caption(), QStringLiteral("in /data/people.txt"));
        EXPECT_EQ(d.Label2.Caption(), QStringLiteral("Choose the file type that best describes your data:"));
        EXPECT_EQ(Selected({&d.Opt1, &d.opt2, &d.opt4, &d.opt3}), c.option);
        EXPECT_EQ(Selected({&d.optcomma, &d.opttab, &d.optsemi, &d.optspace, &d.optother}),
                  c.delimiterOption);
        EXPECT_EQ(d.framedelimiter.Enabled(), c.delimiters);
        EXPECT_EQ(d.cmdrecopen.Enabled(), c.layoutButton);
        // The stored layout reaches the box for type 2 alone; with the other types the box stays
        // empty although the settings name a file.
        EXPECT_EQ(d.reclayFile.Text(),
                  c.type == 2 ? QString(c.file1 ? "/lay/one.lay" : "/lay/two.lay") : QString());
        // Loading reads no records: the grid has neither rows nor columns until View Data is
        // clicked.
        EXPECT_EQ(d.MSFlexGrid1.Rows(), 0);
        EXPECT_EQ(d.MSFlexGrid1.Cols(), 0);
        // Without this the next round would get this same dialog back, still showing the options
        // of the previous case.
        d.Unload();
    }
}

// The layout button and the delimiter frame exclude each other: opt4 enables the first and
// disables the second, and opt3 turns that round. Going back and forth shows that each option also
// undoes the other's effect.
TEST_F(DataDescriptor, TypeOptionsEnableTheirControls) {
    Dialog& d = Open(true, "/data/people.txt", [](MatchSetting& s) { s.datatype(0); });
    d.opt4.setValue(true);
    EXPECT_TRUE(d.cmdrecopen.Enabled());
    EXPECT_FALSE(d.framedelimiter.Enabled());
    d.opt3.setValue(true);
    EXPECT_FALSE(d.cmdrecopen.Enabled());
    EXPECT_TRUE(d.framedelimiter.Enabled());

    // The layout button asks in the configuration folder; Cancel keeps the box.
    d.opt4.setValue(true);
    d.reclayFile.setText("/lay/kept.lay");
    // Answers are queued ahead of the click, because the file dialog is asked for and answered
    // while the click handler runs.
    fake.QueueFileCancel();
    d.cmdrecopen_Click();
    EXPECT_EQ(d.reclayFile.Text(), QStringLiteral("/lay/kept.lay"));
    ASSERT_EQ(fake.FileDialogs().size(), 1U);
    EXPECT_EQ(fake.FileDialogs()[0].DialogTitle, QStringLiteral("Open Data File"));
    EXPECT_EQ(fake.FileDialogs()[0].Filter, QStringLiteral("(ALL Files)|*.*"));
    // Only the end of the start folder is compared; what comes before it depends on where the
    // program folder lies.
    EXPECT_TRUE(fake.FileDialogs()[0].InitDir.endsWith(QStringLiteral("configuration/")))
        << fake.FileDialogs()[0].InitDir.toStdString();
    fake.QueueFileName("/lay/new.lay");
    d.cmdrecopen_Click();
    EXPECT_EQ(d.reclayFile.Text(), QStringLiteral("/lay/new.lay"));
}

// Before each case the state is filled with marker values that differ from what the dialog would
// store. A marker still present after OK proves that the field was left alone, which a zero could
// not show.
TEST_F(DataDescriptor, OkStoresTheDescriptionOfTheChosenFile) {
    struct Case {
        const char* name;
        bool file1;
        std::function<void(Dialog&)> choose;
        std::int16_t type, delim, itemNames, startRow;
        std::string layout;
    };
    // With the names box ticked the expected values are 59 for the semicolon, -1 for the tick and
    // 2 from the start row box. An expected 99 or 5 is a marker: fixed width and NAACCR store
    // neither a delimiter nor a names flag, and the "other" option leaves 99 in place instead of
    // storing 124 for the bar typed.
    const Case cases[] = {
        {"other delimiter keeps the delimiter", true,
         [](Dialog& d) {
             d.opt3.setValue(true);
             d.optother.setValue(true);
             d.opttext.setText("|");
         },
         3, 99, 0, 1, ""},
        {"names box ticked", true,
         [](Dialog& d) {
             d.opt3.setValue(true);
             d.optsemi.setValue(true);
             d.chkdataitem.setValue(forms::vbChecked);
             d.txtstartrow.setText("2");
         },
         3, 59, -1, 2, ""},
        {"names box unticked, File 2", false,
         [](Dialog& d) {
             d.opt3.setValue(true);
             d.optspace.setValue(true);
         },
         3, 32, 0, 1, ""},
        {"fixed width", true,
         [](Dialog& d) {
             d.opt4.setValue(true);
             d.reclayFile.setText("/lay/new.lay");
         },
         2, 99, 5, 1, "/lay/new.lay"},
        {"NAACCR 10", false, [](Dialog& d) { d.opt2.setValue(true); }, 1, 99, 5, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = exports::TheDelimitedExportState();
        // Emptying comes before the markers, which it would otherwise wipe out. It also clears the
        // layout and start row left by the previous case.
        s = {};
        s.delim1 = s.delim2 = 99;
        s.itemNames1 = s.itemNames2 = 5;
        s.fileType1 = s.fileType2 = 7;
        // Both files start from type 0, so a stored type of 1, 2 or 3 can only come from the
        // option chosen in the case.
        Dialog& d = Open(c.file1, "/data/people.txt", [](MatchSetting& m) {
            m.datatype(0);
            m.dataType0(0);
        });
        c.choose(d);
        d.OKButton_Click();
        EXPECT_FALSE(forms::forms::isLoaded<Dialog>());
        EXPECT_EQ(c.file1 ? s.fileType1 : s.fileType2, c.type);
        EXPECT_EQ(c.file1 ? s.delim1 : s.delim2, c.delim);
        EXPECT_EQ(c.file1 ? s.itemNames1 : s.itemNames2, c.itemNames);
        EXPECT_EQ(c.file1 ? s.startRow1 : s.startRow2, c.startRow);
        EXPECT_EQ(c.file1 ? s.layoutFile1 : s.layoutFile2, c.layout);
        EXPECT_EQ(c.file1 ? s.fileType2 : s.fileType1, 7); // the other file is left alone
    }
}

// The export dialog has to be loaded before the descriptor is, since its two field lists are what
// OK rebuilds.
TEST_F(DataDescriptor, OkRebuildsTheExportDialogsFieldListCancelStoresNothing) {
    ConfigureDelimited();
    auto& exportDialog = forms::forms::get<exports::ExportDlg>();
    // One heading row and the four fields that ConfigureDelimited gives File 1.
    ASSERT_EQ(exportDialog.MSFlexGrid1.Rows(), 5);
    auto& s = exports::TheDelimitedExportState();
    s.isFile1 = true;

    Dialog& cancelled = forms::forms::get<Dialog>();
    cancelled.opt4.setValue(true);
    cancelled.CancelButton_Click();
    // opt4 stands for type 2; the 3 still in the state shows that choosing an option stores
    // nothing until OK.
    EXPECT_EQ(s.fileType1, 3);

    // A fixed-width File 1 whose settings name no layout gets no field list.
    Dialog& d = forms::forms::get<Dialog>();
    d.opt4.setValue(true);
    d.OKButton_Click();
    EXPECT_EQ(s.fileType1, 2);
    // Only the heading row is left for File 1, while the list of File 2 keeps its heading and
    // three fields: OK touches the list of the described file alone.
    EXPECT_EQ(exportDialog.MSFlexGrid1.Rows(), 1);
    EXPECT_EQ(exportDialog.MSFlexGrid2.Rows(), 4);

    // A start row that is no whole number stores nothing.
    Dialog& again = forms::forms::get<Dialog>();
    again.opt3.setValue(true);
    again.txtstartrow.setText("two");
    fake.QueueMsgBox(forms::vbOK);
    again.OKButton_Click();
    // opt3 would have stored 3. The type is still 2, so the start row is checked before anything
    // is written, and the dialog stays loaded for the entry to be corrected.
    EXPECT_EQ(s.fileType1, 2);
    EXPECT_TRUE(forms::forms::isLoaded<Dialog>());
    EXPECT_EQ(MessageTexts(), QStringList{"Please enter a whole number of 1 or more as the start row."});
}

// With the names box ticked the first line becomes the headings and is not counted as a record;
// without it the headings are numbered "Field 1" onwards.
TEST_F(DataDescriptor, PreviewShowsUpToTwentyRecordsFromTheFirstLine) {
    struct Case {
        const char* name;
        std::string text;
        bool names;
        int records;
        QStringList headings, first, last;
    };
    // The number in the last field shows where the preview stops. Thirty lines give twenty
    // records, so the last row reads "A,B,20" and the grid has 21 rows; five lines of which the
    // first holds names give four records and 5 rows.
    const Case cases[] = {
        {"five lines",
         Lines(5, "A,B,"),
         false,
         5,
         {"Field 1", "Field 2", "Field 3"},
         {"A", "B", "1"},
         {"A", "B", "5"}},
        {"five lines with names",
         "ID,NAME,YEAR\r\n" + Lines(4, "A,B,"),
         true,
         4,
         {"ID", "NAME", "YEAR"},
         {"A", "B", "1"},
         {"A", "B", "4"}},
        {"thirty lines",
         Lines(30, "A,B,"),
         false,
         20,
         {"Field 1", "Field 2", "Field 3"},
         {"A", "B", "1"},
         {"A", "B", "20"}},
        {"a header line alone", "ID,NAME\n", true, 0, {"ID", "NAME"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes over the same file, so the preview has to read it afresh.
        const std::string data = folder_.Write("data.txt", c.text);
        Dialog& d = Open(true, data, [](MatchSetting& s) {
            s.datatype(3);
            s.delimiter(44);
        });
        d.chkdataitem.setValue(c.names ? forms::vbChecked : forms::vbUnchecked);
        d.viewdata_Click();
        EXPECT_TRUE(fake.MessageBoxes().empty());
        forms::FlexGrid& g = d.MSFlexGrid1;
        EXPECT_EQ(g.Rows(), c.records + 1);
        EXPECT_EQ(Row(g, 0), c.headings);
        // A header line alone leaves just row 0, so there is no record row to read.
        if (c.records > 0) {
            EXPECT_EQ(Row(g, 1), c.first);
            EXPECT_EQ(Row(g, c.records), c.last);
        }
        d.Unload();
    }
}

TEST_F(DataDescriptor, PreviewRefusals) {
    // The records have 3, 2 and 3 fields when split at commas, which is what the first refusal is
    // about.
    const std::string uneven = folder_.Write("uneven.txt", "1,2,3\r\n1,2\r\n1,2,3\r\n");
    Dialog& d = Open(true, uneven, [](MatchSetting& s) {
        s.datatype(3);
        s.delimiter(44);
    });
    fake.QueueMsgBox(forms::vbOK);
    d.viewdata_Click();
    EXPECT_EQ(MessageTexts(), QStringList{QString::fromStdString(uneven) + kUneven});
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 1); // headings, no record
    EXPECT_EQ(fake.MessageBoxes()[0].icon, forms::vbExclamation);

    // Split at semicolons every line is one field; the preview still starts at the first line.
    d.txtstartrow.setText("2");
    d.optsemi.setValue(true);
    // Drops the first refusal from the record, so that the check after the next click sees only
    // what that click brought up.
    fake.Reset();
    d.viewdata_Click();
    EXPECT_TRUE(fake.MessageBoxes().empty());
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 4);
    // Row 2 holds the second line of the file. Had the start row of 2 been applied, that line
    // would stand in row 1 and the grid would have 3 rows instead of 4.
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(2, 0), QStringLiteral("1,2"));

    d.opt4.setValue(true);
    d.reclayFile.setText(QString());
    fake.QueueMsgBox(forms::vbOK);
    d.viewdata_Click();
    EXPECT_EQ(MessageTexts(), QStringList{"Please provide a record layout file."});
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 4); // the preview stays as it was
}

// A data file named by a connection string (a database's, left when File 1 was switched to a file) is named
// by the preview's refusals with the values of its password keys masked.
TEST_F(DataDescriptor, PreviewNamesADataFileNamedByAConnectionStringWithItsPasswordMasked) {
    // A layout that can be read, so the fixed-width case gets past the layout and is refused
    // because of its data file.
    const std::string layout = folder_.Write("fixed.lay", "ID,1,3\r\n");
    // The first name belongs to no file, so the preview reports it as not found. The second is
    // really written under that name with 3 and 2 fields, so it is opened and refused as uneven.
    // In both messages zz9 gives way to eight asterisks while the rest of the name stays readable.
    const struct {
        std::int32_t type;
        std::string file;
        QString says;
    } cases[] = {
        {2, "DSN=vt;PWD=zz9", QStringLiteral("DSN=vt;PWD=******** is not found!")},
        {3, folder_.Write("vt;PWD=zz9", "1,2,3\r\n1,2\r\n"),
         QString::fromStdString(folder_.Path("vt;PWD=********")) + kUneven},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Dialog& d = Open(true, c.file, [&](MatchSetting& s) {
            s.datatype(c.type);
            s.delimiter(44);
            s.recLayout(layout);
        });
        fake.Reset();
        fake.QueueMsgBox(forms::vbOK);
        d.viewdata_Click();
        EXPECT_EQ(MessageTexts(), QStringList{c.says});
        d.Unload();
    }
}

// View Data of a delimited data file that is no regular file names it at once; the preview stays as it was.
TEST_F(DataDescriptor, PreviewNamesADataFileThatIsNoRegularFile) {
    const test_support::NotRegularFiles files(folder_.Path("Data"));
    Dialog& d = Open(true, files.Pipe(), [](MatchSetting& s) {
        s.datatype(3);
        s.delimiter(44);
    });
    // The helper below sends a real mouse click, so the dialog has to be on the screen.
    d.Show();
    const int rows = d.MSFlexGrid1.Rows();
    for (const auto& kind : files.Kinds()) {
        SCOPED_TRACE(kind.name);
        // The dialog is opened once and only the path in the state changes, so each click must
        // take the path from there and not from what was loaded.
        exports::TheDelimitedExportState().dataFile1 = kind.path;
        ExpectClickRefusesNoDataFile(d.viewdata, kind);
        EXPECT_EQ(d.MSFlexGrid1.Rows(), rows);
    }
}

TEST_F(DataDescriptor, FixedWidthAndNaaccrPreviewsCutTheRecords) {
    const std::string data = folder_.Write("fixed.txt", "001ANNA 1950\r\n002BOB  1961\r\n003CARL 1972\r\n");
    // Each layout line gives a name, a start position counted from 1 and a length. FIRST,4,4 cuts
    // characters 4 to 7 of "002BOB  1961", which is "BOB " with its trailing blank kept, and
    // YEAR,9,4 cuts "1961".
    const std::string layout = folder_.Write("fixed.lay", "ID,1,3\r\nFIRST,4,4\r\nYEAR,9,4\r\n");
    Dialog& d = Open(true, data, [&](MatchSetting& s) {
        s.datatype(2);
        s.recLayout(layout);
    });
    d.viewdata_Click();
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 4);
    EXPECT_EQ(Row(d.MSFlexGrid1, 0), (QStringList{"ID", "FIRST", "YEAR"}));
    EXPECT_EQ(Row(d.MSFlexGrid1, 2), (QStringList{"002", "BOB ", "1961"}));

    // Either NAACCR version reads the version 10 list; without it the preview says where it belongs.
    d.Opt1.setValue(true);
    fake.QueueMsgBox(forms::vbOK);
    d.viewdata_Click();
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_EQ(MessageTexts()[0],
              QStringLiteral("naaccr10_1.txt is not in ") + QString::fromStdString(text::ProgramFolder()) +
                  QStringLiteral(". It comes from the NAACCR data standard; a registry puts it there."));
    // Lines of this list carry a number before the name, start and length. The file is written
    // while the dialog is open and the next View Data finds it, so the list is looked for at each
    // preview.
    folder_.Write("naaccr10_1.txt", "10,Patient ID,1,3\r\n20,Birth Year,9,4\r\n");
    d.opt2.setValue(true);
    d.viewdata_Click();
    EXPECT_EQ(Row(d.MSFlexGrid1, 0), (QStringList{"Patient ID", "Birth Year"}));
    EXPECT_EQ(Row(d.MSFlexGrid1, 3), (QStringList{"003", "1972"}));
}

TEST_F(DataDescriptor, EditorTypesIntoThePreview) {
    const std::string data = folder_.Write("data.txt", Lines(3, "A,B,"));
    Dialog& d = Open(true, data, [](MatchSetting& s) {
        s.datatype(3);
        s.delimiter(44);
    });
    d.Show();
    d.viewdata_Click();
    settle();
    forms::FlexGrid& g = d.MSFlexGrid1;
    // A click on the heading of column 2 opens the editor over its first record.
    const QPoint centre = g.cellRectPixels(0, 1).center();
    // Qt delivers a test click to exactly the widget it is given, so the child under the point is
    // looked up and the point converted to that child's coordinates.
    QWidget* target = g.widget()->childAt(centre);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(g.widget(), centre));
    settle();
    ASSERT_TRUE(d.txtgrid.Visible());
    EXPECT_EQ(d.txtgrid.Text(), QStringLiteral("B"));
    // One unit of leeway allows for rounding between pixels and the form's own units.
    EXPECT_NEAR(d.txtgrid.Left(), g.Left() + g.CellLeft(), 1);

    // Tab writes and moves on along the row; at the last column it does nothing.
    d.txtgrid.setText("X");
    int key = forms::vbKeyTab;
    d.txtgrid_KeyDown(key, 0);
    // The click opened the editor on record 1, column 1, so X replaces B there and the editor
    // moves to column 2, the last one.
    EXPECT_EQ(Row(g, 1), (QStringList{"A", "X", "1"}));
    EXPECT_EQ(g.Col(), 2);
    d.txtgrid.setText("Y");
    key = forms::vbKeyTab;
    d.txtgrid_KeyDown(key, 0);
    // Y is still only in the editor: Tab at the last column neither writes nor moves. The Up key
    // that follows is what writes it.
    EXPECT_EQ(Row(g, 1), (QStringList{"A", "X", "1"}));
    // Up at the first record writes without moving; Down writes and moves.
    key = forms::vbKeyUp;
    d.txtgrid_KeyDown(key, 0);
    EXPECT_EQ(Row(g, 1), (QStringList{"A", "X", "Y"}));
    key = forms::vbKeyDown;
    d.txtgrid.setText("Z");
    d.txtgrid_KeyDown(key, 0);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("Z"));
    EXPECT_EQ(g.Row(), 2);
    // After Down the editor shows the cell it has moved to, the last field of the second record
    // "A,B,2".
    EXPECT_EQ(d.txtgrid.Text(), QStringLiteral("2"));
    // Left never goes before column 1; next from the last cell goes back to the first record.
    d.moveNextCell(exports::GridCellEditor::kLeft);
    d.moveNextCell(exports::GridCellEditor::kLeft);
    EXPECT_EQ(g.Col(), 1);
    g.setRow(3);
    g.setCol(2);
    d.moveNextCell(exports::GridCellEditor::kNext);
    // The wrap from row 3, column 2 ends in column 1, not in column 0, the same lower limit that
    // kLeft keeps.
    EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(1, 1));
    // Losing the focus writes a text into the cell the editor was opened on; Esc hides it.
    d.txtgrid.setText("W");
    d.txtgrid_LostFocus();
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("W"));
    EXPECT_FALSE(d.txtgrid.Visible());
    // The editor is already hidden after losing the focus, so without this call the check after
    // Esc would hold whatever Esc did. The call before the scroll is there for the same reason.
    d.moveNextCell(exports::GridCellEditor::kCurrent);
    key = forms::vbKeyEscape;
    d.txtgrid_KeyDown(key, 0);
    EXPECT_FALSE(d.txtgrid.Visible());
    d.moveNextCell(exports::GridCellEditor::kCurrent);
    d.MSFlexGrid1_Scroll();
    EXPECT_FALSE(d.txtgrid.Visible());
}

} // namespace
} // namespace veltro::export_test
