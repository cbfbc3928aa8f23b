#include "frontend/import/delimited_import.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/frontend/import/import_test_support.h"
#include "tests/platform/forms/support/user_input.h"

#include "frontend/core/config_file.h"

#include <QTest>

#include <chrono>

namespace veltro::forms {
namespace {

using import_test::config0;
using import_test::config1;
using import_test::Fixture;
using import_test::WindowLog;

class DelimitedImport : public import_test::ImportTest {
protected:
    // A data file in the program folder, put in the File 1 (or File 2) box of the linkage window.
    QString DataFile(const std::string& bytes, bool file2 = false) {
        folder.Write("data.txt", bytes);
        auto& window = forms::get<config0>();
        (file2 ? window.datasetname0 : window.txtdatasetname).setText(PathOf("data.txt"));
        return PathOf("data.txt");
    }
    static QStringList Row(DelimitedImportDialog& d, int row) {
        QStringList cells;
        for (int c = 0; c < d.MSFlexGrid1.Cols(); ++c)
            cells << d.MSFlexGrid1.TextMatrix(row, c);
        return cells;
    }
    void ChooseFile(DelimitedImportDialog& d, const std::string& name, const std::string& bytes) {
        folder.Write(name, bytes);
        fake.QueueFileName(PathOf(name));
        d.cmdopendataset_Click();
    }
    // The registrar's clicks: Comma, names in the first row, View Data.
    static void DescribeWithHeader(DelimitedImportDialog& d) {
        d.Show();
        settle();
        QTest::mouseClick(d.optcomma.widget(), Qt::LeftButton);
        QTest::mouseClick(d.opt1strow.widget(), Qt::LeftButton);
        QTest::mouseClick(d.cmdApply.widget(), Qt::LeftButton);
    }
    // The same, then OK.
    static void DescribeWithHeaderAndOk(DelimitedImportDialog& d) {
        DescribeWithHeader(d);
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    }
    void ExpectNothingStored() {
        EXPECT_EQ(gMatchSetting->datatype(), 0);
        EXPECT_EQ(gMatchSetting->dataItems(), "");
        EXPECT_TRUE(WindowLog().isEmpty());
    }
};

TEST_F(DelimitedImport, OkStoresTheNamedColumnsAndReturnsToTheLinkageWindow) {
    const QString path = DataFile("a,b,c\r\n1,2,3\r\n");
    gMatchSetting->delimiter(44);
    auto& d = forms::get<Importer>();
    EXPECT_EQ(d.Label1.Caption(), QStringLiteral("File 1"));
    EXPECT_EQ(d.txtdatasetname.Text(), path);
    ASSERT_EQ(d.MSFlexGrid1.Cols(), 3);
    d.MSFlexGrid1.setTextMatrix(0, 0, QStringLiteral(" id"));
    d.MSFlexGrid1.setTextMatrix(0, 1, QStringLiteral("Column 2"));
    d.MSFlexGrid1.setTextMatrix(0, 2, QStringLiteral("name"));
    d.opt1strow.setValue(vbChecked);
    d.cmdok_Click();

    const MatchSetting& s = *gMatchSetting;
    EXPECT_EQ(s.dataItems(), "id,name");
    EXPECT_EQ(s.fldSeqNums(), "1,3");
    EXPECT_EQ(s.delimiter(), 44);
    EXPECT_EQ(s.datatype(), 3);
    EXPECT_EQ(s.startrow(), 2);
    EXPECT_EQ(s.DataSource(), path.toStdString());
    EXPECT_EQ(s.dataItems0(), "");
    EXPECT_FALSE(forms::isLoaded<Importer>());
    EXPECT_EQ(WindowLog(), (QStringList{"config0.apply", "config0.reshow File1 " + path}));
    EXPECT_EQ(forms::get<config0>().txtdatasetname.Text(), path);
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

TEST_F(DelimitedImport, FiftyNamedColumnsAreTheMost) {
    for (int named : {50, 51}) {
        SCOPED_TRACE(named);
        std::vector<std::string> names;
        std::string line;
        for (int i = 1; i <= named; ++i) {
            names.emplace_back("v");
            names.back() += std::to_string(i);
            if (i > 1)
                line += ',';
            line += names.back();
        }
        DataFile(line + "\n" + std::string(named - 1, ',') + "\n");
        auto& d = forms::get<Importer>();
        d.optcomma.setValue(true);
        d.opt1strow.setValue(vbChecked);
        d.cmdApply_Click();
        EXPECT_EQ(d.headers(), names);
        if (named == 51)
            fake.QueueMsgBox(vbOK);
        d.cmdok_Click();
        if (named == 50) {
            EXPECT_EQ(gMatchSetting->dataItems(), line);
            EXPECT_FALSE(forms::isLoaded<Importer>());
        } else {
            ASSERT_EQ(fake.MessageBoxes().size(), 1u);
            EXPECT_EQ(
                fake.MessageBoxes()[0].text,
                QStringLiteral("You have entered more than 50 variables. The maximum number of variables "
                               "allowed is 50!"));
            EXPECT_EQ(fake.MessageBoxes()[0].icon, vbCritical);
            EXPECT_TRUE(forms::isLoaded<Importer>());
        }
        DestroyAllForms();
        gMatchSetting = std::make_shared<MatchSetting>();
    }
}

// OK refuses, and stores nothing, without a delimiter, with one column, or with no named column.
TEST_F(DelimitedImport, OkRefusesWhatCannotDescribeTheFile) {
    const QString choose = QStringLiteral("Please select the correct delimiter and click View Data");
    struct Case {
        const char* name;
        std::function<void(DelimitedImportDialog&)> prepare;
        QString message;
    } cases[] = {
        {"no option", [](DelimitedImportDialog&) {}, choose},
        {"Other left empty", [](DelimitedImportDialog& d) { d.optother.setValue(true); }, choose},
        {"one column",
         [](DelimitedImportDialog& d) {
             d.optSemiColon.setValue(true);
             d.cmdApply_Click();
         },
         choose},
        {"no names", [](DelimitedImportDialog& d) { d.optcomma.setValue(true); },
         QStringLiteral("Please select variables")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        auto& d = forms::get<Importer>();
        // After the file choice with no option, the preview splits at blanks: three columns.
        ChooseFile(d, "blanks.txt", "a b,c d\n");
        ASSERT_EQ(d.MSFlexGrid1.Cols(), 3);
        c.prepare(d);
        fake.QueueMsgBox(vbOK);
        d.cmdok_Click();
        ASSERT_EQ(fake.MessageBoxes().size(), 1u);
        EXPECT_EQ(fake.MessageBoxes()[0].text, c.message);
        EXPECT_EQ(fake.MessageBoxes()[0].icon, vbExclamation);
        EXPECT_TRUE(forms::isLoaded<Importer>());
        ExpectNothingStored();
        DestroyAllForms();
    }
    // View Data without a delimiter says the same and reads nothing.
    auto& d = forms::get<Importer>();
    fake.QueueMsgBox(vbOK);
    d.cmdApply_Click();
    EXPECT_EQ(Messages().back(), choose);
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 0);
}

// A header that holds the comma joining the stored names would store one item more than column numbers: OK
// refuses it until the column has another name, and then the items and their columns pair up.
TEST_F(DelimitedImport, AHeaderHoldingACommaIsRefusedUntilRenamed) {
    folder.Write("veclarv9.csv", "1,a,LastName\r\n");
    DataFile("ID\tLAST,NAME\tFIRST\r\n1\tSMITH\tJOHN\r\n");
    auto& d = forms::get<Importer>();
    d.Show();
    settle();
    QTest::mouseClick(d.opttab.widget(), Qt::LeftButton);
    QTest::mouseClick(d.opt1strow.widget(), Qt::LeftButton);
    QTest::mouseClick(d.cmdApply.widget(), Qt::LeftButton);
    ASSERT_EQ(d.headers(), (std::vector<std::string>{"ID", "LAST,NAME", "FIRST"}));
    fake.QueueMsgBox(vbOK);
    QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    ASSERT_EQ(Messages(),
              QStringList{"The name LAST,NAME of column 2 holds a comma, which separates the names "
                          "of the data items: please give the column another name."});
    EXPECT_EQ(fake.MessageBoxes()[0].icon, vbExclamation);
    EXPECT_TRUE(forms::isLoaded<Importer>());
    ExpectNothingStored();

    // The column named from the list instead.
    const QPoint cell = d.MSFlexGrid1.cellRectPixels(1, 1).center();
    QWidget* target = d.MSFlexGrid1.widget()->childAt(cell);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(d.MSFlexGrid1.widget(), cell));
    ASSERT_TRUE(d.Combo1.Visible());
    QTest::keyClick(d.Combo1.widget(), Qt::Key_End);
    ASSERT_EQ(d.headers(), (std::vector<std::string>{"ID", "LastName", "FIRST"}));
    QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    EXPECT_EQ(gMatchSetting->dataItems(), "ID,LastName,FIRST");
    EXPECT_EQ(gMatchSetting->fldSeqNums(), "1,2,3");
    EXPECT_EQ(gMatchSetting->delimiter(), 9);
    EXPECT_FALSE(forms::isLoaded<Importer>());
}

// A data file written in Latin-1: the preview shows its names and values by their letters, and OK stores the
// names as the header holds them, and a name chosen from the list (itself in Latin-1) as the list holds it.
TEST_F(DelimitedImport, NamesInLatin1AreShownByTheirLettersAndStoredAsTheFileHoldsThem) {
    folder.Write("veclarv9.csv", "1,a,D\xC9"
                                 "C\xC8S\r\n");
    DataFile("ID,PR\xC9NOM,NOM\r\n1,H\xC9L\xC8NE,X\r\n");
    auto& d = forms::get<Importer>();
    DescribeWithHeader(d);
    EXPECT_EQ(Row(d, 0), (QStringList{"ID", "PRÉNOM", "NOM"}));
    EXPECT_EQ(Row(d, 1), (QStringList{"1", "HÉLÈNE", "X"}));
    // The third column named from the list.
    ::veltro::forms::testing::ClickCell(d.MSFlexGrid1, 1, 2);
    ASSERT_TRUE(d.Combo1.Visible());
    QTest::keyClick(d.Combo1.widget(), Qt::Key_End);
    EXPECT_EQ(d.MSFlexGrid1.TextMatrix(0, 2), QStringLiteral("DÉCÈS"));
    QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    EXPECT_TRUE(fake.MessageBoxes().empty());
    EXPECT_EQ(gMatchSetting->dataItems(), "ID,PR\xC9NOM,D\xC9"
                                          "C\xC8S");
    EXPECT_EQ(gMatchSetting->fldSeqNums(), "1,2,3");
    EXPECT_FALSE(forms::isLoaded<Importer>());
}

// The linkage window holds a data file named in Latin-1 (a configuration written on Windows): the dialog
// reads that file and OK stores its bytes; a path the registrar types over it, or chooses with the file
// button, is stored as given.
TEST_F(DelimitedImport, ADataFileNamedInLatin1IsReadAndStoredAsTheWindowHoldsItUntilAnotherIsGiven) {
    const std::string latin1 = folder.Write("fichier_\xE9.csv", "ID,NOM\r\n1,X\r\n");
    const std::string other = folder.Write("autre.csv", "ID,NOM\r\n2,Y\r\n");
    enum class Given { None, Typed, Chosen };
    const struct {
        const char* name;
        Given given;
        std::string stored;
        QString firstId;
    } cases[] = {
        {"left as the window holds it", Given::None, latin1, QStringLiteral("1")},
        {"another typed over it", Given::Typed, other, QStringLiteral("2")},
        {"another chosen with the file button", Given::Chosen, other, QStringLiteral("2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gMatchSetting->delimiter(44);
        gMatchSetting->startrow(2);
        forms::get<config0>().txtdatasetname.setBytes(latin1);
        auto& d = forms::get<Importer>();
        EXPECT_EQ(d.txtdatasetname.Text(), QString::fromStdString(folder.Path("fichier_\xC3\xA9.csv")));
        EXPECT_EQ(Row(d, 1), (QStringList{"ID", "NOM"})); // the pre-fill read the file
        d.Show();
        settle();
        if (c.given == Given::Typed) {
            ::veltro::forms::testing::TypeOver(d.txtdatasetname, QString::fromStdString(other));
        } else if (c.given == Given::Chosen) {
            fake.QueueFileName(QString::fromStdString(other));
            QTest::mouseClick(d.cmdopendataset.widget(), Qt::LeftButton);
        }
        QTest::mouseClick(d.cmdApply.widget(), Qt::LeftButton);
        EXPECT_EQ(d.MSFlexGrid1.TextMatrix(1, 0), c.firstId);
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
        EXPECT_FALSE(forms::isLoaded<Importer>());
        EXPECT_EQ(gMatchSetting->DataSource(), c.stored);
        EXPECT_EQ(forms::get<config0>().txtdatasetname.Bytes(), c.stored);
    }
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

// Names as other programs write them (R's write.csv puts each in double quotes, a spreadsheet a blank after
// each delimiter) are stored plain, and the configuration saves them; values in double quotes are told of
// once, and OK goes on.
TEST_F(DelimitedImport, HeaderNamesAsOtherProgramsWriteThemAreStoredPlain) {
    const std::string sample = "ID,LASTNAME,FIRSTNAME,MIDDLENAME,SEX,BIRTHDATE,BIRTHDATE_MDY,SSN,STREET,CITY,"
                               "ZIP,RACE,DXDATE,TRUEKEY";
    const std::string columns = "1,2,3,4,5,6,7,8,9,10,11,12,13,14";
    const auto told = [](const QString& example, int column, const QString& name) {
        return QStringLiteral(
                   "Values of this file are in double quotes, for example %1 in column %2 (%3). The "
                   "quotes are read as part of each value, so a quoted value does not agree with "
                   "the same value without quotes in another file, and \"\" is not taken as a "
                   "missing value.")
            .arg(example)
            .arg(column)
            .arg(name);
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string items;
        std::string numbers;
        QString message; // empty: none
    } cases[] = {
        {"R's write.csv", Fixture("write_csv.csv"), sample, columns,
         told(QStringLiteral("\"B000000001\""), 1, QStringLiteral("ID"))},
        {"a spreadsheet", Fixture("spreadsheet.csv"), sample, columns, QString()},
        {"R's row names, blanks inside and outside the quotes",
         "\"\",\" ID \", \"LAST NAME\" ,SEX\n\"1\",B1, \"\" ,1\n", "ID,LAST NAME,SEX", "2,3,4",
         told(QStringLiteral("\"\""), 3, QStringLiteral("LAST NAME"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFile(c.bytes);
        auto& d = forms::get<Importer>();
        if (!c.message.isEmpty())
            fake.QueueMsgBox(vbOK);
        DescribeWithHeaderAndOk(d);
        EXPECT_FALSE(forms::isLoaded<Importer>());
        EXPECT_EQ(gMatchSetting->dataItems(), c.items);
        EXPECT_EQ(gMatchSetting->fldSeqNums(), c.numbers);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        } else {
            ASSERT_EQ(Messages(), QStringList{c.message});
            EXPECT_EQ(fake.MessageBoxes()[0].icon, vbInformation);
        }
        RefusedValue refused;
        EXPECT_TRUE(WriteConfigFile(folder.Path("saved.cfg"), &refused)) << refused.key;
        MatchSetting back;
        ASSERT_FALSE(ReadConfigFile(folder.Path("saved.cfg"), back).failed());
        EXPECT_EQ(back.dataItems(), c.items);
        DestroyAllForms();
        fake.Reset();
        gMatchSetting = std::make_shared<MatchSetting>();
    }
}

// OK refuses, naming the column, a name that a configuration file could not keep even without its enclosing
// quotes (a quote at its start or end, a line break or NUL in it, or a length that makes the list of names
// too long), and an Other delimiter the run would not split at as the preview does; nothing is stored.
TEST_F(DelimitedImport, OkRefusesANameOrAnOtherDelimiterTheRunCouldNotKeep) {
    struct Case {
        const char* name;
        std::string bytes;
        QString other; // typed as the Other delimiter; empty: Comma
        QString message;
    } cases[] = {
        // R quotes a name that holds the delimiter; the preview splits inside the quotes.
        {"a quote left at a name's start", "ID,\"LAST,NAME\"\nB1,SMITH\n", QString(),
         QStringLiteral("The name \"LAST of column 2 begins or ends with a quote, which the configuration "
                        "file cannot keep: please give the column another name.")},
        {"quotes within the quotes", "\"\"ID\"\",NAME\nB1,SMITH\n", QString(),
         QStringLiteral(
             "The name \"\"ID\"\" of column 1 begins or ends with a quote, which the configuration "
             "file cannot keep: please give the column another name.")},
        // A file of CR LF lines with a stray CR in its header; a NUL.
        {"a carriage return", "ID,LAST\rNAME,FIRST\r\nB1,SMITH,JOHN\r\n", QString(),
         QStringLiteral("The name of column 2 holds a line break or a NUL character, which the configuration "
                        "file cannot keep: please give the column another name.")},
        {"a NUL", std::string("ID,FIRST,LA\0ST\nB1,JOHN,SMITH\n", 29), QString(),
         QStringLiteral("The name of column 3 holds a line break or a NUL character, which the configuration "
                        "file cannot keep: please give the column another name.")},
        {"names longer together than a configuration file keeps",
         "ID," + std::string(20000, 'A') + "," + std::string(10000, 'B') + "\nB1,SMITH,JOHN\n", QString(),
         QStringLiteral("With the name of column 3 the names of the data items are longer than the "
                        "configuration file keeps (29999 bytes): please give the column a shorter name.")},
        {"a character outside ASCII", "ID\u00a7NAME\u00a7SEX\nB1\u00a7SMITH\u00a71\n",
         QStringLiteral("\u00a7"),
         QStringLiteral("The delimiter \u00a7 cannot be used: the run splits the lines at a single byte, and "
                        "only plain keyboard characters (ASCII) are one byte in every data file. Please "
                        "choose another delimiter, such as | or ~.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFile(c.bytes);
        auto& d = forms::get<Importer>();
        d.Show();
        settle();
        if (c.other.isEmpty()) {
            QTest::mouseClick(d.optcomma.widget(), Qt::LeftButton);
        } else {
            QTest::mouseClick(d.optother.widget(), Qt::LeftButton);
            QTest::mouseClick(d.txtOther.widget(), Qt::LeftButton);
            QTest::keyClicks(d.txtOther.widget(), c.other);
        }
        QTest::mouseClick(d.opt1strow.widget(), Qt::LeftButton);
        QTest::mouseClick(d.cmdApply.widget(), Qt::LeftButton);
        ASSERT_GE(d.MSFlexGrid1.Cols(), 2);
        fake.QueueMsgBox(vbOK);
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
        ASSERT_EQ(Messages(), QStringList{c.message});
        EXPECT_EQ(fake.MessageBoxes()[0].icon, vbExclamation);
        EXPECT_TRUE(forms::isLoaded<Importer>());
        ExpectNothingStored();
        DestroyAllForms();
        fake.Reset();
    }
}

TEST_F(DelimitedImport, StoredDelimiterPreselectsItsOptionAndStartRow) {
    struct Case {
        int code;
        const char* option; // nullptr: none
    } cases[] = {{9, "opttab"},        {32, "optspace"}, {44, "optcomma"},
                 {59, "optSemiColon"}, {124, nullptr},   {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        DataFile("x\n");
        gMatchSetting->delimiter(c.code);
        gMatchSetting->startrow(2);
        auto& d = forms::get<Importer>();
        for (OptionButton* o : {&d.optcomma, &d.opttab, &d.optSemiColon, &d.optspace, &d.optother})
            EXPECT_EQ(o->Value(), c.option && o->Name() == QLatin1String(c.option))
                << o->Name().toStdString();
        EXPECT_EQ(d.opt1strow.Value(), c.option ? vbChecked : vbUnchecked);
        // The pre-fill runs only for an offered delimiter.
        EXPECT_EQ(d.MSFlexGrid1.Rows(), c.option ? 21 : 0);
        DestroyAllForms();
    }
}

TEST_F(DelimitedImport, OtherDelimiterStoresItsFirstCharacterAndCancelChangesNothing) {
    const QString path = DataFile("a|b|c\n1|2|3\n");
    auto& d = forms::get<Importer>();
    d.optother.setValue(true);
    d.txtOther.setText(QStringLiteral("|x"));
    d.cmdApply_Click();
    ASSERT_EQ(d.MSFlexGrid1.Cols(), 3);
    EXPECT_EQ(Row(d, 1), (QStringList{"a", "b", "c"}));
    d.MSFlexGrid1.setTextMatrix(0, 1, QStringLiteral("id"));
    d.cmdok_Click();
    EXPECT_EQ(gMatchSetting->delimiter(), 124);
    EXPECT_EQ(gMatchSetting->fldSeqNums(), "2");

    auto before = *gMatchSetting;
    WindowLog().clear();
    auto& again = forms::get<Importer>();
    again.optcomma.setValue(true);
    again.cmdApply_Click();
    again.MSFlexGrid1.setTextMatrix(0, 0, QStringLiteral("other"));
    again.cmdcancel_Click();
    EXPECT_FALSE(forms::isLoaded<Importer>());
    EXPECT_EQ(gMatchSetting->dataItems(), before.dataItems());
    EXPECT_EQ(gMatchSetting->delimiter(), before.delimiter());
    EXPECT_TRUE(WindowLog().isEmpty());
    EXPECT_EQ(forms::get<config0>().txtdatasetname.Text(), path);
}

// Every filler shows the file's first lines from row 1, never lines of an earlier file.
TEST_F(DelimitedImport, PreviewsShowTheLinesOfTheFile) {
    auto& d = forms::get<Importer>();
    d.optcomma.setValue(true);
    ChooseFile(d, "five.txt", "a,b,c\nd,e,f\ng,h,i,extra\nj\nk,l,m\n");
    EXPECT_TRUE(d.lblcolheader.Visible());
    EXPECT_EQ(d.txtdatasetname.Text(), PathOf("five.txt"));
    const FileDialogRequest& asked = fake.FileDialogs().front();
    EXPECT_EQ(asked.DialogTitle, QStringLiteral("Select DataFile"));
    EXPECT_EQ(asked.Filter, QStringLiteral("(ALL Files)|*.*"));
    EXPECT_EQ(asked.InitDir, QString::fromStdString(text::ProgramFolder()));
    const QStringList expected[] = {{"Column 1", "Column 2", "Column 3"},
                                    {"a", "b", "c"},
                                    {"d", "e", "f"},
                                    {"g", "h", "i"},
                                    {"j", "", ""},
                                    {"k", "l", "m"},
                                    {"", "", ""}};
    auto expectRows = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(d.MSFlexGrid1.Rows(), 21);
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(Row(d, r), expected[r]) << "row " << r;
    };
    expectRows("after the file choice");
    EXPECT_EQ(d.rowOffset(), 0);
    d.cmdApply_Click();
    expectRows("after View Data");

    ChooseFile(d, "three.txt", "1,2,3\n4,5,6\n7,8,9\n");
    for (int r = 4; r <= 20; ++r)
        EXPECT_EQ(Row(d, r), (QStringList{"", "", ""})) << "row " << r;

    // With the header option View Data heads the columns with line 1; a file choice keeps the headers.
    d.opt1strow.setValue(vbChecked);
    d.cmdApply_Click();
    EXPECT_EQ(Row(d, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Row(d, 1), (QStringList{"4", "5", "6"}));
    EXPECT_EQ(Row(d, 3), (QStringList{"", "", ""}));
    ChooseFile(d, "three.txt", "x,y,z\n4,5,6\n");
    EXPECT_EQ(d.rowOffset(), 1);
    EXPECT_EQ(Row(d, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Row(d, 1), (QStringList{"4", "5", "6"}));

    // A cancelled file choice changes nothing; a missing file in View Data says so.
    fake.QueueFileCancel();
    d.cmdopendataset_Click();
    EXPECT_EQ(d.txtdatasetname.Text(), PathOf("three.txt"));
    d.txtdatasetname.setText(PathOf("none.txt"));
    fake.QueueMsgBox(vbOK);
    d.cmdApply_Click();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("File not found")});
}

// A file without line ends (a binary file chosen by mistake, a device) is not read whole: the preview shows
// nothing of it and View Data says why; a long line later on ends the preview there.
TEST_F(DelimitedImport, APreviewStopsAtALineLongerThanItReads) {
    auto& d = forms::get<Importer>();
    d.optcomma.setValue(true);
    const std::string endless(3 << 20, 'x');
    folder.Write("endless.bin", endless);
    fake.QueueFileName(PathOf("endless.bin"));
    QTest::mouseClick(d.cmdopendataset.widget(), Qt::LeftButton);
    EXPECT_EQ(d.txtdatasetname.Text(), PathOf("endless.bin"));
    EXPECT_EQ(Row(d, 1), (QStringList{""}));
    fake.QueueMsgBox(vbOK);
    QTest::mouseClick(d.cmdApply.widget(), Qt::LeftButton);
    EXPECT_EQ(Messages(), QStringList{PathOf("endless.bin") +
                                      " has a line longer than 1048576 bytes: it is not a data file that can "
                                      "be shown."});
    // A name holding a password key is said with the key's value masked.
    folder.Write("vt;PWD=zz9", endless);
    fake.QueueFileName(PathOf("vt;PWD=zz9"));
    QTest::mouseClick(d.cmdopendataset.widget(), Qt::LeftButton);
    fake.QueueMsgBox(vbOK);
    QTest::mouseClick(d.cmdApply.widget(), Qt::LeftButton);
    EXPECT_EQ(Messages().back(),
              PathOf("vt;PWD=********") +
                  " has a line longer than 1048576 bytes: it is not a data file that can be "
                  "shown.");

    folder.Write("tail.txt", "a,b\nc,d\n" + endless);
    fake.QueueFileName(PathOf("tail.txt"));
    QTest::mouseClick(d.cmdopendataset.widget(), Qt::LeftButton);
    EXPECT_EQ(Row(d, 1), (QStringList{"a", "b"}));
    EXPECT_EQ(Row(d, 2), (QStringList{"c", "d"}));
    EXPECT_EQ(Row(d, 3), (QStringList{"", ""}));
}

// A data file that is no regular file, named in the linkage window or chosen in the dialog, is named as no
// data file by every reading of it and at OK, at once: a named pipe with no writer is never opened.
TEST_F(DelimitedImport, AFileThatIsNoRegularFileIsNamedAsNoDataFile) {
    const test_support::NotRegularFiles files(folder.Path("Data"));
    for (const auto& kind : files.Kinds()) {
        SCOPED_TRACE(kind.name);
        fake.Reset();
        const QString path = QString::fromStdString(kind.path);
        const QString notAFile = QString::fromStdString(test_support::NotAFile(kind));
        gMatchSetting->delimiter(44);
        forms::get<config0>().txtdatasetname.setText(path);
        const auto start = std::chrono::steady_clock::now();
        fake.QueueMsgBox(vbOK);
        auto& d = forms::get<Importer>(); // the pre-fill reads the file of the linkage window
        d.Show();
        settle();
        for (CommandButton* button : {&d.cmdApply, &d.cmdok, &d.cmdopendataset}) {
            if (button == &d.cmdopendataset)
                fake.QueueFileName(path);
            fake.QueueMsgBox(vbOK);
            QTest::mouseClick(button->widget(), Qt::LeftButton);
            settle();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(Messages(), QStringList(4, notAFile));
        EXPECT_TRUE(d.IsLoaded());
        ExpectNothingStored();
        d.Unload();
        settle();
    }
}

TEST_F(DelimitedImport, PrefillNamesTheColumnsByTheirNumbers) {
    DataFile("1,Smith\n2,Jones,more,fields\n3,Brown\n");
    gMatchSetting->delimiter(44);
    gMatchSetting->dataItems("id,name");
    gMatchSetting->fldSeqNums("1,3");
    auto& d = forms::get<Importer>();
    EXPECT_EQ(Row(d, 0), (QStringList{"id", ""}));
    EXPECT_EQ(Row(d, 1), (QStringList{"1", "Smith"}));
    EXPECT_EQ(Row(d, 2), (QStringList{"2", "Jones"}));
    EXPECT_EQ(Row(d, 3), (QStringList{"3", "Brown"}));
    EXPECT_EQ(Row(d, 4), (QStringList{"", ""}));
    EXPECT_FALSE(d.lblcolheader.Visible());
    // View Data with the option unchecked keeps the names.
    d.cmdApply_Click();
    EXPECT_EQ(Row(d, 0), (QStringList{"id", ""}));
}

TEST_F(DelimitedImport, PrefillReportsAFileItCannotRead) {
    gMatchSetting->delimiter(9);
    fake.QueueMsgBox(vbOK);
    auto& d = forms::get<Importer>();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("File not found")});
    EXPECT_EQ(d.MSFlexGrid1.Rows(), 21);
    EXPECT_TRUE(d.opttab.Value());
}

TEST_F(DelimitedImport, Importer0WritesFile2AndReturnsToTheLinkageWindow) {
    forms::get<config1>(); // loaded first: the one applied
    const QString path = DataFile("a;b\n", true);
    gMatchSetting->Delimiter0(59);
    gMatchSetting->dataItems0("x");
    gMatchSetting->fldSeqNums0("2");
    gMatchSetting->startrow0(2);
    gMatchSetting->dataItems("kept");
    auto& d = forms::get<Importer0>();
    EXPECT_EQ(d.Label1.Caption(), QStringLiteral("File 2"));
    EXPECT_EQ(d.txtdatasetname.Text(), path);
    EXPECT_EQ(d.headers(), (std::vector<std::string>{"", "x"}));
    d.cmdok_Click();
    const MatchSetting& s = *gMatchSetting;
    EXPECT_EQ(s.dataItems0(), "x");
    EXPECT_EQ(s.fldSeqNums0(), "2");
    EXPECT_EQ(s.Delimiter0(), 59);
    EXPECT_EQ(s.dataType0(), 3);
    EXPECT_EQ(s.startrow0(), 2);
    EXPECT_EQ(s.DataSource0(), path.toStdString());
    EXPECT_EQ(s.deduplicating(), 0);
    EXPECT_EQ(s.dataItems(), "kept");
    EXPECT_EQ(s.datatype(), 0);
    EXPECT_EQ(WindowLog(), (QStringList{"config1.apply", "config0.reshow File2 " + path}));
    EXPECT_EQ(forms::get<config0>().datasetname0.Text(), path);

    forms::get<Importer0>().comhelp6_Click();
    forms::get<Importer>().comhelp6_Click();
    QStringList contexts;
    for (const auto& call : fake.Calls()) {
        if (call.service == QLatin1String("HtmlHelp"))
            contexts << call.args.last();
    }
    EXPECT_EQ(contexts, (QStringList{"6", "5"}));
}

TEST_F(DelimitedImport, DeduplicationReturnsToTheDeduplicationWindow) {
    gMatchSetting->deduplicating(vb::kTrue);
    folder.Write("dup.txt", "a,b\n");
    forms::get<config1>().txtdatasetname.setText(PathOf("dup.txt"));
    auto& d = forms::get<Importer>();
    EXPECT_EQ(d.Label1.Caption(), QStringLiteral("Data File"));
    EXPECT_EQ(d.txtdatasetname.Text(), PathOf("dup.txt"));
    d.optcomma.setValue(true);
    d.opt1strow.setValue(vbChecked);
    d.cmdApply_Click();
    d.cmdok_Click();
    EXPECT_EQ(gMatchSetting->dataItems(), "a,b");
    EXPECT_EQ(WindowLog(), (QStringList{"config1.apply", "config1.reshow File1 " + PathOf("dup.txt")}));

    // Without a configuration window the description is stored all the same.
    DestroyAllForms();
    WindowLog().clear();
    fake.QueueMsgBox(vbOK); // the stored comma pre-fills from an empty box
    auto& alone = forms::get<Importer>();
    alone.txtdatasetname.setText(PathOf("dup.txt"));
    alone.optcomma.setValue(true);
    alone.opt1strow.setValue(vbChecked);
    alone.cmdApply_Click();
    alone.cmdok_Click();
    EXPECT_EQ(gMatchSetting->DataSource(), PathOf("dup.txt").toStdString());
    EXPECT_TRUE(WindowLog().isEmpty());
}

TEST_F(DelimitedImport, NamingListLiesOverTheHeaderCell) {
    folder.Write("veclarv9.csv",
                 "1,a,LastName\r\n2,b,FirstName,4,5,6,7,8,9,10,11\r\nshort,line\r\n\r\n3,c,BirthDate\r\n");
    auto& d = forms::get<Importer>();
    QStringList entries;
    for (int i = 0; i < d.Combo1.ListCount(); ++i)
        entries << d.Combo1.List(i);
    EXPECT_EQ(entries, (QStringList{"[NOT SELECTED]", "LastName", "FirstName", "BirthDate"}));

    d.Show();
    settle();
    d.MSFlexGrid1_Click(); // no rows yet: no list
    EXPECT_FALSE(d.Combo1.Visible());
    d.optcomma.setValue(true);
    ChooseFile(d, "data.txt", "1,2,3\n4,5,6\n");
    settle();
    const QPoint cell = d.MSFlexGrid1.cellRectPixels(2, 1).center();
    QWidget* target = d.MSFlexGrid1.widget()->childAt(cell);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(d.MSFlexGrid1.widget(), cell));
    EXPECT_EQ(d.MSFlexGrid1.Row(), 0);
    EXPECT_EQ(d.MSFlexGrid1.Col(), 1);
    ASSERT_TRUE(d.Combo1.Visible());
    // "Column 2" is no entry of the list: the list shows nothing chosen and the header stays.
    EXPECT_EQ(d.Combo1.Text(), QString());
    EXPECT_EQ(d.headers()[1], "Column 2");
    // The list covers the header cell exactly.
    const QRect header = d.MSFlexGrid1.cellRectPixels(0, 1);
    const QPoint onForm = d.MSFlexGrid1.widget()->mapTo(d.clientWidget(), header.topLeft());
    EXPECT_EQ(d.Combo1.widget()->geometry(), QRect(onForm, header.size()));

    d.Combo1.setListIndex(2);
    EXPECT_EQ(d.headers(), (std::vector<std::string>{"Column 1", "FirstName", "Column 3"}));
    d.MSFlexGrid1_Click(); // again on a named header: its entry is shown
    EXPECT_EQ(d.Combo1.ListIndex(), 2);
    d.Combo1.setListIndex(0);
    EXPECT_EQ(d.headers()[1], "[NOT SELECTED]");
    d.MSFlexGrid1_Scroll();
    EXPECT_FALSE(d.Combo1.Visible());
}

// The naming list opened over a header and left leaves the name as the file holds it where an entry holds
// the same bytes, though an entry before it shows the same letters in another case or encoding; where none
// does, the first entry of the same letters in any case is taken, as it is shown.
TEST_F(DelimitedImport, TheNamingListOpenedOverAHeaderAndLeftKeepsItsBytesWhereAnEntryHoldsThem) {
    const struct {
        const char* name;
        std::string list; // of veclarv9.csv
        std::string header;
        std::string stored;
    } cases[] = {
        {"another case before it", "1,a,LastName\r\n2,b,LASTNAME\r\n", "LASTNAME", "LASTNAME"},
        {"UTF-8 before it", "1,a,PR\xC3\x89NOM\r\n2,b,PR\xC9NOM\r\n", "PR\xC9NOM", "PR\xC9NOM"},
        {"no entry of its bytes", "1,a,LASTNAME\r\n", "lastname", "LASTNAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gMatchSetting = std::make_shared<MatchSetting>();
        folder.Write("veclarv9.csv", c.list);
        DataFile(c.header + ",X\r\n1,2\r\n");
        auto& d = forms::get<Importer>();
        DescribeWithHeader(d);
        ::veltro::forms::testing::ClickCell(d.MSFlexGrid1, 1, 0);
        ASSERT_TRUE(d.Combo1.Visible());
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
        EXPECT_FALSE(forms::isLoaded<Importer>());
        EXPECT_EQ(gMatchSetting->dataItems(), c.stored + ",X");
    }
}

TEST_F(DelimitedImport, WithoutTheVariableListOnlyNotSelectedIsOffered) {
    auto& d = forms::get<Importer>();
    ASSERT_EQ(d.Combo1.ListCount(), 1);
    EXPECT_EQ(d.Combo1.List(0), QStringLiteral("[NOT SELECTED]"));
}

} // namespace
} // namespace veltro::forms
