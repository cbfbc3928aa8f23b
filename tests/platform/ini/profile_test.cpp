/*
 * Checks reading and writing of INI files against exact bytes on disk. Each test gets a folder of
 * its own, puts content there directly, calls the profile functions on it and reads the raw file
 * back, so line ends and untouched lines count too. Null pointers carry meaning: a null value
 * deletes a key, and a null key deletes a section. A refused or failed write must return false and
 * leave the old content as it was.
 */
#include "platform/ini/profile.h"
#include "platform/text/line_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using veltro::ini::GetPrivateProfileString;
using veltro::ini::GetProfileString;
using veltro::ini::WritePrivateProfileString;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs side by side apart; removing the folder first clears
        // what an earlier run with the same name left.
        dir_ = fs::temp_directory_path() / ("veltro_ini_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "test.ini").string();
    }
    void TearDown() override {
        // A test may have taken away write permission, without which the folder's entries could
        // not be removed.
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    // Binary mode keeps \r\n visible. A file that cannot be opened gives an empty string.
    std::string Content() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call reads it.
    void SetContent(const std::string& s) const { std::ofstream(file_, std::ios::binary) << s; }
    std::string Get(const char* section, const char* key, const char* def = "Not Available",
                    unsigned size = 256) {
        return GetProfileString(section, key, def, size, file_);
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(ProfileTest, WritesFollowTheProfileContract) {
    struct Step {
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    };
    // Each step starts from the file the one before left, so the order matters. Names match
    // without regard to case; a replaced line takes the new spelling of the key, while the section
    // header keeps its old one.
    const std::vector<Step> steps = {
        {"General", "Cutoff", "10", "[General]\r\nCutoff=10\r\n"},                             // new file
        {"General", "Report", "r.txt", "[General]\r\nCutoff=10\r\nReport=r.txt\r\n"},          // new key
        {"Fields", "A", "1", "[General]\r\nCutoff=10\r\nReport=r.txt\r\n[Fields]\r\nA=1\r\n"}, // new section
        {"general", "CUTOFF", "12",
         "[General]\r\nCUTOFF=12\r\nReport=r.txt\r\n[Fields]\r\nA=1\r\n"},                  // replace
        {"General", "Cutoff", nullptr, "[General]\r\nReport=r.txt\r\n[Fields]\r\nA=1\r\n"}, // delete key
        {"FIELDS", nullptr, nullptr, "[General]\r\nReport=r.txt\r\n"},                      // delete section
        {"General", "Empty", "", "[General]\r\nReport=r.txt\r\nEmpty=\r\n"},                // empty value
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(WritePrivateProfileString(s.section, s.key, s.value, file_));
        // The key is null when a section is deleted, and a null char pointer must not be streamed.
        EXPECT_EQ(Content(), s.expected) << (s.key ? s.key : "(section)");
    }
}

TEST_F(ProfileTest, ReadsWithTheProfileContract) {
    // Spaces around key and value, mixed line ends and enclosing quotes are all in here, and none
    // of them may show in the values read.
    SetContent("; comment\n[Data Type]\nFile 1 = 3 \r\nQuoted=\"a b\"\n\n[Other]\nFile 1=x\n");
    EXPECT_EQ(Get("data type", "FILE 1"), "3");
    EXPECT_EQ(Get("Data Type", "Quoted"), "a b");
    EXPECT_EQ(Get("Other", "File 1"), "x");
    EXPECT_EQ(Get("Data Type", "Absent"), "Not Available");
    EXPECT_EQ(Get("Absent", "File 1"), "Not Available");
    // The size counts the terminator, so 3 leaves room for two characters: "a b" is cut to "a ",
    // and the space at the cut stays.
    EXPECT_EQ(Get("Data Type", "Quoted", "", 3), "a ");
    char buf[4];
    // The count returned leaves out the terminator.
    EXPECT_EQ(GetPrivateProfileString("Other", "File 1", "", buf, 4, file_), 1u);
    EXPECT_STREQ(buf, "x");
    EXPECT_EQ(GetPrivateProfileString("Data Type", "Quoted", "", buf, 3, file_), 2u);
    EXPECT_STREQ(buf, "a ");
    EXPECT_EQ(GetProfileString("X", "Y", "dflt", 256, (dir_ / "none.ini").string()), "dflt");
}

TEST_F(ProfileTest, KeepsOtherLinesByteForByte) {
    SetContent("; head\n[A]\nx=1\n  odd line\n[B]\r\ny=2");
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "5", file_));
    ASSERT_TRUE(WritePrivateProfileString("B", "z", "3", file_));
    // The replaced line keeps its bare \n. The last line had no end, so it gets \r\n before z=3 is
    // added; otherwise the two would run together.
    EXPECT_EQ(Content(), "; head\n[A]\nx=5\n  odd line\n[B]\r\ny=2\r\nz=3\r\n");
}

