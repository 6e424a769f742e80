/*
 * Provides the plate-list editor view, the object list window of a search, and its object report.
 * CUltPlateView edits plate lines, keeping one row selected, and handles deleting a line.
 * CPlateResultDoc and CPlateResultView show the raw result records together with the run's head
 * for saving and printing. CPlateListView turns the on-plate records of a CPlateListDoc into four
 * report columns. Both documents take a shared PlateSearchRun or read one on load, and
 * addPlateResources builds the menus whose command ids these views handle.
 */
#include "zelvo/observations/platelist.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <cstdio>

#include "framework/application.h"
#include "framework/childframe.h"
#include "framework/document.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/messages.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/app/tables.h"
#include "zelvo/observations/ocwindows.h"

namespace zelvo {

void deletePlateString(AppContext& ctx, LineListDocument& doc, ListControl& list, const std::string& failure) {
    // Only the first selected row is deleted; a selected row beyond the document's lines is
    // ignored.
    const std::vector<int> sel = list.selectedRows();
    if (sel.empty()) {
        fw::message(kNoStringToDelete);
        return;
    }
    const int r = sel.front();
    if (r >= static_cast<int>(doc.lines.size())) return;
    // The document is marked modified before the list deletion, so it stays marked even when the
    // deletion fails and the lines are left as they were.
    doc.setModified();
    if (!list.deleteItem(r)) {
        fw::message(failure);
        return;
    }
    doc.lines.erase(doc.lines.begin() + r);
    ctx.RowCount -= 1;
    // The current row keeps its index, which now holds the line that followed, or lies one past
    // the end after deleting the last line.
    doc.currentRow = r;
}

void choosePlateRow(AppContext& ctx, LineListDocument& doc, ListControl& list, int& keptRow) {
    ctx.EditCommandEnabled = 1;
    const std::vector<int> sel = list.selectedRows();
    if (!sel.empty()) doc.currentRow = sel.back();
    // With one row or none selected, the current row becomes the row kept for the next multiple
    // selection.
    if (sel.size() < 2) {
        keptRow = doc.currentRow;
        return;
    }
    // With several rows, say row 3 kept and row 5 added, every row but 3 is deselected and the
    // current row returns to 3 before the warning.
    for (int r : sel)
        if (r != keptRow) list.deselect(r);
    // The row that stays selected is the current one.
    doc.currentRow = keptRow;
    fw::message(kTooManyStrings);
}

CUltPlateView::CUltPlateView(AppContext& ctx, Library& lib, TaskDialogs& dialogs)
    : LineEditorView(ctx, lib, dialogs, plateEditorFormat()) {
    ctx_.EditCommandEnabled = 1;
    ctx_.RowCount = 0;
    // 40014 is the Delete string item of the Plate menu; the item count is reset from the lines
    // afterwards so that the list matches the document.
    onCommandId(40014, [this] {
        if (LineListDocument* d = doc()) {
            deletePlateString(ctx_, *d, *this, shape().deleteFailure);
            setItemCount(static_cast<int>(d->lines.size()));
        }
    });
    onUpdateId(cmd::kPlatePlot, [this](fw::CommandUI& ui) { ui.enable(plotAllowed()); });
    onUpdateId(cmd::kPlateObjectList, [](fw::CommandUI& ui) { ui.enable(true); });
}

void CUltPlateView::onRowChosen(bool click) {
    if (!click) {
        // A row chosen other than by a click gets the editor's own handling.
        LineEditorView::onRowChosen(false);
        return;
    }
    plot_ = nullptr;
    if (LineListDocument* d = doc()) choosePlateRow(ctx_, *d, *this, keptRow_);
}

// ---- The plate object list of a search -------------------------------------------------

std::string plateObjectExportText(const std::optional<std::vector<std::string>>& head,
                                  const std::vector<std::string>& lines) {
    // The export is a title line, then each head record cut to 80 characters, then the object
    // lines, each ending in CR LF; with no head, the objects follow the title directly.
    std::string out = "                  LIST OF OBJECTS\r\n";
    if (head)
        for (const std::string& h : *head) out += h.substr(0, 80) + "\r\n";
    fw::append_crlf_lines(out, lines);
    return out;
}

CPlateResultDoc::CPlateResultDoc(std::shared_ptr<const PlateSearchRun> run)
    : RecordResultDocument(400), run_(std::move(run)) {}

bool CPlateResultDoc::load(const std::string& path) {
    // Without a given run the files are read here with an empty plate line, and only the result
    // bytes are used, as raw records.
    if (!run_) run_ = std::make_shared<const PlateSearchRun>(readPlateSearchRun(path, std::string()));
    if (!run_->result) {
        setLoadError(run_->error);
        return false;
    }
    setRecords(*run_->result);
    return true;
}

CPlateResultView::CPlateResultView(AppContext& ctx) : ctx_(ctx) {
    onCommandId(fw::ids::kHelp, [this] { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_), 0x20000u + 110u); });
    onCommandId(fw::ids::kFileSaveAs, [this] { OnFileSaveAs(); });
    onCommandId(fw::ids::kFilePrint, [this] { fw::printWithDialog(*this); });
    onCommandId(fw::ids::kFilePrintPreview, [this] { fw::printPreview(*this, list()); });
    // The list's panes: its number of objects and the row last chosen.
    onUpdateId(fw::ids::kIndicatorCaps, [this](fw::CommandUI& ui) {
        ui.setText("Num " + std::to_string(static_cast<int>(objectLines().size())));
    });
    onUpdateId(fw::ids::kIndicatorRec, [this](fw::CommandUI& ui) { ui.setText(currentRowPaneText(document())); });
    // One plot of the plate at a time: while it is open, Plot of plate is
    // not offered here (the Window menu brings the plot back).
    onUpdateId(cmd::kResultPlatePlot, [this](fw::CommandUI& ui) { ui.enable(plot_.isNull()); });
}

