// Every edit of the editor's text passes one gate before it changes
// anything: what the edit brings and the lines it leaves are known first,
// and an edit that would leave a line longer than the editor opens, or
// that takes more than the memory has room for, is refused with a message
// that names it, the text (and the user's unsaved word in it) as it was.
// Another program's text is priced from its size before any of it comes,
// then a piece at a time, and given up once it passes the room.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editprice.h"
#include "framework/memlimit.h"
#include "pad_support.h"
#include "padwindow.h"
#include "textview.h"

namespace {

using padtest::ample_memory;
using padtest::Pad;
using padtest::room_of;
using padtest::ScriptedOwner;
using padtest::view_of;
using zpad::PasteSource;
using zpad::SelectionEncoding;
using zpad::SelectionOutcome;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// A window on a file whose lines are: 0 "short line", 1 of 140,000 "a",
// 2 of 140,000 "b", 3 of 262,144 "c" (the longest line the editor opens),
// 4 "the end"; with a word typed into line 0 and not saved.
struct GatePad : Pad {
    ScriptedOwner* owner = nullptr;
    QString path;

    GatePad() {
        path = file(QStringLiteral("lines.txt"), "short line\r\n" + std::string(140000, 'a') + "\r\n" +
                                                     std::string(140000, 'b') + "\r\n" + std::string(262144, 'c') +
                                                     "\r\nthe end\r\n");
        EXPECT_TRUE(window.loadFile(path));
        auto scripted = std::make_unique<ScriptedOwner>();
        owner = scripted.get();
        view().setForeignText(std::move(scripted));
        // The widget pastes only where its own clipboard offers something,
        // as the X server's always does.
        QGuiApplication::clipboard()->setText(QStringLiteral("not this"));
        view().setMemory(ample_memory);
        go(0, 5);
        QTest::keyClicks(&view(), QStringLiteral("typed "));
    }
    zpad::TextView& view() { return view_of(*this); }
    // The position of column of line.
    int at(int line, int column) const {
        return window.editor()->document()->findBlockByNumber(line).position() + column;
    }
    int lineEnd(int line) const {
        const QTextBlock b = window.editor()->document()->findBlockByNumber(line);
        return b.position() + b.length() - 1;
    }
    void go(int line, int column) { place(at(line, column)); }
    void place(int pos) {
        QTextCursor c = view().textCursor();
        c.setPosition(pos);
        view().setTextCursor(c);
    }
    void choose(int from, int to) {
        QTextCursor c = view().textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        view().setTextCursor(c);
    }
    QAction* menuAction(const QString& text) {
        for (QAction* a : window.findChildren<QAction*>())
            if (a->text() == text) return a;
        return nullptr;
    }
    // The action of the view's own menu of this name (edit-undo, ...).
    QAction* contextAction(const char* name) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                               view().viewport()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(view().viewport(), &menu);
        QAction* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible()) {
                for (QAction* a : m->actions())
                    if (a->objectName() == QLatin1String(name)) found = a;
                m->close();
            }
        return found;
    }
    // Another program's text dragged to the cursor and dropped there.
    void drop(const QString& text) {
        QMimeData data;
        data.setText(text);
        view().ensureCursorVisible();
        const QPoint there = view().cursorRect().center();
        QDragEnterEvent enter(there, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view().viewport(), &enter);
        QDragMoveEvent move(there, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view().viewport(), &move);
        QDropEvent e(QPointF(there), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view().viewport(), &e);
    }
};

const std::string kLineTooLong = "the text would hold a line that the editor does not open.\n";
std::string too_long(const char* edit, std::uint64_t bytes) {
    return std::string(edit) + " cannot be done: " + kLineTooLong + "It holds a line of " + fw::with_commas(bytes) +
           " bytes; the longest line opened here has 262,144 bytes.";
}

