#pragma once

#include "frontend/configuration/config1.h"
#include "frontend/core/config_file.h"
#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/mainwindow/program_services.h"
#include "grid_fixture.h"
#include "tests/engine/support/recording_server.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/platform/forms/support/user_input.h"

#include <filesystem>
#include <memory>

namespace veltro::test_support {

// A program folder with the shipped variable list and the sample deduplication (Data/, Configuration/),
// every service faked, and windows whose engine object records what it is handed.
class Config1Test : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        SetDialogs(&dialogs);
        folder = std::make_unique<TempProgramFolder>();
        ShipVariableList(*folder);
        for (const char* dir : {"Data", "Configuration", "report"}) {
            std::filesystem::create_directories(folder->Path(dir));
        }
        folder->Write("Data/dedup.csv", SourceFile("sample/Data/dedup.csv"));
        folder->Write("Configuration/deduplication.cfg",
                      SourceFile("sample/Configuration/deduplication.cfg"));
        gMatchSetting = std::make_shared<MatchSetting>();
        gMatchSetting->deduplicating(vb::kTrue);
        gCommandLine.clear();
        config1::SetEngineFactory([this] {
            server.AddRef();
            return EngineObject(&server);
        });
    }
    void TearDown() override {
        FormsTest::TearDown();
        config1::SetEngineFactory(nullptr);
        SetDialogs(nullptr);
        folder.reset();
    }

    // The window over the sample deduplication.
    config1& LoadSample() {
        EXPECT_FALSE(ReadConfigFile("\\Configuration\\deduplication.cfg").failed());
        return forms::forms::get<config1>();
    }
    // A click on a grid cell, and the choice of a list's entry, as the user makes them.
    static void ClickCell(forms::FlexGrid& grid, int row, int col) {
        forms::testing::ClickCell(grid, row, col);
        settle();
    }
    static void Pick(forms::ComboBox& list, const QString& text,
                     forms::testing::PickBy by = forms::testing::PickBy::Mouse) {
        forms::testing::Pick(list, text, by);
        settle();
    }

    std::unique_ptr<TempProgramFolder> folder;
    FormsDialogs dialogs;
    corvane::testing::RecordingServer server;
};

} // namespace veltro::test_support
