#include "frontend/core/config_file.h"

#include "support/not_regular_files.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using veltro::ConfigReadResult;
using veltro::MatchSetting;
using veltro::ReadConfigFile;
using veltro::WriteConfigFile;
using veltro::test_support::RecordingDialogs;
using veltro::test_support::TempProgramFolder;
namespace vb = veltro::vb;

const char* const kNotAvailableMessage =
    "The configuration file is not available; a blank configuration form will be created.";

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(VELTRO_FIXTURES_DIR) + "/frontend/core/config/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stored path of a file in the program folder.
std::string Stored(const std::string& name) {
    return "\\" + name;
}

MatchSetting LinkageDelimited() {
    MatchSetting s;
    s.datatype(3);
    s.dataType0(3);
    s.DataSource("\\Data\\file1.txt");
    s.delimiter(9);
    s.startrow(1);
    s.DataSource0("\\Data\\file2.txt");
    s.startrow0(2);
    s.Delimiter0(44);
    s.RecLayout0("\\Data\\unused.txt"); // not written for a delimited File 2
    s.dataItems("last,first,dob,sex,id");
    s.fldSeqNums("1,2,3,4,5");
    s.flduser("u1");
    s.cutoffval("12.5");
    s.reportName("\\report\\LinkageReport.txt");
    s.compMprob(vb::kTrue);
    s.userM_prob(vb::kFalse);
    s.IncludeNonMatch(vb::kTrue);
    s.namefreq(4);
    s.NameSource("County lists");
    s.nameFileType(0);
    s.firstNamePath("\\Data\\first.txt");
    s.lastNamePath("\\Data\\last.txt");
    s.NamePath("\\Data\\unused.txt");
    s.BlkDataItems("last,dob");
    s.Phonetic("Soundex,");
    s.IDDataItems("id");
    s.MatchDataItems("last,first,dob,sex");
    s.Pmatch("pm");
    s.Vmatch("vm");
    s.MissingVals("UNKNOWN;NONE,,99;99;9999;MMDDYYYY,9");
    s.pmatchvals("W,J,D,E");
    s.Mweights("0.95,0.9,0.975,0.8");
    s.Uweights("uw");
    s.GroupNum("1,1,2,3");
    s.BlkDataItems0("surname,birth");
    s.IDDataItems0("pid");
    s.RowNum0(vb::kTrue);
    s.MatchDataItems0("surname,given,birth,gender");
    s.MissingVals0(",,,");
    s.dataItems0("pid,surname,given,birth,gender");
    s.fldSeqNums0("1,2,3,4,5");
    return s;
}

MatchSetting LinkageFixedWidth() {
    MatchSetting s;
    s.datatype(2);
    s.dataType0(1);
    s.DataSource("\\Data\\fixed1.txt");
    s.recLayout("\\Data\\layout1.txt");
    s.DataSource0("\\Data\\naaccr10.txt");
    s.startrow(1);
    s.startrow0(1);
    s.dataItems("last,first,dob");
    s.fldbegin("1,21,41");
    s.fldlens("20,20,8");
    s.cutoffval("8");
    s.reportName("\\report\\fixed.txt");
    s.userM_prob(vb::kTrue);
    s.IncludeAllpairs(vb::kTrue);
    s.namefreq(4);
    s.NameSource("One list");
    s.nameFileType(1);
    s.NamePath("\\Data\\names.txt");
    s.BlkDataItems("dob");
    s.RowNum(vb::kTrue);
    s.MatchDataItems("last,first");
    s.MissingVals(",");
    s.pmatchvals("W,J");
    s.Mweights("0.9,0.9");
    s.BlkDataItems0("Date of Birth");
    s.RowNum0(vb::kTrue);
    s.MatchDataItems0("Name--Last,Name--First");
    s.MissingVals0(",");
    s.dataItems0("Name--Last,Name--First,Date of Birth");
    s.fldlens0("40,40,8");
    s.fldbegin0("2230,2270,2310");
    return s;
}

