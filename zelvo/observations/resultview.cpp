/*
 * Implements the part the O-C and identification result windows share. RunResultDoc reads a run's
 * work file into lines in one pass through readOcRecords. RunResultView shows those lines, decides
 * and runs Continue, and starts print jobs. Derived views call addResultCommands to wire their
 * commands, showRecords to fill the list, continueAllowed before runContinuation, and
 * beginRecordPrinting when printing starts. The flag running_ is set for the whole of a
 * continuation, and while it is set the window cannot close and Continue stays disabled.
 */
#include "zelvo/observations/resultview.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include "framework/help.h"
#include "framework/ids.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "framework/waitcursor.h"
#include "zelvo/app/listprint.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephresult.h"
#include "zelvo/observations/linedoc.h"
#include "zelvo/observations/ocwindows.h"

namespace zelvo {

namespace {
// Shown as it stands through fw::message when the record format of the key is not found.
const char kNoFormat[] = "Output error!No format";
}

bool RunResultDoc::load(const std::string& path) {
    lines.clear();
    const int length = GetRecordLength(key_);
    // A key with no record length loads as an empty document and still counts as loaded, without
    // reading the file.
    if (length == 0) return true;
    fw::WaitCursor wait;
    std::string error;
    // The records arrive all at once or not at all: on failure the reason becomes the document's
    // load error and lines stays empty from the clear above.
    auto records = readOcRecords(path, length, 0, &error);
    if (!records) {
        setLoadError(error);
        return false;
    }
    lines = std::move(*records);
    return true;
}

bool RunResultDoc::save(const std::string&) const { return false; }

void RunResultView::addResultCommands(int previewCommand, int continueCommand, unsigned helpContext) {
    using namespace fw::ids;
    onCommandId(kFileSaveAs, [this] { OnFileSaveAs(); });
    // Save runs the same export as Save As, so nothing in this window writes over the work file.
    onCommandId(kFileSave, [this] { OnFileSaveAs(); });
    onCommandId(kFilePrint, [this] { fw::printWithDialog(*this); });
    onCommandId(kFilePrintPreview, [this] { fw::printPreview(*this, list()); });
    onCommandId(previewCommand, [this] { fw::printPreview(*this, list()); });
    onCommandId(continueCommand, [this] { OnContinue(); });
    // Enabled only for an interrupted run, and never while this window's own continuation is
    // running.
    onUpdateId(continueCommand, [this](fw::CommandUI& ui) { ui.enable(interrupted() && !running_); });
    onCommandId(kHelp, [this, helpContext] { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_), helpContext); });
}

bool RunResultView::onPreparePrinting(fw::PrintInfo& info) {
    info.minPage = 1;
    // The page range is counted with A4 lines per page; beginRecordPrinting computes linesPerPage_
    // again from the print info.
    info.maxPage = page_count(static_cast<int>(lines().size()), lines_per_page(true, PaperKind::A4));
    return true;
}

bool RunResultView::continueAllowed(bool report, bool stopped, int serial, int latestSerial,
                                    const ContinueRefusals& why) const {
    // Every refusal returns false, and the text is shown only when report is set, so the same
    // check can run silently.
    auto refuse = [report](const std::string& text) {
        if (report) fw::message(text);
        return false;
    };
    // The order of the checks decides which reason is shown. For example, serial 3 with
    // latestSerial 4, while stopped and idle, gives ranAgain.
    if (!stopped) return refuse(why.notStopped);
    if (running_ || fw::library_busy()) return refuse("A calculation is in progress.");
    if (serial != latestSerial) return refuse(why.ranAgain);
    return true;
}

bool RunResultView::runContinuation(const RunCounters& c, int step, const std::function<void()>& call) {
    bool ran = false;
    {
        fw::WaitCursor wait;
        // running_ stays true for the whole run, because the progress callback lets other commands
        // through; canClose and the Continue update read it.
        running_ = true;
        noteLibraryTaskRun(ctx_);
        ran = runWithProgress(1, c.last, c.first, step, call);
        running_ = false;
    }
    // The message comes after the scope has closed, so the wait cursor is gone by the time it
    // shows.
    if (!ran) fw::message("A calculation is in progress.");
    return ran;
}

void RunResultView::showRecords(int key) {
    model().setWidth(80);
    SetupFormatColumn(*this, key);
    if (list() != nullptr) list()->setSelectionMode(QAbstractItemView::SingleSelection);
    fw::WaitCursor wait;
    model().setItemCount(static_cast<int>(lines().size()));
    if (list() != nullptr)
        QObject::connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, list(),
                         [this](const QModelIndex& i) {
                             // An invalid index, as after the selection is cleared, is ignored;
                             // otherwise the document's current row follows the list's current
                             // item.
                             if (i.isValid()) setCurrentRow(document(), i.row());
                         });
}

bool RunResultView::beginRecordPrinting(fw::PrintInfo& info, int key, bool narrowA4) {
    // linesPerPage_ is updated even when the format check below refuses the job.
    linesPerPage_ = beginListPrinting(info, model().itemCount());
    if (FindRecordFormat(key) < 0) {
        fw::message(kNoFormat);
        info.maxPage = 0;
        return false;
    }
    // beginListPrinting may leave maxPage at 0; no paper warning is shown then.
    if (info.maxPage == 0) return false;
    // A non-empty paper warning is only shown, and printing still goes on.
    if (const std::string w = printWarning(info.paper, info.portrait, info.pageRect.width(), narrowA4); !w.empty())
        fw::message(w);
    return true;
}

const std::vector<std::string>& RunResultView::lines() const {
    // Without document lines, one shared empty vector keeps the returned reference valid.
    static const std::vector<std::string> none;
    const auto* l = documentLines();
    return l != nullptr ? *l : none;
}

}  // namespace zelvo
