// The ephemeris result window: lines and header texts from fixture files,
// the text export, the page layout of printing, Continue with its refusals,
// and the set-up that opens again after the window has gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <optional>

#include "framework/childframe.h"
#include "framework/filedialogs.h"
#include "framework/ids.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "shell_support.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephresult.h"
#include "zelvo/shell/app.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvo;

// Reads the whole file in binary mode, so the "\r\n" pairs and zero bytes of an export come back
// unchanged for byte-for-byte comparison; a file that cannot be opened yields an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// resize both pads with blanks and truncates, so pad("abc", 5) is "abc  " and a longer string is
// cut to n characters; expected fixed-width fields are built this way.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// n records of 82 bytes as the driver writes them: 80 characters, two zero
// bytes; the line of record k reads "line k".
std::string records(int from, int n) {
    std::string out;
    for (int k = from; k < from + n; ++k) out += pad("line " + std::to_string(k), 80) + std::string(2, '\0');
    return out;
}

// Opens in append mode so new records land after the existing ones, as when the library extends
// the result file during Continue.
void append(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::app);
    out << bytes;
}

// An "eph.hat" of seven 82-byte records.
const char* const kHat[7] = {
    "  Equator and equinox 2000.0 Astrometric positions Accuracy: Nodes",
    " 095 Crimean Astrophysical Observatory, Simeis, Nauchnij Station      ",
    "    Date (TT)         R.A.          Decl.     Delta      r     Phase   V   Elong",
    "  yyyy mm dd.ddddd   h  m  s       o  '  \"      au        au      o   mag   o",
    "heading 3",
    "heading 4",
    "heading 5",
};

std::string hat_bytes() {
    std::string out;
    // Seven records of 82 bytes, 574 in all; substr(82) elsewhere drops record 1 so another first
    // record can be put in its place.
    for (const char* r : kHat) out += pad(r, 80) + std::string(2, '\0');
    return out;
}

TEST(EphemerisFiles, RecordsAndAPartialEnd) {
    zeltest::ScopedWorkDir dir;
    const fs::path p = dir.path() / "result.ep4";
    // 10 full records (820 bytes) plus 40 bytes, fewer than one record of 82, so the trailing
    // partial record must be dropped.
    zeltest::write_text(p, records(1, 10) + std::string(40, 'x'));
    auto lines = readEphemerisRecords(p.string(), 82);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 10u);
    EXPECT_EQ((*lines)[9], pad("line 10", 80));
    auto tail = readEphemerisRecords(p.string(), 82, 7);
    ASSERT_TRUE(tail);
    ASSERT_EQ(tail->size(), 3u);
    EXPECT_EQ((*tail)[0], pad("line 8", 80));
    // A missing file gives an empty optional, not an empty list of lines.
    EXPECT_FALSE(readEphemerisRecords((dir.path() / "none").string(), 82));
}

