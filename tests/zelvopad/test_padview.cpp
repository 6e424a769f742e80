// The editor's text widget: its page up and down bring the cursor where
// the widget's own would (which lays out every line on the way), and its
// cursor stands still where a blink would draw a long line again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <string>
#include <utility>

#include "framework/linelist.h"
#include "textview.h"

namespace {

// Counts the paintings of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A widget set up as the editor sets up its own: the fixed font, no wrap,
// tabs every 8 columns.
template <typename Edit>
void set_up(Edit& e, const QString& text, QSize size) {
    e.setFont(fw::fixed_font(13));
    e.setLineWrapMode(QPlainTextEdit::NoWrap);
    e.setTabStopDistance(8 * QFontMetricsF(e.font()).horizontalAdvance(u' '));
    e.resize(size);
    e.setPlainText(text);
    e.show();
}

// Lines of every length up to 90 characters, some with tabs, so that the
// place across the line has to be kept through lines too short for it.
QString ragged_lines(int count) {
    QString s;
    for (int i = 0; i < count; ++i) {
        const int length = (i * 37) % 91;
        QString line(length, QChar(u'a' + i % 26));
        if (i % 7 == 3 && length > 4) line[2] = u'\t';
        s += line;
        if (i + 1 < count) s += u'\n';
    }
    return s;
}

struct Place {
    int position, anchor, top;
    bool operator==(const Place&) const = default;
};

template <typename Edit>
Place place_of(const Edit& e) {
    // Lines are not wrapped: the scroll bar counts lines.
    return {e.textCursor().position(), e.textCursor().anchor(), e.verticalScrollBar()->value()};
}

std::string describe(const Place& p) {
    return "position " + std::to_string(p.position) + ", anchor " + std::to_string(p.anchor) + ", top line " +
           std::to_string(p.top);
}

// From the same places, the same keys bring the cursor, the selection and
// the lines shown where the widget's own page up and down bring them: in
// windows of whole rows and of a row cut at the bottom, from every row of
// the window, through lines too short for the cursor's column, at the top
// and at the end, with the selection kept, and after a line the cursor
// was put on by other means.
TEST(PadView, PageUpAndDownBringTheCursorWhereTheWidgetDoes) {
    const QString text = ragged_lines(230);
    struct Start {
        const char* what;
        int line, column;
    };
    const Start starts[] = {
        {"the first line", 0, 0},  {"a line in the first screen", 5, 30},
        {"the middle", 100, 60},   {"the column past short lines", 101, 85},
        {"near the end", 221, 12}, {"the last line", 229, 3},
    };
    // The keys of a run, one letter each: D page down, U page up, d and u
    // with Shift, v the down arrow, r the right arrow.
    const struct {
        const char* what;
        const char* keys;
    } runs[] = {
        {"down to the end and back up", "DDDDDDDDDDDDDDUUU"},
        {"up to the top and back down", "UUUUUUUUUUUUUUDD"},
        {"selecting pages, then a line, then pages again",
         "ddu"
         "vr"
         "DUu"},
    };
    const auto key = [](char letter) -> std::pair<Qt::Key, Qt::KeyboardModifiers> {
        switch (letter) {
            case 'D':
                return {Qt::Key_PageDown, Qt::NoModifier};
            case 'U':
                return {Qt::Key_PageUp, Qt::NoModifier};
            case 'd':
                return {Qt::Key_PageDown, Qt::ShiftModifier};
            case 'u':
                return {Qt::Key_PageUp, Qt::ShiftModifier};
            case 'v':
                return {Qt::Key_Down, Qt::NoModifier};
            default:
                return {Qt::Key_Right, Qt::NoModifier};
        }
    };
    for (const QSize size : {QSize(420, 15 * 16 + 8), QSize(420, 15 * 16 + 1), QSize(300, 97)}) {
        zpad::TextView view;
        QPlainTextEdit widget;
        set_up(view, text, size);
        set_up(widget, text, size);
        ASSERT_EQ(view.viewport()->size(), widget.viewport()->size());
        for (const Start& start : starts) {
            for (const auto& run : runs) {
                SCOPED_TRACE(std::to_string(size.height()) + " pixels high, from " + start.what + ", " + run.what);
                for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&view), &widget}) {
                    e->moveCursor(QTextCursor::Start);
                    QTextCursor c = e->textCursor();
                    const QTextBlock b = e->document()->findBlockByNumber(start.line);
                    c.setPosition(b.position() + std::min(start.column, b.length() - 1));
                    e->setTextCursor(c);
                    e->ensureCursorVisible();
                }
                ASSERT_EQ(place_of(view), place_of(widget));
                int step = 0;
                for (const char* k = run.keys; *k != '\0'; ++k) {
                    const auto [code, modifiers] = key(*k);
                    QTest::keyClick(&view, code, modifiers);
                    QTest::keyClick(&widget, code, modifiers);
                    const Place mine = place_of(view), theirs = place_of(widget);
                    ASSERT_TRUE(mine == theirs) << "after key " << step << ": " << describe(mine)
                                                << " where the widget has " << describe(theirs);
                    ++step;
                }
            }
        }
    }
}

