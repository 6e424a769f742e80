// What a file costs the editor: files of long, short and empty lines held
// or refused by their bytes and lines before the text is built, against
// what the window really takes when it opens, shows and saves a file, and
// under a limit of the process.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "editprice.h"
#include "framework/binfile.h"
#include "framework/memlimit.h"
#include "pad_support.h"
#include "printlayout.h"
#include "search.h"
#include "textfile.h"
#include "textview.h"
#include "zelvo/memory_support.h"

namespace {

using Source = fw::Memory::Source;
using padtest::Pad;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// A line of the catalogue of minor planets (MPCORB.DAT), 202 bytes and LF.
const std::string kCatalogueLine =
    "00001    3.33  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0789252  0.21429254   2.7656157  0 "
    "E2024-V47  7330 125 1801-2024 0.65 M-v 30k MPCLINUX   4000      (1) Ceres              20241104\n";

// A line of bytes characters, tabs and letters by turns: of all lines, the
// one whose layout costs the most.
std::string by_turns(std::size_t bytes) {
    std::string s(bytes, 'x');
    for (std::size_t i = 0; i < bytes; i += 2) s[i] = '\t';
    return s;
}

// The editor costs 5 bytes for each byte of a file and 170 for each line,
// with a share of the memory less 192 MiB (or less what is held and 48 MiB
// more, where what is held is known), 384 MiB where the memory is not
// known, for a file of at most 1 GiB. Under a group's limit of 1 GiB (room
// 872,415,232 bytes) a file of B bytes holds at most (872,415,232 - 5 B) /
// 170 lines; under one of 200 MiB holding 30 MiB (room 122 MiB,
// 127,926,272 bytes), (127,926,272 - 5 B) / 170.
TEST(PadMemory, FilesOfLongShortAndEmptyLinesAreHeldOrRefusedBeforeTheTextIsBuilt) {
    const fw::Memory parent{.bytes = GiB, .source = Source::ControlGroup, .group = "/user.slice/app.slice"};
    const fw::Memory computer{.bytes = 24 * GiB};
    const fw::Memory desktop{.bytes = 8000000000};
    const fw::Memory group200{.bytes = 200 * MiB, .taken = 30 * MiB, .source = Source::ControlGroup, .group = "/zt1"};
    const fw::Memory group120{.bytes = 120 * MiB, .taken = 40 * MiB, .source = Source::ControlGroup, .group = "/zt2"};
    const fw::Memory unknown{};
    struct Case {
        const char* what;
        fw::Memory memory;
        std::string line;
        std::uint64_t bytes;
        bool written;
        const char* refusal;  // nullptr: held
    };
    const Case cases[] = {
        {"20 MiB of empty lines, a group of 1 GiB around the program's", parent, "\n", 20 * MiB, true,
         "It holds 20,971,520 lines, more than the 4,515,044 that the memory limit of the control group "
         "/user.slice/app.slice (1.1 GB) can hold here in a file of its size."},
        {"20 MiB of empty CR LF lines, a group of 1 GiB", parent, "\r\n", 20 * MiB, true,
         "It holds 10,485,760 lines, more than the 4,515,044 that the memory limit of the control group "
         "/user.slice/app.slice (1.1 GB) can hold here in a file of its size."},
        {"20 MiB of lines of 10 bytes, a group of 1 GiB", parent, "123456789\n", 20 * MiB, true, nullptr},
        {"20 MiB of catalogue lines, a group of 1 GiB", parent, kCatalogueLine, 20 * MiB, true, nullptr},
        {"20 MiB of empty lines, a computer of 24 GiB", computer, "\n", 20 * MiB, true, nullptr},
        {"the catalogue of 303 MB, a computer of 24 GiB", computer, kCatalogueLine, 303043568, false, nullptr},
        {"the catalogue of 303 MB, a group of 1 GiB: more bytes than it holds at all", parent, kCatalogueLine,
         303043568, false,
         "It holds more than 174 MB, the largest file that the memory limit of the control group "
         "/user.slice/app.slice (1.1 GB) can hold here."},
        {"100 MB of empty lines, a computer of 8 GB", desktop, "\n", 100000000, false,
         "It holds 100,000,000 lines, more than the 42,933,372 that this computer's memory (8.0 GB) can hold here "
         "in a file of its size."},
        {"2 MB of empty lines, a group of 200 MiB holding 30 MiB: refused by it, not let through by the floor",
         group200, "\n", 2000000, true,
         "It holds 2,000,000 lines, more than the 693,683 that the memory limit of the control group /zt1 (210 MB) "
         "can hold here in a file of its size."},
        {"1 MiB of catalogue lines, a group of 120 MiB holding 40 MiB", group120, kCatalogueLine, MiB, true, nullptr},
        {"64 MiB of empty lines where the memory is not known: at most the floor's share", unknown, "\n", 64 * MiB,
         false, "It holds 67,108,864 lines, more than the 394,758 that are opened here in a file of its size."},
    };
    Pad pad;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::FileLimit limit = zpad::text_file_limit(c.memory);
        const std::uint64_t lines = c.bytes / c.line.size();
        const std::uint64_t whole = lines * c.line.size();
        EXPECT_EQ(limit.fits(whole, lines), c.refusal == nullptr);
        if (c.refusal != nullptr) {
            EXPECT_EQ(limit.refusal(whole, lines), c.refusal);
        }
        if (!c.written) continue;
        const QString path = pad.file(QStringLiteral("lines.txt"), zeltest::repeated(c.line, c.bytes));
        const fw::ReadResult r = fw::read_file(path.toStdString(), limit);
        EXPECT_EQ(static_cast<bool>(r), c.refusal == nullptr) << r.error;
        if (c.refusal != nullptr) {
            EXPECT_EQ(r.reason, c.refusal);
        }
    }
}

