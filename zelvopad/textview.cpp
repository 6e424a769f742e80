#include "textview.h"

#include <malloc.h>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace zpad {

// The mark of a line that may hold a layout. The document owns it and
// deletes it with its line (a line deleted, or joined to the one before
// it), which takes it out of the view's list, so the list never names a
// line that is gone.
class TextView::Mark : public QTextBlockUserData {
public:
    Mark(std::unordered_set<Mark*>* list, const QTextBlock& block) : list_(list), block_(block) { list_->insert(this); }
    ~Mark() override {
        if (list_ != nullptr) list_->erase(this);
    }
    const QTextBlock& block() const { return block_; }
    // The view goes before its document.
    void leave() { list_ = nullptr; }

private:
    std::unordered_set<Mark*>* list_;
    QTextBlock block_;
};

TextView::TextView(QWidget* parent)
    : QPlainTextEdit(parent), flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { followCursorLine(); });
    connect(document(), &QTextDocument::contentsChanged, this, [this] { followCursorLine(); });
}

TextView::~TextView() {
    for (Mark* m : laidOut_) m->leave();
    laidOut_.clear();
    if (QGuiApplication::styleHints()->cursorFlashTime() != flashTime_)
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
}

int TextView::linesShown(int height) const {
    const int spacing = std::max(1, QFontMetrics(font()).lineSpacing());
    return height / spacing + 2;
}

void TextView::mark(QTextBlock block) {
    if (block.isValid() && block.userData() == nullptr) block.setUserData(new Mark(&laidOut_, block));
}

void TextView::letGo() {
    if (laidOut_.empty()) return;
    // The lines shown: from the first one the top of the window cuts, as
    // many as the window's height holds at one line a row (a line is never
    // less than a row high).
    const int first = firstVisibleBlock().blockNumber();
    const int last = first + linesShown(viewport()->height()) - 1;
    std::vector<Mark*> gone;
    for (Mark* m : laidOut_) {
        const int n = m->block().blockNumber();
        if (n < first || n > last) gone.push_back(m);
    }
    qsizetype characters = 0;
    for (Mark* m : gone) {
        QTextBlock block = m->block();
        characters += block.length();
        // A layout begun and ended anew holds no line and lets go of all it
        // held (the widget keeps no layout between the two); the widget lays
        // the line out again when it needs it.
        QTextLayout* layout = block.layout();
        layout->beginLayout();
        layout->endLayout();
        block.setUserData(nullptr);
    }
    // The memory of long lines goes back to the system once the widget is
    // done with them, not only to the program's own heap.
    if (characters >= kTrimCharacters && !trimPending_) {
        trimPending_ = true;
        QTimer::singleShot(0, this, [this] {
            trimPending_ = false;
            ::malloc_trim(0);
        });
    }
}

void TextView::keyPressEvent(QKeyEvent* e) {
    const bool down = e == QKeySequence::MoveToNextPage || e == QKeySequence::SelectNextPage;
    const bool up = e == QKeySequence::MoveToPreviousPage || e == QKeySequence::SelectPreviousPage;
    if (!down && !up) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    movePage(down, e == QKeySequence::SelectNextPage || e == QKeySequence::SelectPreviousPage
                       ? QTextCursor::KeepAnchor
                       : QTextCursor::MoveAnchor);
}

