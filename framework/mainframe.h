// The MDI main frame: a QMainWindow around a QMdiArea, with the menu of the
// active document's template (the frame's own menu while no document window
// is active), a toolbar loaded from the resource tables, accelerators, and a
// status bar whose panes follow a StatusPanes set. Commands from menus,
// toolbar and accelerators go to the application's router.
//
// The document windows behave as in every multiple-document program: their
// titles are made unique with ":1", ":2", the menu that holds the window
// commands ends with the numbered list of the open windows (a check at the
// active one), Cascade, Tile and Arrange Icons fill the area, Ctrl+F6 and
// Ctrl+Shift+F6 go to the next and the previous window, and the title bar
// shows the program's title with the active window's.
//
// The active document window is the one the user chose last. It stays the
// active one while another program (or another window of this one) has the
// focus: the area lets go of its window then, but the title, the menu and
// the status panes keep following the user's choice, and nothing is set
// again while nothing changes. When the active window closes, the one used
// last before it takes its place, whatever the area activates by itself
// while the window goes.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <vector>

#include "command.h"
#include "mdiwindows.h"
#include "resources.h"
#include "statuspanes.h"

class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QAction;
class QMenu;

namespace fw {

class Application;
class ChildFrame;

class MainFrame : public QMainWindow, public CommandTarget {
public:
    explicit MainFrame(Application& app);
    ~MainFrame() override;

    // Builds the frame from the resources of id: menu, accelerators, the
    // toolbar (hidden until shown) and the status bar with the single
    // separator pane; then onCreate(). False when something is missing.
    bool loadFrame(int resourceId);

    Application& app() const { return app_; }
    QMdiArea* mdiArea() const { return mdi_; }
    // The active document window (the one the user chose last, whether or
    // not the main window has the focus); null when the main frame is its
    // own active frame.
    ChildFrame* activeChildFrame() const;
    // The open document windows in opening order (windows that are closing
    // no longer count).
    std::vector<ChildFrame*> childFrames() const;
    // Shows a new document window, maximised and active, in the place of
    // a maximised window (restored, it takes three quarters of the area).
    // It leaves the focus with another program that has it: the main
    // window asks for the user's attention then. Its status panes
    // are the set the last command chose (setIndicators) when that command
    // opens it, even if a window closed meanwhile (during a library run);
    // otherwise the panes in force now.
    void addChildFrame(ChildFrame* frame);

    // The program's title; the window's title adds the active document
    // window's title: "title - [result.ep4:2]".
    void setAppTitle(const QString& title);
    const QString& appTitle() const { return appTitle_; }
    // Renumbers the document windows' titles and updates the main title.
    void updateFrameTitles();

    // The window commands (also reached through the command ids).
    void cascadeWindows();
    void tileWindows();
    void arrangeIcons();
    void activateNextWindow();
    // Makes frame the active document window, restored when minimised.
    void showChildFrame(ChildFrame* frame);
    void activatePreviousWindow();
    // Closes the active document window (Ctrl+F4 and File|Close, which the
    // File menu of every document window offers first).
    void closeActiveWindow();
    // The menu that holds the window commands (null when the menu shown has
    // none), and the window list it ends with now.
    QMenu* windowMenu() const { return windowMenu_; }
    std::vector<WindowMenuEntry> windowMenuEntries() const;

    // Puts the menu of resource id in the menu bar (no change when it is
    // already there); false when there is no such menu.
    bool setMenuResource(int id);
    int menuResource() const { return menuId_; }
    QAction* action(int commandId) const;
    const std::vector<QAction*>& menuActions() const { return menuActions_; }

    // Loads toolbar id into the frame's toolbar; false when there is none.
    bool loadToolBar(int id);
    int toolBarResource() const { return toolbarId_; }
    QToolBar* toolBar() const { return toolbar_; }

    // Replaces the status panes (see StatusPanes::setIndicators): a
    // command's set, also the set of the window the command opens.
    bool setIndicators(const std::vector<int>& ids);
    // The panes of the active document window, or the single separator
    // pane while none is active.
    void resetStatusPanes();
    const StatusPanes& statusPanes() const { return panes_; }
    // The text a pane shows; empty when absent.
    QString paneText(int id) const;
    // The first pane, the stretching one, shows the text of the active
    // document window (ChildFrame::setMessageText), and the frame's own
    // while none is active: "Ready" until this sets another (Windows-1252
    // bytes).
    void setMessageText(const std::string& text);
    // Shows the text the first pane should show now.
    void updateMessagePane();

