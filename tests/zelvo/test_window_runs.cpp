// Windows of several runs open side by side, offscreen: two O-C runs of two
// files under different models (each with lines left out), a selection of
// each, an identification, a plate search, an observatory selection and an
// ephemeris result, opened one after another. Each window, looked at after
// all the others have run, shows and saves the values of its own run and
// none of another's, and the status bar shows its own text and row.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "framework/cp1252.h"
#include "framework/ids.h"
#include "task_support.h"
#include "zelvo/app/childframes.h"
#include "zelvo/ephemeris/ephresult.h"
#include "zelvo/graphics/trackview.h"
#include "zelvo/observations/idwindows.h"
#include "zelvo/observations/ocwindows.h"
#include "zelvo/shell/app.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvo;
using namespace zeltest;
using fw::Answer;

// Records of length bytes, each text padded with fill.
std::string records(const std::vector<std::string>& texts, std::size_t length, char fill = ' ') {
    std::string out;
    for (std::string t : texts) {
        t.resize(length, fill);
        out += t;
    }
    return out;
}

// An O-C run's head file: six 70-byte records, the first naming the run.
std::string oc_head(const std::string& run) {
    return records({"head of run " + run, run + " 2", run + " 3", run + " 4", run + " 5", run + " 6"}, 70);
}

struct Runs : Started {
    fw::ChildFrame* active() { return app.frame()->activeChildFrame(); }
    void activate(fw::ChildFrame* f) { app.frame()->mdiArea()->setActiveSubWindow(f); }

    // Tasks|O - C on file with lines, the model chosen in its window; then
    // Calculate O-C, the lines whose check answers error 9 left out with
    // "Skip all". The run writes its head and records named after run.
    // The input window and the result window.
    std::pair<fw::ChildFrame*, fw::ChildFrame*> ocRun(const std::string& run, const std::string& file, int model,
                                                      const std::vector<int>& errors) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < errors.size(); ++i) lines.push_back(obs_line(run + std::to_string(i + 1)));
        writeLines(file, lines);
        if (!fs::exists(path("OC1.cfg"))) boxes.answers.push_back(Answer::Yes);
        files.answers.push_back(path(file));
        app.OnTasksOc();
        fw::ChildFrame* input = active();
        EXPECT_NE(ocView(), nullptr);
        if (ocView() == nullptr) return {input, nullptr};
        OcAccuracySettings acc;
        acc.model = acc.runModel = model;
        acc.perturbers.fill(1);
        dialogs.accuracyAnswer = acc;
        EXPECT_TRUE(app.routeCommand(cmd::kOcAccuracy));
        for (int e : errors) pkg.lib.checks.push_back({e, 78, 80});
        boxes.answers.push_back(Answer::Ok);
        boxes.answers.push_back(Answer::SkipAll);
        pkg.lib.onRun = [this, run] {
            zeltest::write_text(path("omc.hat"), oc_head(run));
            zeltest::write_text(path("result.oc4"), records({"residual " + run, "residual " + run}, 70));
        };
        app.OnOcCalculate();
        pkg.lib.onRun = {};
        boxes.answers.clear();
        return {input, active()};
    }

    // Separate of observatory code from the active result window.
    fw::ChildFrame* separate(const std::string& code) {
        SeparationChoice c;
        c.separation = 1;
        c.oneObservatory = 1;
        c.code = code;
        dialogs.sepAnswer = c;
        dialogs.sepObservatory = std::stoi(code);
        pkg.lib.sepCount = 1;
        app.OnOcSeparate();
        return active();
    }

    // A click on row (from 0) of the active window's list.
    void clickRow(int row) {
        QTreeView* list = activeList() != nullptr ? activeList()->list() : nullptr;
        ASSERT_NE(list, nullptr);
        const QModelIndex i = list->model()->index(row, 0);
        list->scrollTo(i);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(i).center());
    }

    // The status bar at idle time: the first pane, then Cur and Num.
    std::string panes() {
        app.runIdle();
        using namespace fw::ids;
        const fw::MainFrame& mf = *app.frame();
        return (mf.paneText(kSeparator) + " | " + mf.paneText(kIndicatorRec) + " " + mf.paneText(kIndicatorCaps))
            .toStdString();
    }
};

