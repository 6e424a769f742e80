#include "textview.h"

#include <malloc.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringDecoder>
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
    // The characters of the view's text it stands for, as long as it holds
    // them.
    bool holds() const { return view_ != nullptr && view_->edits() == edits_; }
    int start() const { return start_; }
    int end() const { return end_; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != kPlainText || !holds() || !copy_refusal(end_ - start_, view_->memory()).empty()) return {};
        return view_->textOf(start_, end_);
    }

private:
    QPointer<const TextView> view_;
    quint64 edits_;
    int start_, end_;
};

}  // namespace

namespace {

// The X server's selections: CLIPBOARD and PRIMARY are another program's
// where the widget's clipboard does not hold them itself; a drop that the
// view did not start is another program's.
class XForeignText : public ForeignText {
public:
    explicit XForeignText(std::string display) : display_(std::move(display)) {}
    bool foreign(PasteSource source) const override {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        switch (source) {
            case PasteSource::Clipboard:
                return !clipboard->ownsClipboard();
            case PasteSource::Selection:
                return !clipboard->ownsSelection();
            case PasteSource::Drop:
                break;
        }
        return true;
    }
    SelectionRead read(PasteSource source, const SelectionSink& sink) override {
        const char* name = source == PasteSource::Clipboard   ? "CLIPBOARD"
                           : source == PasteSource::Selection ? "PRIMARY"
                                                              : "XdndSelection";
        return read_selection(display_, name, 0, sink);
    }

private:
    std::string display_;
};

// What the messages call a pasted text, and the edit that puts it in.
std::string text_words(PasteSource source) {
    switch (source) {
        case PasteSource::Clipboard:
            break;
        case PasteSource::Selection:
            return "The text of the selection";
        case PasteSource::Drop:
            return "The text dropped";
    }
    return "The text of the Clipboard";
}
std::string edit_name(PasteSource source) { return source == PasteSource::Drop ? "Drop" : "Paste"; }

// The shape of the characters from start to end of a document, from its
// lines' lengths alone.
TextShape shape_of(const QTextDocument& doc, int start, int end) {
    TextShape shape;
    for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        if (b.position() > start) shape.addLineEnd();
        const int from = std::max(0, start - b.position());
        const int to = std::min(b.length() - 1, end - b.position());
        if (to > from) shape.addCharacters(static_cast<std::uint64_t>(to - from));
    }
    return shape;
}

}  // namespace

std::unique_ptr<ForeignText> x11_foreign_text() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    return std::make_unique<XForeignText>(qEnvironmentVariable("DISPLAY").toStdString());
}

TextView::TextView(QWidget* parent)
    : QPlainTextEdit(parent),
      foreign_(x11_foreign_text()),
      flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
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
    if (e == QKeySequence::Undo || e == QKeySequence::Redo) {
        e->accept();
        if (e == QKeySequence::Undo)
            undo();
        else
            redo();
        return;
    }
    if (!isReadOnly()) {
        if (const std::optional<Edit> edit = keyEdit(e)) {
            e->accept();
            gated(*edit, [this, e] { QPlainTextEdit::keyPressEvent(e); });
            return;
        }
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

std::optional<TextView::Edit> TextView::keyEdit(QKeyEvent* e) const {
    // The keys that the widget edits with, in the order it asks for them;
    // a paste comes to insertFromMimeData. What a key removes beyond the
    // selection is taken as its first character only: a line grows only
    // where that character is a line end, and it is one wherever the key
    // removes one.
    const QTextCursor c = textCursor();
    Edit edit;
    edit.from = c.selectionStart();
    edit.to = c.selectionEnd();
    const bool none = !c.hasSelection();
    const int pos = c.position();
    const int end = document()->characterCount() - 1;
    if ((e->key() == Qt::Key_Backspace && (e->modifiers() & ~Qt::ShiftModifier) == 0) ||
        e == QKeySequence::DeleteStartOfWord) {
        edit.name = "Backspace";
        if (none && pos > 0) edit.from = pos - 1;
        return edit;
    }
    if (e == QKeySequence::InsertParagraphSeparator) {
        edit.name = "Enter";
        edit.inserted.add(u"\u2029");
        return edit;
    }
    if (e == QKeySequence::InsertLineSeparator) {
        edit.name = "Enter";
        edit.inserted.add(u"\u2028");
        return edit;
    }
    if (e == QKeySequence::Delete || e == QKeySequence::DeleteEndOfWord) {
        edit.name = "Delete";
        if (none && pos < end) edit.to = pos + 1;
        return edit;
    }
    // Delete to the end of the line, or the whole line, joins none.
    if (e == QKeySequence::DeleteEndOfLine || e == QKeySequence::DeleteCompleteLine || e == QKeySequence::Paste)
        return std::nullopt;
    // A key types what it says where the widget takes it as input: a
    // formatting character always, anything else not with Ctrl (or Ctrl and
    // Shift) held, which make commands.
    const QString text = e->text();
    if (text.isEmpty()) return std::nullopt;
    const QChar first = text.front();
    const bool command =
        e->modifiers() == Qt::ControlModifier || e->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier);
    const bool input = first.category() == QChar::Other_Format ||
                       (!command && (first.isPrint() || first.category() == QChar::Other_PrivateUse || first == u'\t' ||
                                     (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())));
    if (!input) return std::nullopt;
    edit.name = "Typing";
    edit.inserted.add(text);
    // Typing over takes the character it stands on, never a line end.
    if (none && overwriteMode() && !c.atBlockEnd()) edit.to = pos + 1;
    return edit;
}

