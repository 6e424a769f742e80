// The O-C task from end to end on the small data package, through the real
// computing library: observation lines of the catalogued objects 3, 7 and 10
// seen from Greenwich, made from an independent ephemeris
// (tests/data/make_oc_lines.py), opened with Tasks|O - C, computed by
// Calculate O-C once straight through and once stopped at its first progress
// report and continued in its result window; both windows hold the same
// residuals, and a separation of them opens over the run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "framework/childframe.h"
#include "framework/ids.h"
#include "framework/progress.h"
#include "task_support.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/observations/ocwindows.h"
#include "zelvo/shell/app.h"
#include "zelvomat/small_package.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvo;
using namespace zeltest;

std::vector<std::string> fixture_lines() {
    std::ifstream in(std::string(ZELVO_SOURCE_DIR) + "/tests/data/oc_lines_greenwich.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

COCResView* active_result(TaskApp& app) {
    fw::ChildFrame* f = app.frame()->activeChildFrame();
    return f != nullptr ? dynamic_cast<COCResView*>(f->view()) : nullptr;
}

std::vector<std::string> lines_of(COCResView* v) { return dynamic_cast<fw::LineDocument*>(v->document())->lines; }

// Separate of all the residuals of Greenwich (code 000) from the active
// result window; the window that opens with them.
COCResView* separate_greenwich(SmallPackageStarted& s) {
    SeparationChoice c;
    c.separation = 1;
    c.oneObservatory = 1;
    c.code = "000";
    s.dialogs.sepAnswer = c;
    s.dialogs.sepObservatory = 0;
    s.app.OnOcSeparate();
    return active_result(s.app);
}

TEST(OcEndToEnd, StoppedAndContinuedEqualsOneRunAndSeparates) {
    SmallPackageStarted s;
    // The test program depends on the package tools: a package that cannot be
    // built is a failure, not a skip.
    ASSERT_FALSE(s.pkg.empty()) << "the small data package cannot be built (see package-small/build.log)";
    ASSERT_TRUE(s.started);
    const std::vector<std::string> lines = fixture_lines();
    ASSERT_EQ(lines.size(), 36u);
    {
        std::ofstream out(s.work.path() / "greenwich.oc", std::ios::binary);
        for (const std::string& l : lines) out << l << "\r\n";
    }
    s.boxes.answers.push_back(fw::Answer::Yes);  // create OC1.cfg
    s.files.answers.push_back(s.work.dir_slash() + "greenwich.oc");
    s.app.OnTasksOc();
    fw::ChildFrame* input = s.app.frame()->activeChildFrame();
    ASSERT_NE(input, nullptr);
    // Calculation accuracy: integration with every perturbing body.
    OcAccuracySettings acc;
    acc.model = acc.runModel = 2;
    acc.perturbers.fill(1);
    s.dialogs.accuracyAnswer = acc;
    ASSERT_TRUE(s.app.routeCommand(cmd::kOcAccuracy));
    ASSERT_NE(dynamic_cast<COCView*>(input->view()), nullptr);
    EXPECT_NE(
        dynamic_cast<COCView*>(input->view())->headerText().find(" Accuracy: Integration M V E+M M J S U N P c p v"),
        std::string::npos);

    // Straight through.
    s.app.OnOcCalculate();
    COCResView* whole = active_result(s.app);
    ASSERT_NE(whole, nullptr) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back().text);
    const std::vector<std::string> expected = lines_of(whole);
    ASSERT_EQ(expected.size(), 36u);
    EXPECT_FALSE(whole->interrupted());
    EXPECT_FALSE(s.app.queryCommand(cmd::kOcContinue).enabled);
    // The residuals against the independent ephemeris: a few hundredths of
    // an arc second (the lines give 0.01 s and 0.1"); 0.3" catches a wrong
    // frame, date, light time or observer.
    for (const std::string& r : expected) {
        SCOPED_TRACE(r);
        ASSERT_EQ(r.size(), 70u);
        EXPECT_LT(std::abs(std::stod(r.substr(31, 13))), 0.3);
        EXPECT_LT(std::abs(std::stod(r.substr(44, 13))), 0.3);
        EXPECT_EQ(r[30], ' ');  // full accuracy
        EXPECT_EQ(r.substr(65, 3), "000");
    }

    // Stopped at the first report (after 10 lines), then continued.
    s.app.frame()->mdiArea()->setActiveSubWindow(input);
    int pumps = 0;
    fw::set_pump_hook([&] {
        if (++pumps == 1) s.app.progressDialog()->onCancel();
    });
    s.app.OnOcCalculate();
    fw::set_pump_hook({});
    COCResView* part = active_result(s.app);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part, whole);
    EXPECT_EQ(lines_of(part).size(), 10u);
    EXPECT_TRUE(part->interrupted());
    EXPECT_TRUE(s.app.queryCommand(cmd::kOcContinue).enabled);
    // Each window has its own level of the row counts.
    EXPECT_NE(part->rowCountLevel(), whole->rowCountLevel());
    s.app.frame()->updateCommandUI();
    EXPECT_EQ(s.app.frame()->paneText(fw::ids::kIndicatorCaps), QStringLiteral("Num 10"));
    const int libraryRuns = s.app.context().LibraryTaskSerial;
    ASSERT_TRUE(s.app.routeCommand(cmd::kOcContinue));
    EXPECT_EQ(lines_of(part), expected);
    // The continuation changed the library's state: a stopped ephemeris can
    // no longer be continued from it.
    EXPECT_GT(s.app.context().LibraryTaskSerial, libraryRuns);
    EXPECT_FALSE(part->interrupted());
    s.app.frame()->updateCommandUI();
    EXPECT_EQ(s.app.frame()->paneText(fw::ids::kIndicatorCaps), QStringLiteral("Num 36"));
    // The first window's run is no longer the library's: it cannot continue,
    // and Separate from it puts its own records back first.
    EXPECT_FALSE(whole->continueAllowed(false));

    // Separate the residuals of Greenwich: all of them, in a window of its
    // own over the run's.
    COCResView* sel = separate_greenwich(s);
    ASSERT_NE(sel, nullptr);
    EXPECT_FALSE(sel->fromRun());
    EXPECT_EQ(lines_of(sel), expected);
    EXPECT_EQ(sel->title(), "  Observatory number 000");
    // The separation did not write over the run's s.work file.
    std::ifstream oc4(s.work.path() / "result.oc4", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(oc4)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size(), 36u * 70u);
    EXPECT_FALSE(s.app.queryCommand(cmd::kOcContinue).enabled);
    // Separate selects from a run: not offered in the selection's window,
    // offered in the run's while the selection window stays open.
    EXPECT_FALSE(s.app.queryCommand(cmd::kOcSeparate).enabled);
    for (fw::ChildFrame* f : s.app.frame()->childFrames())
        if (f->view() == part) s.app.frame()->mdiArea()->setActiveSubWindow(f);
    ASSERT_EQ(active_result(s.app), part);
    EXPECT_TRUE(s.app.queryCommand(cmd::kOcSeparate).enabled);
    s.app.frame()->closeAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.app.context().RowCountDepth, 0);
}

