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

class QWidget;

namespace fw {

// True while another program has the focus: the program shows a window of
// its own (it has started) and none of its windows is active.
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

}  // namespace fw
