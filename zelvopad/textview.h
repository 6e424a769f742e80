// The editor's text widget. Its lines are never wrapped. It keeps laid out
// only the lines it shows: the widget lays out and shapes a line whole when
// it paints it or moves the cursor through it, and would keep that (some 40
// bytes for each character) for every line ever shown, so that paging
// through a file of long lines would take as much again as the file for
// each character of it. Here a line that leaves the screen lets its layout
// go, and is laid out again when it comes back. The cursor does not blink
// on a long line, where each blink would draw the whole line again.
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <unordered_set>

namespace zpad {

class TextView : public QPlainTextEdit {
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // The most lines the widget shows at once in a window of the given
    // height: whole lines and one cut at the top and at the bottom.
    int linesShown(int height) const;
    // Lines that may hold a layout now (the lines shown, the line of the
    // cursor): at most linesShown() of the window's height, and one more.
    std::size_t linesLaidOut() const { return laidOut_.size(); }

    // Lines longer than this many characters keep a steady cursor.
    static constexpr int kLongLine = 1024;
    // Characters of lines let go at once past which the memory goes back
    // to the system.
    static constexpr qsizetype kTrimCharacters = qsizetype{1} << 16;

protected:
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Mark;
    // Marks a line that may hold a layout.
    void mark(QTextBlock block);
    // Lets go of the layout of every marked line that is not shown.
    void letGo();
    // Page up (down false) or down, keeping the cursor's row in the window
    // and its place across the line, as the widget does.
    void movePage(bool down, QTextCursor::MoveMode mode);
    // The cursor blinks where its line is short.
    void followCursorLine();

    std::unordered_set<Mark*> laidOut_;
    int flashTime_ = 0;  // the cursor's blink where it blinks
    // The cursor's height in the window before pages one after another,
    // and where the last page put the cursor (-1: none yet).
    qreal pageY_ = 0;
    int pageCursor_ = -1, pageAnchor_ = -1;
    bool trimPending_ = false;
};

}  // namespace zpad