// Two O-C windows over the same observations, run one after the other with
// different motion models: the first window's Save As, and a selection made
// from it after the second run, carry the head of its own run, not the one
// the second run left in the working directory; the second window's carry
// its own. The heads as the issue reported them for the models (Nodes, and
// an integration without Pluto and Vesta but with the Sun's relativistic
// term).
TEST(OcEndToEnd, EachWindowSavesAndSelectsUnderTheHeadOfItsOwnRun) {
    SmallPackageStarted s;
    ASSERT_FALSE(s.pkg.empty()) << "the small data package cannot be built (see package-small/build.log)";
    ASSERT_TRUE(s.started);
    const std::vector<std::string> lines = fixture_lines();
    // The first ten observations in two s.files, one window each.
    for (const char* name : {"a.oc", "b.oc"}) {
        std::ofstream out(s.work.path() / name, std::ios::binary);
        for (std::size_t i = 0; i < 10; ++i) out << lines[i] << "\r\n";
    }
    const auto activate = [&](fw::View* v) {
        for (fw::ChildFrame* f : s.app.frame()->childFrames())
            if (f->view() == v) s.app.frame()->mdiArea()->setActiveSubWindow(f);
        ASSERT_EQ(s.app.frame()->activeChildFrame()->view(), v);
    };
    struct Window {
        const char* file;
        int model;
        const char* head;  // record 1 of its run's head
        COCResView* result = nullptr;
    };
    Window windows[] = {
        {"a.oc", 1, "Accuracy: Nodes"},
        {"b.oc", 2, "MV(E+M)MJSUN0cp0+rS"},
    };
    for (Window& w : windows) {
        if (!fs::exists(s.work.path() / "OC1.cfg")) s.boxes.answers.push_back(fw::Answer::Yes);  // create it
        s.files.answers.push_back(s.work.dir_slash() + w.file);
        s.app.OnTasksOc();
        OcAccuracySettings acc;
        acc.model = acc.runModel = w.model;
        acc.perturbers = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0};
        acc.relSun = 1;
        s.dialogs.accuracyAnswer = acc;
        ASSERT_TRUE(s.app.routeCommand(cmd::kOcAccuracy));
        s.app.OnOcCalculate();
        w.result = active_result(s.app);
        ASSERT_NE(w.result, nullptr) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back().text);
        ASSERT_EQ(lines_of(w.result).size(), 10u);
    }
    // Line 2 of an export is record 1 of its head.
    const auto savedHead = [&](const std::string& name) {
        s.files.answers.push_back(s.work.dir_slash() + name);
        EXPECT_TRUE(s.app.routeCommand(fw::ids::kFileSaveAs));
        std::ifstream in(s.work.path() / name, std::ios::binary);
        std::string title, head;
        std::getline(in, title);
        std::getline(in, head);
        return head;
    };
    for (Window& w : windows) {
        SCOPED_TRACE(w.file);
        activate(w.result);
        const std::string run = savedHead(std::string(w.file) + "r");
        EXPECT_NE(run.find(w.head), std::string::npos) << run;
        // A selection of all its residuals: the same head, over its records.
        COCResView* sel = separate_greenwich(s);
        ASSERT_NE(sel, nullptr);
        ASSERT_FALSE(sel->fromRun());
        EXPECT_EQ(lines_of(sel), lines_of(w.result));
        const std::string selected = savedHead(std::string(w.file) + "s");
        EXPECT_EQ(selected, run);
        const std::string bar = fw::toCp1252(s.app.frame()->activeChildFrame()->controlText(bars::kHeaderEdit));
        EXPECT_NE(bar.find(w.head), std::string::npos) << bar;
    }
    for (const Window& w : windows) {
        const std::string other = w.model == 1 ? "(E+M)" : "Nodes";
        activate(w.result);
        EXPECT_EQ(savedHead(std::string(w.file) + "r").find(other), std::string::npos);
    }
    s.app.frame()->closeAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A line of the file longer than its 80 columns (10,000 characters) is not