TEST(EphemerisFiles, HeaderTextFromEphHat) {
    zeltest::ScopedWorkDir dir;
    zeltest::write_text(dir.path() / "eph.hat", hat_bytes());
    // Each of the seven records comes back as its 80 characters, without the two zero bytes.
    const auto header = readEphHeader((dir.path() / "eph.hat").string());
    ASSERT_TRUE(header);
    ASSERT_EQ(header->size(), 7u);
    EXPECT_EQ((*header)[0], pad(kHat[0], 80));
    struct Case {
        const char* selection;
        std::string expected;
    };
    // Record 1 loses its two leading blanks and is padded to 78, then "\r\n"; record 2 keeps its
    // leading blank but loses its trailing blanks.
    const std::string base = pad("Equator and equinox 2000.0 Astrometric positions Accuracy: Nodes", 78) + "\r\n" +
                             " 095 Crimean Astrophysical Observatory, Simeis, Nauchnij Station";
    // Only the single-blank selection gives the bare two lines; any other selection, the empty one
    // included, adds the Task Info note.
    const Case cases[] = {
        {" ", base},
        {" Restrictions:  10<=Dist.", base + "  See Task Info for imposed restrictions"},
        {"", base + "  See Task Info for imposed restrictions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(ephemerisHeaderText(*header, c.selection), c.expected);
    }
    // A header file that does not exist reads as an empty optional.
    EXPECT_FALSE(readEphHeader((dir.path() / "missing.hat").string()));
}

TEST(EphemerisTexts, SelectionLinesAlwaysMoveOn) {
    // 200 characters with blanks: lines of at most 78 characters, each
    // continuation beginning with the blank at which it was cut.
    std::string text;
    while (text.size() < 200) text += "  10.0<=Dist.<=20.0";
    // The 19-character pattern is appended 11 times (209 characters) and then cut to exactly 200.
    text.resize(200);
    struct Case {
        std::string text;
        std::size_t lines;
        bool cutAtBlanks;  // every continuation begins with a blank
    };
    // Every line but the last holds at most 78 characters and the last at most 80. So 200 x's need
    // three lines (78, 78, 44), the 229-character case splits 78, 78 and 73, and 80 z's still fit
    // on one line.
    const Case cases[] = {
        {text, 3, true},
        {" ", 1, true},
        {std::string(200, 'x'), 3, false},                               // no blank at all
        {std::string(78, 'x') + " " + std::string(150, 'y'), 3, false},  // the only blank is where a line is cut
        {std::string(80, 'z'), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + "... (" + std::to_string(c.text.size()) + ")");
        const auto lines = selectionLines(c.text);
        EXPECT_EQ(lines.size(), c.lines);
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A line is never empty, so the splitting always advances through the text and cannot
            // loop without progress.
            EXPECT_FALSE(lines[i].empty());
            EXPECT_LE(lines[i].size(), i + 1 < lines.size() ? 78u : 80u);
            if (i > 0 && c.cutAtBlanks) {
                EXPECT_EQ(lines[i].front(), ' ');
            }
            joined += lines[i];
        }
        // Joining the lines must give back the input exactly: no character is dropped or repeated
        // at a cut.
        EXPECT_EQ(joined, c.text);
    }
    // A single blank stays one line that holds the blank.
    EXPECT_EQ(selectionLines(" "), std::vector<std::string>{" "});
}

TEST(EphemerisPrint, LinesPerPageAndPages) {
    struct Case {
        bool portrait;
        PaperKind paper;
        int perPage;
        int pages;  // of 100 lines
    };
    // A4 portrait holds 45 lines and landscape 30; A3 holds 67 and 45; A5 portrait and Other
    // portrait hold 30, and Other landscape 20. page_count rounds up: 100/45 gives 3 and 100/30
    // gives 4 (90 lines on three pages).
    const Case cases[] = {
        {true, PaperKind::A4, 45, 3},     {false, PaperKind::A4, 30, 4}, {true, PaperKind::Other, 30, 4},
        {true, PaperKind::A3, 67, 2},     {false, PaperKind::A3, 45, 3}, {true, PaperKind::A5, 30, 4},
        {false, PaperKind::Other, 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.perPage));
        EXPECT_EQ(lines_per_page(c.portrait, c.paper), c.perPage);
        EXPECT_EQ(page_count(100, c.perPage), c.pages);
    }
    // 100 lines on A4 portrait: 45, 45 and 10 lines; without a header the
    // page holds the lines and its number.
    std::vector<std::string> lines;
    for (int k = 1; k <= 100; ++k) lines.push_back(pad("line " + std::to_string(k), 80));
    const int counts[3] = {45, 45, 10};
    for (int p = 1; p <= 3; ++p) {
        // Without a header every item but the last is a line; the last item is the page number.
        // Page 3 holds the 100 − 90 = 10 remaining lines.
        const PrintPage page = layoutPrintPage(p, 4760, 6736, 45, std::nullopt, " ", lines, 80);
        ASSERT_EQ(page.items.size(), static_cast<std::size_t>(counts[p - 1] + 1));
        EXPECT_EQ(page.items.back().text, std::to_string(p));
    }
}