// The editor lays a line out whole, at up to 128 bytes for each of its
// characters, and holds up to three lines laid out at once (as many as the
// file has, when fewer); it takes no line longer than 256 KiB. A long line
// is refused beside short and empty ones where the same bytes in short
// lines are held, before the text is built. Under a group of 120 MiB
// holding 68 MiB (room 4 MiB, 4,194,304 bytes), a file of one line of
// 200,000 bytes leaves (4,194,304 - 5 x 200,000) / 128 = 24,955 for its
// line; one of three lines of 20,000 bytes (60,003 with their ends) leaves
// (4,194,304 - 5 x 60,003) / (3 x 128) = 10,141 for the longest.
TEST(PadMemory, ALongLineIsPricedByItsLayoutAndRefusedPastTheLongest) {
    const fw::Memory computer{.bytes = 24 * GiB};
    const fw::Memory tight{.bytes = 120 * MiB, .taken = 68 * MiB, .source = Source::ControlGroup, .group = "/zt"};
    const std::string longest(256 * 1024, 'x');
    const std::string shortAndEmpty = zeltest::repeated("\n", 100000) + zeltest::repeated("123456789\r\n", 100000);
    struct Case {
        const char* what;
        fw::Memory memory;
        std::string text;
        const char* refusal;  // nullptr: held
    };
    const Case cases[] = {
        {"one line of 256 KiB", computer, longest, nullptr},
        {"one line a character longer", computer, longest + "x",
         "It holds a line of 262,145 bytes; the longest line opened here has 262,144 bytes."},
        {"a line of 256 KiB among empty and short lines", computer, shortAndEmpty + longest + "\r\n" + shortAndEmpty,
         nullptr},
        {"a line a character longer among them, its end a lone CR", computer,
         shortAndEmpty + longest + "x\r" + shortAndEmpty,
         "It holds a line of 262,145 bytes; the longest line opened here has 262,144 bytes."},
        {"a line of 200,000 bytes where 4 MiB is left", tight, std::string(200000, 'x'),
         "It holds a line of 200,000 bytes, more than the 24,955 that the memory limit of the control group /zt "
         "(126 MB) can hold here in a file of its size."},
        {"a line of 20,000 bytes where 4 MiB is left", tight, std::string(20000, 'x'), nullptr},
        {"three lines of 20,000 bytes, laid out at once, where 4 MiB is left", tight,
         zeltest::repeated(std::string(20000, 'x') + "\n", 60003),
         "It holds a line of 20,000 bytes, more than the 10,141 that the memory limit of the control group /zt "
         "(126 MB) can hold here in a file of its size."},
        {"the same bytes as 2,000 lines of 100 where 4 MiB is left", tight,
         zeltest::repeated(std::string(99, 'x') + "\n", 200000), nullptr},
    };
    Pad pad;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::FileLimit limit = zpad::text_file_limit(c.memory);
        const fw::LineMeasure m = fw::measure_lines(c.text, fw::LineEnds::Any);
        EXPECT_EQ(limit.fits(c.text.size(), m.lines, m.longest), c.refusal == nullptr);
        const QString path = pad.file(QStringLiteral("lines.txt"), c.text);
        const fw::ReadResult r = fw::read_file(path.toStdString(), limit);
        EXPECT_EQ(static_cast<bool>(r), c.refusal == nullptr) << r.error;
        if (c.refusal != nullptr) {
            EXPECT_EQ(r.reason, c.refusal);
        }
    }
    // One line of 300 MB (not written here) on a large computer: refused by
    // its line, not by its size.
    const fw::FileLimit large = zpad::text_file_limit(computer);
    EXPECT_FALSE(large.fits(300000000, 1, 300000000));
    EXPECT_EQ(large.refusal(300000000, 1, 300000000),
              "It holds a line of 300,000,000 bytes; the longest line opened here has 262,144 bytes.");
}

