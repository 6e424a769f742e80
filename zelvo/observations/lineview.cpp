/*
 * Holds the editing rules and Qt list view for the observation line editors. The four format
 * builders fill an EditorFormat that both LineEditor and LineEditorView copy. The view builds its
 * LineEditor on first update and routes each menu id to it. LineEditor changes the document's
 * lines, the shared row count and the clipboard in AppContext, and tells the list about each
 * change through ListControl. Every new or changed line loops through the String Editor and the
 * library check until the check accepts it or the user cancels, and a cancel rolls the document
 * back. RowFilter passes clicks and navigation keys back to the view, so the document's current
 * row follows the list.
 */
#include "zelvo/observations/lineview.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <algorithm>

#include "framework/application.h"
#include "framework/childframe.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/messages.h"
#include "framework/waitcursor.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/lineedit.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephsetup.h"

namespace zelvo {

using namespace fw::ids;

namespace {

using WaitCursor = fw::WaitCursor;

// Shown when Insert or Paste finds no selected row, and when Delete finds none.
const char kNoInsertRow[] = "No string selected to insert before";
const char kNoDeleteRow[] = "No string selected to delete";

// Rows chosen by the mouse or the navigation keys, after the list has
// handled the press; a double-click edits without passing it to the list.
class RowFilter final : public QObject {
public:
    explicit RowFilter(LineEditorView& view) : view_(view) {}
    // Returns true only for a double-click in an editor that offers Edit, so the list never sees
    // that click. Every other event also reaches the list, and the row bookkeeping runs after the
    // release.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonDblClick:
                if (view_.shape().commands.edit != 0) {
                    view_.onCommand(view_.shape().commands.edit);
                    return true;
                }
                return false;
            case QEvent::MouseButtonRelease:
                // A left click also re-enables the edit commands, through onRowChosen(true).
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) view_.onRowChosen(true);
                return false;
            case QEvent::KeyRelease:
                switch (static_cast<QKeyEvent*>(e)->key()) {
                    case Qt::Key_Home:
                    case Qt::Key_Up:
                    case Qt::Key_PageUp:
                    case Qt::Key_End:
                    case Qt::Key_Down:
                    case Qt::Key_PageDown:
                        view_.onRowChosen(false);
                        break;
                    default:
                        break;
                }
                return false;
            default:
                return false;
        }
    }

private:
    LineEditorView& view_;
};

// Fields are given by position: head lines, line offset, rows, rows without head, characters per
// line.
EditorPrintFormat printFormat(int headLines, double f, int rows, int rowsMissing, int chars) {
    EditorPrintFormat p;
    p.headLines = headLines;
    p.lineOffset = f;
    p.rows = rows;
    p.rowsWithoutHead = rowsMissing;
    p.lineChars = chars;
    return p;
}

}  // namespace

// ---- Formats ------------------------------------------------------------------------

EditorFormat ocEditorFormat(int C) {
    // All four keys take the data-type digit, and headSkip grows with it. For example, C = 3 skips
    // 14 records of omc.hd1 and C = 1 skips none.
    EditorFormat s;
    s.newLineKey = s.editKey = s.displayKey = s.printKey = C;
    s.checkTask = 3;
    s.checkSystem = C;
    s.deleteFailure = "Fail: OCView, Delete Item ";
    s.helpContext = help::kOcInput;
    s.commands = {32840, 32838, 32884, 32883, 40023, 40024};
    s.headFile = "omc.hd1";
    s.headSkip = 7 * (C - 1);
    s.print = printFormat(7, 1.1, 7, 7 * (C - 1), 80);
    return s;
}

EditorFormat identificationEditorFormat() {
    EditorFormat s;
    s.newLineKey = s.displayKey = 10;
    s.editKey = 10;
    s.printKey = 10;
    s.checkTask = 2;
    s.checkSystem = 1;
    s.deleteFailure = "Fail: IdentView, Delete Item ";
    s.helpContext = help::kIdInput;
    s.commands = {32835, 32882, 32886, 32885, 40025, 40026};
    s.headFile = "ide.hd1";
    s.print = printFormat(7, -0.1, 8, 1, 80);
    return s;
}

// Only the Edit command is offered, so Add, Insert, Delete, Copy and Paste are never registered
// for this window. The check is cnto with the row index (checkTask 0).
EditorFormat observatoryEditorFormat() {
    EditorFormat s;
    s.newLineKey = s.editKey = s.displayKey = s.printKey = 200;
    s.displayChars = 77;
    s.checkTask = 0;
    s.deleteFailure = "Fail: IdentView, Delete Item ";
    s.helpContext = help::kObservatoryList;
    s.commands = {32835, 0, 0, 0, 0, 0};
    s.headFile = "obs.hd1";
    s.print = printFormat(3, 0.2, 4, 1, 77);
    return s;
}

