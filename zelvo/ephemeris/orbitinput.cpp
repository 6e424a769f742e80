/*
 * Backs an orbit-input dialog for an ephemeris task: it reads and writes the task record's key,
 * column-order and list-file fields, and keeps check boxes, field texts and a column order in
 * step. Column codes 1 to 13 tie the parts together. order holds codes, texts is indexed by code -
 * 1, and the box and field arrays are indexed by field number, with orbitFieldCode and
 * orbitFieldOfCode converting between the two. init picks the single-orbit or list mode from the
 * record key. onColumnCheck and onFieldFocus then edit the order and check texts through the
 * library check contreph. onOK writes the orbit and non-gravitational files and the record, while
 * onCancel reads the mode and list name back from the record. typedOrbitLines formats a stored
 * single orbit as wrapped text.
 */
#include "zelvo/ephemeris/orbitinput.h"

#include <algorithm>
#include <filesystem>

#include "framework/binfile.h"
#include "framework/filedialogs.h"
#include "framework/messages.h"
#include "framework/process.h"
#include "zelvo/app/dialogs.h"
#include "zelvo/app/tables.h"
#include "zelvomat/io/fields.h"
#include "zelvomat/io/files.h"
#include "zelvomat/tasks/ephrecord.h"

namespace zelvo {

namespace files = zelvomat::files;
namespace ef = zelvomat::eph_field;
using zelvomat::ColumnOrder;
using zelvomat::kOrbitFieldWidth;

namespace {

// Indexed by field number; orbitFieldHint takes the field name for an error hint from here.
const char* const kFieldNames[kOrbitFields] = {"Designation", "H", "G", "Epoch", "M", "T", "Peri", "Node", "i", "e",
                                               "n",           "a", "q", "X",     "Y", "Z", "dX",   "dY",   "dZ"};

// The field check kind of the column order list.
constexpr int kColumnOrderKind = 29;

// One blank orbit field, the width that every slot of texts and every stored field text is padded
// to.
std::string blank18() { return std::string(kOrbitFieldWidth, ' '); }

// Cuts t to at most n characters and pads it with blanks to exactly n, e.g. "ab" with n 4 gives
// "ab  " and "abcdef" gives "abcd".
std::string padTo(std::string_view t, std::size_t n) {
    std::string s(t.substr(0, std::min(t.size(), n)));
    s.resize(n, ' ');
    return s;
}

// Strips only blanks, not tabs; an empty or all-blank text gives an empty string.
std::string trim(std::string_view t) {
    const std::size_t a = t.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    const std::size_t b = t.find_last_not_of(' ');
    return std::string(t.substr(a, b - a + 1));
}

// Compares just the first four characters, ignoring case, so "eelm" matches "EELMxx"; a text
// shorter than four never matches.
bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() < 4 || b.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool hasCode(const ColumnOrder& o, int code) { return std::find(o.begin(), o.end(), code) != o.end(); }

// Removes code and moves the following codes one position forward.
void removeCode(ColumnOrder& o, int code) {
    auto it = std::find(o.begin(), o.end(), code);
    if (it == o.end()) return;
    std::move(it + 1, o.end(), it);
    // The freed last slot becomes 0, the empty marker every loop over an order skips; only the
    // first copy of code is removed.
    o.back() = 0;
}

std::string recordField(const std::string& rec, zelvomat::RecordField f) {
    // A record too short to hold the field reads as blanks of the field's size, so a short record
    // acts as all fields blank.
    if (rec.size() < f.end()) return std::string(f.size(), ' ');
    return rec.substr(f.offset, f.size());
}

void setRecordField(std::string& rec, zelvomat::RecordField f, std::string_view text) {
    // The record is grown to full length first so replace never runs past its end, and the text is
    // cut or padded to the field size so later field offsets stay put.
    if (rec.size() < zelvomat::EphTaskRecord::kLength) rec.resize(zelvomat::EphTaskRecord::kLength, ' ');
    rec.replace(f.offset, f.size(), padTo(text, f.size()));
}

// Reads two digits per code, e.g. "010513" gives {1, 5, 13, 0, ...}; a non-digit counts as 0, a
// pair above 13 becomes 0, and slots past the text stay 0.
ColumnOrder parseOrder(std::string_view text) {
    ColumnOrder o{};
    for (std::size_t i = 0; i < o.size() && 2 * i + 1 < text.size(); ++i) {
        const char a = text[2 * i], b = text[2 * i + 1];
        const int hi = a >= '0' && a <= '9' ? a - '0' : 0;
        const int lo = b >= '0' && b <= '9' ? b - '0' : 0;
        const int c = 10 * hi + lo;
        o[i] = c >= 0 && c <= 13 ? c : 0;
    }
    return o;
}

}  // namespace

// Returns no lines unless the key names a single orbit (EELM or XXYZ) and its orbit file reads;
// otherwise the lines hold each non-blank column in the record's order as "caption = value", plus
// the non-blank A1 to A3 in comet mode.
std::vector<std::string> typedOrbitLines(const std::string& workDir, const std::string& taskRecord, bool ephemerisTask,
                                         bool cometMode, std::size_t width) {
    // The key as the task drivers read it: a catalogue key, or the first
    // letter F for a file of orbits, "XYZ" after it for coordinates.
    const std::string key = recordField(taskRecord, ef::objectKey);
    const bool elements = sameKey(key, "EELM");
    if (!elements && !sameKey(key, "XXYZ")) return {};
    const ColumnOrder order = parseOrder(recordField(taskRecord, elements ? ef::elementOrder : ef::coordinateOrder));
    const auto texts = zelvomat::read_introduced_orbit(
        workDir + std::string(zelvomat::single_orbit_file(elements, ephemerisTask)), order);
    if (!texts) return {};
    const auto captions = columnCaptions(elements);
    std::vector<std::string> pieces = {"Orbit:"};
    for (const int code : order) {
        if (code <= 0 || code > zelvomat::kOrbitColumnCodes) continue;
        // texts is indexed by code - 1 while captions is indexed by the code itself, whose slot 0
        // is blank; trimming drops the captions' leading blanks and padding.
        const std::string value = trim((*texts)[static_cast<std::size_t>(code - 1)]);
        if (!value.empty()) pieces.push_back(trim(captions[static_cast<std::size_t>(code)]) + " = " + value);
    }
    if (cometMode)
        if (const auto a =
                zelvomat::read_nongrav_texts(workDir + std::string(zelvomat::nongrav_file(ephemerisTask)), elements)) {
            const char* const names[3] = {"A1", "A2", "A3"};
            for (std::size_t k = 0; k < 3; ++k)
                if (!trim((*a)[k]).empty()) pieces.push_back(std::string(names[k]) + " = " + trim((*a)[k]));
        }
    std::vector<std::string> lines;
    std::string line;
    // "Orbit:" joins the first item with one blank, later items are parted by two, and an item
    // that would pass width opens a new line indented by two blanks. With width 30, "Orbit:
    // Designation = Example" is 28 characters; adding "H = 3.3" would reach 37, so it starts "  H
    // = 3.3". An item longer than width still gets its own line.
    for (const std::string& piece : pieces) {
        if (line.empty()) {
            line = piece;
        } else if (line == pieces.front() && line.size() + 1 + piece.size() <= width) {
            line += " " + piece;
        } else if (line.size() + 2 + piece.size() > width) {
            lines.push_back(line);
            line = "  " + piece;
        } else {
            line += "  " + piece;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// ---- Tables ------------------------------------------------------------------

int orbitFieldCode(int field) { return field <= kFieldQ ? field + 1 : field - 8; }
// Check kinds 16 to 28 follow column codes 1 to 13 from orbitFieldCode, which gives field + 1 up
// to kFieldQ and field - 8 after it; in kFieldNames order, X (field 13) thus shares code 5 with M,
// and kColumnOrderKind 29 comes after them.
int orbitFieldKind(int field) { return 15 + orbitFieldCode(field); }
bool orbitFieldInForm(int field, bool elements) {
    // Designation, H, G and Epoch belong to both forms; elements add M to q, coordinates X to dZ.
    if (field <= kFieldEpoch) return true;
    return elements ? field <= kFieldQ : field >= kFieldX;
}
int orbitFieldOfCode(int code, bool elements) {
    // Codes 1 to 4 give fields 0 to 3; element codes 5 to 13 give fields 4 to 12, coordinate codes
    // 5 to 10 give fields 13 to 18, and any other code gives -1.
    if (code >= 1 && code <= 4) return code - 1;
    if (elements) return code >= 5 && code <= 13 ? code - 1 : -1;
    return code >= 5 && code <= 10 ? code + 8 : -1;
}

std::string orbitFieldHint(int field) { return std::string("Change value  of ") + kFieldNames[field] + "."; }

// Indexed by column code with slot 0 blank, each caption padded to 13; the coordinate form
// overwrites codes 5 to 10 with X to dZ/dt, so codes 11 to 13 keep n, a and q.
std::array<std::string, 14> columnCaptions(bool elements) {
    static const char* const kElem[14] = {"",       "  Designation", "  H", "  G", "  Epoch", "  M", "  T",
                                          "  Peri", "  Node",        "  i", "  e", "  n",     "  a", "  q"};
    static const char* const kCoord[6] = {"  X", "  Y", "  Z", "  dX/dt", "  dY/dt", "  dZ/dt"};
    std::array<std::string, 14> c;
    for (int i = 0; i < 14; ++i) c[static_cast<std::size_t>(i)] = padTo(kElem[i], 13);
    if (!elements)
        for (int i = 0; i < 6; ++i) c[static_cast<std::size_t>(5 + i)] = padTo(kCoord[i], 13);
    return c;
}

std::string columnOrderBoxText(const ColumnOrder& order, bool elements) {
    const auto captions = columnCaptions(elements);
    std::string out;
    for (std::size_t p = 0; p < order.size(); ++p) {
        const int code = order[p];
        if (code == 0) continue;
        // Lines are numbered by slot, so a gap keeps later numbers; "10." drops the blank so every
        // prefix is three characters wide.
        out += p + 1 == 10 ? std::string("10.") : std::to_string(p + 1) + ". ";
        out += captions[static_cast<std::size_t>(std::clamp(code, 0, 13))];
        out += "\r\n";
    }
    return out;
}

// Preset orders for onRestore; the comet presets leave out H and G (codes 2 and 3) and end with
// two empty slots.
ColumnOrder standardListOrder(bool elements, bool comets) {
    if (elements)
        return comets ? ColumnOrder{1, 6, 13, 10, 7, 8, 9, 4, 0, 0} : ColumnOrder{1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
    return comets ? ColumnOrder{1, 4, 5, 6, 7, 8, 9, 10, 0, 0} : ColumnOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

// The sample orbit shown when the work directory holds no task file; each text sits at code - 1,
// padded to 18, and codes not set stay blank.
zelvomat::OrbitFieldTexts defaultOrbitTexts(bool elements) {
    zelvomat::OrbitFieldTexts t;
    t.fill(blank18());
    auto set = [&t](int code, const char* text) { t[static_cast<std::size_t>(code - 1)] = padTo(text, 18); };
    set(1, "Example");
    if (elements) {
        set(2, "15.99");
        set(3, "X");
        set(4, "2454400.5");
        set(5, "192.88384");
        set(7, "91.25204");
        set(8, "270.56409");
        set(9, "2.78545");
        set(10, "0.6239435");
        // 0.23009281 degrees a day: the mean motion of the standard order.
        set(11, "0.23009281");
    } else {
        set(2, "10.0");
        set(3, "0.15");
        set(4, "20071027");
        set(5, "-4.241737");
        set(6, "-.302802");
        set(7, "-.356426");
        set(8, ".00106363");
        set(9, "-.00463975");
        set(10, "-.00195780");
    }
    return t;
}

// Moves the used codes to the front in their order, e.g. {1, 0, 5, 0, 13} becomes {1, 5, 13, 0,
// 0}; this cannot overflow, as there are never more used codes than slots.
std::string compactOrderText(const ColumnOrder& order) {
    ColumnOrder c{};
    std::size_t n = 0;
    for (int code : order)
        if (code != 0) c[n++] = code;
    return zelvomat::column_order_text(c);
}

bool nongravTextAcceptable(std::string_view text) {
    // The run reads the parameters of the file by blanks and commas: a text
    // is taken only when it is the one number that the run reads of it.
    if (zelvomat::io::trim(text) == "0.0") return true;
    const auto v = zelvomat::read_nongrav_text(text);
    return v.ok() && *v != 0.0;
}

// ---- Model ------------------------------------------------------------------

OrbitInputModel::OrbitInputModel(Library& lib, std::string& record, std::string& orbitListFile, bool elementsForm,
                                 bool ephemerisTaskFiles, bool comets, std::string workDir)
    : elements(elementsForm),
      ephemerisTask(ephemerisTaskFiles),
      cometMode(comets),
      lib_(lib),
      record_(record),
      orbitListFile_(orbitListFile),
      workDir_(std::move(workDir)) {
    texts.fill(blank18());
    // The three non-gravitational texts start as zero until showNongravFields loads them from the
    // file.
    nongrav = {"0.0 ", "0.0 ", "0.0 "};
    // The caller's record is grown to full length at once, so every later field read and write
    // works on the fixed layout.
    if (record_.size() < zelvomat::EphTaskRecord::kLength) record_.resize(zelvomat::EphTaskRecord::kLength, ' ');
}

std::string OrbitInputModel::singleOrbitPath() const {
    return workDir_ + std::string(zelvomat::single_orbit_file(elements, ephemerisTask));
}
std::string OrbitInputModel::nongravPath() const {
    return workDir_ + std::string(zelvomat::nongrav_file(ephemerisTask));
}

std::string OrbitInputModel::key() const { return recordField(record_, ef::objectKey); }

ColumnOrder OrbitInputModel::recordOrder(bool list) const {
    // Four order fields, chosen by form and by single orbit versus list.
    const zelvomat::RecordField f = elements ? (list ? ef::elementListOrder : ef::elementOrder)
                                             : (list ? ef::coordinateListOrder : ef::coordinateOrder);
    return parseOrder(recordField(record_, f));
}

std::string OrbitInputModel::recordListFile() const {
    return recordField(record_, elements ? ef::elementListFile : ef::coordinateListFile);
}

void OrbitInputModel::error(const std::string& line1, const std::string& line2) {
    // A fieldError callback, when set, takes the place of the modal dialog.
    if (fieldError) {
        fieldError(line1, line2);
        return;
    }
    CFieldErrorDlg dlg;
    dlg.message = line1;
    dlg.hint1 = line2;
    dlg.doModal();
}

void OrbitInputModel::init() {
    restoreEnabled = false;
    // Only FELM or FXYZ, by form, means a list; any other key, blank included, opens the
    // single-orbit form.
    single = !sameKey(key(), elements ? "FELM" : "FXYZ");
    source = single ? 0 : 1;
    if (cometMode && single) showNongravFields(true);
    if (single)
        onSingleOrbit();
    else
        onListOfOrbits();
    // Set after either branch, so it is on even after onListOfOrbits turned it off; for a list
    // onFieldFocus and completePendingCheck still do nothing, as they test single first.
    checksEnabled = true;
}

void OrbitInputModel::onSingleOrbit() {
    order = recordOrder(false);
    texts.fill(blank18());
    // The file's texts are taken when it reads; otherwise every field stays blank.
    if (auto read = zelvomat::read_introduced_orbit(singleOrbitPath(), order)) texts = *read;
    std::error_code ec;
    // Without a task file in the work directory the example orbit replaces whatever was read, even
    // from a readable orbit file.
    if (!std::filesystem::exists(workDir_ + std::string(files::kEphTask), ec)) texts = defaultOrbitTexts(elements);
    fileControlsEnabled = false;
    fileText.clear();
    elementsGroupEnabled = true;
    orderGroupEnabled = modifyEnabled = clearEnabled = false;
    orderText.clear();
    source = 0;
    setUpSingleOrbitFields();
    single = true;
    editedField = -1;
    editing = false;
    checksEnabled = true;
    if (cometMode) showNongravFields(true);
}

void OrbitInputModel::showField(int field, bool on) {
    const auto f = static_cast<std::size_t>(field);
    fieldEnabled[f] = on;
    // A shown field takes its text from texts at its code - 1; a hidden one shows empty and its
    // slot in texts is left unchanged.
    fieldTexts[f] = on ? texts[static_cast<std::size_t>(orbitFieldCode(field) - 1)] : std::string();
}

void OrbitInputModel::setUpSingleOrbitFields() {
    boxEnabled.fill(false);
    boxChecked.fill(false);
    fieldEnabled.fill(false);
    fieldTexts.fill(std::string());
    for (int f = kFieldDesignation; f <= kFieldEpoch; ++f) boxEnabled[static_cast<std::size_t>(f)] = true;
    // Epoch is always checked and shown; Designation, H and G are checked only when their codes
    // are in order.
    boxChecked[kFieldEpoch] = true;
    showField(kFieldEpoch, true);
    for (int f = kFieldDesignation; f <= kFieldG; ++f) {
        const bool on = hasCode(order, orbitFieldCode(f));
        boxChecked[static_cast<std::size_t>(f)] = on;
        showField(f, on);
    }
    if (elements) {
        for (int f : {kFieldPeri, kFieldNode, kFieldI, kFieldE}) {
            boxEnabled[static_cast<std::size_t>(f)] = boxChecked[static_cast<std::size_t>(f)] = true;
            showField(f, true);
        }
        boxEnabled[kGroupMT] = boxChecked[kGroupMT] = boxEnabled[kGroupNAQ] = boxChecked[kGroupNAQ] = true;
        for (int f : {kFieldM, kFieldT, kFieldN, kFieldA, kFieldQ}) boxEnabled[static_cast<std::size_t>(f)] = true;
        // M/T and n/a/q act as radio groups: the member whose code is in order is chosen, and with
        // none present T and q are the fallback.
        const int mt = hasCode(order, 5) ? kFieldM : kFieldT;
        const int naq = hasCode(order, 11) ? kFieldN : hasCode(order, 12) ? kFieldA : kFieldQ;
        boxChecked[static_cast<std::size_t>(mt)] = true;
        boxChecked[static_cast<std::size_t>(naq)] = true;
        showField(mt, true);
        showField(naq, true);
    } else {
        for (int f = kFieldX; f <= kFieldDZ; ++f) {
            boxEnabled[static_cast<std::size_t>(f)] = boxChecked[static_cast<std::size_t>(f)] = true;
            showField(f, true);
        }
    }
    restoreEnabled = false;
}

void OrbitInputModel::onListOfOrbits() {
    order = recordOrder(true);
    // The stored name is padded to the list-file field's width; in comet mode H and G (codes 2 and
    // 3) are taken out of the order.
    orbitListFile_ = padTo(recordListFile(), ef::elementListFile.width);
    if (cometMode) {
        removeCode(order, 2);
        removeCode(order, 3);
    }
    if (IsBlankText(orbitListFile_))
        orbitListFile_ = padTo(elements ? files::kElementListDefault : files::kCoordinateListDefault, 80);
    setUpListFields();
    fileControlsEnabled = true;
    fileText = trim(orbitListFile_);
    source = 1;
    orderGroupEnabled = elementsGroupEnabled = modifyEnabled = true;
    clearEnabled = false;
    refreshOrder();
    checksEnabled = false;
    single = false;
    editedField = -1;
    editing = false;
    // texts are blanked because a list takes its orbits from the list file, not from the fields.
    texts.fill(blank18());
    hintVisible = false;
    showNongravFields(false);
}

void OrbitInputModel::setUpListFields() {
    fieldTexts.fill(std::string());
    fieldEnabled.fill(false);
    boxEnabled.fill(false);
}

// Adding keeps each code at most once. For a list the code fills the first empty slot, so it goes
// last, and a full order ignores it. For a single orbit it goes before the first empty or larger
// code so the order stays ascending, e.g. {1, 4, 7, 0} with 5 gives {1, 4, 5, 7}; the last slot's
// value is shifted out.
void OrbitInputModel::updateColumnOrder(int code, bool add) {
    if (!add) {
        removeCode(order, code);
        return;
    }
    if (hasCode(order, code)) return;
    if (!single) {
        auto it = std::find(order.begin(), order.end(), 0);
        if (it != order.end()) *it = code;
        return;
    }
    auto it = std::find_if(order.begin(), order.end(), [code](int c) { return c == 0 || c > code; });
    if (it == order.end()) return;
    std::move_backward(it, order.end() - 1, order.end());
    *it = code;
}

// Swaps the chosen member of a radio group. A single orbit drops the group's other codes and
// inserts code in ascending place. In a list the first slot holding any group code takes code in
// place, other copies of code are zeroed and the order packed, e.g. {1, 13, 4} with {11, 12, 13}
// and 11 gives {1, 11, 4}; with no group code present, code is appended.
void OrbitInputModel::replaceCode(std::initializer_list<int> group, int code) {
    if (single) {
        for (int c : group)
            if (c != code) removeCode(order, c);
        updateColumnOrder(code, true);
        return;
    }
    // A list keeps the column where it is in the user's file.
    for (int& c : order)
        if (std::find(group.begin(), group.end(), c) != group.end()) {
            c = code;
            for (int& d : order)
                if (&d != &c && d == code) d = 0;
            ColumnOrder packed{};
            std::size_t n = 0;
            for (int e : order)
                if (e != 0) packed[n++] = e;
            order = packed;
            return;
        }
    updateColumnOrder(code, true);
}

void OrbitInputModel::setFieldText(int field, const std::string& text) {
    fieldTexts[static_cast<std::size_t>(field)] = text;
}

// Checks one field with the library check of its kind, aux 1 for elements and 2 for coordinates.
// On success the text, padded to the field width, becomes both the field text and texts at code -
// 1, which onOK writes. On failure failedField names the field, an error from ControlErrorText
// with err clamped to 0..10 is shown, and texts keep their earlier value.
bool OrbitInputModel::checkField(int field) {
    failedField = -1;
    failedNongrav = -1;
    lastCheckPassed = false;
    hintVisible = false;
    const auto f = static_cast<std::size_t>(field);
    const int code = orbitFieldCode(field);
    // Only the first kOrbitFieldWidth characters are checked and kept.
    std::string text = fieldTexts[f].substr(0, std::min(fieldTexts[f].size(), kOrbitFieldWidth));
    if (field <= kFieldG && IsBlankText(text)) {
        // An optional column left blank leaves the orbit: the file gets no
        // blank slot for it.
        fieldTexts[f].clear();
        fieldEnabled[f] = false;
        boxChecked[f] = false;
        texts[static_cast<std::size_t>(code - 1)] = blank18();
        updateColumnOrder(code, false);
        if (editedField == field) editing = false;
        lastCheckPassed = true;
        return true;
    }
    std::string buf = padTo(text, kOrbitFieldWidth);
    int err = 0, aux = elements ? 1 : 2;
    double value = 0;
    lib_.contreph(orbitFieldKind(field), buf.data(), static_cast<int>(buf.size()), err, value, aux);
    if (err != 0) {
        failedField = field;
        const auto e = static_cast<std::size_t>(std::clamp(err, 0, 10));
        error(std::string(ControlErrorText[e]), orbitFieldHint(field));
        return false;
    }
    fieldTexts[f] = padTo(text, kOrbitFieldWidth);
    texts[static_cast<std::size_t>(code - 1)] = fieldTexts[f];
    lastCheckPassed = true;
    return true;
}

// Moving to another field first checks the one being edited; if that fails editedField stays on
// it, so the next focus change checks it again.
bool OrbitInputModel::onFieldFocus(int field) {
    if (!single || !checksEnabled) return true;
    focusedField = field;
    bool ok = true;
    if (editing && editedField != field && editedField >= 0) {
        ok = checkField(editedField);
        if (ok) editedField = field;
    } else {
        editedField = field;
        editing = true;
    }
    // The hint lists the date forms accepted for Epoch and T.
    if (ok && (field == kFieldEpoch || field == kFieldT)) {
        hintVisible = true;
        hintField = field;
        hintText = field == kFieldEpoch ? "yyyymmdd.ddddd.../\r\nddddddd.ddddd.../\r\nccccc (zip data)"
                                        : "yyyymmdd.ddddd.../\r\nddddddd.ddddd...";
    }
    return ok;
}

bool OrbitInputModel::completePendingCheck(int control) {
    // A list, no edit in progress, the same control or a disabled field passes at once.
    if (!single || !editing || editedField < 0 || editedField == control) return true;
    if (!fieldEnabled[static_cast<std::size_t>(editedField)]) return true;
    return checkField(editedField);
}

void OrbitInputModel::chooseRadio(int group, int field) {
    // Any group other than kGroupMT is taken as the n/a/q group.
    const std::vector<int> members =
        group == kGroupMT ? std::vector<int>{kFieldM, kFieldT} : std::vector<int>{kFieldN, kFieldA, kFieldQ};
    for (int m : members) {
        const bool on = m == field;
        boxChecked[static_cast<std::size_t>(m)] = on;
        if (single) {
            // In single mode an unchosen member is hidden, its edit ended and its text blanked.
            if (!on && editedField == m) editing = false;
            showField(m, on);
            if (!on) texts[static_cast<std::size_t>(orbitFieldCode(m) - 1)] = blank18();
        }
    }
    // The date hint belongs to Epoch and T, so choosing M hides it.
    if (field == kFieldM) hintVisible = false;
}

bool OrbitInputModel::onColumnCheck(int control, bool checked) {
    const auto c = static_cast<std::size_t>(control);
    // While the edited field fails its check, the click is refused and every box stays as it was.
    if (!completePendingCheck(control)) return false;
    if (single) {
        if (control <= kFieldG) {
            boxChecked[c] = checked;
            showField(control, checked);
            if (!checked && editedField == control) editing = false;
            updateColumnOrder(orbitFieldCode(control), checked);
        } else if (control == kFieldM || control == kFieldT) {
            chooseRadio(kGroupMT, control);
            replaceCode({5, 6}, orbitFieldCode(control));
        } else if (control == kFieldN || control == kFieldA || control == kFieldQ) {
            chooseRadio(kGroupNAQ, control);
            replaceCode({11, 12, 13}, orbitFieldCode(control));
        } else {
            boxChecked[c] = true;  // the other columns of a single orbit stay
        }
        return true;
    }
    // A list: the boxes edit the column order.
    if (control == kGroupMT || control == kGroupNAQ) {
        const bool mt = control == kGroupMT;
        const std::vector<int> members =
            mt ? std::vector<int>{kFieldM, kFieldT} : std::vector<int>{kFieldN, kFieldA, kFieldQ};
        boxChecked[c] = checked;
        for (int m : members) {
            boxEnabled[static_cast<std::size_t>(m)] = checked;
            // Checking a group enables its members and chooses the first, M or n, adding its code
            // at the end; unchecking disables them and removes all their codes.
            boxChecked[static_cast<std::size_t>(m)] = checked && m == members.front();
        }
        if (checked)
            updateColumnOrder(mt ? 5 : 11, true);
        else
            for (int m : members) removeCode(order, orbitFieldCode(m));
    } else if (control == kFieldM || control == kFieldT) {
        chooseRadio(kGroupMT, control);
        replaceCode({5, 6}, orbitFieldCode(control));
    } else if (control == kFieldN || control == kFieldA || control == kFieldQ) {
        chooseRadio(kGroupNAQ, control);
        replaceCode({11, 12, 13}, orbitFieldCode(control));
    } else {
        boxChecked[c] = checked;
        updateColumnOrder(orbitFieldCode(control), checked);
    }
    // Single-orbit clicks return before this, so only list edits reach refreshOrder.
    refreshOrder();
    return true;
}

// Opens the list's column boxes for editing and checks each box whose code is in order; H and G
// stay disabled in comet mode. M and n start checked as radio defaults, but group members are
// enabled only when order holds a code of their group, and the chosen member follows the code,
// e.g. 12 checks a.
void OrbitInputModel::onModify() {
    restoreEnabled = clearEnabled = true;
    boxEnabled.fill(false);
    boxChecked.fill(false);
    boxEnabled[kFieldDesignation] = boxEnabled[kFieldEpoch] = true;
    boxEnabled[kFieldH] = boxEnabled[kFieldG] = !cometMode;
    if (elements) {
        for (int f : {int(kFieldPeri), int(kFieldNode), int(kFieldI), int(kFieldE), kGroupMT, kGroupNAQ})
            boxEnabled[static_cast<std::size_t>(f)] = true;
        boxChecked[kFieldM] = boxChecked[kFieldN] = true;
    } else {
        for (int f = kFieldX; f <= kFieldDZ; ++f) boxEnabled[static_cast<std::size_t>(f)] = true;
    }
    for (int code : order) {
        if (code == 0) continue;
        const int f = orbitFieldOfCode(code, elements);
        // Codes outside the form, such as 11 to 13 for coordinates, give -1 and are skipped.
        if (f < 0) continue;
        if (elements && (code == 5 || code == 6)) {
            boxChecked[kGroupMT] = true;
            boxEnabled[kFieldM] = boxEnabled[kFieldT] = true;
            boxChecked[kFieldM] = code == 5;
            boxChecked[kFieldT] = code == 6;
        } else if (elements && code >= 11) {
            boxChecked[kGroupNAQ] = true;
            for (int m : {kFieldN, kFieldA, kFieldQ}) {
                boxEnabled[static_cast<std::size_t>(m)] = true;
                boxChecked[static_cast<std::size_t>(m)] = m == f;
            }
        } else {
            boxChecked[static_cast<std::size_t>(f)] = true;
        }
    }
    elementsGroupEnabled = true;
}

void OrbitInputModel::onRestore() {
    // In comet mode H and G are unchecked and T and q chosen, matching the comet preset's codes 6
    // and 13.
    order = standardListOrder(elements, cometMode);
    boxChecked.fill(false);
    boxChecked[kFieldDesignation] = boxChecked[kFieldEpoch] = true;
    boxChecked[kFieldH] = boxChecked[kFieldG] = !cometMode;
    if (elements) {
        for (int f : {int(kFieldPeri), int(kFieldNode), int(kFieldI), int(kFieldE), kGroupMT, kGroupNAQ})
            boxChecked[static_cast<std::size_t>(f)] = true;
        for (int f : {kFieldM, kFieldT, kFieldN, kFieldA, kFieldQ}) boxEnabled[static_cast<std::size_t>(f)] = true;
        boxChecked[cometMode ? kFieldT : kFieldM] = true;
        boxChecked[cometMode ? kFieldQ : kFieldN] = true;
    } else {
        for (int f = kFieldX; f <= kFieldDZ; ++f) boxChecked[static_cast<std::size_t>(f)] = true;
    }
    refreshOrder();
}

void OrbitInputModel::onClear() {
    order.fill(0);
    boxChecked.fill(false);
    if (elements) {
        // M and n stay checked as radio defaults while all members are disabled, so they count
        // only once a group is checked again.
        boxChecked[kFieldM] = boxChecked[kFieldN] = true;
        for (int f : {kFieldM, kFieldT, kFieldN, kFieldA, kFieldQ}) boxEnabled[static_cast<std::size_t>(f)] = false;
    }
    refreshOrder();
}

void OrbitInputModel::onBrowse() {
    editing = false;
    fw::FileDialogRequest desc;
    desc.open = true;
    desc.filter = "Element files (*.txt)|*.txt|All files (*.*)|*.*||";
    // A cancelled dialog leaves both file names unchanged.
    if (const auto path = fw::fileDialogs().ask(desc)) {
        fileText = *path;
        orbitListFile_ = *path;
    }
}

void OrbitInputModel::onEditFile() {
    if (IsBlankText(fileText)) {
        fw::message("Enter file name or select file through BROWSE");
        return;
    }
    fw::start_editor(editorProgram, fileText);
    restore_work_dir(workDir_);
}

void OrbitInputModel::showNongravFields(bool show) {
    nongravVisible = show;
    // Hiding keeps the texts; showing reloads them from the non-gravitational file, or sets all
    // three to zero when it cannot be read.
    if (!show) return;
    nongrav = {"", "", ""};
    if (auto read = zelvomat::read_nongrav_texts(nongravPath(), elements)) {
        for (std::size_t i = 0; i < 3; ++i) nongrav[i] = (*read)[i];
    } else {
        nongrav = {"0.0 ", "0.0 ", "0.0 "};
    }
    // A parameter that reads as 0 (or is missing) shows as "0.0 ". A text
    // that holds no number stays as the file holds it, so that OK refuses
    // it naming its field rather than the comet losing it without a word.
    for (std::string& a : nongrav) {
        const auto v = zelvomat::read_nongrav_text(a);
        if (zelvomat::io::is_blank(a) || (v.ok() && *v == 0.0)) a = "0.0 ";
    }
}

// Writes the mode key, the packed column order and, for a list, the list file name into the
// record; e.g. a single element orbit stores "EELM" and its order in the single element order
// field. A blank name becomes the default list name, and an over-long name is refused only for a
// list, before the record changes.
bool OrbitInputModel::storeOrbitChoice() {
    std::string list = trim(fileText);
    if (list.empty()) list = std::string(elements ? files::kElementListDefault : files::kCoordinateListDefault);
    if (!single && list.size() > ef::elementListFile.width) {
        fw::message("The file name " + list + " is longer than 80 characters.");
        return false;
    }
    orbitListFile_ = padTo(list, 80);
    // The mode is taken from source, so the chosen source decides the key that is stored.
    single = source == 0;
    const char* k = elements ? (single ? "EELM" : "FELM") : (single ? "XXYZ" : "FXYZ");
    setRecordField(record_, ef::objectKey, k);
    const zelvomat::RecordField of = elements ? (single ? ef::elementOrder : ef::elementListOrder)
                                              : (single ? ef::coordinateOrder : ef::coordinateListOrder);
    setRecordField(record_, of, compactOrderText(order));
    if (!single) setRecordField(record_, elements ? ef::elementListFile : ef::coordinateListFile, list);
    return true;
}

// Runs every check first and stops at the first failure, with failedField or failedNongrav naming
// it. Then it rewrites the orbit file for a single orbit or makes sure the list file opens, has
// the library check the packed order with kColumnOrderKind, stores the record and, for a comet,
// writes the non-gravitational file.
bool OrbitInputModel::onOK() {
    failedField = -1;
    failedNongrav = -1;
    if (single) {
        if (editing && editedField >= 0 && fieldEnabled[static_cast<std::size_t>(editedField)] &&
            !checkField(editedField))
            return false;
        // Checks go by code, so only columns in the order are checked; an unchosen radio member or
        // a dropped blank H has no code there and is skipped.
        for (int code = 1; code <= 13; ++code) {
            if (!hasCode(order, code)) continue;
            const int f = orbitFieldOfCode(code, elements);
            if (f < 0) continue;
            if (!checkField(f)) return false;
        }
        // The nongravitational parameters are checked before anything is
        // written, so that a refusal leaves the files and the record as
        // they were.
        if (cometMode)
            for (std::size_t i = 0; i < 3; ++i)
                if (!nongravTextAcceptable(nongrav[i])) {
                    fw::message("E R R O R: Wrong field A" + std::to_string(i + 1));
                    failedNongrav = static_cast<int>(i);
                    return false;
                }
    }
    std::string orderText20 = compactOrderText(order);
    const int form = elements ? 1 : 2;
    if (single) {
        std::error_code ec;
        // Removal errors are ignored, e.g. when no orbit file exists yet.
        std::filesystem::remove(singleOrbitPath(), ec);
        if (const zelvomat::Status s = zelvomat::write_introduced_orbit(singleOrbitPath(), texts, order); !s.ok()) {
            fw::message("Cannot write the orbit file " + singleOrbitPath() + ": " + s.message(), fw::Buttons::Ok,
                        fw::Icon::Warning);
            return false;
        }
    } else {
        const std::string name = trim(fileText);
        bool opened = false;
        // An empty name leaves opened false and is refused.
        if (!name.empty()) {
            std::error_code ec;
            if (std::filesystem::exists(name, ec)) {
                // Whether it opens as a file to read, nothing more: a
                // catalogue of any size (MPCORB.DAT) is not read here, and
                // a read of no bytes refuses it as larger without reading.
                const fw::ReadResult read = fw::read_file(name, 0);
                opened = read || read.fault == fw::ReadFault::TooLarge;
            } else {
                // A name that does not exist is created as an empty file; it is refused only when
                // that write fails.
                opened = static_cast<bool>(fw::write_file(name, std::string_view()));
            }
        }
        if (!opened) {
            fw::message("E R R O R: file '" + name + "' not found");
            return false;
        }
    }
    int err = 0, aux = form;
    double value = 0;
    lib_.contreph(kColumnOrderKind, orderText20.data(), static_cast<int>(orderText20.size()), err, value, aux);
    if (err != 0) {
        error("Columns are set incorrectly", "");
        return false;
    }
    // The record changes only after the file step and the order check have passed.
    if (!storeOrbitChoice()) return false;
    if (single && cometMode) {
        zelvomat::NongravTexts a;
        for (std::size_t i = 0; i < 3; ++i) a[i] = trim(nongrav[i]);
        if (const zelvomat::Status s = zelvomat::write_nongrav(nongravPath(), a, elements); !s.ok()) {
            fw::message("Cannot write the file " + nongravPath() + ": " + s.message(), fw::Buttons::Ok,
                        fw::Icon::Warning);
            return false;
        }
    }
    restore_work_dir(workDir_);
    return true;
}

void OrbitInputModel::onCancel() {
    // Reads the mode and the caller's list file name back from the record, dropping what Browse
    // put into that string.
    single = !sameKey(key(), elements ? "FELM" : "FXYZ");
    orbitListFile_ = padTo(recordListFile(), 80);
}

}  // namespace zelvo