// What the editor reckons a text to cost (0 for a text it does not take).
std::uint64_t reckoned(const std::string& text) {
    const fw::FileLimit limit = zpad::text_file_limit();
    const fw::LineMeasure m = fw::measure_lines(text, fw::LineEnds::Any);
    if (!limit.fits(text.size(), m.lines, m.longest)) return 0;
    return limit.cost.perByte * text.size() + limit.cost.perLine * m.lines +
           *limit.cost.layoutBytes(m.lines, m.longest);
}

// Why the peak of the resident memory cannot be measured here; nullptr
// where it can.
const char* peak_not_measured() {
#if defined(__SANITIZE_ADDRESS__)
    return "the address sanitizer's allocator takes memory of its own";
#endif
    if (!zeltest::PeakMemory().start()) return "the peak of the resident memory cannot be set back here";
    return nullptr;
}

// Opens, shows and saves text in a window after a first small file, and
// ends the process: with 0 when the peak of its resident memory grew by at
// most estimate and by at least 40 % of it.
[[noreturn]] void open_show_and_save(const std::string& text, const std::string& first, std::uint64_t estimate) {
    zeltest::PeakMemory peak;
    Pad pad;
    pad.window.show();
    // What a first open and save take once (the fonts, the progress box)
    // is taken before the peak is measured.
    const QString path = pad.file(QStringLiteral("lines.txt"), text);
    const auto failed = [&pad] {
        pad.dir.remove();
        ::_exit(3);
    };
    if (!pad.window.loadFile(pad.file(QStringLiteral("first.txt"), first))) failed();
    QCoreApplication::processEvents();
    if (!pad.window.save() || !peak.start() || !pad.window.loadFile(path)) failed();
    QCoreApplication::processEvents();
    if (!pad.window.save()) failed();
    // The process ends here, before the window's folder would be removed.
    pad.dir.remove();
    peak.endHeldTo(estimate);
}

// What the window really takes, measured as the peak of the resident
// memory of a process of its own (a new one for each file, so that what
// the tests before left in the allocator counts for nothing) while it
// opens, shows and saves a file (of long lines too, laid out whole), is at
// most what its limit reckons, and not far below it (at least 40 %).
TEST(PadMemory, TheReckonedCostHoldsWhatTheWindowTakes) {
    if (const char* why = peak_not_measured()) GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        std::string line;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"catalogue lines", kCatalogueLine, 4 * MiB},
        {"lines of 30 bytes", std::string(29, 'x') + "\n", 2 * MiB},
        {"lines of 10 bytes", "123456789\n", MiB},
        {"empty lines", "\n", MiB / 8},
        {"empty CR LF lines", "\r\n", MiB / 4},
        {"one line of 256 KiB of tabs and letters by turns", by_turns(256 * 1024), 256 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = zeltest::repeated(c.line, c.bytes);
        const std::uint64_t estimate = reckoned(text);
        ASSERT_GT(estimate, 0u);
        // A first file of short lines: the layout of a long one is measured.
        const std::string first = zeltest::repeated(c.line.size() < 1000 ? c.line : "x\n", 1000);
        EXPECT_EXIT(open_show_and_save(text, first, estimate), ::testing::ExitedWithCode(0), "");
    }
}

