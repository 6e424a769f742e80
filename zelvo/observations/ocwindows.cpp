/*
 * Runs the O-C task's two windows: an input window that edits the observation lines and keeps the
 * data type, accuracy and orbit, and a result window over fixed-length residual records with their
 * head. The input window rebuilds its header bar through ocStatusText after each dialog and writes
 * a new data type to the work configuration before taking it. The result window reads its head and
 * records from work files and can append the records of a continued run. It saves them as CR LF
 * text and lays out printed pages from the same head lines. Both windows clear ctx_.RowCount when
 * made, and a result window holds one level of the context's row-count stack from construction to
 * destruction.
 */
#include "zelvo/observations/ocwindows.h"

#include <QApplication>
#include <QTreeView>
#include <algorithm>
#include <cmath>

#include "framework/application.h"
#include "framework/binfile.h"
#include "framework/childframe.h"
#include "framework/document.h"
#include "framework/filedialogs.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "framework/waitcursor.h"
#include "zelvo/app/childframes.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/app/occonfig.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/orbitinput.h"
#include "zelvo/observations/ocdialogs.h"
#include "zelvomat/io/files.h"

namespace zelvo {

namespace files = zelvomat::files;
using namespace fw::ids;

namespace {

using WaitCursor = fw::WaitCursor;

// Byte length of one record of the head file; readOcHeader steps through the file by this many
// bytes.
constexpr std::size_t kHatRecord = 70;
const char kNoHead[] = "Warning: head file not found";
const char kNoFormat[] = "Output error!No format";

// Drops leading blanks only (not tabs); an all-blank or empty string gives an empty string.
std::string ltrim(const std::string& t) {
    const std::size_t a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a);
}

// Linear search of RecordFormatTable by key; Save As refuses a window whose key is not found.
bool formatKnown(int key) {
    return std::any_of(RecordFormatTable.begin(), RecordFormatTable.end(),
                       [key](const RecordFormat& f) { return f.key == key; });
}

}  // namespace

// Builds on the previous header text, so repeated calls replace the accuracy part rather than
// stacking it. An "Accuracy" at position 0 is not cut, since at must be above zero.
std::string ocStatusText(const std::string& headerText, int model, const OcAccuracySettings& accuracy, bool withRelSun,
                         bool orbitIntroduced, bool orbitAsElements, bool singleOrbit,
                         const std::string& orbitListFile) {
    std::string t = headerText;
    const std::size_t at = t.find("Accuracy");
    if (at != std::string::npos && at > 0) t.erase(at);
    t += accuracy_text(model, accuracy, withRelSun);
    // With the package's orbit the list file name and the element/coordinate choice play no part.
    if (!orbitIntroduced) return t + "  Orbit: from data base of the package ";
    std::string file = orbitListFile;
    // Trims trailing blanks; an all-blank name becomes empty because erase starts at 0.
    file.erase(file.find_last_not_of(' ') == std::string::npos ? 0 : file.find_last_not_of(' ') + 1);
    // A 25-character name becomes "..." plus its last 20 characters, 23 in all; 20 or fewer stay
    // as they are.
    if (file.size() > 20) file = "..." + file.substr(file.size() - 20);
    if (orbitAsElements)
        return t + (singleOrbit ? "  Orbit: Introduced elements" : "  Orbit: Introduced elements file '" + file + "'");
    return t + (singleOrbit ? "  Orbit: Introduced coordinates&velocities"
                            : "  Orbit: Introduced coordinates&velocities file '" + file + "'");
}

// ---- Input window ---------------------------------------------------------------------

COCView::COCView(AppContext& ctx, Library& lib, TaskDialogs& dialogs, OcChoices choices, const WindowRequest& request)
    : LineEditorView(ctx, lib, dialogs, ocEditorFormat(std::clamp((request.observationType / 10) % 10, 1, 3))),
      typeCode_(request.observationType),
      choices_(std::move(choices)),
      headerText_(request.header) {
    // A main-plane digit outside 1..3 falls back to type 111, so mainPlane() is 1..3 afterwards;
    // showCaptions indexes its table with it.
    if (mainPlane() < 1 || mainPlane() > 3) typeCode_ = 111;
    ctx_.RowCount = 0;
    // Binds the three O-C menu commands to this window, so a dialog always changes the choices of
    // the window it was opened from.
    onCommandId(cmd::kOcDataType, [this] { onDataType(); });
    onCommandId(cmd::kOcAccuracy, [this] { onAccuracy(); });
    onCommandId(cmd::kOcOrbit, [this] { onOrbitParameters(); });
}

