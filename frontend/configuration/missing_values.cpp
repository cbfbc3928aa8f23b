/*
 * Edits the missing values of one gridLink row in a small grid, while the joined text in that row
 * remains the stored form. Show splits the text into the grid and binds the row; Edit,
 * ChooseFormat and Remove change the grid and have WriteBack join it again. The grid's column
 * count tells the layouts apart: two for a date item, one for a plain list.
 */
#include "frontend/configuration/missing_values.h"

#include "frontend/configuration/list_text.h"

#include <algorithm>
#include <string_view>

namespace veltro {

namespace {

constexpr const char* kDateLabels[] = {"Day", "Month", "Year", "Format"};

// Without blanks and tabs around it.
std::string Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

} // namespace

MissingValueEditor::MissingValueEditor(ConfigGrids& grids, MissingSide side, CellTable& values)
    : grids_(grids), side_(side), values_(values) {
    // The grids hold the address of boundRow_ to follow row removals, so the destructor must
    // withdraw it.
    grids_.TrackLinkRow(&boundRow_);
}

MissingValueEditor::~MissingValueEditor() {
    grids_.UntrackLinkRow(&boundRow_);
}

double MissingValueEditor::ListWidth() const {
    return grids_.Scaled(grids_.linkage() ? 1560 : 2240);
}

void MissingValueEditor::Init() {
    boundRow_ = -1;
    if (grids_.linkage()) {
        values_.Shape(0, 1, 0, 0);
        values_.SetColWidth(0, grids_.Scaled(1560));
    } else {
        values_.Shape(1, 1, 0, 0);
        values_.SetColWidth(0, grids_.Scaled(2420));
    }
}

int MissingValueEditor::Show(int linkRow) {
    if (linkRow < 1) {
        return -1;
    }
    boundRow_ = linkRow;
    const CellTable& link = grids_.Grid(ItemGrid::Link);
    const std::vector<std::string> parts = SplitList(link.Text(linkRow, Column()), ';');
    // Column 8 of gridLink holds the method letter.
    if (link.Text(linkRow, 8) == "D") {
        values_.Shape(4, 2, 0, 1);
        values_.SetColWidth(0, grids_.Scaled(700));
        values_.SetColWidth(1, grids_.Scaled(grids_.linkage() ? 1060 : 1720));
        // All four rows are laid out even when parts are lacking: "99;99" fills day and month and
        // leaves year and format empty.
        for (int r = 0; r < 4; ++r) {
            values_.SetText(r, 0, kDateLabels[r]);
            // The deduplication window shows day, month and year without surrounding blanks.
            const std::string& part = PartAt(parts, r);
            values_.SetText(r, 1, grids_.linkage() || r == 3 ? part : Trimmed(part));
        }
        return 3;
    }
    const int n = static_cast<int>(parts.size());
    values_.Shape(n, 1, 0, 0);
    values_.SetColWidth(0, ListWidth());
    for (int r = 0; r < n; ++r) {
        values_.SetText(r, 0, parts[static_cast<size_t>(r)]);
    }
    // No values give -1, meaning no current row.
    return n - 1;
}

void MissingValueEditor::WriteBack() {
    if (boundRow_ < 1) {
        return;
    }
    std::vector<std::string> cells;
    // Empty date cells keep their separators, so each part stays in its place: a year of 9999
    // alone is stored as ";;9999;".
    if (DateLayout()) {
        for (int r = 0; r < 4; ++r) {
            cells.push_back(values_.Text(r, 1));
        }
    } else {
        for (int r = 0; r < values_.Rows(); ++r) {
            cells.push_back(values_.Text(r, 0));
        }
    }
    grids_.Grid(ItemGrid::Link).SetText(boundRow_, Column(), JoinList(cells, ';'));
}

std::string MissingValueEditor::Edit(int row, const std::string& text) {
    // A ";" inside a value would split it in two the next time the row is shown.
    if (text.find_first_of(",;") != std::string::npos) {
        return kMissingValueSeparatorText;
    }
    if (row < 0 || row >= values_.Rows()) {
        return {};
    }
    // Blanks typed around a value are not part of it; the editor keeps showing them while it is open.
    const std::string value = Trimmed(text);
    if (!DateLayout()) {
        values_.SetText(row, 0, value);
    } else if (row < 3) {
        values_.SetText(row, 1, value);
    }
    WriteBack();
    return {};
}

void MissingValueEditor::ChooseFormat(const std::string& format) {
    if (!DateLayout()) {
        return;
    }
    values_.SetText(3, 1, format);
    WriteBack();
}

MissingValueEditor::Step MissingValueEditor::Add(int current) {
    if (DateLayout()) {
        return {{}, current};
    }
    // Four rows still allow a fifth; five refuse a sixth.
    if (values_.Rows() > 4) {
        return {kMissingValueLimitText, current};
    }
    values_.SetColWidth(0, ListWidth());
    if (values_.Rows() == 0) {
        values_.SetRows(1);
        return {{}, 0};
    }
    values_.SetRows(values_.Rows() + 1);
    // The new row is last, yet the current row moves by one: from row 0 of three rows to row 1 of
    // four. The stored text stays unchanged until the next edit.
    return {{}, std::min(current + 1, values_.Rows() - 1)};
}

MissingValueEditor::Step MissingValueEditor::Remove(int current) {
    if (DateLayout()) {
        return {{}, current};
    }
    if (values_.Rows() >= 2 && current >= 0 && current < values_.Rows()) {
        values_.RemoveRow(current);
    } else {
        values_.SetRows(0);
    }
    // Cleared before the return below, which skips WriteBack when no row is left.
    if (boundRow_ >= 1) {
        grids_.Grid(ItemGrid::Link).SetText(boundRow_, Column(), "");
    }
    if (values_.Rows() == 0) {
        return {{}, -1};
    }
    WriteBack();
    // Removing row 2 of three leaves rows 0 and 1, so row 1 becomes current.
    return {{}, std::min(current, values_.Rows() - 1)};
}

} // namespace veltro
