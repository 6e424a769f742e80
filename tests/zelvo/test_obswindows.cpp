// The observation windows as a daily user meets them: the plate list's menu
// on a new, empty plate file; the plate object list's File menu, panes and
// its one plot; the String Editor's Enter; a progress bar of many steps;
// the printed O-C head; where the Object Info dialog goes; the separation
// limits as typed.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>
#include <map>

#include "framework/childframe.h"
#include "framework/drawingview.h"
#include "framework/ids.h"
#include "framework/progress.h"
#include "task_support.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/observations/idwindows.h"
#include "zelvo/observations/ocdialogs.h"
#include "zelvo/observations/ocwindows.h"
#include "zelvo/observations/platelist.h"
#include "zelvo/observations/plateplot.h"
#include "zelvo/shell/qttaskdialogs.h"

using namespace zelvo;
using namespace zeltest;

namespace {

// The popups of the menu bar: their titles and, for each, its item texts.
std::map<std::string, std::vector<std::string>> menu_items(QMainWindow& mf) {
    std::map<std::string, std::vector<std::string>> out;
    for (QAction* top : mf.menuBar()->actions()) {
        if (top->menu() == nullptr) continue;
        std::vector<std::string>& items = out[top->text().toStdString()];
        for (QAction* a : top->menu()->actions())
            if (!a->isSeparator()) items.push_back(a->text().toStdString());
    }
    return out;
}

// The item of a popup, as the user chooses it.
QAction* menu_action(QMainWindow& mf, const std::string& popup, const std::string& item) {
    for (QAction* top : mf.menuBar()->actions())
        if (top->menu() != nullptr && top->text().toStdString() == popup)
            for (QAction* a : top->menu()->actions())
                if (a->text().toStdString() == item) return a;
    return nullptr;
}

// A plate line: centre 03 50 35.27 +20 12 34.5 unless told, 40 minutes of
// time by 6 degrees, Greenwich.
std::string plate_line(std::string_view name = "PLEIADES-1", std::string_view ra = "03 50 35.27",
                       std::string_view decl = "20 12 34.5") {
    std::string l(80, ' ');
    auto put = [&l](std::size_t c, std::string_view t) { l.replace(c, t.size(), t); };
    put(0, name);
    put(15, "2025 11 20.93750");
    put(32, ra);
    l[44] = '+';
    put(45, decl);
    put(58, "040.0");
    put(66, "06.0");
    put(77, "000");
    return l;
}

}  // namespace