void COCView::showCaptions() {
    if (frame() == nullptr) return;
    // Caption rows 17 to 19 belong to main planes 1 to 3; entries 0 and 1 of the row fill the two
    // caption controls.
    const auto& rec = ColumnCaptionTable[static_cast<std::size_t>(16 + mainPlane())];
    frame()->setControlText(1074, std::string(rec[0]));
    frame()->setControlText(1059, std::string(rec[1]));
}

void COCView::showHeader() {
    if (frame() != nullptr) frame()->setControlText(bars::kHeaderEdit, headerText_);
}

void COCView::onInitialUpdate() {
    LineEditorView::onInitialUpdate();
    showCaptions();
    updateStatusText(false);
}

void COCView::updateStatusText(bool withRelSun) {
    // Changes the window's own accuracy in place, so the model reset below persists for later
    // dialogs.
    OcAccuracySettings& acc = choices_.accuracy;
    // An introduced orbit is never computed by nodes.
    if (choices_.orbitIntroduced && acc.model == 1) acc.model = acc.runModel = 0;
    headerText_ =
        ocStatusText(headerText_, acc.model, acc, withRelSun, choices_.orbitIntroduced, choices_.orbitAsElements,
                     IsSingleOrbitInput(choices_.taskRecord), choices_.orbitListFile);
    showHeader();
}

// The dialog starts from the current type code. The header bar shows the new type before the
// configuration is read, while typeCode_ changes only once the configuration has been written.
void COCView::onDataType() {
    ObsTypeModel m;
    m.start(typeCode_);
    if (!dialogs_.observationType(m)) return;
    headerText_ = obsTypeHeader(m.positions, m.mainPlane, m.equinox, choices_.accuracy);
    showHeader();
    // The configuration record is read whole and written back with only its code replaced; a read
    // failure leaves typeCode_ and the line format untouched.
    std::optional<OcConfigRecord> rec = readOcConfig(ctx_.WorkDir);
    if (!rec) {
        fw::message("Error reading configuration file");
        return;
    }
    rec->code = m.typeCode;
    if (!writeOcConfig(ctx_.WorkDir, *rec)) return;
    typeCode_ = m.typeCode;
    // The lines stay as they are; their format, captions and check follow
    // the new main plane.
    setFormat(ocEditorFormat(mainPlane()));
    showCaptions();
}

void COCView::onAccuracy() {
    if (dialogs_.accuracy(ctx_, choices_.accuracy, choices_.orbitIntroduced)) updateStatusText(true);
}

void COCView::onOrbitParameters() {
    OrbitParamModel m(choices_);
    // The callback runs only if the dialog chooses an orbit input. It records elements or
    // coordinates, clears ephemeris mode and edits the orbit over this window's task record and
    // lines.
    dialogs_.orbitParameters(m, [this](bool elements) {
        choices_.orbitAsElements = elements;
        ctx_.EphemerisMode = false;
        runOrbitInputDialog(ctx_, lib_, choices_.taskRecord, elements, choices_.orbitListFile, list());
    });
    // Runs whether or not the dialog was accepted, so the header always reflects the current orbit
    // choice.
    updateStatusText(true);
    // The accuracy dialog opens on elliptic motion next time; the run keeps
    // its copy of the model.
    if (choices_.orbitIntroduced) choices_.accuracy.model = 0;
}

// ---- Result window --------------------------------------------------------------------

std::optional<std::vector<std::string>> readOcRecords(const std::string& path, int recordLength, std::size_t skip,
                                                      std::string* error) {
    // A continued run reads the whole file again past the records the
    // window holds: the whole file is priced.
    const fw::ReadResult read = fw::read_file(path, result_file_limit(recordLength));
    // A missing file or one above result_file_limit gives nullopt, with the reason in error when
    // the caller asked for it.
    if (!read) {
        if (error != nullptr) *error = read.error;
        return std::nullopt;
    }
    std::vector<std::string> lines;
    // A non-positive record length gives an empty list and avoids a zero step in the loop.
    if (recordLength <= 0) return lines;
    const auto n = static_cast<std::size_t>(recordLength);
    const std::string_view all = read.bytes;
    // Example: 700 bytes, 70-byte records, skip 3: reserves (700 - 210) / 70 = 7, and the loop
    // reads offsets 210 to 630, seven records.
    if (skip * n < all.size()) lines.reserve((all.size() - skip * n) / n);
    for (std::size_t at = skip * n; at + n <= all.size(); at += n) {
        const std::string_view rec = all.substr(at, n);
        // Each record is cut at its first zero byte; a record without one is kept whole.
        lines.emplace_back(rec.substr(0, rec.find('\0')));
    }
    return lines;
}

