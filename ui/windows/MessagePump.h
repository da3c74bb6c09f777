#pragma once
// The program's message loop, the nested one of a modal window and the
// handling of waiting messages during a run, all with the forms' keys:
// Enter in an edit box moves the focus on as Tab does, Enter on a button
// presses it, F4 in a path box presses its folder button, and Tab moves
// between the controls.

namespace eleve::win {

// Takes and handles messages until the program's end is asked (WM_QUIT);
// returns its exit code.
int RunMessageLoop();
// Takes and handles messages until done is true or the program's end is
// asked (that request is then left waiting for the outer loop).
void RunModalLoop(const bool& done);
// Handles every waiting message and returns as soon as none waits.
void ProcessPendingMessages();

}  // namespace eleve::win