void TextView::inputMethodEvent(QInputMethodEvent* e) {
    if (isReadOnly() || (e->commitString().isEmpty() && e->replacementLength() == 0)) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // What the input method commits takes the selection's place, and the
    // characters it names around the cursor.
    const QTextCursor c = textCursor();
    Edit edit;
    edit.name = "Typing";
    edit.from = std::max(0, std::min(c.selectionStart(), c.position() + e->replacementStart()));
    edit.to = std::max(c.selectionEnd(), c.position() + e->replacementStart() + e->replacementLength());
    edit.inserted.add(e->commitString());
    if (!gated(edit, [this, e] { QPlainTextEdit::inputMethodEvent(e); })) e->ignore();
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
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    // A cut joins the lines around the selection.
    std::optional<Figures> cut;
    if (take == &QPlainTextEdit::cut) {
        Edit edit;
        edit.name = "Cut";
        edit.from = c.selectionStart();
        edit.to = c.selectionEnd();
        cut = admit(edit);
        if (!cut) return;
    }
    if (const std::string why = copyRefusal(); !why.empty()) {
        fw::message(why, fw::Buttons::Ok, fw::Icon::Warning);
        return;
    }
    const Copying was = copying_;
    copying_ = Copying::Fits;
    const int steps = document()->availableUndoSteps();
    (this->*take)();
    copying_ = was;
    if (cut) recordStep(steps, cut->removedLines, 0);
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

// ---- The gate ------------------------------------------------------------------------

void TextView::resetEdits(std::uint64_t longest) {
    steps_.clear();
    pricedLongest_ = longest;
}

TextView::Figures TextView::figures(const Edit& edit) const {
    const QTextDocument& doc = *document();
    const int end = doc.characterCount() - 1;
    const int from = std::clamp(edit.from, 0, end), to = std::clamp(edit.to, from, end);
    const QTextBlock first = doc.findBlock(from), last = doc.findBlock(to);
    const auto head = static_cast<std::uint64_t>(from - first.position());
    const auto tail = static_cast<std::uint64_t>(std::max(0, last.length() - 1 - (to - last.position())));
    Figures f;
    f.longest = longest_line_left(head, edit.inserted, tail);
    f.removedLines = static_cast<std::uint64_t>(std::max(0, last.blockNumber() - first.blockNumber()));
    // The lines it joins are laid out already, as long as they are.
    const auto before = static_cast<std::uint64_t>(std::max(first.length(), last.length()) - 1);
    f.bytes = edit.held + kEditBytesPerCharacter * edit.inserted.characters() +
              kEditBytesPerLine * edit.inserted.blockEnds() + layoutGrowth(f.longest > before ? f.longest : 0);
    return f;
}

std::uint64_t TextView::layoutGrowth(std::uint64_t characters) const {
    return characters > pricedLongest_ ? (characters - pricedLongest_) * kLayoutBytesPerCharacter * kLinesLaidOutAtOnce
                                       : 0;
}

std::string TextView::roomRefusal(const std::string& words, std::uint64_t bytes) const {
    if (bytes < kSmallEdit) return {};
    fw::Memory m = memory();
    if (m.bytes == 0 || bytes <= m.room()) return {};
    // What the program has freed counts as room once it has gone back.
    ::malloc_trim(0);
    m = memory();
    return room_refusal(words, bytes, m);
}

bool TextView::afford(const std::string& name, const std::string& costWords, std::uint64_t bytes,
                      std::uint64_t longest) {
    std::string why = line_refusal(name, longest);
    if (why.empty()) why = roomRefusal(costWords.empty() ? name + " cannot be done: it takes " : costWords, bytes);
    if (!why.empty()) {
        fw::message(why, fw::Buttons::Ok, fw::Icon::Warning);
        return false;
    }
    pricedLongest_ = std::max(pricedLongest_, longest);
    return true;
}

std::optional<TextView::Figures> TextView::admit(const Edit& edit) {
    const Figures f = figures(edit);
    if (!afford(edit.name, edit.costWords, f.bytes, f.longest)) return std::nullopt;
    return f;
}

bool TextView::gated(const Edit& edit, const std::function<void()>& change) {
    const std::optional<Figures> f = admit(edit);
    if (!f) return false;
    const int steps = document()->availableUndoSteps();
    change();
    recordStep(steps, f->removedLines, edit.inserted.blockEnds());
    return true;
}

bool TextView::replaceSelection(QTextCursor& cursor, const QString& text, const std::string& name) {
    Edit edit;
    edit.name = name;
    edit.from = cursor.selectionStart();
    edit.to = cursor.selectionEnd();
    edit.inserted.add(text);
    return gated(edit, [&] { cursor.insertText(text); });
}

void TextView::deleteSelection() {
    QTextCursor c = textCursor();
    if (isReadOnly() || !c.hasSelection()) return;
    Edit edit;
    edit.name = "Delete";
    edit.from = c.selectionStart();
    edit.to = c.selectionEnd();
    gated(edit, [&] {
        c.removeSelectedText();
        setTextCursor(c);
    });
}

void TextView::recordStep(int steps, std::uint64_t undoLines, std::uint64_t redoLines) {
    // The document counts the commands it can undo: an edit adds some, or
    // is merged into the last one (typing on), or adds none (its undo is
    // off). An edit after an Undo drops the steps that Redo had.
    const int now = document()->availableUndoSteps();
    if (now == steps) {
        if (!steps_.empty() && steps_.back().end == now) {
            steps_.back().undoLines += undoLines;
            steps_.back().redoLines += redoLines;
        }
        return;
    }
    while (!steps_.empty() && steps_.back().end > steps) steps_.pop_back();
    if (now > steps) steps_.push_back({steps, now, undoLines, redoLines});
}

const TextView::Step* TextView::stepEndingAt(int steps) const {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
        if (it->end == steps) return &*it;
    return nullptr;
}

const TextView::Step* TextView::stepStartingAt(int steps) const {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
        if (it->start == steps) return &*it;
    return nullptr;
}

bool TextView::affordStep(const std::string& name, const Step* step, std::uint64_t Step::*lines) {
    const std::uint64_t n = step != nullptr ? step->*lines : 0;
    return afford(name, name + " cannot be done: the " + fw::with_commas(n) + " lines it brings back take ",
                  n * kRestoredBytesPerLine, 0);
}

void TextView::undo() {
    if (isReadOnly() || !document()->isUndoAvailable()) return;
    if (affordStep("Undo", stepEndingAt(document()->availableUndoSteps()), &Step::undoLines)) QPlainTextEdit::undo();
}

void TextView::redo() {
    if (isReadOnly() || !document()->isRedoAvailable()) return;
    if (affordStep("Redo", stepStartingAt(document()->availableUndoSteps()), &Step::redoLines)) QPlainTextEdit::redo();
}

// ---- Paste and drop ------------------------------------------------------------------

bool TextView::canInsertFromMimeData(const QMimeData* source) const {
    // Asked whenever the clipboard changes: without making its text, and
    // without asking another program what it holds (an owner that does not
    // answer would hold the window up).
    if (source == nullptr) return false;
    if (foreign_ != nullptr && dropping_ == Dropping::None) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (source == clipboard->mimeData(QClipboard::Clipboard)) return true;
        if (clipboard->supportsSelection() && source == clipboard->mimeData(QClipboard::Selection)) return true;
    }
    return source->hasText();
}