// Reads only past the records already held (skip = lines.size()) and stops at |status|. Example:
// 100 held, status -250 appends records 101 to 250 and ignores any beyond.
void appendContinuedRecords(std::vector<std::string>& lines, const std::string& path, int recordLength, int status) {
    std::string error;
    auto more = readOcRecords(path, recordLength, lines.size(), &error);
    if (!more) {
        fw::message(error, fw::Buttons::Ok, fw::Icon::Warning);
        return;
    }
    // status is negative for a stopped run, hence abs; a status of 0 appends nothing.
    const auto want = static_cast<std::size_t>(std::abs(status));
    for (std::string& l : *more) {
        if (lines.size() >= want) break;
        lines.push_back(std::move(l));
    }
}

// Save dialog with an overwrite prompt; nullopt when cancelled.
std::optional<std::string> askSavePath(const char* ext, const char* filter) {
    fw::FileDialogRequest desc;
    desc.open = false;
    desc.defaultExt = ext;
    desc.filter = filter;
    desc.overwritePrompt = true;
    return fw::fileDialogs().ask(desc);
}

bool saveTextFile(const std::string& path, const std::string& text) { return fw::write_file_or_warn(path, text); }

fw::MenuItem lineWindowFileMenu() {
    return {"&File",
            0,
            {{"Save &As...", kFileSaveAs, {}},
             {},
             {"&Print...\tCtrl+P", kFilePrint, {}},
             {"Print Pre&view", kFilePrintPreview, {}},
             {"P&rint Setup...", kFilePrintSetup, {}}}};
}

// Reads at most seven head records. Unlike readOcRecords it keeps a short last record, cut at its
// first zero byte.
std::optional<std::vector<std::string>> readOcHeader(const std::string& path) {
    const fw::ReadResult read = fw::read_file(path, fw::kMaxSettingsFileBytes);
    if (!read) return std::nullopt;
    std::vector<std::string> out;
    const std::string_view all = read.bytes;
    for (std::size_t at = 0; at < all.size() && out.size() < 7; at += kHatRecord) {
        const std::string_view rec = all.substr(at, kHatRecord);
        out.emplace_back(rec.substr(0, rec.find('\0')));
    }
    return out;
}

// Record 0 leads, then the orbit lines and the skipped line, then the title and the later records.
// Those run up to max(6, size) - 1: 6 records give records 1 to 5, 7 give 1 to 6, 3 give 1 and 2
// plus three blanks.
std::vector<std::string> ocHeadLines(const ResultHead& head, const std::string& title, std::size_t recordChars) {
    std::vector<std::string> out;
    const auto& records = head.records;
    const auto rec = [&](std::size_t i) {
        return i < records->size() ? (*records)[i].substr(0, recordChars) : std::string();
    };
    // Without head records neither record 0 nor the title is emitted.
    if (records) out.push_back(rec(0));
    out.insert(out.end(), head.orbit.begin(), head.orbit.end());
    if (!head.skipped.empty()) out.push_back(head.skipped);
    if (records) {
        out.push_back(title);
        for (std::size_t i = 1; i < std::max<std::size_t>(6, records->size()); ++i) out.push_back(rec(i));
    }
    return out;
}

std::string ocHeadPerturbers(const ResultHead& head) {
    // Only a seven-record head has a perturbers line; six or fewer records give an empty string.
    if (!head.records || head.records->size() < 7) return {};
    const std::string& r = (*head.records)[1];
    // An all-blank record gives npos + 1 = 0, an empty string.
    return r.substr(0, r.find_last_not_of(' ') + 1);
}

std::string ocExportText(const ResultHead& head, const std::string& title, const std::vector<std::string>& lines) {
    std::string out = "                       O-C RESULT\r\n";
    // Head records are cut to 69 characters here, while printing passes npos and keeps them whole.
    for (const std::string& h : ocHeadLines(head, title, 69)) out += h + "\r\n";
    fw::append_crlf_lines(out, lines);
    return out;
}

