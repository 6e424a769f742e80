// The identification and observatory windows in the program, offscreen: the
// result window with its own run and tolerances (panes, export, printed
// page, closing), the observatory list and its selection each with its own
// mode whatever other windows do in between, the *.obs export, the rebuild
// of the record list when an edited list closes; and the identification
// from end to end through the real library on the small package.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "framework/childframe.h"
#include "framework/ids.h"
#include "framework/progress.h"
#include "task_support.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/observations/idwindows.h"
#include "zelvo/shell/app.h"
#include "zelvomat/small_package.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvo;
using namespace zeltest;
using fw::Answer;
using namespace fw::ids;

template <class V>
V* active_view(TaskApp& app) {
    fw::ChildFrame* f = app.frame()->activeChildFrame();
    return f != nullptr ? dynamic_cast<V*>(f->view()) : nullptr;
}

void close_view(TaskApp& app, fw::View* v) {
    for (fw::ChildFrame* f : app.frame()->childFrames())
        if (f->view() == v) {
            EXPECT_TRUE(f->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }
    ADD_FAILURE() << "no such window";
}

QString pane(TaskApp& app, int id) {
    app.frame()->updateCommandUI();
    return app.frame()->paneText(id);
}

std::string id_record(const std::string& text) {
    std::string r = text;
    r.resize(80, ' ');
    return r + "  ";
}

std::string head_records(int n, const char* prefix) {
    std::string out;
    for (int i = 1; i <= n; ++i) {
        std::string r = std::string(prefix) + std::to_string(i);
        r.resize(80, ' ');
        out += r + std::string(2, '\0');
    }
    return out;
}

TEST(IdentificationResult, KeepsItsRunTolerancesAndExports) {
    Started s;
    s.openIdent({obs_line("a"), obs_line("b"), obs_line("c")});
    auto* input = active_view<CIndentView>(s.app);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->mode(), IndentMode::Identification);
    // The run writes its head and two result lines.
    const std::string records = id_record("     3 Juno        first") + id_record("     7 Iris        second");
    s.pkg.lib.onRun = [&] {
        zeltest::write_text(s.path("ide.hat"), head_records(7, "head "));
        zeltest::write_text(s.path("result.id4"), records);
    };
    s.dialogs.toleranceAnswer = std::make_pair("  20.0", "  10.5");
    s.app.OnIdentificationIdentify();
    auto* first = active_view<CIndentResultView>(s.app);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rowCount(), 2);
    EXPECT_EQ(pane(s.app, kIndicatorCaps), QStringLiteral("Num 2"));
    EXPECT_EQ(pane(s.app, kIndicatorNum), QStringLiteral("R.A.<20.0"));
    EXPECT_EQ(pane(s.app, kIndicatorExt), QStringLiteral("Decl.<10.5"));
    EXPECT_EQ(s.pkg.lib.tolRA, 20.0);
    EXPECT_EQ(s.pkg.lib.tolDecl, 10.5);
    EXPECT_FALSE(s.app.queryCommand(cmd::kIdContinue).enabled);

    // Export: the title, the head of "ide.hat" as the run wrote it, the
    // lines in full (82 characters); a head written since is another run's.
    std::string expected = "              IDENTIFICATION LIST\r\n";
    for (int i = 1; i <= 7; ++i) {
        std::string h = "head " + std::to_string(i);
        h.resize(80, ' ');
        expected += h + "\r\n";
    }
    expected += records.substr(0, 82) + "\r\n" + records.substr(82) + "\r\n";
    for (const char* later : {"", "later "}) {
        SCOPED_TRACE(later);
        if (*later != '\0') zeltest::write_text(s.path("ide.hat"), head_records(7, later));
        s.files.answers.push_back(s.path("night.idr"));
        ASSERT_TRUE(s.app.routeCommand(kFileSaveAs));
        EXPECT_EQ(read_file(s.pkg.work.path() / "night.idr"), expected);
    }

    // A second run with other tolerances, stopped after its first line,
    // whose head cannot be read: the first window keeps its own tolerances,
    // count and head.
    activate(s.app, input);
    s.dialogs.toleranceAnswer = std::make_pair("5", "0.0");
    s.pkg.lib.onRun = [&] {
        fs::remove(s.pkg.work.path() / "ide.hat");
        zeltest::write_text(s.path("result.id4"), records.substr(0, 82));
    };
    int pumps = 0;
    fw::set_pump_hook([&] {
        if (++pumps == 1) s.app.progressDialog()->onCancel();
    });
    s.app.OnIdentificationIdentify();
    fw::set_pump_hook({});
    auto* second = active_view<CIndentResultView>(s.app);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->interrupted());
    EXPECT_TRUE(s.app.queryCommand(cmd::kIdContinue).enabled);
    EXPECT_EQ(pane(s.app, kIndicatorNum), QStringLiteral("R.A.<5.0"));
    EXPECT_EQ(pane(s.app, kIndicatorExt), QStringLiteral("Decl.<.0"));
    // Without the head: the message and no head.
    s.files.answers.push_back(s.path("bare.idr"));
    ASSERT_TRUE(s.app.routeCommand(kFileSaveAs));
    EXPECT_EQ(s.texts().back(), "Warning: head file not found");
    EXPECT_EQ(read_file(s.pkg.work.path() / "bare.idr"),
              "              IDENTIFICATION LIST\r\n" + records.substr(0, 82) + "\r\n");
    activate(s.app, first);
    EXPECT_EQ(pane(s.app, kIndicatorNum), QStringLiteral("R.A.<20.0"));
    EXPECT_EQ(pane(s.app, kIndicatorCaps), QStringLiteral("Num 2"));
    EXPECT_FALSE(s.app.queryCommand(cmd::kIdContinue).enabled);
    s.files.answers.push_back(s.path("night.idr"));
    ASSERT_TRUE(s.app.routeCommand(kFileSaveAs));
    EXPECT_EQ(read_file(s.pkg.work.path() / "night.idr"), expected);

    // Closing the older window leaves the stopped run alone: the second
    // window still continues it, with its own tolerances.
    close_view(s.app, first);
    EXPECT_TRUE(second->interrupted());
    activate(s.app, second);
    s.pkg.lib.runCounters.clear();
    s.pkg.lib.onRun = [&] { zeltest::write_text(s.path("result.id4"), records); };
    ASSERT_TRUE(s.app.routeCommand(cmd::kIdContinue));
    ASSERT_EQ(s.pkg.lib.runCounters.size(), 1u);
    EXPECT_LT(s.pkg.lib.runCounters[0][0], 0);  // the stopped count goes back to the library
    EXPECT_EQ(s.pkg.lib.tolRA, 5.0);
    EXPECT_EQ(s.pkg.lib.tolDecl, 0.0);
    EXPECT_FALSE(second->interrupted());
    EXPECT_EQ(second->rowCount(), 2);
    EXPECT_EQ(dynamic_cast<fw::LineDocument*>(second->document())->lines[1], records.substr(82));
    close_view(s.app, second);
}

