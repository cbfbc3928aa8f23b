/*
 * Reads and writes an options file in a temporary program folder and checks the outcome in two
 * globals: colours, sort flag, delimiter and match statuses arrive in gOptions, TabardUser in
 * gMatchSetting. A key that is absent or does not convert takes a default or leaves the current
 * value, depending on the key, so tests often set another value first to tell the two apart.
 * Writing merges the keys chosen by a scope into the existing file, taking them from a Goptions
 * and a TabardUser passed in. Because reading works on globals, the fixture replaces both before
 * and after each test.
 */
#include "frontend/core/options.h"

#include "frontend/core/match_setting.h"
#include "platform/text/line_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veltro::gMatchSetting;
using veltro::Goptions;
using veltro::gOptions;
using veltro::OptionsScope;
using veltro::ReadOptionsFile;
using veltro::WriteOptionsFile;
using veltro::test_support::TempProgramFolder;
namespace vb = veltro::vb;

// In decimal, the form the file uses, this is 12632256.
constexpr std::int32_t kGrey = 0xC0C0C0;

class OptionsFile : public ::testing::Test {
protected:
    // Values left by an earlier test could otherwise pass for values read from the file.
    OptionsFile() {
        gOptions = Goptions();
        gMatchSetting = std::make_shared<veltro::MatchSetting>();
    }
    ~OptionsFile() override {
        gOptions = Goptions();
        gMatchSetting = std::make_shared<veltro::MatchSetting>();
    }

    // Reads an options file holding `content`.
    void Read(const std::string& content) {
        // The leading backslash in the next call stands for the program folder, so both names mean
        // the same file.
        folder_.Write("options.ini", content);
        ReadOptionsFile("\\options.ini");
    }

    TempProgramFolder folder_;
};

TEST_F(OptionsFile, WithoutAFileTheBuiltInValuesHold) {
    gMatchSetting->TabardUser(1);
    gOptions.tMatch(1);
    // No file has been written at this point. Colours and delimiter get their defaults, while the
    // statuses and TabardUser set above must survive.
    ReadOptionsFile("\\options.ini");
    EXPECT_EQ(gOptions.missingcolor(), 0xC0FFFF);
    EXPECT_EQ(gOptions.nomatchcolor(), 0xC0C0FF);
    EXPECT_EQ(gOptions.pair1color(), kGrey);
    EXPECT_EQ(gOptions.pair2color(), 0xFFFFFF);
    EXPECT_EQ(gOptions.sortfile1(), vb::kFalse);
    EXPECT_EQ(gOptions.delimiter(), 9);
    EXPECT_EQ(gOptions.tMatch(), 1) << "statuses the file lacks keep their values";
    EXPECT_EQ(gOptions.fmatch(), 0);
    EXPECT_EQ(gOptions.umatch(), 0);
    EXPECT_EQ(gMatchSetting->TabardUser(), 1);
}

TEST_F(OptionsFile, AValueThatIsAbsentOrDoesNotConvertTakesTheDefault) {
    // The 250 zeros and "1234" make exactly 254 characters, so the cut falls right before the
    // fives. Read in full, the number would not fit 32 bits and the result would be kGrey.
    const std::string digits = std::string(250, '0') + "1234" + std::string(46, '5');
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"", kGrey},    {"Not Available", kGrey},     {"not available", kGrey},
        {"abc", kGrey}, {"99999999999", kGrey},       {"255", 255},
        {" 12.5 ", 12}, {"-2147483630", -2147483630}, {digits, 1234}, // read as its first 254 characters
    };
    for (const auto& [value, expected] : cases) {
        // 1 is neither the default nor an expected result, so a read that left the colour alone
        // would be noticed.
        gOptions.pair1color(1);
        Read("[Manual Review]\r\npair1color=" + value + "\r\n");
        EXPECT_EQ(gOptions.pair1color(), expected) << value;
    }
}

// Shows both ways of falling back: nomatchcolor=x and the empty Delimiter take their defaults,
// whereas CRoption1=maybe and False Match=70000 keep what gOptions held, which is why those two
// are set beforehand.
TEST_F(OptionsFile, ABadValueIsSkippedAndTheRestIsRead) {
    gOptions.fmatch(1);
    gOptions.sortfile1(vb::kTrue);
    // Good keys follow bad ones within a section and in later sections, so a reader that gave up
    // at the first bad value would miss missingcolor, Uncertain Match and TabardUser.
    Read("[Manual Review]\r\nnomatchcolor=x\r\nmissingcolor=65280\r\nCRoption1=maybe\r\n"
         "[Export]\r\nDelimiter=\r\nTrue Match=1\r\nFalse Match=70000\r\nUncertain Match=1\r\n"
         "[Data Link]\r\nTabardUser=1\r\n");
    EXPECT_EQ(gOptions.nomatchcolor(), 0xC0C0FF);
    EXPECT_EQ(gOptions.missingcolor(), 65280);
    EXPECT_EQ(gOptions.sortfile1(), vb::kTrue);
    EXPECT_EQ(gOptions.delimiter(), 9);
    EXPECT_EQ(gOptions.tMatch(), 1);
    EXPECT_EQ(gOptions.fmatch(), 1);
    EXPECT_EQ(gOptions.umatch(), 1);
    EXPECT_EQ(gMatchSetting->TabardUser(), 1);
}

