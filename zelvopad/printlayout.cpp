/*
 * Lays text out as fixed-pitch printed pages: tabs become blanks up to stops eight columns apart,
 * each line is cut into rows of a set number of columns, and rows are grouped into pages of a set
 * number of rows. paginate builds every page at once, while PageMaker does the same work piece by
 * piece: add and endLine feed it, finish closes it, and each full page goes to its sink. With no
 * sink it only counts. lay_out feeds a range of a document to a PageMaker, and preview_bytes turns
 * the resulting count into the memory a preview needs.
 */
#include "printlayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "textfile.h"

namespace zpad {

namespace {

constexpr qsizetype kTabColumns = 8;

bool is_line_break(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

// Blanks run to the next multiple of eight in the expanded line: a tab at column 3 adds 5 blanks,
// one at column 8 adds 8.
QString expand_tabs(QStringView line) {
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        if (c == u'\t')
            out.append(QString(kTabColumns - out.size() % kTabColumns, u' '));
        else
            out.append(c);
    }
    return out;
}

}  // namespace

// Sizes below 1 count as 1. An empty line gives one empty row, and a 20-character line at 8
// columns gives rows of 8, 8 and 4. A line break that ends the text adds no row, and an empty text
// is one empty page.
std::vector<PrintedPage> paginate(QStringView text, int columns, int rows) {
    const qsizetype width = std::max(columns, 1);
    const std::size_t height = static_cast<std::size_t>(std::max(rows, 1));
    std::vector<PrintedPage> pages(1);
    const auto put = [&](QString line) {
        // A new page starts only when a row arrives for a full one, so no empty page trails.
        if (pages.back().size() == height) pages.emplace_back();
        pages.back().push_back(std::move(line));
    };
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !is_line_break(text[end])) ++end;
        const QString line = expand_tabs(text.sliced(start, end - start));
        if (line.isEmpty()) put(QString());
        for (qsizetype at = 0; at < line.size(); at += width) put(line.mid(at, width));
        start = end + 1;
    }
    return pages;
}

PageMaker::PageMaker(int columns, int rows, PageSink sink)
    : columns_(std::max(columns, 1)), rows_(static_cast<std::size_t>(std::max(rows, 1))), sink_(std::move(sink)) {}

void PageMaker::add(QStringView text) {
    qsizetype from = 0;
    // Tab stops count from the start of the line (lineLength_), not of the row, so a tab can carry
    // blanks onto the next row.
    for (qsizetype i = 0; i < text.size() && !stopped_ && !finished_; ++i) {
        const QChar c = text[i];
        if (c != u'\t' && !is_line_break(c)) continue;
        put(text.sliced(from, i - from));
        if (c == u'\t')
            putBlanks(kTabColumns - lineLength_ % kTabColumns);
        else
            endLine();
        from = i + 1;
    }
    // The tail after the last tab or break stays open, so the next add continues the same line.
    put(text.sliced(from));
}

void PageMaker::put(QStringView characters) {
    while (!characters.isEmpty() && !stopped_ && !finished_) {
        // A row that fills ends at once, so a line exactly one row wide leaves rowLength_ 0 and
        // endLine adds no second row.
        const qsizetype take = std::min(characters.size(), columns_ - rowLength_);
        if (sink_) row_.append(characters.first(take));
        rowLength_ += take;
        lineLength_ += take;
        characters = characters.sliced(take);
        if (rowLength_ == columns_) endRow();
    }
}

void PageMaker::putBlanks(qsizetype blanks) {
    while (blanks > 0 && !stopped_ && !finished_) {
        const qsizetype take = std::min(blanks, columns_ - rowLength_);
        if (sink_) row_.resize(row_.size() + take, u' ');
        rowLength_ += take;
        lineLength_ += take;
        blanks -= take;
        if (rowLength_ == columns_) endRow();
    }
}

void PageMaker::endLine() {
    if (stopped_ || finished_) return;
    // A line that filled its last row has no row left to end; an empty
    // line is an empty row.
    if (rowLength_ > 0 || lineLength_ == 0) endRow();
    lineLength_ = 0;
}

void PageMaker::endRow() {
    // A full page goes once a row is there for the next one, so that a text
    // that fills its last page adds no empty page.
    if (rowsOnPage_ == rows_) handOut();
    if (stopped_) return;
    if (sink_) page_.push_back(std::exchange(row_, QString()));
    ++rowsOnPage_;
    ++count_.rows;
    if (rowLength_ == 0) ++count_.emptyRows;
    count_.characters += static_cast<std::uint64_t>(rowLength_);
    rowLength_ = 0;
}

void PageMaker::handOut() {
    ++count_.pages;
    // The page is counted before the sink sees it. A false answer stops the maker, and every later
    // add, endLine and finish does nothing more.
    if (sink_ && !sink_(page_)) stopped_ = true;
    page_.clear();
    rowsOnPage_ = 0;
}

void PageMaker::finish() {
    if (finished_) return;
    // The last line's last row; a line end at the end of the text leaves an
    // empty line that is no row.
    if (!stopped_ && rowLength_ > 0) endRow();
    // The last page goes out even when it is empty, so an empty text counts one page.
    if (!stopped_) handOut();
    finished_ = true;
}

void lay_out(const QTextDocument& doc, int start, int end, PageMaker& maker) {
    for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() <= end && !maker.stopped(); b = b.next()) {
        const int length = b.length() - 1;  // without the block's end
        const int from = std::max(start - b.position(), 0);
        const int to = std::min(end - b.position(), length);
        if (to > from) {
            const QString text = b.text();
            maker.add(QStringView(text).sliced(from, to - from));
        }
        // Only a block end that lies inside the range ends a line; a range ending within a block
        // leaves that line for finish.
        if (b.position() + length < end) maker.endLine();
    }
    maker.finish();
}

std::uint64_t preview_bytes(const PageMaker::Count& pages) {
    return pages.pages * kPreviewBytesPerPage + (pages.rows - pages.emptyRows) * kPreviewBytesPerRow +
           pages.characters * kPreviewBytesPerCharacter;
}

std::string preview_refusal(const PageMaker::Count& pages, const fw::Memory& memory) {
    return room_refusal("The print preview of " + fw::with_commas(pages.pages) +
                            (pages.pages == 1 ? " page" : " pages") + " cannot be shown: it takes ",
                        preview_bytes(pages), memory);
}

}  // namespace zpad
