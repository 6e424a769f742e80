/*
 * Turns the work files of an ephemeris run into a result window and into its export text and
 * printed pages. Plain helpers cut the fixed-width records of the header file and of the result
 * file into text lines, and lay out the export text and each printed page; the document loads the
 * result records using the record length of its format, and the view keeps the header records read
 * when it was made. Continue runs a stopped library run again with the view's saved counters and
 * appends only the records past those already held. It refuses when the library's task serial has
 * changed since that run. OpenEphemerisResult raises the serial, opens the window and attaches the
 * run, and the view's destructor reopens the set-up from the event loop while EphemerisMode stays
 * set.
 */
#include "zelvo/ephemeris/ephresult.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMdiArea>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "framework/application.h"
#include "framework/binfile.h"
#include "framework/childframe.h"
#include "framework/doctemplate.h"
#include "framework/filedialogs.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/mainframe.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "framework/waitcursor.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephdialog.h"
#include "zelvomat/io/files.h"

namespace zelvo {

namespace files = zelvomat::files;
using namespace fw::ids;

namespace {

// Each header record is 82 bytes: kTextWidth characters of text and then zero bytes, so record i
// begins at byte i * 82.
constexpr std::size_t kHeaderRecord = 82;  // record length of "eph.hat"
constexpr std::size_t kTextWidth = 80;
// Only the first 7 records are read: records 1-2 describe the run and records 3-7 are column
// headings.
constexpr int kHeaderRecords = 7;
constexpr unsigned kHelpContext = help::kEphemerisView;

const char kNoHeaderSave[] = "Warning: head file not found";
const char kNoHeaderPrint[] = "Warning: header file not found";
const char kNoFormat[] = "Output error!No format";
const char kRunning[] = "A calculation is in progress.";

using WaitCursor = fw::WaitCursor;

// Cuts a record to at most width characters and then at its first zero byte; with width 80, "AB"
// followed by zeros gives "AB", and a record with no zero keeps all 80 characters.
std::string upToZero(std::string_view record, std::size_t width) {
    record = record.substr(0, std::min(record.size(), width));
    return std::string(record.substr(0, record.find('\0')));
}

// Gives an empty view for an all-blank or empty text instead of npos arithmetic; for example, "  X
// " becomes "X ".
std::string_view ltrim(std::string_view t) {
    const std::size_t a = t.find_first_not_of(' ');
    return a == std::string_view::npos ? std::string_view() : t.substr(a);
}

// Keeps up to the last non-blank, so "  X  " becomes "  X"; all blanks give an empty view.
std::string_view rtrim(std::string_view t) {
    const std::size_t b = t.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string_view() : t.substr(0, b + 1);
}

// Truncates or fills with blanks to exactly n characters: padded("abc", 5) gives "abc  ", and an
// 85-character text with n = 80 loses its last 5 characters.
std::string padded(std::string_view t, std::size_t n) {
    std::string s(t.substr(0, std::min(t.size(), n)));
    s.resize(n, ' ');
    return s;
}

// A missing record reads as an empty string, so a header file shorter than 7 records still lays
// out every row. The static empty string keeps the returned reference valid.
const std::string& recordAt(const std::vector<std::string>& header, std::size_t i) {
    static const std::string none;
    return i < header.size() ? header[i] : none;
}

// A key is known only when RecordFormatTable has an entry for it; Save As and printing refuse
// unknown keys.
bool formatKnown(int key) {
    return std::any_of(RecordFormatTable.begin(), RecordFormatTable.end(),
                       [key](const RecordFormat& f) { return f.key == key; });
}

// Returns 0 for a key not in the table.
int formatLineLength(int key) {
    for (const RecordFormat& f : RecordFormatTable)
        if (f.key == key) return f.lineLength;
    return 0;
}

// Plain concatenation, so WorkDir must already end with its separator.
std::string workFile(const AppContext& ctx, std::string_view name) { return ctx.WorkDir + std::string(name); }

}  // namespace

// ---- Texts ----------------------------------------------------------------

std::optional<std::vector<std::string>> readEphHeader(const std::string& path) {
    // The read is capped at the settings-file limit. A failed read yields no header at all, which
    // is different from a header with fewer records.
    const fw::ReadResult read = fw::read_file(path, fw::kMaxSettingsFileBytes);
    if (!read) return std::nullopt;
    std::vector<std::string> records;
    const std::string_view all = read.bytes;
    // Stops at 7 records or at the end of the bytes. A last partial record is kept: a 200-byte
    // file gives records at 0, 82 and 164, the last one only 36 bytes long.
    for (std::size_t at = 0; at < all.size() && records.size() < static_cast<std::size_t>(kHeaderRecords);
         at += kHeaderRecord)
        records.push_back(upToZero(all.substr(at, kHeaderRecord), kTextWidth));
    return records;
}

// Missing records give empty parts, so a header with no records still yields CR LF plus the
// optional note.
std::string ephemerisHeaderText(const std::vector<std::string>& header, const std::string& selectionText) {
    std::string text(ltrim(recordAt(header, 0)));
    text += "\r\n";
    text += rtrim(recordAt(header, 1));
    // A single blank means the run had no restrictions; any other text, including an empty one,
    // adds the pointer to Task Info.
    if (selectionText != " ") text += "  See Task Info for imposed restrictions";
    return text;
}

// Texts of 80 characters or fewer come back as a single line; an empty text gives no lines.
std::vector<std::string> selectionLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < text.size()) {
        if (text.size() - p > kTextWidth) {
            // The last blank at offsets 1..78 from p; a blank at offset 0
            // (where the previous line was cut) would not move on.
            std::size_t k = 78;
            // The search starts at offset 78, so the cut line is never longer than 78 characters.
            // With 100 characters and a last blank at offset 40, the first line holds 40
            // characters and the next one begins with that blank.
            for (std::size_t j = 78; j >= 1; --j)
                if (text[p + j] == ' ') {
                    k = j;
                    break;
                }
            // When no blank is found, k stays 78 and the line is cut there in the middle of a
            // word.
            out.emplace_back(text.substr(p, k));
            p += k;
        } else {
            out.emplace_back(text.substr(p));
            break;
        }
    }
    return out;
}

