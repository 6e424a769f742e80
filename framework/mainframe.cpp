#include "mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

#include "application.h"
#include "childframe.h"
#include "cp1252.h"
#include "doctemplate.h"
#include "document.h"
#include "focus.h"
#include "ids.h"
#include "messages.h"
#include "progress.h"
#include "toolicons.h"
#include "view.h"

namespace fw {

namespace {
bool is_window_command(int id) {
    return id == ids::kWindowArrange || id == ids::kWindowCascade || id == ids::kWindowTileHorz ||
           id == ids::kWindowTileVert;
}

// The popup that holds the window commands ends with the window list.
bool holds_window_commands(const std::vector<MenuItem>& items) {
    return std::any_of(items.begin(), items.end(), [](const MenuItem& it) { return is_window_command(it.id); });
}
}  // namespace

MainFrame::MainFrame(Application& app) : app_(app), mdi_(new QMdiArea(this)), panes_(&app.resources().strings) {
    setCentralWidget(mdi_);
    mdi_->setViewMode(QMdiArea::SubWindowView);
    mdi_->setActivationOrder(QMdiArea::CreationOrder);
    // The area would maximise the window it activates while another is
    // maximised, with the state's active flag, which makes Qt activate the
    // main window too (from another program). The frame does it itself
    // (takeMaximizedPlace), without that flag.
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { onAreaActivated(w); });
    onCommandId(ids::kWindowCascade, [this] { cascadeWindows(); });
    onCommandId(ids::kWindowTileHorz, [this] { tileWindows(); });
    onCommandId(ids::kWindowTileVert, [this] { tileWindows(); });
    onCommandId(ids::kWindowArrange, [this] { arrangeIcons(); });
    onCommandId(ids::kFileClose, [this] { closeActiveWindow(); });
    onUpdateId(ids::kFileClose, [this](CommandUI& ui) { ui.enable(activeChildFrame() != nullptr); });
    // The keys of every multiple-document program for the next and the
    // previous document window, and for closing the active one.
    const std::pair<const char*, void (MainFrame::*)()> keys[] = {{"Ctrl+F6", &MainFrame::activateNextWindow},
                                                                  {"Ctrl+Shift+F6", &MainFrame::activatePreviousWindow},
                                                                  {"Ctrl+F4", &MainFrame::closeActiveWindow}};
    for (const auto& [key, go] : keys) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(QString::fromUtf8(key)));
        a->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(a, &QAction::triggered, this, [this, go = go] { (this->*go)(); });
        addAction(a);
    }
}

MainFrame::~MainFrame() {
    // Child frames hold documents that refer to the templates: close them
    // while everything is still there.
    for (ChildFrame* f : childFrames()) delete f;
}

bool MainFrame::loadFrame(int resourceId) {
    frameId_ = resourceId;
    if (!setMenuResource(resourceId)) return false;
    applyAccelerators();
    toolbar_ = addToolBar(QStringLiteral("Toolbar"));
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setMovable(true);
    if (!loadToolBar(resourceId)) return false;
    toolbar_->hide();
    if (!showIndicators({ids::kSeparator})) return false;
    return onCreate();
}

ChildFrame* MainFrame::activeChildFrame() const {
    ChildFrame* f = activeChild_.data();
    return f != nullptr && !f->closing() ? f : nullptr;
}

void MainFrame::onAreaActivated(QMdiSubWindow* w) {
    // While a window closes the area activates one of its own choosing; the
    // close decides (childFrameClosed). While the frame adds a window or
    // changes windows' states, the area activates each window that shows
    // (again); the frame puts back the one it means.
    if (closingChild_ != nullptr || arranging_ > 0) return;
    auto* f = dynamic_cast<ChildFrame*>(w);
    if (f != nullptr && f->closing()) f = nullptr;
    // The area lets go of its window when the main window loses the focus
    // (another program, a dialog): the user's choice stands. A window that
    // is minimised or hidden gives up its place for good.
    const ChildFrame* active = activeChildFrame();
    if (f == nullptr && active != nullptr && !isActiveWindow() && !active->isHidden() && !active->isMinimized()) return;
    if (f != nullptr && f != activeChild_ && maximizedBesides(f)) takeMaximizedPlace(f);
    activateChild(f);
}

