/*
 * Builds the Qt windows of the element catalogue task: a query dialog that mirrors an
 * ElementQueryDialogModel, and a list view that runs the query against a shared catalogue cache
 * and shows, sorts, exports and prints the result. The dialog works in one rhythm:
 * updateData(true) moves field texts into the model, the model acts, then updateData(false) and
 * showLayout redraw from it. The view shares the cache with other open lists through the task
 * state's weak pointer, and every cache read goes through readCache, which reopens the cache when
 * a read is refused, either at once or from the event loop; a file watcher feeds the same path.
 * Printing first writes a print file and then draws each page from it, and the shared printer's
 * orientation is put back after each job.
 */
#include "zelvo/graphics/elwindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "framework/application.h"
#include "framework/cp1252.h"
#include "framework/dialog.h"
#include "framework/filedialogs.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/linelist.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "framework/waitcursor.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/dialogs.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/app/tables.h"
#include "zelvo/graphics/elplotwindows.h"
#include "zelvomat/io/files.h"

namespace zelvo {

using namespace fw::ids;
using namespace elements;

namespace {

// The wait cursor for the life of the object.
using WaitCursor = fw::WaitCursor;

// Decodes CP1252 bytes from the model into a QString for labels.
QString q(const std::string& bytes) { return fw::fromCp1252(bytes); }

// Shown when the settings cannot be read; kCacheError is also appended to the message for a cache
// that is lost while a list is open.
const char kSettingsError[] = "Error in reading file 'setpar'.. \n \nReplace 'Setpar' file or reinstall ZELVO package";
const char kCacheError[] = "System error in reading data. \n \nCorrect 'Setpath' file or reinstall ZELVO package";
// Relative to the working directory: writePrintFile writes it and printPage reads each page back
// from it.
const char kPrintFile[] = "result.el4";

}  // namespace

// ---- Program-wide state -------------------------------------------------------------

namespace elements {

// Created on the first call and kept in the context, so every later caller in the run gets the
// same state object.
ElementTaskState& elementState(AppContext& ctx) {
    if (!ctx.Elements) ctx.Elements = std::make_shared<ElementTaskState>();
    return *ctx.Elements;
}

// Takes the nine characters that start ten before the end, so the last character is left out: for
// a 25-character text, substr(15, 9) reads indices 15 to 23.
double catalogue_epoch_jd(const std::string& epochText, double settingsEpoch) {
    double jd = 0;
    if (epochText.size() >= 10)
        jd = decimalValue(std::string_view(epochText).substr(epochText.size() - 10, 9)).value_or(0.0);
    // Zero, negative, non-finite or unparsable values all fall back to the settings epoch, as does
    // a text under ten characters.
    return jd > 0 && std::isfinite(jd) ? jd : settingsEpoch;
}

// Eleven fixed columns; a twelfth is added only for a derived code from 1 up to kDerivedCodeCount
// - 1, so code 0 or an out-of-range code gives eleven.
std::vector<fw::ListColumn> elementColumns(int code) {
    using fw::Align;
    std::vector<fw::ListColumn> c = {
        {"  N", Align::Right, 50, "Catalogue number (none for an unnumbered object)"},
        {"   Name", Align::Left, 70, "Name, or the packed designation of an unnumbered object"},
        {"H  ", Align::Right, 50, "Absolute magnitude H"},
        {"G", Align::Center, 40, "Slope parameter G (X: none, counted as 0.15)"},
        {"M    ", Align::Right, 70, "Mean anomaly at the epoch, degrees"},
        {"Peri  ", Align::Right, 70, "Argument of perihelion, degrees (ecliptic J2000)"},
        {"Node   ", Align::Right, 70, "Longitude of the ascending node, degrees (ecliptic J2000)"},
        {"i    ", Align::Right, 70, "Inclination, degrees (ecliptic J2000)"},
        {"e    ", Align::Right, 70, "Eccentricity"},
        {"n    ", Align::Right, 70, "Mean motion, degrees per day"},
        {"a    ", Align::Right, 70, "Semi-major axis, AU"},
    };
    if (code > 0 && code < kDerivedCodeCount) {
        const std::string name = DerivedElementNames[code];
        // The default width is 9 per caption character (a 6-character name gives 54); the codes
        // tested below replace it with fixed widths.
        int width = static_cast<int>(9 * name.size());
        if (code == kCodeCommensurability)
            width = 40;
        else if (code == 6)
            width = 85;
        else if (code >= 8 && code <= 10)
            width = 75;
        else if (code == kCodeDiameter || code >= kCodePerihelionTime)
            width = 80;
        // Only the commensurability column is left-aligned; the tooltip text comes from the same
        // FunctionComboTexts entry the dialog's combo shows.
        c.push_back({name, code == kCodeCommensurability ? Align::Left : Align::Right, width,
                     std::string("Derived quantity ") + FunctionComboTexts[code]});
    }
    return c;
}

}  // namespace elements

// ---- "Select elements" -----------------------------------------------------------------

CElSelectDlg::CElSelectDlg(AppContext& ctx, Library& lib, QWidget* parent)
    : fw::Dialog(parent, help::kElementQuery),
      ctx_(ctx),
      model_(elementState(ctx).query, lib, ctx.WorkDir, ctx.ReopenElementsTask) {
    setWindowTitle(QStringLiteral("Select elements"));
    setFont(fw::fixed_font(11));
    auto* top = new QVBoxLayout(this);

    auto* functionRow = new QHBoxLayout;
    functionRow->addWidget(new QLabel(QStringLiteral("Function:")));
    combo_ = new QComboBox;
    combo_->setObjectName(QStringLiteral("ctl1294"));
    combo_->addItems({QStringLiteral("(template)")});  // replaced when the dialog opens
    functionRow->addWidget(combo_, 1);
    top->addLayout(functionRow);

    auto* middle = new QHBoxLayout;
    auto* select = new QGroupBox(QStringLiteral("Select"));
    auto* grid = new QGridLayout(select);
    // One grid row per condition: label in column 0, the equal, lower and upper edits in columns
    // 1, 3 and 5, the join labels in 2 and 4, and ")AND" in 6.
    static const char* const kLabels[12] = {"Number:( =", "Name:( =", "H:( =", "G:( =", "M:( =", "Peri:( =",
                                            "Node:( =",   "i:( =",    "e:( =", "n:( =", "a:( =", "Function:( ="};
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int k = 0; k < 12; ++k) {
        grid->addWidget(new QLabel(QString::fromLatin1(kLabels[k])), k, 0);
        // Each column of edits is named from its own base plus the row, so the upper edit of row 2
        // is "ctl1284".
        static const int kFirstId[3] = {1258, 1270, 1282};
        static const char* const kJoins[3] = {nullptr, "OR >=", "OR/AND <="};
        for (int j = 0; j < 3; ++j) {
            if (kJoins[j] != nullptr) grid->addWidget(new QLabel(QString::fromLatin1(kJoins[j])), k, 2 * j);
            auto* e = new QLineEdit;
            e->setObjectName(QStringLiteral("ctl%1").arg(kFirstId[j] + k));
            // The Name row gets width 18 and every other row 30; the minimum width of twelve digit
            // advances keeps narrow fonts from squeezing the edit.
            fw::set_fixed_width(e, k == kName ? 18 : 30);
            e->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * 12);
            // Only the Number row takes digits alone; one validator, owned by the dialog, serves
            // all three of its edits.
            if (k == kNumber) e->setValidator(digits);
            grid->addWidget(e, k, 2 * j + 1);
            // Indexed [row][column] like the model's rows and like the Field that onOK uses to
            // pick the edit to focus.
            edits_[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = e;
        }
        grid->addWidget(new QLabel(QStringLiteral(")AND")), k, 6);
    }
    middle->addWidget(select, 1);

