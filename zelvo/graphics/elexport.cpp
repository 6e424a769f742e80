/*
 * Turns an element list into fixed-width text for three uses: an export file with a bordered
 * table, a print file with one or two lines per object, and the items of one printed page.
 * listHead gathers the head lines, and eachExportLine emits the head followed by one exportLine
 * per row to whichever sink it is given. LineWriter holds a whole file in memory and writes it
 * only in finish. readPrintPage reads back one page of a print file by seeking, so it relies on
 * every line of that file having the same length.
 */
#include "zelvo/graphics/elexport.h"

#include <fstream>

namespace zelvo::elements {

namespace {

// Appends text right-aligned in exactly width characters.
void putRight(std::string& out, std::string_view text, std::size_t width) {
    // Pads on the left only when the text is short. A longer text keeps its first width
    // characters, not its last: "abc" in 5 gives "  abc", and "abcdef" in 4 gives "abcd".
    if (text.size() < width) out.append(width - text.size(), ' ');
    out.append(text.substr(0, std::min(text.size(), width)));
}

// Appends text left-aligned in exactly width characters.
void putLeft(std::string& out, std::string_view text, std::size_t width) {
    // Truncation keeps the first width characters, and padding goes after the text, so the result
    // is always exactly width long.
    out.append(text.substr(0, std::min(text.size(), width)));
    if (text.size() < width) out.append(width - text.size(), ' ');
}

// Appends H, G, M, Peri, Node, i, e, n and a of a text record, each
// right-aligned in its width, sep between them and two blanks after G.
void putElements(std::string& out, const char* rec, const char* sep) {
    // Offset of the field inside the text record, and the width of its output column.
    struct Field {
        std::size_t offset, width;
    };
    static constexpr Field kFields[9] = {{txt::kH, 5},    {txt::kG, 5}, {txt::kM, 9},  {txt::kPeri, 9}, {txt::kNode, 9},
                                         {txt::kIncl, 9}, {txt::kE, 9}, {txt::kN, 10}, {txt::kA, 11}};
    for (const Field& f : kFields) {
        // G goes through slope_text, which can blank a zero slope when H is blank; every other
        // field is taken raw from the record.
        putRight(out, f.offset == txt::kG ? slope_text(rec) : textField(rec, f.offset), f.width);
        // No separator after a, the last field, so anything appended next follows it directly.
        if (f.offset != txt::kA) out += f.offset == txt::kG ? "  " : sep;
    }
}

// The query text on one line: each line break with its indent is one blank.
std::string oneLine(std::string text) {
    // The search restarts from the beginning after each replacement, so every "\n  " is replaced.
    // A break followed by fewer than two blanks stays in the text.
    for (std::size_t at; (at = text.find("\n  ")) != std::string::npos;) text.replace(at, 3, " ");
    return text;
}

// A bar line of the export's table: cells of the given widths between "|".
std::string barLine(char fill) {
    // One width per table column, from Num to a. The same cells with ' ' give the empty border row
    // and with '_' give the underline row.
    static constexpr std::size_t kCells[11] = {7, 19, 6, 6, 10, 10, 10, 10, 10, 11, 11};
    std::string s = "|";
    for (std::size_t w : kCells) s += std::string(w, fill) + "|";
    return s;
}

// Column captions laid out to line up with the cells of barLine.
const char kExportCaptions[] =
    "|  Num  |        Name       |  H   |  G   |    M     |   Peri   |   Node   |     i    |    e     |     n     |"
    "   a       |";

}  // namespace

// Copies the head data out of the list, so the export and the page layout read the same values.
// The query text is flattened onto one line here.
ListHead listHead(const ElementList& list, const std::string& epochText) {
    ListHead h;
    h.epochText = epochText;
    h.useObjectList = list.setup().query.UseObjectList;
    h.objectListFile = list.setup().query.ObjectListFile;
    h.queryText = oneLine(list.queryText());
    h.derivedCode = list.derivedCode();
    h.derivedTitle = list.derivedTitle();
    return h;
}

// Builds one table row: a blank, the number, the name in 18 columns, the nine elements, and for a
// derived code a last column. Code 0, or a code outside the known range, adds no column.
std::string exportLine(std::int32_t number, const char* rec, int code, std::string_view derived, bool calendar) {
    std::string line;
    line.reserve(140);
    // A number of seven digits takes one of the two blanks before the name.
    const std::string num = number_text(number);
    // number_text gives six characters for any number up to six digits, and six blanks for a
    // number of 0 or less. For example 123 becomes "   123" followed by two blanks, while 1234567
    // is followed by one, so the name starts in the same column either way.
    line += ' ';
    line += num;
    line += num.size() > 6 ? " " : "  ";
    putLeft(line, textField(rec, txt::kName), 18);
    line += "  ";
    putElements(line, rec, "  ");
    // Commensurability shows only its first three characters, left-aligned.
    if (code == kCodeCommensurability) {
        line += ' ';
        putLeft(line, derived.substr(0, std::min<std::size_t>(3, derived.size())), 3);
    } else if (code >= kCodePerihelionTime && code < kDerivedCodeCount) {
        line += ' ';
        // Perihelion-time values show 14 characters in calendar form and 13 otherwise, always
        // right-aligned in a 14-wide cell.
        putRight(line, derived.substr(0, std::min<std::size_t>(calendar ? 14 : 13, derived.size())), 14);
    } else if (code > 0 && code < kDerivedCodeCount) {
        // At least ten characters: a longer value keeps every digit.
        line += ' ';
        putRight(line, derived, std::max<std::size_t>(10, derived.size()));
    }
    return line;
}

namespace {

// The export's lines in order, each handed to put.
template <class Put>
void eachExportLine(const ElementList& list, const std::string& epochText, Put&& put) {
    // The head comes first, and its object-list and filter lines appear only when they apply. The
    // table head grows by the derived column's width when there is a derived code.
    const ListHead h = listHead(list, epochText);
    put("Elements: " + h.epochText);
    if (h.useObjectList) put("Object List: " + h.objectListFile);
    if (!h.queryText.empty()) put("Filter:" + h.queryText);
    const bool derived = h.derivedCode != 0;
    // With a derived column, every head row is widened: the top rule by 20, the bar rows by 14
    // blanks or 18 underscores, and the captions by the title.
    put(" " + std::string(derived ? 139 : 119, '_'));
    put(barLine(' ') + (derived ? std::string(14, ' ') : std::string()));
    put(std::string(kExportCaptions) + (derived ? "  " + h.derivedTitle : std::string()));
    put(barLine('_') + (derived ? std::string(18, '_') : std::string()));
    put(std::string());
    // The calendar form is read from the setup for every row, while the derived code comes from
    // the head.
    const bool calendar = list.setup().derived.calendarDateForm;
    for (int row = 0; row < list.count(); ++row) {
        const std::int32_t r = list.record(row);
        // The row's text record comes from the cache by record index, while the number and derived
        // text are looked up by list row, so rows follow the list's current sort.
        put(exportLine(list.number(row), list.cache().text(r), h.derivedCode, list.outputDerivedText(row), calendar));
    }
}

// Lines with CR LF, gathered and then written as a whole file (write_file).
class LineWriter {
public:
    // Nothing reaches the disk until finish, so a failed write leaves no partial file from this
    // writer.
    explicit LineWriter(const std::string& path) : path_(path) {}
    void put(const std::string& line) {
        buf_ += line;
        buf_ += "\r\n";
    }
    fw::WriteStatus finish() const { return fw::write_file(path_, buf_); }

private:
    std::string path_;
    std::string buf_;
};

}  // namespace

// The extra room reserved is for the head lines, which are at most seven plus the empty line.
std::vector<std::string> exportLines(const ElementList& list, const std::string& epochText) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.count()) + 8);
    eachExportLine(list, epochText, [&](std::string line) { out.push_back(std::move(line)); });
    return out;
}