TEST(IdentificationResult, PrintedPageLayout) {
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i) lines.push_back(id_record("line " + std::to_string(i)));
    const ResultHead head{std::vector<std::string>{"h1", "h2", "h3", "h4", "h5", "h6", "h7"}, {}, {}};
    // h = 5700 / (45 + 11) = 101, m = 4000 / 85 = 47.
    const PrintPage p = layoutIdResultPage(2, 4000, 5700, 45, head, lines);
    EXPECT_EQ(p.lineHeight, 101);
    EXPECT_EQ(p.charWidth, 47);
    ASSERT_EQ(p.items.size(), 7u + 5u + 1u);
    EXPECT_EQ(p.items[0], (PrintItem{94, 101, "h1"}));
    EXPECT_EQ(p.items[6], (PrintItem{94, 707, "h7"}));
    // The first line of page 2 (index 45) at trunc(1.1 h) + 7 h; 80
    // characters of its 82.
    EXPECT_EQ(p.items[7], (PrintItem{94, 111 + 707, lines[45].substr(0, 80)}));
    EXPECT_EQ(p.items[11].y, 4 * 101 + 111 + 707);
    EXPECT_EQ(p.items.back(), (PrintItem{2000 - 141, 5700 - 202, "2"}));
    // The lines the run left out are said under the head, and the lines
    // move down by one.
    ResultHead skipped = head;
    skipped.skipped = "Skipped lines: 2";
    const PrintPage under = layoutIdResultPage(2, 4000, 5700, 45, skipped, lines);
    EXPECT_EQ(under.items[7], (PrintItem{94, 808, "Skipped lines: 2"}));
    EXPECT_EQ(under.items[8], (PrintItem{94, 111 + 808, lines[45].substr(0, 80)}));
    // Without the head the lines start at trunc(1.1 h).
    const PrintPage bare = layoutIdResultPage(1, 4000, 5700, 45, ResultHead{}, lines);
    EXPECT_EQ(bare.items[0], (PrintItem{94, 111, lines[0].substr(0, 80)}));
}