TEST(PlateListWindow, AnEmptyNewFileIsFilledFromItsMenuAndObjectListRuns) {
    Started s;
    s.files.answers.push_back(s.path("new.plt"));
    s.app.OnTasksPlates();
    fw::MainFrame& mf = *s.app.frame();
    ASSERT_NE(s.activeList(), nullptr);
    const auto menus = menu_items(mf);
    ASSERT_EQ(menus.count("&File"), 1u);
    EXPECT_EQ(menus.at("&File"), (std::vector<std::string>{"&Close\tCtrl+F4", "Save &As...", "&Print...\tCtrl+P",
                                                           "Print Pre&view", "P&rint Setup..."}));
    ASSERT_EQ(menus.count("&Plate"), 1u);
    EXPECT_EQ(menus.at("&Plate"), (std::vector<std::string>{"&Edit", "&Add string", "&Insert string", "&Delete string",
                                                            "&Copy", "&Paste", "&Object list", "Plot &of plate"}));
    // Object list on the empty file: the message, no search.
    menu_action(mf, "&Plate", "&Object list")->trigger();
    EXPECT_EQ(s.texts().back(), "Error: empty input file! Add strings or Save your file");
    EXPECT_TRUE(s.pkg.lib.calls.empty());

    // Add string: the String Editor's line goes in (checked by cntl 1 1).
    s.dialogs.editAnswers = {plate_line()};
    mf.updateCommandUI();
    QAction* add = menu_action(mf, "&Plate", "&Add string");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isEnabled());
    add->trigger();
    ASSERT_EQ(s.activeDoc()->lines.size(), 1u);
    EXPECT_EQ(s.activeDoc()->lines[0], plate_line() + "\r\n");
    EXPECT_TRUE(s.activeDoc()->isModified());
    // Object list on the line, not yet saved, runs the search, which writes
    // its head.
    s.activeList()->selectRow(0);
    s.pkg.lib.calls.clear();
    s.pkg.lib.onRun = [&] { zeltest::write_text(s.path("plt.hat"), std::string(" head") + std::string(77, '\0')); };
    menu_action(mf, "&Plate", "&Object list")->trigger();
    EXPECT_EQ(s.pkg.lib.calls, (std::vector<std::string>{"cntl 1 1", "PltCalc"}));
    EXPECT_EQ(s.pkg.lib.plateLine, plate_line() + "\r\n");
    ASSERT_EQ(s.activeDoc()->docTemplate()->docName(), "PlaLT");

    // The object list window: its File menu, its panes, one plot at a time.
    const auto listMenus = menu_items(mf);
    ASSERT_EQ(listMenus.count("File"), 1u);
    EXPECT_EQ(listMenus.at("File"),
              (std::vector<std::string>{"Save &As...", "&Print...\tCtrl+P", "Print Preview", "P&rint Setup..."}));
    mf.updateCommandUI();
    EXPECT_EQ(mf.paneText(fw::ids::kIndicatorCaps).left(4), QStringLiteral("Num "));
    EXPECT_EQ(mf.paneText(fw::ids::kIndicatorRec), QStringLiteral("Cur 1"));
    fw::ChildFrame* listFrame = mf.activeChildFrame();
    auto* listView = dynamic_cast<CPlateResultView*>(listFrame->view());
    ASSERT_NE(listView, nullptr);
    EXPECT_TRUE(s.app.queryCommand(cmd::kResultPlatePlot).enabled);
    ASSERT_TRUE(s.app.routeCommand(cmd::kResultPlatePlot));
    fw::ChildFrame* plot = mf.activeChildFrame();
    ASSERT_NE(plot, listFrame);
    EXPECT_EQ(listView->plot(), plot);
    const std::size_t windows = mf.childFrames().size();
    mf.mdiArea()->setActiveSubWindow(listFrame);
    mf.updateCommandUI();
    EXPECT_FALSE(s.app.queryCommand(cmd::kResultPlatePlot).enabled);
    s.app.OnResultPlatePlot();  // reached all the same: the plot comes to the front
    EXPECT_EQ(mf.childFrames().size(), windows);
    EXPECT_EQ(mf.activeChildFrame(), plot);
    plot->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mf.mdiArea()->setActiveSubWindow(listFrame);
    EXPECT_EQ(listView->plot(), nullptr);
    EXPECT_TRUE(s.app.queryCommand(cmd::kResultPlatePlot).enabled);

    // Save As of the object list: the *.plr export with its head.
    s.files.answers.push_back(s.path("objects.plr"));
    ASSERT_TRUE(s.app.routeCommand(fw::ids::kFileSaveAs));
    const std::string plr = read_file(s.pkg.work.path() / "objects.plr");
    EXPECT_EQ(plr.substr(0, 42), "                  LIST OF OBJECTS\r\n head\r\n");
}

// A plate plot restored from maximised, or made as small as it goes, keeps
// the drawing area its labels need beside the plate.
TEST(PlatePlotWindow, RestoredOrShrunkItKeepsRoomForItsLabels) {
    Started s;
    s.writeLines("p.plt", {plate_line()});
    s.files.answers.push_back(s.path("p.plt"));
    s.app.OnTasksPlates();
    s.activeList()->selectRow(0);
    ASSERT_TRUE(s.app.routeCommand(cmd::kPlatePlot));
    fw::ChildFrame* plot = s.app.frame()->activeChildFrame();
    ASSERT_NE(plot, nullptr);
    fw::DrawingView* view = nullptr;
    for (QAbstractScrollArea* a : plot->findChildren<QAbstractScrollArea*>())
        if (auto* v = dynamic_cast<fw::DrawingView*>(a)) view = v;
    ASSERT_NE(view, nullptr);
    plot->showNormal();
    EXPECT_GE(view->viewport()->width(), kPlateMinClientWidth);
    EXPECT_GE(view->viewport()->height(), kPlateMinClientHeight);
    plot->resize(260, 190);
    QCoreApplication::processEvents();
    EXPECT_GE(view->viewport()->width(), kPlateMinClientWidth);
    EXPECT_GE(view->viewport()->height(), kPlateMinClientHeight);
}