MatchSetting DedupDatabase() {
    MatchSetting s;
    s.deduplicating(vb::kTrue);
    s.datatype(4);
    s.dataType0(0);
    s.DataSource("TabardDSN");
    s.UserID("registrar");
    s.Password("s3cret-pw");
    s.subsetting(vb::kTrue);
    s.dxdatefrom("20000101");
    s.dxdateto("20101231");
    s.startrow(1);
    s.dataItems("LastName,FirstName");
    s.fldSeqNums("1,2");
    s.cutoffval("10");
    s.reportName("\\report\\dup.txt");
    s.BlkDataItems("LastName");
    s.Phonetic("NYSIIS");
    s.IDDataItems("PatientID");
    s.MatchDataItems("LastName,FirstName");
    s.MissingVals(",");
    s.pmatchvals("W,J");
    return s;
}

// Every property that a configuration file carries, with its value, for comparing whole settings.
std::vector<std::pair<std::string, std::string>> Carried(const MatchSetting& s) {
    auto n = [](long long v) { return std::to_string(v); };
    return {
        {"datatype", n(s.datatype())},
        {"dataType0", n(s.dataType0())},
        {"namefreq", n(s.namefreq())},
        {"nameFileType", n(s.nameFileType())},
        {"firstNamePath", s.firstNamePath()},
        {"lastNamePath", s.lastNamePath()},
        {"NamePath", s.NamePath()},
        {"NameSource", s.NameSource()},
        {"startrow", n(s.startrow())},
        {"startrow0", n(s.startrow0())},
        {"Delimiter0", n(s.Delimiter0())},
        {"delimiter", n(s.delimiter())},
        {"userM_prob", n(s.userM_prob())},
        {"subsetting", n(s.subsetting())},
        {"dxdatefrom", s.dxdatefrom()},
        {"dxdateto", s.dxdateto()},
        {"deduplicating", n(s.deduplicating())},
        {"RecLayout0", s.RecLayout0()},
        {"recLayout", s.recLayout()},
        {"DataSource", s.DataSource()},
        {"DataSource0", s.DataSource0()},
        {"UserID", s.UserID()},
        {"Password", s.Password()},
        {"dataItems", s.dataItems()},
        {"dataItems0", s.dataItems0()},
        {"flduser", s.flduser()},
        {"fldSeqNums", s.fldSeqNums()},
        {"fldSeqNums0", s.fldSeqNums0()},
        {"fldbegin", s.fldbegin()},
        {"fldlens", s.fldlens()},
        {"fldbegin0", s.fldbegin0()},
        {"fldlens0", s.fldlens0()},
        {"cutoffval", s.cutoffval()},
        {"compMprob", n(s.compMprob())},
        {"IncludeNonMatch", n(s.IncludeNonMatch())},
        {"IncludeAllpairs", n(s.IncludeAllpairs())},
        {"RowNum", n(s.RowNum())},
        {"RowNum0", n(s.RowNum0())},
        {"BlkDataItems", s.BlkDataItems()},
        {"BlkDataItems0", s.BlkDataItems0()},
        {"Phonetic", s.Phonetic()},
        {"IDDataItems0", s.IDDataItems0()},
        {"IDDataItems", s.IDDataItems()},
        {"MatchDataItems", s.MatchDataItems()},
        {"MatchDataItems0", s.MatchDataItems0()},
        {"Pmatch", s.Pmatch()},
        {"Vmatch", s.Vmatch()},
        {"GroupNum", s.GroupNum()},
        {"MissingVals", s.MissingVals()},
        {"MissingVals0", s.MissingVals0()},
        {"pmatchvals", s.pmatchvals()},
        {"Mweights", s.Mweights()},
        {"Uweights", s.Uweights()},
        {"NumFlds", n(s.storedNumFlds())},
        {"NAACCRVer", s.storedNAACCRVer()},
        {"reportName", s.reportName()},
    };
}

// The settings as a reader would leave them: what the writer does not store is left as it was.
MatchSetting WithoutUnwritten(MatchSetting s, bool linkage) {
    s.Password("");
    if (s.datatype() != 3) {
        s.startrow(1);
    }
    if (linkage && s.dataType0() == 3) {
        s.RecLayout0("");
    }
    if (linkage && s.namefreq() == 4 && s.nameFileType() == 0) {
        s.NamePath("");
    }
    return s;
}

struct GoldenCase {
    const char* golden;
    MatchSetting (*settings)();
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.golden;
}

class ConfigGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ConfigGolden, WritesTheFormatAndReadsBackTheSameSettings) {
    TempProgramFolder folder;
    const MatchSetting written = GetParam().settings();
    ASSERT_TRUE(WriteConfigFile(Stored("out.cfg"), written));
    EXPECT_EQ(folder.Read("out.cfg"), Fixture(GetParam().golden));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("")), {}), 1)
        << "no draft is left beside the file";

    MatchSetting read;
    ConfigReadResult result = ReadConfigFile(Stored("out.cfg"), read);
    EXPECT_EQ(result.status, ConfigReadResult::Status::Read);
    EXPECT_EQ(Carried(read), Carried(WithoutUnwritten(written, written.deduplicating() == 0)));
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigGolden,
                         ::testing::Values(GoldenCase{"linkage_delimited.cfg", LinkageDelimited},
                                           GoldenCase{"linkage_fixed_width.cfg", LinkageFixedWidth},
                                           GoldenCase{"dedup_database.cfg", DedupDatabase}),
                         [](const auto& param_info) {
                             std::string name = param_info.param.golden;
                             return name.substr(0, name.find('.'));
                         });

TEST(ConfigWriter, KeysFollowTheirConditions) {
    struct Case {
        const char* name;
        std::function<void(MatchSetting&)> change;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"NAACCR File 1 has its file name alone",
         [](MatchSetting& s) { s.datatype(1); },
         {"Tabard Database=No\r\n[Client]", "[NAACCR File]\r\nFile Name=\\Data\\file1.txt\r\n[Fields]"},
         {"[NAACCR Delimited File]"}},
        {"database without subsetting writes no dates",
         [](MatchSetting& s) {
             s.datatype(4);
             s.subsetting(vb::kFalse);
             s.dxdatefrom("20000101");
             s.Password("pw-in-memory");
         },
         {"Table Name=\r\nSubsetting=No\r\n[Fields]"},
         {"Dx date", "Tabard Database=No", "password", "pw-in-memory"}},
        {"a flag holding 1 is No",
         [](MatchSetting& s) {
             s.datatype(4);
             s.subsetting(1);
             s.compMprob(1);
         },
         {"Subsetting=No\r\n", "Compute Matching Probabilities=No\r\n"},
         {"Dx date"}},
        {"an empty cutoff keeps its key",
         [](MatchSetting& s) { s.cutoffval(""); },
         {"\r\nCutoff Value=\r\n"},
         {}},
        {"a user name source of another kind writes no path",
         [](MatchSetting& s) { s.nameFileType(2); },
         {"NameSource=County lists\r\nNameFileType=2\r\n[Blocking Fields]"},
         {"Path="}},
        {"another name source writes no name keys",
         [](MatchSetting& s) { s.namefreq(2); },
         {"Name Frequency File=2\r\n[Blocking Fields]"},
         {"NameSource", "NameFileType"}},
        {"deduplicating holding 1 is a deduplication",
         [](MatchSetting& s) { s.deduplicating(1); },
         {"[Client]\r\nData Source Type=3\r\n[NAACCR Delimited File]", "[General]\r\nDeduplicating=Yes\r\n"},
         {"[Client Fields]", "IncludeNonMatch", "Name Frequency File", "[Client Blocking Fields]"}},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        MatchSetting s = LinkageDelimited();
        c.change(s);
        ASSERT_TRUE(WriteConfigFile(Stored("c.cfg"), s)) << c.name;
        const std::string file = folder.Read("c.cfg");
        for (const std::string& text : c.present) {
            EXPECT_NE(file.find(text), std::string::npos) << c.name << ": missing " << text << "\n" << file;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(file.find(text), std::string::npos) << c.name << ": holds " << text << "\n" << file;
        }
    }
}

TEST(ConfigWriter, SavingOverAnotherConfigurationLeavesNothingOfIt) {
    TempProgramFolder folder;
    folder.Write("c.cfg", Fixture("linkage_fixed_width.cfg") + "[Extra]\r\nKey=kept?\r\n");
    ASSERT_TRUE(WriteConfigFile(Stored("c.cfg"), LinkageDelimited()));
    EXPECT_EQ(folder.Read("c.cfg"), Fixture("linkage_delimited.cfg"));
}

