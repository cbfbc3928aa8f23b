#pragma once

#include "frontend/configuration/config1.h"
#include "frontend/core/config_file.h"
#include "frontend/core/globals.h"
#include "frontend/core/match_setting.h"
#include "frontend/mainwindow/program_services.h"
#include "grid_fixture.h"
#include "tests/engine/support/recording_server.h"
#include "tests/platform/forms/support/forms_test.h"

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
    // A click on a grid cell, as the user's click makes it current first.
    static void ClickCell(forms::FlexGrid& grid, int row, int col) {
        grid.setRow(row);
        grid.setCol(col);
        grid.Click.call();
    }
    // Picks the entry with that text from a list.
    static void Pick(forms::ComboBox& list, const QString& text) {
        for (int i = 0; i < list.ListCount(); ++i) {
            if (list.List(i) == text) {
                list.setListIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    std::unique_ptr<TempProgramFolder> folder;
    FormsDialogs dialogs;
    corvane::testing::RecordingServer server;
};

} // namespace veltro::test_support