// Two searches on two plates, each with its object list: the earlier list's
// Save As and printed page carry the head its own search wrote, not the one
// the later search left in the working directory; the later list carries its
// own.
TEST(PlateListWindow, EachObjectListSavesAndPrintsTheHeadOfItsOwnSearch) {
    Started s;
    s.writeLines("two.plt", {plate_line("PLEIADES-1"), plate_line("HYADES-2")});
    s.files.answers.push_back(s.path("two.plt"));
    s.app.OnTasksPlates();
    fw::ChildFrame* plates = s.app.frame()->activeChildFrame();
    ASSERT_NE(plates, nullptr);
    struct Window {
        int row;
        const char* head;  // record 1 of the head its search wrote
        CPlateResultView* list = nullptr;
    };
    Window windows[] = {{0, "  Plate: PLEIADES-1"}, {1, "  Plate: HYADES-2"}};
    for (Window& w : windows) {
        s.app.frame()->mdiArea()->setActiveSubWindow(plates);
        s.activeList()->selectRow(w.row);
        s.pkg.lib.onRun = [&] {
            std::string rec = w.head;
            rec.resize(80, ' ');
            zeltest::write_text(s.path("plt.hat"), rec + std::string(2, '\0') + "  Date: 2025 11 20.93750");
        };
        s.app.OnPlateObjectList();
        w.list = dynamic_cast<CPlateResultView*>(s.app.frame()->activeChildFrame()->view());
        ASSERT_NE(w.list, nullptr);
    }
    ASSERT_NE(windows[0].list, windows[1].list);
    for (const Window& w : windows) {
        SCOPED_TRACE(w.head);
        zeltest::activate(s.app, w.list);
        s.files.answers.push_back(s.path("objects.plr"));
        ASSERT_TRUE(s.app.routeCommand(fw::ids::kFileSaveAs));
        std::string record = w.head;
        record.resize(80, ' ');
        EXPECT_EQ(read_file(s.pkg.work.path() / "objects.plr").substr(0, 35 + 82 + 26),
                  "                  LIST OF OBJECTS\r\n" + record + "\r\n  Date: 2025 11 20.93750\r\n");
        // The printed page: the same head over the objects.
        const PrintPage page = zeltest::firstPrintedPage(*w.list);
        ASSERT_GE(page.items.size(), 2u);
        EXPECT_EQ(page.items[0].text, record);
    }
}

// The plate plot's own object list: it shows the plate's description (the
// head of the search) in its bottom bar, and its Plot of plate brings that
// plot back instead of opening a second one.
TEST(PlatePlotWindow, ItsObjectListDescribesThePlateAndOpensNoSecondPlot) {
    Started s;
    s.writeLines("p.plt", {plate_line()});
    s.files.answers.push_back(s.path("p.plt"));
    s.app.OnTasksPlates();
    fw::MainFrame& mf = *s.app.frame();
    s.activeList()->selectRow(0);
    const auto record = [](const std::string& text) { return text + std::string(82 - text.size(), '\0'); };
    zeltest::write_text(s.path("plt.hat"),
                        record(" PLEIADES-1  2025 11 20.93750") + record(" R.A. 03 50 35.27  Decl. +20 12 34.5"));
    ASSERT_TRUE(s.app.routeCommand(cmd::kPlatePlot));
    fw::ChildFrame* plot = mf.activeChildFrame();
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->document()->docTemplate()->docName(), "Pict");
    const std::size_t windows = mf.childFrames().size();

    ASSERT_TRUE(s.app.routeCommand(cmd::kPlotObjectList));
    fw::ChildFrame* list = mf.activeChildFrame();
    ASSERT_NE(list, plot);
    ASSERT_EQ(list->document()->docTemplate()->docName(), "PlaLT");
    EXPECT_EQ(list->controlText(1311).toStdString(),
              " PLEIADES-1  2025 11 20.93750\n R.A. 03 50 35.27  Decl. +20 12 34.5\n");
    mf.updateCommandUI();
    EXPECT_FALSE(s.app.queryCommand(cmd::kResultPlatePlot).enabled);
    s.app.OnResultPlatePlot();  // reached all the same: the plot comes to the front
    EXPECT_EQ(mf.childFrames().size(), windows + 1);
    EXPECT_EQ(mf.activeChildFrame(), plot);
}