TEST(ConfigWriter, TheCurrentSettingsAreWrittenAndReadByDefault) {
    TempProgramFolder folder;
    veltro::gMatchSetting = std::make_shared<MatchSetting>(DedupDatabase());
    ASSERT_TRUE(WriteConfigFile(Stored("c.cfg")));
    veltro::gMatchSetting = std::make_shared<MatchSetting>();
    EXPECT_EQ(ReadConfigFile(Stored("c.cfg")).status, ConfigReadResult::Status::Read);
    EXPECT_EQ(veltro::gMatchSetting->UserID(), "registrar");
    veltro::gMatchSetting = std::make_shared<MatchSetting>();
}

TEST(ConfigWriter, AFailedWriteKeepsTheOldFileAndSaysSo) {
    TempProgramFolder folder;
    // Every name the file system takes saves, though its temporary name would be longer; one longer than
    // that fails and leaves no draft behind.
    const size_t longest = static_cast<size_t>(::pathconf(folder.Path("").c_str(), _PC_NAME_MAX));
    for (const size_t length : {size_t{242}, longest}) {
        const std::string name = std::string(length - 4, 'a') + ".cfg";
        folder.Write(name, "old content");
        EXPECT_TRUE(WriteConfigFile(Stored(name), LinkageDelimited())) << name.size();
        EXPECT_EQ(folder.Read(name), Fixture("linkage_delimited.cfg")) << name.size();
        std::filesystem::remove(folder.Path(name));
    }
    EXPECT_FALSE(WriteConfigFile(Stored(std::string(longest - 3, 'a') + ".cfg"), LinkageDelimited()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("")), {}), 0)
        << "no draft is left behind";
    EXPECT_FALSE(WriteConfigFile(Stored("missing\\c.cfg"), LinkageDelimited()));
    EXPECT_FALSE(WriteConfigFile("C:\\Veltro\\c.cfg", LinkageDelimited()));
}

TEST(ConfigWriter, AValueWithALineBreakIsNotWritten) {
    TempProgramFolder folder;
    folder.Write("c.cfg", "old content");
    for (const std::string& name : {std::string("/data/x\n[General]\nDeduplicating=Yes"), std::string("x\ry"),
                                    std::string("x\r\n[Injected]\r\nevil=1"), std::string("/data/a\0b", 9)}) {
        MatchSetting s = LinkageDelimited();
        s.DataSource0(name);
        veltro::RefusedValue refused;
        EXPECT_FALSE(WriteConfigFile(Stored("c.cfg"), s, &refused));
        EXPECT_EQ(refused.key, "[Client] File Name");
        EXPECT_EQ(refused.longest, 0u);
        EXPECT_EQ(folder.Read("c.cfg"), "old content");
    }
    veltro::RefusedValue refused{"stale", 1};
    EXPECT_TRUE(WriteConfigFile(Stored("c.cfg"), LinkageDelimited(), &refused));
    EXPECT_EQ(refused.key, "");
    EXPECT_EQ(refused.longest, 0u);
}

// The profile functions drop blanks around a value and one pair of enclosing quotes when they read it: a
// value that would come back changed is refused by its key, and the old file stays; any other reads back
// exactly.
TEST(ConfigWriter, AValueThatWouldReadBackChangedIsNotWritten) {
    TempProgramFolder folder;
    folder.Write("c.cfg", "old content");
    const struct {
        std::string value;
        bool written;
    } cases[] = {
        {"  a  ", false}, {"\"q\"", false}, {"'q'", false}, {"a\t", false}, {" ", false}, {"\"\"", false},
        {"a b", true},    {"\"q", true},    {"q\"", true},  {"\"q'", true}, {"", true},   {"x\"y\"", true},
    };
    for (const auto& c : cases) {
        MatchSetting s = LinkageDelimited();
        s.cutoffval(c.value);
        veltro::RefusedValue refused;
        EXPECT_EQ(WriteConfigFile(Stored("c.cfg"), s, &refused), c.written) << "[" << c.value << "]";
        if (c.written) {
            MatchSetting back;
            ASSERT_EQ(ReadConfigFile(Stored("c.cfg"), back).status, ConfigReadResult::Status::Read);
            EXPECT_EQ(back.cutoffval(), c.value);
            folder.Write("c.cfg", "old content");
        } else {
            EXPECT_EQ(refused.key, "[Link Process] Cutoff Value") << "[" << c.value << "]";
            EXPECT_EQ(folder.Read("c.cfg"), "old content") << "[" << c.value << "]";
        }
    }
    EXPECT_EQ(
        veltro::UnsavedValueText({"[Link Process] Cutoff Value"}),
        "The configuration was not saved: [Link Process] Cutoff Value must have no blanks or quotes around "
        "it and no line break.");
    EXPECT_EQ(veltro::UnsavedValueText({}), "");
}

