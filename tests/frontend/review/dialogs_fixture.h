/*
 * Lets a test run one dialog against a known review without the real review window. TestReport
 * answers the dialogs' questions from plain members and appends most requests to one list in the
 * order they come, so a test can compare the whole exchange. ReviewDialogs empties the shared
 * review state and the match settings before each test, and its Load functions fill that state
 * from generated pairs. A test loads first, sets the report's row or top row if the dialog depends
 * on it, and then gets the dialog.
 */
#pragma once

#include "frontend/core/match_setting.h"
#include "frontend/review/review_window.h"
#include "platform/forms/forms.h"
#include "review_fixture.h"
#include "tests/platform/forms/support/forms_test.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The review's dialogs over a loaded review and a stand-in review window.
namespace veltro::review_test {

// A review window named "Report" that records what the dialogs ask of it.
class TestReport : public forms::Form, public ReviewWindow {
public:
    TestReport() : Form(QStringLiteral("Report")) {}

    std::int32_t GridRow() const override { return row; }
    std::int32_t GridTopRow() const override { return top; }
    // Only a call through here is logged; a test that assigns top directly adds no entry to calls.
    void SetGridTopRow(std::int32_t r) override {
        top = r;
        calls.push_back("top " + std::to_string(r));
    }
    void SetGridCol(int c) override { col = c; }
    void updateGrid(std::int32_t first, std::int32_t count) override {
        calls.push_back("updateGrid " + std::to_string(first) + " " + std::to_string(count));
    }
    void updatecheckbox(std::int32_t startRow, std::int32_t count) override {
        calls.push_back("updatecheckbox " + std::to_string(startRow) + " " + std::to_string(count));
    }
    // Each cell its own colour unless told otherwise, so that a field shows which cell it came from.
    long getColor(std::int32_t r, int c) override { return colors ? colors(r, c) : 0x10000L * r + c; }
    // Takes over the found place as the window's position, so that the next search starts from it.
    // The entry ends in " page" only when the search turned a page.
    void ShowFound(const FoundPlace& place, int gridCol) override {
        top = place.topRow;
        row = place.row;
        col = gridCol;
        calls.push_back("found " + std::to_string(place.row) + (place.pageChanged ? " page" : ""));
    }
    void refreshform() override { calls.push_back("refreshform"); }
    void redrawHeader() override { calls.push_back("redrawHeader"); }
    void displayAll() override { calls.push_back("displayAll"); }
    void displayPMatch() override { calls.push_back("displayPMatch"); }
    void dataPairView_Click() override { calls.push_back("dataPairView"); }
    void popmenuSort_Click() override { calls.push_back("popmenuSort"); }
    SaveOutcome saveView(const std::string& path) override {
        calls.push_back("saveView " + path);
        return {saveOk, saveOk ? "" : "refused"};
    }

    std::int32_t row = 1;
    std::int32_t top = 1;
    int col = 0;
    std::vector<std::string> calls;
    // While this is empty, getColor returns 0x10000 * r + c: row 4, column 6 gives 0x40006.
    std::function<long(std::int32_t, int)> colors;
    bool saveOk = true;
};

class ReviewDialogs : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // The review state is shared by the whole process, so what an earlier test loaded has to
        // be cleared here.
        TheReview() = ReviewState{};
        gMatchSetting = std::make_shared<MatchSetting>();
    }
    void TearDown() override {
        FormsTest::TearDown();
        TheReview() = ReviewState{};
    }
    static ReviewState& review() { return TheReview(); }
    static TestReport& report() { return forms::forms::get<TestReport>(); }
    void Load(const std::vector<ReportPair>& pairs, const std::string& column = "name") {
        LoadFromPairs(TheReview(), folder_, pairs, column);
    }
    void Load(int n) { Load(NumberedPairs(n)); }
    // Pairs whose File 2 name cells are `names`.
    static std::vector<ReportPair> Named(const std::vector<std::string>& names) {
        std::vector<ReportPair> pairs = NumberedPairs(static_cast<int>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            // One cell replaces the whole File 2 list, which fits a review loaded with a single
            // added column.
            pairs[i].cells2 = {names[i]};
        }
        return pairs;
    }

    TempProgramFolder folder_;
    RecordingDialogs dialogs_;
};

} // namespace veltro::review_test