QWidget* CPlateResultView::createWidget(QWidget* parent) {
    QWidget* w = fw::LineListView::createWidget(parent);
    // The row chosen by the mouse or the keys is the "Cur " row.
    QObject::connect(list()->selectionModel(), &QItemSelectionModel::currentRowChanged, list(),
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (current.isValid()) setCurrentRow(document(), current.row());
                     });
    return w;
}

const std::vector<std::string>& CPlateResultView::objectLines() const {
    // A static empty vector keeps the returned reference valid when the document has no lines.
    static const std::vector<std::string> none;
    const std::vector<std::string>* lines = documentLines();
    return lines != nullptr ? *lines : none;
}

std::shared_ptr<const PlateSearchRun> CPlateResultView::run() const {
    const auto* d = dynamic_cast<const CPlateResultDoc*>(document());
    return d != nullptr ? d->run() : nullptr;
}

const std::optional<std::vector<std::string>>& CPlateResultView::head() const {
    // A static empty optional is returned when there is no plate result document or no run, so the
    // reference stays valid.
    static const std::optional<std::vector<std::string>> none;
    const auto* d = dynamic_cast<const CPlateResultDoc*>(document());
    return d != nullptr && d->run() ? d->run()->head : none;
}

void CPlateResultView::OnFileSaveAs() {
    if (GetRecordLength(400) == 0) return;  // after "Output error!No format"
    const auto path = askSavePath("plr", "Plate result files (*.plr)|*.plr|All files (*.*)|*.*||");
    if (!path) return;
    // A missing head only gives a warning; the file is still saved with the title and the objects.
    if (!head()) fw::message("Warning: head file not found");
    saveTextFile(*path, plateObjectExportText(head(), objectLines()));
}

bool CPlateResultView::onPreparePrinting(fw::PrintInfo& info) {
    info.minPage = 1;
    return true;
}

void CPlateResultView::onBeginPrinting(fw::PrintInfo& info) {
    // linesPerPage_ is set before the early returns so that layoutPage always has it.
    linesPerPage_ = beginListPrinting(info, static_cast<int>(objectLines().size()));
    // A zero record length leaves nothing to print, so the page count is set to zero.
    if (GetRecordLength(400) == 0) {
        info.maxPage = 0;
        return;
    }
    if (info.maxPage == 0) return;
    if (const std::string w = printWarning(info.paper, info.portrait, info.pageRect.width()); !w.empty())
        fw::message(w);
    if (!head()) fw::message("Warning: head file not found");
}

PrintPage CPlateResultView::layoutPage(const fw::PrintInfo& info) const {
    EditorPrintFormat shape;
    shape.headLines = 8;
    shape.lineOffset = 1.1;
    const std::optional<std::vector<std::string>>& head = this->head();
    // The head takes as many rows as it has records, or none when it is missing.
    shape.rows = head ? static_cast<int>(head->size()) : 0;
    shape.rowsWithoutHead = 0;
    shape.lineChars = 80;
    const std::vector<std::string>& lines = objectLines();
    return layoutEditorPage(info.currentPage, info.pageRect.width(), info.pageRect.height(), linesPerPage_, head, shape,
                            lines, static_cast<int>(lines.size()));
}

void CPlateResultView::onPrint(QPainter& painter, const fw::PrintInfo& info) {
    drawPrintPage(painter, layoutPage(info));
}

// ---- The object report ----------------------------------------------------------------

std::string FormatSexagesimalColumn(int a, int b, double v) {
    std::string s;
    // The first number is padded to two characters by its absolute value, and the second number
    // and the seconds to two integer digits: 5, 7 and 3.256 give " 5  07  03.26".
    if (std::abs(a) <= 9) s += ' ';
    s += std::to_string(a) + "  ";
    if (b <= 9) s += '0';
    s += std::to_string(b) + "  ";
    if (v < 10) s += '0';
    s += fixedText("%4.2f", v);
    return s;
}

