#pragma once

#include "engine/interface/corvane_interfaces.h"
#include "frontend/core/match_setting.h"

#include <span>
#include <string>
#include <vector>

// Handing a configured linkage or deduplication to the engine: the checks a run must pass and every engine
// setting, in the engine's order, from what a configuration window holds. No widgets: the window copies its
// boxes and grids into a RunWindowState and shows the outcome.
namespace veltro {

// A grid's cells as text, cells[row][column], with the grid's own row numbering: row 0 of a header grid is
// its header, and the last row of every item grid is its empty entry row. A column past the end of a row
// reads as the empty text; a row past the end of the table is a "Subscript out of range" error.
using GridTable = std::vector<std::vector<std::string>>;

// Which run the caller starts: it decides the hand-over, whatever window happens to be loaded.
enum class RunKind { Linkage, Deduplication };

// What a configuration window holds when it starts a run.
struct RunWindowState {
    RunKind kind = RunKind::Linkage;
    std::string dataFile;   // txtdatasetname: File 1 (or the single file), or a database's data source name
    std::string dataFile0;  // datasetname0: File 2 (linkage only)
    std::string cutoff;     // txtcutoffval, as typed
    std::string configFile; // configFile
    int optcomp = 0;        // "Direct Method" check box: 0 unchecked, 1 checked, 2 greyed
    GridTable blocking;     // GridBlk
    GridTable matching;     // gridLink
    GridTable ids;          // gridID
    GridTable ids0;         // gridid0 (linkage only)
};

// How a hand-over ended.
struct HandOverOutcome {
    enum class Result {
        Go,      // every setting was handed over: start the run
        Refused, // a check failed: show `text` in red in the status box; no run
        Trapped, // a run-time error: show `text` in a critical message box ("Veltro", OK only); no run
    };
    Result result = Result::Go;
    std::string text;
    int beeps = 0; // the beeps that go with a refusal (the deduplication's blocking limit: 3)
};

// The text of a trapped run-time error, as both kinds of run show it.
std::string TrappedErrorText(int number, const std::string& description);

// Hands the settings of one run to an engine object. The engine keeps its settings process-wide; its
// initSetting returns them to their defaults, so what a hand-over leaves unsent stands at its default and no
// run reads what an earlier configuration sent. A hand-over that stops leaves the engine partly set; the next
// one starts again from the defaults.
class SettingsHandOver {
public:
    // `engine` and `settings` must outlive the object. The hand-over also writes into `settings`: the high
    // and low cutoff, each matching row's method code and m (and u for a deduplication), and for a linkage
    // of a fixed-width File 1 the start row 0. These stay whether or not the run may start.
    SettingsHandOver(ICallbackServer& engine, MatchSetting& settings);

    // Checks and hands over the run of `window.kind`. The program folder sent is text::ProgramFolder().
    // Never throws: every failure is an outcome.
    HandOverOutcome Send(const RunWindowState& window);

private:
    ICallbackServer& engine_;
    MatchSetting& settings_;
};

// The linkage window's check before Run: true when the item of a blocking, matching or ID row (blanks
// trimmed) is not on its file's pick list, `list` (File 1) or `list0` (File 2); false when all are, the
// grids without item rows included. A File 1 row also passes when the item name the settings use for it
// (column 1, or 10 in the matching grid) is on the list.
bool CheckPickLists(const RunWindowState& window, std::span<const std::string> list,
                    std::span<const std::string> list0);

} // namespace veltro