    auto* side = new QVBoxLayout;
    static const int kLineIds[6] = {1239, 1240, 1241, 1242, 1243, 1245};
    static const char* const kLineTexts[6] = {"Calculating MOID", "relative to orbit", "of fixed object.",
                                              "Introduce its",    "number or name:",   "(takes some time)"};
    // The object edit goes in after the fifth label (k == 4); showLayout treats labels 0 to 2 as
    // the explanation and 3 to 5 as the prompt around the object edit.
    for (int k = 0; k < 6; ++k) {
        auto* l = new QLabel(QString::fromLatin1(kLineTexts[k]));
        l->setObjectName(QStringLiteral("ctl%1").arg(kLineIds[k]));
        lines_[static_cast<std::size_t>(k)] = l;
        side->addWidget(l);
        if (k == 4) {
            object_ = new QLineEdit;
            object_->setObjectName(QStringLiteral("ctl1238"));
            side->addWidget(object_);
        }
    }
    dateGroup_ = new QGroupBox(QStringLiteral("Date type"));
    dateGroup_->setObjectName(QStringLiteral("ctl1246"));
    auto* dates = new QVBoxLayout(dateGroup_);
    calendar_ = new QRadioButton(QStringLiteral("Calendar"));
    calendar_->setObjectName(QStringLiteral("ctl1247"));
    julian_ = new QRadioButton(QStringLiteral("Julian"));
    julian_->setObjectName(QStringLiteral("ctl1248"));
    dates->addWidget(calendar_);
    dates->addWidget(julian_);
    side->addWidget(dateGroup_);
    rangeLabel_ = new QLabel(QStringLiteral("Calculation range"));
    rangeLabel_->setObjectName(QStringLiteral("ctl1244"));
    side->addWidget(rangeLabel_);
    auto* rangeRow = new QHBoxLayout;
    range_ = new QLineEdit;
    range_->setObjectName(QStringLiteral("ctl1249"));
    rangeUnit_ = new QLabel(QStringLiteral("(\"/day)"));
    rangeUnit_->setObjectName(QStringLiteral("ctl1253"));
    rangeRow->addWidget(range_);
    rangeRow->addWidget(rangeUnit_);
    side->addLayout(rangeRow);
    side->addStretch(1);
    middle->addLayout(side);
    top->addLayout(middle);

