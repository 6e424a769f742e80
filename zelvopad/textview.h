// The editor's text widget. Its lines are never wrapped. It keeps laid out
// only the lines it shows and the lines of its cursor: the widget lays out
// and shapes a line whole when it paints it or moves the cursor through it,
// and would keep what the cursor needed (some 40 bytes for each character,
// up to 120 for tabs) for every line the cursor ever entered, so that
// paging, or a key held down faster than the window paints, would take as
// much again as the file for each character of it. Here a line that leaves
// the screen lets its layout go, and so does a line that the cursor (or the
// far end of the selection) leaves, once the key, the click or the search
// that moved it is done; a line is laid out again when it is needed. The
// cursor does not blink on a long line, where each blink would draw the
// whole line again.
//
// A copy to the clipboard takes the selection's text once (two bytes a
// character), and only where the memory holds it; Copy and Cut that it
// does not hold are refused with a message and change nothing. The
// selection that X offers to a middle click is made only when another
// program asks for it. A paste that the memory does not hold is refused.
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <string>
#include <unordered_set>

#include "framework/memlimit.h"

class QMimeData;

namespace zpad {

class TextView : public QPlainTextEdit {
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // The most lines the widget shows at once in a window of the given
    // height: whole lines and one cut at the top and at the bottom.
    int linesShown(int height) const;
    // Lines that may hold a layout now (the lines shown, the lines of the
    // cursor and of the far end of the selection): at most linesShown() of
    // the window's height, and two more.
    std::size_t linesLaidOut() const { return laidOut_.size(); }

    // Copy and Cut of the selection; where the memory does not hold its
    // copy, a message says so and nothing changes (Cut deletes nothing).
    void copy();
    void cut();
    // The text of the characters from start to end of the document as the
    // clipboard takes it: a line break between lines.
    QString textOf(int start, int end) const;
    // Every edit of the text counts one.
    quint64 edits() const { return edits_; }
    // The memory that a copy or a paste must fit in as it is now
    // (fw::usable_memory, unless a test gives another).
    fw::Memory memory() const { return memory_(); }
    void setMemory(std::function<fw::Memory()> memory) { memory_ = std::move(memory); }

    // Lines longer than this many characters keep a steady cursor.
    static constexpr int kLongLine = 1024;
    // Characters of lines let go at once past which the memory goes back
    // to the system.
    static constexpr qsizetype kTrimCharacters = qsizetype{1} << 16;

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    class Mark;
    // Marks a line that may hold a layout; its mark.
    Mark* mark(QTextBlock block);
    // A mark that goes with its line.
    void forget(Mark* m);
    // Lets go of the layout of a line, and of its mark; the characters let
    // go of.
    qsizetype letGoOf(Mark* m);
    // Gives the memory of that many characters let go of back to the
    // system, once the widget is done with them.
    void trimLater(qsizetype characters);
    // Lets go of the layout of every marked line that is not shown.
    void letGo();
    // Lets go of what the lines that the cursor or the far end of the
    // selection left hold laid out, once what moved the cursor is done.
    void letGoOfLeft();
    // After an event of the view (none of it under way).
    void doneWith(const QEvent* e);
    // Page up (down false) or down, keeping the cursor's row in the window
    // and its place across the line, as the widget does.
    void movePage(bool down, QTextCursor::MoveMode mode);
    // Follows the lines of the cursor and of the far end of the selection;
    // the cursor blinks where its line is short.
    void followCursorLine();
    // Why the selection's copy does not fit in the memory now; empty when it
    // fits.
    std::string copyRefusal() const;
    // Copy or Cut (take) of the widget where the copy fits.
    void toClipboard(void (QPlainTextEdit::*take)());

    std::unordered_set<Mark*> laidOut_;
    // The lines of the cursor and of the far end of the selection, and the
    // lines they left that the widget may lay out again.
    Mark* cursorMark_ = nullptr;
    Mark* anchorMark_ = nullptr;
    std::unordered_set<Mark*> left_;
    // Events of the view under way: a line left while one is lets go once
    // it is done, as the widget may lay the line out again until then (to
    // repaint where the cursor stood).
    int depth_ = 0;
    // How the selection is copied: for a middle click, when asked where it
    // is large; at once for Copy and Cut, which have made sure that the
    // memory holds it, and for a drag, where the memory holds it.
    enum class Copying { OnDemand, Fits, Drag };
    Copying copying_ = Copying::OnDemand;
    quint64 edits_ = 0;
    std::function<fw::Memory()> memory_ = [] { return fw::usable_memory(); };
    int flashTime_ = 0;  // the cursor's blink where it blinks
    // The cursor's height in the window before pages one after another,
    // and where the last page put the cursor (-1: none yet).
    qreal pageY_ = 0;
    int pageCursor_ = -1, pageAnchor_ = -1;
    bool trimPending_ = false;
    bool leavePending_ = false;
};

}  // namespace zpad