std::string ephemerisExportText(const std::optional<std::vector<std::string>>& header, const std::string& selectionText,
                                const std::vector<std::string>& lines) {
    // The title line is written even when the header is missing, followed directly by the list
    // lines.
    std::string out = "                      EPHEMERIDES\r\n";
    if (header) {
        // The observer's record keeps its full width (an observatory's name
        // reaches column 55).
        out += padded(recordAt(*header, 0), kTextWidth) + "\r\n";
        // Record 2 is written in full width before the restriction lines, matching the order of
        // the printed header.
        out += padded(recordAt(*header, 1), kTextWidth) + "\r\n";
        for (const std::string& l : selectionLines(selectionText)) out += l + "\r\n";
        // Records 3-7 are the column headings and come directly above the list lines.
        for (std::size_t r = 2; r < kHeaderRecords; ++r) out += padded(recordAt(*header, r), kTextWidth) + "\r\n";
    }
    // Its room at once: the text of a result of millions of records is
    // not copied again and again as it grows.
    out.reserve(out.size() + lines.size() * (kTextWidth + 2));
    // Every list line is padded or cut to 80 characters, so each line of the export has the same
    // width.
    for (const std::string& l : lines) out += padded(l, kTextWidth) + "\r\n";
    return out;
}

std::optional<std::vector<std::string>> readEphemerisRecords(const std::string& path, int recordLength,
                                                             std::size_t skip, std::string* error) {
    // A continued run reads the whole file again past the records the
    // window holds: the whole file is priced.
    const fw::ReadResult read = fw::read_file(path, result_file_limit(recordLength));
    if (!read) {
        if (error != nullptr) *error = read.error;
        return std::nullopt;
    }
    std::vector<std::string> lines;
    // A record length of 2 or less leaves no text bytes per record, so the file is treated as
    // having no lines but is not an error.
    if (recordLength <= 2) return lines;
    const auto n = static_cast<std::size_t>(recordLength);
    const std::string_view all = read.bytes;
    // For example, with length 82, skip 10 and a 1000-byte file, reading starts at byte 820 and
    // room is reserved for (1000 - 820) / 82 = 2 lines.
    if (skip * n < all.size()) lines.reserve((all.size() - skip * n) / n);
    // Only whole records are taken: in the example above they are read at 820 and 902, and the 16
    // bytes from 984 are dropped. A skip past the end gives no lines.
    for (std::size_t at = skip * n; at + n <= all.size(); at += n) lines.push_back(upToZero(all.substr(at, n), n - 2));
    return lines;
}

