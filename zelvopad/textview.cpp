#include "textview.h"

#include <malloc.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "framework/memlimit.h"
#include "framework/messages.h"
#include "textfile.h"

namespace zpad {

// The mark of a line that may hold a layout. The document owns it and
// deletes it with its line (a line deleted, or joined to the one before
// it), which takes it out of the view's lists, so they never name a line
// that is gone.
class TextView::Mark : public QTextBlockUserData {
public:
    Mark(TextView* view, const QTextBlock& block) : view_(view), block_(block) { view_->laidOut_.insert(this); }
    ~Mark() override {
        if (view_ != nullptr) view_->forget(this);
    }
    const QTextBlock& block() const { return block_; }
    // The view goes before its document.
    void leave() { view_ = nullptr; }

private:
    TextView* view_;
    QTextBlock block_;
};

namespace {

// Selections up to this many characters are copied for the selection that
// X offers to a middle click at once; a larger one is made only when
// another program asks for it, as long as the text is not edited.
constexpr int kCopiedAtOnce = 1 << 16;

const QString kPlainText = QStringLiteral("text/plain");

// A layout begun and ended anew holds no line and lets go of all it held
// (the widget keeps no layout between the two); the widget lays the line
// out again when it needs it. The characters let go of (none where the
// line is not laid out).
qsizetype clear_layout(QTextBlock block) {
    QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0) return 0;
    layout->beginLayout();
    layout->endLayout();
    return block.length();
}

// Lets go of what the layout of a line shaped, keeping its line: a layout
// lets go of its shapes once it has drawn itself, here through a clip that
// holds none of it. A line shown is then only drawn again, not laid out
// again as well. The characters let go of.
qsizetype free_shapes(QTextBlock block) {
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0) return 0;
    static QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixel);
    layout->draw(&painter, QPointF(0, 0), {}, QRectF(0, -1.0e9, 1, 1));
    return block.length();
}

// The selection that X offers to a middle click, made when asked: the text
// from start to end as long as the view is there and its text is not
// edited; nothing after that, or where the memory does not hold it.
class SelectionOnDemand : public QMimeData {
public:
    SelectionOnDemand(const TextView* view, int start, int end)
        : view_(view), edits_(view->edits()), start_(start), end_(end) {}
    QStringList formats() const override { return holds() ? QStringList{kPlainText} : QStringList{}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == kPlainText && holds(); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != kPlainText || !holds() || !copy_refusal(end_ - start_, view_->memory()).empty()) return {};
        return view_->textOf(start_, end_);
    }

private:
    bool holds() const { return view_ != nullptr && view_->edits() == edits_; }

    QPointer<const TextView> view_;
    quint64 edits_;
    int start_, end_;
};

}  // namespace

TextView::TextView(QWidget* parent)
    : QPlainTextEdit(parent), flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { followCursorLine(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { followCursorLine(); });
    connect(document(), &QTextDocument::contentsChange, this, [this] { ++edits_; });
    connect(document(), &QTextDocument::contentsChanged, this, [this] { followCursorLine(); });
}

TextView::~TextView() {
    for (Mark* m : laidOut_) m->leave();
    laidOut_.clear();
    left_.clear();
    cursorMark_ = anchorMark_ = nullptr;
    if (QGuiApplication::styleHints()->cursorFlashTime() != flashTime_)
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
}

int TextView::linesShown(int height) const {
    const int spacing = std::max(1, QFontMetrics(font()).lineSpacing());
    return height / spacing + 2;
}

TextView::Mark* TextView::mark(QTextBlock block) {
    if (!block.isValid()) return nullptr;
    // Marks are the only data the view gives its lines.
    if (block.userData() != nullptr) return static_cast<Mark*>(block.userData());
    auto* m = new Mark(this, block);
    block.setUserData(m);
    return m;
}

void TextView::forget(Mark* m) {
    laidOut_.erase(m);
    left_.erase(m);
    if (cursorMark_ == m) cursorMark_ = nullptr;
    if (anchorMark_ == m) anchorMark_ = nullptr;
}

qsizetype TextView::letGoOf(Mark* m) {
    QTextBlock block = m->block();
    const qsizetype characters = clear_layout(block);
    block.setUserData(nullptr);
    return characters;
}

void TextView::trimLater(qsizetype characters) {
    // The memory of long lines goes back to the system once the widget is
    // done with them, not only to the program's own heap.
    if (characters < kTrimCharacters || trimPending_) return;
    trimPending_ = true;
    QTimer::singleShot(0, this, [this] {
        trimPending_ = false;
        ::malloc_trim(0);
    });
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
        // The lines of the cursor and of the far end of the selection keep
        // their marks, to be let go again once the cursor leaves them.
        characters += m == cursorMark_ || m == anchorMark_ ? clear_layout(m->block()) : letGoOf(m);
    }
    trimLater(characters);
}

void TextView::letGoOfLeft() {
    if (left_.empty()) return;
    std::vector<Mark*> gone(left_.begin(), left_.end());
    left_.clear();
    qsizetype characters = 0;
    for (Mark* m : gone)
        if (m != cursorMark_ && m != anchorMark_) characters += free_shapes(m->block());
    trimLater(characters);
}

bool TextView::event(QEvent* e) {
    ++depth_;
    const bool done = QPlainTextEdit::event(e);
    if (--depth_ == 0) doneWith(e);
    return done;
}

