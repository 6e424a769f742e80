// The main window: templates, status panes, child frames with their caption
// bars, idle time and the shutdown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QToolBar>
#include <filesystem>

#include "framework/childframe.h"
#include "framework/ids.h"
#include "framework/linelist.h"
#include "framework/messages.h"
#include "io/files.h"
#include "shell_support.h"
#include "zelvo/app/childframes.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/icons.h"
#include "zelvo/app/tables.h"
#include "zelvo/graphics/elplotwindows.h"
#include "zelvo/graphics/elwindows.h"
#include "zelvo/graphics/orbitview.h"
#include "zelvo/graphics/trackview.h"
#include "zelvo/shell/app.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvo;
using fw::ids::kSeparator;

// Converts one ColumnCaptionTable entry from cp1252; the row is the task code for most cases
// below, but 17 or 19 for O-C input, depending on the observation type.
QString cap(int rec, int line) {
    return fw::from_cp1252(ColumnCaptionTable[static_cast<std::size_t>(rec)][static_cast<std::size_t>(line)]);
}

// A started program in a prepared working directory.
struct Started {
    // Members are constructed in declaration order: the package and the scripted message service
    // exist before app, which takes pkg.lib and the work directory.
    zeltest::Package pkg;
    fw::ScriptedMessageService boxes;
    // For as long as this member lives, message boxes go to the scripted boxes.
    fw::ScopedMessageService use{boxes};
    TaskApp app{pkg.lib, pkg.work.dir_slash() + "bin/"};
    // EXPECT rather than ASSERT: a failed start is reported, and the test still runs on.
    Started() { EXPECT_TRUE(app.initInstance()); }
    // Sets the message title to ZELVO-21 when the fixture is destroyed.
    ~Started() { fw::setMessageTitle("ZELVO-21"); }
    // Returns nullptr for an unknown document name or a failed open, otherwise the frame active
    // after the open.
    fw::ChildFrame* open(const char* docName, const std::string& file, const WindowRequest& request = {}) {
        fw::DocTemplate* t = app.findTemplate(docName);
        if (t == nullptr) return nullptr;
        // Two lines of the window's kind (an observatory list holds 79-byte
        // records without line ends).
        if (!file.empty())
            zeltest::write_text(file,
                                std::string(docName) == "Observ1" ? std::string(2 * 79, ' ') : "line 1\r\nline 2\r\n");
        // A non-empty name is taken relative to the work directory; an empty one is passed through
        // as it is.
        if (app.openDocumentFile(*t, file.empty() ? file : pkg.work.dir_slash() + file, fw::OpenRequest(request)) ==
            nullptr)
            return nullptr;
        return app.frame()->activeChildFrame();
    }
};

// Checks the 15 templates in registration order: document name, resource id and lookup by name.
TEST(Templates, FifteenInOrderFoundByDocumentName) {
    Started s;
    const auto& t = s.app.templates();
    ASSERT_EQ(t.size(), 15u);
    const char* names[] = {"Observ1", "Eph",   "UltPla", "PlaLi",  "PlaLT",    "Pict",      "Orb",         "Trace",
                           "OC",      "OCRes", "Indent", "IndRes", "Elements", "Histogram", "Distribution"};
    const int ids[] = {129, 147, 146, 145, 110, 148, 151, 158, 167, 165, 168, 164, 104, 112, 115};
    for (std::size_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(t[i]->docName(), names[i]);
        EXPECT_EQ(t[i]->resourceId(), ids[i]);
        // findTemplate must return the same object as the list, not an equal copy.
        EXPECT_EQ(s.app.findTemplate(names[i]), t[i].get());
        EXPECT_TRUE(t[i]->docString().windowTitle.empty());
    }
    // By index: 8 is OC, 2 UltPla, 1 Eph, 11 IndRes and 3 PlaLi.
    EXPECT_EQ(t[8]->docString().fileTypeName, "O-C Document");
    EXPECT_EQ(t[2]->docString().fileTypeName, "Plate Document");
    EXPECT_EQ(t[1]->docString().fileTypeName, "Eph Document");
    EXPECT_EQ(t[11]->docString().filterName, "Identification result files(*.id*)");
    EXPECT_TRUE(t[3]->docString().filterName.empty());
}