TEST(EphemerisPrint, PageLayout) {
    std::vector<std::string> header;
    for (const char* r : kHat) header.push_back(pad(r, 80));  // as read from eph.hat
    const std::vector<std::string> lines{pad("line 1", 80), pad("line 2", 80)};
    // 4760 x 6736 pixels (A4 at 600 dpi less margins), 45 lines a page.
    const PrintPage page = layoutPrintPage(1, 4760, 6736, 45, header, " Restrictions:  10<=Dist.", lines, 80);
    // 6736 / 61 is 110 pixels per row and 4760 / 85 is 56 pixels per character.
    EXPECT_EQ(page.lineHeight, 6736 / 61);
    EXPECT_EQ(page.charWidth, 4760 / 85);
    const int lh = page.lineHeight, cw = page.charWidth;
    // Header records 1 and 2 and the selection lose their leading blank and are indented 4
    // characters; record 2 becomes 79 characters with its trailing blanks kept. Records 3 to 7 sit
    // at rows 4 to 8, indented 2 characters.
    const std::vector<PrintItem> expected{
        {4 * cw, 1 * lh, pad("Equator and equinox 2000.0 Astrometric positions Accuracy: Nodes", 78)},
        {4 * cw, 2 * lh, pad("095 Crimean Astrophysical Observatory, Simeis, Nauchnij Station      ", 79)},
        {4 * cw, 3 * lh, "Restrictions:  10<=Dist."},
        {2 * cw, 4 * lh, pad(kHat[2], 80)},
        {2 * cw, 5 * lh, pad(kHat[3], 80)},
        {2 * cw, 6 * lh, pad(kHat[4], 80)},
        {2 * cw, 7 * lh, pad(kHat[5], 80)},
        {2 * cw, 8 * lh, pad(kHat[6], 80)},
        // The last header row is 7: the lines begin two rows lower.
        {2 * cw, 10 * lh, pad("line 1", 80)},
        {2 * cw, 11 * lh, pad("line 2", 80)},
        {4760 / 2 - 3 * cw, 6736 - 2 * lh, "1"},
    };
    ASSERT_EQ(page.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page.items[i], expected[i]);
    }
    // A page too narrow for 85 characters of 28 pixels draws from the left edge.
    EXPECT_EQ(layoutPrintPage(1, 2000, 3000, 45, std::nullopt, " ", lines, 80).charWidth, 0);
}