// Two searches on two plates, each with its object list, the later one
// leaving its files in the working directory. The earlier list's Plot of
// plate draws the earlier plate with its objects, and the Object list of
// each plot lists that plot's objects under its plate's description: every
// window shows the search it came from.
TEST(PlateListWindow, EachListAndItsPlotShowTheirOwnSearch) {
    Started s;
    fw::MainFrame& mf = *s.app.frame();
    const auto activeList = [&mf] { return dynamic_cast<CPlateResultView*>(mf.activeChildFrame()->view()); };
    const auto record = [](const std::string& text) { return text + std::string(82 - text.size(), '\0'); };
    struct Search {
        std::string plate;
        std::vector<std::string> objects;  // the lines of "result.pl4"
        std::vector<std::string> names;    // what the plot shows of them
        std::string description;           // the first two records of "plt.hat"
        CPlateResultView* list = nullptr;
    };
    Search searches[] = {
        {plate_line("PLEIADES-1"),
         {zeltest::plate_object_line("     1 Ceres", 3, 52, 10.0, '+', 21, 5, 0.0, 8.5),
          zeltest::plate_object_line("     4 Vesta", 3, 30, 0.0, '+', 17, 40, 0.0, 6.9)},
         {"     1 Ceres", "     4 Vesta"},
         " PLEIADES-1  2025 11 20.93750\n R.A. 03 50 35.27  Decl. +20 12 34.5\n"},
        {plate_line("REGULUS-2", "10 08 22.31", "11 58 02.0"),
         {zeltest::plate_object_line("     3 Juno", 10, 20, 0.0, '+', 10, 0, 0.0, 10.1)},
         {"     3 Juno"},
         " REGULUS-2  2025 11 20.93750\n R.A. 10 08 22.31  Decl. +11 58 02.0\n"},
    };
    s.writeLines("two.plt", {searches[0].plate, searches[1].plate});
    s.files.answers.push_back(s.path("two.plt"));
    s.app.OnTasksPlates();
    fw::ChildFrame* plates = mf.activeChildFrame();
    ASSERT_NE(plates, nullptr);
    for (std::size_t row = 0; row < std::size(searches); ++row) {
        Search& w = searches[row];
        mf.mdiArea()->setActiveSubWindow(plates);
        s.activeList()->selectRow(static_cast<int>(row));
        s.pkg.lib.onRun = [&] {
            std::string result, head;
            for (const std::string& o : w.objects) result += o;
            const std::size_t cut = w.description.find('\n');
            head = record(w.description.substr(0, cut)) +
                   record(w.description.substr(cut + 1, w.description.size() - cut - 2));
            zeltest::write_text(s.path("result.pl4"), result);
            zeltest::write_text(s.path("resul2.pl4"), std::string(16 * w.objects.size(), '\0'));
            zeltest::write_text(s.path("plt.hat"), head);
        };
        s.app.OnPlateObjectList();
        w.list = activeList();
        ASSERT_NE(w.list, nullptr);
    }
    s.pkg.lib.onRun = nullptr;

    // The earlier search first: its files are no longer in the working
    // directory.
    for (const Search& w : searches) {
        SCOPED_TRACE(w.plate.substr(0, 10));
        zeltest::activate(s.app, w.list);
        ASSERT_TRUE(s.app.routeCommand(cmd::kResultPlatePlot));
        auto* plot = dynamic_cast<CPlatePict*>(mf.activeChildFrame()->view());
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(w.list->plot(), plot->frame());
        plot->view()->updateWindow();
        const PlatePicture& pic = *plot->picture();
        EXPECT_EQ(pic.plateLine(), w.plate + "\r\n");
        EXPECT_DOUBLE_EQ(pic.geometry().alpha0, ParsePlateLine(w.plate).alpha0());
        EXPECT_DOUBLE_EQ(pic.geometry().delta0, ParsePlateLine(w.plate).delta0());
        std::vector<std::string> names;
        for (const PlateObjectRecord& o : pic.objects()) {
            std::string n = o.nameText();
            n.erase(n.find_last_not_of(' ') + 1);
            names.push_back(n);
        }
        EXPECT_EQ(names, w.names);
        EXPECT_EQ(pic.pixels().size(), w.names.size());

        ASSERT_TRUE(s.app.routeCommand(cmd::kPlotObjectList));
        CPlateResultView* list = activeList();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list, w.list);
        std::vector<std::string> lines;
        for (const std::string& o : w.objects) lines.push_back(o.substr(0, 80));
        EXPECT_EQ(list->objectLines(), lines);
        EXPECT_EQ(list->frame()->controlText(1311).toStdString(), w.description);
        EXPECT_EQ(list->plot(), plot->frame());
    }
}