    auto* listRow = new QHBoxLayout;
    listBox_ = new QCheckBox(QStringLiteral("From object list:"));
    listBox_->setObjectName(QStringLiteral("ctl1250"));
    listPath_ = new QLabel;
    listPath_->setObjectName(QStringLiteral("ctl1251"));
    listRow->addWidget(listBox_);
    listRow->addWidget(listPath_, 1);
    top->addLayout(listRow);

    auto* buttons = new QHBoxLayout;
    auto* erase = new QPushButton(QStringLiteral("Erase"));
    erase->setObjectName(QStringLiteral("ctl1131"));
    erase->setAutoDefault(false);
    buttons->addWidget(erase);
    buttons->addStretch(1);
    buttons->addWidget(fw::ok_cancel_buttons(this));
    top->addLayout(buttons);

    // Each handler is tied to a user action, so programmatic changes made by showLayout do not
    // trigger them.
    connect(combo_, &QComboBox::activated, this, [this](int) { OnSelchangeFunction(); });
    connect(erase, &QPushButton::clicked, this, [this] { OnErase(); });
    connect(listBox_, &QCheckBox::clicked, this, [this](bool) { OnFromObjectList(); });
}

// Rows 0 to 10 map to model_.rows; the Function row is exchanged separately into model_.function.
void CElSelectDlg::doDataExchange(fw::DataExchange& dx) {
    // The condition fields are fixed-width: a text kept padded (as the last
    // query file holds it) shows trimmed and leaves room for typing.
    for (std::size_t k = 0; k < 11; ++k)
        for (std::size_t j = 0; j < 3; ++j) fw::ddx_fixed(dx, edits_[k][j], model_.rows[k][j]);
    for (std::size_t j = 0; j < 3; ++j) fw::ddx_fixed(dx, edits_[kFunction][j], model_.function[j]);
    fw::ddx_text(dx, object_, model_.objectText);
    fw::ddx_text(dx, range_, model_.rangeText);
    // The combo index and date type move only into the model here; showLayout does the reverse. A
    // combo with no current item (-1) is stored as 0.
    if (dx.saving()) {
        model_.functionIndex = std::max(0, combo_->currentIndex());
        model_.calendar = calendar_->isChecked();
    }
}

// Pushes the model's FunctionLayout onto the controls: which parts are visible or enabled and the
// three explanation texts.
void CElSelectDlg::showLayout() {
    const FunctionLayout& l = model_.layout;
    combo_->setCurrentIndex(model_.functionIndex);
    for (QLineEdit* e : edits_[kFunction]) e->setEnabled(l.functionRowEnabled);
    for (std::size_t k = 0; k < 3; ++k) {
        lines_[k]->setVisible(l.explanationShown);
        lines_[k]->setText(QString::fromLatin1(l.explanation[k].c_str()));
    }
    for (std::size_t k = 3; k < 6; ++k) lines_[k]->setVisible(l.objectShown);
    object_->setVisible(l.objectShown);
    dateGroup_->setVisible(l.dateShown);
    for (QWidget* w :
         {static_cast<QWidget*>(rangeLabel_), static_cast<QWidget*>(range_), static_cast<QWidget*>(rangeUnit_)})
        w->setVisible(l.rangeShown);
    // Both radio buttons are set explicitly so the group shows the model's choice even when
    // neither was checked.
    calendar_->setChecked(model_.calendar);
    julian_->setChecked(!model_.calendar);
    listBox_->setChecked(model_.objectListChecked);
    listPath_->setText(q(model_.objectListLabel));
}

