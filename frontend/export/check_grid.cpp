#include "frontend/export/check_grid.h"

#include "frontend/review/review_window.h"
#include "frontend/writers/merged_writer.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"

#include <algorithm>
#include <fstream>

namespace veltro::exports {

namespace {
constexpr double kRowHeight = 280;
}

void FillCheckRows(forms::FlexGrid& grid, const std::vector<CheckRow>& rows,
                   std::vector<std::int16_t>& flags) {
    grid.setRows(static_cast<int>(rows.size()) + 1);
    for (size_t k = 0; k < rows.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        grid.setRowHeight(r, kRowHeight);
        grid.setTextMatrix(r, 0, rows[k][0]);
        grid.setTextMatrix(r, 2, rows[k][1]);
        grid.setTextMatrix(r, 3, rows[k][2]);
        grid.setTextMatrix(r, 4, rows[k][3]);
    }
    flags.assign(static_cast<size_t>(grid.Rows()), 0);
    for (int r = 1; r < grid.Rows(); ++r) {
        ShowTick(grid, r, false, flags);
    }
    grid.setCol(0);
}

void ShowTick(forms::FlexGrid& grid, int row, bool on, std::vector<std::int16_t>& flags) {
    grid.setRow(row);
    grid.setCol(0);
    grid.setCellPicture(StatusPicture(on ? 1 : 3));
    flags.at(static_cast<size_t>(row) - 1) = on ? -1 : 0;
}

std::optional<std::int16_t> GridPosition(const QString& cell) {
    try {
        const std::int16_t value = vb::CInt(cell.toStdString());
        if (value > 0) {
            return value;
        }
    } catch (const vb::VbError&) {
    }
    return std::nullopt;
}

void MoveListEntry(forms::ListBox& list, int step) {
    const int i = list.ListIndex();
    const int j = i + step;
    if (i < 0 || j < 0 || j >= list.ListCount()) {
        return;
    }
    const QString entry = list.List(i);
    list.setList(i, list.List(j));
    list.setList(j, entry);
    list.setListIndex(j);
}

bool DataFileReadable(const std::string& path) {
    std::ifstream in(text::FileSystemPath(path), std::ios::binary);
    return in.good();
}

void SetExportOrder(const forms::ListBox& list, const std::vector<std::string>& tickedNames,
                    MergeRequest& request) {
    request.columnNames.clear();
    request.exportOrder.clear();
    for (int i = 0; i < list.ListCount(); ++i) {
        const std::string entry = list.List(i).toStdString();
        const auto found = std::find(tickedNames.begin(), tickedNames.end(), entry);
        request.exportOrder.push_back(static_cast<std::int16_t>(found - tickedNames.begin()));
        request.columnNames.push_back(found != tickedNames.end() ? *found : std::string());
    }
    request.columnNames.emplace_back();
    request.exportOrder.push_back(0);
}

} // namespace veltro::exports