// The reader takes a value of at most its read size less one byte and cuts a longer one without notice: the
// writer refuses such a value by its key, and the old file stays. The longest value each takes reads back
// whole.
TEST(ConfigWriter, AValueLongerThanItsReadIsNotWritten) {
#define VELTRO_PROPERTY(name)                                                                                \
    [](MatchSetting& s, std::string v) { s.name(std::move(v)); },                                            \
        [](const MatchSetting& s) { return s.name(); }
    const struct {
        const char* key;
        std::uint32_t longest;
        void (*set)(MatchSetting&, std::string);
        std::string (*get)(const MatchSetting&);
    } cases[] = {
        {"[Link Process] Report File", 2549, VELTRO_PROPERTY(reportName)},
        {"[Link Process] Cutoff Value", 2549, VELTRO_PROPERTY(cutoffval)},
        {"[Link Process] LastNamePath", 2549, VELTRO_PROPERTY(lastNamePath)},
        {"[Matching Fields] Field Missing Values", 2549, VELTRO_PROPERTY(MissingVals)},
        {"[Fields] User Defined", 2549, VELTRO_PROPERTY(flduser)},
        {"[Fields] Data Items", 29999, VELTRO_PROPERTY(dataItems)},
        {"[Fields] Field Length", 29999, VELTRO_PROPERTY(fldlens)},
        {"[Client ID Fields] Data Items", 2549, VELTRO_PROPERTY(IDDataItems0)},
        {"[Client Fields] SeqNums", 29999, VELTRO_PROPERTY(fldSeqNums0)},
    };
#undef VELTRO_PROPERTY
    TempProgramFolder folder;
    folder.Write("c.cfg", "old content");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        MatchSetting s = LinkageDelimited();
        c.set(s, std::string(c.longest + 1, 'x'));
        veltro::RefusedValue refused;
        EXPECT_FALSE(WriteConfigFile(Stored("c.cfg"), s, &refused));
        EXPECT_EQ(refused.key, c.key);
        EXPECT_EQ(refused.longest, c.longest);
        EXPECT_EQ(folder.Read("c.cfg"), "old content");
        EXPECT_EQ(veltro::UnsavedValueText(refused), std::string("The configuration was not saved: ") +
                                                         c.key + " must be no longer than " +
                                                         std::to_string(c.longest) + " bytes.");

        c.set(s, std::string(c.longest, 'x'));
        ASSERT_TRUE(WriteConfigFile(Stored("c.cfg"), s));
        MatchSetting back;
        ASSERT_EQ(ReadConfigFile(Stored("c.cfg"), back).status, ConfigReadResult::Status::Read);
        EXPECT_EQ(c.get(back).size(), c.longest);
        folder.Write("c.cfg", "old content");
    }
}