// Opens text in a window rows lines high (a first small file before it,
// so that what the fonts take once is not measured), lets act do what a
// user does in it, and saves it; ends the process: with 0 when the peak of
// its resident memory grew by at most estimate and by at least 40 % of it,
// 2 when lines that the window does not show stayed laid out.
[[noreturn]] void act_and_save(const std::string& text, std::uint64_t estimate, int height,
                               const std::function<void(Pad&, QPlainTextEdit*)>& act,
                               std::optional<std::uint64_t> least = std::nullopt) {
    zeltest::PeakMemory peak;
    Pad pad;
    pad.window.resize(760, height);
    pad.window.show();
    const QString path = pad.file(QStringLiteral("lines.txt"), text);
    const auto failed = [&pad] {
        pad.dir.remove();
        ::_exit(3);
    };
    if (!pad.window.loadFile(pad.file(QStringLiteral("first.txt"), "x\tx\n"))) failed();
    QCoreApplication::processEvents();
    if (!peak.start() || !pad.window.loadFile(path)) failed();
    QPlainTextEdit* editor = pad.window.editor();
    editor->setFocus();
    QCoreApplication::processEvents();
    act(pad, editor);
    QCoreApplication::processEvents();
    const auto* view = static_cast<const zpad::TextView*>(editor);
    const bool held =
        view->linesLaidOut() <= static_cast<std::size_t>(view->linesShown(view->viewport()->height())) + 1;
    if (!held) std::fprintf(stderr, "%zu lines laid out\n", view->linesLaidOut());
    if (!pad.window.save()) failed();
    // The process ends here, before the window's folder would be removed.
    pad.dir.remove();
    if (!held) ::_exit(2);
    peak.endHeldTo(estimate, least.value_or(estimate));
}

void press(QPlainTextEdit* editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(editor, key, modifiers);
    QCoreApplication::processEvents();
}

// Pages through the text as a user does: down to the end, to the end and
// the top at once, down again, line by line, up.
void page_through(Pad&, QPlainTextEdit* editor) {
    const int pages = editor->document()->blockCount() / 14 + 2;
    for (int i = 0; i < pages; ++i) press(editor, Qt::Key_PageDown);
    press(editor, Qt::Key_End, Qt::ControlModifier);
    press(editor, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i) press(editor, Qt::Key_PageDown);
    for (int i = 0; i < 6; ++i) press(editor, Qt::Key_Down);
    press(editor, Qt::Key_End);
    for (int i = 0; i < 3; ++i) press(editor, Qt::Key_Up);
    press(editor, Qt::Key_PageUp, Qt::ShiftModifier);
    press(editor, Qt::Key_PageUp);
}

// A key held down: bursts of presses that come faster than the window
// paints, each burst queued whole before the window paints again.
void hold(QPlainTextEdit* editor, Qt::Key key, int bursts, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int b = 0; b < bursts; ++b) {
        for (int i = 0; i < 25; ++i)
            QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, key, modifiers, QString(), true));
        QCoreApplication::processEvents();
    }
}

// What the window takes while the user pages through long lines of each
// kind beside short ones (letters; tabs, each a piece of the layout of its
// own; tabs and letters by turns; control characters) and saves them stays
// within what the editor reckons for the file, and not far below it,
// wherever the user goes in it: the widget keeps laid out only the lines
// it shows and lets go of those that leave the screen.
TEST(PadMemory, PagingThroughLongLinesStaysWithinWhatTheFileIsReckoned) {
    if (const char* why = peak_not_measured()) GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::size_t kLong = 4 * 1024 - 1;
    const struct {
        const char* what;
        std::string line;
    } kinds[] = {
        {"letters", std::string(kLong, 'x')},           {"tabs", std::string(kLong, '\t')},
        {"tabs and letters by turns", by_turns(kLong)}, {"0x01", std::string(kLong, '\x01')},
        {"0x0B", std::string(kLong, '\x0B')},           {"0x1F", std::string(kLong, '\x1F')},
        {"0x7F", std::string(kLong, '\x7F')},           {"zero bytes", std::string(kLong, '\0')},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        // 40 long lines, each between two short ones: the window shows a
        // few of each at a time.
        std::string text;
        for (int i = 0; i < 40; ++i) text += "short line\n" + k.line + "\n";
        text += "the end\n";
        const std::uint64_t estimate = reckoned(text);
        ASSERT_GT(estimate, 0u);
        EXPECT_EXIT(act_and_save(text, estimate, 300, page_through), ::testing::ExitedWithCode(0), "");
    }
}