EditorFormat plateEditorFormat() {
    EditorFormat s;
    s.newLineKey = s.editKey = s.displayKey = s.printKey = 100;
    s.checkTask = 1;
    s.checkSystem = 1;
    s.deleteFailure = "Fail: PlateView, Delete Item ";
    // Copy and Paste leave the plate list's selection in place.
    s.copyMovesSelection = false;
    s.helpContext = help::kPlateList;
    s.commands = {32880, 32820, 40013, 40014, 40027, 40028};
    s.headFile = "plt.hd1";
    s.print = printFormat(7, 1.3, 7, 0, 80);
    return s;
}

// ---- Editing rules --------------------------------------------------------------------

LineEditor::LineEditor(AppContext& ctx, Library& lib, TaskDialogs& dialogs, LineListDocument& doc, ListControl& list,
                       const EditorFormat& shape)
    : ctx_(ctx), lib_(lib), dialogs_(dialogs), doc_(doc), list_(list), shape_(shape) {}

// Rebuilt on each String Editor pass, so the editor sees the current selection and the current
// lines.
LineWindow LineEditor::window() {
    LineWindow w;
    w.lines = &doc_.lines;
    w.document = &doc_;
    w.formatKey = shape_.editKey;
    w.selected = list_.selectedRows();
    return w;
}

// The empty text padded to the record of the new-line format.
std::string LineEditor::blankLine() const { return formatLine("", shape_.newLineKey); }

bool LineEditor::checkLine(bool& retry) {
    retry = false;
    auto& r = session_.check;
    r = {0, 0, 0, 0};
    const int i = session_.row;
    // A row out of range is rejected with retry still false, so Add and Insert remove the line and
    // Edit restores it.
    if (i < 0 || i >= static_cast<int>(doc_.lines.size())) return false;
    const int length = GetRecordLength(shape_.newLineKey);
    std::string buffer = formatLine(doc_.lines[static_cast<std::size_t>(i)], shape_.newLineKey);
    if (shape_.checkTask == 0) {
        // cnto reports a single second value, which is copied into r[2].
        lib_.cnto(i, buffer.data(), length, r[0], r[1]);
        r[2] = r[1];
    } else {
        lib_.cntl(shape_.checkTask, shape_.checkSystem, r[0], r[1], r[2], r[3], buffer.data(), length);
    }
    session_.newLine = 0;
    if (r[0] == 0) return true;
    // Code 7 needs the accepted date span, built from the ephemeris package years in WorkDir,
    // before the error is reported.
    if (r[0] == 7) {
        const eph::PackageYears years = eph::packageYears(ctx_.WorkDir);
        session_.dateSpan = acceptedDateSpan(shape_.checkTask, years.first, years.last);
    }
    // A report answered with 0 accepts the line after the geocentric code is set, and counts as a
    // change.
    if (ReportControlError(r[0], i, session_.dateSpan) == 0) {
        LineWindow w = window();
        SetGeocentricCode(session_.row, w);
        doc_.setModified();
        r[0] = 0;
        return true;
    }
    retry = fw::message("Try to correct or cancel", fw::Buttons::RetryCancel, fw::Icon::Warning) == fw::Answer::Retry;
    return false;
}

void LineEditor::newLineLoop(int index, int oldCurrentRow, bool wasModified) {
    // Undoes the new line and puts back the row count and the current row. The modified mark is
    // cleared only when it was clear before.
    auto removeLine = [&] {
        doc_.lines.erase(doc_.lines.begin() + index);
        ctx_.RowCount -= 1;
        doc_.currentRow = oldCurrentRow;
        // Nothing of the document changed.
        if (!wasModified) doc_.setModified(false);
    };
    for (;;) {
        // The list must show the new row before the String Editor opens on it.
        list_.setItemCount(static_cast<int>(doc_.lines.size()));
        LineWindow w = window();
        if (EditTableLine(session_, dialogs_, w) == 0) {
            removeLine();
            break;
        }
        bool retry = false;
        if (checkLine(retry)) break;
        if (!retry) {
            removeLine();
            break;
        }
    }
    session_.check[0] = 0;
    session_.newLine = 0;
    list_.setItemCount(static_cast<int>(doc_.lines.size()));
    // Runs on every outcome, so the edit commands end up enabled whether the line stays or goes.
    ctx_.EditCommandEnabled = 1;
}