// ---- Printing -----------------------------------------------------------------

PrintPage layoutPrintPage(int page, int pageWidth, int pageHeight, int linesPerPage,
                          const std::optional<std::vector<std::string>>& header, const std::string& selectionText,
                          const std::vector<std::string>& lines, int lineChars) {
    PrintPage out;
    // Sixteen rows of the page are kept for the header and margins; a page 6100 units high with 45
    // lines per page gives a line height of 6100 / 61 = 100.
    out.lineHeight = pageHeight / (linesPerPage + 16);
    // A page width under 85 * 28 sets the character width to 0, which puts every left indent and
    // the page-number offset at 0; a width of 4250 gives 50.
    out.charWidth = pageWidth / 85 >= 28 ? pageWidth / 85 : 0;
    const int lh = out.lineHeight, cw = out.charWidth;
    // Without a header the lines begin one row below the top.
    int last = -1;
    if (header) {
        int row = 0;
        for (std::size_t r = 0; r < 2; ++r)
            out.items.push_back({4 * cw, (row++ + 1) * lh, std::string(ltrim(recordAt(*header, r)))});
        for (const std::string& l : selectionLines(selectionText))
            out.items.push_back({4 * cw, (row++ + 1) * lh, std::string(ltrim(l))});
        for (std::size_t r = 2; r < kHeaderRecords; ++r)
            out.items.push_back({2 * cw, (row++ + 1) * lh, recordAt(*header, r)});
        // One empty row is left between the header and the list: list line k is placed at (k +
        // last + 3) * lh.
        last = row - 1;
    }
    for (int k = 0; k < linesPerPage; ++k) {
        const long long n = static_cast<long long>(page - 1) * linesPerPage + k;
        // A page past the end, or page 0, simply has no list lines, but it still gets its header
        // and page number.
        if (n < 0 || n >= static_cast<long long>(lines.size())) break;
        const std::string& l = lines[static_cast<std::size_t>(n)];
        out.items.push_back(
            {2 * cw, (k + last + 3) * lh, l.substr(0, std::min(l.size(), static_cast<std::size_t>(lineChars)))});
    }
    // The page number sits two line heights above the bottom edge, a little left of the centre.
    out.items.push_back({pageWidth / 2 - 3 * cw, pageHeight - 2 * lh, std::to_string(page)});
    return out;
}

// ---- Document -----------------------------------------------------------------

bool CEphDoc::load(const std::string& path) {
    lines.clear();
    // GetRecordLength returns 0 when the document's format key has no record length. The document
    // then loads as empty and the load still succeeds.
    const int r = GetRecordLength(formatKey_);
    if (r == 0) return true;
    WaitCursor wait;
    std::string error;
    auto records = readEphemerisRecords(path, r, 0, &error);
    if (!records) {
        // The read error, such as a file over the size limit, becomes the document's load error
        // and the window is not opened.
        setLoadError(error);
        return false;
    }
    lines = std::move(*records);
    return true;
}

// Always fails, so the framework cannot write the list back over the work file.
bool CEphDoc::save(const std::string&) const { return false; }

// ---- View ------------------------------------------------------------------------

int ephemerisRulerIndex(int taskCode) {
    // Maps task codes 0-9 to FormatRulerTable entries: code 2 gives 1 and code 9 gives 19. Any
    // other code, negative ones included, falls back to entry 0.
    static const int kIndex[10] = {0, 1, 1, 2, 3, 3, 4, 5, 6, 19};
    return taskCode >= 0 && taskCode <= 9 ? kIndex[taskCode] : 0;
}