// What the window takes while the user holds a key, searches again and
// again or copies the whole text, in a text of long lines (of letters, and
// of tabs, each a piece of the layout of its own) that end with a word,
// stays within what the editor reckons for the file: Down held from the
// top, Shift+Down (a selection), Up from the end, their presses queued
// ahead of the window's paint, in a window that shows 40 of the lines at
// once; Find Next (F3) pressed 100 times over the lines, in bursts that
// come faster than the window paints; Ctrl+A and Ctrl+C, and the copy's
// text as a program that pastes it takes it. The widget lays out each line
// the cursor enters; the line it leaves lets go at once, and a search does
// not gather the whole text.
TEST(PadMemory, AKeyHeldASearchRepeatedAndACopyOfEverythingStayWithinWhatTheFileIsReckoned) {
    if (const char* why = peak_not_measured()) GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::size_t kLong = 4 * 1024 - 1;
    const struct {
        const char* what;
        std::string line;
    } kinds[] = {{"letters", std::string(kLong - 5, 'x') + " word"}, {"tabs", std::string(kLong - 5, '\t') + " word"}};
    const struct {
        const char* what;
        void (*act)(Pad&, QPlainTextEdit*);
    } actions[] = {
        {"Down held", [](Pad&, QPlainTextEdit* editor) { hold(editor, Qt::Key_Down, 3); }},
        {"Shift+Down held", [](Pad&, QPlainTextEdit* editor) { hold(editor, Qt::Key_Down, 3, Qt::ShiftModifier); }},
        {"Up held from the end",
         [](Pad&, QPlainTextEdit* editor) {
             press(editor, Qt::Key_End, Qt::ControlModifier);
             hold(editor, Qt::Key_Up, 3);
         }},
        {"Find Next 100 times",
         [](Pad& pad, QPlainTextEdit* editor) {
             pad.window.find(QStringLiteral("word"), {});
             for (int burst = 0; burst < 4; ++burst) {
                 for (int i = 0; i < 25; ++i) QTest::keyClick(editor, Qt::Key_F3);
                 QCoreApplication::processEvents();
             }
         }},
        {"Ctrl+A, Ctrl+C",
         [](Pad&, QPlainTextEdit* editor) {
             press(editor, Qt::Key_A, Qt::ControlModifier);
             press(editor, Qt::Key_C, Qt::ControlModifier);
             // A program that pastes it takes its text.
             if (QGuiApplication::clipboard()->text().size() != editor->document()->characterCount() - 1) ::_exit(4);
         }},
    };
    for (const auto& k : kinds) {
        std::string text;
        for (int i = 0; i < 100; ++i) text += k.line + "\n";
        const std::uint64_t estimate = reckoned(text);
        ASSERT_GT(estimate, 0u);
        for (const auto& a : actions) {
            SCOPED_TRACE(std::string(k.what) + ", " + a.what);
            EXPECT_EXIT(act_and_save(text, estimate, 700, a.act), ::testing::ExitedWithCode(0), "");
        }
    }
}

// What Replace All of what by with is priced at in text.
std::uint64_t replace_all_price(const std::string& text, const QString& what, const QString& with) {
    QTextDocument doc;
    doc.setPlainText(QString::fromLatin1(text));
    return zpad::count_replace_all(doc, what, with, {}).bytes;
}