// The model opens before anything is shown; the combo is refilled before showLayout sets its
// index, so the index refers to the real function list and not to the placeholder.
bool CElSelectDlg::onInitDialog() {
    fw::Dialog::onInitDialog();
    model_.open();
    combo_->clear();
    for (const char* t : FunctionComboTexts) combo_->addItem(QString::fromLatin1(t));
    updateData(false);
    showLayout();
    return true;
}

// Saves the typed texts first so they survive the model's change of function, then reloads the
// fields and the layout the new function needs.
void CElSelectDlg::OnSelchangeFunction() {
    updateData(true);
    model_.selectFunction(combo_->currentIndex());
    updateData(false);
    showLayout();
}

void CElSelectDlg::OnErase() {
    updateData(true);
    model_.erase();
    updateData(false);
    showLayout();
}

// No data exchange here: the model decides the checked state (it may differ from the click), which
// is copied into the context and shown back.
void CElSelectDlg::OnFromObjectList() {
    model_.objectListClicked(listBox_->isChecked());
    ctx_.ElementObjectListChosen = model_.objectListChecked;
    listBox_->setChecked(model_.objectListChecked);
    listPath_->setText(q(model_.objectListLabel));
}

// A failed data exchange keeps the dialog open without asking the model; when the model refuses,
// focus goes to the field it names.
void CElSelectDlg::onOK() {
    if (!updateData(true)) return;
    if (model_.ok()) {
        endDialog(fw::kIdOk);
        return;
    }
    using Focus = ElementQueryDialogModel::Focus;
    QLineEdit* target = nullptr;
    switch (model_.focus()) {
        case Focus::Object:
            target = object_;
            break;
        case Focus::Condition: {
            const ElementQueryDialogModel::Field f = model_.focusField();
            target = edits_[static_cast<std::size_t>(f.row)][static_cast<std::size_t>(f.column)];
            break;
        }
        case Focus::Range:
            target = range_;
            break;
        case Focus::None:
            break;
    }
    if (target != nullptr) fw::focus_field(target);
}

// The model is told before the dialog closes.
void CElSelectDlg::onCancel() {
    model_.cancel();
    endDialog(fw::kIdCancel);
}

// ---- The document ----------------------------------------------------------------------

CElDoc::CElDoc(AppContext& ctx) : ctx_(ctx) {
    // The kIndicatorOvr status pane shows the context's epoch text.
    onUpdateId(kIndicatorOvr, [this](fw::CommandUI& ui) { ui.setText(ctx_.EpochText); });
}

// ---- The list window -----------------------------------------------------------------

CElView::CElView(AppContext& ctx, Library& lib) : ctx_(ctx), lib_(lib) {
    onCommandId(kFileSaveAs, [this] { OnFileSaveAs(); });
    onCommandId(cmd::kElTaskInfo, [this] { OnTaskInfo(); });
    // Histogram and Distribution run inside readCache, so they see the cache only when it is
    // readable, reopening it first if needed.
    onCommandId(cmd::kElHistogram, [this] { readCache([this] { OnHistogram(ctx_, *list_, widget_); }); });
    onCommandId(cmd::kElDistribution, [this] { readCache([this] { OnDistribution(ctx_, *list_, widget_); }); });
    onCommandId(kFilePrint, [this] { onFilePrint(); });
    onCommandId(kFilePrintPreview, [this] { OnFilePrintPreview(); });
    onCommandId(cmd::kFilePrintDirect, [this] { onFilePrintDirect(); });
    onCommandId(kHelp, [this] { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_), help::kElementList); });
    // The record pane shows the current row counted from 1; the caps pane shows the row count.
    onUpdateId(kIndicatorRec, [this](fw::CommandUI& ui) { ui.setText("Cur " + std::to_string(currentRow_ + 1)); });
    onUpdateId(kIndicatorCaps, [this](fw::CommandUI& ui) { ui.setText("Num " + std::to_string(rowCount())); });
    // Default sorting popup; returns 0 when the menu is dismissed or another item is chosen.
    choosePopup = [this](int, QPoint where) {
        QMenu menu(widget_);
        QAction* up = menu.addAction(QStringLiteral("Sort &Up"));
        QAction* down = menu.addAction(QStringLiteral("Sort &Down"));
        QAction* chosen = menu.exec(where);
        return chosen == up ? cmd::kSortUp : chosen == down ? cmd::kSortDown : 0;
    };
    // Default Task Info display: the three lines go into a CFieldErrorDlg.
    showTaskInfo = [this](const std::array<std::string, 3>& lines) {
        CFieldErrorDlg dlg(widget_);
        dlg.message = lines[0];
        dlg.hint1 = lines[1];
        dlg.hint2 = lines[2];
        dlg.doModal();
    };
}