void TextView::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || isReadOnly()) return;
    // Where the text comes from: a drop, or what the clipboard or the
    // selection offers (the widget pastes that offer, or a text given it).
    PasteSource from = PasteSource::Drop;
    bool offered = false;
    if (dropping_ == Dropping::None) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        from = PasteSource::Clipboard;
        if (clipboard->supportsSelection() && source == clipboard->mimeData(QClipboard::Selection)) {
            from = PasteSource::Selection;
            offered = true;
        } else {
            offered = source == clipboard->mimeData(QClipboard::Clipboard);
        }
    }
    // Another program's text is read here, a piece at a time; the widget's
    // own clipboard, a copy of this view's, is here already.
    const bool foreign = foreign_ != nullptr && (from == PasteSource::Drop ? dropping_ == Dropping::Foreign
                                                                           : offered && foreign_->foreign(from));
    if (foreign)
        pasteForeign(from);
    else
        pasteOwn(source, from);
}

void TextView::pasteOwn(const QMimeData* source, PasteSource from) {
    if (movePriced_) {
        // A move within the text, which the drop has admitted whole.
        QTextCursor at = textCursor();
        at.insertText(source->text());
        setTextCursor(at);
        return;
    }
    const QTextCursor c = textCursor();
    Edit edit;
    edit.name = edit_name(from);
    edit.from = c.selectionStart();
    edit.to = c.selectionEnd();
    // The selection that X offers for a middle click is made here, where
    // the memory holds it; any other text is held already.
    const auto* onDemand = dynamic_cast<const SelectionOnDemand*>(source);
    QString text;
    if (onDemand != nullptr) {
        if (!onDemand->holds()) return;
        edit.inserted = shape_of(*document(), onDemand->start(), onDemand->end());
        edit.held = kHeldBytesPerCharacter * edit.inserted.characters();
    } else {
        text = source->text();
        if (text.isNull()) return;
        edit.inserted.add(text);
    }
    edit.costWords = paste_words(text_words(from), edit.inserted);
    gated(edit, [&] {
        if (onDemand != nullptr) text = textOf(onDemand->start(), onDemand->end());
        // As plain text: its line breaks (LF, CR LF, CR) part lines, as one
        // step to undo.
        QTextCursor at = textCursor();
        at.insertText(text);
        setTextCursor(at);
    });
    ensureCursorVisible();
}