// Example: a 5100 x 6600 page, 50 lines per page, 9 head lines. h = 6600 / (50 + 9 + 4) = 104 and
// m = 5100 / 85 = 60. The head lies at y 104 to 936 and the first line at 218 + 936 = 1154. The
// page number sits at (2370, 6392).
PrintPage layoutOcResultPage(int page, int pageWidth, int pageHeight, int linesPerPage, const ResultHead& head,
                             const std::string& title, const std::vector<std::string>& lines, int lineChars) {
    PrintPage out;
    const std::vector<std::string> headLines = ocHeadLines(head, ltrim(title), std::string::npos);
    const int r = static_cast<int>(headLines.size());
    const int h = pageHeight / std::max(1, linesPerPage + std::max(r, 7) + 4);
    // Below 28 units per character column m becomes 0, so text starts at x = 0 and the page number
    // at half the width.
    const int m = pageWidth / 85 >= 28 ? pageWidth / 85 : 0;
    out.lineHeight = h;
    out.charWidth = m;
    for (int j = 0; j < r; ++j) out.items.push_back({4 * m, h * j + h, headLines[static_cast<std::size_t>(j)]});
    for (int l = 0; l < linesPerPage; ++l) {
        const long long i = static_cast<long long>(page - 1) * linesPerPage + l;
        // Stops at the end of the lines; a page below 1 gives a negative index and prints no
        // lines, only the head and the number.
        if (i < 0 || i >= static_cast<long long>(lines.size())) break;
        const std::string& line = lines[static_cast<std::size_t>(i)];
        out.items.push_back({4 * m, h * l + static_cast<int>(std::trunc(2.1 * h)) + h * r,
                             line.substr(0, std::min(line.size(), static_cast<std::size_t>(lineChars)))});
    }
    out.items.push_back({pageWidth / 2 - 3 * m, pageHeight - 2 * h, std::to_string(page)});
    return out;
}

// A passed head is used as is; otherwise omc.hat is read now, so later runs do not change this
// window's head. Without a task code in range the key is the main plane plus 3, 4 to 6;
// observation type 123 gives 5.
COCResView::COCResView(AppContext& ctx, Library& lib, const WindowRequest& request)
    : RunResultView(
          ctx, lib,
          request.head ? *request.head : ResultHead{readOcHeader(ctx.WorkDir + std::string(files::kOcHeader)), {}, {}}),
      key_(request.taskCode > kTaskOcResult && request.taskCode <= kTaskOcResult + 3
               ? request.taskCode - 6
               : std::clamp((request.observationType / 10) % 10, 1, 3) + 3),
      fromRun_(request.fromRun),
      title_(request.fromRun ? std::string("  ") : request.selectionTitle),
      level_(takeRowCountLevel(ctx)) {
    // Only a run's window keeps counters, setup and serial; a selection keeps serial -1 and is
    // never interrupted.
    if (fromRun_) run_ = {request.counters, request.ocSetup, request.serial};
    ctx_.RowCount = 0;
    // Save exports too: never over the work files that Continue and Separate
    // read.
    addResultCommands(cmd::kOcPrintPreview, cmd::kOcContinue, help::kOcResult);
    // Separate selects from a run's records: offered in the window of a run
    // (also while a selection window is open) and not in a selection's.
    onUpdateId(cmd::kOcSeparate, [this](fw::CommandUI& ui) { ui.enable(fromRun_ && !running_); });
    onUpdateId(kIndicatorCaps, [this](fw::CommandUI& ui) {
        // Shows the count stored at this window's stack level, or the number of lines when it
        // holds no level.
        ui.setText("Num " + std::to_string(level_ >= 0 ? ctx_.RowCountStack[static_cast<std::size_t>(level_)]
                                                       : static_cast<int>(lines().size())));
    });
    onUpdateId(kIndicatorRec, [this](fw::CommandUI& ui) { ui.setText(currentRowPaneText(document())); });
}

// Gives back the stack level taken in the constructor, then resets the main frame's status panes.
COCResView::~COCResView() {
    releaseRowCountLevel(ctx_, level_);
    if (MainFrame* mf = main_frame()) mf->ResetStatusPanes();
}

// Called after the records are shown and after each continuation, so the stack entry matches the
// line count.
void COCResView::storeRowCount() { set_row_count(ctx_, level_, static_cast<int>(lines().size())); }

void COCResView::onInitialUpdate() {
    fw::LineListView::onInitialUpdate();
    showRecords(key_);
    storeRowCount();
}