TEST(MainWindow, MenuTitleAndStatusPanes) {
    Started s;
    MainFrame& mf = *s.app.frame();
    EXPECT_EQ(mf.windowTitle(), QStringLiteral("ZELVO-21"));
    // At start the status bar holds only the separator pane.
    EXPECT_EQ(mf.statusPanes().ids(), std::vector<int>{kSeparator});
    EXPECT_TRUE(mf.toolBar()->isHidden());
    for (int id : {cmd::kTasksElements, cmd::kTasksEphemerides, cmd::kTasksOc, cmd::kTasksIdentifications,
                   cmd::kTasksPlates, cmd::kTasksTracks, cmd::kTasksOrbits, cmd::kTasksObservatories, cmd::kHelpHelp,
                   cmd::kHelpUserGuide, fw::ids::kAppAbout}) {
        SCOPED_TRACE(id);
        ASSERT_NE(mf.action(id), nullptr);
        // Every task, help and about command is enabled right after the start.
        EXPECT_TRUE(s.app.queryCommand(id).enabled);
    }
    // The three pane sets of the task commands, and their widths.
    const std::vector<int> setA{kSeparator, 59142, 59138}, setB{kSeparator, 59141, 59142, 59138},
        setC{kSeparator, 59139, 59137, 59142, 59138};
    for (const auto* set : {&setA, &setB, &setC}) {
        // Each set replaces the panes, and the ids read back in the order given.
        ASSERT_TRUE(mf.setIndicators(*set));
        EXPECT_EQ(mf.statusPanes().ids(), *set);
    }
    EXPECT_EQ(mf.statusPanes().widthChars(59137), 35);
    EXPECT_EQ(mf.statusPanes().widthChars(59139), 35);
    EXPECT_EQ(mf.statusPanes().widthChars(59138), 22);
    EXPECT_EQ(mf.statusPanes().widthChars(59142), 22);
    // Widths are answered for ids outside the current set too: 59141 is missing from setC, the
    // last set applied, yet reports 122.
    EXPECT_EQ(mf.statusPanes().widthChars(59141), 122);
    // The Status Bar command puts the single separator back.
    EXPECT_TRUE(s.app.routeCommand(fw::ids::kViewStatusBar));
    EXPECT_EQ(mf.statusPanes().ids(), std::vector<int>{kSeparator});
}