// computed on its first 80: Calculate O-C stops at it with the check's
// format error, and Cancel leaves no result.
TEST(OcEndToEnd, ALineLongerThan80ColumnsIsRefused) {
    std::vector<std::string> lines = fixture_lines();
    ASSERT_GE(lines.size(), 2u);
    lines.resize(2);
    lines[1] += std::string(9920, '7');
    SmallPackageStarted s;
    ASSERT_FALSE(s.pkg.empty()) << "the small data package cannot be built (see package-small/build.log)";
    ASSERT_TRUE(s.started);
    {
        std::ofstream out(s.work.path() / "long.oc", std::ios::binary);
        for (const std::string& l : lines) out << l << "\r\n";
    }
    s.boxes.answers.push_back(fw::Answer::Yes);  // create OC1.cfg
    s.files.answers.push_back(s.work.dir_slash() + "long.oc");
    s.app.OnTasksOc();
    ASSERT_NE(s.app.frame()->activeChildFrame(), nullptr);
    s.boxes.shown.clear();
    s.boxes.answers = {fw::Answer::Ok, fw::Answer::Cancel};
    s.app.OnOcCalculate();
    ASSERT_EQ(s.boxes.shown.size(), 2u);
    EXPECT_EQ(s.boxes.shown[0].text, "Format error in line 2");
    EXPECT_EQ(s.boxes.shown[1].text, "Try to correct or cancel");
    EXPECT_EQ(active_result(s.app), nullptr);
    EXPECT_FALSE(fs::exists(s.work.path() / "result.oc4"));
}

}  // namespace