void MainFrame::setFrameState(ChildFrame* frame, Qt::WindowStates state) {
    // Without the active flag: Qt activates the window of a widget whose
    // state is set with it, the main window for a document window, taking
    // the focus from another program. The area keeps the flag of its active
    // window itself.
    state &= ~Qt::WindowActive;
    ++arranging_;
    // A window never maximised has no size to restore: one that shows for
    // the first time keeps its own.
    if ((frame->windowState() & ~Qt::WindowActive) != state) frame->setWindowState(state);
    frame->show();
    --arranging_;
}

bool MainFrame::maximizedBesides(const ChildFrame* frame) const {
    const std::vector<ChildFrame*> frames = childFrames();
    return std::any_of(frames.begin(), frames.end(),
                       [frame](const ChildFrame* f) { return f != frame && f->isVisible() && f->isMaximized(); });
}

void MainFrame::takeMaximizedPlace(ChildFrame* frame) {
    // As the area does: the maximised windows are restored, this one is
    // maximised, in front, the area's active window.
    for (ChildFrame* f : childFrames())
        if (f != frame && f->isMaximized()) setFrameState(f, Qt::WindowNoState);
    // Its title, menu and panes first: the area keeps the main window's
    // title as it finds it when it maximises the window, and puts that back
    // whenever the window becomes active again (the focus back from another
    // program), which must change nothing.
    activateChild(frame);
    setFrameState(frame, Qt::WindowMaximized);
    ++arranging_;
    mdi_->setActiveSubWindow(frame);
    frame->raise();
    --arranging_;
}

void MainFrame::activateChild(ChildFrame* frame) {
    if (frame != nullptr) {
        history_.erase(std::remove_if(history_.begin(), history_.end(),
                                      [frame](const QPointer<ChildFrame>& p) { return p.isNull() || p == frame; }),
                       history_.end());
        history_.emplace_back(frame);
    }
    // The user moved on: a command's panes no longer wait for their window
    // (during a run they do: the run's window opens when it ends).
    if (frame != activeChild_ && !library_busy()) commandPanes_.clear();
    onActivateChild(frame);
}

std::vector<ChildFrame*> MainFrame::childFrames() const {
    std::vector<ChildFrame*> out;
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (auto* f = dynamic_cast<ChildFrame*>(w); f != nullptr && !f->closing()) out.push_back(f);
    return out;
}

void MainFrame::addChildFrame(ChildFrame* frame) {
    frame->setPaneIds(commandPanes_.empty() ? panes_.ids() : commandPanes_);
    commandPanes_.clear();
    ++arranging_;
    mdi_->addSubWindow(frame);
    --arranging_;
    updateFrameTitles();
    // Restored from maximised, the window takes three quarters of the area
    // (never less than its contents need), not the few pixels of a window
    // that was never given a size, where the area placed it but within the
    // area. The area keeps that place for the restore when the window is
    // maximised: the window is maximised only once it shows there, never
    // while it is shown, so that it fills the area from the first time it
    // is drawn.
    const QSize area = mdi_->viewport()->size();
    const QSize size = QSize(area.width() * 3 / 4, area.height() * 3 / 4).expandedTo(frame->minimumSizeHint());
    const QPoint at(std::clamp(frame->x(), 0, std::max(0, area.width() - size.width())),
                    std::clamp(frame->y(), 0, std::max(0, area.height() - size.height())));
    frame->setGeometry(QRect(at, size));
    setFrameState(frame, Qt::WindowNoState);
    takeMaximizedPlace(frame);
    // A window that opens by itself (at the end of a run) while the user
    // works in another program leaves the focus there.
    if (focus_elsewhere()) ask_for_attention(this);
}

void MainFrame::setAppTitle(const QString& title) {
    appTitle_ = title;
    updateFrameTitles();
}

