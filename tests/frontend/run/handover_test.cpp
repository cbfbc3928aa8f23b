// The hand-over of a linkage or a deduplication to the engine: the engine calls, compared whole with golden
// files, the checks that stop a run, and the pre-check of the linkage window's pick lists.
#include "frontend/run/handover.h"

#include "platform/text/program_paths.h"
#include "support/window_cells.h"
#include "tests/engine/support/recording_server.h"
#include "tests/frontend/core/support/recording_dialogs.h"
#include "tests/frontend/core/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace veltro {
namespace {

using corvane::testing::RecordingServer;
using Result = HandOverOutcome::Result;
using Strings = std::vector<std::string>;
using test_support::TempProgramFolder;
using test_support::WindowCells;

// Two small delimited files with a header line, a linkage of five matching rows over them: phonetic
// blocking (Soundex, NYSIIS), a blocking-only row, a blocking matching row, date and other missing values,
// the value-specific method, the items whose default m differs (Sex, RACE_CODE).
void SmallLinkage(MatchSetting& s) {
    s.datatype(3);
    s.dataType0(3);
    s.delimiter(44);
    s.Delimiter0(44);
    // 44 is the character code of the comma that separates the columns of both files.
    s.startrow(2);
    // Row 1 holds the column names, so the data starts at row 2.
    s.startrow0(2);
    // The leading backslash places the file in the program folder, where the fixture writes f1.csv
    // and f2.csv.
    s.DataSource("\\f1.csv");
    s.DataSource0("\\f2.csv");
    s.dataItems("ID,LastName,FirstName,Sex,BirthDate,RACE_CODE,Zip");
    // Numbers pair with the item names by position, one for each item; a differing count is
    // refused.
    s.fldSeqNums("1,2,3,4,5,6,7");
    s.dataItems0("ID2,LAST,FIRST,SEX,DOB,RACE,ZIP");
    s.fldSeqNums0("1,2,3,4,5,6,7");
    // Zip is in no matching row, so it only blocks. BirthDate does both, and having no phonetic
    // code it shares one engine field with its matching row.
    s.BlkDataItems("LastName,FirstName,Zip,BirthDate");
    s.BlkDataItems0("LAST,FIRST,ZIP,DOB");
    // One entry for each blocking row: the two empty ones at the end belong to Zip and BirthDate.
    s.Phonetic("Soundex,NYSIIS,,");
    s.MatchDataItems("LastName,FirstName,Sex,BirthDate,RACE_CODE");
    s.MatchDataItems0("LAST,FIRST,SEX,DOB,RACE");
    s.pmatchvals("W,J,E,D,V");
    // Commas separate the matching rows and semicolons the values within one, so the names have
    // none, Sex has 9 and RACE_CODE has 99 and 999.
    s.MissingVals(",,9,1;12;2005;MMDDYYYY,99;999");
    s.MissingVals0(",,9,,99");
    // These stay unused until userM_prob is switched on; without it the default m-probabilities
    // are sent.
    s.Mweights("0.9,0.9,0.9,0.9,0.9");
    s.IDDataItems("ID");
    s.IDDataItems0("ID2");
    s.cutoffval("10");
    s.reportName("C:\\out\\res.csv");
    s.namefreq(2);
    s.RowNum(vb::kTrue);
    s.compMprob(vb::kTrue);
}

// The same files read as fixed width, File 1 from start row 1.
void FixedWidth(MatchSetting& s) {
    s.datatype(2);
    s.dataType0(2);
    s.startrow(1);
    // Each start is the previous start plus the previous length: 1 + 10 = 11, 11 + 20 = 31, 31 +
    // 15 = 46. The positions for File 2 below follow the same rule, from 1 + 8 = 9.
    s.fldbegin("1,11,31,46,47,55,57");
    s.fldlens("10,20,15,1,8,2,5");
    s.fldbegin0("1,9,29,44,45,53,55");
    s.fldlens0("8,20,15,1,8,2,5");
}

// File 1 from the database, the diagnosis dates limited.
void Database(MatchSetting& s) {
    s.datatype(4);
    // A data source name here, not a path. File 2 keeps its delimited settings, as just File 1 can
    // come from the database in this setup.
    s.DataSource("TabardDSN");
    s.subsetting(vb::kTrue);
    s.dxdatefrom("20000101");
    s.dxdateto("20101231");
    s.UserID("reg");
    s.Password("pw");
}

// Runs the hand-over against a recording engine. A test changes s_, has Window turn it into window
// cells, may then alter single cells, and calls Send. It reads the outcome and the recorded calls
// afterwards. Both s_ and the recorder keep their contents between sends, so a test with several
// cases resets them itself.
class HandOverTest : public ::testing::Test {
protected:
    HandOverTest() {
        folder_.Write("f1.csv",
                      "ID,LastName,FirstName,Sex,BirthDate,RACE_CODE,Zip\n1,SMITH,JOHN,1,19500101,01,12345\n"
                      "2,JONES,MARY,2,19601212,02,54321\n");
        folder_.Write("f2.csv", "ID2,LAST,FIRST,SEX,DOB,RACE,ZIP\na,SMITH,JON,1,19500101,01,12345\n"
                                "b,JONES,MARIE,2,19601212,02,54321\n");
        // A header with no data row after it, for the cases that refuse a file without data.
        folder_.Write("head.csv", "ID,LastName\n");
        SmallLinkage(s_);
    }