// A line the check refuses, in the plate list window: Retry gives the
// String Editor the refused text with the error to correct it; Cancel puts
// the old line back in the list (the refusal said before the choice), the
// document as it was; the refused text is never shown as taken.
TEST(PlateListWindow, ARefusedEditStaysInTheEditorOrTheOldLineComesBack) {
    Started s;
    s.files.answers.push_back(s.path("new.plt"));
    s.app.OnTasksPlates();
    fw::MainFrame& mf = *s.app.frame();
    s.dialogs.editAnswers = {plate_line()};
    menu_action(mf, "&Plate", "&Add string")->trigger();
    ASSERT_EQ(s.activeDoc()->lines.size(), 1u);
    s.activeDoc()->setModified(false);
    fw::LineListView* list = s.activeList();
    auto shown = [&] {
        return list->model().data(list->model().index(0, 0), Qt::DisplayRole).toString().toStdString();
    };
    const std::string before = shown();
    ASSERT_EQ(before.substr(0, 10), "PLEIADES-1");
    std::string refused = plate_line();
    refused.replace(15, 4, "1799");
    struct Case {
        const char* name;
        std::vector<fw::Answer> answers;  // to the error and "Try to correct or cancel"
        std::vector<std::string> edits;   // the String Editor's answers (none left: Cancel)
        std::string line;                 // the document's line afterwards
        bool modified;
    } cases[] = {
        {"Cancel after the refusal", {fw::Answer::Ok, fw::Answer::Cancel}, {refused}, plate_line(), false},
        {"Retry, then Cancel in the editor", {fw::Answer::Ok, fw::Answer::Retry}, {refused}, plate_line(), false},
        {"Retry, corrected", {fw::Answer::Ok, fw::Answer::Retry}, {refused, plate_line("PLEIADES-2")}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.boxes.shown.clear();
        s.dialogs.edits.clear();
        s.pkg.lib.checks = {{2, 16, 19}, {}};
        s.boxes.answers.assign(c.answers.begin(), c.answers.end());
        s.dialogs.editAnswers.assign(c.edits.begin(), c.edits.end());
        list->selectRow(0);
        mf.updateCommandUI();
        menu_action(mf, "&Plate", "&Edit")->trigger();
        ASSERT_GE(s.texts().size(), 2u);
        EXPECT_EQ(s.texts()[0].substr(0, 18), "Data out of range ");
        EXPECT_EQ(s.texts()[1], "Try to correct or cancel");
        if (c.edits.size() == 2) {
            EXPECT_EQ(s.activeDoc()->lines[0].substr(0, 10), "PLEIADES-2");
            EXPECT_EQ(shown().substr(0, 10), "PLEIADES-2");
        } else {
            EXPECT_EQ(s.activeDoc()->lines[0], c.line + "\r\n");
            EXPECT_EQ(shown(), before);
        }
        if (c.answers.back() == fw::Answer::Retry) {
            // The refused text went back to the editor with its error.
            ASSERT_EQ(s.dialogs.edits.size(), 2u);
            EXPECT_EQ(s.dialogs.edits[1].lineText, refused);
            EXPECT_EQ(s.dialogs.edits[1].message, "After the error: Data out of range");
        }
        EXPECT_EQ(s.activeDoc()->isModified(), c.modified);
    }
}

TEST(StringEditor, EnterSavesTheLine) {
    QtTaskDialogs dialogs;
    StringEditRequest r;
    r.lineText = std::string(80, ' ');
    r.lineNumber = 1;
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        auto* line = dlg->findChild<QTextEdit*>(QStringLiteral("ctl1014"));
        ASSERT_NE(line, nullptr);
        line->moveCursor(QTextCursor::Start);
        for (QChar c : QStringLiteral("Ceres")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(line, &enter);
        // Still open (Enter not taken): close it so the test ends.
        if (QApplication::activeModalWidget() == dlg) dlg->close();
    });
    const std::optional<std::string> got = dialogs.editLine(r);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->substr(0, 6), "Ceres ");
    EXPECT_EQ(got->find('\n'), std::string::npos);
}