void MainFrame::updateFrameTitles() {
    const std::vector<ChildFrame*> frames = childFrames();
    std::vector<std::string> base;
    for (ChildFrame* f : frames) base.push_back(f->baseTitle());
    const std::vector<std::string> titles = unique_titles(base);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QString t = QString::fromStdString(titles[i]);
        if (frames[i]->windowTitle() != t) frames[i]->setWindowTitle(t);
    }
    QString title = appTitle_;
    if (ChildFrame* active = activeChildFrame())
        title += QStringLiteral(" - [") + active->windowTitle() + QStringLiteral("]");
    // Set only when it changes: the area itself writes the title of a
    // maximised window into the main title, and setting ours again each
    // time would answer every change of the area's with one of ours.
    if (appTitle_.isEmpty() || title == shownTitle_) return;
    shownTitle_ = title;
    setWindowTitle(title);
}

std::vector<WindowMenuEntry> MainFrame::windowMenuEntries() const {
    const std::vector<ChildFrame*> frames = childFrames();
    std::vector<std::string> titles;
    int active = -1;
    for (ChildFrame* f : frames) {
        if (f == activeChildFrame()) active = static_cast<int>(titles.size());
        titles.push_back(f->windowTitle().toStdString());
    }
    return window_menu_entries(titles, active);
}

void MainFrame::fillWindowList() {
    if (windowMenu_ == nullptr) return;
    updateFrameTitles();
    for (QAction* a : windowListActions_) {
        windowMenu_->removeAction(a);
        delete a;
    }
    windowListActions_.clear();
    const std::vector<ChildFrame*> frames = childFrames();
    const std::vector<WindowMenuEntry> entries = windowMenuEntries();
    if (entries.empty()) return;
    windowListActions_.push_back(windowMenu_->addSeparator());
    for (const WindowMenuEntry& e : entries) {
        QAction* a = windowMenu_->addAction(QString::fromStdString(e.text));
        a->setCheckable(e.checked);
        a->setChecked(e.checked);
        if (e.window < 0) {
            QObject::connect(a, &QAction::triggered, this, [this] { chooseMoreWindows(); });
        } else {
            QPointer<ChildFrame> f = frames[static_cast<std::size_t>(e.window)];
            QObject::connect(a, &QAction::triggered, this, [this, f] {
                if (!f.isNull()) showChildFrame(f.data());
            });
        }
        windowListActions_.push_back(a);
    }
}

void MainFrame::chooseMoreWindows() {
    const std::vector<ChildFrame*> frames = childFrames();
    QStringList titles;
    int active = 0;
    for (ChildFrame* f : frames) {
        if (f == activeChildFrame()) active = static_cast<int>(titles.size());
        titles << f->windowTitle();
    }
    bool ok = false;
    const QString pick = QInputDialog::getItem(this, QStringLiteral("Select Window"), QStringLiteral("Select &window:"),
                                               titles, active, false, &ok);
    const auto i = titles.indexOf(pick);
    if (!ok || i < 0) return;
    showChildFrame(frames[static_cast<std::size_t>(i)]);
}

void MainFrame::showChildFrame(ChildFrame* frame) {
    if (maximizedBesides(frame))
        takeMaximizedPlace(frame);
    else if (frame->isMinimized())
        setFrameState(frame, Qt::WindowNoState);
    mdi_->setActiveSubWindow(frame);
    // The area tells nothing while the main window is not active.
    if (activeChildFrame() != frame) activateChild(frame);
}

std::vector<ChildFrame*> MainFrame::arrangeableFrames() const {
    std::vector<ChildFrame*> out;
    for (ChildFrame* f : childFrames())
        if (f->isVisible() && !f->isMinimized()) out.push_back(f);
    return out;
}

QRect MainFrame::arrangeArea() {
    // The minimised windows go to the bottom row first; the others share
    // the area above them.
    arrangeIcons();
    QRect area = mdi_->viewport()->rect();
    int top = area.bottom() + 1;
    for (ChildFrame* f : childFrames())
        if (f->isMinimized()) top = std::min(top, f->geometry().top());
    area.setBottom(top - 1);
    return area;
}

