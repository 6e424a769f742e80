// The program among the user's other programs: whatever it does by itself
// (a run that ends and opens its window, a progress window that goes, a
// message box, a document window that becomes active), it never makes itself
// the active window while another program has the focus. It asks for the
// user's attention instead (the window manager marks its window, the task bar
// flashes), so that the keys typed for the other program stay there.
//
// The ways the program could take the focus, and the rule for each:
//   - a top-level window that shows (a dialog, a message box, the progress
//     window): show_without_taking_focus before it shows;
//   - a modal dialog or message box: exec_modal in place of QDialog::exec.
//     The window system is asked to activate the application's modal window
//     as it shows (Qt's X11 platform does so whatever the window's
//     attributes say, and window managers such as openbox grant it), so a
//     dialog that comes while another program has the focus shows as an
//     ordinary window and the program keeps its other windows from the
//     user's input itself until the dialog is done;
//   - a document window that opens, becomes active, is maximised or
//     restored: MainFrame changes the document windows' states only in
//     MainFrame::setFrameState, which never passes the active flag on (Qt
//     activates the main window for a child whose state is set with it), and
//     the area never maximises a window by itself (MainFrame does, the same
//     way);
//   - a window that hides (the progress window at the end of a run): the
//     window system gives the focus back to the program only when the window
//     had it.
#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace fw {

// True while another program has the focus: the program shows a window of
// its own (it has started), none of its windows is active, and the window
// system has said that the program lost the focus (or gave it to a window
// that is none of the program's). Between two of the program's own windows
// (one hid, the next not yet active) the focus is not elsewhere.
bool focus_elsewhere();

// The user's attention asked for window (its top-level window): the window
// system marks it without raising or activating it. A hook set for tests
// sees each request first.
void ask_for_attention(QWidget* window);
void set_attention_hook(std::function<void(QWidget*)> hook);

// A window about to show (a dialog, a message box) while another program
// has the focus shows without taking it, and the program's window asks for
// the user's attention. While the program has the focus the window takes
// it as usual.
void show_without_taking_focus(QWidget* window);

// The window a message box stands over: the active window, or else (while
// another program has the focus, or between two windows of the program) the
// program's window that the user will come back to; null while the program
// has no window yet.
QWidget* dialog_parent();

// Runs dialog until it is done and gives its result, as QDialog::exec. While
// the program has the focus the dialog is the program's modal window and
// takes the focus. While another program has it, the dialog shows without
// taking it (show_without_taking_focus) and not as a modal window, and until
// it is done the program's other windows take no input (keys, the mouse,
// shortcuts, a close from the window manager), as a modal dialog's would
// not: the user's keys stay with the other program, and the answer the
// caller waits for comes from the dialog only. A window of the program that
// the user activates meanwhile hands the focus on to the dialog. A modal
// dialog that the dialog itself opens takes input as usual.
//
// A dialog that comes while a window of the program holds the input (a
// modal dialog, a file dialog, another box, a dialog that waits) stands
// over that window until it is done, as its child: the window's modality
// leaves it open to input, and the window takes none until the dialog is
// done. Should that window hide or go first, the dialog stays up over its
// own parent, or over the window under the one that goes when its own
// parent was that window (the active window, while the program has the
// focus); it goes on waiting and is never deleted with that window.
int exec_modal(QDialog& dialog);

}  // namespace fw