// Each way to edit, where the edit would leave a line longer than the
// editor opens: refused with the message that names it, the text byte for
// byte as it was, the word typed still there and still unsaved; and the
// same way where the line stays within it: done.
TEST(PadGate, NoEditLeavesALineLongerThanTheEditorOpens) {
    struct Case {
        const char* what;
        std::function<void(GatePad&)> refused;  // does the edit that is refused
        std::string message;
        std::function<void(GatePad&)> done;  // the same way, an edit that is done
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](GatePad& p) { QTest::keyClick(&p.view(), k, m); };
    };
    const Case cases[] = {
        {"a key typed at the end of the longest line",
         [&](GatePad& p) {
             p.place(p.lineEnd(3));
             QTest::keyClick(&p.view(), Qt::Key_X);
         },
         too_long("Typing", 262145),
         [&](GatePad& p) {
             p.place(p.lineEnd(2));
             QTest::keyClick(&p.view(), Qt::Key_X);
         }},
        {"a key typed over the middle of two long lines",
         [&](GatePad& p) {
             p.choose(p.at(1, 139000), p.at(2, 10));
             QTest::keyClick(&p.view(), Qt::Key_X);
         },
         too_long("Typing", 139000 + 1 + 139990),
         [&](GatePad& p) {
             p.choose(p.at(1, 100000), p.at(2, 30000));
             QTest::keyClick(&p.view(), Qt::Key_X);
         }},
        {"Delete at the end of a long line",
         [&](GatePad& p) {
             p.place(p.lineEnd(1));
             key(Qt::Key_Delete)(p);
         },
         too_long("Delete", 280000),
         [&](GatePad& p) {
             p.place(p.lineEnd(0));
             key(Qt::Key_Delete)(p);
         }},
        {"Ctrl+Delete at the end of a long line",
         [&](GatePad& p) {
             p.place(p.lineEnd(1));
             key(Qt::Key_Delete, Qt::ControlModifier)(p);
         },
         too_long("Delete", 280000),
         [&](GatePad& p) {
             p.place(p.lineEnd(4));
             key(Qt::Key_Delete, Qt::ControlModifier)(p);
         }},
        {"Backspace at the start of a long line",
         [&](GatePad& p) {
             p.go(2, 0);
             key(Qt::Key_Backspace)(p);
         },
         too_long("Backspace", 280000),
         [&](GatePad& p) {
             p.go(1, 0);
             key(Qt::Key_Backspace)(p);
         }},
        {"Ctrl+Backspace at the start of a long line",
         [&](GatePad& p) {
             p.go(2, 0);
             key(Qt::Key_Backspace, Qt::ControlModifier)(p);
         },
         too_long("Backspace", 280000),
         [&](GatePad& p) {
             p.go(1, 0);
             key(Qt::Key_Backspace, Qt::ControlModifier)(p);
         }},
        {"Cut from the end of one long line to the start of the next",
         [&](GatePad& p) {
             p.choose(p.at(1, 139000), p.at(2, 1000));
             key(Qt::Key_X, Qt::ControlModifier)(p);
         },
         too_long("Cut", 139000 + 139000),
         [&](GatePad& p) {
             p.choose(p.at(1, 1000), p.at(2, 1000));
             key(Qt::Key_X, Qt::ControlModifier)(p);
         }},
        {"the view's menu, Delete",
         [&](GatePad& p) {
             p.choose(p.at(1, 139000), p.at(2, 1000));
             QAction* a = p.contextAction("edit-delete");
             ASSERT_NE(a, nullptr);
             a->trigger();
         },
         too_long("Delete", 139000 + 139000),
         [&](GatePad& p) {
             p.choose(p.at(1, 1000), p.at(2, 1000));
             QAction* a = p.contextAction("edit-delete");
             ASSERT_NE(a, nullptr);
             a->trigger();
         }},
        {"Ctrl+V of this program's own copy into a long line",
         [&](GatePad& p) {
             QGuiApplication::clipboard()->setText(QString(130000, u'p'));
             p.view().setForeignText(nullptr);
             p.go(1, 70000);
             key(Qt::Key_V, Qt::ControlModifier)(p);
         },
         too_long("Paste", 270000),
         [&](GatePad& p) {
             QGuiApplication::clipboard()->setText(QString(120000, u'p'));
             p.view().setForeignText(nullptr);
             p.go(1, 70000);
             key(Qt::Key_V, Qt::ControlModifier)(p);
         }},
        {"Shift+Insert of another program's text into a long line",
         [&](GatePad& p) {
             p.owner->holds(std::string(130000, 'p'));
             p.go(2, 70000);
             key(Qt::Key_Insert, Qt::ShiftModifier)(p);
         },
         too_long("Paste", 270000),
         [&](GatePad& p) {
             p.owner->holds(std::string(120000, 'p') + "\n" + std::string(120000, 'q'));
             p.go(2, 70000);
             key(Qt::Key_Insert, Qt::ShiftModifier)(p);
         }},
        {"a drop of another program's text into a long line",
         [&](GatePad& p) {
             p.owner->holds(std::string(130000, 'p'));
             p.go(2, 70000);
             p.drop(QStringLiteral("offered"));
         },
         too_long("Drop", 270000),
         [&](GatePad& p) {
             p.owner->holds("dropped");
             p.go(2, 70000);
             p.drop(QStringLiteral("offered"));
         }},
        {"an input method's text at the end of the longest line",
         [&](GatePad& p) {
             p.place(p.lineEnd(3));
             QInputMethodEvent e;
             e.setCommitString(QStringLiteral("\u00e9"));
             QCoreApplication::sendEvent(&p.view(), &e);
         },
         too_long("Typing", 262145),
         [&](GatePad& p) {
             p.place(p.lineEnd(0));
             QInputMethodEvent e;
             e.setCommitString(QStringLiteral("\u00e9"));
             QCoreApplication::sendEvent(&p.view(), &e);
         }},
        {"Replace of a match by a long text",
         [&](GatePad& p) {
             p.window.find(QStringLiteral("bbb"), {});
             p.window.replace(QStringLiteral("bbb"), QString(130000, u'r'), {});
         },
         too_long("Replace", 140000 - 3 + 130000),
         [&](GatePad& p) {
             p.window.find(QStringLiteral("bbb"), {});
             p.window.replace(QStringLiteral("bbb"), QString(120000, u'r'), {});
         }},
        {"Replace All that grows a long line",
         [&](GatePad& p) { p.window.replaceAll(QStringLiteral("b"), QStringLiteral("bb"), {}); },
         too_long("Replace All", 280000),
         [&](GatePad& p) { p.window.replaceAll(QStringLiteral("bbb"), QStringLiteral("bbbb"), {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            GatePad pad;
            const QString before = pad.text();
            pad.boxes.shown.clear();
            c.refused(pad);
            ASSERT_EQ(pad.boxes.shown.size(), 1u);
            EXPECT_EQ(pad.boxes.shown[0].text, c.message);
            EXPECT_EQ(pad.text(), before);
            EXPECT_TRUE(pad.window.isModified());
            // The word typed is still there, and a save keeps it.
            EXPECT_TRUE(pad.window.save());
            EXPECT_EQ(padtest::read_bytes(pad.path).substr(0, 18), "shorttyped  line\r\n");
        }
        {
            GatePad pad;
            const QString before = pad.text();
            pad.boxes.shown.clear();
            c.done(pad);
            EXPECT_TRUE(pad.boxes.shown.empty());
            EXPECT_NE(pad.text(), before);
        }
    }
}

}  // namespace

namespace {

// The text a document holds from start to end, as the clipboard takes it
// (a line break between lines).
QString as_lines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar c : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)})
        text.replace(c, u'\n');
    return text;
}