// The String Editor shows a line without its trailing blanks: a click
// anywhere after the text puts the caret at the text's end, so that what is
// typed follows the text instead of landing among blanks where the click
// fell. A line of blanks (Add string) is typed from column 1; a record that
// holds only its observatory code (79 columns, without a line end) is
// completed after the code, from any click or none; a line with text
// clicked at its start takes the typed text before it.
TEST(StringEditor, TypedTextFollowsTheTextOfTheLineWhereverTheClickFalls) {
    const std::string typed = "K25X01A  C2025 11 20.93750";
    const std::string old = "     00001         C2025 11 20.93750";
    const std::string station = "-155.4700 0.93624+0.35154Mauna Kea";
    const std::string code = "311" + std::string(76, ' ');
    const struct {
        const char* what;
        std::string line;
        double clickAt;  // fraction of the field's width; negative: no click
        std::string type;
        std::string read;
    } cases[] = {
        {"blanks clicked at their start", std::string(80, ' '), 0.02, typed, typed},
        {"blanks clicked in the middle", std::string(80, ' '), 0.5, typed, typed},
        {"blanks clicked at their end", std::string(80, ' '), 0.95, typed, typed},
        {"a line clicked at its start", old + std::string(80 - old.size(), ' '), 0.0, typed, typed + old},
        {"a line clicked after its text", old + std::string(80 - old.size(), ' '), 0.8, " 1", old + " 1"},
        {"a code alone, not clicked", code, -1, station, "311" + station},
        {"a code alone clicked just after it", code, 0.06, station, "311" + station},
        {"a code alone clicked in the middle", code, 0.5, station, "311" + station},
        {"a code alone clicked at the end", code, 0.95, station, "311" + station},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QtTaskDialogs dialogs;
        StringEditRequest r;
        r.lineText = c.line;
        r.lineNumber = 312;
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            auto* line = dlg->findChild<QTextEdit*>(QStringLiteral("ctl1014"));
            ASSERT_NE(line, nullptr);
            QWidget* area = line->viewport();
            if (c.clickAt >= 0)
                QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(static_cast<int>(c.clickAt * area->width()) + 1, area->height() / 2));
            zeltest::type_text(line, QString::fromStdString(c.type));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(line, &enter);
            if (QApplication::activeModalWidget() == dlg) dlg->close();
        });
        const std::optional<std::string> got = dialogs.editLine(r);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.read + std::string(c.line.size() - c.read.size(), ' '));
    }
}

// What the String Editor shows and where its caret starts: trailing blanks
// go, except those before the caret of a faulty field (which must start in
// its own column); a code alone has the caret after it, any other line at
// its start unless a caret is given.
TEST(StringEditor, ShownTextAndFirstCaret) {
    const std::string code = "311" + std::string(76, ' ');
    const std::string full = "000   0.0000 0.62411 +0.77873 Greenwich" + std::string(40, ' ');
    const struct {
        const char* what;
        std::string line;
        int caret;
        std::string shown;
        int startsAt;
    } cases[] = {
        {"a code alone", code, -1, "311", 3},
        {"a code alone, faulty field at column 4", code, 3, "311", 3},
        {"a code alone, faulty name at column 31", code, 30, "311" + std::string(27, ' '), 30},
        {"a whole record", full, -1, full.substr(0, 39), 0},
        {"a whole record, faulty dz", full, 21, full.substr(0, 39), 21},
        {"blanks", std::string(80, ' '), -1, "", 0},
        {"a code with leading blanks", "  A1" + std::string(10, ' '), -1, "  A1", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(string_editor_text(c.line, c.caret), c.shown);
        EXPECT_EQ(string_editor_caret(c.line, c.caret), c.startsAt);
    }
}

// A run of 100,000 steps (an identification of 100,000 lines): the bar has
// its whole range and is full only after the last step, not at 32,767.
TEST(ProgressBar, AHundredThousandStepsReachTheEndOnlyAtTheEnd) {
    CCalcProgressDlg dlg;
    fw::Progress& p = fw::progress();
    p.setWindow(&dlg);
    ASSERT_TRUE(p.begin(1, 100000, 1, 1));
    QProgressBar* bar = dlg.progressBar();
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 100000);
    p.stepBy(32766);
    EXPECT_EQ(bar->value(), 32767);
    p.stepBy(1);
    EXPECT_EQ(bar->value(), 32768);
    p.stepBy(99998 - 32768);
    EXPECT_EQ(bar->value(), 99998);
    EXPECT_LT(bar->value(), bar->maximum());
    p.stepBy(1);
    EXPECT_LT(bar->value(), bar->maximum());
    p.stepBy(1);
    EXPECT_EQ(bar->value(), bar->maximum());
    p.stepBy(1);  // the bar stays at its end
    EXPECT_EQ(p.position(), 100000);
    p.end();
    p.setWindow(nullptr);
    // One size: no resize handle along its bottom edge.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
}