// The lines marked as laid out go with their lines, whatever the edit:
// lines deleted, joined, brought back by an undo, the whole text replaced;
// and the widget goes before its document without touching the marks
// again. The widget never counts more lines laid out than a window of
// lines and the cursor's.
TEST(PadView, LinesLaidOutGoWithTheirLinesThroughEdits) {
    zpad::TextView view;
    set_up(view, ragged_lines(400), QSize(420, 200));
    const auto bound = [&view] { return static_cast<std::size_t>(view.linesShown(view.viewport()->height())) + 1; };
    const auto page = [&view](Qt::Key key) {
        QTest::keyClick(&view, key);
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 3; ++i) page(Qt::Key_PageDown);
    ASSERT_GT(view.linesLaidOut(), 0u);
    EXPECT_LE(view.linesLaidOut(), bound());
    // The lines shown deleted: their marks go with them.
    QTextCursor c = view.textCursor();
    c.setPosition(view.document()->findBlockByNumber(view.verticalScrollBar()->value()).position());
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 8);
    c.removeSelectedText();
    view.setTextCursor(c);
    QCoreApplication::processEvents();
    EXPECT_LE(view.linesLaidOut(), bound());
    view.undo();
    QCoreApplication::processEvents();
    view.redo();
    QCoreApplication::processEvents();
    // Lines joined to the ones before them, then parted again.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&view, Qt::Key_Home);
        QTest::keyClick(&view, Qt::Key_Backspace);
    }
    QCoreApplication::processEvents();
    for (int i = 0; i < 5; ++i) view.undo();
    page(Qt::Key_PageUp);
    EXPECT_LE(view.linesLaidOut(), bound());
    // The lines of the cursor and of the far end of the selection, and the
    // lines they left, as searches one after another leave them, deleted
    // before the view is back in its event loop; a view that goes before
    // it is.
    const auto select_line = [](zpad::TextView& v, int n) {
        const QTextBlock b = v.document()->findBlockByNumber(n);
        QTextCursor found(v.document());
        found.setPosition(b.position());
        found.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        v.setTextCursor(found);
    };
    for (int n = 10; n < 14; ++n) select_line(view, n);
    view.moveCursor(QTextCursor::Down);
    QTextCursor lines(view.document());
    lines.setPosition(view.document()->findBlockByNumber(9).position());
    lines.setPosition(view.document()->findBlockByNumber(17).position(), QTextCursor::KeepAnchor);
    lines.removeSelectedText();
    QCoreApplication::processEvents();
    EXPECT_LE(view.linesLaidOut(), bound());
    {
        zpad::TextView going;
        set_up(going, ragged_lines(50), QSize(420, 200));
        for (int n = 1; n < 5; ++n) select_line(going, n);
        going.moveCursor(QTextCursor::Down);
    }
    QCoreApplication::processEvents();
    // The whole text replaced: nothing is left marked but the new line of
    // the cursor.
    view.setPlainText(QStringLiteral("one\ntwo"));
    EXPECT_LE(view.linesLaidOut(), 1u);
    QCoreApplication::processEvents();
    EXPECT_LE(view.linesLaidOut(), 2u);
    view.setPlainText(ragged_lines(100));
    page(Qt::Key_PageDown);
    EXPECT_GT(view.linesLaidOut(), 0u);
}

// The cursor stands still (the program's blink is off) while the editor
// has the focus and its line or a line next to it is long, where a blink
// would draw the long line again twice a second; elsewhere it blinks, and
// it blinks again once the editor loses the focus. Standing still, the
// editor paints nothing while it waits.
TEST(PadView, TheCursorStandsStillOnAndBesideALongLine) {
    const int blink = QGuiApplication::styleHints()->cursorFlashTime();
    ASSERT_GT(blink, 0);
    const QString longLine(zpad::TextView::kLongLine + 1, u'\t');
    const QString text =
        QStringLiteral("before\n") + longLine + QStringLiteral("\nafter\nfar\nfarther\n") + longLine.left(1000);
    QWidget window;
    auto* view = new zpad::TextView(&window);
    auto* other = new QLineEdit(&window);
    set_up(*view, text, QSize(400, 200));
    other->move(0, 210);
    window.resize(400, 240);
    window.show();
    QApplication::setActiveWindow(&window);
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(view->hasFocus());
    const auto cursorTo = [view](int line) {
        QTextCursor c(view->document()->findBlockByNumber(line));
        view->setTextCursor(c);
    };
    const struct {
        int line;
        bool still;
    } lines[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {5, false}, {1, true}, {4, false}};
    for (const auto& l : lines) {
        cursorTo(l.line);
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), l.still ? 0 : blink) << "line " << l.line;
    }
    // A line typed long makes the cursor stand still, and short again blink.
    cursorTo(4);
    QTextCursor c = view->textCursor();
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QString(zpad::TextView::kLongLine, u'x'));
    view->setTextCursor(c);
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    view->undo();
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), blink);

    // Still, nothing is painted while the editor waits; blinking, it is.
    cursorTo(1);
    QCoreApplication::processEvents();
    PaintCount painted(view->viewport());
    QTest::qWait(3 * blink / 2);
    EXPECT_EQ(painted.paints, 0);
    cursorTo(4);
    QCoreApplication::processEvents();
    painted.paints = 0;
    QTest::qWait(3 * blink / 2);
    EXPECT_GT(painted.paints, 0);

    // Another field with the focus blinks as ever, whatever the editor's
    // line; back in the editor, its cursor stands still again.
    cursorTo(1);
    other->setFocus();
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), blink);
    view->setFocus();
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    delete view;
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), blink);
}

}  // namespace
