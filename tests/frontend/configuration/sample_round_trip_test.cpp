// The shipped sample configurations loaded into the grids, applied and written again give the file they
// came from, and the rows hold what the hand-over to the engine reads.
#include "frontend/configuration/config_grids.h"
#include "frontend/configuration/item_lists.h"
#include "frontend/configuration/missing_values.h"
#include "frontend/core/config_file.h"

#include "grid_fixture.h"

#include "platform/text/program_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace veltro;
using test_support::TempProgramFolder;
using test_support::WindowGrids;

// The boxes as the window's load sets them from the settings.
ConfigBoxes BoxesOf(const MatchSetting& s) {
    ConfigBoxes boxes;
    boxes.dataSource = s.DataSource();
    boxes.dataSource0 = s.DataSource0();
    boxes.directMethod = s.compMprob() ? 0 : 1;
    boxes.nonMatchReport = s.IncludeNonMatch() ? 1 : 0;
    boxes.bestMatch = s.IncludeAllpairs() ? 0 : 1;
    boxes.cutoff = s.cutoffval();
    boxes.rowNum = s.RowNum() ? 1 : 0;
    boxes.rowNum0 = s.RowNum0() ? 1 : 0;
    return boxes;
}

class SampleRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleRoundTrip, LoadApplyWriteGivesTheSameBytes) {
    TempProgramFolder folder;
    test_support::ShipVariableList(folder);
    std::filesystem::create_directories(folder.Path("Data"));
    folder.Write("Data/link_file1_layout.txt", test_support::SourceFile("sample/Data/link_file1_layout.txt"));
    std::string bytes = test_support::SourceFile(std::string("sample/Configuration/") + GetParam());
    ASSERT_FALSE(bytes.empty());
    folder.Write("sample.cfg", bytes);

    MatchSetting probe;
    ASSERT_FALSE(ReadConfigFile("\\sample.cfg", probe).failed());
    WindowGrids w(probe.deduplicating() ? ConfigKind::Deduplication : ConfigKind::Linkage);
    w.settings = probe;
    PickList list;
    ASSERT_TRUE(LoadItemPickList(w.model.window(), w.settings, list, w.table).ok());
    EXPECT_FALSE(list.Entries().empty());
    w.model.FillGrids();
    TextCells values;
    MissingValueEditor editor(w.model, MissingSide::File1, values);
    editor.Init();
    w.model.apply(BoxesOf(w.settings));

    ASSERT_TRUE(WriteConfigFile("\\again.cfg", w.settings));
    // The linkage window keeps the record layout under the program folder once it has read it.
    const std::string layout = "Record Layout File=\\Data\\link_file1_layout.txt";
    if (const size_t at = bytes.find(layout); at != std::string::npos) {
        bytes.replace(at, layout.size(),
                      "Record Layout File=" + text::ProgramFolder() + "/Data/link_file1_layout.txt");
    }
    EXPECT_EQ(folder.Read("again.cfg"), bytes);

    // The rows the hand-over reads: the date item, the phonetic blocking item, the ID item.
    // A fixed-width File 1 of the linkage window lists its layout without table records.
    const bool fixed = !w.settings.fldbegin().empty();
    const bool records = w.settings.datatype() != 2;
    const int method = w.model.MethodColumn();
    EXPECT_EQ(w.link.Text(4, 2), "BIRTHDATE");
    EXPECT_EQ(w.link.Text(4, 8), "D");
    EXPECT_EQ(w.link.Text(4, method), "Date");
    EXPECT_EQ(w.link.Text(4, 9), ";;;YYYYMMDD");
    EXPECT_EQ(w.link.Text(4, 16), records ? "4" : "0");
    EXPECT_EQ(w.link.Text(6, method), "Exact");
    EXPECT_EQ(w.link.Text(1, 7), fixed ? "" : "2");
    EXPECT_EQ(w.link.Text(1, 12), fixed || records ? "11" : "0");
    EXPECT_EQ(w.link.Text(1, 14), fixed || records ? "20" : "0");
    EXPECT_EQ(w.blk.Text(1, w.model.PhoneticColumn()), "Soundex");
    EXPECT_EQ(w.blk.Text(1, 16), records ? "2" : "0");
    EXPECT_EQ(w.id.Text(0, 1), "ID");
    if (w.model.linkage()) {
        EXPECT_EQ(w.link.Text(4, 3), "BIRTHDATE");
        EXPECT_EQ(w.link.Text(4, 17), "6");
        EXPECT_EQ(w.id0.Text(0, 7), "1");
    }
    // The date row's missing values in their layout.
    editor.Show(4);
    EXPECT_TRUE(editor.DateLayout());
    EXPECT_EQ(values.Text(3, 1), "YYYYMMDD");
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleRoundTrip,
                         ::testing::Values("deduplication.cfg", "linkage_delimited.cfg",
                                           "linkage_fixed_width.cfg"),
                         [](const auto& param) {
                             const std::string file = param.param;
                             return file.substr(0, file.find('.'));
                         });

} // namespace
