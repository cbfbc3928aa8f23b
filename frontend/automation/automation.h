#pragma once

// The test-only automation entry: a script drives the program as a person at the keyboard would, and a log
// records what happened. Nothing happens unless VELTRO_AUTOMATION_SCRIPT names a script file.
//
// Environment
//   VELTRO_AUTOMATION_SCRIPT  the script file (UTF-8)
//   VELTRO_AUTOMATION_OUT     the folder for automation.log and the pictures (default: the script's folder)
//
// Script language: one step a line; lines starting with # are comments; blank lines are ignored; arguments
// are separated by blanks; a final text argument runs to the end of the line; ${VAR} expands an environment
// variable (a variable that is not set fails the script).
//   wait <form>                         until the named form is loaded and visible
//   waitgone <form>                     until it is unloaded or hidden
//   menu <form> <menuName>[(i)]         choose a menu entry of that form (control-array index optional)
//   click <form> <control>[(i)]         mouse click on a button, option button, check box, label, picture
//   type <form> <control>[(i)] <text>   focus the control, select all, type the text
//   keys <form> <control>|- <keys>      SendKeys string ("{ENTER}", "{KEYPADENTER}", "^s", "{F2}", "m") to
//                                       the control or the focus
//   select <form> <control>[(i)] <text> choose that entry of a combo or list box as a click would
//   gridclick <form> <grid> <row> <col> [left|right] [double]   (scrolls the cell into view first)
//   gridtype <form> <grid> <row> <col> <text>   click the cell, then type the text (for grids with overlay
//   editors) answer msgbox <vbOK|vbCancel|vbYes|vbNo|vbAbort|vbRetry|vbIgnore>   queue the answer of the next
//   message box answer file <path>                  queue the answer of the next open/save dialog (FileName)
//   answer file cancel                  queue a cancelled dialog
//   answer color <long>                 queue a colour dialog's answer (decimal or &HBBGGRR)
//   expect msgbox <text>                the most recent message box shown had exactly this text
//   screenshot <name>                   PNG of the main window (or the active modal window) into the out
//   folder sleep <ms> idle                                run pending events until none are left quit close
//   the main window as its close box does (the program then ends)
// Added to the shared language:
//   answer popup <menuName>|none        queue the entry chosen from the next pop-up menu (none: closed
//   unchosen) expect text <form> <control>[(i)] <text>   the control shows exactly this text (text box,
//   label, combo,
//                                       list, button or frame caption; check box value 0/1/2; option
//                                       True/False)
//   expect cell <form> <grid> <row> <col> <text>   the grid cell holds exactly this text
//   expect caption <form> <text>        the form's caption is exactly this text
//   expect focus <form> <control>[(i)]  the keyboard is in the control
//   expect highlighted <form> <control>[(i)] <text>   the open list of the combo box draws exactly this entry
//                                       in the highlight colour on the screen (no text: none)
//   shot <form> <name>                  PNG of that form (shown, modal or not) into the out folder
//   waitcaption <form> <text>           until the form is shown with exactly this caption
//   waittext <form> <control>[(i)] <text>   until the control shows exactly this text (as expect text)
//   waitmsgbox <text>                   until the most recent message box shown has exactly this text (for a
//                                       command that lets events run before its message: the next step may
//                                       start before the message comes)
//   resize <form> <width> <height>      drag the form's frame to that size in pixels (an MDI child's inside
//   the
//                                       main window)
//   selectnth <form> <control>[(i)] <n> <text>   as select, the entry n (from 1) of those that show the text
// Clicks land only where the target is drawn on the screen: a place clipped off or covered fails the step.
// Answers are consumed in order by the next dialog of their kind. Anything a person could not do (a target
// missing, disabled, hidden or behind a modal window), a wait over 60 s, a dialog without a queued answer or
// an expect that does not hold logs "FAILED line <n>: <reason>", saves failure.png (the whole screen) and
// ends the program with status 70. A script that runs through logs DONE; a script ends with quit.

namespace veltro::automation {

// Reads the script VELTRO_AUTOMATION_SCRIPT names, if any, puts the scripted services behind the forms
// layer's seams and starts the steps on the event loop. Call once the window getters are installed and
// before the program's start. A script that cannot be read ends the program with status 70.
void StartIfRequested();

} // namespace veltro::automation
