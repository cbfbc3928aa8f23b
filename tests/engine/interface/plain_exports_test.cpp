/*
 * Calls the exported plain functions, first linked into the test and then looked up by name in the
 * shared library, and checks what they leave behind. They all work on the one record that
 * Settings() returns, so the fixture resets it before each of its tests. Where a file is needed,
 * WriteFile puts it at the fixture's path, GetFrontEndSetting reads it from there, and the test
 * then inspects the record. The number parsers are tested at the end without the fixture.
 */
#include "engine/interface/plain_exports.h"
#include "engine/settings/engine_log.h"
#include "engine/settings/engine_settings.h"
#include "engine/settings/number_text.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;

class PlainExportsTest : public ::testing::Test {
protected:
    // The reset keeps values set by one test from reaching the next in the same process. The
    // process id in the path keeps test processes running side by side from overwriting each
    // other's file.
    void SetUp() override {
        ResetSettingsForTesting();
        path_ =
            (fs::temp_directory_path() / ("veltro_frontend_settings_" + std::to_string(::getpid()) + ".txt"))
                .string();
    }
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // next call opens it. Binary mode keeps the "\r\n" line ends as written.
    void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string path_;
};

TEST_F(PlainExportsTest, SettingsFileFillsTheRecordByLineNumber) {
    WriteFile("0,0,0,0,2,2,5,1\r\n"
              "dsnA,dsnB\r\n"
              "\r\n"
              "secret\r\n"
              "Patients\r\n"
              "1\r\n"
              "2\r\n"
              "7\r\n"
              "Last,First\r\n"
              "3,4\r\n"
              ".95,.9,word\r\n"
              "0.01, 2e-3\r\n"
              "99999,,x\r\n"
              "5\r\n"
              "2,3,5\r\n"
              "9,9,9\r\n");
    // Set before the call because an empty id afterwards could not show whether the blank line had
    // left the field alone or cleared it.
    Settings().userId = "kept";
    EXPECT_EQ(GetFrontEndSetting(0.5, 0.8, path_.c_str()), 0);
    const EngineSettings& s = Settings();
    EXPECT_EQ(s.numIdFields, 2);
    EXPECT_EQ(s.numIdFields0, 2);
    EXPECT_EQ(s.numLinkFields, 5);
    EXPECT_EQ(s.numBlockingOnlyFields, 1);
    EXPECT_EQ(s.phoneticFields[0], 0);
    EXPECT_EQ(s.dataSource, "dsnB");
    EXPECT_EQ(s.userId, "kept"); // a blank line 3 changes nothing
    EXPECT_EQ(s.password, "secret");
    EXPECT_EQ(s.tableName, "Patients");
    // Both cutoffs come from the call's numeric arguments, not from a line of the file.
    EXPECT_EQ(s.lowCutoff, 0.5);
    EXPECT_EQ(s.cutoff, 0.8);
    EXPECT_EQ(s.spare3, 7);
    EXPECT_EQ(s.matchParams[1].paramLabel, "First");
    EXPECT_EQ(s.matchParams[1].paramNumber, 4);
    EXPECT_EQ(s.matchParams[0].m, 0.95);
    EXPECT_EQ(s.matchParams[1].m, 0.9);
    // "word" has no leading number and reads as 0, where ".95" and " 2e-3" convert in full.
    EXPECT_EQ(s.matchParams[2].m, 0.0);
    EXPECT_EQ(s.matchParams[1].u, 0.002);
    EXPECT_EQ(s.matchParams[0].missing[0], "99999");
    // After "99999" and its comma the rest is ",x". The second comma opens the next value instead
    // of ending an empty one.
    EXPECT_EQ(s.matchParams[1].missing[0], ",x"); // a value's first character belongs to it
    EXPECT_EQ(s.matchParams[0].paramExtra, 5);
    EXPECT_EQ(s.matchParams[2].method, 5);
}

TEST_F(PlainExportsTest, MissingFileStillSetsTheCutoffs) {
    EXPECT_EQ(GetFrontEndSetting(0.1, 0.2, "/nonexistent/settings.txt"), 0);
    EXPECT_EQ(GetFrontEndSetting(0.1, 0.2, nullptr), 0);
    WriteFile("");
    // 0.3 and 0.4 differ from the earlier 0.1 and 0.2, so the cutoffs read back below must come
    // from this call with the empty file.
    EXPECT_EQ(GetFrontEndSetting(0.3, 0.4, path_.c_str()), 0);
    EXPECT_EQ(Settings().lowCutoff, 0.3);
    EXPECT_EQ(Settings().cutoff, 0.4);
    EXPECT_EQ(Settings().numLinkFields, 0);
}