void TextView::doneWith(const QEvent* e) {
    // The widget asks the view what the input method needs (where the
    // cursor is) while it moves the cursor, before it repaints where the
    // cursor stood: the lines left are done with after any other event.
    if (e->type() != QEvent::InputMethodQuery) letGoOfLeft();
}

bool TextView::viewportEvent(QEvent* e) {
    // A drag starts while the mouse moves with its button held: the drop
    // takes its copy after the text dragged is gone, so it is taken at once.
    const bool drag = e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton) != 0;
    ++depth_;
    const Copying was = copying_;
    if (drag) copying_ = Copying::Drag;
    const bool done = QPlainTextEdit::viewportEvent(e);
    copying_ = was;
    if (--depth_ == 0) doneWith(e);
    return done;
}

void TextView::keyPressEvent(QKeyEvent* e) {
    if (e == QKeySequence::Copy || e == QKeySequence::Cut) {
        e->accept();
        if (e == QKeySequence::Copy)
            copy();
        else if (!isReadOnly())
            cut();
        return;
    }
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
    // The widget lays out the lines it moves the cursor through, and those
    // where the cursor or the selection stood, to repaint them, after it
    // says that the cursor moved (and after the input method's questions it
    // sends the view meanwhile): the lines left let go once the event of the
    // view that moved the cursor is done; where something else moved it (a
    // search, a command), at its next move or once the program is back in
    // its event loop, where what moved the cursor is done with them.
    if (depth_ == 0) letGoOfLeft();
    const QTextCursor cursor = textCursor();
    const QTextBlock line = cursor.block();
    Mark* const now = mark(line);
    Mark* const far = cursor.hasSelection() ? mark(document()->findBlock(cursor.anchor())) : now;
    for (Mark* was : {cursorMark_, anchorMark_})
        if (was != nullptr && was != now && was != far) left_.insert(was);
    cursorMark_ = now;
    anchorMark_ = far;
    if (!left_.empty() && !leavePending_) {
        leavePending_ = true;
        QTimer::singleShot(0, this, [this] {
            leavePending_ = false;
            letGoOfLeft();
        });
    }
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

// ---- The clipboard ----------------------------------------------------------------

QString TextView::textOf(int start, int end) const {
    QString out;
    out.reserve(std::max(0, end - start));
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        if (b.position() > start) out += u'\n';
        const QString line = b.text();
        const qsizetype from = std::max(0, start - b.position());
        const qsizetype to = std::min<qsizetype>(line.size(), end - b.position());
        if (to > from) out += QStringView(line).sliced(from, to - from);
    }
    // A line broken within its block is a line of its own in the file.
    out.replace(QChar::LineSeparator, u'\n');
    return out;
}

std::string TextView::copyRefusal() const {
    const QTextCursor c = textCursor();
    return copy_refusal(static_cast<std::uint64_t>(c.selectionEnd() - c.selectionStart()), memory());
}

void TextView::copy() { toClipboard(&QPlainTextEdit::copy); }

void TextView::cut() { toClipboard(&QPlainTextEdit::cut); }

void TextView::toClipboard(void (QPlainTextEdit::*take)()) {
    if (!textCursor().hasSelection()) return;
    if (const std::string why = copyRefusal(); !why.empty()) {
        fw::message(why, fw::Buttons::Ok, fw::Icon::Warning);
        return;
    }
    const Copying was = copying_;
    copying_ = Copying::Fits;
    (this->*take)();
    copying_ = was;
}

QMimeData* TextView::createMimeDataFromSelection() const {
    const QTextCursor c = textCursor();
    const int start = c.selectionStart(), end = c.selectionEnd();
    // The text of a large selection that X offers to a middle click is made
    // only when another program asks for it.
    if (copying_ == Copying::OnDemand && end - start > kCopiedAtOnce) return new SelectionOnDemand(this, start, end);
    // Copy and Cut have made sure that the memory holds the copy; where a
    // drag's does not fit, the drag carries nothing, which no drop takes.
    auto* copied = new QMimeData;
    if (copying_ == Copying::Fits || copyRefusal().empty()) copied->setText(textOf(start, end));
    return copied;
}

bool TextView::canInsertFromMimeData(const QMimeData* source) const {
    // Asked whenever the clipboard changes: without making its text.
    return source != nullptr && source->hasText();
}

void TextView::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || isReadOnly()) return;
    const QString text = source->text();
    if (text.isNull()) return;
    const std::uint64_t lines = static_cast<std::uint64_t>(text.count(u'\n')) + 1;
    if (const std::string why = paste_refusal(static_cast<std::uint64_t>(text.size()), lines, memory()); !why.empty()) {
        fw::message(why, fw::Buttons::Ok, fw::Icon::Warning);
        return;
    }
    // As plain text: its line breaks (LF, CR LF, CR) part lines, as one
    // step to undo.
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
    ensureCursorVisible();
}

void TextView::contextMenuEvent(QContextMenuEvent* e) {
    // The menu's Copy and Cut are this view's, which the memory bounds.
    QMenu* menu = createStandardContextMenu(e->pos());
    for (QAction* a : menu->actions()) {
        const bool isCopy = a->objectName() == u"edit-copy", isCut = a->objectName() == u"edit-cut";
        if (!isCopy && !isCut) continue;
        disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this, [this, isCopy] { isCopy ? copy() : cut(); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

}  // namespace zpad
