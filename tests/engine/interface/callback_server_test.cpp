/*
 * Drives the callback server through its interface and checks where the effects land: in the
 * settings record, the delimiter variables, the log file and the reference counts of advised
 * sinks. The fixture first resets the settings and gives the test its own log file; the test then
 * takes a server from NewServer, calls setters on it and compares the stored values or the log
 * text. The record outlives the server objects, so without the reset a test would see what an
 * earlier one stored.
 */
#include "engine/interface/callback_server.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "tests/engine/support/engine_config.h"
#include "tests/engine/support/recording_sink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::RecordingSink;

// Create hands back one reference and QueryInterface adds another. Releasing the first leaves the
// caller with exactly one, so a single Release by the test destroys the object.
ICallbackServer* NewServer() {
    IUnknown* unknown = CallbackServer::Create(nullptr);
    void* out = nullptr;
    EXPECT_EQ(unknown->QueryInterface(IID_ICallbackServer, &out), S_OK);
    unknown->Release();
    return static_cast<ICallbackServer*>(out);
}

class CallbackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsForTesting();
        // Process id and test name together keep the logs apart when several test processes run at
        // once.
        logPath_ = (fs::temp_directory_path() /
                    ("veltro_log_" + std::to_string(::getpid()) + "_" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                       .string();
        Log().ReopenForTesting(logPath_);
    }
    // Reads the file from disk while the engine still has it open, so it sees a line only if the
    // log has already flushed it.
    std::string LogText() const {
        std::ifstream in(logPath_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string logPath_;
};

TEST_F(CallbackServerTest, SecondAdviseIsRejectedAndTheFirstSinkStays) {
    ICallbackServer* server = NewServer();
    RecordingSink first;
    RecordingSink second;
    EXPECT_EQ(server->KepAdvise(&first), S_OK);
    // A sink starts with one reference, its owner's; the accepted advise adds the server's. The
    // refused sink below stays at 1, so a refusal must not keep a reference.
    EXPECT_EQ(first.refs, 2u);
    EXPECT_EQ(server->KepAdvise(&second), static_cast<HRESULT>(0x80010047u));
    EXPECT_EQ(second.refs, 1u);
    server->Release();
    EXPECT_EQ(first.refs, 1u); // released with the object
}

TEST_F(CallbackServerTest, SettingsAreSharedByEveryObject) {
    ICallbackServer* a = NewServer();
    ICallbackServer* b = NewServer();
    // The get methods called here are setters: they store the argument they are passed. The 4
    // written through one object is overwritten by the 5 from the other, while the report name set
    // through the first still stands.
    a->getNumLinkFlds(4);
    a->getreportName(u"/tmp/report.txt");
    EXPECT_EQ(Settings().numLinkFields, 4);
    b->getNumLinkFlds(5);
    EXPECT_EQ(Settings().numLinkFields, 5);
    EXPECT_EQ(Settings().reportName, "/tmp/report.txt");
    a->Release();
    b->Release();
}

TEST_F(CallbackServerTest, SettersStoreAsTheInterfaceSays) {
    ICallbackServer* s = NewServer();
    // Flags are normalised, not copied: 7 is stored as 1 here, and -1 is stored as 1 by
    // isCompMprob below.
    s->isBlocking(3, 7);
    EXPECT_EQ(Settings().fields[3].blocking, 1);
    s->isBlocking(3, 0);
    EXPECT_EQ(Settings().fields[3].blocking, 0);
    // Starts from a nonzero value so that the check below can show getCutoffVal clearing the low
    // cutoff as well as storing the cutoff.
    Settings().lowCutoff = 3.0;
    s->getCutoffVal(0.75);
    EXPECT_EQ(Settings().cutoff, 0.75);
    EXPECT_EQ(Settings().lowCutoff, 0.0);
    s->getDelimiter(9);
    EXPECT_EQ(delimiter, '\t');
    // 0x012C is 300; dropping the high byte leaves 0x2C, which is 44, the character code of a
    // comma.
    s->getDelimiter0(0x012C); // only the low byte counts
    EXPECT_EQ(delimiter0, ',');
    s->getwgts(2, 0.95, 0.01, 5);
    EXPECT_EQ(Settings().matchParams[2].m, 0.95);
    EXPECT_EQ(Settings().matchParams[2].u, 0.01);
    EXPECT_EQ(Settings().matchParams[2].method, 5);
    s->isCompMprob(-1);
    EXPECT_EQ(Settings().compMprob, 1);
    s->getMissingvals0(1, 4, u"9999");
    EXPECT_EQ(Settings().matchParams[1].missing0[4], "9999");
    s->getFileName(u"/data/f1.txt");
    s->getfldSeqNum(0, 3);
    s->getFldBaseNum(1, 4);
    // The comparison is exact, so it also shows that the other setters called above log nothing.
    // The first line comes from getwgts, with its index 2 and method 5.
    EXPECT_EQ(LogText(), "2  5\nname=/data/f1.txt\nseq num=3\n1 basenum  4\n");
    s->Release();
}

// A data file named by a connection string is kept as given and logged with its password masked.
TEST_F(CallbackServerTest, AFileNamedByAConnectionStringIsLoggedWithItsPasswordMasked) {
    ICallbackServer* s = NewServer();
    s->getFileName(u"DSN=vt;PWD=zz9");
    s->getFileName0(u"/data/PASSWORD={z;9}/f2.txt");
    EXPECT_EQ(Settings().fileName, "DSN=vt;PWD=zz9");
    EXPECT_EQ(Settings().fileName0, "/data/PASSWORD={z;9}/f2.txt");
    // Both masks are eight characters long, though the values have three and five, so the log does
    // not give away a length. A value in braces runs to the closing brace: its semicolon does not
    // end it, and the path after it stays readable.
    EXPECT_EQ(LogText(), "name=DSN=vt;PWD=********\nname=/data/PASSWORD=********/f2.txt\n");
    s->Release();
}

// initSetting starts a hand-over: what the configuration before sent, or a run left, is gone, so a setting
// this hand-over leaves unsent stands at its default. Only what a hand-over sends before initSetting stays.
TEST_F(CallbackServerTest, InitSettingReturnsEverySettingButWhatAHandOverSendsBeforeIt) {
    ICallbackServer* s = NewServer();
    // Fills every field slot with nonzero values, so that a reset which covered only the fields in
    // use would be caught by the loop over all of them below.
    for (int n = 0; n < kMaxFields; ++n) {
        s->getFldLen(n, 7);
        s->getFldLen0(n, 8);
        s->getFldPos0(n, 9);
        s->getfldSeqNum0(n, 3);
        s->getfldname(n, u"nm");
        s->getfldname0(n, u"nm0");
        s->getFldBaseNum(n, 4);
        s->isBlocking(n, 1);
    }
    s->getwgts(0, 0.9, 0.1, 5);
    s->getNumMiss0(2, 1);
    s->getMissingvals0(2, 0, u"99");
    s->getDateFormat0(0, 1);
    s->getStartRow0(2);
    s->getDelimiter0(9);
    s->getDatasourceType0(3);
    s->getNameFreq(3);
    s->getFileName0(u"f2.csv");
    s->getUserID(u"reg");
    s->getPassword(u"pw");
    s->isNonmatchrpt(1);
    s->getNumIDFlds0(2);
    s->getRows0(12);
    // Written straight into the record rather than through a setter, to cover values that a
    // hand-over does not send.
    Settings().dateMissingValue = "    0101";
    // What a hand-over sends before initSetting: a linkage's shared items, a database's subset.
    s->getSizeArray1Match(2);
    s->getArray1(0, 1);
    s->getArray1(1, 3);
    s->isSubsetting(1);
    s->getLowDxdate(u"20000101");
    s->getHighDxdate(u"20101231");
    s->initSetting();

    const EngineSettings& after = Settings();
    for (const FieldDesc& f : after.fields) {
        EXPECT_EQ(std::make_tuple(f.len, f.len0, f.pos0, f.seqNum0, f.role, int{f.blocking}),
                  std::make_tuple(0, 0, 0, 0, 0, 0));
        EXPECT_EQ(f.name, "");
        EXPECT_EQ(f.name0, "");
    }
    EXPECT_EQ(after.matchParams[0].m, 0.0);
    EXPECT_EQ(after.matchParams[0].method, 0);
    // The count and the stored text are checked separately, since clearing the count alone would
    // leave the old "99" in its slot.
    EXPECT_EQ(after.matchParams[2].numMissing0, 0);
    EXPECT_EQ(after.matchParams[2].missing0[0], "");
    EXPECT_EQ(after.matchParams[0].dateFormat0, 0);
    EXPECT_EQ(std::make_tuple(after.startRow0, after.dataSourceType0, after.nameFreqSource,
                              after.numIdFields0, after.rows0),
              std::make_tuple(0, 0, 0, 0, 0));
    EXPECT_EQ(delimiter0, 0);
    EXPECT_EQ(after.nonmatchReport, 0);
    EXPECT_EQ(after.fileName0, "");
    EXPECT_EQ(after.userId, "");
    EXPECT_EQ(after.password, "");
    EXPECT_EQ(after.dateMissingValue, "");
    // The count must survive together with the items; with a count of 0 the kept values 1 and 3
    // would no longer be reachable by it.
    EXPECT_EQ(after.array1Count, 2);
    EXPECT_EQ(after.array1[0], 1);
    EXPECT_EQ(after.array1[1], 3);
    EXPECT_EQ(after.subsetting, 1);
    EXPECT_EQ(after.lowDxdate, "20000101");
    EXPECT_EQ(after.highDxdate, "20101231");
    s->Release();
}

TEST_F(CallbackServerTest, LongTextsAndBadIndexesNeverOverflow) {
    ICallbackServer* s = NewServer();
    std::u16string path(300, u'p');
    std::u16string password(40, u'w');
    s->getFileName(path.c_str());
    s->getFileName0(path.c_str());
    s->getPassword(password.c_str());
    s->getDataSource(password.c_str());
    s->getLowDxdate(password.c_str());
    // Texts are kept at full length, neither cut nor refused: 300 characters for the path and 40
    // for the password.
    EXPECT_EQ(Settings().fileName.size(), 300u);
    EXPECT_EQ(Settings().password.size(), 40u);
    // The data source and the low date were given the same text, so this also shows that neither
    // of them is logged.
    EXPECT_EQ(LogText().find("wwww"), std::string::npos); // the password is never logged

    // Reopening empties the file, which already holds the two long file names, so the comparison
    // below sees only the refused calls.
    Log().ReopenForTesting(logPath_);
    s->getfldname(50, u"x");
    s->getfldname(-1, u"x");
    s->getwgts(15, 1, 1, 1);
    // Field 0 is valid here and the slot is not, so the message names the 5. Slot 4 is accepted in
    // the setter test above, which makes 5 the first slot out of range.
    s->getMissingvals(0, 5, u"x");
    s->getArray1(12, 1);
    s->getPhoneticFldNum(5, 1);
    EXPECT_EQ(LogText(), "getfldname: index 50 out of range, ignored\n"
                         "getfldname: index -1 out of range, ignored\n"
                         "getwgts: index 15 out of range, ignored\n"
                         "getMissingvals: index 5 out of range, ignored\n"
                         "getArray1: index 12 out of range, ignored\n"
                         "getPhoneticFldNum: index 5 out of range, ignored\n");
    s->Release();
}

TEST_F(CallbackServerTest, HandOverFillsTheRecordInOrder) {
    testing::EngineConfig c;
    c.phonetic.push_back({{"LastName", "LastName", 2, 2}, 1, 0});
    testing::LinkFieldSpec last;
    last.field = {"LastName", "", 2, 2, 0, 0, 20, 20, 2};
    last.m = 0.9;
    last.u = 0.01;
    last.method = 2;
    testing::LinkFieldSpec dob;
    // The column differs between the files, 4 in the first and 5 in the second, so swapped sides
    // would show in seqNum0. The last 4 comes back as the role.
    dob.field = {"DOB", "", 4, 5, 0, 0, 8, 8, 4};
    dob.u = 0.02;
    dob.method = 5;
    dob.missing = {"00000000"};
    dob.dateFormat = 1;
    c.link = {last, dob};
    c.ids.push_back({"ID", "ID", 1, 1, 0, 0, 6, 6});
    c.cutoffPerField = 2.5;
    c.file1 = {"/data/a.csv", 3, ',', 2};
    c.file2 = {"/data/b.csv", 3, '|', 1};
    c.reportName = "/out/LinkageReport.txt";
    ICallbackServer* s = NewServer();
    testing::HandOver(s, c);
    // Fields are laid out as phonetic, then link, then id: one, two and one of them here, giving
    // indexes 0, 1 to 2, and 3. The match parameters count link fields alone, so DOB is fields[2]
    // but matchParams[1].
    const EngineSettings& e = Settings();
    EXPECT_EQ(e.numBlockingOnlyFields, 1);
    EXPECT_EQ(e.numLinkFields, 2);
    EXPECT_EQ(e.numIdFields, 1);
    EXPECT_EQ(e.fields[0].name, "soundex on LastName");
    EXPECT_EQ(e.fields[0].phoneticType, 1);
    // A Soundex code has four characters, so the phonetic field gets that length and not the 20 of
    // the name it is made from.
    EXPECT_EQ(e.fields[0].len, 4);
    EXPECT_EQ(e.fields[2].seqNum0, 5);
    EXPECT_EQ(e.fields[2].role, 4);
    EXPECT_EQ(e.fields[3].name, "ID");
    EXPECT_EQ(e.matchParams[1].missing[0], "00000000");
    EXPECT_EQ(e.matchParams[1].dateFormat, 1);
    EXPECT_EQ(delimiter0, '|');
    EXPECT_EQ(e.startRow, 2);
    EXPECT_EQ(e.cutoff, 2.5);
    s->Release();
}

} // namespace
} // namespace corvane