// What the window takes while the user edits stays within what the file is
// reckoned at and what the edit is priced at, and not far below it: Replace
// All that replaces long lines whole, and one that replaces a date in
// each line of the catalogue on its own; another program's text of short
// lines pasted; all of 100,000 lines deleted and brought back by Undo;
// Delete held at the end of a long line, whose join the editor refuses at
// every press, faster than the window paints.
TEST(PadMemory, EditsStayWithinWhatTheyArePriced) {
    if (const char* why = peak_not_measured()) GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string longLines = zeltest::repeated(std::string(16383, 'x') + "\n", 40 * 16384);
    const std::string catalogue = zeltest::repeated(kCatalogueLine, 4 * MiB);
    std::string pasted;
    while (pasted.size() < 2 * MiB) pasted += "pasted line of some 30 bytes\n";
    const std::string shortLines = zeltest::repeated("line\n", 100000 * 5);
    const std::string joined = zeltest::repeated(by_turns(200000) + "\n", 3 * 200001);
    const auto replaceAll = [](const char* what, const char* with) {
        return [what, with](Pad& pad, QPlainTextEdit*) {
            if (pad.window.replaceAll(QString::fromLatin1(what), QString::fromLatin1(with), {}) <= 0) ::_exit(4);
        };
    };
    const struct {
        const char* what;
        const std::string& text;
        std::uint64_t price;
        std::function<void(Pad&, QPlainTextEdit*)> act;
        // Where the window lays out fewer long lines than it may (one of
        // three): what it must take at least.
        std::optional<std::uint64_t> least = std::nullopt;
    } cases[] = {
        {"Replace All of x by y in 40 lines of 16 KiB, each replaced whole", longLines,
         replace_all_price(longLines, QStringLiteral("x"), QStringLiteral("y")), replaceAll("x", "y")},
        {"Replace All of a date in the catalogue, each replaced on its own", catalogue,
         replace_all_price(catalogue, QStringLiteral("K2555"), QStringLiteral("K2556")), replaceAll("K2555", "K2556")},
        {"another program's 2 MiB of short lines pasted", catalogue,
         // The text held (2 bytes a character) and put in (2 more), and
         // its lines.
         4 * pasted.size() +
             zpad::kEditBytesPerLine * static_cast<std::uint64_t>(std::count(pasted.begin(), pasted.end(), '\n')),
         [&pasted](Pad& pad, QPlainTextEdit* editor) {
             auto owner = std::make_unique<padtest::ScriptedOwner>();
             owner->holds(pasted);
             padtest::view_of(pad).setForeignText(std::move(owner));
             QGuiApplication::clipboard()->setText(QStringLiteral("not this"));
             press(editor, Qt::Key_V, Qt::ControlModifier);
             if (editor->document()->blockCount() < 10000 || !pad.boxes.shown.empty()) ::_exit(4);
         }},
        {"all of 100,000 lines deleted, then brought back by Undo", shortLines, 100000 * zpad::kRestoredBytesPerLine,
         [](Pad&, QPlainTextEdit* editor) {
             press(editor, Qt::Key_A, Qt::ControlModifier);
             press(editor, Qt::Key_Delete);
             press(editor, Qt::Key_Z, Qt::ControlModifier);
             if (editor->document()->blockCount() != 100001) ::_exit(4);
         }},
        {"Delete held at the end of a long line, refused at every press", joined, 0,
         [](Pad& pad, QPlainTextEdit* editor) {
             press(editor, Qt::Key_End);
             const QString before = editor->toPlainText();
             hold(editor, Qt::Key_Delete, 4);
             if (editor->toPlainText() != before || pad.boxes.shown.size() != 100) ::_exit(4);
         },
         // The file and the layout of one of its lines.
         5 * joined.size() + 128 * 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t estimate = reckoned(c.text) + c.price;
        ASSERT_GT(reckoned(c.text), 0u);
        EXPECT_EXIT(act_and_save(c.text, estimate, 700, c.act, c.least), ::testing::ExitedWithCode(0), "");
    }
}

// Opens and shows text in a window (a first small file printed and
// previewed before it, so that what the fonts and the printer take once is
// not measured), prints it to a PDF file and makes the pages of its print
// preview (a QPrintPreviewWidget on the same printer, not shown: its window
// is the program's own growth), and ends the process: with 0 when the peak
// of its resident memory grew by at most what the file is reckoned at while
// it opened, and then, while it was printed and previewed, by at most what
// the preview's pages are reckoned at and by at least 40 % of it; 5 when
// the file took more, 4 when the preview did not make the pages counted.
[[noreturn]] void print_and_preview(const std::string& text) {
    zeltest::PeakMemory peak;
    Pad pad;
    pad.window.show();
    const QString path = pad.file(QStringLiteral("lines.txt"), text);
    const auto failed = [&pad](int code) {
        pad.dir.remove();
        ::_exit(code);
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pad.dir.filePath(QStringLiteral("out.pdf")));
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    const auto print_both = [&] {
        pad.window.paintPages(printer);
        QPrintPreviewWidget view(&printer);
        QObject::connect(&view, &QPrintPreviewWidget::paintRequested,
                         [&pad](QPrinter* target) { pad.window.paintPages(*target); });
        view.updatePreview();
        return view.pageCount();
    };
    if (!pad.window.loadFile(pad.file(QStringLiteral("first.txt"), "x\tx\n"))) failed(3);
    print_both();
    QCoreApplication::processEvents();
    if (!peak.start() || !pad.window.loadFile(path)) failed(3);
    QCoreApplication::processEvents();
    if (const std::uint64_t opened = peak.grown(), estimate = reckoned(text); opened > estimate) {
        std::fprintf(stderr, "the file took %llu bytes, reckoned %llu\n", static_cast<unsigned long long>(opened),
                     static_cast<unsigned long long>(estimate));
        failed(5);
    }
    if (!peak.start()) failed(3);
    const zpad::PageMaker::Count pages = pad.window.printedPages(printer);
    if (static_cast<std::uint64_t>(print_both()) != pages.pages) failed(4);
    // The process ends here, before the window's folder would be removed.
    pad.dir.remove();
    peak.endHeldTo(zpad::preview_bytes(pages));
}

// A print to a PDF file, which goes a page at a time, and the print
// preview, which holds every page until it is closed, of 100 long lines of
// letters, of tabs and letters by turns and of tabs (each tab up to 8
// blanks on paper) take at most what the preview's pages are reckoned at
// beside the file, and not far below it: the text is laid out a line at a
// time, never gathered whole, and the PDF printer holds next to nothing for
// each page.
TEST(PadMemory, APrintAndThePrintPreviewOfLongLinesStayWithinWhatTheyAreReckoned) {
    if (const char* why = peak_not_measured()) GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        std::string line;
    } kinds[] = {
        {"letters", std::string(16 * 1024, 'x')},
        {"tabs and letters by turns", by_turns(8 * 1024)},
        {"tabs", std::string(4 * 1024, '\t')},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        std::string text;
        for (int i = 0; i < 100; ++i) text += k.line + "\n";
        ASSERT_GT(reckoned(text), 0u);
        EXPECT_EXIT(print_and_preview(text), ::testing::ExitedWithCode(0), "");
    }
}

