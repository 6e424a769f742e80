/*
 * Splits a list printout into pages, lays out each page as positioned text items and paints them.
 * beginListPrinting uses lines_per_page and page_count to set the PrintInfo's page total and
 * returns the rows per page. The caller passes that count to layoutEditorPage, together with head
 * lines from readHeadFile. drawPrintPage then renders the page with a fixed font fitted to the
 * page's character cell.
 */
#include "zelvo/app/listprint.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "framework/binfile.h"
#include "framework/cp1252.h"
#include "framework/linelist.h"

namespace zelvo {

// Portrait has 45 rows and landscape 30. A3 gets half as many again (45*3/2 = 67), and any paper
// other than A3 or A4 gets two thirds (portrait 30, landscape 20).
int lines_per_page(bool portrait, PaperKind paper) {
    int n = portrait ? 45 : 30;
    if (paper == PaperKind::A3)
        n = n * 3 / 2;
    else if (paper != PaperKind::A4)
        n = n * 2 / 3;
    return n;
}

// Rounds up, so 100 lines at 45 per page make (100+44)/45 = 3 pages. No lines, or a page length of
// zero or less, gives 0 pages.
int page_count(int lines, int linesPerPage) {
    if (linesPerPage <= 0 || lines <= 0) return 0;
    return (lines + linesPerPage - 1) / linesPerPage;
}

// A5 landscape falls through, as does A4 without narrowA4, and both get no warning (empty). The
// width test uses the same pageWidth/85 < 28 threshold at which layoutEditorPage drops the
// character width to 0.
std::string printWarning(PaperKind paper, bool portrait, int pageWidth, bool narrowA4) {
    const std::string width = "The text to print may exceed page width.\n In this case please use ''LANDSCAPE'' mode.";
    const std::string size = "The text to print may exceed page size.\n For correct printing use page size ''A4''.";
    if (paper == PaperKind::A5 && portrait) return width;
    if (paper != PaperKind::A4 && paper != PaperKind::A5) return size;
    if (narrowA4 && paper == PaperKind::A4 && portrait && pageWidth / 85 < 28) return width;
    return {};
}

int beginListPrinting(fw::PrintInfo& info, int lineCount) {
    const int perPage = lines_per_page(info.portrait, info.paper);
    info.maxPage = page_count(lineCount, perPage);
    return perPage;
}

void drawPrintPage(QPainter& painter, const PrintPage& page) {
    // The font is four fifths of the row height and at least 1 pixel.
    QFont font = fw::fixed_font(std::max(1, page.lineHeight * 4 / 5));
    if (page.charWidth > 0) {
        // The 80 columns must keep to their character cells.
        const int w = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
        // The font is only ever shrunk, in proportion: a '0' of 36 pixels in a 30-pixel cell
        // scales the size by 30/36.
        if (w > page.charWidth && w > 0) font.setPixelSize(std::max(1, font.pixelSize() * page.charWidth / w));
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Items carry the top of their row, but drawText takes the baseline, so the ascent is added.
    const int ascent = QFontMetrics(font).ascent();
    for (const PrintItem& item : page.items) painter.drawText(item.x, item.y + ascent, fw::fromCp1252(item.text));
}

// Reads the file as 82-byte records, skips the first skip of them and keeps up to count. Each kept
// record gives its first 80 bytes, cut at the first NUL. A negative skip or count counts as 0, and
// an unreadable file gives nothing.
std::optional<std::vector<std::string>> readHeadFile(const std::string& path, int skip, int count) {
    constexpr std::size_t kRecord = 82, kText = 80;
    const fw::ReadResult read = fw::read_file(path, fw::kMaxSettingsFileBytes);
    if (!read) return std::nullopt;
    std::vector<std::string> out;
    const std::string_view all = read.bytes;
    for (std::size_t at = static_cast<std::size_t>(std::max(0, skip)) * kRecord;
         at < all.size() && out.size() < static_cast<std::size_t>(std::max(0, count)); at += kRecord) {
        // substr stops at the end of the data, so a short last record still yields its text.
        const std::string_view rec = all.substr(at, kText);
        out.emplace_back(rec.substr(0, rec.find('\0')));
    }
    return out;
}

PrintPage layoutEditorPage(int page, int pageWidth, int pageHeight, int linesPerPage,
                           const std::optional<std::vector<std::string>>& head, const EditorPrintFormat& shape,
                           const std::vector<std::string>& lines, int itemCount, const std::string& prefix) {
    PrintPage out;
    // The height is shared among the list rows, the head lines and four spare rows. For example,
    // 4500 / (45 + 3 + 4) gives 86 per row.
    const int h = pageHeight / std::max(1, linesPerPage + shape.headLines + 4);
    // One 85th of the width serves as the character cell only when it is at least 28; otherwise it
    // is 0 and every left margin (2c) collapses to x = 0.
    const int c = pageWidth / 85 >= 28 ? pageWidth / 85 : 0;
    out.lineHeight = h;
    out.charWidth = c;
    if (!prefix.empty()) out.items.push_back({2 * c, 0, prefix});
    if (head)
        for (std::size_t k = 0; k < head->size(); ++k)
            out.items.push_back({2 * c, static_cast<int>(k + 1) * h, (*head)[k]});
    const int rows = head ? shape.rows : shape.rowsWithoutHead;
    // The first list row lies below the head: the truncated lineOffset rows plus rows rows, whose
    // count depends on whether a head was read.
    const int top = static_cast<int>(std::trunc(shape.lineOffset * h)) + rows * h;
    const auto n = std::min<long long>(itemCount, static_cast<long long>(lines.size()));
    for (int l = 0; l < linesPerPage; ++l) {
        const long long i = static_cast<long long>(page - 1) * linesPerPage + l;
        if (i < 0 || i >= n) break;
        const std::string& line = lines[static_cast<std::size_t>(i)];
        out.items.push_back(
            {2 * c, l * h + top, line.substr(0, std::min(line.size(), static_cast<std::size_t>(shape.lineChars)))});
    }
    // The page number sits three cells left of the middle and two rows above the bottom.
    out.items.push_back({pageWidth / 2 - 3 * c, pageHeight - 2 * h, std::to_string(page)});
    return out;
}

}  // namespace zelvo
