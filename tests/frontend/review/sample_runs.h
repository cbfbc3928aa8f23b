#pragma once

// The sample folder; a test file that includes the engine's run support first defines it the same way.
#ifndef VELTRO_SAMPLE_DIR
#define VELTRO_SAMPLE_DIR VELTRO_FIXTURES_DIR "/../../sample"
#endif

#include "platform/text/program_paths.h"
#include "tests/engine/support/recording_sink.h"
#include "tests/engine/support/scratch_files.h"
#include "tests/engine/support/two_file_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Reports the engine writes from the sample data, for the review's tests.
namespace veltro::review_test {

using RunRoutinePtr = HRESULT (ICallbackServer::*)(INT);

// Runs the engine on the sample files with the sample configuration `cfg`, in `files`; returns the report's
// path. The run makes the sample folder the program folder, and it is made so again afterwards, so that
// the review reads the sample's data files.
inline std::string RunSample(corvane::testing::ScratchFiles& files, corvane::testing::EngineConfig c,
                             const char* cfg, RunRoutinePtr routine) {
    // The sample configurations name their data files below the program folder ("\Data\...").
    c.appPath = VELTRO_SAMPLE_DIR;
    c.configFile = std::string(VELTRO_SAMPLE_DIR) + "/Configuration/" + cfg;
    c.reportName = files.Path("report.txt");
    c.nonmatchReportName = files.Path("nonmatch.txt");
    corvane::testing::RecordingSink sink;
    corvane::testing::RunRoutine(&sink, c, nullptr, routine);
    EXPECT_EQ(sink.StatusCodes().back(), 0);
    text::SetProgramFolder(VELTRO_SAMPLE_DIR);
    return c.reportName;
}

// The sample deduplication's configuration of the engine.
inline corvane::testing::EngineConfig SampleDeduplication() {
    corvane::testing::EngineConfig c;
    corvane::testing::UseSampleFiles(c, "");
    c.deduplicating = true;
    c.file1.path = std::string(VELTRO_SAMPLE_DIR) + "/Data/dedup.csv";
    return c;
}

} // namespace veltro::review_test