TEST(ConfigWriter, AReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    TempProgramFolder folder;
    folder.Write("c.cfg", "old content");
    std::filesystem::permissions(folder.Path(""), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(WriteConfigFile(Stored("c.cfg"), LinkageDelimited()));
    std::filesystem::permissions(folder.Path(""), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(folder.Read("c.cfg"), "old content");
}

TEST(ConfigReader, AMissingFileShowsOneMessageAndSetsOnlyTheStartRow) {
    TempProgramFolder folder;
    MatchSetting s = LinkageFixedWidth();
    s.startrow(5);
    const auto before = Carried(s);
    RecordingDialogs dialogs;
    dialogs.Expect();
    ConfigReadResult result = ReadConfigFile(Stored("none.cfg"), s);
    EXPECT_EQ(result.status, ConfigReadResult::Status::NotAvailable);
    EXPECT_FALSE(result.failed());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, kNotAvailableMessage);
    EXPECT_EQ(dialogs.calls[0].buttons, veltro::MsgBoxButtons::OKOnly);
    EXPECT_EQ(dialogs.calls[0].icon, veltro::MsgBoxIcon::None);
    EXPECT_EQ(dialogs.calls[0].title, "Veltro");
    EXPECT_EQ(s.startrow(), 1);
    s.startrow(5);
    EXPECT_EQ(Carried(s), before);
}

// A configuration that is no regular file is not opened (a named pipe would keep the reading waiting): the
// reader names it for its caller, who shows it and opens nothing; the settings stay as they were.
TEST(ConfigReader, AFileThatIsNoRegularFileIsNamedAndNothingIsRead) {
    TempProgramFolder folder;
    const veltro::test_support::NotRegularFiles files(folder.Path("Configuration"), "pipe.cfg");
    for (const auto& kind : files.Kinds()) {
        SCOPED_TRACE(kind.name);
        MatchSetting s = LinkageFixedWidth();
        const auto before = Carried(s);
        RecordingDialogs dialogs;
        ConfigReadResult result = ReadConfigFile(kind.path, s);
        EXPECT_EQ(result.status, ConfigReadResult::Status::NotAFile);
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.message, veltro::test_support::NotAFile(kind, "configuration file"));
        EXPECT_TRUE(dialogs.calls.empty());
        EXPECT_EQ(Carried(s), before);
    }
}

TEST(ConfigReader, DeduplicatingIsYesInAnyCase) {
    const std::vector<std::pair<std::string, std::int16_t>> cases = {
        {"yes", vb::kTrue},   {"YES", vb::kTrue}, {"Yes", vb::kTrue}, {"No", vb::kFalse},
        {"True", vb::kFalse}, {"", vb::kFalse},   {"-1", vb::kFalse},
    };
    for (const auto& [value, expected] : cases) {
        TempProgramFolder folder;
        folder.Write("c.cfg",
                     "[General]\r\nDeduplicating=" + value + "\r\n[Link Process]\r\nIncludeNonMatch=Yes\r\n");
        MatchSetting s;
        s.deduplicating(7);
        EXPECT_EQ(ReadConfigFile(Stored("c.cfg"), s).status, ConfigReadResult::Status::Read);
        EXPECT_EQ(s.deduplicating(), expected) << value;
        EXPECT_EQ(s.IncludeNonMatch(), expected == vb::kTrue ? 0 : vb::kTrue)
            << "linkage options read: " << value;
    }
}

TEST(ConfigReader, ANumberThatDoesNotConvertStopsTheReading) {
    struct Case {
        std::string file;
        int error;
        const char* key;
        std::function<void(const MatchSetting&)> check;
    };
    const std::vector<Case> cases = {
        {"[NAACCR Delimited File]\r\nStart Row Number=abc\r\n[General]\r\nDeduplicating=Yes\r\n",
         vb::kTypeMismatch, "Start Row Number",
         [](const MatchSetting& s) {
             EXPECT_EQ(s.startrow(), 7);
             EXPECT_EQ(s.deduplicating(), 0);
         }},
        {"[NAACCR Delimited File]\r\nStart Row Number=40000\r\n", vb::kOverflow, "Start Row Number",
         [](const MatchSetting& s) { EXPECT_EQ(s.startrow(), 7); }},
        {"[General]\r\nDeduplicating=Yes\r\n[Data Type]\r\nData Source Type=\r\n[Fields]\r\nData Items=a\r\n",
         vb::kTypeMismatch, "Data Source Type",
         [](const MatchSetting& s) {
             EXPECT_EQ(s.startrow(), 1);
             EXPECT_EQ(s.deduplicating(), vb::kTrue);
             EXPECT_EQ(s.datatype(), 2);
             EXPECT_EQ(s.dataItems(), "old");
         }},
        // The delimiter is stored in 16 bits: a 32-bit value beyond that fails too.
        {"[General]\r\nDeduplicating=No\r\n[Data Type]\r\nData Source Type=3\r\n[NAACCR Delimited "
         "File]\r\nFile Name=\\f.txt\r\nDelimiter=70000\r\n[Link Process]\r\nReport File=r.txt\r\n",
         vb::kOverflow, "Delimiter",
         [](const MatchSetting& s) {
             EXPECT_EQ(s.datatype(), 3);
             EXPECT_EQ(s.DataSource(), "\\f.txt");
             EXPECT_EQ(s.delimiter(), 9);
             EXPECT_EQ(s.reportName(), "old");
         }},
        {"[General]\r\nDeduplicating=No\r\n[Client]\r\nFile Name=two.txt\r\nStart Row Number=1.5e9\r\n"
         "[Client Fields]\r\nData Items=x\r\n",
         vb::kOverflow, "Start Row Number",
         [](const MatchSetting& s) {
             EXPECT_EQ(s.DataSource0(), "two.txt");
             EXPECT_EQ(s.startrow0(), 3);
             EXPECT_EQ(s.dataItems0(), "old");
         }},
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        folder.Write("bad.cfg", c.file);
        MatchSetting s;
        s.startrow(7);
        s.startrow0(3);
        s.datatype(2);
        s.delimiter(9);
        s.dataItems("old");
        s.dataItems0("old");
        s.reportName("old");
        ConfigReadResult r = ReadConfigFile(Stored("bad.cfg"), s);
        EXPECT_TRUE(r.failed()) << c.file;
        EXPECT_EQ(r.error, c.error) << c.file;
        EXPECT_EQ(r.key, c.key);
        EXPECT_NE(r.message.find(std::string("\"") + c.key + "\""), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(Stored("bad.cfg")), std::string::npos) << r.message;
        c.check(s);
    }
}