// ---- Observatory windows ----------------------------------------------------------------

TEST(ObservatoryWindows, EachKeepsItsModeAndTheEditedListIsRebuiltOnClose) {
    Started s;
    const std::string list = obs_records(4);
    zeltest::write_text(s.pkg.dataDir + "observa1.dat", list);
    s.app.OnTasksObservatories();
    auto* whole = active_view<CIndentView>(s.app);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->mode(), IndentMode::ObservatoryList);
    EXPECT_EQ(pane(s.app, kIndicatorCaps), QStringLiteral("Num 4"));
    EXPECT_TRUE(s.app.queryCommand(32835).enabled);
    EXPECT_TRUE(s.app.queryCommand(cmd::kObservatoriesSelect).enabled);

    // A selection of one record.
    s.pkg.lib.seaFound = 1;
    std::string sel = list.substr(79, 70) + std::string(9, '\0');
    s.pkg.lib.onSelect = [&] { zeltest::write_text(s.path("result.ob4"), sel); };
    s.dialogs.obsAnswer = ObsChoice{0, "", "001"};
    s.app.OnObservatoriesSelect();
    auto* selection = active_view<CIndentView>(s.app);
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection, whole) << (s.texts().empty() ? "" : s.texts().back());
    EXPECT_EQ(selection->mode(), IndentMode::ObservatorySelection);
    EXPECT_FALSE(s.app.queryCommand(32835).enabled);
    EXPECT_FALSE(s.app.queryCommand(cmd::kObservatoriesSelect).enabled);
    EXPECT_EQ(pane(s.app, kIndicatorOvr), QStringLiteral("Selection by number 001"));
    EXPECT_EQ(pane(s.app, kIndicatorCaps), QStringLiteral("Num 1"));

    // Export of the selection: its description, an empty line... the head
    // of obs.hd1 (three records), the record without its line end.
    zeltest::write_text(s.pkg.dataDir + "obs.hd1", head_records(3, "obs head "));
    s.files.answers.push_back(s.path("sel.obs"));
    ASSERT_TRUE(s.app.routeCommand(kFileSaveAs));
    std::string expected = "Selection by number 001\r\n";
    for (int i = 1; i <= 3; ++i) {
        std::string h = "obs head " + std::to_string(i);
        h.resize(80, ' ');
        expected += h + "\r\n";
    }
    expected += list.substr(79, 70) + "\r\n";
    EXPECT_EQ(read_file(s.pkg.work.path() / "sel.obs"), expected);

    // An identification window opened and closed in between changes
    // neither window.
    s.openIdent({obs_line("x")});
    auto* ident = active_view<CIndentView>(s.app);
    ASSERT_NE(ident, nullptr);
    EXPECT_EQ(ident->mode(), IndentMode::Identification);
    EXPECT_EQ(s.activeTask(), 13);
    close_view(s.app, ident);

    // An observatory file opened from the disk while the selection is open
    // is a list of its own, editable: the selection is Select's only.
    fw::DocTemplate* observ = s.app.findTemplate("Observ1");
    ASSERT_NE(observ, nullptr);
    zeltest::write_text(s.path("own.obs"), list);
    ASSERT_NE(s.app.openDocumentFile(*observ, s.path("own.obs")), nullptr);
    auto* own = active_view<CIndentView>(s.app);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, selection);
    EXPECT_EQ(own->mode(), IndentMode::ObservatoryList);
    EXPECT_TRUE(own->doc() != nullptr && own->doc()->savable());
    close_view(s.app, own);

    // While the selection is open, Edit and Select are closed in the
    // whole list as well (a double-click edits nothing either).
    activate(s.app, whole);
    EXPECT_FALSE(s.app.queryCommand(32835).enabled);
    EXPECT_FALSE(s.app.queryCommand(cmd::kObservatoriesSelect).enabled);
    EXPECT_EQ(pane(s.app, kIndicatorCaps), QStringLiteral("Num 4"));
    whole->selectRow(2);
    std::string edited = list.substr(2 * 79, 79);
    edited.replace(30, 6, "Edited");
    s.dialogs.editAnswers = {edited};
    whole->onCommand(32835);
    EXPECT_EQ(whole->doc()->lines[2], list.substr(2 * 79, 79));
    EXPECT_FALSE(whole->doc()->isModified());

    // The selection closes: Select and Edit come back; nothing is rebuilt.
    s.pkg.lib.calls.clear();
    close_view(s.app, selection);
    activate(s.app, whole);
    EXPECT_TRUE(s.app.queryCommand(cmd::kObservatoriesSelect).enabled);
    EXPECT_TRUE(s.app.queryCommand(32835).enabled);
    EXPECT_EQ(std::count(s.pkg.lib.calls.begin(), s.pkg.lib.calls.end(), "obswri"), 0);
    whole->selectRow(2);
    s.dialogs.editAnswers = {edited};
    ASSERT_TRUE(s.app.routeCommand(32835));
    EXPECT_EQ(whole->doc()->lines[2], edited);
    EXPECT_TRUE(whole->doc()->isModified());

    // The edited list closes (saved): stored byte for byte, then rebuilt
    // once.
    s.boxes.answers = {Answer::Yes};
    close_view(s.app, whole);
    std::string stored = list;
    stored.replace(2 * 79, 79, edited);
    EXPECT_EQ(read_file(s.pkg.dataDir + "observa1.dat"), stored);
    EXPECT_EQ(std::count(s.pkg.lib.calls.begin(), s.pkg.lib.calls.end(), "obswri"), 1);

    // An unedited list closes without a rebuild; the export of a whole list
    // starts with an empty line.
    s.app.OnTasksObservatories();
    s.files.answers.push_back(s.path("all.obs"));
    ASSERT_TRUE(s.app.routeCommand(kFileSaveAs));
    EXPECT_EQ(read_file(s.pkg.work.path() / "all.obs").substr(0, 2), "\r\n");
    s.pkg.lib.calls.clear();
    close_view(s.app, active_view<CIndentView>(s.app));
    EXPECT_EQ(std::count(s.pkg.lib.calls.begin(), s.pkg.lib.calls.end(), "obswri"), 0);
}

