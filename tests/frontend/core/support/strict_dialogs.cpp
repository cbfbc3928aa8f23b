// Every test of this program runs with a Dialogs that fails on any message box, unless the test installs
// a RecordingDialogs that expects it.
#include "recording_dialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class StrictDialogsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { dialogs_ = std::make_unique<veltro::test_support::RecordingDialogs>(); }
    void TearDown() override { dialogs_.reset(); }

private:
    std::unique_ptr<veltro::test_support::RecordingDialogs> dialogs_;
};

[[maybe_unused]] ::testing::Environment* const kStrictDialogs =
    ::testing::AddGlobalTestEnvironment(new StrictDialogsEnvironment);

} // namespace