void LineEditor::add() {
    const int n = static_cast<int>(doc_.lines.size());
    const int oldCurrent = doc_.currentRow;
    const bool wasModified = doc_.isModified();
    doc_.currentRow = n;
    ctx_.RowCount += 1;
    // Appends at index n. newLine 2 marks an append, and Insert uses 1.
    doc_.lines.push_back(blankLine());
    session_.newLine = 2;
    session_.row = n;
    newLineLoop(n, oldCurrent, wasModified);
    // Scrolls only when the line survived, because a cancelled add leaves the size at n again.
    if (n < static_cast<int>(doc_.lines.size())) list_.ensureVisible(n);
    const std::vector<int> sel = list_.selectedRows();
    if (!sel.empty()) list_.deselect(sel.front());
}

void LineEditor::insert() {
    const std::vector<int> sel = list_.selectedRows();
    if (sel.empty()) {
        fw::message(kNoInsertRow);
        return;
    }
    // The blank line goes before the first selected row and takes its index.
    const int p = sel.front();
    const int oldCurrent = doc_.currentRow;
    const bool wasModified = doc_.isModified();
    session_.newLine = 1;
    ctx_.RowCount += 1;
    session_.row = p;
    doc_.lines.insert(doc_.lines.begin() + p, blankLine());
    newLineLoop(p, oldCurrent, wasModified);
    const std::vector<int> after = list_.selectedRows();
    if (!after.empty()) list_.deselect(after.front());
}

void LineEditor::edit() {
    session_.newLine = 0;
    const bool wasModified = doc_.isModified();
    bool savedBefore = false;
    for (;;) {
        LineWindow w = window();
        if (EditTableLine(session_, dialogs_, w) == 0) {
            // Rolls back to savedText only after at least one String Editor pass has returned
            // non-zero. A cancel on the first pass writes nothing back.
            if (savedBefore) {
                doc_.lines[static_cast<std::size_t>(session_.row)] = session_.savedText;
                if (!wasModified) doc_.setModified(false);
            }
            session_.check[0] = 0;
            break;
        }
        savedBefore = true;
        bool retry = false;
        if (checkLine(retry)) break;
        if (!retry) {
            doc_.lines[static_cast<std::size_t>(session_.row)] = session_.savedText;
            if (!wasModified) doc_.setModified(false);
            // Declining to retry restores the line and takes the row out of the selection.
            list_.deselect(session_.row);
            break;
        }
    }
    session_.check[0] = 0;
    list_.setItemCount(static_cast<int>(doc_.lines.size()));
    // Checked again because the item count was just reset.
    if (session_.row >= 0 && session_.row < list_.itemCount()) list_.deselect(session_.row);
}

// Deletes only the run of consecutive rows from the first selected one. For example, a selection
// of {4,5,6,9} removes rows 4 to 6 and keeps 9. Each deletion is made at index f because the later
// rows move up.
void LineEditor::deleteBlock() {
    const std::vector<int> sel = list_.selectedRows();
    if (sel.empty()) {
        fw::message(kNoDeleteRow);
        return;
    }
    const int f = sel.front();
    int block = 1;
    while (block < static_cast<int>(sel.size()) && sel[static_cast<std::size_t>(block)] == f + block) ++block;
    for (int k = 0; k < block; ++k) {
        // When the list refuses, the loop stops, and the rows already removed stay removed.
        if (!list_.deleteItem(f)) {
            fw::message(shape_.deleteFailure);
            break;
        }
        doc_.lines.erase(doc_.lines.begin() + f);
        doc_.setModified();
        ctx_.RowCount -= 1;
    }
    const int n = static_cast<int>(doc_.lines.size());
    list_.setItemCount(n);
    list_.clearSelection();
    // Deleting the last rows of 10 lines (8 and 9) leaves n = 8, so both focus and current row
    // become 7. Emptying the list gives -1, and setFocusRow ignores it.
    list_.setFocusRow(std::min(f, n - 1));
    doc_.currentRow = f == n ? f - 1 : f;
}

void LineEditor::copy() {
    // The clipboard lives in the shared context and is replaced, not added to. It takes the
    // selected lines in ascending order.
    ctx_.LineClipboard.clear();
    const std::vector<int> sel = list_.selectedRows();
    for (int r : sel)
        if (r < static_cast<int>(doc_.lines.size()))
            ctx_.LineClipboard.push_back(doc_.lines[static_cast<std::size_t>(r)]);
    if (!shape_.copyMovesSelection) return;
    list_.clearSelection();
    // Focus moves to the last copied row, or to row 0 when nothing was selected.
    list_.setFocusRow(sel.empty() ? 0 : sel.back());
}