// The printed O-C head: its records keep their leading blanks, so that the
// column captions stand over their columns.
TEST(OcResultPrinting, HeadLinesKeepTheirLeadingBlanks) {
    const std::vector<std::string> head = {"   Object       Date", "                     R.A.     Decl.", "x"};
    const std::vector<std::string> lines = {std::string(70, 'l')};
    const PrintPage page = layoutOcResultPage(1, 85 * 30, 3000, 45, ResultHead{head, {}, {}}, "  Title", lines, 70);
    std::vector<std::string> texts;
    for (const PrintItem& it : page.items) texts.push_back(it.text);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], head[0]);
    EXPECT_EQ(texts[1], "Title");
    EXPECT_EQ(texts[2], head[1]);
    EXPECT_EQ(texts[3], head[2]);
}

// The Object Info dialog leaves the object it describes in sight: for a
// point anywhere on a screen, the dialog stays inside the screen and off
// the point and a margin round it.
TEST(PlatePlot, ObjectInfoGoesBesideTheObject) {
    const QRect screen(0, 0, 1024, 768);
    const QSize dialog(300, 260);
    for (int x = 0; x < 1024; x += 37)
        for (int y = 0; y < 768; y += 41) {
            const QPoint at = dialogBesidePoint(screen, dialog, {x, y}, 24);
            const QRect r(at, dialog);
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            EXPECT_TRUE(screen.contains(r));
            EXPECT_FALSE(r.intersects(QRect(x - 24, y - 24, 49, 49)));
        }
    // Below right of the point when there is room, as a tool tip goes.
    EXPECT_EQ(dialogBesidePoint(screen, dialog, {100, 100}, 24), QPoint(125, 125));
}

// The separation limits as typed: the default lower limit -1 (no lower
// limit) is accepted, 0.15 stays 0.15, and the upper limit that stands for
// none (1.0E+26) is not shown in a field.
TEST(SeparationDialog, LimitsAsTyped) {
    AppContext ctx;
    zeltest::FakeLibrary lib;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    SeparationModel m(ctx, lib);
    std::vector<SeparationModel::FieldError> errors;
    m.showFieldError = [&](const SeparationModel::FieldError& e) { errors.push_back(e); };
    const OcConfigRecord defaults;
    m.conditionsOn = 1;
    m.separateByOC = 1;
    m.maxText = defaults.upperLimit;
    m.minText = defaults.lowerLimit;
    m.init();
    EXPECT_EQ(m.field[2], std::string(9, ' '));
    EXPECT_EQ(m.field[3], "-1       ");
    // Through the lower limit and out again: accepted as it stands.
    m.enterField(3);
    m.enterField(2);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(m.field[3], "-1       ");
    EXPECT_TRUE(m.ok());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(SeparationModel::isNoLowerLimit(m.minText));
    EXPECT_TRUE(SeparationModel::isNoUpperLimit("1.0E+26  "));
    EXPECT_FALSE(SeparationModel::isNoLowerLimit("-1.5"));
    EXPECT_FALSE(SeparationModel::isNoLowerLimit("1"));
    EXPECT_TRUE(SeparationModel::isNoLowerLimit(" -1.0    "));
    EXPECT_FALSE(SeparationModel::isNoLowerLimit("-1abc"));  // no number, not the -1 of no limit
    EXPECT_FALSE(SeparationModel::isNoLowerLimit("- 1"));
    EXPECT_FALSE(SeparationModel::isNoLowerLimit("-"));
    // Another negative lower limit is refused, as the check says.
    m.type(3, "-5       ");
    EXPECT_FALSE(m.ok());
}

// The fixed-width fields of the separation dialog: shown without blanks at
// either end, typed over at once when entered by Tab or by a click, read
// padded to their width when the dialog takes them (on leaving the field).
TEST(SeparationDialog, FixedWidthFieldsShowTrimmedTakeTypingAndReadPadded) {
    AppContext ctx;
    zeltest::FakeLibrary lib;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    SeparationModel m(ctx, lib);
    m.conditionsOn = m.selectObservatory = m.separateByOC = 1;
    m.codeText = m.codeFieldText = " 95";
    m.maxText = "  12.5   ";
    m.minText = std::string(9, ' ');
    CSeparationDlg dlg(m);
    std::vector<SeparationModel::FieldError> errors;
    m.showFieldError = [&](const SeparationModel::FieldError& e) { errors.push_back(e); };
    ASSERT_TRUE(dlg.onInitDialog());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    struct Case {
        int field;
        const char* shown;  // what the field shows of the start text
        const char* typed;
        std::string read;  // what the dialog holds after leaving the field
    } cases[] = {
        {1, "95", "568", "568"},
        {2, "12.5", "7.25", "7.25     "},
        {3, "", "0.15", "0.15     "},
        {2, "7.25", "1234567890", "123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* e = dlg.edit(c.field);
        EXPECT_EQ(e->text().toStdString(), c.shown);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        zeltest::type_text(e, QString::fromLatin1(c.typed));
        dlg.edit(c.field == 3 ? 2 : 3)->setFocus(Qt::TabFocusReason);  // leaving it
        QCoreApplication::processEvents();
        EXPECT_EQ(m.field[static_cast<std::size_t>(c.field)], c.read);
    }
    // Entered by a click anywhere in them, or by Tab, and typed into: the
    // keys replace the text, however full it was.
    for (const int field : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "field " << field);
        QLineEdit* e = dlg.edit(field);
        ASSERT_TRUE(e->isEnabled());
        zeltest::try_field_entries(e, field == 1 ? 3 : 9, [e] { return fw::fixed_field_bytes(e); });
    }
}