CEphView::CEphView(AppContext& ctx, Library& lib, const WindowRequest& request)
    : ctx_(ctx),
      lib_(lib),
      taskCode_(request.taskCode),
      formatKey_(request.formatKey),
      selectionText_(request.selectionText),
      taskInfoText_(request.taskInfo),
      header_(readEphHeader(workFile(ctx, files::kEphemerisHeader))) {
    onCommandId(kFileSaveAs, [this] { OnFileSaveAs(); });
    // Save never writes over the work file that Continue reads: it exports
    // the text like Save As.
    onCommandId(kFileSave, [this] { OnFileSaveAs(); });
    onCommandId(cmd::kEphContinue, [this] { OnContinue(); });
    // The menu item is enabled only while continueAllowed(false) holds, so the checks run quietly
    // on every update.
    onUpdateId(cmd::kEphContinue, [this](fw::CommandUI& ui) { ui.enable(continueAllowed(false)); });
    onCommandId(cmd::kEphTaskInfo, [this] { OnTaskInfo(); });
    onCommandId(kFilePrint, [this] { onFilePrint(); });
    onCommandId(cmd::kFilePrintDirect, [this] { onFilePrint(); });
    onCommandId(kFilePrintPreview, [this] { OnFilePrintPreview(); });
    onCommandId(kHelp, [this] { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_), kHelpContext, list()); });
    onUpdateId(kIndicatorCaps, [this](fw::CommandUI& ui) {
        const auto* l = documentLines();
        // The first status pane shows the number of lines; before a document is attached it shows
        // "Num 0".
        ui.setText("Num " + std::to_string(l != nullptr ? l->size() : 0));
    });
    onUpdateId(kIndicatorRec,
               [this](fw::CommandUI& ui) { ui.setText("Cur " + std::to_string(std::max(0, currentRow()) + 1)); });
    onUpdateId(kIndicatorOvr, [](fw::CommandUI& ui) { ui.setText(""); });
    // The default opens a modal dialog parented to the list; it is a replaceable function, so
    // other code can swap it out.
    showTaskInfo = [this](const std::string& text) {
        CTaskInfoDlg dlg(list());
        dlg.text = text;
        dlg.doModal();
    };
}

CEphView::~CEphView() {
    WaitCursor wait;
    // Without a main frame there are no status panes to reset and nothing to reopen.
    MainFrame* mf = main_frame();
    if (mf == nullptr) return;  // the program is ending
    mf->ResetStatusPanes();
    if (!ctx_.EphemerisMode) return;
    // The set-up opens again once this window is gone: from the event loop,
    // not from inside the window's destruction. Nothing runs when the main
    // window goes first.
    AppContext* ctx = &ctx_;
    // The timer is tied to the main frame, so the queued call is dropped if that frame is
    // destroyed first. The lambda captures only the context, not this view, which is already gone
    // when it runs. EphemerisMode is checked again at that point because it may have been cleared
    // in between.
    QTimer::singleShot(0, mf, [ctx] {
        if (ctx->EphemerisMode && ctx->ReopenEphemerisTask) ctx->ReopenEphemerisTask();
    });
}

int CEphView::formatKey() const {
    // Prefers the key of the attached CEphDoc; before a document is attached, the key from the
    // view's request is used.
    const auto* d = dynamic_cast<const CEphDoc*>(document());
    return d != nullptr ? d->formatKey() : formatKey_;
}

void CEphView::onInitialUpdate() {
    WaitCursor wait;
    fw::LineListView::onInitialUpdate();
    // The ruler text comes from the table encoded as CP-1252 and is converted before the model
    // shows it.
    model().setRuler(fw::fromCp1252(FormatRulerTable[static_cast<std::size_t>(ephemerisRulerIndex(taskCode_))]));
    if (list() != nullptr) list()->setSelectionMode(QAbstractItemView::SingleSelection);
    // A wide fixed column, so the result records are scrolled sideways rather than wrapped.
    setColumnWidth(2000);
}

void CEphView::attachRun(const EphRunState& run) { run_ = run; }