void LineEditor::paste() {
    const std::vector<int> sel = list_.selectedRows();
    // An empty document has no row to choose: the lines go in as its first.
    if (sel.empty() && !doc_.lines.empty()) {
        fw::message(kNoInsertRow);
        return;
    }
    // The clipboard lines go in before the first selected row, in their copied order.
    const int p = sel.empty() ? 0 : sel.front();
    std::vector<std::string> moved;
    moved.reserve(ctx_.LineClipboard.size());
    // Each line takes this document's record format.
    for (const std::string& l : ctx_.LineClipboard) moved.push_back(formatLine(l, shape_.newLineKey));
    // Emptied after the paste, so each Copy can be pasted once.
    ctx_.LineClipboard.clear();
    if (!moved.empty()) {
        doc_.lines.insert(doc_.lines.begin() + p, moved.begin(), moved.end());
        doc_.setModified();
    }
    // Set from the document's size rather than adjusted, so it matches the list even when the
    // clipboard was empty.
    ctx_.RowCount = static_cast<int>(doc_.lines.size());
    list_.setItemCount(ctx_.RowCount);
    if (shape_.copyMovesSelection && !sel.empty()) {
        list_.deselect(p);
        list_.setFocusRow(p);
    }
}

// ---- The view ------------------------------------------------------------------------------

LineEditorView::LineEditorView(AppContext& ctx, Library& lib, TaskDialogs& dialogs, const EditorFormat& shape)
    : ctx_(ctx), lib_(lib), dialogs_(dialogs), shape_(shape) {
    // Edit commands start enabled. A click re-enables them, and the end of each Add or Insert does
    // too.
    ctx_.EditCommandEnabled = 1;
    const EditorCommands& c = shape_.commands;
    // The handlers do nothing until onInitialUpdate has made the editor, which happens only for a
    // LineListDocument.
    auto withEditor = [this](void (LineEditor::*f)()) {
        return [this, f] {
            if (editor_) ((*editor_).*f)();
        };
    };
    // Edit, Delete, Copy and Paste follow EditCommandEnabled. Add and Insert get no update
    // handler. An id of 0 is never registered.
    auto byEnabling = [this](fw::CommandUI& ui) { ui.enable(ctx_.EditCommandEnabled != 0); };
    if (c.edit != 0) {
        onCommandId(c.edit, withEditor(&LineEditor::edit));
        onUpdateId(c.edit, byEnabling);
    }
    for (auto [id, f] : {std::pair{c.add, &LineEditor::add}, std::pair{c.insert, &LineEditor::insert}})
        if (id != 0) onCommandId(id, withEditor(f));
    for (auto [id, f] : {std::pair{c.deleteBlock, &LineEditor::deleteBlock}, std::pair{c.copy, &LineEditor::copy},
                         std::pair{c.paste, &LineEditor::paste}})
        if (id != 0) {
            onCommandId(id, withEditor(f));
            onUpdateId(id, byEnabling);
        }
    onCommandId(kFilePrint, [this] { fw::printWithDialog(*this); });
    onCommandId(kFilePrintPreview, [this] { fw::printPreview(*this, list()); });
    onCommandId(kHelp, [this] { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_), shape_.helpContext); });
}

LineEditorView::~LineEditorView() {
    WaitCursor wait;
    // Closing any editor view empties the line clipboard shared by all the windows.
    ctx_.LineClipboard.clear();
    if (MainFrame* mf = main_frame()) mf->ResetStatusPanes();
}

// Null when the view's document is not a LineListDocument. Every caller checks for that.
LineListDocument* LineEditorView::doc() const { return dynamic_cast<LineListDocument*>(document()); }

QWidget* LineEditorView::createWidget(QWidget* parent) {
    QWidget* w = fw::LineListView::createWidget(parent);
    filter_ = new RowFilter(*this);
    // Parented to the list, so it is deleted with the list. It is installed on the viewport for
    // the mouse and on the list for the keys.
    filter_->setParent(list());
    list()->viewport()->installEventFilter(filter_);
    list()->installEventFilter(filter_);
    return w;
}

// Keeps the view, the editor, the document's saved format key and the ruler on the same format.
void LineEditorView::setFormat(const EditorFormat& shape) {
    shape_ = shape;
    if (editor_) editor_->setFormat(shape);
    if (LineListDocument* d = doc()) d->setFormatKey(shape.newLineKey);
    SetupFormatColumn(*this, shape_.displayKey);
}