// Deleting the watcher, the context object of any pending reopenLater single-shot and of the
// fileChanged connection, means Qt drops those calls, which capture this.
CElView::~CElView() {
    delete watcher_.data();  // and with it what it would still call
    // Releasing the list before this view's cache share; once the last list holding the cache
    // closes, the weak pointer in the task state expires.
    list_.reset();
    cache_.reset();
    MainFrame* mf = main_frame();
    if (mf == nullptr) return;  // the program is ending
    mf->ResetStatusPanes();
    // The view is going away, so the queued call captures only the context and tests the flag and
    // the reopen function again when it runs.
    if (!ctx_.ReopenElementsTask) return;
    // The query comes back once this window is gone, from the event loop.
    AppContext* ctx = &ctx_;
    QTimer::singleShot(0, mf, [ctx] {
        if (ctx->ReopenElementsTask && ctx->Elements && ctx->Elements->reopen) ctx->Elements->reopen();
    });
}

// Cheap codes, or a progress dialog that cannot begin, build the list directly with no progress
// and no way to cancel.
std::unique_ptr<elements::ElementList> CElView::buildList(elements::ElementListSetup setup) {
    const int code = setup.query.QueryFunctionCode;
    fw::Progress& progress = fw::progress();
    // A costly derived column (MOID, CT) is computed under the progress
    // dialog, whose Cancel stops it; the others take no time worth showing.
    if (!costlyDerivedCode(code) || !progress.begin(0, 100, 0, 0))
        return std::make_unique<ElementList>(cache_, std::move(setup), lib_);
    int shown = 0;
    // The callback turns progress into steps: with total 200, done 50 and 10 already shown,
    // percent is 25, the step is 15 and shown becomes 25; a total of 0 counts as 100. A nonzero
    // stepBy result stops the computation.
    auto list = std::make_unique<ElementList>(cache_, std::move(setup), lib_, [&](long long done, long long total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        const int cancel = progress.stepBy(std::max(0, percent - shown));
        shown = std::max(shown, percent);
        return cancel == 0;
    });
    progress.end();
    // A cancelled list is discarded, so no window opens.
    if (list->cancelled()) return nullptr;
    return list;
}

QWidget* CElView::createWidget(QWidget* parent) {
    ElementTaskState& st = elementState(ctx_);
    ElementQuery& query = st.query;

    DerivedInputs in;
    in.fixedObjectNumber = query.FixedObjectNumber;
    // A positive fixed object number is read as it is; a negative value -N reads element N - 100,
    // so -105 reads element 5.
    if (query.FixedObjectNumber > 0)
        lib_.NElem(query.FixedObjectNumber, in.fixedObjectElements.data());
    else if (query.FixedObjectNumber < 0)
        lib_.NElem(-query.FixedObjectNumber - 100, in.fixedObjectElements.data());
    in.calendarDateForm = query.CalendarDateForm;
    in.ncRange = query.NcRange;
    in.cometMode = ctx_.CometMode;

    WaitCursor wait;
    // Settings are read once per run; on failure they stay empty, so the next list tries again.
    if (!st.settings) {
        restore_work_dir(ctx_.WorkDir);
        st.settings = ReadCatalogueSettings(ctx_.WorkDir + "setpar");
        if (!st.settings) {
            fw::message(kSettingsError, fw::Buttons::Ok, fw::Icon::Error);
            return nullptr;
        }
    }
    // Reuses the cache another open list still holds; lock gives null when none is alive.
    cache_ = st.cache.lock();
    // The caches another list keeps open may have been cut since.
    if (cache_ && cache_->reopen() == CatalogueCache::Reopened::Lost) {
        cache_.reset();
        st.cache.reset();
    }
    if (!cache_) {
        auto cache = std::make_shared<CatalogueCache>();
        if (!cache->openOrBuild(*st.settings)) {
            fw::message(kCacheError, fw::Buttons::Ok, fw::Icon::Error);
            return nullptr;
        }
        cache_ = cache;
        st.cache = cache;
    }
    in.catalogueEpochJd = catalogue_epoch_jd(ctx_.EpochText, st.settings->epochJd);

    ElementListSetup setup;
    setup.query = query;
    setup.derived = in;
    setup.numbered = st.settings->numbered;
    // The setup already holds its own copy of the query, so clearing the stored QueryText does not
    // affect this list.
    query.QueryText.clear();
    list_ = buildList(std::move(setup));
    if (!list_) return nullptr;  // cancelled

    widget_ = new fw::MultiColumnList(parent);
    widget_->setColumns(elementColumns(list_->derivedCode()));
    widget_->setSource(this);
    widget_->onHeaderClicked = [this](int column, QPoint where) { OnColumnclick(column, where); };
    // A row of -1 (no current row) leaves the last valid row in place for the status pane.
    widget_->onCurrentRowChanged = [this](int row) {
        if (row >= 0) currentRow_ = row;
    };
    watchCache();
    return widget_;
}

