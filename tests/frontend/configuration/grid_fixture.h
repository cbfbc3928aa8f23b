#pragma once

#include "frontend/configuration/cell_table.h"
#include "frontend/configuration/config_grids.h"

#include "tests/frontend/core/support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <string>

namespace veltro::test_support {

// A file of the source tree (sample/..., programdata/...).
inline std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::string(VELTRO_FIXTURES_DIR) + "/../../" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The variable list the program ships, put into a test's program folder.
inline void ShipVariableList(const TempProgramFolder& folder) {
    folder.Write("VeclarV9.csv", SourceFile("programdata/VeclarV9.csv"));
}

// The grids of one window over plain tables, with settings and a table of their own.
struct WindowGrids {
    explicit WindowGrids(ConfigKind window, double scaleX = 1.0)
        : model(window, {&link, &blk, &id, window == ConfigKind::Linkage ? &id0 : nullptr}, scaleX) {
        model.UseSettings(&settings);
        model.UseTable(&table);
    }

    TextCells link, blk, id, id0;
    MatchSetting settings;
    DataItemTableArray table;
    ConfigGrids model;
};

} // namespace veltro::test_support