void LineEditorView::onInitialUpdate() {
    LineListDocument* d = doc();
    // Made only once, and only over a LineListDocument. The editor holds a copy of shape_, which
    // setFormat keeps in step.
    if (d != nullptr && !editor_) editor_ = std::make_unique<LineEditor>(ctx_, lib_, dialogs_, *d, *this, shape_);
    fw::LineListView::onInitialUpdate();
    model().setWidth(shape_.displayChars);
    SetupFormatColumn(*this, shape_.displayKey);
    WaitCursor wait;
    setItemCount(d != nullptr ? static_cast<int>(d->lines.size()) : 0);
    takeOwnRowCount();
}

// Lists that have a row-count level set that level of the stack. Every other list sets RowCount
// directly.
void LineEditorView::takeOwnRowCount() {
    const LineListDocument* d = doc();
    const int n = d != nullptr ? static_cast<int>(d->lines.size()) : 0;
    if (d != nullptr && d->rowCountLevel() >= 0)
        set_row_count(ctx_, d->rowCountLevel(), n);
    else
        ctx_.RowCount = n;
}

void LineEditorView::onActivateView(bool active) {
    // The "Num" pane shows the count of the list that became active, not
    // that of the list opened or edited last.
    if (active && doc() != nullptr) takeOwnRowCount();
}

void LineEditorView::onRowChosen(bool click) {
    if (click) ctx_.EditCommandEnabled = 1;
    const std::vector<int> sel = selectedRows();
    // The document's current row becomes the first selected row. An empty selection leaves it
    // unchanged.
    if (LineListDocument* d = doc(); d != nullptr && !sel.empty()) d->currentRow = sel.front();
}

// model() has no const overload, hence the const_cast.
int LineEditorView::itemCount() const { return const_cast<LineEditorView*>(this)->model().itemCount(); }

void LineEditorView::setItemCount(int count) { model().setItemCount(count); }

bool LineEditorView::deleteItem(int row) { return model().deleteItem(row); }

void LineEditorView::deselect(int row) {
    if (list() == nullptr) return;
    const QModelIndex i = model().index(row, 0);
    list()->selectionModel()->select(i, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Also drops the focus when it was on that row, matching ListControl's rule of selection and
    // focus.
    if (list()->selectionModel()->currentIndex() == i) list()->selectionModel()->clearCurrentIndex();
}

void LineEditorView::clearSelection() {
    if (list() == nullptr) return;
    list()->selectionModel()->clear();
}

void LineEditorView::setFocusRow(int row) {
    if (list() == nullptr || row < 0 || row >= itemCount()) return;
    // NoUpdate moves the focus without selecting the row. Rows out of range are ignored.
    list()->selectionModel()->setCurrentIndex(model().index(row, 0), QItemSelectionModel::NoUpdate);
}

void LineEditorView::ensureVisible(int row) {
    if (list() != nullptr && row >= 0 && row < itemCount()) list()->scrollTo(model().index(row, 0));
}

bool LineEditorView::onPreparePrinting(fw::PrintInfo& info) {
    info.minPage = 1;
    const LineListDocument* d = doc();
    // The page count is the document's line count at the A4 lines-per-page figure.
    info.maxPage =
        page_count(d != nullptr ? static_cast<int>(d->lines.size()) : 0, lines_per_page(true, PaperKind::A4));
    return true;
}

void LineEditorView::onBeginPrinting(fw::PrintInfo& info) {
    linesPerPage_ = beginListPrinting(info, itemCount());
    // A format with record length 0 leaves maxPage at 0, so no page is printed.
    if (GetRecordLength(shape_.printKey) == 0) {  // after "Output error!No format"
        info.maxPage = 0;
        return;
    }
    if (info.maxPage == 0) return;
    if (const std::string w = printWarning(info.paper, info.portrait, info.pageRect.width()); !w.empty())
        fw::message(w);
    // Skips headSkip records of the head file in ObservatoryDir and takes headLines lines. A
    // missing file only brings a warning.
    head_ = readHeadFile(ctx_.ObservatoryDir + shape_.headFile, shape_.headSkip, shape_.print.headLines);
    if (!head_) fw::message("Warning: head file not found");
}

PrintPage LineEditorView::layoutPage(const fw::PrintInfo& info) const {
    const LineListDocument* d = doc();
    // Gives layoutEditorPage an empty line list to refer to when the view has no document.
    static const std::vector<std::string> none;
    return layoutEditorPage(info.currentPage, info.pageRect.width(), info.pageRect.height(), linesPerPage_, head_,
                            shape_.print, d != nullptr ? d->lines : none, itemCount(), printPrefix());
}

void LineEditorView::onPrint(QPainter& painter, const fw::PrintInfo& info) { drawPrintPage(painter, layoutPage(info)); }

}  // namespace zelvo
