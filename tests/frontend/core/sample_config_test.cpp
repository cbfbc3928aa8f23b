// The configurations shipped with the sample data are read without failure and are exactly what the
// program writes for the settings they hold, so the demo opens them like its own.
#include "frontend/core/config_file.h"

#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using veltro::ConfigReadResult;
using veltro::MatchSetting;
using veltro::test_support::RecordingDialogs;
using veltro::test_support::TempProgramFolder;

std::string SampleConfig(const std::string& name) {
    std::ifstream in(std::string(VELTRO_FIXTURES_DIR) + "/../../sample/Configuration/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SampleConfiguration : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleConfiguration, ReadsAndWritesBackByteForByte) {
    TempProgramFolder folder;
    RecordingDialogs dialogs;
    const std::string bytes = SampleConfig(GetParam());
    ASSERT_FALSE(bytes.empty());
    folder.Write("sample.cfg", bytes);
    MatchSetting s;
    const ConfigReadResult result = veltro::ReadConfigFile("\\sample.cfg", s);
    EXPECT_EQ(result.status, ConfigReadResult::Status::Read) << result.message;
    EXPECT_EQ(s.cutoffval(), "10");
    ASSERT_TRUE(veltro::WriteConfigFile("\\again.cfg", s));
    EXPECT_EQ(folder.Read("again.cfg"), bytes);
    EXPECT_TRUE(dialogs.calls.empty());
}

// Saved by an editor as UTF-8 with a byte-order mark: read as without it.
TEST_P(SampleConfiguration, AByteOrderMarkChangesNothing) {
    TempProgramFolder folder;
    RecordingDialogs dialogs;
    const std::string bytes = SampleConfig(GetParam());
    folder.Write("plain.cfg", bytes);
    folder.Write("marked.cfg", "\xEF\xBB\xBF" + bytes);
    MatchSetting plain;
    MatchSetting marked;
    marked.datatype(99); // a fresh object would hide a data type that was not read
    ASSERT_EQ(veltro::ReadConfigFile("\\plain.cfg", plain).status, ConfigReadResult::Status::Read);
    ASSERT_EQ(veltro::ReadConfigFile("\\marked.cfg", marked).status, ConfigReadResult::Status::Read);
    ASSERT_TRUE(veltro::WriteConfigFile("\\plain.out", plain));
    ASSERT_TRUE(veltro::WriteConfigFile("\\marked.out", marked));
    EXPECT_EQ(folder.Read("marked.out"), folder.Read("plain.out"));
    EXPECT_TRUE(dialogs.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleConfiguration,
                         ::testing::Values("linkage_delimited.cfg", "linkage_fixed_width.cfg",
                                           "linkage_two_fixed_width.cfg", "deduplication.cfg"),
                         [](const auto& param) {
                             const std::string file = param.param;
                             return file.substr(0, file.find('.'));
                         });

} // namespace