TEST(EphemerisPrint, Warnings) {
    const std::string width = "The text to print may exceed page width.\n In this case please use ''LANDSCAPE'' mode.";
    const std::string size = "The text to print may exceed page size.\n For correct printing use page size ''A4''.";
    struct Case {
        PaperKind paper;
        bool portrait;
        int width;
        std::string expected;
    };
    // A4 warns of width only in portrait on a narrow page (2000); A5 portrait warns even at 4760,
    // and A5 landscape does not. A3 and Other warn of size whatever the orientation or width.
    const Case cases[] = {
        {PaperKind::A4, true, 4760, ""},       {PaperKind::A4, true, 2000, width}, {PaperKind::A4, false, 2000, ""},
        {PaperKind::A5, true, 4760, width},    {PaperKind::A5, false, 4760, ""},   {PaperKind::A3, true, 6000, size},
        {PaperKind::Other, false, 6000, size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(printWarning(c.paper, c.portrait, c.width), c.expected);
    }
}

// A started program with scripted boxes and file dialogs, and the ephemeris
// set-up's values for a result in equatorial positions.
struct Started {
    // The members are built in declaration order: pkg first, because app uses its library and work
    // directory; each scripted service before the guard that installs it; both guards before app,
    // so every box and dialog of the program reaches the scripts.
    zeltest::Package pkg;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    fw::ScriptedFileDialogService files;
    fw::ScopedFileDialogService useFiles{files};
    TaskApp app{pkg.lib, pkg.work.dir_slash() + "bin/"};
    // Counts calls of the reopen handler; the flag beside it records whether any child frame was
    // still open at the moment of the call.
    int reopened = 0;
    bool windowGoneWhenReopened = false;
    // The set-up's request for the result window.
    WindowRequest request;

    // The calls recorded during start-up are cleared, so each test sees only the library calls its
    // own actions cause. A selection of one blank adds no restrictions note to the header.
    Started() {
        EXPECT_TRUE(app.initInstance());
        pkg.lib.calls.clear();
        request.taskCode = 3;
        request.formatKey = 12;
        request.selectionText = " ";
        request.taskInfo = " Objects: 1-10";
        setEphemerisReopenHandler(ctx(), [this] {
            ++reopened;
            windowGoneWhenReopened = app.frame()->childFrames().empty();
        });
    }
    // Resets the pump hook to empty so no hook set during a test outlives the fixture.
    ~Started() { fw::set_pump_hook({}); }
    AppContext& ctx() { return app.context(); }
    fs::path path(const std::string& name) const { return pkg.work.path() / name; }

    // A run that wrote n lines and the header hat (none: no header), then
    // opened.
    CEphView* openAfterRun(int n, int interrupted, int percent, std::optional<std::string> hat = hat_bytes()) {
        // The result file is rewritten for each run; without a header, any eph.hat left by an
        // earlier run is removed so it cannot leak into this window.
        zeltest::write_text(path("result.ep4"), records(1, n));
        if (hat)
            zeltest::write_text(path("eph.hat"), *hat);
        else
            fs::remove(path("eph.hat"));
        // The same interrupted value fills the first two counters and percent the third. A failed
        // open returns nullptr; otherwise the view of the now active window is returned.
        if (OpenEphemerisResult(app, app.context(), {interrupted, interrupted, percent}, request) == nullptr)
            return nullptr;
        return view();
    }
    CEphView* view() {
        // nullptr when no child frame is active or its view is not an ephemeris view.
        fw::ChildFrame* f = app.frame()->activeChildFrame();
        return f != nullptr ? dynamic_cast<CEphView*>(f->view()) : nullptr;
    }
    // Reads the command's enabled state as a menu update would, without running the command.
    bool continueEnabled() { return app.queryCommand(cmd::kEphContinue).enabled; }
};

TEST(EphemerisWindow, OpensWithItsLinesCaptionsAndHeader) {
    Started s;
    CEphView* v = s.openAfterRun(10, 0, 100);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(s.ctx().EphemerisMode);
    EXPECT_EQ(v->model().rowCount(), 10);
    EXPECT_EQ(v->model().lineText(0).trimmed(), QStringLiteral("line 1"));
    fw::ChildFrame* f = s.app.frame()->activeChildFrame();
    // In the window's header control the two header lines are joined by "\n", not by the "\r\n" of
    // ephemerisHeaderText.
    EXPECT_EQ(f->controlText(1311).toStdString(),
              pad("Equator and equinox 2000.0 Astrometric positions Accuracy: Nodes", 78) + "\n" +
                  " 095 Crimean Astrophysical Observatory, Simeis, Nauchnij Station");
    EXPECT_NE(f->barWidget(175), nullptr);
    EXPECT_EQ(v->model().ruler(), fw::from_cp1252(FormatRulerTable[2]));
    // The caps indicator pane shows the window's row count.
    EXPECT_EQ(s.app.queryCommand(fw::ids::kIndicatorCaps).text.value_or(""), "Num 10");
    // A finished run cannot be continued.
    EXPECT_FALSE(s.continueEnabled());
}

TEST(EphemerisWindow, SaveAsWritesTheTextExport) {
    Started s;
    CEphView* v = s.openAfterRun(3, 0, 100);
    ASSERT_NE(v, nullptr);
    s.files.answers.push_back((s.path("out.epr")).string());
    // The scripted answer is consumed by the save dialog; the dialog must be a save dialog with
    // the .epr extension and filter.
    ASSERT_TRUE(s.app.routeCommand(fw::ids::kFileSaveAs));
    ASSERT_EQ(s.files.asked.size(), 1u);
    EXPECT_FALSE(s.files.asked[0].open);
    EXPECT_EQ(s.files.asked[0].defaultExt, "epr");
    EXPECT_EQ(s.files.asked[0].filter, "Ephemeris files (*.epr)|*.epr|All files (*.*)|*.*||");
    // The title line is 22 blanks, "EPHEMERIDES" and "\r\n": 35 bytes.
    std::string expected = "                      EPHEMERIDES\r\n";
    // 1 + 2 + 1 + 5 header lines: record 2 keeps the observatory's name whole.
    expected += pad(kHat[0], 80) + "\r\n" + pad(kHat[1], 80) + "\r\n" + " \r\n";
    for (int r = 2; r < 7; ++r) expected += pad(kHat[r], 80) + "\r\n";
    for (int k = 1; k <= 3; ++k) expected += pad("line " + std::to_string(k), 80) + "\r\n";
    EXPECT_EQ(read_file(s.path("out.epr")), expected);
    // No message box appears when the header file is present.
    EXPECT_TRUE(s.boxes.shown.empty());

    // A run without the header file: a warning and the lines alone.
    ASSERT_NE(s.openAfterRun(3, 0, 100, std::nullopt), nullptr);
    // Clears earlier boxes so the single header warning can be counted.
    s.boxes.shown.clear();
    s.files.answers.push_back((s.path("bare.epr")).string());
    ASSERT_TRUE(s.app.routeCommand(fw::ids::kFileSaveAs));
    ASSERT_EQ(s.boxes.shown.size(), 1u);
    EXPECT_EQ(s.boxes.shown[0].text, "Warning: head file not found");
    // Without a header the export holds the title line and then the lines alone.
    EXPECT_EQ(read_file(s.path("bare.epr")), "                      EPHEMERIDES\r\n" + pad("line 1", 80) + "\r\n" +
                                                 pad("line 2", 80) + "\r\n" + pad("line 3", 80) + "\r\n");
}

// Two ephemerides, each in its own window: the earlier window's Save As and
// printed page carry the header its own run wrote, not the one the later run
// left in the working directory; the later window carries its own.
TEST(EphemerisWindow, EachWindowSavesAndPrintsTheHeaderOfItsOwnRun) {
    Started s;
    struct Window {
        const char* first;    // record 1 of its run's header
        const char* printed;  // record 1 on the page: without its leading blanks
        CEphView* view = nullptr;
    };
    Window windows[] = {
        {kHat[0], "Equator and equinox 2000.0 Astrometric positions Accuracy: Nodes"},
        {"  Ecliptic and equinox 2000.0 Apparent positions Accuracy: Integration",
         "Ecliptic and equinox 2000.0 Apparent positions Accuracy: Integration"},
    };
    for (Window& w : windows) {
        // The run's header is record 1 replaced by w.first, followed by records 2 to 7 of kHat.
        // The second run overwrites eph.hat, so the first window must already hold its own header.
        w.view = s.openAfterRun(3, 0, 100, pad(w.first, 80) + std::string(2, '\0') + hat_bytes().substr(82));
        ASSERT_NE(w.view, nullptr);
    }
    ASSERT_NE(windows[0].view, windows[1].view);
    for (const Window& w : windows) {
        SCOPED_TRACE(w.first);
        // Save As and printing act on the active window, so each window is activated before its
        // commands run.
        zeltest::activate(s.app, w.view);
        ASSERT_EQ(s.view(), w.view);
        s.files.answers.push_back((s.path("out.epr")).string());
        ASSERT_TRUE(s.app.routeCommand(fw::ids::kFileSaveAs));
        const std::string saved = read_file(s.path("out.epr"));
        // 35 bytes of title plus 80 characters and "\r\n" of record 1.
        EXPECT_EQ(saved.substr(0, 35 + 82), "                      EPHEMERIDES\r\n" + pad(w.first, 80) + "\r\n");
        // The printed page: the same header over the lines.
        const PrintPage page = zeltest::firstPrintedPage(*w.view);
        ASSERT_FALSE(page.items.empty());
        // On the page record 1 is trimmed of leading blanks and padded to 78, as in PageLayout.
        EXPECT_EQ(page.items[0].text, pad(w.printed, 78));
    }
    EXPECT_TRUE(s.boxes.shown.empty());
}

TEST(EphemerisWindow, SaveNeverWritesOverTheWorkFile) {
    Started s;
    // An interrupted run stopped at 40 percent, so the work file is one that Continue could still
    // extend.
    ASSERT_NE(s.openAfterRun(3, 1, 40), nullptr);
    const std::string before = read_file(s.path("result.ep4"));
    // Save asks for a name like Save As; cancelled, nothing is written.
    ASSERT_TRUE(s.app.routeCommand(fw::ids::kFileSave));
    // No answer is queued yet, so the dialog is cancelled and nothing is written.
    EXPECT_EQ(s.files.asked.size(), 1u);
    s.files.answers.push_back((s.path("saved.epr")).string());
    ASSERT_TRUE(s.app.routeCommand(fw::ids::kFileSave));
    // Saving must leave the work file byte for byte as it was.
    EXPECT_EQ(read_file(s.path("result.ep4")), before);
    EXPECT_EQ(read_file(s.path("saved.epr")).substr(0, 35), "                      EPHEMERIDES\r\n");
}

TEST(EphemerisWindow, ContinueAppendsTheNewRecords) {
    Started s;
    CEphView* v = s.openAfterRun(10, 1, 37);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(s.continueEnabled());
    int barAtStart = -1;
    // The hook runs during the library call: it records the progress bar's starting position and
    // appends records 11 to 15, as the library would.
    s.pkg.lib.onRun = [&] {
        barAtStart = fw::progress().position();
        append(s.path("result.ep4"), records(11, 5));
    };
    ASSERT_TRUE(s.app.routeCommand(cmd::kEphContinue));
    // Continue makes exactly one library call.
    EXPECT_EQ(s.pkg.lib.calls, std::vector<std::string>{"progr"});
    // The bar resumes from the 37 percent the run had reached, not from 0.
    EXPECT_EQ(barAtStart, 37);
    EXPECT_EQ(v->model().rowCount(), 15);
    EXPECT_EQ(v->model().lineText(14).trimmed(), QStringLiteral("line 15"));
    // The interrupted counter is reset once the continuation finishes.
    EXPECT_EQ(v->run()->counters.interrupted, 0);
    EXPECT_EQ(s.app.queryCommand(fw::ids::kIndicatorCaps).text.value_or(""), "Num 15");
    // The run has ended: nothing more to continue.
    EXPECT_FALSE(s.continueEnabled());
}

TEST(EphemerisWindow, ContinueIsRefusedWhenTheLibraryNoLongerHoldsTheRun) {
    struct Case {
        const char* what;
        std::function<void(Started&)> between;
        const char* message;
    };
    // Both cases must end in the same refusal: a task run through noteLibraryTaskRun, and the
    // opening of another ephemeris window.
    const Case cases[] = {
        {"another task ran", [](Started& s) { noteLibraryTaskRun(s.ctx()); },
         "The computing library has run another task since this ephemeris was stopped;\nit cannot be continued. "
         "Run the ephemeris again."},
        {"a new ephemeris opened",
         [](Started& s) {
             // The second, interrupted run opens its own window, which becomes active.
             s.openAfterRun(2, 1, 10);
             // Back to the first window.
             s.app.frame()->mdiArea()->setActiveSubWindow(s.app.frame()->childFrames().front());
         },
         "The computing library has run another task since this ephemeris was stopped;\nit cannot be continued. "
         "Run the ephemeris again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        CEphView* v = s.openAfterRun(10, 1, 37);
        ASSERT_NE(v, nullptr);
        c.between(s);
        // The original window must be active again before Continue is tried.
        ASSERT_EQ(s.view(), v);
        EXPECT_FALSE(s.continueEnabled());
        // Calling the handler directly, past the disabled command, shows that the refusal is made
        // inside the handler itself: no library call, a message, and the rows unchanged.
        v->OnContinue();
        EXPECT_TRUE(s.pkg.lib.calls.empty());
        ASSERT_FALSE(s.boxes.shown.empty());
        EXPECT_EQ(s.boxes.shown.back().text, c.message);
        EXPECT_EQ(v->model().rowCount(), 10);
    }
    // While another run is in progress.
    Started s;
    CEphView* v = s.openAfterRun(10, 1, 37);
    ASSERT_NE(v, nullptr);
    {
        // For the guard's scope a calculation counts as in progress; Continue is disabled and
        // refused with its own message.
        fw::BusyGuard busy;
        EXPECT_FALSE(s.continueEnabled());
        v->OnContinue();
    }
    EXPECT_TRUE(s.pkg.lib.calls.empty());
    EXPECT_EQ(s.boxes.shown.back().text, "A calculation is in progress.");
    // Afterwards the window's own run goes on.
    EXPECT_TRUE(s.continueEnabled());
}

TEST(EphemerisWindow, AStoppedContinuationCanBeContinuedAgain) {
    Started s;
    CEphView* v = s.openAfterRun(10, 1, 37);
    ASSERT_NE(v, nullptr);
    // The user stops the continuation too.
    s.pkg.lib.onRun = [&] { fw::progress().requestCancel(); };
    v->OnContinue();
    EXPECT_EQ(v->run()->counters.interrupted, 1);
    ASSERT_TRUE(v->run());
    // The continuation is counted, and the run stays open to another Continue.
    EXPECT_EQ(v->run()->counters.cont, 1);
    EXPECT_TRUE(s.continueEnabled());
}

TEST(EphemerisWindow, TheWindowDoesNotCloseDuringItsContinuation) {
    Started s;
    CEphView* v = s.openAfterRun(10, 1, 37);
    ASSERT_NE(v, nullptr);
    // QPointer becomes null if the frame is deleted, so the test can tell whether the close
    // succeeded.
    QPointer<fw::ChildFrame> frame = s.app.frame()->activeChildFrame();
    bool closed = true;
    // A close attempted while the continuation's library call is running must be refused.
    s.pkg.lib.onRun = [&] { closed = frame->close(); };
    v->OnContinue();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(frame.isNull());
}

TEST(EphemerisWindow, TheSetUpOpensAgainAfterTheWindowHasGone) {
    Started s;
    ASSERT_NE(s.openAfterRun(3, 0, 100), nullptr);
    QPointer<fw::ChildFrame> frame = s.app.frame()->activeChildFrame();
    ASSERT_TRUE(frame->close());
    // Not from inside the closing.
    EXPECT_EQ(s.reopened, 0);
    // The frame is deleted only when its deferred delete is delivered; processing events then lets
    // the reopen handler run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(s.reopened, 1);
    // The handler ran with no child frame left, and the status bar went back to a single pane.
    EXPECT_TRUE(s.windowGoneWhenReopened);
    EXPECT_EQ(s.app.frame()->statusPanes().count(), 1);

    // Once the ephemeris task is left, closing reopens nothing.
    ASSERT_NE(s.openAfterRun(3, 0, 100), nullptr);
    // With ephemeris mode off, the closing below must not call the reopen handler.
    s.ctx().EphemerisMode = false;
    s.app.frame()->activeChildFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.reopened, 1);
}

TEST(EphemerisWindow, ThePanesShowTheActiveListsCurAndNumWhileOneIsActive) {
    Started s;
    MainFrame& mf = *s.app.frame();
    const std::vector<int> setA{fw::ids::kSeparator, fw::ids::kIndicatorRec, fw::ids::kIndicatorCaps};
    ASSERT_TRUE(mf.setIndicators(setA));  // as Tasks|Ephemerides sets them
    ASSERT_NE(s.openAfterRun(10, 0, 100), nullptr);
    fw::ChildFrame* first = mf.activeChildFrame();
    // The indicators are set again before the second run, as the menu command would set them.
    ASSERT_TRUE(mf.setIndicators(setA));
    ASSERT_NE(s.openAfterRun(4, 0, 100), nullptr);
    fw::ChildFrame* second = mf.activeChildFrame();
    // selectRow takes a 0-based row; the pane shows it 1-based, so row 2 appears as "Cur 3".
    s.view()->selectRow(2);
    const auto panes = [&] {
        // Idle processing updates the pane texts; the helper reads both panes after it.
        s.app.runIdle();
        return mf.paneText(fw::ids::kIndicatorRec).toStdString() + " " +
               mf.paneText(fw::ids::kIndicatorCaps).toStdString();
    };
    EXPECT_EQ(panes(), "Cur 3 Num 4");
    // The set-up dialog opened again and cancelled: the panes stay with the
    // active list.
    mf.ResetStatusPanes();
    // Resetting the panes keeps the indicator set while an ephemeris window is active.
    EXPECT_EQ(mf.statusPanes().ids(), setA);
    EXPECT_EQ(panes(), "Cur 3 Num 4");
    // Another list made active, even after the panes were reset: its own.
    ASSERT_TRUE(mf.setIndicators({fw::ids::kSeparator}));
    // Activating the first window restores the full set and its own values, row 1 of 10.
    mf.mdiArea()->setActiveSubWindow(first);
    EXPECT_EQ(mf.statusPanes().ids(), setA);
    EXPECT_EQ(panes(), "Cur 1 Num 10");
    // The active window closed: the panes of the window that is active after
    // it.
    mf.mdiArea()->setActiveSubWindow(second);
    second->close();
    // Only the deferred delete is delivered; that is enough for the panes to follow the window
    // that is active afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mf.statusPanes().ids(), setA);
    EXPECT_EQ(panes(), "Cur 1 Num 10");
    // The last window closed: the single separator pane.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no ephemeris window left, only the separator pane remains.
    EXPECT_EQ(mf.statusPanes().ids(), std::vector<int>{fw::ids::kSeparator});
}

TEST(EphemerisWindow, PrintsThePagesOfItsLines) {
    Started s;
    CEphView* v = s.openAfterRun(100, 0, 100);
    ASSERT_NE(v, nullptr);
    // A screen-resolution PDF printer writing to a file needs no printer device.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(s.path("print.pdf").string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // printTo returns the page count: 100 lines at 45 a page on A4 portrait make 3 pages, and at
    // 30 a page in landscape make 4.
    EXPECT_EQ(v->printTo(printer), 3);
    printer.setPageOrientation(QPageLayout::Landscape);
    EXPECT_EQ(v->printTo(printer), 4);
    EXPECT_GT(fs::file_size(s.path("print.pdf")), 0u);
}

}  // namespace