bool CEphView::continueAllowed(bool report) const {
    auto refuse = [report](const std::string& why) {
        if (report) fw::message(why);
        return false;
    };
    // The checks run in order: a stopped run must exist, no computation may be in progress, and
    // the library must still hold this run. An interrupted count of 0 means the run ended and has
    // nothing left to continue.
    if (!run_ || run_->counters.interrupted == 0) return refuse("This ephemeris has no stopped run to continue.");
    if (running_ || fw::library_busy()) return refuse(kRunning);
    // Each run of a library task raises LibraryTaskSerial. A serial that differs from the one
    // stored with this run means the library state for it has been replaced.
    if (run_->serial != ctx_.LibraryTaskSerial)
        return refuse(
            "The computing library has run another task since this ephemeris was stopped;\n"
            "it cannot be continued. Run the ephemeris again.");
    return true;
}

void CEphView::OnContinue() {
    if (!continueAllowed(true)) return;
    auto* doc = dynamic_cast<CEphDoc*>(document());
    if (doc == nullptr) return;
    // The number of lines already shown is used as the record skip below, so only the records the
    // continued run added are appended.
    const std::size_t held = doc->lines.size();
    // The counters are changed on a copy and stored back only after the run has started; a refused
    // start leaves the saved run as it was.
    EphRunCounters c = run_->counters;
    c.cont = 1;
    bool ran = false;
    {
        WaitCursor wait;
        // running_ blocks closing the window (canClose) and a second Continue while the progress
        // loop runs.
        running_ = true;
        ran = runWithProgress(1, 100, c.percent, 1,
                              [&] { lib_.progr(c.cont, c.interrupted, c.percent, ProgressStepBy); });
        running_ = false;
    }
    if (!ran) {
        fw::message(kRunning);
        return;
    }
    run_->counters = c;
    // Records that the library now holds the state this window continued.
    run_->serial = ctx_.LibraryTaskSerial;
    WaitCursor wait;
    // The whole result file is read again and the first held records are skipped, so the file size
    // limit applies to the whole file.
    const int r = GetRecordLength(doc->formatKey());
    if (r == 0) return;
    std::string error;
    if (auto more = readEphemerisRecords(workFile(ctx_, files::kEphemerisResult), r, held, &error))
        doc->lines.insert(doc->lines.end(), more->begin(), more->end());
    else
        fw::message(error, fw::Buttons::Ok, fw::Icon::Warning);
    // The ruler and the list are rebuilt around the longer document.
    onInitialUpdate();
    onUpdate();
}

void CEphView::OnFileSaveAs() {
    // Runs before the dialog, so an unknown format never asks for a file name.
    if (!formatKnown(formatKey())) {
        fw::message(kNoFormat);
        return;
    }
    fw::FileDialogRequest desc;
    desc.open = false;
    desc.defaultExt = "epr";
    desc.filter = "Ephemeris files (*.epr)|*.epr|All files (*.*)|*.*||";
    desc.overwritePrompt = true;
    const std::optional<std::string> path = fw::fileDialogs().ask(desc);
    if (!path) return;
    WaitCursor wait;
    // A missing header only produces a warning; the export then holds the title and the list lines
    // without header records.
    if (!header_) fw::message(kNoHeaderSave);
    const auto* l = documentLines();
    const std::string text =
        ephemerisExportText(header_, selectionText_, l != nullptr ? *l : std::vector<std::string>{});
    fw::write_file_or_warn(*path, text);
}

void CEphView::OnTaskInfo() {
    if (showTaskInfo) showTaskInfo(taskInfoText_);
}

bool CEphView::onPreparePrinting(fw::PrintInfo& info) {
    info.minPage = 1;
    const auto* l = documentLines();
    // maxPage here is only a first estimate from an A4 line count; onBeginPrinting sets the real
    // lines per page for the chosen paper.
    info.maxPage = page_count(l != nullptr ? static_cast<int>(l->size()) : 0, lines_per_page(true, PaperKind::A4));
    return true;
}

void CEphView::onBeginPrinting(fw::PrintInfo& info) {
    const auto* l = documentLines();
    // linesPerPage_ keeps the line count for this job, and layoutPage reads it for every page.
    linesPerPage_ = beginListPrinting(info, l != nullptr ? static_cast<int>(l->size()) : 0);
    if (!formatKnown(formatKey())) {
        fw::message(kNoFormat);
        // A maxPage of 0 leaves the job with no pages when the format is unknown.
        info.maxPage = 0;
        return;
    }
    if (info.maxPage == 0) return;
    // A non-empty warning about the paper, its orientation or its width is shown, but printing
    // goes on.
    if (const std::string w = printWarning(info.paper, info.portrait, info.pageRect.width()); !w.empty())
        fw::message(w);
    if (!header_) fw::message(kNoHeaderPrint);
}