// Observatories|Select right after a station was added to the open list,
// not yet saved: the search goes over the list as it stands in its window,
// so the new station is found, by its name and by its code; with nothing
// edited the library searches the list as saved.
TEST(ObservatorySelect, AStationJustAddedToTheOpenListIsFound) {
    Started s;
    const auto record = [](std::string text) {
        text.resize(79, ' ');
        return text;
    };
    const std::string greenwich = record("000   0.0000 0.62411 +0.77873 Greenwich");
    const std::string added = record("001   0.1542 0.62992 +0.77411 Crowborough");
    zeltest::write_text(s.pkg.dataDir + "observa1.dat",
                        greenwich + record("001") + record("002   0.6222 0.63434 +0.77046 Rayleigh"));
    s.app.OnTasksObservatories();
    fw::ChildFrame* list = s.app.frame()->activeChildFrame();
    ASSERT_NE(list, nullptr);
    // Nothing edited: the library's search of the saved list.
    s.pkg.lib.seaFound = 0;
    s.dialogs.obsAnswer = ObsChoice{1, "Crowborough", ""};
    s.pkg.lib.calls.clear();
    s.app.OnObservatoriesSelect();
    EXPECT_EQ(s.pkg.lib.calls, (std::vector<std::string>{"sea_ob1 2 'Crowborough'"}));
    EXPECT_EQ(s.texts(), (std::vector<std::string>{"Fragment not found"}));

    // The station added on the free code 001 (Edit of its line).
    s.activeList()->selectRow(1);
    s.dialogs.editAnswers = {added};
    ASSERT_TRUE(s.app.routeCommand(32835));
    ASSERT_EQ(s.activeDoc()->lines[1], added);
    ASSERT_TRUE(s.activeDoc()->isModified());
    const struct {
        ObsChoice choice;
        const char* selection;
    } finds[] = {
        {{1, "  crowBOROUGH ", ""}, "Selection by fragment '  crowBOROUGH '"},
        {{0, "", "1"}, "Selection by number 1"},
        {{0, "", "001"}, "Selection by number 001"},
    };
    for (const auto& f : finds) {
        SCOPED_TRACE(f.selection);
        s.boxes.shown.clear();
        s.pkg.lib.calls.clear();
        s.dialogs.obsAnswer = f.choice;
        s.app.OnObservatoriesSelect();
        EXPECT_TRUE(s.texts().empty());
        EXPECT_TRUE(s.pkg.lib.calls.empty());
        fw::ChildFrame* selection = s.app.frame()->activeChildFrame();
        ASSERT_NE(dynamic_cast<CIndentView*>(selection->view()), nullptr);
        s.app.frame()->updateCommandUI();
        EXPECT_EQ(s.app.frame()->paneText(fw::ids::kIndicatorOvr).toStdString(), f.selection);
        ASSERT_NE(selection, list);
        ASSERT_EQ(s.activeDoc()->lines, (std::vector<std::string>{added.substr(0, 70)}));
        const std::string file = read_file(s.pkg.work.path() / "result.ob4");
        EXPECT_EQ(file, added.substr(0, 70) + std::string(9, '\0'));
        selection->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s.app.frame()->mdiArea()->setActiveSubWindow(list);
    }
    // A name found nowhere, the list still edited: the message alone.
    s.boxes.shown.clear();
    s.dialogs.obsAnswer = ObsChoice{1, "Crimea", ""};
    s.app.OnObservatoriesSelect();
    EXPECT_EQ(s.texts(), (std::vector<std::string>{"Fragment not found"}));
    EXPECT_EQ(s.app.frame()->activeChildFrame(), list);
}