// Opens and shows text in a window, shows its print preview (File > Print
// Preview, its dialog closed once it is shown) and ends the process: with
// 0 when the resident memory after the preview is at most a quarter of
// what the preview's pages are reckoned at above what it was before (a
// first preview of a small file, so that what the dialog takes once is not
// measured), 4 when the preview did not show the pages counted.
[[noreturn]] void preview_and_close(const std::string& text) {
    Pad pad;
    pad.window.show();
    const auto failed = [&pad](int code) {
        pad.dir.remove();
        ::_exit(code);
    };
    int shown = -1;
    const auto preview = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                shown = dlg->findChild<QPrintPreviewWidget*>()->pageCount();
                dlg->reject();
            }
        });
        pad.window.printPreview();
        QCoreApplication::processEvents();
    };
    if (!pad.window.loadFile(pad.file(QStringLiteral("first.txt"), "x\tx\n"))) failed(3);
    preview();
    if (!pad.window.loadFile(pad.file(QStringLiteral("lines.txt"), text))) failed(3);
    QCoreApplication::processEvents();
    ::malloc_trim(0);
    const std::uint64_t before = zeltest::status_bytes("VmRSS");
    preview();
    const std::uint64_t after = zeltest::status_bytes("VmRSS");
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    const zpad::PageMaker::Count pages = pad.window.printedPages(printer);
    pad.dir.remove();
    std::fprintf(stderr, "%d pages shown; %llu bytes held after the preview, its pages reckoned %llu\n", shown,
                 static_cast<unsigned long long>(after > before ? after - before : 0),
                 static_cast<unsigned long long>(zpad::preview_bytes(pages)));
    if (shown < 0 || static_cast<std::uint64_t>(shown) != pages.pages) ::_exit(4);
    ::_exit(after <= before + zpad::preview_bytes(pages) / 4 ? 0 : 1);
}

// The printer keeps the pages of its last preview: once the preview is
// closed, they are let go of and their memory goes back to the system.
TEST(PadMemory, AClosedPrintPreviewLetsGoOfItsPages) {
    if (const char* why = peak_not_measured()) GTEST_SKIP() << why;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string text;
    for (int i = 0; i < 100; ++i) text += std::string(16 * 1024, 'x') + "\n";
    EXPECT_EXIT(preview_and_close(text), ::testing::ExitedWithCode(0), "");
}