// Refuses when the run was not stopped or when another O-C run has raised ctx_.OcRunSerial since
// this window's serial.
bool COCResView::continueAllowed(bool report) const {
    return RunResultView::continueAllowed(report, interrupted(), run_.serial, ctx_.OcRunSerial,
                                          {"These residuals have no stopped run to continue.",
                                           "O-C has been calculated again since these residuals were stopped;\n"
                                           "they cannot be continued. Calculate O-C again."});
}

void COCResView::OnContinue() {
    if (!continueAllowed(true)) return;
    auto* doc = dynamic_cast<COCResDoc*>(document());
    if (doc == nullptr) return;
    // The counters are copied, so a continuation that fails leaves run_ unchanged; they are stored
    // only after it succeeds.
    RunCounters c = run_.counters;
    const OcRunSetup& s = run_.setup;
    if (!runContinuation(c, 10, [&] {
            lib_.O_C(s.code, s.model, s.perturbers.data(), s.relSun, c.status, c.first, c.last, ProgressStep);
        }))
        return;
    run_.counters = c;
    WaitCursor wait;
    // With an unknown record length the counters are already updated but no records are added.
    const int length = GetRecordLength(key_);
    if (length == 0) return;
    appendContinuedRecords(doc->lines, ctx_.WorkDir + std::string(files::kOcResult), length, c.status);
    // The document's lines grew in place; the model's item count must follow or the view keeps
    // showing the old rows.
    model().setItemCount(static_cast<int>(doc->lines.size()));
    storeRowCount();
}

void COCResView::OnFileSaveAs() {
    // The format is checked before the file dialog, so an unknown key never asks for a path.
    if (!formatKnown(key_)) {
        fw::message(kNoFormat);
        return;
    }
    WaitCursor wait;
    const auto path = askSavePath("ocr", "O-C result files (*.ocr)|*.ocr|All files (*.*)|*.*||");
    if (!path) return;
    // The head of this window's run, whatever ran since.
    if (!head_.records) fw::message(kNoHead);
    saveTextFile(*path, ocExportText(head_, title_, lines()));
}

void COCResView::onBeginPrinting(fw::PrintInfo& info) {
    // The head warning is shown only once record printing has begun successfully.
    if (!beginRecordPrinting(info, key_, false)) return;
    if (!head_.records) fw::message(kNoHead);
}

PrintPage COCResView::layoutPage(const fw::PrintInfo& info) const {
    // Lines are printed two characters shorter than the record length of the window's key.
    return layoutOcResultPage(info.currentPage, info.pageRect.width(), info.pageRect.height(), linesPerPage_, head_,
                              title_, lines(), GetRecordLength(key_) - 2);
}

void COCResView::onPrint(QPainter& painter, const fw::PrintInfo& info) { drawPrintPage(painter, layoutPage(info)); }

// ---- Menus --------------------------------------------------------------------------------

void addOcResources(fw::ResourceTables& r) {
    // The input window reuses the common line-window File menu, while the result window below gets
    // its own. Its Print preview carries the O-C command id registered by addResultCommands.
    const fw::MenuItem inputFile = lineWindowFileMenu();
    const fw::MenuItem oc{"&O-C",
                          0,
                          {{"&Edit", 32840, {}},
                           {"&Add string", 32838, {}},
                           {"&Insert string", 32884, {}},
                           {"&Delete block", 32883, {}},
                           {},
                           {"&Copy", 40023, {}},
                           {"&Paste", 40024, {}},
                           {},
                           {"Data &type", cmd::kOcDataType, {}},
                           {"Calculation accuracy", cmd::kOcAccuracy, {}},
                           {"&Orbit parameters", cmd::kOcOrbit, {}},
                           {},
                           {"Ca&lculate O-C", 32841, {}}}};
    r.menus[cmd::kOcInputMenu] = taskWindowMenu(r, inputFile, oc);
    const fw::MenuItem resultFile{"&File",
                                  0,
                                  {{"Save &As...", kFileSaveAs, {}},
                                   {},
                                   {"&Print...\tCtrl+P", kFilePrint, {}},
                                   {"Print preview", cmd::kOcPrintPreview, {}},
                                   {"P&rint Setup...", kFilePrintSetup, {}}}};
    const fw::MenuItem res{
        "&O-C", 0, {{"&Separate", cmd::kOcSeparate, {}}, {"&Continue calculate", cmd::kOcContinue, {}}}};
    r.menus[cmd::kOcResultMenu] = taskWindowMenu(r, resultFile, res);
}

}  // namespace zelvo
