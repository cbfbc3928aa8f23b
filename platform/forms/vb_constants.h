#pragma once

// The constants of the forms runtime, under the names window code is written with.
namespace veltro::forms {

// Message box buttons, icons and answers.
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Show modes, window states, border styles.
enum : int { vbModeless = 0, vbModal = 1 };
enum : int { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
// Where a window goes when it is first shown (StartUpPosition): where its design or its code put it, or in
// the middle of the screen.
enum : int { vbStartUpManual = 0, vbStartUpScreen = 2 };
enum : int {
    vbBSNone = 0,
    vbFixedSingle = 1,
    vbSizable = 2,
    vbFixedDialog = 3,
    vbFixedToolWindow = 4,
    vbSizableToolWindow = 5,
};

// Why a form is being unloaded (QueryUnload's UnloadMode).
enum : int {
    vbFormControlMenu = 0,
    vbFormCode = 1,
    vbAppWindows = 2,
    vbAppTaskManager = 3,
    vbFormMDIForm = 4
};

// Check box values, alignments, combo box styles.
enum : int { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };
enum : int { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };
enum : int { vbComboDropdown = 0, vbComboSimple = 1, vbComboDropdownList = 2 };
enum : int { vbButtonStandard = 0, vbButtonGraphical = 1 };

// Mouse pointers.
enum : int { vbDefault = 0, vbArrow = 1, vbIbeam = 3, vbHourglass = 11, vbSizeAll = 15 };

// Shift masks and mouse buttons passed to key and mouse events.
enum : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
enum : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

// Key codes of KeyDown and KeyUp (letters and digits are their upper-case character codes).
enum : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKeyF1 = 112,
    vbKeyF2 = 113,
};

// The run-time error a common dialog raises on Cancel when CancelError is set.
inline constexpr int cdlCancel = 32755;

// HTML Help commands.
enum : int { HH_DISPLAY_TOPIC = 0, HH_DISPLAY_TOC = 1, HH_HELP_CONTEXT = 15 };

} // namespace veltro::forms
