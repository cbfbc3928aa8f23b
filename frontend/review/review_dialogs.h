#pragma once

// How the review's commands (menus, the pop-up menu, keys, the toolbar) open its dialogs. The four that work
// on the pairs open only while a review is loaded.
namespace veltro {

// "Assign Match Status ", modal.
void ShowAssignMatchStatus();
// "Find", modal.
void ShowFind();
// "Summary", modeless.
void ShowSummary();
// "Linked Pair View " for the pair on the review grid's current row, modal.
void ShowPairView();
// "Open Views", modal. True when it ended with OK: the open mode is then 3 and the two paths are handed
// over; false after Cancel or its close box.
bool AskForDoubleReview();

} // namespace veltro