TEST(ConfigReader, TheDatabaseSourceReadsItsOwnKeys) {
    TempProgramFolder folder;
    // No Subsetting: false, and the dates stay unread.
    folder.Write("db.cfg", "[General]\r\nDeduplicating=Yes\r\n[Data Type]\r\nData Source Type=4\r\n"
                           "[Tabard Database]\r\nData Source=DSN\r\nUser ID=me\r\nPassword=pw\r\n"
                           "Low Dx date=20000101\r\n");
    MatchSetting s;
    s.subsetting(vb::kTrue);
    ReadConfigFile(Stored("db.cfg"), s);
    EXPECT_EQ(s.subsetting(), vb::kFalse);
    EXPECT_EQ(s.dxdatefrom(), "");
    EXPECT_EQ(s.DataSource(), "DSN");
    EXPECT_EQ(s.UserID(), "me");
    EXPECT_EQ(s.Password(), "pw");

    // A file of our own holds no password: the one in memory stays.
    MatchSetting link = LinkageDelimited();
    link.datatype(4);
    link.Password("typed at logon");
    ASSERT_TRUE(WriteConfigFile(Stored("own.cfg"), link));
    ReadConfigFile(Stored("own.cfg"), link);
    EXPECT_EQ(link.Password(), "typed at logon");
}

TEST(ConfigReader, NotAvailableIsAbsentOnlyInItsExactCase) {
    TempProgramFolder folder;
    folder.Write("c.cfg", "[General]\r\nDeduplicating=Yes\r\n[Link Process]\r\nCutoff Value=Not Available\r\n"
                          "Report File=not available\r\n");
    MatchSetting s;
    s.cutoffval("10");
    ReadConfigFile(Stored("c.cfg"), s);
    EXPECT_EQ(s.cutoffval(), "10");
    EXPECT_EQ(s.reportName(), "not available");
}

TEST(ConfigReader, LongValuesAreCutAtTheirReadSize) {
    TempProgramFolder folder;
    const std::string long3000(3000, 'x');
    std::string file = "[General]\r\nDeduplicating=No\r\n[Fields]\r\nData Items=" + long3000 +
                       "\r\n[Matching Fields]\r\nData Items=" + long3000 +
                       "\r\n[Client]\r\nData Source Type=3\r\n" +
                       "[Client ID Fields]\r\nData Items=" + long3000 +
                       "\r\n[Client Fields]\r\nSeqNums=" + long3000 + "\r\n";
    folder.Write("c.cfg", file);
    MatchSetting s;
    ReadConfigFile(Stored("c.cfg"), s);
    EXPECT_EQ(s.dataItems().size(), 3000u);
    EXPECT_EQ(s.MatchDataItems().size(), 2549u);
    // File 2's ID items take as much as File 1's, and its column numbers as much as its other lists.
    EXPECT_EQ(s.IDDataItems0().size(), 2549u);
    EXPECT_EQ(s.fldSeqNums0().size(), 3000u);
}