namespace {
// Indexes of all twelve possible columns, the derived one included.
const std::vector<int> kAllColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}  // namespace

void CElView::onInitialUpdate() {
    if (MainFrame* mf = main_frame()) {
        // When the indicators cannot be set, the list is neither refreshed nor fitted.
        if (!mf->setIndicators({kSeparator, kIndicatorOvr, kIndicatorRec, kIndicatorCaps})) return;
    }
    if (widget_ == nullptr) return;
    widget_->refresh();
    // Widths that fit the captions and the texts on screen, once the window
    // shows them (the derived dates and seven-digit numbers too).
    QTimer::singleShot(0, widget_, [w = widget_] { w->fitColumns(kAllColumns); });
}

int CElView::rowCount() const { return list_ ? list_->count() : 0; }

// Returns false without reading when there is no list or the cache was lost. On refusal, Later
// only schedules a reopen and skips the read, while Now reopens at once, which may show a message,
// and then retries the read once.
template <class Reading>
bool CElView::readCache(Reading&& reading, Reopen when) {
    if (!list_ || cacheLost_) return false;
    if (cache_->read(reading)) return true;
    if (when == Reopen::Later) {
        reopenLater();  // no message box while the list paints
        return false;
    }
    reopenCache();
    return !cacheLost_ && cache_->read(reading);
}

// Gives an empty text when the read was refused, so the cell paints blank until the reopen
// refreshes the list.
std::string CElView::cellText(int row, int column) {
    std::string text;
    readCache([&] { text = list_->cellText(row, column); }, Reopen::Later);
    return text;
}

void CElView::cacheHint(int first, int last) {
    readCache([&] { list_->cacheHint(first, last); }, Reopen::Later);
}

// reopenPending_ folds the many refused reads of one paint into a single reopen; with no watcher,
// which exists only once the widget does, nothing is scheduled.
void CElView::reopenLater() {
    if (reopenPending_ || watcher_ == nullptr) return;
    reopenPending_ = true;
    // The watch, which goes with this view, carries the call.
    QTimer::singleShot(0, watcher_.data(), [this] {
        // The flag is cleared first, and whole() is checked again, since a command may have
        // reopened the cache in the meantime.
        reopenPending_ = false;
        if (list_ && !cacheLost_ && !cache_->whole()) reopenCache();
    });
}

// The watcher is created once, as a child of the list widget; each call adds only the cache paths
// not yet watched, so repeated calls do not duplicate them.
void CElView::watchCache() {
    if (widget_ == nullptr) return;
    if (watcher_ == nullptr) {
        watcher_ = new QFileSystemWatcher(widget_);
        QObject::connect(watcher_.data(), &QFileSystemWatcher::fileChanged, watcher_.data(), [this] {
            if (list_ && !cacheLost_ && !cache_->whole()) reopenLater();
            // QFileSystemWatcher stops watching a file once it is removed or renamed, so the paths
            // are added again after every change.
            watchCache();  // a file replaced is watched anew
        });
    }
    // Without settings the directory is empty and the bare cache file names are watched.
    const std::string dir = elementState(ctx_).settings ? elementState(ctx_).settings->dataDir : std::string();
    for (const std::string_view name : {zelvomat::files::kElementCacheData, zelvomat::files::kElementCacheText}) {
        const QString path = QString::fromStdString(dir + std::string(name));
        if (!watcher_->files().contains(path)) watcher_->addPath(path);
    }
}