void MainFrame::cascadeWindows() {
    std::vector<ChildFrame*> frames = arrangeableFrames();
    // The active window ends in front.
    ChildFrame* active = activeChildFrame();
    if (auto it = std::find(frames.begin(), frames.end(), active); it != frames.end()) {
        frames.erase(it);
        frames.push_back(active);
    }
    const QRect area = arrangeArea();
    int step = 0;
    if (!frames.empty())
        step = frames.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frames.front());
    const std::vector<QRect> places = cascade_layout(static_cast<int>(frames.size()), area, std::max(step, 18));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        setFrameState(frames[i], Qt::WindowNoState);
        frames[i]->setGeometry(places[i]);
        frames[i]->raise();
    }
    if (active != nullptr) mdi_->setActiveSubWindow(active);
}

void MainFrame::tileWindows() {
    const std::vector<ChildFrame*> frames = arrangeableFrames();
    ChildFrame* active = activeChildFrame();
    const std::vector<QRect> places = tile_layout(static_cast<int>(frames.size()), arrangeArea());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        setFrameState(frames[i], Qt::WindowNoState);
        frames[i]->setGeometry(places[i]);
    }
    if (active != nullptr) mdi_->setActiveSubWindow(active);
}

void MainFrame::arrangeIcons() {
    std::vector<ChildFrame*> icons;
    QSize size;
    for (ChildFrame* f : childFrames())
        if (f->isMinimized()) {
            icons.push_back(f);
            size = size.expandedTo(f->size());
        }
    const std::vector<QPoint> places = icon_positions(static_cast<int>(icons.size()), mdi_->viewport()->rect(), size);
    for (std::size_t i = 0; i < icons.size(); ++i) icons[i]->move(places[i]);
}

void MainFrame::activateNextWindow() { mdi_->activateNextSubWindow(); }

void MainFrame::activatePreviousWindow() { mdi_->activatePreviousSubWindow(); }

void MainFrame::closeActiveWindow() {
    if (ChildFrame* f = activeChildFrame()) f->close();
}

QAction* MainFrame::commandAction(int id, const QString& text) {
    auto* a = new QAction(text, this);
    a->setData(id);
    QObject::connect(a, &QAction::triggered, this, [this, id] {
        if (app_.queryCommand(id).enabled) app_.routeCommand(id);
    });
    return a;
}

void MainFrame::buildMenu(QMenu* into, const std::vector<MenuItem>& items) {
    // into null: the popups of the menu bar.
    for (const MenuItem& it : items) {
        if (it.isSeparator()) {
            if (into != nullptr) into->addSeparator();
        } else if (into == nullptr && !it.isPopup() && it.id != 0) {
            // A command of its own on the menu bar ("&Options" of a plot).
            QAction* a = commandAction(it.id, QString::fromStdString(it.text));
            menuBar()->addAction(a);
            menuActions_.push_back(a);
        } else if (it.isPopup() || into == nullptr) {
            QMenu* sub = into != nullptr ? into->addMenu(QString::fromStdString(it.text))
                                         : menuBar()->addMenu(QString::fromStdString(it.text));
            QObject::connect(sub, &QMenu::aboutToShow, this, [this] { updateMenuUI(); });
            if (into == nullptr && it.text == "&File" && menuId_ != frameId_ &&
                std::none_of(it.items.begin(), it.items.end(),
                             [](const MenuItem& m) { return m.id == ids::kFileClose; }))
                buildMenu(sub, {{"&Close\tCtrl+F4", ids::kFileClose, {}}});
            buildMenu(sub, it.items);
            if (holds_window_commands(it.items)) {
                windowMenu_ = sub;
                QObject::connect(sub, &QMenu::aboutToShow, this, [this] { fillWindowList(); });
            }
        } else {
            QAction* a = commandAction(it.id, QString::fromStdString(it.text));
            into->addAction(a);
            menuActions_.push_back(a);
        }
    }
}