    // Asks the router for the state of the toolbar buttons and status panes
    // and shows it (idle time), and of the menu's items (before it opens).
    void updateCommandUI();
    void updateMenuUI();

    // Closes every document window; false when one refused.
    bool closeAllDocuments();
    // A document window is being destroyed (its view still exists).
    void childFrameGoing(ChildFrame* frame);
    // A document window's close begins; what the area activates until
    // childFrameClosed does not count as the user's choice.
    void childFrameClosing(ChildFrame* frame);
    // The close has ended (closed: the window accepted it). When the window
    // was the active one, the window used last before it becomes active.
    void childFrameClosed(ChildFrame* frame, bool closed);

protected:
    // After the frame's resources are loaded; false fails loadFrame.
    virtual bool onCreate() { return true; }
    // The user closes the main window: the default closes the documents;
    // false keeps the window open.
    virtual bool onClose();
    // The user closes the main window while a library run is in progress:
    // the default asks whether to stop the run; the window stays open either
    // way (it can be closed once the run has ended).
    virtual void onCloseWhileBusy();
    // The window is going (after onClose accepted): last clean-up.
    virtual void onDestroyWindow() {}
    // A document window became active (null: none is).
    virtual void onActivateChild(ChildFrame* frame);

    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu(QMenu* into, const std::vector<MenuItem>& items);
    QAction* commandAction(int id, const QString& text);
    void rebuildPaneWidgets();
    // A pane as wide as its string resource, or as its text where that is
    // wider.
    void fitPane(QLabel& label, int id) const;
    void applyAccelerators();
    void fillWindowList();
    void chooseMoreWindows();
    // The document windows that are not minimised, and the area they share
    // (above a row of minimised windows).
    std::vector<ChildFrame*> arrangeableFrames() const;
    QRect arrangeArea();
    // The area activated w (null: none).
    void onAreaActivated(QMdiSubWindow* w);
    // The one way the frame changes a document window's state (maximised,
    // minimised, neither), which leaves the focus where it is: a document
    // window never activates the main window.
    void setFrameState(ChildFrame* frame, Qt::WindowStates state);
    // Whether a window other than frame shows maximised.
    bool maximizedBesides(const ChildFrame* frame) const;
    // frame shows maximised, in front, in the place of the windows that
    // were (they are restored), the area's active window.
    void takeMaximizedPlace(ChildFrame* frame);
    // frame becomes the active document window (null: none) and the last
    // one of the activation history.
    void activateChild(ChildFrame* frame);
    // Shows the panes of ids (no change to the next window's set).
    bool showIndicators(const std::vector<int>& ids);

    Application& app_;
    QMdiArea* mdi_;
    QToolBar* toolbar_ = nullptr;
    int frameId_ = 0;
    int menuId_ = 0;
    int toolbarId_ = 0;
    std::vector<QAction*> menuActions_;
    std::vector<QAction*> toolActions_;
    std::vector<QAction*> accelActions_;
    StatusPanes panes_;
    QPointer<ChildFrame> activeChild_;
    // The document windows in the order of their last activation by the
    // user (the last one is the active one, or was before it closed).
    std::vector<QPointer<ChildFrame>> history_;
    // The window whose close is under way.
    ChildFrame* closingChild_ = nullptr;
    // Above zero while the frame adds a window or sets windows' states:
    // what the area activates meanwhile is not the user's choice.
    int arranging_ = 0;
    // The panes a command chose for the window it opens; empty once a
    // window took them, or the user moved on.
    std::vector<int> commandPanes_;
    // The main window's title as last set.
    QString shownTitle_;
    std::vector<std::pair<int, QLabel*>> paneLabels_;
    // The first pane's text while no document window is active.
    std::string messageText_ = "Ready";
    bool destroyed_ = false;
    QString appTitle_;
    QMenu* windowMenu_ = nullptr;
    std::vector<QAction*> windowListActions_;
};

}  // namespace fw