void CElView::reopenCache() {
    const std::string dir = elementState(ctx_).settings ? elementState(ctx_).settings->dataDir : std::string();
    const std::string names = dir + std::string(zelvomat::files::kElementCacheData) + " and " + dir +
                              std::string(zelvomat::files::kElementCacheText);
    // Whole means nothing changed, so there is no message and no refresh.
    switch (cache_->reopen()) {
        case CatalogueCache::Reopened::Whole:
            return;
        case CatalogueCache::Reopened::Rebuilt:
            // Cell texts kept from the old files are dropped, and the rebuilt files, which may be
            // new files on disk, are watched again.
            list_->forgetTexts();
            watchCache();
            fw::message("The catalogue caches " + names +
                            " were changed by another program while the list was open; they were made anew.",
                        fw::Buttons::Ok, fw::Icon::Warning);
            break;
        case CatalogueCache::Reopened::Lost:
            // Nothing of the caches can be read any more: the list is
            // emptied (it stays, for a command that may hold it).
            cacheLost_ = true;
            list_->clear();
            fw::message("The catalogue caches " + names +
                            " were changed by another program while the list was open and cannot be made anew; the "
                            "list is emptied.\n\n" +
                            kCacheError,
                        fw::Buttons::Ok, fw::Icon::Error);
            break;
    }
    if (widget_ != nullptr) {
        widget_->refresh();
        widget_->viewport()->update();
    }
}

// Needs at least two rows; any popup result other than Sort Up or Sort Down is ignored.
void CElView::OnColumnclick(int column, QPoint where) {
    if (!list_ || list_->count() < 2 || !choosePopup) return;
    const int choice = choosePopup(column, where);
    if (choice != cmd::kSortUp && choice != cmd::kSortDown) return;
    sortColumn(column, choice == cmd::kSortUp);
}

void CElView::sortColumn(int column, bool ascending) {
    const auto sort = [&] {
        WaitCursor wait;
        list_->sort(column, ascending);
    };
    // When the sort could not read the cache, the view is left as it was.
    if (!readCache(sort)) return;
    if (widget_ != nullptr) {
        widget_->refresh();
        widget_->scrollToTop();
        // Fitted to the rows the sort brought on screen.
        widget_->fitColumns(kAllColumns);
        widget_->viewport()->update();
    }
}

// The working directory is restored whether or not a path was chosen; the error message appears
// only when the write actually ran and failed.
void CElView::OnFileSaveAs() {
    if (!list_) return;
    fw::FileDialogRequest request;
    request.open = false;
    request.defaultExt = "elr";
    request.filter = "Elements result files (*.elr)|*.elr|All files (*.*)|*.*||";
    request.overwritePrompt = true;
    const std::optional<std::string> path = fw::fileDialogs().ask(request);
    restore_work_dir(ctx_.WorkDir);
    if (!path) return;
    fw::WriteStatus s;
    const auto write = [&] {
        WaitCursor wait;
        s = writeExport(*path, *list_, ctx_.EpochText);
    };
    if (readCache(write) && !s)
        fw::message("Can't create file " + *path + "\n" + s.reason, fw::Buttons::Ok, fw::Icon::Warning);
}

void CElView::OnTaskInfo() {
    if (list_ && showTaskInfo) showTaskInfo(list_->taskInfo());
}

// False either when the cache refused the read or when the file could not be written; only the
// second case gets a message here.
bool CElView::writePrintFile() {
    fw::WriteStatus s;
    const auto write = [&] {
        WaitCursor wait;
        s = write_print_file(ctx_.WorkDir + kPrintFile, *list_);
    };
    if (!readCache(write)) return false;
    if (!s) {
        fw::message("Can't create file result.el4\n" + s.reason, fw::Buttons::Ok, fw::Icon::Warning);
        return false;
    }
    return true;
}

void CElView::drawPage(QPainter& painter, const PrintPage& page) {
    // The 115 characters of the widest line fit the page, the lines their
    // height.
    const QRect area = painter.viewport();
    // The font starts at four fifths of the line height (a line height of 50 gives 40) and is
    // shrunk when a digit is wider than a 116th of the page: width 2320 gives room 20, so an
    // advance of 25 scales 40 down to 32.
    QFont font = fw::fixed_font(std::max(1, page.lineHeight * 4 / 5));
    const int advance = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
    const int room = std::max(1, area.width() / 116);
    if (advance > room && advance > 0) font.setPixelSize(std::max(1, font.pixelSize() * room / advance));
    painter.setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    // Items give the top of their line; the ascent moves each to its baseline.
    for (const PrintItem& item : page.items) painter.drawText(item.x, item.y + ascent, fw::fromCp1252(item.text));
}

int CElView::pageCount(PaperKind paper) const {
    if (!list_) return 0;
    const int perPage = printLinesPerPage(paper, list_->hasDerivedColumn());
    // Ceiling division: 250 lines at 60 per page give 5 pages. The lines per page depend on
    // whether the list has a derived column.
    return (printLineCount(*list_) + perPage - 1) / perPage;
}

