/*
 * Edits and checks the lines of a line list window. A window's format key from windowFormatKey
 * picks a RecordFormat row, which gives the edit length and the caption variant. EditTableLine
 * opens the string editor on a line and writes the result back as a record. check_line passes a
 * line to the library's cntl, reports the error and loops through Retry and editing until the line
 * is accepted, skipped or cancelled; CheckLine and checkBatchLine are its single and batch forms.
 * The LineEditSession carries the row, the last check result and the date span between these
 * calls.
 */
#include "zelvo/app/lineedit.h"

#include <algorithm>

#include "framework/document.h"
#include "framework/messages.h"
#include "zelvo/app/tables.h"

namespace zelvo {

namespace {

// Searches RecordFormatTable for the key in order; null when no row has it, which callers treat as
// an unknown window type.
const RecordFormat* formatOf(int key) {
    for (const RecordFormat& f : RecordFormatTable)
        if (f.key == key) return &f;
    return nullptr;
}

std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

// An O-C window takes the tens digit of its observation type code, so 111 gives (111 / 10) % 10 =
// 1. Any other unknown name gives 0.
int windowFormatKey(const std::string& docName, int observationTypeCode) {
    if (docName == "OC") return (observationTypeCode / 10) % 10;
    if (docName == "Indent") return 10;
    if (docName == "UltPla") return 100;
    if (docName == "Observ1") return 200;
    return 0;
}

// Lines that end in CR LF lose two characters to it, so a format 82 long gives 80 editable
// columns. An unknown key gives 0.
int editLength(int key) {
    const RecordFormat* f = formatOf(key);
    if (f == nullptr) return 0;
    // The observatory list's lines are records without line ends.
    return key == 200 ? f->lineLength : f->lineLength - 2;
}

// An unknown key (length 0) returns the text unchanged.
std::string formatLine(std::string_view text, int key) {
    const int n = editLength(key);
    if (n <= 0) return std::string(text);
    std::string line(text.substr(0, std::min(text.size(), static_cast<std::size_t>(n))));
    line.resize(static_cast<std::size_t>(n), ' ');
    if (key != 200) line += "\r\n";
    return line;
}

// Task 3 has a fixed span. Otherwise reversed years, or years outside 1..9999, give an empty text,
// which ReportControlError then leaves out; 1990 and 2020 give "1990-11-01 to 2020-03-31".
std::string acceptedDateSpan(int task, int firstYear, int lastYear) {
    if (task == 3) return "1800-01-01 to 2100-12-31";
    if (firstYear < 1 || lastYear < firstYear || lastYear > 9999) return {};
    return std::to_string(firstYear) + "-11-01 to " + std::to_string(lastYear) + "-03-31";
}

// Returns 0 only when error 3 is answered Yes, which accepts the line as geocentric; every other
// case returns 1. lineIndex is 0-based but shown 1-based, and codes outside ControlErrorText read
// "Unknown error".
int ReportControlError(int code, int lineIndex, const std::string& dateSpan) {
    const std::string_view what = code >= 0 && code < static_cast<int>(ControlErrorText.size())
                                      ? ControlErrorText[static_cast<std::size_t>(code)]
                                      : std::string_view("Unknown error");
    std::string text = std::string(what) + " in line " + std::to_string(static_cast<long long>(lineIndex) + 1);
    if (code == 7 && !dateSpan.empty()) text += ".\nThe dates accepted: " + dateSpan + ".";
    if (code == 3) {
        text += ". \n Geocenter?";
        return fw::message(text, fw::Buttons::YesNo, fw::Icon::Question) == fw::Answer::Yes ? 0 : 1;
    }
    fw::message(text, fw::Buttons::Ok, fw::Icon::Warning);
    return 1;
}

// Trailing blanks are cut, but the text is kept up to the caret so the caret stays inside it: "AB
// " with caret 4 gives "AB  ".
std::string string_editor_text(const std::string& line, int caret) {
    const std::size_t end = line.find_last_not_of(' ');
    std::size_t keep = end == std::string::npos ? 0 : end + 1;
    if (caret > 0) keep = std::max(keep, std::min(line.size(), static_cast<std::size_t>(caret)));
    return line.substr(0, keep);
}

// A caret of 0 or more is kept. For a negative one, a single word puts the caret after it and
// anything else puts it at 0: "  XY  " gives 4.
int string_editor_caret(const std::string& line, int caret) {
    if (caret >= 0) return caret;
    const std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string::npos) return 0;
    const std::size_t end = line.find_last_not_of(' ');
    const bool oneWord = line.find(' ', begin) > end;
    return oneWord ? static_cast<int>(end + 1) : 0;
}

// Returns 1 when the editor is accepted, and 0 when no row is known or the editor is cancelled.
int EditTableLine(LineEditSession& session, TaskDialogs& dialogs, LineWindow& window) {
    int key = window.formatKey;
    // An unknown type falls back to format 1 after the message.
    if (key == 0 || formatOf(key) == nullptr) {
        fw::message("Error: No such type.");
        key = 1;
    }
    const RecordFormat& f = *formatOf(key);
    const auto length = static_cast<std::size_t>(editLength(key));
    std::string work(length, ' ');

    int j = -1;
    std::string note;
    // The row is a new line with a blank work line, the row that failed the last check with its
    // error as a note, or the first selected row, whose text is kept in savedText.
    if (session.newLine != 0) {
        j = session.row;  // a new line: the work line stays blank
    } else if (session.check[0] > 0) {
        j = session.row;
        // The error code is capped at 10 before it indexes ControlErrorText.
        const auto err = static_cast<std::size_t>(std::min(session.check[0], 10));
        note = "After the error: " + std::string(ControlErrorText[err]);
    } else {
        j = window.selected.empty() ? -1 : window.selected.front();
        if (j >= 0 && window.lines != nullptr && j < static_cast<int>(window.lines->size()))
            session.savedText = (*window.lines)[static_cast<std::size_t>(j)];
    }
    if (j < 0 || window.lines == nullptr) {
        fw::message("No string selected to edit");
        return 0;
    }
    std::vector<std::string>& lines = *window.lines;
    if (session.newLine == 0 && j < static_cast<int>(lines.size()))
        work = padded(lines[static_cast<std::size_t>(j)].substr(0, length), length);

    // The caption rows of the editor begin at 24; a negative captionVariant uses row 24.
    const auto variant = static_cast<std::size_t>(24 + std::max<int>(f.captionVariant, 0));
    StringEditRequest req;
    req.title = std::string(ColumnCaptionTable[variant][0]);
    req.secondsMask = std::string(ColumnCaptionTable[variant][2]);
    req.minutesMask = std::string(ColumnCaptionTable[variant][4]);
    req.lineText = work;
    req.message = note;
    req.lineNumber = j + 1;
    // After a failed check, the caret starts on the first column of the faulty field, which
    // check[1] gives 1-based.
    if (session.check[0] != 0 && session.check[1] > 0) req.caret = session.check[1] - 1;
    session.row = j;

    const std::optional<std::string> edited = dialogs.editLine(req);
    if (!edited) return 0;
    if (window.document != nullptr) window.document->setModified();
    const std::string r = edited->substr(0, length);
    // A row past the end grows the list, as it does for a new line.
    if (r != work || IsBlankText(r)) {
        if (j >= static_cast<int>(lines.size())) lines.resize(static_cast<std::size_t>(j) + 1);
        lines[static_cast<std::size_t>(j)] = formatLine(r, key);
    }
    return 1;
}

// Puts the code "500" at the start column of the sixth field. A format without exactly one column
// falls back to format 1.
void SetGeocentricCode(int row, LineWindow& window) {
    if (window.lines == nullptr) {
        fw::message("No Table");
        return;
    }
    if (!window.viewPresent) {
        fw::message("No ActiveView");
        return;
    }
    const RecordFormat* f = formatOf(window.formatKey);
    if (f == nullptr || f->columnCount != 1) f = formatOf(1);
    std::vector<std::string>& lines = *window.lines;
    // A row outside the list is ignored without a message.
    if (row < 0 || row >= static_cast<int>(lines.size())) return;
    std::string& line = lines[static_cast<std::size_t>(row)];
    const auto at = static_cast<std::size_t>(f->columnStart[5]);
    if (line.size() < at + 3) line.resize(at + 3, ' ');
    line.replace(at, 3, "500");
}

namespace {

// The check protocol; batch (may be null) offers "Skip all".
BatchLine check_line(LineEditSession& session, Library& lib, TaskDialogs& dialogs, LineWindow& window, int i, int task,
                     int system, int key, BatchCheck* batch) {
    session.row = i;
    const int recordLength = GetRecordLength(key);
    if (recordLength <= 2 || window.lines == nullptr) return BatchLine::Cancelled;
    // Each pass reads the line anew, so a line changed in the editor is checked again.
    for (;;) {
        // The line as its record: the text blank-padded to its length and
        // CR LF; a longer text whole, so that the check sees what would be
        // cut off.
        const std::string& text = (*window.lines)[static_cast<std::size_t>(session.row)];
        std::string buffer = text.substr(0, text.find_first_of("\r\n"));
        if (buffer.size() < static_cast<std::size_t>(recordLength - 2)) buffer = padded(buffer, recordLength - 2);
        buffer += "\r\n";
        // Cleared on every pass so that no value of an earlier check is left behind.
        session.check = {0, 0, 0, 0};
        auto& r = session.check;
        lib.cntl(task, system, r[0], r[1], r[2], r[3], buffer.data(), static_cast<int>(buffer.size()));
        if (r[0] == 0) return BatchLine::Accepted;
        auto skip = [&] {
            ++batch->skipped;
            r[0] = 0;
            return BatchLine::Skipped;
        };
        // In a batch, an error already marked "Skip all" is skipped without asking.
        if (batch != nullptr &&
            std::find(batch->skippedErrors.begin(), batch->skippedErrors.end(), r[0]) != batch->skippedErrors.end())
            return skip();
        // Once the line is accepted as geocentric and given "500", it is not checked again.
        if (ReportControlError(r[0], session.row, session.dateSpan) == 0) {
            if (window.document != nullptr) window.document->setModified();
            SetGeocentricCode(session.row, window);
            r[0] = 0;
            return BatchLine::Accepted;
        }
        const fw::Answer a = fw::message("Try to correct or cancel",
                                         batch == nullptr ? fw::Buttons::RetryCancel : fw::Buttons::RetrySkipAllCancel,
                                         fw::Icon::Warning);
        if (a == fw::Answer::SkipAll && batch != nullptr) {
            batch->skippedErrors.push_back(r[0]);
            return skip();
        }
        if (a != fw::Answer::Retry) return BatchLine::Cancelled;
        if (window.document != nullptr) window.document->setModified();
        // check[0] is still non-zero here, so the editor opens on session.row. Cancelling the
        // editor cancels the check.
        if (EditTableLine(session, dialogs, window) == 0) {
            r[0] = 0;
            return BatchLine::Cancelled;
        }
    }
}

}  // namespace

// Without a batch no line can be skipped, so only acceptance gives true.
bool CheckLine(LineEditSession& session, Library& lib, TaskDialogs& dialogs, LineWindow& window, int i, int task,
               int system, int key) {
    return check_line(session, lib, dialogs, window, i, task, system, key, nullptr) == BatchLine::Accepted;
}

BatchLine checkBatchLine(LineEditSession& session, Library& lib, TaskDialogs& dialogs, LineWindow& window, int i,
                         int task, int system, int key, BatchCheck& batch) {
    return check_line(session, lib, dialogs, window, i, task, system, key, &batch);
}

// Empty when no line was skipped.
std::string BatchCheck::summary() const {
    return skipped == 0 ? std::string() : "Skipped lines: " + std::to_string(skipped);
}

}  // namespace zelvo