std::string FormatObjectNameColumn(const std::string& text) {
    // The last two characters go, and the blanks before them.
    std::string cut;
    const int n = static_cast<int>(text.size());
    // The scan starts three characters from the end, so the last two characters go along with the
    // blanks before them; a text of two characters or fewer leaves cut empty.
    for (int i = n - 3; i >= 0; --i)
        if (text[static_cast<std::size_t>(i)] != ' ') {
            cut = text.substr(0, static_cast<std::size_t>(i) + 1);
            break;
        }
    std::string out;
    // A name starting with '0' gets ten blanks in place of its number. Otherwise the leading
    // number is right-aligned: 7 becomes six blanks, "7" and two blanks.
    if (!text.empty() && text[0] == '0') {
        out = std::string(10, ' ');
    } else {
        const int v = fieldInt(text);
        out = std::string(v < 10 ? 6 : v < 100 ? 4 : v < 1000 ? 2 : 0, ' ') + std::to_string(v) + "  ";
    }
    // Only the cut name from column 5 on follows.
    if (cut.size() > 5) out += cut.substr(5);
    return out;
}

std::array<std::string, 4> plateObjectColumns(const PlateObjectRecord& r) {
    // The degrees go in unsigned and the '-' is added in front, so a southern declination is one
    // character wider than a northern one.
    std::string decl = FormatSexagesimalColumn(std::abs(r.declDegrees), r.declMinutes, r.declSeconds);
    if (r.declSign == '-') decl = "-" + decl;
    // The four strings follow the column order set in createWidget.
    return {FormatObjectNameColumn(r.nameText()), FormatSexagesimalColumn(r.raHours, r.raMinutes, r.raSeconds), decl,
            fixedText("%4.2f", r.magnitude)};
}

std::string plateObjectCountText(int count) { return "Total number of objects: " + std::to_string(count); }

CPlateListView::CPlateListView(AppContext& ctx) : ctx_(ctx) {
    onCommandId(fw::ids::kHelp, [this] { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_), help::kPlateReport); });
}

CPlateListView::~CPlateListView() = default;

QWidget* CPlateListView::createWidget(QWidget* parent) {
    list_ = new fw::MultiColumnList(parent);
    list_->setColumns({{"Object", fw::Align::Center, 150, "Help content"},
                       {"R.A.", fw::Align::Right, 80, ""},
                       {"Decl.", fw::Align::Right, 80, ""},
                       {"Mag.", fw::Align::Right, 80, ""}});
    list_->setSource(this);
    list_->setShowGrid(true);
    return list_;
}

void CPlateListView::onInitialUpdate() {
    rows_.clear();
    if (auto* d = dynamic_cast<CPlateListDoc*>(document()))
        for (const PlateObjectRecord& r : d->records()) rows_.push_back(plateObjectColumns(r));
    if (list_ != nullptr) {
        list_->refresh();
        list_->fitColumns({0, 1, 2, 3});
    }
}

void CPlateListView::onActivateView(bool active) {
    if (list_ != nullptr) list_->fitColumns({0, 1, 2, 3});
    // The count is this window's first pane; the window keeps it when
    // another becomes active.
    if (fw::ChildFrame* f = frame(); f != nullptr && active)
        f->setMessageText(plateObjectCountText(static_cast<int>(rows_.size())));
}

int CPlateListView::rowCount() const { return static_cast<int>(rows_.size()); }

std::string CPlateListView::cellText(int row, int column) {
    // Cells out of range read as empty.
    if (row < 0 || row >= rowCount() || column < 0 || column > 3) return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

}  // namespace zelvo

namespace zelvo {

void addPlateResources(fw::ResourceTables& r) {
    using namespace fw::ids;
    const fw::MenuItem plate{"&Plate",
                             0,
                             {{"&Edit", 32880, {}},
                              {"&Add string", 32820, {}},
                              {"&Insert string", 40013, {}},
                              {"&Delete string", 40014, {}},
                              {},
                              {"&Copy", 40027, {}},
                              {"&Paste", 40028, {}},
                              {},
                              {"&Object list", cmd::kPlateObjectList, {}},
                              {"Plot &of plate", cmd::kPlatePlot, {}}}};
    // The plate editor's menu: the views enable or disable its Object list and Plot of plate items
    // through the updates registered in CUltPlateView.
    r.menus[146] = taskWindowMenu(r, lineWindowFileMenu(), plate);
    const fw::MenuItem file{"File",
                            0,
                            {{"Save &As...", kFileSaveAs, {}},
                             {"&Print...\tCtrl+P", kFilePrint, {}},
                             {"Print Preview", kFilePrintPreview, {}},
                             {"P&rint Setup...", kFilePrintSetup, {}}}};
    // The result window's menu offers only the plot, which CPlateResultView enables while no plot
    // is open.
    r.menus[110] = taskWindowMenu(r, file, {"Plate", 0, {{"&Plot of plate", cmd::kResultPlatePlot, {}}}});
}

}  // namespace zelvo