// What an edit takes against the memory's room: refused where the room
// does not hold it, with what it takes and what the room is, the text as
// it was; another program's text priced from the size it tells before any
// of it comes, then as its pieces come, given up at the piece that passes
// the room, and taken whole and exact where it fits; an owner that does
// not answer.
TEST(PadGate, WhatAnEditTakesIsHeldToTheMemorysRoom) {
    const std::string room40 =
        "more than the 42 MB that the memory limit of the control group /zt (315 MB) leaves here.";
    struct Case {
        const char* what;
        std::uint64_t room;
        std::function<void(GatePad&)> act;
        std::string message;  // prefix of the message; empty: none, and the text changed
        std::string ending;   // how the message ends
    };
    const auto paste = [](GatePad& p) {
        p.go(0, 11);
        QTest::keyClick(&p.view(), Qt::Key_V, Qt::ControlModifier);
    };
    const Case cases[] = {
        {"150,000,000 bytes told whole", MiB,
         [&](GatePad& p) {
             p.owner->size = 150000000;
             p.owner->bytes = [](std::uint64_t, std::uint64_t n) { return std::string(n, 'x'); };
             paste(p);
             EXPECT_EQ(p.owner->handed, 0u);
         },
         "The text of the Clipboard (150,000,000 bytes) cannot be pasted: it takes at least 200 MB, more than the 1 "
         "MB that the memory limit of the control group /zt (315 MB) leaves here.",
         ""},
        {"at least 150,000,000 bytes told before an incremental transfer", MiB,
         [&](GatePad& p) {
             p.owner->size = 150000000;
             p.owner->incremental = true;
             p.owner->announced = 150000000;
             p.owner->bytes = [](std::uint64_t, std::uint64_t n) { return std::string(n, 'x'); };
             paste(p);
             EXPECT_EQ(p.owner->handed, 0u);
         },
         "The text of the Clipboard (at least 150,000,000 bytes) cannot be pasted: it takes at least 200 MB, more "
         "than the 1 MB that the memory limit of the control group /zt (315 MB) leaves here.",
         ""},
        {"3,000,000 lines ended by a CR alone, of a size not told: given up at the second piece", 40 * MiB,
         [&](GatePad& p) {
             p.owner->size = 3000000;
             p.owner->incremental = true;
             p.owner->bytes = [](std::uint64_t, std::uint64_t n) { return std::string(n, '\r'); };
             paste(p);
             EXPECT_EQ(p.owner->handed, 2 * 65536u);
         },
         "The text of the Clipboard cannot be pasted: its first 131,072 characters in 131,073 lines take 74 MB, ",
         room40},
        {"1,000,000 paragraphs (U+2029), 3 bytes each", 40 * MiB,
         [&](GatePad& p) {
             std::string all;
             for (int i = 0; i < 1000000; ++i) all += "\xE2\x80\xA9";
             p.owner->holds(all);
             paste(p);
             EXPECT_LT(p.owner->handed, 3000000u / 2);
         },
         "The text of the Clipboard (3,000,000 bytes) cannot be pasted: its first ", room40},
        {"a line of a size not told, longer than the editor opens", 40 * MiB,
         [&](GatePad& p) {
             p.owner->size = 150000000;
             p.owner->incremental = true;
             p.owner->bytes = [](std::uint64_t, std::uint64_t n) { return std::string(n, 'x'); };
             paste(p);
             EXPECT_EQ(p.owner->handed, 4 * 65536u);
         },
         too_long("Paste", 11 + 4 * 65536 + 5), ""},
        {"an owner that does not answer", 40 * MiB,
         [&](GatePad& p) {
             p.owner->answers = false;
             paste(p);
         },
         "The text of the Clipboard cannot be pasted: the program that holds it does not answer.", ""},
        {"this program's own copy of 10,000 lines", 1 * MiB,
         [&](GatePad& p) {
             p.view().setForeignText(nullptr);
             QGuiApplication::clipboard()->setText(QString(10000, u'\n'));
             paste(p);
         },
         // 2 bytes a character and 560 a line: 20,000 + 5,600,000.
         "The text of the Clipboard (10,000 characters in 10,001 lines) cannot be pasted: it takes 6 MB, more than "
         "the 1 MB that the memory limit of the control group /zt (315 MB) leaves here.",
         ""},
        {"Replace All of 140,000 matches in one line: the line replaced whole", 40 * 1024,
         [&](GatePad& p) { p.window.replaceAll(QStringLiteral("a"), QStringLiteral("z"), {}); },
         // The line's 140,000 new characters and 100 bytes for the line.
         "Replacing the 140,000 matches of \"a\" cannot be done: it takes 280,100 bytes, more than the 40,960 bytes "
         "that the memory limit of the control group /zt (315 MB) leaves here.",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GatePad pad;
        const QString before = pad.text();
        pad.view().setMemory([room = c.room] { return room_of(room); });
        pad.boxes.shown.clear();
        c.act(pad);
        ASSERT_EQ(pad.boxes.shown.size(), 1u);
        const std::string& shown = pad.boxes.shown[0].text;
        EXPECT_EQ(shown.substr(0, c.message.size()), c.message);
        EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), c.ending.size())), c.ending);
        EXPECT_EQ(pad.text(), before);
        EXPECT_TRUE(pad.window.isModified());
    }
}