// The paper is kept for printPage, and missingShown_ is reset so a missing print file is reported
// once per job.
int CElView::beginPrinting(PaperKind paper) {
    if (!list_ || !writePrintFile()) return 0;
    printPaper_ = paper;
    missingShown_ = false;
    const int pages = pageCount(paper);
    if (pages > 0 && paper != PaperKind::A4) fw::message(kPaperWarning);
    return pages;
}

void CElView::printPage(QPainter& painter, int page, const QRect& area) {
    if (!list_) return;
    const int perPage = printLinesPerPage(printPaper_, list_->hasDerivedColumn());
    const auto lines = readPrintPage(ctx_.WorkDir + kPrintFile, page, perPage, printLineCount(*list_));
    // The page is still laid out with its header even when the file could not be read.
    if (!lines && !missingShown_) {
        fw::message("Warning: result file not found ore open by another program");
        missingShown_ = true;
    }
    drawPage(painter,
             layoutElementPage(page, area.width(), area.height(), perPage, listHead(*list_, ctx_.EpochText), lines));
}

// A view without a list stops the job before anything is written.
bool CElView::onPreparePrinting(fw::PrintInfo& info) {
    info.minPage = 1;
    return list_ != nullptr;
}

void CElView::onPreparePrinter(QPrinter& printer) { printer.setPageOrientation(QPageLayout::Landscape); }

void CElView::onBeginPrinting(fw::PrintInfo& info) { info.maxPage = beginPrinting(info.paper); }

void CElView::onPrint(QPainter& painter, const fw::PrintInfo& info) {
    printPage(painter, info.currentPage, info.pageRect);
}

// Pages are clamped to first at least 1 and last at least 0, so the defaults 0, 0 become pages 1
// to 0, which printJob takes as the whole list.
int CElView::printTo(QPrinter& printer, int first, int last) {
    fw::PrintInfo info;
    if (!onPreparePrinting(info)) return 0;
    info.fromPage = std::max(1, first);
    info.toPage = std::max(0, last);
    return fw::printJob(*this, printer, info);
}

namespace {

// The orientation of the program's printer, given back when the element
// list's job (which turns it to landscape) has ended.
class KeepOrientation {
public:
    // Records the shared printer's orientation when created and restores it when destroyed;
    // copying is deleted so the restore happens only once.
    KeepOrientation() : orientation_(fw::sharedPrinter().pageLayout().orientation()) {}
    ~KeepOrientation() { fw::sharedPrinter().setPageOrientation(orientation_); }
    KeepOrientation(const KeepOrientation&) = delete;
    KeepOrientation& operator=(const KeepOrientation&) = delete;

private:
    QPageLayout::Orientation orientation_;
};

}  // namespace

// The guard spans the whole dialog-driven job, including onPreparePrinter's turn to landscape.
int CElView::onFilePrint() {
    KeepOrientation keep;
    return fw::printWithDialog(*this);
}

int CElView::onFilePrintDirect() {
    KeepOrientation keep;
    fw::PrintInfo info;
    if (!onPreparePrinting(info)) return 0;
    return fw::printJob(*this, fw::sharedPrinter(), info);
}

void CElView::OnFilePrintPreview() {
    KeepOrientation keep;
    fw::printPreview(*this, widget_);
}

// ---- Program hooks ------------------------------------------------------------------

void addElementsResources(fw::ResourceTables& r) {
    // The File items of the list window; taskWindowMenu combines them with the Elements menu under
    // id kElementsMenu.
    const fw::MenuItem file{"&File",
                            0,
                            {{"Save &As...", kFileSaveAs, {}},
                             {"&Print...\tCtrl+P", kFilePrint, {}},
                             {"Print Pre&view", kFilePrintPreview, {}},
                             {"P&rint Setup...", kFilePrintSetup, {}}}};
    const fw::MenuItem elements{"Elements",
                                0,
                                {{"&Histogram", cmd::kElHistogram, {}},
                                 {"&Distribution", cmd::kElDistribution, {}},
                                 {"&Task Info", cmd::kElTaskInfo, {}}}};
    r.menus[cmd::kElementsMenu] = taskWindowMenu(r, file, elements);
    // One untitled popup whose two items carry the same ids that choosePopup returns.
    r.menus[cmd::kSortPopup] = {{"", 0, {{"Sort &Up", cmd::kSortUp, {}}, {"Sort &Down", cmd::kSortDown, {}}}}};
}

std::unique_ptr<fw::Document> makeElementsDocument(AppContext& ctx) { return std::make_unique<CElDoc>(ctx); }

std::unique_ptr<fw::View> makeElementsView(AppContext& ctx, Library& lib) {
    return std::make_unique<CElView>(ctx, lib);
}

}  // namespace zelvo