void TextView::pasteForeign(PasteSource from) {
    const std::string words = text_words(from);
    const QTextCursor c = textCursor();
    Edit edit;
    edit.name = edit_name(from);
    edit.from = c.selectionStart();
    edit.to = c.selectionEnd();
    // The room is measured once, before anything comes (what the program
    // freed gone back to the system first): what comes is then held against
    // it.
    ::malloc_trim(0);
    const fw::Memory memory = this->memory();
    const auto fits = [&memory](std::uint64_t bytes) { return memory.bytes == 0 || bytes <= memory.room(); };
    std::string why;
    std::uint64_t size = 0;
    bool lowerBound = false;
    std::optional<QStringDecoder> decoder;
    QString text;
    // What the message says of the text's size: none where the owner told
    // no more than that it has one.
    const auto sizeWords = [&] {
        if (lowerBound && size == 0) return words + " cannot be pasted: ";
        return words + " (" + (lowerBound ? "at least " : "") + fw::with_commas(size) + " bytes) cannot be pasted: ";
    };
    SelectionSink sink;
    sink.size = [&](std::uint64_t bytes, bool bound, SelectionEncoding encoding) {
        size = bytes;
        lowerBound = bound;
        // The fewest characters so many bytes hold (one a byte in Latin-1,
        // one for up to three bytes in UTF-8), held as text and put in the
        // text, however their lines fall.
        const std::uint64_t least = encoding == SelectionEncoding::Latin1 ? bytes : (bytes + 2) / 3;
        const std::uint64_t bytesNeeded = (kHeldBytesPerCharacter + kEditBytesPerCharacter) * least;
        if (!fits(bytesNeeded)) {
            why = room_refusal(sizeWords() + "it takes at least ", bytesNeeded, memory);
            return false;
        }
        decoder.emplace(encoding == SelectionEncoding::Latin1 ? QStringDecoder::Latin1 : QStringDecoder::Utf8);
        // A UTF-8 text holds no more characters (UTF-16 units) than bytes.
        text.reserve(static_cast<qsizetype>(std::min<std::uint64_t>(bytes, std::uint64_t{1} << 30)));
        return true;
    };
    sink.piece = [&](std::string_view piece) {
        const QString part = (*decoder)(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
        edit.inserted.add(part);
        text += part;
        edit.held = kHeldBytesPerCharacter * edit.inserted.characters();
        const Figures f = figures(edit);
        why = line_refusal(edit.name, f.longest);
        if (why.empty() && !fits(f.bytes))
            why = room_refusal(sizeWords() + "its first " + fw::with_commas(edit.inserted.characters()) +
                                   " characters in " + fw::with_commas(edit.inserted.lineEnds() + 1) + " lines take ",
                               f.bytes, memory);
        return why.empty();
    };
    const SelectionRead read = foreign_->read(from, sink);
    switch (read.outcome) {
        case SelectionOutcome::Text:
            break;
        case SelectionOutcome::NoText:
            return;
        case SelectionOutcome::GivenUp:
            // What came so far goes back to the system before the message.
            text = QString();
            ::malloc_trim(0);
            fw::message(why, fw::Buttons::Ok, fw::Icon::Warning);
            return;
        case SelectionOutcome::NoAnswer:
        case SelectionOutcome::Failed:
            text = QString();
            fw::message(words + " cannot be pasted: " +
                            (read.outcome == SelectionOutcome::NoAnswer ? "the program that holds it does not answer."
                                                                        : read.reason),
                        fw::Buttons::Ok, fw::Icon::Warning);
            return;
    }
    // The text is held now, and the memory counts it.
    edit.held = 0;
    edit.costWords = paste_words(words, edit.inserted);
    gated(edit, [&] {
        QTextCursor at = textCursor();
        at.insertText(text);
        setTextCursor(at);
    });
    ensureCursorVisible();
}

void TextView::dropEvent(QDropEvent* e) {
    if (isReadOnly()) {
        QPlainTextEdit::dropEvent(e);
        return;
    }
    const bool own = e->source() == this || e->source() == viewport();
    dropping_ = own ? Dropping::Own : Dropping::Foreign;
    const QMimeData* dropped = e->mimeData();
    if (own && e->dropAction() == Qt::MoveAction && dropped != nullptr) {
        // A move of the selection: it is taken away before the text goes in
        // where it is dropped, so both are admitted before either is done.
        const QTextCursor c = textCursor();
        const QString text = dropped->text();
        Edit away;
        away.name = "Drop";
        away.from = c.selectionStart();
        away.to = c.selectionEnd();
        const Figures gone = figures(away);
        Edit put;
        put.name = "Drop";
        put.inserted.add(text);
        put.from = put.to = cursorForPosition(e->position().toPoint()).position();
        const QTextBlock target = document()->findBlock(put.from);
        const QTextBlock first = document()->findBlock(away.from), last = document()->findBlock(away.to);
        // Dropped into the lines that the move joins: into the line they
        // make, as long as it is, at its end (no shorter than anywhere).
        const Figures f = figures(put);
        std::uint64_t longest = f.longest;
        if (target.blockNumber() >= first.blockNumber() && target.blockNumber() <= last.blockNumber())
            longest = longest_line_left(gone.longest, put.inserted, 0);
        if (!afford(put.name, {}, f.bytes, std::max(gone.longest, longest))) {
            e->setDropAction(Qt::IgnoreAction);
            e->accept();
            dropping_ = Dropping::None;
            return;
        }
        const int steps = document()->availableUndoSteps();
        movePriced_ = true;
        QPlainTextEdit::dropEvent(e);
        movePriced_ = false;
        recordStep(steps, gone.removedLines, put.inserted.blockEnds());
    } else {
        QPlainTextEdit::dropEvent(e);
    }
    dropping_ = Dropping::None;
}

void TextView::contextMenuEvent(QContextMenuEvent* e) {
    // The menu's Copy and Cut are this view's, which the memory bounds, and
    // its Undo, Redo and Delete pass the gate (its Paste comes to
    // insertFromMimeData).
    QMenu* menu = createStandardContextMenu(e->pos());
    const std::pair<const char*, void (TextView::*)()> own[] = {{"edit-copy", &TextView::copy},
                                                                {"edit-cut", &TextView::cut},
                                                                {"edit-undo", &TextView::undo},
                                                                {"edit-redo", &TextView::redo},
                                                                {"edit-delete", &TextView::deleteSelection}};
    for (QAction* a : menu->actions())
        for (const auto& [name, run] : own) {
            if (a->objectName() != QLatin1String(name)) continue;
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this, run = run] { (this->*run)(); });
        }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

}  // namespace zpad
