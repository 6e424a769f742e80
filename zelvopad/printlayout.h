// The printed pages of a text in a fixed-pitch font: tabs stand for blanks
// up to the next multiple of 8 columns, a line longer than the page is
// width continues on the next printed lines, and the pages are filled from
// the top. Nothing is ever written back into the text.
//
// The editor prints a page at a time: PageMaker takes the text a line (or
// less) at a time and hands out each page once it is filled, so that
// printing holds one line of the text and one page's rows, never the whole
// text nor every page.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/memlimit.h"

class QTextDocument;

namespace zpad {

using PrintedPage = std::vector<QString>;

// The pages of text (lines separated by '\n', U+2029 or U+2028) for pages
// of columns characters and rows lines (both at least 1). A line end at the
// end of the text adds no empty line; an empty text gives one empty page.
std::vector<PrintedPage> paginate(QStringView text, int columns, int rows);

// The same pages as paginate() of the text given to it piece by piece, in
// order, as they are filled.
class PageMaker {
public:
    // Takes each page as it is filled (the last one at finish()); false
    // stops the work: nothing more is laid out.
    using PageSink = std::function<bool(const PrintedPage&)>;

    // Pages of columns characters and rows lines (both at least 1). Without
    // a sink the pages are only counted: no row's text is made.
    PageMaker(int columns, int rows, PageSink sink = {});

    // The next piece of the text: '\n', U+2029 and U+2028 in it end a line.
    void add(QStringView text);
    // A line end.
    void endLine();
    // The end of the text: hands out the last page. Nothing is added after.
    void finish();
    // The sink stopped the work.
    bool stopped() const { return stopped_; }

    struct Count {
        std::uint64_t pages = 0;
        std::uint64_t rows = 0;
        std::uint64_t emptyRows = 0;   // of the rows: those of empty lines
        std::uint64_t characters = 0;  // in the rows, a tab's blanks each one
        bool operator==(const Count&) const = default;
    };
    // Of the pages handed out and the rows made so far; after finish(), of
    // the whole text.
    const Count& count() const { return count_; }

private:
    // Characters of the line that are neither tabs nor line ends.
    void put(QStringView characters);
    void putBlanks(qsizetype blanks);
    // The row is full, or the line ends.
    void endRow();
    void handOut();

    const qsizetype columns_;
    const std::size_t rows_;
    const PageSink sink_;
    PrintedPage page_;
    std::size_t rowsOnPage_ = 0;
    QString row_;
    qsizetype rowLength_ = 0;
    qsizetype lineLength_ = 0;  // the line's columns so far, tabs expanded
    Count count_;
    bool stopped_ = false;
    bool finished_ = false;
};

// Gives maker the characters of the document from position start up to
// end (not included), a block at a time (only the block's own text is taken), a line end for
// each block's end between them, and finishes it: the pages of the same
// characters as QTextCursor::selectedText() gives them.
void lay_out(const QTextDocument& doc, int start, int end, PageMaker& maker);

// What the print preview holds for its pages: it makes every page as a
// picture before it shows the first, each recording every row drawn on it
// (an empty row draws nothing), and a place for it in its view. Measured:
// 3.6 KB a page, 133 bytes a row that is drawn and 2.1 a character
// (QPrintPreviewWidget::updatePreview of lines of 1 to 89 letters, of 16
// KiB of letters and of tabs and letters by turns, on A3, A4 and A6 paper);
// reckoned a little above. The preview's window and its pictures of the
// pages it shows (5 MB, and up to 10 MiB more as the pages go by: Qt's
// cache of pictures) are the program's own growth (fw::kProgramGrowth),
// which every room leaves out.
inline constexpr std::uint64_t kPreviewBytesPerPage = 4096;
inline constexpr std::uint64_t kPreviewBytesPerRow = 160;
inline constexpr std::uint64_t kPreviewBytesPerCharacter = 3;
std::uint64_t preview_bytes(const PageMaker::Count& pages);
// Why a preview of these pages does not fit in the room the memory leaves:
// "The print preview of 4,170 pages cannot be shown: it takes 140 MB, more
// than the 129 MB that the memory limit of the control group /zt (315 MB)
// leaves here."; empty when it fits, and where the memory is not known.
std::string preview_refusal(const PageMaker::Count& pages, const fw::Memory& memory);

}  // namespace zpad
