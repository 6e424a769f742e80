/*
 * The identification input, the observatory list or selection, the identification result and the
 * plate object list as windows, with their exports, printing, continuation and menus. CIndentView
 * ties its Edit and Select commands to the program-wide count of open observatory selections. It
 * takes a row-count level when constructed, hands it to its document in onInitialUpdate and
 * releases it in its destructor. CIndentResultView copies the run's counters, serial and
 * tolerances from its request, and later continues, saves and prints from that copy and its own
 * head. The export and page functions are free functions that take the head and lines as
 * arguments, so they can be called without a window.
 */
#include "zelvo/observations/idwindows.h"

#include <QApplication>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "framework/application.h"
#include "framework/document.h"
#include "framework/filedialogs.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/messages.h"
#include "framework/waitcursor.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephresult.h"
#include "zelvo/observations/obsdialogs.h"
#include "zelvo/observations/ocwindows.h"
#include "zelvomat/io/files.h"
#include "zelvomat/tasks/obsselect.h"

namespace zelvo {

using namespace fw::ids;
namespace files = zelvomat::files;

namespace {

using WaitCursor = fw::WaitCursor;

const char kNoHead[] = "Warning: head file not found";
const char kNoFormat[] = "Output error!No format";

// FindRecordFormat gives a negative index for a key with no record format; every save and print
// path checks its key this way first and stops with kNoFormat.
bool formatKnown(int key) { return FindRecordFormat(key) >= 0; }

EditorFormat shapeFor(bool observatory) {
    return observatory ? observatoryEditorFormat() : identificationEditorFormat();
}

}  // namespace

// The lines searched are the window's current lines, not the saved file, so unsaved edits take
// part in the selection.
ObservatorySelection selectObservatoryLines(const std::vector<std::string>& lines, int mode, std::string_view text) {
    // A code of neither form chooses nothing, as a code past the list does.
    auto records = zelvomat::select_observatory_records(lines, static_cast<zelvomat::SelectionMode>(mode), text);
    // No result from the library (a malformed code) gives empty records and a count of 0.
    if (!records) return {};
    // The count is the byte length divided by the fixed record length, so three full records give
    // 3 and a trailing partial record is not counted.
    const int found = static_cast<int>(records->size() / zelvomat::kSelectionRecordLength);
    return {std::move(*records), found};
}

// ---- Identification and observatory lists ---------------------------------------------

std::string observatoryExportText(const std::string& selectionText, bool selection,
                                  const std::optional<std::vector<std::string>>& head,
                                  const std::vector<std::string>& records) {
    std::string out;
    // Without a selection the text starts with the bare CR LF, an empty first line.
    if (selection) out += selectionText;
    out += "\r\n";
    if (head)
        for (const std::string& h : *head) out += h.substr(0, 80) + "\r\n";
    for (const std::string& r : records) {
        const std::size_t end = r.find_last_of("\r\n");
        out += (end == std::string::npos ? r : r.substr(0, end)) + "\r\n";
    }
    return out;
}

CIndentView::CIndentView(AppContext& ctx, Library& lib, TaskDialogs& dialogs, IndentMode mode,
                         std::string selectionText)
    : LineEditorView(ctx, lib, dialogs, shapeFor(mode != IndentMode::Identification)),
      mode_(mode),
      selectionText_(std::move(selectionText)) {
    // Only the identification window resets the plain row count; observatory windows count on
    // their own level of the stack instead.
    if (mode_ == IndentMode::Identification) ctx_.RowCount = 0;
    const int edit = shape().commands.edit;
    if (observatoryMode()) {
        // The list's level of the row counts: 0 for the list, the next free
        // one for a selection.
        level_ = mode_ == IndentMode::ObservatoryList ? takeRowCountLevel(ctx_, 0) : takeRowCountLevel(ctx_);
        // The level's count starts at zero for each new window, whatever an earlier holder of that
        // level left.
        set_row_count(ctx_, level_, 0);
        // Only the whole list is edited, and only while no selection is
        // open: Edit closes with Select until the selection window goes.
        onUpdateId(edit, [this](fw::CommandUI& ui) { ui.enable(editable() && ctx_.ObservatorySelections == 0); });
        onCommandId(edit, [this] {
            if (editable() && ctx_.ObservatorySelections == 0) editor().edit();
        });
        // One selection at a time.
        onUpdateId(cmd::kObservatoriesSelect,
                   [this](fw::CommandUI& ui) { ui.enable(ctx_.ObservatorySelections == 0); });
        // Incremented only for a selection; the destructor decrements it, and while it is above
        // zero Edit is disabled in the list window.
        if (mode_ == IndentMode::ObservatorySelection) ++ctx_.ObservatorySelections;
    }
    onCommandId(kFileSaveAs, [this] { OnFileSaveAs(); });
}

CIndentView::~CIndentView() {
    // Releases the level taken in the constructor, so the next selection can reuse it.
    if (observatoryMode()) releaseRowCountLevel(ctx_, level_);
    // The count is clamped at zero, and Edit is enabled again program-wide once the last selection
    // window closes.
    if (mode_ == IndentMode::ObservatorySelection && --ctx_.ObservatorySelections <= 0) {
        ctx_.ObservatorySelections = 0;
        ctx_.EditCommandEnabled = 1;
    }
}

void CIndentView::onInitialUpdate() {
    // The level goes to the document before the base update runs, so the document's Num pane reads
    // this window's level of the stack and not the plain count.
    if (LineListDocument* d = doc()) d->setRowCountLevel(level_);
    LineEditorView::onInitialUpdate();
    // Observatory lists allow one selected row, matching their one-record-at-a-time editing.
    if (observatoryMode() && list() != nullptr) list()->setSelectionMode(QAbstractItemView::SingleSelection);
}

std::string CIndentView::printPrefix() const {
    return mode_ == IndentMode::ObservatorySelection ? selectionText_ : std::string();
}

void CIndentView::OnFileSaveAs() {
    // The record format key depends on the mode; without that format nothing is asked or written.
    const int key = observatoryMode() ? 200 : 10;
    if (!formatKnown(key)) {
        fw::message(kNoFormat);
        return;
    }
    LineListDocument* d = doc();
    if (d == nullptr) return;
    WaitCursor wait;
    if (observatoryMode()) {
        const auto path = askSavePath("obs", "Observatory files (*.obs)|*.obs|All files (*.*)|*.*||");
        if (!path) return;
        const auto head = readHeadFile(ctx_.ObservatoryDir + "obs.hd1", 0, 3);
        // A missing head file only warns; the export is still written, without head lines.
        if (!head) fw::message(kNoHead);
        saveTextFile(*path,
                     observatoryExportText(selectionText_, mode_ == IndentMode::ObservatorySelection, head, d->lines));
        return;
    }
    const auto path = askSavePath("idn", "Ident files (*.idn)|*.idn|All files (*.*)|*.*||");
    if (!path) return;
    // The document's own path is saved before the copy is written and put back afterwards when it
    // had one, so the window stays tied to its own file. On a failed save the failure is reported
    // and the path is left as it was.
    const std::string own = d->pathName();
    if (!d->onSaveDocument(*path)) {
        d->reportSaveFailure(*path);
        return;
    }
    if (!own.empty()) d->setPathName(own);
}

// ---- Identification result ------------------------------------------------------------

ResultHead idRunHead(const std::string& workDir, std::string skipped) {
    // Up to 7 records of the header file; the middle member is left empty.
    return {readHeadFile(workDir + std::string(files::kIdentificationHeader), 0, 7), {}, std::move(skipped)};
}

std::vector<std::string> idHeadLines(const ResultHead& head) {
    std::vector<std::string> out;
    if (head.records)
        for (const std::string& h : *head.records) out.push_back(h.substr(0, 80));
    // The skipped-lines text is added only when it is non-empty.
    if (!head.skipped.empty()) out.push_back(head.skipped);
    return out;
}

std::string idExportText(const ResultHead& head, const std::vector<std::string>& lines) {
    std::string out = "              IDENTIFICATION LIST\r\n";
    for (const std::string& h : idHeadLines(head)) out += h + "\r\n";
    // The result lines are appended whole, each followed by CR LF, with no cut to 80 characters.
    fw::append_crlf_lines(out, lines);
    return out;
}

PrintPage layoutIdResultPage(int page, int pageWidth, int pageHeight, int linesPerPage, const ResultHead& head,
                             const std::vector<std::string>& lines) {
    EditorPrintFormat shape;
    shape.headLines = 7;
    shape.lineOffset = 1.1;
    const std::vector<std::string> headLines = idHeadLines(head);
    // The head row count is the number of head lines actually present, from 0 to 8 (up to 7
    // records plus the skipped line), not the fixed 7.
    shape.rows = static_cast<int>(headLines.size());
    shape.rowsWithoutHead = 0;
    shape.lineChars = 80;
    return layoutEditorPage(page, pageWidth, pageHeight, linesPerPage, headLines, shape, lines,
                            static_cast<int>(lines.size()));
}

CIndentResultView::CIndentResultView(AppContext& ctx, Library& lib, const WindowRequest& request)
    : RunResultView(ctx, lib, request.head ? *request.head : idRunHead(ctx.WorkDir, {})) {
    // Counters and serial come only from a run; a window opened otherwise keeps the defaults,
    // serial -1.
    if (request.fromRun) {
        run_.counters = request.counters;
        run_.serial = request.serial;
    }
    // tolerance[0] is Decl. and tolerance[1] is R.A.; the panes below and OnContinue read this
    // stored pair.
    run_.tolDecl = request.tolerance[0];
    run_.tolRA = request.tolerance[1];
    addResultCommands(cmd::kIdPrintPreview, cmd::kIdContinue, help::kIdResult);
    onUpdateId(kIndicatorCaps, [this](fw::CommandUI& ui) { ui.setText("Num " + std::to_string(rowCount_)); });
    onUpdateId(kIndicatorRec, [this](fw::CommandUI& ui) { ui.setText(currentRowPaneText(document())); });
    onUpdateId(kIndicatorNum, [this](fw::CommandUI& ui) { ui.setText("R.A.<" + tolerancePaneText(run_.tolRA)); });
    onUpdateId(kIndicatorExt, [this](fw::CommandUI& ui) { ui.setText("Decl.<" + tolerancePaneText(run_.tolDecl)); });
}

CPlateObjectListView::CPlateObjectListView(AppContext& ctx) {
    onCommandId(kHelp, [&ctx] { fw::show_help(AppDirectory(ctx) + HelpFileName(ctx), help::kPlateObjectList); });
}

void CIndentResultView::onInitialUpdate() {
    fw::LineListView::onInitialUpdate();
    showRecords(40);
    // The row count is taken after the records are loaded and is updated again only by OnContinue.
    rowCount_ = static_cast<int>(lines().size());
}

bool CIndentResultView::continueAllowed(bool report) const {
    // A continuation needs an interrupted run (negative status) whose serial still matches the
    // latest identification run; the two messages cover each refusal.
    return RunResultView::continueAllowed(report, interrupted(), run_.serial, ctx_.IdRunSerial,
                                          {"This identification has no stopped run to continue.",
                                           "Identify has been run again since this identification was stopped;\n"
                                           "it cannot be continued. Identify again."});
}

void CIndentResultView::OnContinue() {
    if (!continueAllowed(true)) return;
    auto* d = dynamic_cast<CIndentResultDoc*>(document());
    if (d == nullptr) return;
    // The run works on a copy of the counters; when runContinuation returns false the stored
    // counters are left as they were.
    RunCounters c = run_.counters;
    if (!runContinuation(c, 1, [&] { lib_.IdCalc(c.status, c.first, c.last, run_.tolRA, run_.tolDecl, ProgressStep); }))
        return;
    run_.counters = c;
    WaitCursor wait;
    // A zero record length stops before reading, with the new counters already stored.
    const int length = GetRecordLength(40);
    if (length == 0) return;
    // The status from the continued run tells appendContinuedRecords which records of the result
    // file to add.
    appendContinuedRecords(d->lines, ctx_.WorkDir + std::string(files::kIdResult), length, c.status);
    rowCount_ = static_cast<int>(d->lines.size());
    // The model is resized to the new count so the added rows appear.
    model().setItemCount(rowCount_);
}

void CIndentResultView::OnFileSaveAs() {
    if (!formatKnown(40)) {
        fw::message(kNoFormat);
        return;
    }
    WaitCursor wait;
    const auto path = askSavePath("idr", "Ident result files (*.idr)|*.idr|All files (*.*)|*.*||");
    if (!path) return;
    // The head of this window's run, whatever ran since.
    if (!head_.records) fw::message(kNoHead);
    saveTextFile(*path, idExportText(head_, lines()));
}

void CIndentResultView::onBeginPrinting(fw::PrintInfo& info) {
    if (!beginRecordPrinting(info, 40, true)) return;
    // The warning comes only after record printing has started; an aborted start stays silent.
    if (!head_.records) fw::message(kNoHead);
}

PrintPage CIndentResultView::layoutPage(const fw::PrintInfo& info) const {
    return layoutIdResultPage(info.currentPage, info.pageRect.width(), info.pageRect.height(), linesPerPage_, head_,
                              lines());
}

void CIndentResultView::onPrint(QPainter& painter, const fw::PrintInfo& info) {
    drawPrintPage(painter, layoutPage(info));
}

// ---- Menus --------------------------------------------------------------------------------

void addIdResources(fw::ResourceTables& r) {
    // All three menus share one File menu item and differ only in their task menu.
    const fw::MenuItem file = lineWindowFileMenu();
    const fw::MenuItem ident{"&Identification",
                             0,
                             {{"&Edit", 32835, {}},
                              {"&Add string", 32882, {}},
                              {"I&nsert string", 32886, {}},
                              {"&Delete block", 32885, {}},
                              {},
                              {"&Copy", 40025, {}},
                              {"&Paste", 40026, {}},
                              {},
                              {"&Identify", cmd::kIdentificationIdentify, {}}}};
    r.menus[cmd::kIdInputMenu] = taskWindowMenu(r, file, ident);
    const fw::MenuItem observatories{"Observatories",
                                     0,
                                     {{"&Edit", 32835, {}},
                                      {"Select", cmd::kObservatoriesSelect, {}},
                                      {"Calculate", cmd::kObservatoriesCalculate, {}}}};
    r.menus[cmd::kObservatoryMenu] = taskWindowMenu(r, file, observatories);
    const fw::MenuItem result{"&Indentification", 0, {{"&Continuation", cmd::kIdContinue, {}}}};
    r.menus[cmd::kIdResultMenu] = taskWindowMenu(r, file, result);
}

}  // namespace zelvo