PrintPage CEphView::layoutPage(const fw::PrintInfo& info) const {
    const auto* l = documentLines();
    const std::vector<std::string> none;
    return layoutPrintPage(info.currentPage, info.pageRect.width(), info.pageRect.height(), linesPerPage_, header_,
                           selectionText_, l != nullptr ? *l : none, formatLineLength(formatKey()) - 2);
}

void CEphView::onPrint(QPainter& painter, const fw::PrintInfo& info) { drawPrintPage(painter, layoutPage(info)); }

// A default PrintInfo is passed, and the returned count is the number of pages printed.
int CEphView::printTo(QPrinter& printer) { return fw::printJob(*this, printer, fw::PrintInfo{}); }

void CEphView::onFilePrint() { fw::printWithDialog(*this); }

void CEphView::OnFilePrintPreview() { fw::printPreview(*this, list()); }

// ---- Program hooks ------------------------------------------------------------------

void addEphemerisResources(fw::ResourceTables& r) {
    const fw::MenuItem file{"&File",
                            0,
                            {{"Save &As...", kFileSaveAs, {}},
                             {},
                             {"&Print...", kFilePrint, {}},
                             {"Print Pre&view", kFilePrintPreview, {}},
                             {"P&rint Setup...", kFilePrintSetup, {}}}};
    const fw::MenuItem eph{
        "&Ephemerides", 0, {{"&Continue", cmd::kEphContinue, {}}, {"&Task Info", cmd::kEphTaskInfo, {}}}};
    // The window's menu is built from the file menu and the Ephemerides menu and stored under
    // resource id kEphMenu.
    r.menus[cmd::kEphMenu] = taskWindowMenu(r, file, eph);
}

std::unique_ptr<fw::Document> makeEphemerisDocument(const WindowRequest& request) {
    // The document's format key is fixed here, from the request, for the whole life of the
    // document.
    return std::make_unique<CEphDoc>(request.formatKey);
}

std::unique_ptr<fw::View> makeEphemerisView(AppContext& ctx, Library& lib, const WindowRequest& request) {
    return std::make_unique<CEphView>(ctx, lib, request);
}

// The serial only ever increases; a window whose saved serial differs can no longer Continue.
void noteLibraryTaskRun(AppContext& ctx) { ++ctx.LibraryTaskSerial; }

void setEphemerisReopenHandler(AppContext& ctx, std::function<void()> handler) {
    ctx.ReopenEphemerisTask = std::move(handler);
}

fw::Document* OpenEphemerisResult(fw::Application& app, AppContext& ctx, const EphRunCounters& run,
                                  WindowRequest request) {
    // A new run replaced what the library held for any earlier window.
    noteLibraryTaskRun(ctx);
    // Cleared first, so a missing header file leaves an empty caption rather than one passed in
    // with the request.
    request.header.clear();
    if (const auto header = readEphHeader(workFile(ctx, files::kEphemerisHeader)))
        request.header = ephemerisHeaderText(*header, request.selectionText);
    else
        fw::message(kNoHeaderPrint);
    // Set even when the window then fails to open, so the closing of any result window will reopen
    // the set-up.
    ctx.EphemerisMode = true;
    fw::DocTemplate* t = app.findTemplate("Eph");
    // Without the "Eph" template, no window opens and null is returned.
    if (t == nullptr) return nullptr;
    fw::Document* doc =
        app.openDocumentFile(*t, workFile(ctx, files::kEphemerisResult), fw::OpenRequest(std::move(request)));
    if (doc == nullptr || app.mainFrame() == nullptr) return doc;
    // The run is attached to the view of each child frame showing the new document; Continue stays
    // disabled in any view it does not reach.
    for (fw::ChildFrame* f : app.mainFrame()->childFrames())
        if (f->document() == doc)
            if (auto* v = dynamic_cast<CEphView*>(f->view())) v->attachRun({run, ctx.LibraryTaskSerial});
    return doc;
}

}  // namespace zelvo