TEST(WindowRuns, EachWindowShowsAndSavesItsOwnRunAfterTheOthersRan) {
    Runs s;
    // Run A of a.oc, nodes, one line left out; its selection.
    const auto [inputA, resultA] = s.ocRun("A", "a.oc", 1, {0, 9, 0});
    ASSERT_NE(resultA, nullptr);
    ASSERT_NE(resultA, inputA);
    fw::ChildFrame* selectionA = s.separate("095");
    ASSERT_NE(selectionA, resultA);

    // Run B of b.oc, integration, two lines left out; its selection.
    const auto [inputB, resultB] = s.ocRun("B", "b.oc", 2, {0, 9, 9, 0});
    ASSERT_NE(resultB, nullptr);
    ASSERT_NE(resultB, resultA);
    fw::ChildFrame* selectionB = s.separate("568");
    ASSERT_NE(selectionB, resultB);

    // An identification with its own head.
    s.openIdent({obs_line("I1"), obs_line("I2")});
    s.pkg.lib.onRun = [&] {
        zeltest::write_text(s.path("ide.hat"), records({"identification head"}, 80) + std::string(2, '\0'));
        zeltest::write_text(s.path("result.id4"), records({"     3 Juno        ident"}, 80) + std::string(2, '\0'));
    };
    s.app.OnIdentificationIdentify();
    fw::ChildFrame* ident = s.active();
    ASSERT_NE(dynamic_cast<CIndentResultView*>(ident->view()), nullptr);

    // A plate search's object list.
    s.writeLines("p.plt", {obs_line("plate1", "   ")});
    s.files.answers.push_back(s.path("p.plt"));
    s.app.OnTasksPlates();
    s.activeList()->selectRow(0);
    s.pkg.lib.checks = {{3, 78, 80}};
    s.boxes.answers = {Answer::Yes};
    s.pkg.lib.onRun = [&] {
        zeltest::write_text(s.path("plt.hat"), std::string("  plate head") + std::string(70, '\0') + "of p.plt");
    };
    s.app.OnPlateObjectList();
    fw::ChildFrame* plates = s.active();
    ASSERT_EQ(plates->document()->docTemplate()->docName(), "PlaLT");

    // An observatory selection.
    zeltest::write_text(s.pkg.dataDir + "observa1.dat", std::string(79, ' '));
    s.app.OnTasksObservatories();
    s.pkg.lib.seaFound = 1;
    s.dialogs.obsAnswer = ObsChoice{1, "Crimea", ""};
    s.pkg.lib.onSelect = [&] { zeltest::write_text(s.path("result.ob4"), std::string(79, ' ')); };
    s.app.OnObservatoriesSelect();
    fw::ChildFrame* observatories = s.active();
    ASSERT_NE(dynamic_cast<CIndentView*>(observatories->view()), nullptr);

    // An ephemeris result of its set-up.
    WindowRequest eph;
    eph.taskCode = 3;
    eph.formatKey = 12;
    eph.selectionText = " Restrictions:  10<=Dist.";
    eph.taskInfo = " Numbers from 1 to 1";
    zeltest::write_text(s.path("eph.hat"),
                        records({"   Ephemeris of (1) Ceres", "Equator and equinox J2000.0"}, 82, '\0'));
    zeltest::write_text(s.path("result.ep4"), records({"line 1", "line 2"}, 82, '\0'));
    s.pkg.lib.onRun = {};
    ASSERT_NE(OpenEphemerisResult(s.app, s.ctx(), {0, 0, 100}, eph), nullptr);
    fw::ChildFrame* ephemeris = s.active();
    auto* ephView = dynamic_cast<CEphView*>(ephemeris->view());
    ASSERT_NE(ephView, nullptr);

    struct Case {
        const char* what;
        fw::ChildFrame* frame;
        int task;                         // its task code
        std::vector<std::string> header;  // in its header bar
        const char* saveAs;               // Save As into this file (none: not saved)
        std::vector<std::string> saved;   // in what it saves
        std::vector<std::string> never;   // neither shown nor saved: other runs' values
        const char* status;               // the status bar's first pane while it is active
    };
    const std::vector<std::string> runA{"head of run A", "residual A", "Skipped lines: 1", "Nodes", "095"};
    const std::vector<std::string> runB{"head of run B", "residual B", "Skipped lines: 2", "Integration", "568"};
    const Case cases[] = {
        {"input window of a.oc", inputA, kTaskOcInput, {"Accuracy: Nodes"}, nullptr, {}, {"Integration"}, "Ready"},
        {"input window of b.oc", inputB, kTaskOcInput, {"Accuracy: Integration"}, nullptr, {}, {"Nodes"}, "Ready"},
        {"result of run A",
         resultA,
         kTaskOcResult + 1,
         {"Accuracy: Nodes", "Skipped lines: 1"},
         "a.ocr",
         {"head of run A", "residual A", "Skipped lines: 1"},
         runB,
         "Skipped lines: 1"},
        {"selection of run A",
         selectionA,
         kTaskOcResult + 1,
         {"head of run A", "Observatory number 095"},
         "a-sel.ocr",
         {"head of run A", "Skipped lines: 1", "Observatory number 095"},
         runB,
         "Ready"},
        {"result of run B",
         resultB,
         kTaskOcResult + 1,
         {"Accuracy: Integration", "Skipped lines: 2"},
         "b.ocr",
         {"head of run B", "residual B", "Skipped lines: 2"},
         runA,
         "Skipped lines: 2"},
        {"selection of run B",
         selectionB,
         kTaskOcResult + 1,
         {"head of run B", "Observatory number 568"},
         "b-sel.ocr",
         {"head of run B", "Skipped lines: 2", "Observatory number 568"},
         runA,
         "Ready"},
        {"identification",
         ident,
         kTaskIdResult,
         {},
         "i.idr",
         {"identification head", "3 Juno"},
         {"Skipped", "head of run", "residual"},
         "Ready"},
        {"plate object list",
         plates,
         kTaskPlateList,
         {"  plate head", "of p.plt"},
         nullptr,
         {},
         {"head of run"},
         "Ready"},
        {"observatory selection",
         observatories,
         kTaskObservatories,
         {},
         "sel.obs",
         {"Selection by fragment 'Crimea'"},
         {"Restrictions", "head of run"},
         "Ready"},
        {"ephemeris", ephemeris, 3, {"Ephemeris of (1) Ceres"}, nullptr, {}, {"head of run", "Skipped"}, "Ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.activate(c.frame);
        ASSERT_EQ(s.active(), c.frame);
        ASSERT_NE(s.activeFrame(), nullptr);
        EXPECT_EQ(s.activeFrame()->taskCode(), c.task);
        EXPECT_EQ(s.app.frame()->paneText(fw::ids::kSeparator).toStdString(), c.status);
        const std::string bar = s.activeHeader();
        for (const std::string& h : c.header) EXPECT_NE(bar.find(h), std::string::npos) << h << " in " << bar;
        for (const std::string& n : c.never) EXPECT_EQ(bar.find(n), std::string::npos) << n << " in " << bar;
        if (c.saveAs == nullptr) continue;
        s.files.answers.push_back(s.path(c.saveAs));
        ASSERT_TRUE(s.app.routeCommand(fw::ids::kFileSaveAs));
        const std::string saved = read_file(s.pkg.work.path() / c.saveAs);
        for (const std::string& h : c.saved) EXPECT_NE(saved.find(h), std::string::npos) << h << " in " << saved;
        for (const std::string& n : c.never) EXPECT_EQ(saved.find(n), std::string::npos) << n << " in " << saved;
    }

    // The observatory selection's pane names its own selection, and the
    // ephemeris its own task.
    s.activate(observatories);
    s.app.frame()->updateCommandUI();
    EXPECT_EQ(s.app.frame()->paneText(fw::ids::kIndicatorOvr), QStringLiteral("Selection by fragment 'Crimea'"));
    std::string info;
    ephView->showTaskInfo = [&](const std::string& text) { info = text; };
    s.activate(ephemeris);
    ASSERT_TRUE(s.app.routeCommand(cmd::kEphTaskInfo));
    EXPECT_EQ(info, eph.taskInfo);
    EXPECT_EQ(ephView->selectionText(), eph.selectionText);
    EXPECT_EQ(ephView->formatKey(), 12);

    // Each O-C result keeps its run: A's is no longer the one the work
    // files hold, B's is.
    const auto* a = dynamic_cast<COCResView*>(resultA->view());
    const auto* b = dynamic_cast<COCResView*>(resultB->view());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->run().setup.model, 1);
    EXPECT_EQ(b->run().setup.model, 2);
    EXPECT_EQ(a->run().counters.last, 2);
    EXPECT_EQ(b->run().counters.last, 2);
    EXPECT_LT(a->run().serial, b->run().serial);
}