    // The cells are built from s_ at this moment; changes made to the settings afterwards do not
    // reach a window already built.
    RunWindowState Window(RunKind kind = RunKind::Linkage) const {
        return WindowCells(s_).Window(kind, "\\small.cfg");
    }
    // The hand-over can write back to s_, for example the start row of a fixed-width File 1.
    HandOverOutcome Send(const RunWindowState& w) { return SettingsHandOver(engine_, s_).Send(w); }
    HandOverOutcome Send(RunKind kind = RunKind::Linkage) { return Send(Window(kind)); }

    // The calls so far, the program folder written as {PROGRAM}.
    Strings Calls() {
        // Works on a copy, so the recorder keeps the real paths. The temporary folder's name would
        // otherwise end up in the golden files.
        Strings calls = engine_.calls();
        const std::string& folder = text::ProgramFolder();
        for (std::string& c : calls) {
            if (const auto at = c.find(folder); at != std::string::npos) {
                c.replace(at, folder.size(), "{PROGRAM}");
            }
        }
        return calls;
    }
    Strings CallsNamed(const std::string& prefix) {
        Strings out;
        for (const std::string& c : Calls()) {
            // The prefix must stand at the very start. Callers include the opening bracket, which
            // keeps getNumIDFlds( apart from getNumIDFlds0(.
            if (c.rfind(prefix, 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }
    // An empty answer means that nothing reached the engine, which is how the refusal table states
    // it.
    std::string LastCall() { return engine_.calls().empty() ? "" : Calls().back(); }

    // The calls, one a line, against tests/fixtures/frontend/run/<name>. VELTRO_UPDATE_GOLDEN=1 writes it.
    void ExpectGolden(const std::string& name) {
        std::string text;
        for (const std::string& c : Calls()) {
            text += c + "\n";
        }
        const std::string path = std::string(VELTRO_FIXTURES_DIR) + "/frontend/run/" + name;
        // The file is written before it is read again below, so an updating run compares the calls
        // with themselves and passes.
        if (std::getenv("VELTRO_UPDATE_GOLDEN")) {
            std::ofstream(path, std::ios::binary) << text;
        }
        // A golden file that cannot be opened reads as empty text and so fails the comparison,
        // with its name in the message.
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(text, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
            << name;
    }

    TempProgramFolder folder_;
    MatchSetting s_;
    RecordingServer engine_;
};

// The adjustment is applied to a fresh SmallLinkage before the window is built.
struct GoldenCase {
    const char* golden;
    RunKind kind;
    std::function<void(MatchSetting&)> adjust;
};

TEST_F(HandOverTest, HandsEverySettingOverInTheEnginesOrder) {
    // Five different values, so a value sent for the wrong row shows up in the golden file.
    const auto userM = [](MatchSetting& s) {
        s.userM_prob(vb::kTrue);
        s.Mweights("0.91,0.92,0.93,0.94,0.95");
    };
    const GoldenCase cases[] = {
        {"linkage_delimited.txt", RunKind::Linkage, [](MatchSetting&) {}},
        {"linkage_fixed_width.txt", RunKind::Linkage, FixedWidth},
        {"linkage_database.txt", RunKind::Linkage, Database},
        {"dedup_delimited.txt", RunKind::Deduplication, userM},
        {"dedup_fixed_width.txt", RunKind::Deduplication, FixedWidth},
        {"dedup_database.txt", RunKind::Deduplication, Database},
    };
    for (const GoldenCase& c : cases) {
        engine_.calls().clear();
        // An earlier case leaves changes behind, both its own and those the hand-over writes back,
        // so the settings are built anew.
        s_ = MatchSetting();
        SmallLinkage(s_);
        c.adjust(s_);
        const HandOverOutcome outcome = Send(c.kind);
        EXPECT_EQ(outcome.result, Result::Go) << c.golden << ": " << outcome.text;
        ExpectGolden(c.golden);
    }
}

// A database run hands over each of File 1's values, empty ones too: the report names no data file, and the
// connection uses the configuration's own user ID and password.
TEST_F(HandOverTest, ADatabaseRunHandsOverEveryFile1ValueEmptyOnesToo) {
    // A linkage refuses an empty File 1 box before anything is sent; a deduplication sends it.
    const struct {
        RunKind kind;
        const char* box;
        Strings sent;
    } cases[] = {
        {RunKind::Linkage,
         "TabardDSN",
         {"getFileName()", "getDataSource(TabardDSN)", "getUserID()", "getPassword()"}},
        {RunKind::Deduplication, "", {"getFileName()", "getDataSource()", "getUserID()", "getPassword()"}},
    };
    for (const auto& c : cases) {
        engine_.calls().clear();
        s_ = MatchSetting();
        SmallLinkage(s_);
        Database(s_);
        s_.UserID("");
        s_.Password("");
        RunWindowState w = Window(c.kind);
        // The box is changed in the window alone, so the data source sent must come from the box
        // and not from the stored DataSource.
        w.dataFile = c.box;
        ASSERT_EQ(Send(w).result, Result::Go);
        Strings sent;
        // The calls are gathered name by name, so this checks their values and number, not the
        // order between different names.
        for (const char* name : {"getFileName(", "getDataSource(", "getUserID(", "getPassword("}) {
            const Strings calls = CallsNamed(name);
            sent.insert(sent.end(), calls.begin(), calls.end());
        }
        EXPECT_EQ(sent, c.sent) << c.box;
    }
}

TEST_F(HandOverTest, FixedWidthFile1StartsAtRowZeroAndKeepsIt) {
    FixedWidth(s_);
    ASSERT_EQ(Send().result, Result::Go);
    EXPECT_EQ(CallsNamed("getStartRow("), Strings{"getStartRow(0)"});
    // The linkage stores the 0 it sent back in the settings, replacing the 1 that FixedWidth set.
    EXPECT_EQ(s_.startrow(), 0);
    // The deduplication sends the start row as it stands.
    s_.startrow(2);
    engine_.calls().clear();
    ASSERT_EQ(Send(RunKind::Deduplication).result, Result::Go);
    EXPECT_EQ(CallsNamed("getStartRow("), Strings{"getStartRow(2)"});
}

// One refused run. The settings function acts before the window is built and the window function
// after it, so the second can make a cell differ from the stored settings.
struct RefusalCase {
    const char* name;
    RunKind kind;
    std::function<void(MatchSetting&)> settings;
    std::function<void(RunWindowState&)> window;
    std::string text;
    std::string lastCall; // the engine's last call before the refusal; "" for none
    int beeps = 0;
};

TEST_F(HandOverTest, FailedChecksStopWithTheirRedText) {
    const auto none = [](MatchSetting&) {};
    const auto same = [](RunWindowState&) {};
    // A linkage first sends the list of rows sharing an item, whose size is 0 for SmallLinkage. A
    // refusal with this last call stopped at the checks right after the list; a deduplication
    // refused at such a check has sent nothing.
    const std::string listSent = "getSizeArray1Match(0)";
    // The cutoff is checked after the fields have been handed over, so a bad cutoff still leaves
    // the field calls recorded. A deduplication ends them with getNumIDFlds(1).
    const std::string fieldsSent = "getNumIDFlds0(1)";
    const RefusalCase cases[] = {
        {"empty File 2 box", RunKind::Linkage, none, [](RunWindowState& w) { w.dataFile0.clear(); },
         "Please specify the data file", ""},
        {"empty File 2 box, database File 1", RunKind::Linkage, Database,
         [](RunWindowState& w) { w.dataFile0.clear(); }, "Please specify the data file", ""},
        {"W twice", RunKind::Linkage, [](MatchSetting& s) { s.pmatchvals("W,W,E,D,V"); }, same,
         "The matching methods Last Name and First Name can be used only once, respectively", ""},
        {"six blocking rows", RunKind::Linkage,
         [](MatchSetting& s) { s.BlkDataItems("LastName,FirstName,Zip,BirthDate,Sex,ID"); }, same,
         "A maximum of  5 variables are allowed for blocking", listSent},
        {"six blocking rows, deduplication", RunKind::Deduplication,
         [](MatchSetting& s) { s.BlkDataItems("LastName,FirstName,Zip,BirthDate,Sex,ID"); }, same,
         "A maximum of  5 variables are allowed for blocking", "", 3},
        {"no blocking row", RunKind::Linkage, [](MatchSetting& s) { s.BlkDataItems(""); }, same,
         "Please select at least 1 variable for blocking", listSent},
        {"no matching row", RunKind::Deduplication, [](MatchSetting& s) { s.MatchDataItems(""); }, same,
         "Please select at least 1 variable for linking", ""},
        {"sixteen matching rows", RunKind::Linkage,
         [](MatchSetting& s) { s.MatchDataItems0("A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P"); }, same,
         "A maximum of  15 variables are allowed for linking", listSent},
        {"no cutoff", RunKind::Linkage, none, [](RunWindowState& w) { w.cutoff.clear(); },
         "A cutoff value must be set prior to running a linkage!", fieldsSent},
        {"cutoff abc", RunKind::Linkage, none, [](RunWindowState& w) { w.cutoff = "abc"; },
         "The cutoff value should be numeric!", fieldsSent},
        {"cutoff -1", RunKind::Deduplication, none, [](RunWindowState& w) { w.cutoff = "-1"; },
         "The cutoff value should be non-negative!", "getNumIDFlds(1)"},
        {"File 1 item not in its file", RunKind::Linkage, none,
         [](RunWindowState& w) { w.matching[3][2] = w.matching[3][10] = "Gender"; },
         "Gender is not a data item of File 1", "getfldname(4,FirstName)"},
        {"File 2 item not in its file", RunKind::Linkage, none,
         [](RunWindowState& w) { w.ids0[0][2] = "KEY"; }, "KEY is not a data item of File 2",
         "getfldname(8,ID)"},
        {"item not in the data file", RunKind::Deduplication, none,
         [](RunWindowState& w) { w.blocking[3][2] = w.blocking[3][1] = "ZIP5"; },
         "ZIP5 is not a data item of the data file", "isBlocking(1,1)"},
        {"phonetic item in no matching row", RunKind::Linkage,
         [](MatchSetting& s) { s.Phonetic("Soundex,NYSIIS,Soundex,"); }, same,
         "Zip must also be a matching variable to block on its phonetic code", listSent},
        {"51 fields", RunKind::Linkage,
         [](MatchSetting& s) {
             // Builds 43 ID items. Places 0 to 2 go to the fields that only block and 3 to 7 to
             // the five matching rows, so the total is 3 + 5 + 43 = 51, one above the limit.
             std::string ids = "ID";
             for (int i = 1; i < 43; ++i) {
                 ids += ",ID";
             }
             s.IDDataItems(ids);
         },
         same, "A maximum of 50 fields can be handed to the engine", listSent},
        {"six File 1 missing values", RunKind::Linkage,
         [](MatchSetting& s) { s.MissingVals(",,1;2;3;4;5;6,,"); }, same,
         "A maximum of 5 missing values is allowed for Sex", listSent},
        {"six File 2 missing values", RunKind::Linkage,
         [](MatchSetting& s) { s.MissingVals0(",,,,1;2;3;4;5;6"); }, same,
         "A maximum of 5 missing values is allowed for RACE", listSent},
        {"thirteen rows sharing an item", RunKind::Linkage,
         [](MatchSetting& s) {
             // Thirteen rows with the same File 1 item all count as sharing, one more than the 12
             // allowed. Thirteen is still below the 15 matching rows allowed, so that limit is not
             // what stops the run.
             s.MatchDataItems("Sex,Sex,Sex,Sex,Sex,Sex,Sex,Sex,Sex,Sex,Sex,Sex,Sex");
             s.MatchDataItems0("A,B,C,D,E,F,G,H,I,J,K,L,M");
             s.pmatchvals("E,E,E,E,E,E,E,E,E,E,E,E,E");
         },
         same, "A maximum of 12 matching variables can share data items", ""},
        {"5,000 matching rows", RunKind::Deduplication,
         [](MatchSetting& s) {
             // X0 to X4999 are 5,000 different names, so no row shares an item and the limit of 15
             // decides, before the engine gets a call.
             std::string items = "X0";
             for (int i = 1; i < 5000; ++i) {
                 items += ",X" + std::to_string(i);
             }
             s.MatchDataItems(items);
         },
         same, "A maximum of  15 variables are allowed for linking", ""},
        {"File 1 column no line reaches", RunKind::Linkage,
         [](MatchSetting& s) { s.fldSeqNums("1,2,3,100000000,5,6,7"); }, same,
         "[Fields] SeqNums holds 100000000: a column number must be a whole number from 1 to 601", listSent},
        {"File 2 column beyond 32 bits' reach", RunKind::Linkage,
         [](MatchSetting& s) { s.fldSeqNums0("1,2,3,4,5,6,2147483647"); }, same,
         "[Client Fields] SeqNums holds 2147483647: a column number must be a whole number from 1 to 601",
         listSent},
        {"column 602, deduplication", RunKind::Deduplication,
         [](MatchSetting& s) { s.fldSeqNums("602,2,3,4,5,6,7"); }, same,
         "[Fields] SeqNums holds 602: a column number must be a whole number from 1 to 601", ""},
        {"column abc", RunKind::Deduplication, [](MatchSetting& s) { s.fldSeqNums("1,abc,3,4,5,6,7"); }, same,
         "[Fields] SeqNums holds abc: a column number must be a whole number from 1 to 601", ""},
        {"an item more than column numbers", RunKind::Linkage,
         [](MatchSetting& s) { s.dataItems0("ID2,LAST,NAME,FIRST,SEX,DOB,RACE,ZIP"); }, same,
         "[Client Fields] Data Items holds 8 items and [Client Fields] SeqNums 7 column numbers: each item "
         "needs one",
         listSent},
        {"fixed width, an item more than start positions", RunKind::Linkage,
         [](MatchSetting& s) {
             // This comes first because it sets the seven start positions that the eight item
             // names are then compared with.
             FixedWidth(s);
             // "ID,KEY" saved as one name.
             s.dataItems("ID,KEY,LastName,FirstName,Sex,BirthDate,RACE_CODE,Zip");
         },
         same,
         "[Fields] Data Items holds 8 items and [Fields] Field Start 7 start positions: each item needs one",
         listSent},
        {"fixed width File 2, a length fewer", RunKind::Linkage,
         [](MatchSetting& s) {
             FixedWidth(s);
             // The seven start positions remain, so the refusal names the six lengths.
             s.fldlens0("8,20,15,1,8,2");
         },
         same,
         "[Client Fields] Data Items holds 7 items and [Client Fields] Field Length 6 lengths: each item "
         "needs one",
         listSent},
        {"delimiter 0", RunKind::Deduplication, [](MatchSetting& s) { s.delimiter(0); }, same,
         "[NAACCR Delimited File] Delimiter holds 0: a delimiter must be a character code from 1 to 255, not "
         "10 or 13",
         ""},
        {"File 2 delimiter -1", RunKind::Linkage, [](MatchSetting& s) { s.Delimiter0(-1); }, same,
         "[Client] Delimiter holds -1: a delimiter must be a character code from 1 to 255, not 10 or 13",
         listSent},
        {"m abc", RunKind::Linkage,
         [](MatchSetting& s) {
             // The stored values are used just when the user's own are switched on; without this
             // line abc would go unread. It is the second value, so the text names FirstName.
             s.userM_prob(vb::kTrue);
             s.Mweights("0.9,abc,0.9,0.9,0.9");
         },
         same,
         "[Matching Fields] M Weights holds abc for FirstName: an m-probability must be a number from 0 to 1",
         listSent},
        {"m 1.5, deduplication", RunKind::Deduplication,
         [](MatchSetting& s) {
             // 1.5 is the fifth value and lies above 1, so the text names the fifth matching item,
             // RACE_CODE.
             s.userM_prob(vb::kTrue);
             s.Mweights("0.9,0.9,0.9,0.9,1.5");
         },
         same,
         "[Matching Fields] M Weights holds 1.5 for RACE_CODE: an m-probability must be a number from 0 to 1",
         ""},
        {"report replacing File 1", RunKind::Linkage, [](MatchSetting& s) { s.reportName("\\f1.csv"); }, same,
         "The report file must not be a data file or the configuration file", listSent},
        {"non-match report replacing File 2", RunKind::Linkage,
         [](MatchSetting& s) { s.reportName("\\f2.txt"); },
         [](RunWindowState& w) { w.dataFile0 = "\\f2_Nonmatch.txt"; },
         "The report file must not be a data file or the configuration file", listSent},
        {"report replacing the configuration", RunKind::Deduplication,
         [](MatchSetting& s) { s.reportName("\\small.cfg"); }, same,
         "The report file must not be a data file or the configuration file", ""},
        {"File 1 without data rows", RunKind::Linkage, none,
         [](RunWindowState& w) { w.dataFile = "\\head.csv"; },
         "\\head.csv may not a delimited file or does not exist", "getMissingvals0(4,0,99)"},
        {"File 2 without data rows", RunKind::Linkage, none,
         [](RunWindowState& w) { w.dataFile0 = "\\head.csv"; },
         "\\head.csv may not be a delimited file or does not exist", "getDatasourceType0(3)"},
        {"data file without data rows", RunKind::Deduplication, none,
         [](RunWindowState& w) { w.dataFile = "\\head.csv"; }, "\\head.csv is not a delimited file",
         "getMissingvals(4,1,999)"},
        // A fixed-width file the engine could not open would be reported as empty.
        {"fixed-width File 1 missing", RunKind::Linkage, FixedWidth,
         [](RunWindowState& w) { w.dataFile = "\\gone.txt"; }, "\\gone.txt does not exist!",
         "getMissingvals0(4,0,99)"},
        {"fixed-width File 2 missing", RunKind::Linkage, FixedWidth,
         [](RunWindowState& w) { w.dataFile0 = "\\gone.txt"; }, "\\gone.txt does not exist!",
         "getStartRow(0)"},
        {"fixed-width data file missing", RunKind::Deduplication, FixedWidth,
         [](RunWindowState& w) { w.dataFile = "\\gone.txt"; }, "\\gone.txt does not exist!",
         "getMissingvals(4,1,999)"},
        // A data file named by a connection string (File 1 of a database switched to a file and saved) is
        // named with the values of its password keys masked, as File 1's box shows it.
        {"File 1 named by a connection string", RunKind::Linkage, none,
         [](RunWindowState& w) { w.dataFile = "DSN=vt;PWD=zz9"; },
         "DSN=vt;PWD=******** may not a delimited file or does not exist", "getMissingvals0(4,0,99)"},
        {"File 2 named by a connection string", RunKind::Linkage, none,
         [](RunWindowState& w) { w.dataFile0 = "DSN=vt;PWD=zz9"; },
         "DSN=vt;PWD=******** may not be a delimited file or does not exist", "getDatasourceType0(3)"},
        {"fixed-width File 1 named by a connection string", RunKind::Linkage, FixedWidth,
         [](RunWindowState& w) { w.dataFile = "DSN=vt;Password={z;9}"; },
         "DSN=vt;Password=******** does not exist!", "getMissingvals0(4,0,99)"},
        {"data file named by a connection string", RunKind::Deduplication, none,
         [](RunWindowState& w) { w.dataFile = "vt;pwd=zz9;UID=u"; },
         "vt;pwd=********;UID=u is not a delimited file", "getMissingvals(4,1,999)"},
        {"fixed-width data file box empty", RunKind::Deduplication, FixedWidth,
         [](RunWindowState& w) { w.dataFile.clear(); }, "Please specify the data file",
         "getMissingvals(4,1,999)"},
    };
    for (const RefusalCase& c : cases) {
        engine_.calls().clear();
        s_ = MatchSetting();
        SmallLinkage(s_);
        // The order matters: the settings are changed first, the window is built from them, and
        // then its cells are edited.
        c.settings(s_);
        RunWindowState w = Window(c.kind);
        c.window(w);
        const HandOverOutcome outcome = Send(w);
        EXPECT_EQ(outcome.result, Result::Refused) << c.name;
        EXPECT_EQ(outcome.text, c.text) << c.name;
        EXPECT_EQ(outcome.beeps, c.beeps) << c.name;
        // The last call shows how far the hand-over got, so moving a check to an earlier or later
        // step fails here even if its text stays the same.
        EXPECT_EQ(LastCall(), c.lastCall) << c.name;
    }
}

TEST_F(HandOverTest, RunTimeErrorsEndInTheCriticalBoxText) {
    RunWindowState w = Window();
    // The hand-over needs a number in this cell; an empty one raises run-time error 13, which must
    // end as Trapped and not escape from Send.
    w.matching[2][16].clear();
    HandOverOutcome outcome = Send(w);
    EXPECT_EQ(outcome.result, Result::Trapped);
    EXPECT_EQ(outcome.text, "Error occurred while running linkage. \r\nError: Type mismatch(13)");

    // The deduplication ends the same way instead of running on stale settings.
    w = Window(RunKind::Deduplication);
    // The ID rows have no header row, so index 0 is already the first item.
    w.ids[0][14] = "x";
    outcome = Send(w);
    EXPECT_EQ(outcome.result, Result::Trapped);
    EXPECT_EQ(outcome.text, "Error occurred while running linkage. \r\nError: Type mismatch(13)");

    // A report name too short to derive the non-match name from.
    engine_.calls().clear();
    // The non-match name puts _Nonmatch before the extension, as \f2.txt gives \f2_Nonmatch.txt in
    // the refusal cases. Three letters cannot be split that way, which raises error 5.
    s_.reportName("abc");
    outcome = Send();
    EXPECT_EQ(outcome.result, Result::Trapped);
    EXPECT_EQ(outcome.text,
              "Error occurred while running linkage. \r\nError: Invalid procedure call or argument(5)");
    // The error comes late: the configuration file's name has already been sent.
    EXPECT_EQ(LastCall(), "getconfigFile(\\small.cfg)");
}

// Two item lists and the first engine calls they must lead to: the size of the list, then one call
// for each place with the matching row it holds, counted from 0.
struct SharedCase {
    const char* items;
    const char* items0;
    Strings expected;
};

// Two rows share when their items are equal in either file, ignoring case: Name and name make rows
// 0 and 2 a pair. With A,A,B and X,Y,Y, row 1 shares A with row 0 and Y with row 2, yet it is
// listed once, so the size is 3 and not 4.
TEST_F(HandOverTest, RowsSharingAnItemAreListedOnceEach) {
    // Equal items keep the order the sort gives them; the engine reads the list as a set.
    const SharedCase cases[] = {
        {"Name,Age,name", "A,B,C", {"getSizeArray1Match(2)", "getArray1(0,2)", "getArray1(1,0)"}},
        {"A,A,B", "X,Y,Y", {"getSizeArray1Match(3)", "getArray1(0,1)", "getArray1(1,0)", "getArray1(2,2)"}},
        {"X,Y,X,Y",
         "P,Q,R,S",
         {"getSizeArray1Match(4)", "getArray1(0,2)", "getArray1(1,0)", "getArray1(2,3)", "getArray1(3,1)"}},
        {"S,S,S", "A,B,C", {"getSizeArray1Match(3)", "getArray1(0,1)", "getArray1(1,2)", "getArray1(2,0)"}},
        {"A,B", "C,D", {"getSizeArray1Match(0)"}},
    };
    for (const SharedCase& c : cases) {
        engine_.calls().clear();
        s_.MatchDataItems(c.items);
        s_.MatchDataItems0(c.items0);
        // Using E for the rows avoids the rule that W and J may each appear once.
        s_.pmatchvals("E,E,E,E");
        // The outcome is ignored because these items are not in the data files and the run may be
        // refused later. The list goes out before that.
        Send();
        Strings calls = Calls();
        // Keeps just the leading calls. The minimum stops resize from padding a shorter list with
        // empty strings.
        calls.resize(std::min(calls.size(), c.expected.size()));
        EXPECT_EQ(calls, c.expected) << c.items << " / " << c.items0;
    }
}

// Expected calls name the row, its m-probability, a value that is 0 for a linkage and 0.001 for a
// deduplication, and a number that follows the method: 2 for W, 3 for J, 5 for D, 0 for E and V.
struct WeightCase {
    const char* name;
    RunKind kind;
    std::function<void(MatchSetting&)> adjust;
    Strings expected;
};

TEST_F(HandOverTest, MProbabilitiesComeFromTheUserOrTheDefaults) {
    const WeightCase cases[] = {
        {"defaults by method and item",
         RunKind::Linkage,
         [](MatchSetting& s) {
             // Methods are moved to other items to separate the two sources of a default. Sex gets
             // 0.998 under W here and under E in a later case, so its item decides; LastName gets
             // 0.95 under E but 0.97 under W, so there the method decides.
             s.pmatchvals("E,J,W,D,V");
             s.MatchDataItems("LastName,FirstName,Sex,BirthDate,RACE_CODE");
         },
         {"getwgts(0,0.95,0,0)", "getwgts(1,0.96,0,3)", "getwgts(2,0.998,0,2)", "getwgts(3,0.96,0,5)",
          "getwgts(4,0.99,0,0)"}},
        {"user values",
         RunKind::Linkage,
         [](MatchSetting& s) {
             s.userM_prob(vb::kTrue);
             s.Mweights("0.91,0.92,0.93,0.94,0.95");
         },
         {"getwgts(0,0.91,0,2)", "getwgts(1,0.92,0,3)", "getwgts(2,0.93,0,0)", "getwgts(3,0.94,0,5)",
          "getwgts(4,0.95,0,0)"}},
        {"user values of another count: stored m, else the default",
         RunKind::Linkage,
         [](MatchSetting& s) {
             s.userM_prob(vb::kTrue);
             // One value for five rows does not fit, so 0.5 is dropped altogether instead of being
             // used for the first row.
             s.Mweights("0.5");
             // Rows count from 0, so this is FirstName: it gets the stored 0.8 where its default
             // would be 0.96.
             s.setLinkAgreeWt(1, 0.8);
         },
         {"getwgts(0,0.97,0,2)", "getwgts(1,0.8,0,3)", "getwgts(2,0.998,0,0)", "getwgts(3,0.96,0,5)",
          "getwgts(4,0.99,0,0)"}},
        {"deduplication, user values of another count",
         RunKind::Deduplication,
         [](MatchSetting& s) {
             s.userM_prob(vb::kTrue);
             // A deduplication drops the single value too, but then sends 0.95 for each row
             // whatever its method or item.
             s.Mweights("0.5");
         },
         {"getwgts(0,0.95,0.001,2)", "getwgts(1,0.95,0.001,3)", "getwgts(2,0.95,0.001,0)",
          "getwgts(3,0.95,0.001,5)", "getwgts(4,0.95,0.001,0)"}},
    };
    for (const WeightCase& c : cases) {
        engine_.calls().clear();
        s_ = MatchSetting();
        SmallLinkage(s_);
        c.adjust(s_);
        EXPECT_EQ(Send(c.kind).result, Result::Go) << c.name;
        EXPECT_EQ(CallsNamed("getwgts("), c.expected) << c.name;
    }
}

TEST_F(HandOverTest, CutoffIsSentPerMatchingRow) {
    // Four rows instead of five, so a cutoff of 10 is sent as 10 / 4 = 2.5. The lists below are
    // shortened to match, and three commas make four empty entries.
    s_.MatchDataItems("LastName,FirstName,Sex,BirthDate");
    s_.MatchDataItems0("LAST,FIRST,SEX,DOB");
    s_.pmatchvals("W,J,E,D");
    s_.MissingVals(",,,");
    s_.MissingVals0(",,,");
    for (const auto& [text, sent] : {std::pair{"10", "getCutoffVal(2.5)"}, {"0", "getCutoffVal(0)"}}) {
        engine_.calls().clear();
        RunWindowState w = Window();
        w.cutoff = text;
        EXPECT_EQ(Send(w).result, Result::Go);
        EXPECT_EQ(CallsNamed("getCutoffVal("), Strings{sent});
    }
    // These are the values left by the last case, cutoff 0: the low cutoff stays just above the
    // high one instead of equalling it.
    EXPECT_DOUBLE_EQ(s_.getHighcutoff(), 0.0);
    EXPECT_DOUBLE_EQ(s_.getLowcutoff(), 0.000001);
}

TEST_F(HandOverTest, BlockingItemsMatchMatchingItemsExactly) {
    // "lastname" is a field of its own beside the matching "LastName", which does not block.
    s_.dataItems("ID,LastName,FirstName,Sex,BirthDate,RACE_CODE,Zip,lastname");
    // The added item needs a column number as well, or the run would be refused for eight items
    // and seven numbers.
    s_.fldSeqNums("1,2,3,4,5,6,7,8");
    s_.BlkDataItems("lastname");
    s_.BlkDataItems0("LAST");
    // A phonetic code would be refused here, because its item must also be a matching variable and
    // "lastname" does not count as one.
    s_.Phonetic("");
    ASSERT_EQ(Send().result, Result::Go);
    EXPECT_EQ(CallsNamed("isBlocking("), Strings{"isBlocking(0,1)"});
    EXPECT_EQ(CallsNamed("getfldname(0,"), Strings{"getfldname(0,lastname)"});
    // The blocking item takes a field of its own at place 0. Had it been taken for the matching
    // LastName, no blocking-only field would be counted.
    EXPECT_EQ(CallsNamed("getNumBlkFldsOnly("), Strings{"getNumBlkFldsOnly(1)"});
}

struct PickListCase {
    const char* name;
    GridTable matching;
    GridTable ids;
    Strings list;
    bool missing;
};

// Trailing blanks do not matter when an item is looked up, but letter case does: "SEX " is found
// in a list holding SEX, and "Sex" is not. For the same reason an empty cell is found when the
// list has a blank entry.
TEST(CheckPickLists, FindsItemsMissingFromTheirLists) {
    const std::vector<std::string> header(20, "header");
    // Stands for the empty last row of a grid, which is not checked: a grid with just a header and
    // this row passes even against an empty list.
    const std::vector<std::string> entry(20);
    // Column 2 holds the File 1 item and column 3 the File 2 item, with B as the one entry of the
    // File 2 list used below. Column 10 holds the File 1 name as the settings know it.
    const auto row = [](const std::string& item, const std::string& item0 = "B") {
        std::vector<std::string> r(20);
        r[2] = item;
        r[3] = item0;
        r[10] = item;
        return r;
    };
    auto renamed = row("Gender");
    // Column 2 still says Gender, which is not on the list. The case passes because the name in
    // column 10 is the one looked up.
    renamed[10] = "SEX";
    const PickListCase cases[] = {
        {"trailing blank", {header, row("SEX "), entry}, {entry}, {"SEX"}, false},
        {"other case", {header, row("Sex"), entry}, {entry}, {"SEX"}, true},
        {"empty cell", {header, row(""), entry}, {entry}, {"SEX"}, true},
        {"empty cell, blank entry", {header, row(""), entry}, {entry}, {"SEX", " "}, false},
        {"no item rows", {header, entry}, {entry}, {}, false},
        {"ID row 0", {header, row("SEX"), entry}, {row("ID"), entry}, {"SEX"}, true},
        {"settings name on the list", {header, renamed, entry}, {entry}, {"SEX"}, false},
        {"File 2 item", {header, row("SEX", "C"), entry}, {entry}, {"SEX"}, true},
    };
    for (const PickListCase& c : cases) {
        RunWindowState w;
        // Blocking and the File 2 IDs have no item rows, so the result depends on the matching and
        // File 1 ID tables of the case.
        w.blocking = {header, entry};
        w.matching = c.matching;
        w.ids = c.ids;
        w.ids0 = {entry};
        EXPECT_EQ(CheckPickLists(w, c.list, Strings{"B"}), c.missing) << c.name;
    }
}

} // namespace
} // namespace veltro