// Another program's text that fits goes in whole and exact, as one step to
// undo, however its pieces cut its characters (a character of two, three
// or four bytes, a CR and its LF) and whatever ends its lines; in Latin-1
// as much as in UTF-8.
TEST(PadGate, AnotherProgramsTextComesInWholeWhereItFits) {
    std::string utf8;
    for (int i = 0; i < 1000; ++i)
        utf8 += "line " + std::to_string(i) + " caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E" +
                (i % 4 == 0   ? "\r\n"
                 : i % 4 == 1 ? "\r"
                 : i % 4 == 2 ? "\xE2\x80\xA8"
                              : "\xE2\x80\xA9");
    const struct {
        const char* what;
        std::string bytes;
        SelectionEncoding encoding;
        QString expected;
        std::uint64_t piece;
    } cases[] = {
        {"UTF-8 in pieces of 7 bytes", utf8, SelectionEncoding::Utf8, QString::fromUtf8(utf8), 7},
        {"UTF-8 in one piece", utf8, SelectionEncoding::Utf8, QString::fromUtf8(utf8), 1 << 20},
        {"Latin-1", "caf\xE9\r\n\xA0x", SelectionEncoding::Latin1, QString::fromLatin1("caf\xE9\r\n\xA0x"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GatePad pad;
        const QString before = pad.text();
        pad.owner->holds(c.bytes);
        pad.owner->encoding = c.encoding;
        pad.owner->piece = c.piece;
        pad.go(0, 11);
        const int start = pad.view().textCursor().position();
        QTest::keyClick(&pad.view(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(pad.boxes.shown.empty());
        const int end = pad.view().textCursor().position();
        EXPECT_EQ(pad.view().textOf(start, end), as_lines(c.expected));
        pad.view().undo();
        EXPECT_EQ(pad.text(), before);
    }
}

// Undo and Redo bring back lines that an edit removed or made: held to the
// room, refused where it does not hold them, and done where it does.
TEST(PadGate, UndoAndRedoArePricedByTheLinesTheyBringBack) {
    Pad pad;
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += "line\r\n";
    ASSERT_TRUE(pad.window.loadFile(pad.file(QStringLiteral("lines.txt"), lines)));
    zpad::TextView& view = view_of(pad);
    view.setMemory(ample_memory);
    const QString whole = pad.text();
    const std::string tight =
        " lines it brings back take 4 MB, more than the 1 MB that the memory limit of the control group /zt (315 MB) "
        "leaves here.";
    // All of it deleted, then brought back: 10,000 lines at 360 bytes
    // (3,600,000).
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_TRUE(pad.text().isEmpty());
    view.setMemory([] { return room_of(MiB); });
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text, "Undo cannot be done: the 10,000" + tight);
    EXPECT_TRUE(pad.text().isEmpty());
    view.setMemory(ample_memory);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pad.text(), whole);
    // A paste of 10,000 lines, undone, then redone.
    QGuiApplication::clipboard()->setText(QString(10000, u'\n'));
    view.moveCursor(QTextCursor::End);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    const QString pasted = pad.text();
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pad.text(), whole);
    view.setMemory([] { return room_of(MiB); });
    pad.boxes.shown.clear();
    QTest::keySequence(&view, QKeySequence(QKeySequence::Redo));
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text, "Redo cannot be done: the 10,000" + tight);
    EXPECT_EQ(pad.text(), whole);
    view.setMemory(ample_memory);
    QTest::keySequence(&view, QKeySequence(QKeySequence::Redo));
    EXPECT_EQ(pad.text(), pasted);
    // The Edit menu's Undo and the view's own menu pass the same gate.
    view.setMemory([] { return room_of(MiB); });
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pad.text(), whole);
    pad.boxes.shown.clear();
    QAction* redo = nullptr;
    {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), view.viewport()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(view.viewport(), &menu);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible())
                for (QAction* a : m->actions())
                    if (a->objectName() == QLatin1String("edit-redo")) redo = a;
    }
    ASSERT_NE(redo, nullptr);
    redo->trigger();
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.text(), whole);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w) != nullptr) w->close();
}