TEST_F(ProfileTest, FailedWriteKeepsTheOldFile) {
    if (::geteuid() == 0) {
        // root writes through permission bits; use a folder that is gone instead.
        std::string gone = (dir_ / "missing" / "x.ini").string();
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", gone));
        EXPECT_FALSE(fs::exists(gone));
        return;
    }
    SetContent("[A]\nk=old\n");
    // The file itself stays writable, but no new file can be made beside it. A write in place
    // would succeed here, so the failure shows that saving goes through the folder.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "new", file_));
    EXPECT_EQ(Content(), "[A]\nk=old\n");
}

TEST_F(ProfileTest, FailedWriteLeavesNoTemporaryFile) {
    SetContent("[A]\nk=old\n");
    // A folder in place of the file: the rename fails, the old content stays, nothing is left behind.
    std::string asDir = (dir_ / "sub").string();
    fs::create_directories(fs::path(asDir) / "inner");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", asDir));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u); // test.ini and sub
    EXPECT_EQ(Content(), "[A]\nk=old\n");
}

TEST_F(ProfileTest, ReadErrorKeepsTheFile) {
    std::string old = "[A]\r\n";
    // Makes 5 + 10 * 17 + 90 * 18 + 900 * 19 = 18895 bytes, well beyond the 8186 given to the
    // hook. Saving after a partial read would lose the rest.
    for (int i = 0; i < 1000; ++i) {
        old += "key" + std::to_string(i) + "=some value\r\n";
    }
    SetContent(old);
    veltro::text::SetReadFailureForTesting(file_, 8186);
    EXPECT_FALSE(WritePrivateProfileString("A", "new", "1", file_));
    // The hook is not part of the fixture, so it is reset by hand before anything else is read.
    // The check above is an EXPECT, so this line runs even when that fails.
    veltro::text::SetReadFailureForTesting("", 0);
    EXPECT_EQ(Content(), old);
    // a FIFO cannot be read as a file either, and is left alone
    const std::string fifo = (dir_ / "fifo.ini").string();
    // No process holds the other end, so a blocking open for reading would wait without end
    // instead of returning false.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", fifo));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(ProfileTest, RefusesTextsThatWouldNotReadBack) {
    SetContent("[A]\r\nk=old\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Written as they are, these would read back as something else: a line break starts a new line
    // or section, "]" ends the section name early, "=" splits the key, and a key in brackets looks
    // like a header.
    const Case cases[] = {
        {"A", "k", "x\r\n[Injected]\r\nevil=1"},
        {"A", "k", "line\nbreak"},
        {"a]b", "k", "v"},
        {"A", "k=v", "v"},
        {"A", "[B]", "v"},
        {"A\nB", "k", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file_))
            << c.section << " " << c.key;
        EXPECT_EQ(Content(), "[A]\r\nk=old\r\n") << c.section << " " << c.key;
    }
    // The length is given because a plain C string would end at the zero byte and hide it.
    EXPECT_FALSE(veltro::ini::Writable("A", "k", std::string_view("a\0b", 3)));
    // Within a value these characters are harmless, since the key ends at the first "=".
    EXPECT_TRUE(veltro::ini::Writable("A", "k", "a b; c [d] e=f"));
    // The two forms that delete put no text in the file, so there is nothing to refuse.
    EXPECT_TRUE(veltro::ini::Writable("A", std::nullopt, std::nullopt));
}

TEST_F(ProfileTest, ByteOrderMarkIsReadPastAndKept) {
    SetContent("\xEF\xBB\xBF[Data Type]\r\nData Source Type=3\r\n");
    // If the mark were taken as text, the first line would not start with "[" and the section
    // would not be found. The write below would then add a second section.
    EXPECT_EQ(Get("Data Type", "Data Source Type"), "3");
    ASSERT_TRUE(WritePrivateProfileString("Data Type", "Extra", "1", file_));
    EXPECT_EQ(Content(), "\xEF\xBB\xBF[Data Type]\r\nData Source Type=3\r\nExtra=1\r\n");
}

} // namespace