// The editor writes no file unasked that it would then refuse to open.
// Three lines of 256 KiB: the first two joined by the keys (End, Delete)
// is refused with the reason the open would give, and changes nothing. A
// text joined so all the same (by the program, past the keys), saved,
// brings the question with the reason; No keeps the file as it was and the
// text unsaved, Yes writes it (and the editor then refuses it, as it
// said). A text that opens again is saved without a word.
TEST(PadMemory, ASaveThatCouldNotBeOpenedAgainIsAskedFirst) {
    Pad pad;
    const std::string line(256 * 1024, 'x');
    const std::string bytes = line + "\r\n" + line + "\r\n" + line + "\r\n";
    const QString path = pad.file(QStringLiteral("long.txt"), bytes);
    ASSERT_TRUE(pad.window.loadFile(path));
    QPlainTextEdit* editor = pad.window.editor();
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(editor, Qt::Key_End);
    const QString shown = editor->toPlainText();
    QTest::keyClick(editor, Qt::Key_Delete);
    const std::string reason = "It holds a line of 524,288 bytes; the longest line opened here has 262,144 bytes.";
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text,
              "Delete cannot be done: the text would hold a line that the editor does not open.\n" + reason);
    EXPECT_EQ(editor->toPlainText(), shown);
    EXPECT_FALSE(pad.window.isModified());
    pad.boxes.shown.clear();
    editor->textCursor().deleteChar();
    pad.boxes.answers = {fw::Answer::No};
    EXPECT_FALSE(pad.window.save());
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text,
              "long.txt could not be opened here again once it is saved:\n" + reason + "\nSave anyway?");
    EXPECT_EQ(padtest::read_bytes(path), bytes);
    EXPECT_TRUE(pad.window.isModified());
    pad.boxes.answers = {fw::Answer::Yes};
    EXPECT_TRUE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), line + line + "\r\n" + line + "\r\n");
    QString error;
    EXPECT_FALSE(zpad::read_file(path, &error));
    EXPECT_EQ(error.toStdString(), reason);
    // The lines parted again: saved without the question.
    editor->undo();
    pad.boxes.shown.clear();
    EXPECT_TRUE(pad.window.save());
    EXPECT_TRUE(pad.boxes.shown.empty());
    EXPECT_EQ(padtest::read_bytes(path), bytes);
}

// What a new window would say of bytes saved: nothing where it opens them,
// whatever this window holds now; the refusal of a line too long, of more
// lines or bytes than the memory holds.
TEST(PadMemory, WhatANewWindowWouldRefuseIsKnownBeforeTheSave) {
    const fw::Memory group{.bytes = 300 * MiB, .taken = 280 * MiB, .source = Source::ControlGroup, .group = "/zt"};
    const struct {
        const char* what;
        std::string bytes;
        const char* refusal;
    } cases[] = {
        {"lines of the catalogue, though this window holds nearly all the group",
         zeltest::repeated(kCatalogueLine, MiB), ""},
        {"a line one byte too long", std::string(256 * 1024 + 1, 'x') + "\n",
         "It holds a line of 262,145 bytes; the longest line opened here has 262,144 bytes."},
        {"more empty lines than the group's room holds", std::string(800000, '\n'),
         "It holds 800,000 lines, more than the 642,624 that the memory limit of the control group /zt (315 MB) can "
         "hold here in a file of its size."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zpad::reopen_refusal(c.bytes, group), c.refusal);
    }
}

// Under a limit of the process's address space (in a child process), 20
// MiB of empty lines is refused with the limit named, and a file of
// catalogue lines is read.
TEST(PadMemory, UnderALimitOfTheProcessEmptyLinesAreRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime cannot live under a limit of address space";
#endif
    Pad pad;
    const QString empty = pad.file(QStringLiteral("empty.txt"), std::string(20 * MiB, '\n'));
    const QString catalogue = pad.file(QStringLiteral("MPCORB.DAT"), zeltest::repeated(kCatalogueLine, 4 * MiB));
    const std::string got = zeltest::under_address_limit(800 * MiB, [&] {
        QString error;
        std::string out = zpad::read_file(empty, &error) ? "read" : error.toStdString();
        out += '|';
        const std::optional<std::string> bytes = zpad::read_file(catalogue, &error);
        out += bytes ? std::to_string(bytes->size()) : error.toStdString();
        return out;
    });
    const std::size_t bar = got.find('|');
    ASSERT_NE(bar, std::string::npos) << got;
    const std::string refused = got.substr(0, bar);
    EXPECT_EQ(refused.rfind("It holds 20,971,520 lines, more than the ", 0), 0u) << refused;
    EXPECT_NE(refused.find(" that the process's memory limit ("), std::string::npos) << refused;
    EXPECT_EQ(got.substr(bar + 1), std::to_string(4 * MiB / kCatalogueLine.size() * kCatalogueLine.size()));
}

}  // namespace