// The characters and lines of a text as the editor's insert makes them,
// a piece at a time.
TEST(PadGate, TextShapeCountsLinesAsTheInsertMakesThem) {
    const struct {
        const char* what;
        std::vector<QString> pieces;
        std::uint64_t characters, lineEnds, blockEnds, first, last, inner;
    } cases[] = {
        {"no line end", {QStringLiteral("abc"), QStringLiteral("de")}, 5, 0, 0, 5, 5, 0},
        {"LF, CR LF and a CR alone", {QStringLiteral("a\nbb\r\nccc\rdddd")}, 14, 3, 3, 1, 4, 3},
        {"CR LF cut between two pieces", {QStringLiteral("ab\r"), QStringLiteral("\ncd")}, 6, 1, 1, 2, 2, 0},
        {"two CRs, then an LF", {QStringLiteral("a\r\r\nb")}, 5, 2, 2, 1, 1, 0},
        {"U+2029 parts, U+2028 breaks within", {QString::fromUtf16(u"ab\u2029cd\u2028ef")}, 8, 2, 1, 2, 5, 0},
        {"the marks of a frame", {QString::fromUtf16(u"a\uFDD0b\uFDD1c")}, 5, 2, 2, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zpad::TextShape shape;
        for (const QString& p : c.pieces) shape.add(p);
        EXPECT_EQ(shape.characters(), c.characters);
        EXPECT_EQ(shape.lineEnds(), c.lineEnds);
        EXPECT_EQ(shape.blockEnds(), c.blockEnds);
        EXPECT_EQ(shape.first(), c.first);
        EXPECT_EQ(shape.last(), c.last);
        EXPECT_EQ(shape.longestInner(), c.inner);
    }
    // What an edit leaves around it.
    zpad::TextShape one(QStringLiteral("xyz"));
    EXPECT_EQ(zpad::longest_line_left(10, one, 20), 33u);
    zpad::TextShape three(QStringLiteral("x\nyyyyyyy\nzz"));
    EXPECT_EQ(zpad::longest_line_left(10, three, 20), 22u);
    EXPECT_EQ(zpad::longest_line_left(1, three, 1), 7u);
}

}  // namespace