TEST(IdentificationInput, SaveAsWritesTheCopyAndKeepsItsOwnFile) {
    Started s;
    s.openIdent({obs_line("a"), obs_line("b")});
    auto* v = active_view<CIndentView>(s.app);
    ASSERT_NE(v, nullptr);
    v->doc()->lines.pop_back();
    v->doc()->setModified();
    s.files.answers.push_back(s.path("copy.idn"));
    ASSERT_TRUE(s.app.routeCommand(kFileSaveAs));
    EXPECT_EQ(read_file(s.pkg.work.path() / "copy.idn"), obs_line("a") + "\r\n");
    EXPECT_FALSE(v->doc()->isModified());
    EXPECT_EQ(v->doc()->pathName(), s.path("list.idn"));
}

// ---- From end to end ----------------------------------------------------------------------

std::vector<std::string> fixture_lines() {
    std::ifstream in(std::string(ZELVO_SOURCE_DIR) + "/tests/data/id_lines_greenwich.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(IdentificationEndToEnd, NamesTheObservedObjectsThroughAStopAndContinue) {
    const std::string pkg = zeltest::small_package_dir();
    ASSERT_FALSE(pkg.empty()) << "the small data package cannot be built (see package-small/build.log)";
    const std::vector<std::string> all = fixture_lines();
    ASSERT_EQ(all.size(), 36u);
    zeltest::ScopedWorkDir work;
    zeltest::copy_package_settings(pkg, work.path());
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    fw::ScriptedFileDialogService files;
    fw::ScopedFileDialogService useFiles{files};
    ScriptedDialogs dialogs;
    dialogs.toleranceAnswer = std::make_pair("  30.0", "  30.0");
    ZelvomatLibrary lib;
    TaskApp app(lib, work.dir_slash() + "bin/");
    app.setDialogs(&dialogs);
    ASSERT_TRUE(app.initInstance());
    {
        std::ofstream out(work.path() / "night.idn", std::ios::binary);
        for (const std::string& l : all) out << l << "\r\n";
    }
    files.answers.push_back(work.dir_slash() + "night.idn");
    app.OnTasksIdentifications();
    auto* input = active_view<CIndentView>(app);
    ASSERT_NE(input, nullptr);

    app.OnIdentificationIdentify();
    auto* whole = active_view<CIndentResultView>(app);
    ASSERT_NE(whole, nullptr) << (boxes.shown.empty() ? "" : boxes.shown.back().text);
    const std::vector<std::string> expected = dynamic_cast<fw::LineDocument*>(whole->document())->lines;
    // One line for each observation, naming the object observed (its
    // number stands in the designation) with residuals far inside the 30"
    // tolerances: the identification carries the orbits by two-body motion
    // from the catalogue's epoch, months away, so a few seconds of arc.
    ASSERT_EQ(expected.size(), all.size());
    const char* names[] = {"Juno", "Iris", "Hygiea"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& r = expected[i];
        SCOPED_TRACE(r);
        ASSERT_EQ(r.size(), 82u);
        EXPECT_EQ(r.substr(80), "  ");
        EXPECT_EQ(r.substr(0, 29), all[i].substr(0, 5) + std::string(8, ' ') + all[i].substr(15, 16));
        const int number = std::stoi(all[i].substr(0, 5));
        EXPECT_EQ(std::stoi(r.substr(32, 6)), number);
        EXPECT_NE(r.find(names[i / 12]), std::string::npos);
        EXPECT_LT(std::abs(std::stod(r.substr(57, 7))), 10.0);
        EXPECT_LT(std::abs(std::stod(r.substr(65, 7))), 10.0);
        EXPECT_EQ(r.substr(77, 3), "000");
    }
    EXPECT_FALSE(whole->interrupted());
    app.frame()->updateCommandUI();
    EXPECT_EQ(app.frame()->paneText(kIndicatorNum), QStringLiteral("R.A.<30.0"));
    EXPECT_EQ(app.frame()->paneText(kIndicatorCaps), QStringLiteral("Num 36"));

    // Stopped at its first progress report, then continued.
    activate(app, input);
    int pumps = 0;
    fw::set_pump_hook([&] {
        if (++pumps == 1) app.progressDialog()->onCancel();
    });
    app.OnIdentificationIdentify();
    fw::set_pump_hook({});
    auto* part = active_view<CIndentResultView>(app);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part, whole);
    EXPECT_TRUE(part->interrupted());
    EXPECT_LT(dynamic_cast<fw::LineDocument*>(part->document())->lines.size(), expected.size());
    EXPECT_FALSE(whole->continueAllowed(false));
    ASSERT_TRUE(app.routeCommand(cmd::kIdContinue));
    EXPECT_FALSE(part->interrupted());
    EXPECT_EQ(dynamic_cast<fw::LineDocument*>(part->document())->lines, expected);
}