TEST(ConfigReader, ConditionsTestWhatTheSettingsAlreadyHold) {
    TempProgramFolder folder;
    folder.Write("c.cfg", "[General]\r\nDeduplicating=No\r\n[Link Process]\r\nNameSource=Mine\r\n"
                          "NameFileType=1\r\nNamePath=\\n.txt\r\n");
    MatchSetting s;
    s.namefreq(4);
    ReadConfigFile(Stored("c.cfg"), s);
    EXPECT_EQ(s.NameSource(), "Mine");
    EXPECT_EQ(s.nameFileType(), 1);
    EXPECT_EQ(s.NamePath(), "\\n.txt");
}

TEST(ConfigReader, ADeduplicationKeepsTheFileTwoOfTheLinkageBefore) {
    TempProgramFolder folder;
    ASSERT_TRUE(WriteConfigFile(Stored("dup.cfg"), DedupDatabase()));
    MatchSetting s = LinkageDelimited();
    ReadConfigFile(Stored("dup.cfg"), s);
    const MatchSetting before = LinkageDelimited();
    EXPECT_EQ(s.deduplicating(), vb::kTrue);
    EXPECT_EQ(s.DataSource0(), before.DataSource0());
    EXPECT_EQ(s.dataItems0(), before.dataItems0());
    EXPECT_EQ(s.MatchDataItems0(), before.MatchDataItems0());
    EXPECT_EQ(s.startrow0(), before.startrow0());
    EXPECT_EQ(s.Delimiter0(), before.Delimiter0());
    EXPECT_EQ(s.NameSource(), before.NameSource());
    EXPECT_EQ(s.IncludeNonMatch(), before.IncludeNonMatch());
    EXPECT_EQ(s.dataType0(), 0) << "the type of File 2 is read for every configuration";
}

TEST(ConfigReader, AFileMadeOnWindowsReadsTheSameWithEitherLineEnd) {
    TempProgramFolder folder;
    std::string crlf = Fixture("windows_made.cfg");
    ASSERT_NE(crlf.find("\r\n"), std::string::npos);
    std::string lf;
    for (char c : crlf) {
        if (c != '\r') {
            lf += c;
        }
    }
    folder.Write("CRLF.CFG", crlf);
    folder.Write("lf.cfg", lf);

    MatchSetting s;
    ASSERT_EQ(ReadConfigFile(Stored("crlf.cfg"), s).status, ConfigReadResult::Status::Read);
    EXPECT_EQ(s.deduplicating(), vb::kFalse);
    EXPECT_EQ(s.datatype(), 4);
    EXPECT_EQ(s.dataType0(), 3);
    EXPECT_EQ(s.storedNAACCRVer(), "1");
    EXPECT_EQ(s.storedNumFlds(), 12);
    EXPECT_EQ(s.DataSource(), "RegistryDSN");
    EXPECT_EQ(s.UserID(), "jdoe");
    EXPECT_EQ(s.Password(), "pw");
    EXPECT_EQ(s.subsetting(), vb::kFalse);
    EXPECT_EQ(s.dxdatefrom(), "");
    EXPECT_EQ(s.startrow(), 1);
    EXPECT_EQ(s.cutoffval(), "9.5");
    EXPECT_EQ(s.reportName(), "C:\\Registry\\report\\LinkageReport.txt");
    EXPECT_EQ(s.compMprob(), vb::kTrue);
    EXPECT_EQ(s.userM_prob(), vb::kFalse);
    EXPECT_EQ(s.IncludeAllpairs(), vb::kTrue);
    EXPECT_EQ(s.namefreq(), 2);
    EXPECT_EQ(s.MissingVals(), ",,99;99;9999;YYYYMMDD");
    EXPECT_EQ(s.DataSource0(), "C:\\Registry\\Data\\deaths.csv");
    EXPECT_EQ(s.startrow0(), 2);
    EXPECT_EQ(s.Delimiter0(), 44);
    EXPECT_EQ(s.IDDataItems0(), "DeathID");
    EXPECT_EQ(s.fldSeqNums0(), "1,2,3,4");

    MatchSetting t;
    ASSERT_EQ(ReadConfigFile(Stored("lf.cfg"), t).status, ConfigReadResult::Status::Read);
    EXPECT_EQ(Carried(t), Carried(s));
}

} // namespace