// Produces the same lines as exportLines, written with CR LF instead of being returned.
fw::WriteStatus writeExport(const std::string& path, const ElementList& list, const std::string& epochText) {
    LineWriter w(path);
    eachExportLine(list, epochText, [&](const std::string& line) { w.put(line); });
    return w.finish();
}

fw::WriteStatus writeTextLines(const std::string& path, const std::vector<std::string>& lines) {
    LineWriter w(path);
    for (const std::string& l : lines) w.put(l);
    return w.finish();
}

// A print-file row uses single blanks between elements and no leading blank. With a derived value
// it also returns a second line made of 110 blanks and the value, so both lines end at the same
// column.
std::vector<std::string> printFileLines(std::int32_t number, const char* rec, bool derived,
                                        std::string_view derivedText) {
    // A number of seven digits keeps its blank before the name, which gives
    // up its eighteenth character, so every line keeps its length.
    const std::string num = number_text(number);
    std::string line;
    line.reserve(126);
    line += num;
    line += ' ';
    // The name width shrinks by one for a seven-digit number, so the name field starts and ends at
    // the same column for every number.
    putLeft(line, textField(rec, txt::kName), num.size() > 6 ? 17 : 18);
    putElements(line, rec, " ");
    if (!derived) return {line};
    std::string value = " ";
    putRight(value, derivedText, 14);
    // The value is one blank followed by 14 right-aligned characters, and it appears at the end of
    // both returned lines.
    return {line + value, std::string(110, ' ') + value};
}

// Each object takes one line, or two when the list has a derived column, in list order.
// printLineCount counts the lines on the same basis.
fw::WriteStatus write_print_file(const std::string& path, const ElementList& list) {
    LineWriter w(path);
    for (int row = 0; row < list.count(); ++row) {
        const std::int32_t r = list.record(row);
        for (const std::string& l : printFileLines(list.number(row), list.cache().text(r), list.hasDerivedColumn(),
                                                   list.outputDerivedText(row)))
            w.put(l);
    }
    return w.finish();
}