// Two identifications of different observations with different tolerances,
// each in its own window: the earlier window's Save As and printed page carry
// the head its own run wrote, not the one the later run left in the working
// directory, and the later window carries its own. Record 6 of a head names
// the tolerances of its run with one decimal, R.A. in columns 56-61 and Decl.
// in columns 64-69.
TEST(IdentificationEndToEnd, EachWindowSavesAndPrintsTheHeadOfItsOwnRun) {
    SmallPackageStarted s;
    ASSERT_FALSE(s.pkg.empty()) << "the small data package cannot be built (see package-small/build.log)";
    ASSERT_TRUE(s.started);
    const std::vector<std::string> all = fixture_lines();
    ASSERT_EQ(all.size(), 36u);
    struct Window {
        const char* file;
        std::size_t first;                          // its observations: 12 lines of the fixture from this one
        std::pair<const char*, const char*> typed;  // R.A., Decl. as typed
        const char* ra;                             // record 6, columns 56-61
        const char* decl;                           // record 6, columns 64-69
        CIndentResultView* result = nullptr;
        std::vector<std::string> wrote{};  // the records of "ide.hat" its run left
    };
    Window windows[] = {
        {"juno.idn", 0, {"30", "20.5"}, "  30.0", "  20.5"},
        {"iris.idn", 12, {"12.5", "8"}, "  12.5", "   8.0"},
    };
    for (Window& w : windows) {
        {
            std::ofstream out(s.work.path() / w.file, std::ios::binary);
            for (std::size_t i = w.first; i < w.first + 12; ++i) out << all[i] << "\r\n";
        }
        s.files.answers.push_back(s.work.dir_slash() + w.file);
        s.app.OnTasksIdentifications();
        ASSERT_NE(active_view<CIndentView>(s.app), nullptr);
        s.dialogs.toleranceAnswer = w.typed;
        s.app.OnIdentificationIdentify();
        w.result = active_view<CIndentResultView>(s.app);
        ASSERT_NE(w.result, nullptr) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back().text);
        const std::string hat = read_file(s.work.path() / "ide.hat");
        ASSERT_EQ(hat.size(), 7u * 82u);
        for (std::size_t r = 0; r < 7; ++r) w.wrote.push_back(hat.substr(r * 82, 80));
        EXPECT_EQ(w.wrote[5].substr(55, 6), w.ra);
        EXPECT_EQ(w.wrote[5].substr(63, 6), w.decl);
    }
    ASSERT_NE(windows[0].wrote, windows[1].wrote);
    for (const Window& w : windows) {
        SCOPED_TRACE(w.file);
        activate(s.app, w.result);
        ASSERT_EQ(active_view<CIndentResultView>(s.app), w.result);
        // Save As: the title, then the head.
        const std::string name = std::string(w.file) + "r";
        s.files.answers.push_back(s.work.dir_slash() + name);
        ASSERT_TRUE(s.app.routeCommand(kFileSaveAs));
        std::istringstream saved(read_file(s.work.path() / name));
        std::vector<std::string> savedLines;
        for (std::string l; std::getline(saved, l);) savedLines.push_back(l);
        ASSERT_GT(savedLines.size(), 8u);
        for (std::size_t r = 0; r < 7; ++r) EXPECT_EQ(savedLines[r + 1], w.wrote[r] + "\r");
        EXPECT_EQ(savedLines[6].substr(55, 6), w.ra);
        EXPECT_EQ(savedLines[6].substr(63, 6), w.decl);
        // The printed page: the same head over the lines.
        const PrintPage page = firstPrintedPage(*w.result);
        ASSERT_GT(page.items.size(), 7u);
        for (std::size_t r = 0; r < 7; ++r) EXPECT_EQ(page.items[r].text, w.wrote[r]);
    }
}