bool MainFrame::setMenuResource(int id) {
    if (id == menuId_) return true;
    auto it = app_.resources().menus.find(id);
    if (it == app_.resources().menus.end()) return false;
    menuId_ = id;
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QAction* a : menuActions_) a->deleteLater();
    menuActions_.clear();
    windowMenu_ = nullptr;
    windowListActions_.clear();
    buildMenu(nullptr, it->second);
    return true;
}

QAction* MainFrame::action(int commandId) const {
    for (QAction* a : menuActions_)
        if (a->data().toInt() == commandId) return a;
    return nullptr;
}

void MainFrame::applyAccelerators() {
    auto it = app_.resources().accelerators.find(frameId_);
    if (it == app_.resources().accelerators.end()) return;
    std::map<int, QList<QKeySequence>> keys;
    for (const Accelerator& a : it->second)
        keys[a.id].append(QKeySequence::fromString(QString::fromStdString(a.keys), QKeySequence::PortableText));
    for (auto& [id, seqs] : keys) {
        QAction* a = commandAction(id, QString());
        a->setShortcuts(seqs);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        accelActions_.push_back(a);
    }
}

bool MainFrame::loadToolBar(int id) {
    auto it = app_.resources().toolbars.find(id);
    if (it == app_.resources().toolbars.end() || toolbar_ == nullptr) return false;
    toolbar_->clear();
    for (QAction* a : toolActions_) a->deleteLater();
    toolActions_.clear();
    for (const ToolButton& b : it->second) {
        if (b.id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = commandAction(b.id, QString::fromStdString(b.tip));
        a->setIcon(tool_icon(b.id));
        a->setToolTip(QString::fromStdString(b.tip));
        toolbar_->addAction(a);
        toolActions_.push_back(a);
    }
    toolbarId_ = id;
    return true;
}

bool MainFrame::setIndicators(const std::vector<int>& ids) {
    if (!showIndicators(ids)) return false;
    commandPanes_ = ids;
    return true;
}

bool MainFrame::showIndicators(const std::vector<int>& ids) {
    if (ids == panes_.ids() && paneLabels_.size() == ids.size()) return true;
    if (!panes_.setIndicators(ids)) return false;
    rebuildPaneWidgets();
    return true;
}

void MainFrame::resetStatusPanes() {
    if (!library_busy()) commandPanes_.clear();
    ChildFrame* active = activeChildFrame();
    if (active != nullptr && !active->paneIds().empty() && showIndicators(active->paneIds())) return;
    showIndicators({ids::kSeparator});
}

void MainFrame::rebuildPaneWidgets() {
    QStatusBar* bar = statusBar();
    for (auto& [id, label] : paneLabels_) {
        bar->removeWidget(label);
        delete label;
    }
    paneLabels_.clear();
    for (int id : panes_.ids()) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("pane%1").arg(id));
        if (id == ids::kSeparator) {
            bar->addWidget(label, 1);
        } else {
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            fitPane(*label, id);
            bar->addPermanentWidget(label);
        }
        paneLabels_.emplace_back(id, label);
    }
    updateMessagePane();
}

QString MainFrame::paneText(int id) const {
    for (const auto& [pid, label] : paneLabels_)
        if (pid == id) return label->text();
    return {};
}

void MainFrame::setMessageText(const std::string& text) {
    messageText_ = text;
    updateMessagePane();
}

void MainFrame::updateMessagePane() {
    const ChildFrame* active = activeChildFrame();
    const QString text = fromCp1252(active != nullptr ? active->messageText() : messageText_);
    for (const auto& [pid, label] : paneLabels_)
        if (pid == ids::kSeparator && label->text() != text) label->setText(text);
}

void MainFrame::updateCommandUI() {
    // A document may have been renamed (Save As) or a window closed.
    updateFrameTitles();
    updateMessagePane();
    for (QAction* a : toolActions_) {
        const CommandUI ui = app_.queryCommand(a->data().toInt());
        a->setEnabled(ui.enabled);
    }
    for (auto& [id, label] : paneLabels_) {
        if (id == ids::kSeparator) continue;
        const CommandUI ui = app_.queryCommand(id);
        const std::string text = ui.enabled && ui.text ? *ui.text : std::string();
        panes_.setText(id, text);
        const QString q = QString::fromStdString(text);
        if (label->text() == q) continue;
        label->setText(q);
        fitPane(*label, id);
    }
}

