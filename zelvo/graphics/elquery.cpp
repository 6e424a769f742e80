/*
 * Implements the element query: the model behind the "Select elements" dialog, the tests of one
 * catalogue object against the query rows, and the file "ellast.cfg" that keeps the last typed
 * texts. open() restores the texts from that file and picks the layout. selectFunction() and
 * erase() change the texts and the layout. ok() reads "setpar", rereads the object list when one
 * is chosen, resolves the fixed object for codes 12 to 14, then parses each row's three texts into
 * a QueryRow and builds the readable QueryText. It commits all of this to the shared ElementQuery
 * and writes "ellast.cfg". passesElementRows and the row tests then read the rows that ok() built.
 */
#include "zelvo/graphics/elquery.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "framework/binfile.h"
#include "framework/filedialogs.h"
#include "framework/messages.h"
#include "zelvo/app/library.h"
#include "zelvo/graphics/elderived.h"
#include "zelvo/graphics/elplot.h"
#include "zelvomat/io/bytes.h"

namespace zelvo::elements {

namespace io = zelvomat::io;

// Indexed by Row and used only for the readable query text; refuseField names the rows differently
// ("Number", "Function").
const char* const QueryRowLabels[kRowCount] = {"Num", "Name", "H", "G", "M", "Peri", "Node", "i", "e", "n", "a", "fun"};

// Index k holds planet number k + 1, so a FixedObjectNumber of -n names the entry n - 1.
const char* const PlanetNameTable[9] = {"Mercury", "Venus",  "Earth",   "Mars", "Jupiter",
                                        "Saturn",  "Uranus", "Neptune", "Pluto"};

// The Function row counts too, so a Function condition alone makes the query active.
bool ElementQuery::active() const {
    return std::any_of(rows.begin(), rows.end(), [](const QueryRow& r) { return r.flags != 0; });
}

// ---- Tests of one object -----------------------------------------------------------

namespace {

// Only A-Z are folded; bytes above 127 keep their value, so non-ASCII letters compare by raw byte.
unsigned char lowerAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

// Both texts are first cut to max, then compared folded byte by byte; a text that is a prefix of
// the other sorts first. Example: "ceres" against "CERES x" gives -1, but with max 5 it gives 0.
int compareCaseBlind(std::string_view a, std::string_view b, std::size_t max) {
    a = a.substr(0, std::min(a.size(), max));
    b = b.substr(0, std::min(b.size(), max));
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned char x = lowerAscii(a[k]), y = lowerAscii(b[k]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Only the first prefix.size() bytes of text are compared, so "Ceres" starts with "ce".
bool startsWithCaseBlind(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && compareCaseBlind(text.substr(0, prefix.size()), prefix) == 0;
}

// All three comparisons are computed and rowPasses picks the ones the flags ask for; the equal
// test is exact double equality.
bool rowPassesNumber(const QueryRow& row, double v) {
    return rowPasses(row.flags, v == row.equal, v >= row.lower, v <= row.upper);
}

// A lower bound alone can always be met by a large enough value. kJoined is set only when lower <=
// upper, so upper >= least is enough for some value in range. Example: joined 2..5 with least 6
// gives false.
bool rowMayPassFrom(const QueryRow& row, double least) {
    const std::uint8_t f = row.flags;
    if (f == 0) return true;
    if ((f & kEqual) && row.equal >= least) return true;
    if (f & kJoined) return row.upper >= least;
    return (f & kLower) || ((f & kUpper) && row.upper >= least);
}

// v is a 0-based record index; ok() stores typed numbers less one, so a typed 1 matches r = 0.
bool rowPassesIndex(const QueryRow& row, std::int64_t v) {
    return rowPasses(row.flags, v == row.intEqual, v >= row.intLower, v <= row.intUpper);
}

// The upper test also admits names that begin with the upper text. Example: the bounds "A" and
// "Ce" admit "Ceres", which sorts after "Ce".
bool rowPassesText(const QueryRow& row, std::string_view v) {
    if (row.flags == 0) return true;
    return rowPasses(row.flags, startsWithCaseBlind(v, row.textEqual), compareCaseBlind(v, row.textLower) >= 0,
                     compareCaseBlind(v, row.textUpper) <= 0 || startsWithCaseBlind(v, row.textUpper));
}

bool passesElementRows(const ElementQuery& q, std::int32_t r, std::int32_t numbered, const ElementRecord& rec,
                       const char* textRecord) {
    const auto& rows = q.rows;
    // Records at or past `numbered` carry no number and so fail any Number condition, whatever its
    // flags.
    if (rows[kNumber].flags != 0 && (r >= numbered || !rowPassesIndex(rows[kNumber], r))) return false;
    if (rows[kName].flags != 0 && !rowPassesText(rows[kName], textField(textRecord, txt::kName))) return false;
    // Rows H to a are read from what givenValues makes of the record and its text, not from rec
    // directly.
    const ElementRecord given = givenValues(rec, textRecord);
    for (int k = kH; k <= kA; ++k) {
        const QueryRow& row = rows[static_cast<std::size_t>(k)];
        if (row.flags == 0) continue;
        // The loop relies on kH .. kA being contiguous in Row; G is tested on effectiveSlope of
        // the given G rather than on the raw column.
        const double v = k == kG ? effectiveSlope(given.G) : given.column(k);
        // A value the catalogue does not give meets no condition.
        if (std::isnan(v) || !rowPassesNumber(row, v)) return false;
    }
    return true;
}

// Unlike passesElementRows, rec is used as passed. Example: conditions on H (bit 2) and a (bit
// 10), both NaN, give 4 + 1024 = 1028.
unsigned conditionedRowsWithoutValue(const ElementQuery& q, const ElementRecord& rec) {
    unsigned rows = 0;
    for (int k = kH; k <= kA; ++k)
        if (q.rows[static_cast<std::size_t>(k)].flags != 0 && std::isnan(rec.column(k))) rows |= 1u << k;
    return rows;
}

// ---- Helpers of the dialog ------------------------------------------------------------

void AppendQueryRow(std::string& text, std::string_view equal, std::string_view lower, std::string_view upper,
                    std::string_view label, std::uint8_t flags) {
    // Example: flags kEqual | kLower, label "H", equal "15", lower "17" append "   ( H = 15 OR H
    // >= 17 ) ". The equal part is always joined by OR, as in rowPasses.
    if (flags == 0) return;
    text += text.empty() ? "   ( " : " AND\n   ( ";
    if (flags & kEqual) {
        text.append(label).append(" = ").append(equal);
        if (flags & (kLower | kJoined | kUpper)) text += " OR ";
    }
    if (flags & kLower) {
        text.append(label).append(" >= ").append(lower);
        if (flags & kUpper) text += (flags & kJoined) ? " AND " : " OR ";
    }
    if (flags & kUpper) text.append(label).append(" <= ").append(upper);
    text += " ) ";
}

// Only spaces are trimmed, not tabs; an all-blank text gives an empty string.
std::string TrimTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// The whole text must match a name, so callers trim it first: "Mars " matches nothing, but "MARS"
// gives 4.
int PlanetNumberFromName(std::string_view text) {
    for (int k = 0; k < 9; ++k)
        if (compareCaseBlind(text, PlanetNameTable[k]) == 0) return k + 1;
    return 0;
}

namespace {

// Skips leading spaces and tabs; trimBoth below then removes trailing spaces only.
std::string_view skipBlanks(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    return t;
}

std::string trimBoth(std::string_view t) {
    t = skipBlanks(t);
    return TrimTrailingBlanks(t);
}

}  // namespace

// Each step is clamped to 10^15; since v never exceeds 10^15, v * 10 + 9 cannot overflow. Example:
// "  -42abc" gives -42, and "x" gives 0.
std::int64_t leadingInteger(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr std::int64_t kCeiling = 1'000'000'000'000'000LL;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = std::min(kCeiling, v * 10 + (c - '0'));
    }
    return negative ? -v : v;
}

// The shape is checked on a copy, and the value is then taken by leadingInteger from the original
// text. Example: "12 " gives 12, while "1 2" and "-" give none.
std::optional<std::int64_t> integerField(std::string_view text) {
    std::string_view t = skipBlanks(text);
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
    const std::size_t digits = std::min(t.find_first_not_of("0123456789"), t.size());
    if (digits == 0 || !skipBlanks(t.substr(digits)).empty()) return std::nullopt;
    return leadingInteger(text);
}

// Example: a 40-character path becomes "..." followed by its last 32 characters, 35 in all.
std::string shortPath(const std::string& path) {
    return path.size() <= 32 ? path : "..." + path.substr(path.size() - 32);
}

// ---- "ellast.cfg" ------------------------------------------------------------------

namespace {

// The offsets follow the 30-byte slots: 33 × 30 = 990; 994 + 3 × 30 = 1084; 1088 + 18 = 1106.
constexpr std::size_t kText = 30;
constexpr std::size_t kIndexAt = 990, kFunctionAt = 994, kFixedNumberAt = 1084, kFixedNameAt = 1088,
                      kLastQuerySize = 1106;
// The rows of the file, in its order: a, e, G, H, i, M, n, Name, Node, Number, Peri.
constexpr int kFileRows[11] = {kA, kE, kG, kH, kIncl, kM, kN, kName, kNode, kNumber, kPeri};

// Stops at the first zero or after 30 bytes; the caller's buffer is padded to kLastQuerySize, so
// this never reads past it.
std::string text_of(const std::vector<std::uint8_t>& b, std::size_t at) {
    const char* p = reinterpret_cast<const char*>(b.data() + at);
    return std::string(p, ::strnlen(p, kText));
}

// No terminator is written; the zero-filled buffer ends any text shorter than 30.
void putText30(std::vector<std::uint8_t>& b, std::size_t at, const std::string& t) {
    std::memcpy(b.data() + at, t.data(), std::min(kText, t.size()));
}

}  // namespace

// The file is copied into a zero-filled buffer of 1106 bytes, and a field is taken only when the
// file covers it whole. Example: a 500-byte file fills slots 0 to 15 (slot 16 would end at 510),
// that is a, e, G, H, i and M's equal text; later fields stay empty or absent.
std::optional<LastQueryTexts> readLastQuery(const std::string& path) {
    const fw::ReadResult read = fw::read_file(path, fw::kMaxSettingsFileBytes);
    if (!read) return std::nullopt;
    const std::size_t size = std::min(read.bytes.size(), kLastQuerySize);
    std::vector<std::uint8_t> b(kLastQuerySize, 0);
    std::memcpy(b.data(), read.bytes.data(), size);
    LastQueryTexts out;
    for (std::size_t k = 0; k < 11; ++k)
        for (std::size_t j = 0; j < 3; ++j) {
            const std::size_t at = (k * 3 + j) * kText;
            if (size >= at + kText) out.rows[static_cast<std::size_t>(kFileRows[k])][j] = text_of(b, at);
        }
    const io::Bytes bytes(b);
    if (size >= kIndexAt + 4) out.functionIndex = io::get_i32(bytes, kIndexAt);
    for (std::size_t j = 0; j < 3; ++j)
        if (size >= kFunctionAt + (j + 1) * kText) out.function[j] = text_of(b, kFunctionAt + j * kText);
    if (size >= kFixedNumberAt + 4) out.fixedNumber = io::get_i32(bytes, kFixedNumberAt);
    if (size >= kFixedNameAt + 18) out.fixedName = io::get_text(bytes, kFixedNameAt, 18);
    return out;
}

// The dialog rows go to the file slots in file order; texts longer than 30 and a name longer than
// 18 are cut.
bool writeLastQuery(const std::string& path, const std::array<std::array<std::string, 3>, 11>& rows, int functionIndex,
                    const std::array<std::string, 3>& function, int fixedNumber, const std::string& fixedName) {
    std::vector<std::uint8_t> b(kLastQuerySize, 0);
    for (std::size_t k = 0; k < 11; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            putText30(b, (k * 3 + j) * kText, rows[static_cast<std::size_t>(kFileRows[k])][j]);
    const io::MutBytes bytes(b);
    io::put_i32(bytes, kIndexAt, functionIndex);
    for (std::size_t j = 0; j < 3; ++j) putText30(b, kFunctionAt + j * kText, function[j]);
    io::put_i32(bytes, kFixedNumberAt, fixedNumber);
    io::put_text(bytes, kFixedNameAt, 18, std::string_view(fixedName).substr(0, 18));
    return fw::write_file_or_warn(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// ---- The dialog's state and actions -----------------------------------------------------

FunctionLayout functionLayout(int code, bool opening) {
    // Codes outside 1..17 leave everything off, and codes 1 to 11 only enable the Function row.
    // Codes 12 to 14 add the explanation and object field, with the range for 14 only; codes 15 to
    // 17 add the date group.
    FunctionLayout l;
    if (code <= 0 || code >= 18) return l;
    l.functionRowEnabled = true;
    if (code >= 12 && code <= 14) {
        static const char* const first[3] = {"Calculating MOID", "Calculating CT", "Calculating NC"};
        l.explanationShown = true;
        l.explanation = {first[code - 12], "relative to orbit", opening ? "of fixed object." : "of fixed object"};
        l.objectShown = true;
        l.rangeShown = code == 14;
    } else if (code >= 15) {
        static const char* const first[3] = {"Calculating T_per", "Calculating T_AscNode", "Calculating T_DscNode"};
        l.explanationShown = true;
        l.explanation = {first[code - 15], "in form calendar", "or julian date"};
        l.dateShown = true;
    }
    return l;
}

// Keeps references, so the query, the library and the reopen flag must outlive the model.
ElementQueryDialogModel::ElementQueryDialogModel(ElementQuery& query, Library& lib, std::string workDir,
                                                 bool& reopenFlag)
    : q_(query), lib_(lib), workDir_(std::move(workDir)), reopen_(reopenFlag) {}

// The function texts are emptied when the row is disabled. The range is reset to "50" each time
// the commensurability layout is applied, replacing any typed range.
void ElementQueryDialogModel::applyLayout(int code, bool opening) {
    layout = functionLayout(code, opening);
    if (!layout.functionRowEnabled) function = {};
    if (code == kCodeCommensurability) rangeText = "50";
}

// The fixed object and its text are reset before the file is read. Without the file the rows keep
// their current texts and layout 0 is shown. A stored index outside 0..17 becomes 0.
void ElementQueryDialogModel::open() {
    reopen_ = true;
    objectListChecked = q_.UseObjectList;
    objectListLabel = q_.UseObjectList ? shortPath(q_.ObjectListFile) : std::string();
    q_.FixedObjectNumber = 0;
    q_.FixedObjectName = std::string(18, ' ');
    objectText.clear();
    functionIndex = 0;
    calendar = true;
    q_.CalendarDateForm = true;
    const auto last = readLastQuery(workDir_ + "ellast.cfg");
    if (!last) {
        applyLayout(0, true);
        return;
    }
    rows = last->rows;
    const int index = last->functionIndex.value_or(0);
    functionIndex = index >= 0 && index < 18 ? index : 0;
    if (functionIndex != 0) function = last->function;
    // The fixed object comes back only for codes 12 to 14, and only when the file holds both its
    // number and its name.
    if (functionIndex >= 12 && functionIndex <= 14 && last->fixedNumber && last->fixedName) {
        const int n = *last->fixedNumber;
        q_.FixedObjectNumber = n;
        q_.FixedObjectName = *last->fixedName;
        // Example: n = -4 shows PlanetNameTable[3], "Mars". A number of 0 or below -9 ends as 0,
        // while the name read from the file stays.
        if (n < 0 && n >= -9)
            objectText = PlanetNameTable[-n - 1];
        else if (n > 0)
            objectText = trimBoth(*last->fixedName);
        else
            q_.FixedObjectNumber = 0;
    }
    applyLayout(functionIndex, true);
}

void ElementQueryDialogModel::selectFunction(int code) {
    functionIndex = code >= 0 && code < 18 ? code : 0;
    applyLayout(functionIndex, false);
}

// Only the condition texts and the Function choice are cleared; the object text, range text and
// query stay.
void ElementQueryDialogModel::erase() {
    for (auto& r : rows) r = {};
    functionIndex = 0;
    applyLayout(0, false);
}

// The query's list is dropped before the file is asked for, so a cancelled file dialog leaves no
// list and unchecks the box.
void ElementQueryDialogModel::objectListClicked(bool checked) {
    q_.UseObjectList = false;
    q_.ObjectListFile.clear();
    objectListChecked = checked;
    objectListLabel.clear();
    if (checked) {
        fw::FileDialogRequest request;
        request.open = true;
        request.filter = "Object files (*.*)|*.*||";
        if (const auto path = fw::fileDialogs().ask(request)) {
            q_.ObjectListFile = *path;
            q_.UseObjectList = true;
            objectListLabel = shortPath(*path);
        } else {
            objectListChecked = false;
        }
    }
    restore_work_dir(workDir_);
}

fw::FileLimit objectListLimit(const fw::Memory& memory) {
    constexpr fw::FileCost kCost{2, 0, fw::LineEnds::None};
    return fw::memory_file_limit(memory, kCost, std::uint64_t{128} << 20, std::size_t{4} << 30);
}

// Appends to the query's list; ok() resets the count, lines and set before calling this.
bool ElementQueryDialogModel::readObjectList() {
    const std::string& path = q_.ObjectListFile;
    const fw::ReadResult read = fw::read_file(path, objectListLimit());
    if (!read) {
        fw::message(read.fault == fw::ReadFault::NotFound
                        ? "Warning: file " + path + " not found. Working with data base."
                        : read.error + "\nWorking with data base.",
                    fw::Buttons::Ok, fw::Icon::Warning);
        q_.UseObjectList = false;
        return false;
    }
    // Line by line, as the file holds them (a last line without its end
    // counts).
    const std::string_view bytes = read.bytes;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // The limit is checked before the next line is looked at, so the warning appears once any
        // line follows the 2048th accepted one, even a line that would be skipped.
        if (q_.ObjectListCount == kObjectListMax) {
            fw::message("Warning: ZELVO uses only first 2048 objects from " + path, fw::Buttons::Ok, fw::Icon::Warning);
            break;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::int64_t v = leadingInteger(line);
        // Lines not starting with a number in 1..9999999 (leadingInteger gives 0 for text) are
        // skipped silently; accepted lines are kept whole, minus a trailing carriage return.
        if (v < 1 || v > kObjectListLargest) continue;
        q_.ObjectListNumbers.emplace_back(line);
        q_.ObjectListSet.push_back(static_cast<std::int32_t>(v));
        ++q_.ObjectListCount;
    }
    if (q_.ObjectListCount == 0) {
        fw::message("Wrong object list in the file " + path + ". Working with data base.", fw::Buttons::Ok,
                    fw::Icon::Warning);
        q_.UseObjectList = false;
        return false;
    }
    // The set is sorted and deduplicated, while ObjectListNumbers keeps every accepted line, so
    // the count can exceed the set's size.
    auto& set = q_.ObjectListSet;
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return true;
}

// Texts that are empty or longer than 18 after trimming are refused before the old fixed number is
// cleared. Planet names come first, then -1..-9 as planet numbers. Anything else is looked up by
// lib_.namn1 and refused when it gives 0 or a number beyond objects or numbered.
bool ElementQueryDialogModel::takeFixedObject(std::int32_t objects, std::int32_t numbered) {
    const std::string text = trimBoth(objectText);
    if (text.empty() || text.size() > 18) return false;
    q_.FixedObjectNumber = 0;
    std::string buffer = text;
    buffer.resize(18, ' ');
    const std::int64_t n = leadingInteger(text);
    if (n < -9) return false;
    if (const int planet = PlanetNumberFromName(text); planet != 0) {
        q_.FixedObjectName = buffer;
        q_.FixedObjectNumber = -planet;
        return true;
    }
    if (n >= -9 && n <= -1) {
        q_.FixedObjectNumber = static_cast<int>(n);
        return true;
    }
    int number = 0;
    lib_.namn1(buffer.data(), 18, number);
    if (number == 0 || number > objects || number > numbered) return false;
    q_.FixedObjectNumber = number;
    q_.FixedObjectName = buffer.substr(0, 18);
    return true;
}

// "setpar" is read first because takeFixedObject needs its counts. Rows are built into a local
// array and committed only after every field parses, so a refusal leaves q_.rows as before.
// QueryText is already empty and the function code already set by then.
bool ElementQueryDialogModel::ok() {
    focus_ = Focus::None;
    focusField_ = {};
    restore_work_dir(workDir_);
    const auto settings = ReadCatalogueSettings(workDir_ + "setpar");
    if (!settings) {
        fw::message("Cannot read setpar!");
        return false;
    }

    q_.ObjectListCount = 0;
    q_.ObjectListNumbers.clear();
    q_.ObjectListSet.clear();
    if (q_.UseObjectList) readObjectList();
    restore_work_dir(workDir_);

    q_.QueryFunctionCode = functionIndex;
    q_.QueryText.clear();

    if (functionIndex >= 12 && functionIndex <= 14 && !takeFixedObject(settings->objects, settings->numbered)) {
        fw::titled_message("Error!", "Wrong input name of object", fw::Buttons::Ok, fw::Icon::Error);
        focus_ = Focus::Object;
        return false;
    }

    std::array<QueryRow, kRowCount> built{};
    std::string text;
    for (int k = 0; k < kRowCount; ++k) {
        QueryRow& row = built[static_cast<std::size_t>(k)];
        const std::array<std::string, 3>& typed = k == kFunction ? function : rows[static_cast<std::size_t>(k)];
        // The widths match the file's slots: 18 for a name, 30 otherwise.
        const std::size_t room = k == kName ? 18 : 30;
        std::array<std::string, 3> t;
        for (std::size_t j = 0; j < 3; ++j) t[j] = TrimTrailingBlanks(std::string_view(typed[j]).substr(0, room));
        const bool given[3] = {!t[0].empty(), !t[1].empty(), !t[2].empty()};
        if (given[0]) row.flags |= kEqual;
        if (given[1]) row.flags |= kLower;
        if (given[2]) row.flags |= kUpper;
        // Name and the commensurability Function row are compared as text; all other rows as
        // numbers.
        const bool textRow = k == kName || (k == kFunction && functionIndex == kCodeCommensurability);
        if (k == kNumber) {
            std::int64_t v[3] = {0, 0, 0};
            for (std::size_t j = 0; j < 3; ++j) {
                if (!given[j]) continue;
                const std::optional<std::int64_t> n = integerField(t[j]);
                if (!n) return refuseField(k, j, t[j], "which is no whole number");
                if (*n > std::numeric_limits<std::int32_t>::max()) {
                    fw::message("The number " + t[j] + " is too large for a catalogue number.", fw::Buttons::Ok,
                                fw::Icon::Warning);
                    focus_ = Focus::Condition;
                    focusField_ = {k, static_cast<int>(j)};
                    return false;
                }
                v[j] = *n;
            }
            // Example: typed 1 to 100 give intLower 0 and intUpper 99, joined, matching the
            // records 0..99. Fields left empty give -1, but their flags stay clear.
            row.intEqual = v[0] - 1;
            row.intLower = v[1] - 1;
            row.intUpper = v[2] - 1;
            // Reversed bounds are joined by OR. Example: lower 100 and upper 1 pass every index of
            // at least 99 or at most 0.
            if (given[1] && given[2] && row.intLower <= row.intUpper) row.flags |= kJoined;
        } else if (textRow) {
            const std::size_t keep = k == kName ? 18 : 11;
            row.textEqual = t[0].substr(0, keep);
            row.textLower = t[1].substr(0, keep);
            row.textUpper = t[2].substr(0, keep);
            if (given[1] && given[2] && row.textLower.compare(row.textUpper) <= 0) row.flags |= kJoined;
        } else {
            double v[3] = {0, 0, 0};
            for (std::size_t j = 0; j < 3; ++j) {
                if (!given[j]) continue;
                // "x" (or "X") alone in the G row stands for a missing G: as
                // the equal text it names the objects without a G of their
                // own (the slope the list gives them), as a bound it is 0.
                // Another word ("xyz") is no number and is refused.
                if (k == kG && (trimBoth(t[j]) == "x" || trimBoth(t[j]) == "X")) {
                    v[j] = j == 0 ? kDefaultSlope : 0.0;
                    continue;
                }
                const std::optional<double> d = number_field(t[j]);
                if (!d)
                    return refuseField(k, j, t[j], decimalValue(t[j]) ? "which is no number" : "a number too large");
                v[j] = *d;
            }
            row.equal = v[0];
            row.lower = v[1];
            row.upper = v[2];
            if (given[1] && given[2] && row.lower <= row.upper) row.flags |= kJoined;
        }
        if (k == kFunction) {
            // The range is read for NC, whose field it is (0 when empty).
            std::int64_t range = 0;
            if (functionIndex == kCodeCommensurability && !trimBoth(rangeText).empty()) {
                const std::optional<std::int64_t> n = integerField(rangeText);
                if (!n) {
                    fw::message("The calculation range holds \"" + trimBoth(rangeText) +
                                    "\", which is no whole number.\nPlease enter a whole number of arcseconds a "
                                    "day.",
                                fw::Buttons::Ok, fw::Icon::Warning);
                    focus_ = Focus::Range;
                    return false;
                }
                range = *n;
            } else if (functionIndex != kCodeCommensurability) {
                range = leadingInteger(rangeText);
            }
            // The clamp keeps the cast within int; the lower end is -2147483647.
            q_.NcRange = static_cast<int>(std::clamp<std::int64_t>(range, -2147483647, 2147483647));
            q_.CalendarDateForm = calendar;
        }
        // The readable text shows the trimmed typed texts, not the parsed values, so a Number of
        // "1" reads as 1, not 0.
        AppendQueryRow(text, t[0], t[1], t[2], QueryRowLabels[k], row.flags);
    }
    q_.rows = built;
    q_.QueryText = text;

    // The raw dialog texts are saved, so the next open() shows exactly what was typed; this
    // happens only after a successful OK.
    writeLastQuery(workDir_ + "ellast.cfg", rows, functionIndex, function, q_.FixedObjectNumber, q_.FixedObjectName);
    return true;
}

// Always returns false, so ok() can return its result directly.
bool ElementQueryDialogModel::refuseField(int row, std::size_t column, const std::string& typed, const char* why) {
    static const char* const kRowNames[kRowCount] = {"Number", "Name", "H", "G", "M", "Peri",
                                                     "Node",   "i",    "e", "n", "a", "Function"};
    static const char* const kColumns[3] = {"=", ">=", "<="};
    const std::string field = std::string(kRowNames[row]) + " " + kColumns[column];
    fw::message("The field " + field + " holds \"" + typed + "\", " + why + ".\nPlease enter a " +
                    (row == kNumber ? "whole number" : "number") + " there, or empty the field for no condition.",
                fw::Buttons::Ok, fw::Icon::Warning);
    focus_ = Focus::Condition;
    focusField_ = {row, static_cast<int>(column)};
    return false;
}

// Only the reopen flag changes.
void ElementQueryDialogModel::cancel() { reopen_ = false; }

}  // namespace zelvo::elements
