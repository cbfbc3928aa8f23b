/*
 * Checks the sorted text dumps that WriteFieldDumps puts into the temp folder under the
 * application path. The fixture points the global settings at a scratch folder and declares one
 * blocking-only field. A test then sets the number of linking fields and builds a store with one
 * field more than that, because field 0 is the blocking-only one. The files are then read back, or
 * the log when no file could be created.
 */
#include "engine/run/field_dumps.h"
#include "engine/settings/engine_settings.h"
#include "tests/engine/report/report_fixture.h"
#include "tests/engine/support/scratch_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane {
namespace {

using testing::ReadBytes;

class FieldDumpsTest : public ::testing::Test {
protected:
    FieldDumpsTest() {
        ResetSettingsForTesting();
        std::filesystem::create_directories(files.Path("temp"));
        Settings().appPath = files.Path("");
        Settings().appPath.pop_back(); // no trailing "/"
        Settings().numBlockingOnlyFields = 1;
    }
    ~FieldDumpsTest() override { ResetSettingsForTesting(); }

    testing::ScratchFiles files;
};

TEST_F(FieldDumpsTest, EachLinkingFieldIsDumpedSorted) {
    Settings().numLinkFields = 1;
    for (int f = 0; f < 2; ++f) {
        Settings().fields[f].len = 3;
    }
    RecordStore store(4, 2, Settings().fields, StoreSide::File1);
    const char* values[] = {"b", "a", "", "b"};
    for (std::uint32_t r = 0; r < 4; ++r) {
        // Field 0 is blocking-only, so "zz" must not turn up in the dump.
        store.StoreFieldValue(r, 0, "zz");
        store.StoreFieldValue(r, 1, values[r]);
    }
    // Longer than the new dump, so a write that did not truncate the file would leave a tail
    // behind.
    files.Write("temp/field_1_0.txt", "an older dump, longer than the new one\r\n");
    WriteFieldDumps(store, 1);
    // Four records give four lines: the empty value sorts first as a bare line end, and the
    // duplicate "b" is kept.
    EXPECT_EQ(ReadBytes(files.Path("temp/field_1_0.txt")), "\r\na\r\nb\r\nb\r\n");
}

TEST_F(FieldDumpsTest, TwelveFieldsAreNamedByDigitsThenLetters) {
    Settings().numLinkFields = 12;
    RecordStore empty(0, 13, Settings().fields, StoreSide::File1);
    WriteFieldDumps(empty, 1);
    for (const char* name : {"field_1_0.txt", "field_1_9.txt", "field_1_a.txt", "field_1_b.txt"}) {
        ASSERT_TRUE(std::filesystem::exists(files.Path("temp/") + name)) << name;
        EXPECT_EQ(ReadBytes(files.Path("temp/") + name), "");
    }
    // Linking fields 10 and 11 become a and b. A c would mean that the blocking-only field was
    // counted too.
    EXPECT_FALSE(std::filesystem::exists(files.Path("temp/field_1_c.txt")));
}

TEST_F(FieldDumpsTest, MissingTempFolderIsLoggedAndTheRunGoesOn) {
    std::filesystem::remove_all(files.Path("temp"));
    Settings().numLinkFields = 1;
    RecordStore store(1, 2, Settings().fields, StoreSide::File1);
    WriteFieldDumps(store, 1);
    EXPECT_EQ(files.LogLines().back(), "cannot create " + files.Path("temp/field_1_0.txt"));
}

} // namespace
} // namespace corvane