int printLinesPerPage(PaperKind paper, bool derived) {
    // A4 gives 30 lines, A3 gives 45, and any other paper gives 20.
    int n = paper == PaperKind::A4 ? 30 : paper == PaperKind::A3 ? 45 : 20;
    // Both lines of an object on the same page.
    if (derived) n -= n % 2;
    return n;
}

int printLineCount(const ElementList& list) { return list.count() * (list.hasDerivedColumn() ? 2 : 1); }

// Returns nullopt only when the file cannot be opened. An empty file, or a page or page size below
// 1, gives an empty page instead.
std::optional<std::vector<std::string>> readPrintPage(const std::string& path, int page, int linesPerPage,
                                                      int printLines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> lines;
    std::string first;
    if (!std::getline(in, first) || page < 1 || linesPerPage < 1) return lines;
    if (!first.empty() && first.back() == '\r') first.pop_back();
    // Adds two bytes to the first line's length for the CR LF written by LineWriter. For example,
    // a 125-character first line gives 127 bytes per line, so page 3 at 30 lines per page starts
    // at byte 127 * 60 = 7620.
    const long long length = static_cast<long long>(first.size()) + 2;
    const long long skip = static_cast<long long>(page - 1) * linesPerPage;
    // Clears eof or fail left by getline, for example on a file with a single line and no line
    // break, since seekg does nothing on a failed stream.
    in.clear();
    in.seekg(length * skip);
    std::string line;
    // Stops at printLines, so a short last page does not read past the object lines.
    for (long long k = 0; k < linesPerPage && skip + k < printLines && std::getline(in, line); ++k) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Places the head, table head, page lines and page number as items at x, y positions in units of W
// by H.
PrintPage layoutElementPage(int page, int W, int H, int perPage, const ListHead& head,
                            const std::optional<std::vector<std::string>>& lines) {
    PrintPage out;
    const bool derived = head.derivedCode != 0;
    // Room for the head, the lines and the page number below them: with a
    // derived column the table head is a line taller.
    const int h = out.lineHeight = H / (perPage + (derived ? 11 : 10));
    // The character width becomes 0 when W / 85 is below 28, which puts every indented item at x
    // 0. For example, W = 2400 gives 28, while W = 2300 gives 0.
    const int c = out.charWidth = W / 85 >= 28 ? W / 85 : 0;
    out.items.push_back({2 * c, h, " Elements: " + head.epochText});
    if (head.useObjectList) out.items.push_back({2 * c, 2 * h, " Object List: " + head.objectListFile});
    if (!head.queryText.empty()) out.items.push_back({2 * c, 3 * h, " Filter:" + head.queryText});
    std::vector<std::string> table;
    if (!derived) {
        table = {" " + std::string(108, '_'),
                 "|      |                 |     |      |         |         |         |         |         |          "
                 "|           |",
                 "|   N  |        Name     |  H  |   G  |    M    |   Peri  |   Node  |    i    |    e    |     n    "
                 "|   a       |",
                 "|______|_________________|_____|______|_________|_________|_________|_________|_________|__________"
                 "|___________|",
                 "      "};
    } else {
        const int code = head.derivedCode;
        const std::string caption =
            code == kCodeOppositionMagnitude || code >= kCodeMoid ? head.derivedTitle : " " + head.derivedTitle;
        // The derived table has no left border and starts at x 0, which leaves room for the wider
        // rows.
        table = {std::string(111, '_'),
                 "      |                 |     |      |         |         |         |         |         |          "
                 "|           ",
                 "  N   |        Name     |  H  |   G  |    M    |   Peri  |   Node  |    i    |    e    |     n    "
                 "|   a       ",
                 "      |                 |     |      |         |         |         |         |         |          "
                 "| " +
                     caption,
                 "______|_________________|_____|______|_________|_________|_________|_________|_________|__________"
                 "|_____________",
                 "      "};
    }
    const int tableX = derived ? 0 : 2 * c;
    for (std::size_t k = 0; k < table.size(); ++k)
        out.items.push_back({tableX, (4 + static_cast<int>(k)) * h, table[k]});
    if (lines) {
        const int f = static_cast<int>(0.1 * h);
        const int R = derived ? 9 : 8;
        for (std::size_t l = 0; l < lines->size(); ++l) {
            const std::string& t = (*lines)[l];
            // Data lines start at row 8, or 9 with a derived column, the row of the table head's
            // last blank line, shifted down by a tenth of a line.
            const int y = f + static_cast<int>(l) * h + R * h;
            // With a derived column, every odd line is the second line of an object. Dropping its
            // first ten characters moves its value to the left on the page.
            if (derived && l % 2 == 1)
                out.items.push_back({0, y, t.size() > 10 ? t.substr(10, 125) : std::string()});
            else
                out.items.push_back({tableX, y, t.substr(0, std::min<std::size_t>(110, t.size()))});
        }
    }
    // The page number goes two lines above the bottom, three character widths left of the middle.
    out.items.push_back({W / 2 - 3 * c, H - 2 * h, std::to_string(page)});
    return out;
}

}  // namespace zelvo::elements