TEST_F(OptionsFile, TheSortSettingTakesFlagWordsAndNumbers) {
    const std::vector<std::pair<std::string, std::int16_t>> cases = {
        {"CRoption1=False", vb::kFalse}, {"CRoption1=TRUE", vb::kTrue}, {"CRoption1=1", vb::kTrue},
        {"CRoption1=0", vb::kFalse},     {"pair1color=1", vb::kTrue}, // absent: unchanged
    };
    for (const auto& [line, expected] : cases) {
        // Starting from kTrue means a kFalse can only come from the file, and the row without the
        // sort key shows that the flag is left alone.
        gOptions.sortfile1(vb::kTrue);
        Read("[Manual Review]\r\n" + line + "\r\n");
        EXPECT_EQ(gOptions.sortfile1(), expected) << line;
    }
}

TEST_F(OptionsFile, TheNameMatchesWithoutRegardToCase) {
    folder_.Write("Options.ini", "[Export]\r\nDelimiter=124\r\n");
    ReadOptionsFile("\\options.ini");
    EXPECT_EQ(gOptions.delimiter(), 124);
    ASSERT_TRUE(WriteOptionsFile("\\OPTIONS.INI", OptionsScope::DataLink, gOptions, 1));
    // These two checks need a file system that tells letter case apart; elsewhere either name
    // would find Options.ini.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("OPTIONS.INI")));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("options.ini")));
    EXPECT_NE(folder_.Read("Options.ini").find("TabardUser=1"), std::string::npos);
}

TEST_F(OptionsFile, EachScopeWritesItsKeysAndKeepsTheOthers) {
    folder_.Write("options.ini", "[Manual Review]\r\npair1color=1\r\nCRoption1=True\r\n[Other]\r\nx=y\r\n");
    Goptions values;
    values.pair1color(kGrey);
    values.pair2color(0xFFFFFF);
    values.nomatchcolor(0xC0C0FF);
    values.missingcolor(-2147483630);
    values.sortfile1(vb::kFalse);
    values.delimiter(124);
    values.tMatch(1);
    values.umatch(1);

    // This scope writes the sort flag and TabardUser only: pair1color stays 1 although values
    // holds grey. An existing key is changed in place, and a missing section is added at the end.
    ASSERT_TRUE(WriteOptionsFile("\\options.ini", OptionsScope::DataLink, values, 1));
    EXPECT_EQ(folder_.Read("options.ini"),
              "[Manual Review]\r\npair1color=1\r\nCRoption1=False\r\n[Other]\r\nx=y\r\n"
              "[Data Link]\r\nTabardUser=1\r\n");

    // The 0 passed for TabardUser is not written by this scope, so the file keeps 1. Keys new to a
    // section go after its last key, ahead of [Other], and False Match is 0 because values never
    // had it set.
    ASSERT_TRUE(WriteOptionsFile("\\options.ini", OptionsScope::Review, values, 0));
    EXPECT_EQ(folder_.Read("options.ini"),
              "[Manual Review]\r\npair1color=12632256\r\nCRoption1=False\r\npair2color=16777215\r\n"
              "nomatchcolor=12632319\r\nmissingcolor=-2147483630\r\n[Other]\r\nx=y\r\n"
              "[Data Link]\r\nTabardUser=1\r\n"
              "[Export]\r\nTrue Match=1\r\nFalse Match=0\r\nUncertain Match=1\r\nDelimiter=124\r\n");

    ReadOptionsFile("\\options.ini");
    EXPECT_EQ(gOptions.missingcolor(), -2147483630);
    EXPECT_EQ(gOptions.pair2color(), 0xFFFFFF);
    EXPECT_EQ(gOptions.delimiter(), 124);
    EXPECT_EQ(gOptions.umatch(), 1);
    EXPECT_EQ(gMatchSetting->TabardUser(), 1);
}

TEST_F(OptionsFile, AFailedWriteKeepsTheOldFile) {
    // An options file that fails while it is read is never written back cut.
    folder_.Write("options.ini", "[Data Link]\r\nTabardUser=0\r\n[Other]\r\nKept=1\r\n");
    veltro::text::SetReadFailureForTesting(folder_.Path("options.ini"), 20);
    EXPECT_FALSE(WriteOptionsFile("\\options.ini", OptionsScope::DataLink, gOptions, 1));
    // The simulated failure is not part of what the fixture resets, so the test has to clear it
    // itself.
    veltro::text::SetReadFailureForTesting("", 0);
    EXPECT_EQ(folder_.Read("options.ini"), "[Data Link]\r\nTabardUser=0\r\n[Other]\r\nKept=1\r\n");
}

} // namespace