void MainFrame::fitPane(QLabel& label, int id) const {
    // As wide as its string, and wider for a text that needs more (a count
    // of tens of millions of lines): the whole text shows, never its start.
    const int own = label.fontMetrics().horizontalAdvance(QString(panes_.widthChars(id), QLatin1Char(' '))) + 6;
    // (A label's size hint is at least its minimum width: the width of a
    // longer text shown before.)
    const int before = label.minimumWidth();
    label.setMinimumWidth(0);
    const int width = label.text().isEmpty() ? own : std::max(own, label.sizeHint().width());
    label.setMinimumWidth(before);
    if (label.width() != width || before != width) label.setFixedWidth(width);
}

void MainFrame::updateMenuUI() {
    for (QAction* a : menuActions_) {
        const CommandUI ui = app_.queryCommand(a->data().toInt());
        a->setEnabled(ui.enabled);
        a->setCheckable(ui.checked);
        a->setChecked(ui.checked);
    }
}

bool MainFrame::closeAllDocuments() {
    for (ChildFrame* f : childFrames())
        if (!f->close()) return false;
    return true;
}

bool MainFrame::onClose() { return closeAllDocuments(); }

void MainFrame::childFrameGoing(ChildFrame* frame) {
    if (frame == closingChild_) closingChild_ = nullptr;
    if (frame == nullptr || frame != activeChild_) return;
    if (frame->view() != nullptr) frame->view()->onActivateView(false);
    activeChild_ = nullptr;
}

void MainFrame::childFrameClosing(ChildFrame* frame) { closingChild_ = frame; }

void MainFrame::childFrameClosed(ChildFrame* frame, bool closed) {
    closingChild_ = nullptr;
    if (frame != activeChild_) return;
    // The window used last before this one (this one itself when it stays).
    ChildFrame* next = nullptr;
    for (auto it = history_.rbegin(); it != history_.rend() && next == nullptr; ++it)
        if (!it->isNull() && (*it)->mdiArea() == mdi_ && (!closed || *it != frame) && !(*it)->closing()) next = *it;
    // It takes the place of a maximised window that closed.
    if (next != nullptr && next != frame && frame->isMaximized() && !next->isMaximized()) takeMaximizedPlace(next);
    if (next != nullptr) mdi_->setActiveSubWindow(next);
    activateChild(next);
}

void MainFrame::onActivateChild(ChildFrame* frame) {
    // Nothing changed (the main window took the focus back, the area
    // activated its window again): nothing to set.
    if (frame == activeChild_) return;
    if (activeChild_ && activeChild_->view() != nullptr) activeChild_->view()->onActivateView(false);
    activeChild_ = frame;
    if (frame != nullptr && frame->view() != nullptr) frame->view()->onActivateView(true);
    int menu = frameId_;
    if (frame != nullptr && frame->document() != nullptr && frame->document()->docTemplate() != nullptr) {
        const int t = frame->document()->docTemplate()->resourceId();
        if (app_.resources().menus.count(t) != 0) menu = t;
    }
    setMenuResource(menu);
    // The status panes of the window that became active; the single
    // "Ready" pane of the main window once none is.
    if (frame != nullptr && !frame->paneIds().empty())
        showIndicators(frame->paneIds());
    else if (frame == nullptr)
        showIndicators({ids::kSeparator});
    // Its own first pane: what its run or view set for it, not what another
    // window set last.
    updateMessagePane();
    updateFrameTitles();
}

void MainFrame::onCloseWhileBusy() {
    if (message("A calculation is in progress.\nStop it before closing the program?", Buttons::YesNo, Icon::Question) ==
        Answer::Yes)
        progress().requestCancel();
}

void MainFrame::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    if (library_busy()) {
        event->ignore();
        onCloseWhileBusy();
        return;
    }
    if (!onClose()) {
        event->ignore();
        return;
    }
    destroyed_ = true;
    onDestroyWindow();
    event->accept();
}

}  // namespace fw