// The status bar shows the values of the window the user works in: the first
// pane what that window's run or drawing said, "Cur" the row chosen in it,
// whatever another window said or chose meanwhile, and also when it becomes
// the active window again after another one closed. A plot has no "Cur".
TEST(WindowRuns, TheStatusBarShowsTheActiveWindowsOwnTextAndRow) {
    Runs s;
    s.openIdent({obs_line("I1"), obs_line("I2"), obs_line("I3"), obs_line("I4"), obs_line("I5")});
    fw::ChildFrame* ident = s.active();
    EXPECT_EQ(s.panes(), "Ready | Cur 1 Num 5");

    // An O-C run of six lines, one left out; row 2 of its two residuals.
    const auto [input, result] = s.ocRun("A", "a.oc", 1, {0, 9, 0, 0, 0, 0});
    ASSERT_NE(result, nullptr);
    s.clickRow(1);
    EXPECT_EQ(s.panes(), "Skipped lines: 1 | Cur 2 Num 2");
    // Row 6 of the input; the identification list still on its first row.
    s.activate(input);
    s.clickRow(5);
    EXPECT_EQ(s.panes(), "Ready | Cur 6 Num 6");
    s.activate(ident);
    EXPECT_EQ(s.panes(), "Ready | Cur 1 Num 5");

    // A track drawn to its end, then the O-C result again; a track still
    // drawing while the user went back to the result.
    s.app.OnTasksTracks();
    fw::ChildFrame* track = s.active();
    auto* trace = dynamic_cast<CTraceView*>(track->view());
    ASSERT_NE(trace, nullptr);
    const auto draw = [&] {
        for (int i = 0; i < 100000 && trace->drawingRunning(); ++i) trace->timer(1);
    };
    trace->StartTraceDrawing();
    draw();
    EXPECT_EQ(s.panes(), "Ready: trace drawing process done |  ");
    s.activate(result);
    EXPECT_EQ(s.panes(), "Skipped lines: 1 | Cur 2 Num 2");
    s.activate(track);
    trace->StartTraceDrawing();
    s.activate(result);
    trace->timer(1);
    EXPECT_EQ(s.panes(), "Skipped lines: 1 | Cur 2 Num 2");
    EXPECT_EQ(track->messageText(), "Wait: trace drawing process...");
    draw();
    EXPECT_EQ(s.panes(), "Skipped lines: 1 | Cur 2 Num 2");
    s.activate(track);
    EXPECT_EQ(s.panes(), "Ready: trace drawing process done |  ");

    // The observatory list opened over the result, its row 12 chosen, then
    // closed: the result shows its own row again.
    s.activate(result);
    zeltest::write_text(s.pkg.dataDir + "observa1.dat", obs_records(12));
    s.app.OnTasksObservatories();
    QPointer<fw::ChildFrame> observatories = s.active();
    ASSERT_NE(dynamic_cast<CIndentView*>(observatories->view()), nullptr);
    s.clickRow(11);
    EXPECT_EQ(s.panes(), "Ready | Cur 12 Num 12");
    observatories->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(observatories.isNull());
    ASSERT_EQ(s.active(), result);
    EXPECT_EQ(s.panes(), "Skipped lines: 1 | Cur 2 Num 2");
    s.activate(input);
    EXPECT_EQ(s.panes(), "Ready | Cur 6 Num 6");
}

}  // namespace
