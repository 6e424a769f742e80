#include "zelvo/observations/linedoc.h"

#include <QApplication>
#include <algorithm>

#include "framework/binfile.h"
#include "framework/ids.h"
#include "framework/waitcursor.h"
#include "zelvo/app/tables.h"

namespace zelvo {

using namespace fw::ids;

namespace {
using WaitCursor = fw::WaitCursor;
}  // namespace

fw::FileLimit list_file_limit(const fw::Memory& memory, int recordLength, bool records) {
    // Records: a line for each record length of bytes, read once more, as
    // a result window holds them.
    if (records) return result_file_limit(memory, recordLength);
    // A line: its text's object (32 bytes), the allocator's header and
    // rounding (up to 24) besides its bytes, which are at least the record
    // length, held and written again on a save, and the list view's item of
    // its row (40).
    const auto length = static_cast<std::uint64_t>(std::max(recordLength, 1));
    const fw::FileCost cost{2, 96 + 2 * length, fw::LineEnds::Any};
    return fw::memory_file_limit(memory, cost, std::uint64_t{256} << 20, std::size_t{4} << 30);
}

std::vector<std::string> readFormatLines(std::string_view bytes, int recordLength, bool records) {
    std::vector<std::string> out;
    if (recordLength <= 2) return out;
    const auto n = static_cast<std::size_t>(recordLength);
    if (records) {
        out.reserve(bytes.size() / n);
        for (std::size_t at = 0; at + n <= bytes.size(); at += n) {
            const std::string_view rec = bytes.substr(at, n);
            out.emplace_back(rec.substr(0, rec.find('\0')));
        }
        return out;
    }
    // Every byte is kept: CR LF, LF and a lone CR end a line (as in the
    // editor) and each line keeps its own end, so a file of mixed ends is
    // written back as it was wherever nothing was edited; a last line
    // without an end gets CR LF. A shorter line is blank-padded to the
    // width; a longer one is kept whole (the list shows its first columns).
    const std::size_t text = n - 2;
    out.reserve(static_cast<std::size_t>(fw::count_lines(bytes, fw::LineEnds::Any)));
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        std::string_view eol = "\r\n";
        std::size_t next = bytes.size();
        if (end == std::string_view::npos) {
            end = bytes.size();
        } else {
            const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
            eol = bytes.substr(end, crlf ? 2 : 1);
            next = end + eol.size();
        }
        // Allocated once at its whole length: no room to spare in each of
        // millions of lines.
        const std::string_view content = bytes.substr(start, end - start);
        std::string line;
        line.reserve(std::max(content.size(), text) + eol.size());
        line += content;
        if (line.size() < text) line.resize(text, ' ');
        line += eol;
        out.push_back(std::move(line));
        start = next;
    }
    return out;
}

std::string recordFileDamage(std::string_view bytes, int recordLength) {
    if (recordLength <= 0) return {};
    const auto n = static_cast<std::size_t>(recordLength);
    if (const std::size_t rest = bytes.size() % n; rest != 0)
        return "its " + std::to_string(bytes.size()) + " bytes are " + std::to_string(bytes.size() / n) +
               " records of " + std::to_string(n) + " bytes and " + std::to_string(rest) + " bytes more";
    for (std::size_t at = 0; at < bytes.size(); at += n) {
        const std::string_view rec = bytes.substr(at, n);
        const std::size_t zero = rec.find('\0');
        if (zero != std::string_view::npos && rec.find_first_not_of('\0', zero) != std::string_view::npos)
            return "line " + std::to_string(at / n + 1) + " holds a zero byte in column " + std::to_string(zero + 1) +
                   " with characters after it";
    }
    return {};
}

std::string currentRowPaneText(const fw::Document* document) {
    const auto* d = dynamic_cast<const fw::LineDocument*>(document);
    return "Cur " + std::to_string((d != nullptr ? d->currentRow : 0) + 1);
}

void setCurrentRow(fw::Document* document, int row) {
    if (auto* d = dynamic_cast<fw::LineDocument*>(document)) d->currentRow = row;
}

LineListDocument::LineListDocument(LineDocKind kind, int formatKey, AppContext& ctx, bool editable,
                                   std::string selectionText)
    : kind_(kind), key_(formatKey), ctx_(ctx), editable_(editable), selectionText_(std::move(selectionText)) {
    onUpdateId(kIndicatorRec, [this](fw::CommandUI& ui) { ui.setText(currentRowPaneText(this)); });
    onUpdateId(kIndicatorCaps, [this](fw::CommandUI& ui) {
        const int n = level_ >= 0 ? ctx_.RowCountStack[static_cast<std::size_t>(level_)] : ctx_.RowCount;
        ui.setText("Num " + std::to_string(n));
    });
    onUpdateId(kIndicatorOvr, [this](fw::CommandUI& ui) {
        const bool selection = kind_ == LineDocKind::Observatories && !editable_;
        ui.enable(selection);
        if (selection) ui.setText(selectionText_);
    });
}

LineListDocument::~LineListDocument() {
    WaitCursor wait;
    lines.clear();
}

bool LineListDocument::load(const std::string& path) {
    lines.clear();
    // A file whose lines would take more than the memory holds (a damaged
    // one of gigabytes, millions of empty lines) is refused before the
    // lines are made.
    const fw::ReadResult read = fw::read_file(path, list_file_limit(GetRecordLength(key_), holdsRecords()));
    if (!read) {
        setLoadError(read.error);
        return false;
    }
    const std::string& bytes = read.bytes;
    const int length = GetRecordLength(key_);
    if (length == 0) return true;  // after "Output error!No format": an empty document
    // A list of records is stored back whole: a file that is not one (a
    // partial record at its end, a record with characters after a zero
    // byte) is not opened, so that saving it cannot lose those bytes.
    if (holdsRecords()) {
        if (const std::string damage = recordFileDamage(bytes, length); !damage.empty()) {
            setLoadError("The file " + path + " is not a list of observatories: " + damage +
                         ". It is not opened, so that nothing of it is lost.");
            return false;
        }
    }
    lines = readFormatLines(bytes, length, holdsRecords());
    return true;
}

bool LineListDocument::save(const std::string& path) const {
    if (GetRecordLength(key_) == 0) return false;
    std::string bytes;
    std::size_t size = 0;
    for (const std::string& l : lines) size += holdsRecords() ? 79 : l.size();
    bytes.reserve(size);
    for (const std::string& l : lines) {
        if (holdsRecords()) {
            // Every record exactly its length, with no zero byte inside:
            // the records after it stay in their places.
            std::string rec = l.substr(0, std::min<std::size_t>(l.size(), 79));
            rec.resize(79, ' ');
            std::replace(rec.begin(), rec.end(), '\0', ' ');
            bytes += rec;
            continue;
        }
        bytes += l;
    }
    return writeFile(path, bytes);
}

bool RecordResultDocument::load(const std::string& path) {
    lines.clear();
    const fw::ReadResult read = fw::read_file(path, list_file_limit(GetRecordLength(key_), true));
    if (!read) {
        setLoadError(read.error);
        return false;
    }
    setRecords(read.bytes);
    return true;
}

void RecordResultDocument::setRecords(std::string_view bytes) {
    lines.clear();
    const int length = GetRecordLength(key_);
    if (length <= 2) return;
    WaitCursor wait;
    lines = readFormatLines(bytes, length, true);
    for (std::string& l : lines)
        if (l.size() > static_cast<std::size_t>(length - 2)) l.resize(static_cast<std::size_t>(length - 2));
}

bool RecordResultDocument::save(const std::string&) const { return false; }

}  // namespace zelvo