// A line dated outside the package: the date error names the dates the
// check accepts, and they are the package's own: the library's check takes
// a line on the first and on the last date named and refuses one a day
// outside either.
TEST(IdentificationEndToEnd, TheDateErrorNamesTheDatesThePackageTakes) {
    SmallPackageStarted s;
    ASSERT_FALSE(s.pkg.empty()) << "the small data package cannot be built (see package-small/build.log)";
    ASSERT_TRUE(s.started);
    // A line of the fixture, moved to a date of 1990.
    const auto dated = [](std::string line, const std::string& date) { return line.replace(15, 10, date); };
    const std::string line = fixture_lines().front();
    {
        std::ofstream out(s.work.path() / "old.idn", std::ios::binary);
        out << dated(line, "1990 06 01") << "\r\n";
    }
    s.files.answers.push_back(s.work.dir_slash() + "old.idn");
    s.app.OnTasksIdentifications();
    s.boxes.shown.clear();
    s.boxes.answers = {fw::Answer::Ok, fw::Answer::Cancel};
    s.app.OnIdentificationIdentify();
    ASSERT_FALSE(s.boxes.shown.empty());
    const std::string text = s.boxes.shown.front().text;
    const std::string lead = "Date out of range for present package in line 1.\nThe dates accepted: ";
    ASSERT_EQ(text.substr(0, lead.size()), lead) << text;
    const std::string span = text.substr(lead.size());
    ASSERT_EQ(span.size(), 25u) << span;  // "yyyy-mm-dd to yyyy-mm-dd."
    const auto calendar = [](const std::string& iso) {
        return iso.substr(0, 4) + " " + iso.substr(5, 2) + " " + iso.substr(8, 2);
    };
    const std::string first = span.substr(0, 10), last = span.substr(14, 10);
    EXPECT_EQ(first.substr(4), "-11-01");
    EXPECT_EQ(last.substr(4), "-03-31");
    const int firstYear = std::stoi(first.substr(0, 4)), lastYear = std::stoi(last.substr(0, 4));
    struct Case {
        std::string date;
        bool taken;
    };
    const Case cases[] = {
        {calendar(first), true},
        {std::to_string(firstYear) + " 10 31", false},
        {calendar(last), true},
        {std::to_string(lastYear) + " 04 01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        std::string record = dated(line, c.date);
        record.resize(80, ' ');
        record += "\r\n";
        int err = 0, a = 0, b = 0, layout = 0;
        s.lib.cntl(2, 1, err, a, b, layout, record.data(), 82);
        EXPECT_EQ(err == 0, c.taken) << err;
        if (!c.taken) {
            EXPECT_EQ(err, 7);
        }
    }
}

}  // namespace
