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
// program asks for it.
//
// Every edit of the text passes one gate before it changes anything:
// typing, Enter, Delete and Backspace (and their word forms), a paste (the
// keys, the menus, a middle click), a drop, Cut, Undo and Redo, and the
// window's Replace and Replace All. The gate knows what the edit brings and
// what it removes (editprice.h), refuses an edit that would leave a line
// longer than the editor opens, or that takes more than the memory has
// room for, with a message that names the edit, and the text stays as it
// was. A text that another program holds is priced from its size before
// it is taken, and then a piece at a time as it comes, and given up once
// it passes the room (xselection.h).
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "editprice.h"
#include "framework/memlimit.h"
#include "xselection.h"

class QMimeData;

namespace zpad {

// Where a pasted text comes from.
enum class PasteSource : std::uint8_t { Clipboard, Selection, Drop };

// The texts that other programs hold, read from them a piece at a time.
class ForeignText {
public:
    virtual ~ForeignText() = default;
    // Whether the text of source is another program's, to be read here.
    virtual bool foreign(PasteSource source) const = 0;
    virtual SelectionRead read(PasteSource source, const SelectionSink& sink) = 0;
};
// Those of the X server the program shows its windows on (read_selection);
// null where it shows them elsewhere, and the widget's own clipboard is
// all there is.
std::unique_ptr<ForeignText> x11_foreign_text();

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
    // The memory that a copy or an edit must fit in as it is now
    // (fw::usable_memory, unless a test gives another).
    fw::Memory memory() const { return memory_(); }
    void setMemory(std::function<fw::Memory()> memory) { memory_ = std::move(memory); }
    // Where the texts of other programs come from (x11_foreign_text unless
    // a test gives another; null: none).
    void setForeignText(std::unique_ptr<ForeignText> foreign) { foreign_ = std::move(foreign); }

    // ---- The gate of every edit ----
    // An edit: the characters from..to that it removes, what it puts in
    // their place, and what it holds beside the text meanwhile.
    struct Edit {
        std::string name;  // "Delete", "Paste": what a message calls it
        int from = 0, to = 0;
        TextShape inserted;
        std::uint64_t held = 0;
        // The first words of the message where the memory does not hold
        // it, up to its cost ("The text of the Clipboard (N characters)
        // cannot be pasted: it takes "); empty: name + " cannot be done: it
        // takes ".
        std::string costWords;
    };
    // What an edit leaves and takes, known before it runs.
    struct Figures {
        std::uint64_t longest = 0;       // its longest line
        std::uint64_t removedLines = 0;  // the line ends it removes
        std::uint64_t bytes = 0;         // what it takes
    };
    Figures figures(const Edit& edit) const;
    // Whether the edit may run; where it may not, a message says why (the
    // line it would leave, or what it takes against the memory's room).
    // Returns its figures where it may.
    std::optional<Figures> admit(const Edit& edit);
    // The same of an edit known by what it takes and the longest line it
    // leaves; costWords as in Edit.
    bool afford(const std::string& name, const std::string& costWords, std::uint64_t bytes, std::uint64_t longest);
    // Keeps what undoing and redoing the step that an edit just made brings
    // back: the lines its Undo puts back and those its Redo does. steps:
    // the document's steps to undo before the edit.
    void recordStep(int steps, std::uint64_t undoLines, std::uint64_t redoLines);
    // The selection of cursor replaced by text, through the gate, as one
    // step to undo; false (after the message) where it was refused.
    bool replaceSelection(QTextCursor& cursor, const QString& text, const std::string& name);
    // The text was replaced whole (a file was shown): no step is left to
    // undo, and the memory was reckoned for lines as long as longest
    // characters; a line that an edit makes longer is priced for its
    // layout.
    void resetEdits(std::uint64_t longest);

    // Undo and Redo of a step and Delete of the selection, through the
    // gate (the widget's Paste comes to it as it is).
    void undo();
    void redo();
    void deleteSelection();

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
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dropEvent(QDropEvent* e) override;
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

    // The edit a key makes, where it makes one.
    std::optional<Edit> keyEdit(QKeyEvent* e) const;
    // Runs an edit of the widget's (change) where the gate admits it, and
    // keeps its step.
    bool gated(const Edit& edit, const std::function<void()>& change);
    // Why what takes bytes does not fit in the memory's room (measured
    // again once what the program freed went back to the system); empty
    // where it fits, and for an edit too small to ask.
    std::string roomRefusal(const std::string& words, std::uint64_t bytes) const;
    // What the layout of a line of characters adds to what the memory was
    // reckoned for.
    std::uint64_t layoutGrowth(std::uint64_t characters) const;
    // A paste of the text of source, which this program holds (an own copy,
    // or the widget's clipboard), or which another program holds.
    void pasteOwn(const QMimeData* source, PasteSource from);
    void pasteForeign(PasteSource from);
    // Where Undo takes the text back to, and Redo forward: the step that
    // ends (Undo) or begins (Redo) at the document's steps now.
    struct Step {
        int start = 0, end = 0;
        std::uint64_t undoLines = 0, redoLines = 0;
    };
    const Step* stepEndingAt(int steps) const;
    const Step* stepStartingAt(int steps) const;
    // Whether the lines that Undo or Redo (name) of a step brings back fit
    // in the memory's room; else a message says so.
    bool affordStep(const std::string& name, const Step* step, std::uint64_t Step::*lines);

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
    std::unique_ptr<ForeignText> foreign_;
    std::vector<Step> steps_;
    std::uint64_t pricedLongest_ = 0;
    // A drop under way: of a text of this view's own, or of another
    // program's; and a move of the selection within the text that the gate
    // has admitted whole.
    enum class Dropping : std::uint8_t { None, Own, Foreign };
    Dropping dropping_ = Dropping::None;
    bool movePriced_ = false;
    int flashTime_ = 0;  // the cursor's blink where it blinks
    // The cursor's height in the window before pages one after another,
    // and where the last page put the cursor (-1: none yet).
    qreal pageY_ = 0;
    int pageCursor_ = -1, pageAnchor_ = -1;
    bool trimPending_ = false;
    bool leavePending_ = false;
};

}  // namespace zpad