TEST(ChildFrames, CaptionBarsByFrameClassAndTaskCode) {
    struct Case {
        const char* what;
        FrameClass cls;
        int task;
        int obsType;
        std::vector<int> bars;                          // in creation order
        std::vector<std::pair<int, QString>> controls;  // control id, text
    } cases[] = {
        {"plain frame", FrameClass::CChildFrame, 17, 0, {}, {}},
        {"ephemeris, equator", FrameClass::CChildFrm7, 0, 0, {117, 173}, {{1074, cap(0, 0)}}},
        {"ephemeris, horizon", FrameClass::CChildFrm7, 2, 0, {117, 174}, {{1074, cap(2, 0)}}},
        {"ephemeris, positions equator",
         FrameClass::CChildFrm7,
         3,
         0,
         {117, 175},
         {{1076, cap(3, 0)}, {1062, cap(3, 1)}}},
        {"ephemeris, rectangular", FrameClass::CChildFrm7, 6, 0, {117, 176}, {{1076, cap(6, 0)}}},
        {"ephemeris, velocities", FrameClass::CChildFrm7, 8, 0, {117, 177}, {{1076, cap(8, 0)}, {1062, cap(8, 1)}}},
        {"ephemeris, rectangular velocities",
         FrameClass::CChildFrm7,
         9,
         0,
         {117, 178},
         {{1076, cap(9, 0)}, {1062, cap(9, 1)}}},
        {"ephemeris, unknown kind", FrameClass::CChildFrm7, 12, 0, {117}, {}},
        {"O-C results", FrameClass::CChildFrm2, 11, 0, {117, 153}, {{1074, cap(11, 0)}, {1059, cap(11, 1)}}},
        {"plate object list", FrameClass::CChildFrm3, 16, 0, {117, 170}, {{1074, cap(16, 0)}, {1059, cap(16, 1)}}},
        {"identification input", FrameClass::CChildFrm4, 13, 0, {171}, {{1074, cap(13, 0)}, {1059, cap(13, 1)}}},
        {"identification result", FrameClass::CChildFrm5, 14, 0, {152}, {{1074, cap(14, 0)}, {1059, cap(14, 1)}}},
        {"plate list",
         FrameClass::CChildFrm6,
         15,
         0,
         {172},
         {{1076, cap(15, 0)}, {1062, cap(15, 1)}, {1064, cap(15, 2)}}},
        {"O-C input, horizon", FrameClass::CChildOC, 7, 231, {171, 117}, {{1074, cap(19, 0)}, {1059, cap(19, 1)}}},
        {"O-C input, equator", FrameClass::CChildOC, 7, 111, {171, 117}, {{1074, cap(17, 0)}, {1059, cap(17, 1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same two-line header for every case; only frame class, task code and observation
        // type choose the bars.
        const auto bars = captionBars(c.cls, c.task, c.obsType, "head 1\r\nhead 2");
        std::vector<int> ids;
        for (const auto& b : bars) {
            ids.push_back(b.id);
            // Bars are disabled for all frame classes except CChildOC.
            EXPECT_EQ(b.disabled, c.cls != FrameClass::CChildOC);
            // Bar 117 docks at the bottom, all the others at the top.
            EXPECT_EQ(b.dock, b.id == 117 ? fw::Dock::Bottom : fw::Dock::Top);
        }
        EXPECT_EQ(ids, c.bars);
        std::vector<std::pair<int, QString>> got;
        // The controls of bar 117 are skipped, so each Case lists only the controls of its other
        // bars; ephemeris task 12 has only 117 and expects none.
        for (const auto& b : bars)
            if (b.id != 117)
                for (const auto& ctl : b.controls) got.emplace_back(ctl.id, fw::from_cp1252(ctl.text));
        EXPECT_EQ(got, c.controls);
    }
}

// The menu bar of every graphic and element window: its File first, Tasks
// with all the tasks, its own menus, Window (which ends with the list of
// the open windows) and Help.
TEST(MainWindow, EveryChildWindowsMenuCarriesTasksAndWindow) {
    // Switches the frame through the five menu resources and checks titles, task actions and the
    // Window list each time.
    Started s;
    MainFrame& mf = *s.app.frame();
    // A window open, so the Window menu has a list to show.
    ASSERT_NE(s.open("UltPla", "plate.txt"), nullptr);
    struct Case {
        int id;
        const char* name;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {cmd::kOrbitMenu, "orbit", {"&File", "Tasks", "&Orbit", "&View", "&Window", "&Help"}},
        {cmd::kTraceMenu, "track", {"&File", "Tasks", "&Tracks", "&Window", "&Help"}},
        {cmd::kHistogramMenu, "histogram", {"&File", "Tasks", "&Options", "&Window", "&Help"}},
        {cmd::kDistributionMenu, "distribution", {"&File", "Tasks", "&Options", "&Window", "&Help"}},
        {cmd::kElementsMenu, "element list", {"&File", "Tasks", "Elements", "&Window", "&Help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mf.setMenuResource(c.id));
        std::vector<std::string> titles;
        // Titles are compared as stored, with their & markers.
        for (QAction* a : mf.menuBar()->actions()) titles.push_back(a->text().toStdString());
        EXPECT_EQ(titles, c.titles);
        for (int task : {cmd::kTasksElements, cmd::kTasksEphemerides, cmd::kTasksOc, cmd::kTasksIdentifications,
                         cmd::kTasksPlates, cmd::kTasksTracks, cmd::kTasksOrbits, cmd::kTasksObservatories}) {
            ASSERT_NE(mf.action(task), nullptr) << task;
        }
        ASSERT_NE(mf.windowMenu(), nullptr);
        const std::vector<fw::WindowMenuEntry> windows = mf.windowMenuEntries();
        // Exactly one entry: the plate window opened above.
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_NE(windows[0].text.find("plate.txt"), std::string::npos) << windows[0].text;
    }
}

TEST(ChildFrames, WindowsShowTheCaptionsAndHeaderOfTheirRequest) {
    Started s;
    WindowRequest request;
    // Task code 3 picks caption row 3 on controls 1076 and 1062 and bar 175, as in the captionBars
    // case for positions on the equator.
    request.taskCode = 3;
    request.header = "Ephemeris of (1) Ceres\r\nEquator and equinox J2000.0";
    request.formatKey = 12;
    // Ephemeris lines are 82-byte records: 80 characters and two zero bytes.
    std::string records;
    for (const char* l : {"line 1", "line 2"}) {
        std::string r = l;
        r.resize(80, ' ');
        records += r + std::string(2, '\0');
    }
    zeltest::write_text(s.pkg.work.dir_slash() + "result.ep4", records);
    ASSERT_NE(s.app.openDocumentFile(*s.app.findTemplate("Eph"), s.pkg.work.dir_slash() + "result.ep4",
                                     fw::OpenRequest(request)),
              nullptr);
    fw::ChildFrame* f = s.app.frame()->activeChildFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->controlText(1076), cap(3, 0));
    EXPECT_EQ(f->controlText(1062), cap(3, 1));
    // The header's \r\n shows as a plain \n in control 1311.
    EXPECT_EQ(f->controlText(1311), QStringLiteral("Ephemeris of (1) Ceres\nEquator and equinox J2000.0"));
    EXPECT_NE(f->barWidget(175), nullptr);
    // The caption carries the file name without its directory.
    EXPECT_EQ(s.app.frame()->windowTitle(), QStringLiteral("ZELVO-21 - [result.ep4]"));

    // The document's lines are what the list shows.
    auto* list = dynamic_cast<fw::LineListView*>(f->view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model().rowCount(), 2);
    EXPECT_EQ(list->model().lineText(1).trimmed(), QStringLiteral("line 2"));
}

TEST(ChildFrames, EveryWindowCarriesTheProgramsOwnIcons) {
    Started s;
    // Icons are compared as 32 by 32 images.
    const auto image = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage(); };
    const QImage program = image(program_icon()), document = image(documentIcon());
    ASSERT_FALSE(program.isNull());
    ASSERT_FALSE(document.isNull());
    // The two icons must differ, or the checks below could not tell them apart.
    EXPECT_NE(program, document);
    // The main window, and with it every dialog and message box.
    EXPECT_EQ(image(QApplication::windowIcon()), program);
    EXPECT_EQ(image(s.app.frame()->windowIcon()), program);
    // The task windows, whatever their frame class.
    for (const char* docName : {"UltPla", "Observ1", "OC", "Trace"}) {
        SCOPED_TRACE(docName);
        fw::ChildFrame* f = s.open(docName, std::string(docName) + ".txt");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(image(f->windowIcon()), document);
    }
}

TEST(ChildFrames, ClosingAChangedObservatoryListRebuildsTheRecordList) {
    Started s;
    // Calls made during the start are dropped, so only those of this test are counted.
    s.pkg.lib.calls.clear();
    WindowRequest list;
    list.taskCode = kTaskObservatories;
    // A track window, even if asked with the list's task: no rebuild.
    s.open("Trace", "", list)->close();
    // An observatory list window left unchanged: no rebuild.
    s.open("Observ1", "observa1.dat", list)->close();
    // Closed frames are deleted later; flushing the deferred deletes runs their teardown before
    // the calls are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the track window's own opening and closing of the library's files.
    EXPECT_EQ(s.pkg.lib.calls, (std::vector<std::string>{"Inpo", "Closlae"}));
    s.pkg.lib.calls.clear();
    // A changed list, closed after another window opened: rebuilt once.
    fw::ChildFrame* f = s.open("Observ1", "observa1.dat", list);
    ASSERT_NE(f, nullptr);
    // A list once marked changed still counts after the flag is cleared.
    f->document()->setModified();
    f->document()->setModified(false);  // saved: it was still changed
    // Another window opens in between, so the list is no longer the active window when it closes.
    s.open("Indent", "list.idn");
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Exactly one call, and no opening or closing calls come with it.
    EXPECT_EQ(s.pkg.lib.calls, std::vector<std::string>{"obswri"});
}

TEST(MainWindow, IdleTimePutsTheMainToolbarBack) {
    Started s;
    MainFrame& mf = *s.app.frame();
    // Shown, with 151 as the current id, so the idle step has something to reset.
    mf.toolBar()->show();
    s.app.context().CurrentToolbarId = 151;
    fw::ChildFrame* f = s.open("Orb", "");
    ASSERT_NE(f, nullptr);
    s.app.runIdle();  // a document window is active: nothing changes
    EXPECT_EQ(s.app.context().CurrentToolbarId, 151);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the last child gone, idle time sets the id back to 128, hides the toolbar and loads
    // resource 128.
    s.app.runIdle();
    EXPECT_EQ(s.app.context().CurrentToolbarId, 128);
    EXPECT_TRUE(mf.toolBar()->isHidden());
    EXPECT_EQ(mf.toolBarResource(), 128);
}

TEST(Shutdown, WorkFilesAreDeletedAndTaskSettingsKept) {
    Started s;
    const std::string work = s.pkg.work.dir_slash();
    // Every task work file is written with one byte so that its deletion can be checked.
    for (std::string_view name : zelvomat::files::kTaskWorkFiles) zeltest::write_text(work + std::string(name), "x");
    for (const char* keep : {"eph.cfg", "omc.cfg", "OC1.cfg", "setpar"}) zeltest::write_text(work + keep, "x");
    AppContext& ctx = s.app.context();
    // Context fields set away from their checked values, so the shutdown must clear them.
    ctx.LineClipboard = {"a line"};
    ctx.EphemerisMode = true;
    ctx.ReopenElementsTask = true;
    // An open Eph window, so the close also goes through a child window.
    ASSERT_NE(s.open("Eph", "result.ep4"), nullptr);
    EXPECT_TRUE(s.app.frame()->close());
    // Passes when no child frames remain or none is active.
    EXPECT_TRUE(s.app.frame()->childFrames().empty() || s.app.frame()->activeChildFrame() == nullptr);
    for (std::string_view name : zelvomat::files::kTaskWorkFiles) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(fs::exists(work + std::string(name)));
    }
    for (const char* keep : {"eph.cfg", "omc.cfg", "OC1.cfg", "setpar"}) EXPECT_TRUE(fs::exists(work + keep)) << keep;
    EXPECT_TRUE(ctx.LineClipboard.empty());
    EXPECT_FALSE(ctx.EphemerisMode);
    EXPECT_FALSE(ctx.ReopenElementsTask);
    // The list of work files holds 19 names.
    EXPECT_EQ(std::size(zelvomat::files::kTaskWorkFiles), 19u);
}

}  // namespace