TEST_F(PlainExportsTest, SettersKeepFlagBytesAndIgnoreBadIndexes) {
    VELTRO_isBlocking(4, 2);
    // The flag stays 2 and is not reduced to 1.
    EXPECT_EQ(Settings().fields[4].blocking, 2);
    VELTRO_isBlocking(50, 1);
    VELTRO_getFldName(-1, "x");
    GetWeights(3, 0.9, 0.05, 4);
    EXPECT_EQ(Settings().matchParams[3].method, 4);
    Settings().fields[2].pos = 9;
    Settings().fields[2].dateFormat = 1;
    // Clears the date format (1 to 0) and the blocking flag (2 to 0) but leaves the position at 9.
    VELTRO_InitSetting(0);
    EXPECT_EQ(Settings().fields[2].pos, 9);
    EXPECT_EQ(Settings().fields[2].dateFormat, 0);
    EXPECT_EQ(Settings().fields[4].blocking, 0);
    // Just the low byte counts: 0x0109 gives 0x09, the tab.
    VELTRO_GetDelimiter(0x0109);
    EXPECT_EQ(delimiter, '\t');
    // One letter, three digits and the terminator: a shorter buffer would be overrun.
    char code[5];
    EXPECT_STREQ(::Soundex("Robert", code), "R163");
    EXPECT_STREQ(::Soundex(nullptr, code), "0000");
    testm(1, 2);
    VELTRO_getMatchVals(1, 2);
}

// What another program finds in the library by name: the same functions, settings record included.
TEST_F(PlainExportsTest, LibraryExportsThemByName) {
    const std::string library = std::string(VELTRO_LIB_DIR) + "/libcorvane.so";
    // RTLD_NOW resolves every function at load time, so an unresolved one fails here and not at a
    // later call.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Must end the test on failure: glibc takes a null handle in dlsym as a search of the program
    // itself.
    ASSERT_NE(handle, nullptr) << ::dlerror();
    using SoundexFn = char* (*)(const char*, char*);
    using SettingFn = std::int32_t (*)(double, double, const char*);
    // dlsym returns an untyped pointer, so the compiler cannot check these aliases. They have to
    // be changed by hand along with the exported signatures.
    auto soundex = reinterpret_cast<SoundexFn>(::dlsym(handle, "Soundex"));
    auto setting = reinterpret_cast<SettingFn>(::dlsym(handle, "GetFrontEndSetting"));
    ASSERT_NE(soundex, nullptr);
    ASSERT_NE(setting, nullptr);
    char code[5];
    EXPECT_STREQ(soundex("Robert", code), "R163");
    WriteFile("");
    EXPECT_EQ(setting(0.5, 0.8, path_.c_str()), 0); // an empty file: only the cutoffs
    for (const char* name : {"VELTRO_isBlocking", "VELTRO_getMatchM", "testm", "VELTRO_getMatchVals"}) {
        EXPECT_NE(::dlsym(handle, name), nullptr) << name;
    }
    ::dlclose(handle);
}

TEST(NumberText, ConvertsAsTheStandardFunctionsInTheCLocale) {
    struct Case {
        const char* text;
        double d;
        int i;
    };
    // Each text goes through both parsers. "1e3" is 1000 as a double but 1 as an integer, which
    // stops at the "e", and "99999999999" is held at the largest 32-bit integer.
    for (const Case& c : std::initializer_list<Case>{{"  .95", 0.95, 0},
                                                     {"-2.5x", -2.5, -2},
                                                     {"+7", 7, 7},
                                                     {"word", 0, 0},
                                                     {"", 0, 0},
                                                     {"1e3", 1000, 1},
                                                     {"99999999999", 99999999999.0, 2147483647}}) {
        EXPECT_EQ(ParseDoublePrefix(c.text), c.d) << c.text;
        EXPECT_EQ(ParseIntPrefix(c.text), c.i) << c.text;
    }
}

} // namespace
} // namespace corvane