void TextView::movePage(bool down, QTextCursor::MoveMode mode) {
    // The widget's own page up and down moves the cursor a line at a time
    // through a screen of lines, laying out each as it goes, and keeps them
    // so. Here the window scrolls as the widget's does and the cursor goes
    // at once to the line where the widget's would stop: the first one
    // past its line whose top is at or below (up: at or above) the height
    // in the window where the cursor stood before the first of pages one
    // after another. Lines are never wrapped: a block is a line.
    ensureCursorVisible();
    QTextCursor cursor = textCursor();
    if (pageCursor_ != cursor.position() || pageAnchor_ != cursor.anchor()) pageY_ = cursorRect(cursor).top();
    // Where the cursor stands across its line, kept through moves up and
    // down as the widget keeps it.
    int x = cursor.verticalMovementX();
    if (x < 0) {
        const QTextBlock line = cursor.block();
        blockBoundingRect(line);
        const QTextLine l = line.layout()->lineForTextPosition(cursor.positionInBlock());
        x = l.isValid() ? static_cast<int>(l.cursorToX(cursor.positionInBlock())) : 0;
    }
    const QRectF visible = QRectF(viewport()->rect()).translated(-contentOffset());
    const QTextBlock first = firstVisibleBlock();
    QTextBlock top = first;
    bool atEnd = false;
    if (down) {
        // The line that the bottom of the window cuts becomes the top one;
        // where the last line shows whole already, nothing scrolls.
        qreal h = 0;
        for (QRectF r = blockBoundingRect(top); h + r.height() <= visible.bottom(); r = blockBoundingRect(top)) {
            if (!top.next().isValid()) {
                atEnd = true;
                top = first;
                break;
            }
            h += r.height();
            top = top.next();
        }
    } else {
        // The top line becomes the bottom one.
        qreal h = 0;
        while (h >= visible.top() - visible.height() && top.previous().isValid()) {
            top = top.previous();
            h -= blockBoundingRect(top).height();
        }
        if (h < visible.top() - visible.height() && top.next().isValid() && top.next() != first) top = top.next();
    }
    const bool atTop = !down && first.blockNumber() == 0;
    // The lines that leave the screen go before the line of the cursor is
    // laid out.
    verticalScrollBar()->setValue(top.blockNumber());
    const auto topOf = [this](const QTextBlock& b) {
        return blockBoundingGeometry(b).translated(contentOffset()).top();
    };
    QTextBlock line = cursor.block();
    if (atEnd) {
        line = document()->lastBlock();
    } else if (atTop) {
        line = document()->firstBlock();
    } else if (down) {
        do {
            if (!line.next().isValid()) break;
            line = line.next();
        } while (topOf(line) < pageY_);
    } else {
        do {
            if (!line.previous().isValid()) break;
            line = line.previous();
        } while (topOf(line) > pageY_);
    }
    blockBoundingRect(line);
    const QTextLine l = line.layout()->lineAt(0);
    cursor.setPosition(line.position() + (l.isValid() ? l.xToCursor(x) : 0), mode);
    cursor.setVerticalMovementX(x);
    setTextCursor(cursor);
    pageCursor_ = cursor.position();
    pageAnchor_ = cursor.anchor();
}

void TextView::paintEvent(QPaintEvent* e) {
    // The lines that left the screen go before those that came are laid
    // out.
    letGo();
    QPlainTextEdit::paintEvent(e);
    // The lines just painted hold their layouts.
    QTextBlock b = firstVisibleBlock();
    for (int i = linesShown(viewport()->height()); i > 0 && b.isValid(); --i, b = b.next()) mark(b);
    mark(textCursor().block());
    letGo();
}

void TextView::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (dy != 0) letGo();
}

void TextView::resizeEvent(QResizeEvent* e) {
    // A change of the width changes no line, as none is wrapped; the widget
    // would still lay out every line of the text again, giving each a
    // layout of its own (some 300 bytes a line, 0.7 GB for a file of 2.5
    // million lines, most never shown). It is told of the new height only;
    // the lines shown are laid out as they are painted.
    if (lineWrapMode() != NoWrap || e->oldSize().width() == e->size().width()) {
        QPlainTextEdit::resizeEvent(e);
    } else {
        QResizeEvent heightOnly(e->size(), QSize(e->size().width(), e->oldSize().height()));
        QPlainTextEdit::resizeEvent(&heightOnly);
    }
    letGo();
}

void TextView::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    followCursorLine();
}

void TextView::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    followCursorLine();
}

void TextView::followCursorLine() {
    const QTextBlock line = textCursor().block();
    mark(line);
    // A blink draws the cursor's line again, and the lines next to it that
    // its place touches: none of them may be long. The blink is the
    // program's: the cursor stands still only while this window has the
    // focus, where the cursor shows.
    const auto isLong = [](const QTextBlock& b) { return b.isValid() && b.length() - 1 > kLongLine; };
    const bool still = hasFocus() && (isLong(line) || isLong(line.previous()) || isLong(line.next()));
    const int wanted = still ? 0 : flashTime_;
    if (QGuiApplication::styleHints()->cursorFlashTime() != wanted)
        QGuiApplication::styleHints()->setCursorFlashTime(wanted);
}

}  // namespace zpad
