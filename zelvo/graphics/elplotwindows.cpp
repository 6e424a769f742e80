/*
 * Runs the histogram and distribution plot commands for an element list and hosts the windows that
 * draw them. Each command drives a chain of modal dialogs through callbacks: an element or axes
 * choice first, then limits, where Prev goes back to the first dialog. It builds a request from
 * the list's column values and parks it in a PlotRequests holder shared through the application
 * context, then opens the plot document by template name; the new view's createWidget moves the
 * pending request into itself. ElPlotView is the base of both windows: it loads and saves colours
 * and a font from a settings file under the work directory, and swaps colours and canvas size for
 * painting, printing and metafile export before calling the subclass's draw.
 */
#include "zelvo/graphics/elplotwindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <filesystem>

#include "framework/application.h"
#include "framework/cp1252.h"
#include "framework/emfdc.h"
#include "framework/emfexport.h"
#include "framework/filedialogs.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/messages.h"
#include "framework/plotsettings.h"
#include "framework/qtdc.h"
#include "framework/waitcursor.h"
#include "zelvo/app/colorsfonts.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/app/tables.h"
#include "zelvo/graphics/elwindows.h"

namespace zelvo {

using namespace elements;

namespace {

using WaitCursor = fw::WaitCursor;

// Combo order matters: a combo index is turned into a list column by adding 2, so index 0 ("H")
// reads column 2.
const char* const kElementItems[] = {"H", "G", "M", "Peri", "Node", "i", "e", "n", "a"};

// With withNone set, "None" is inserted first, which shifts every element down one index;
// CElDistAxesDlg::onOK undoes that shift for the Z axis.
void fillElements(QComboBox* box, bool withNone) {
    if (withNone) box->addItem(QStringLiteral("None"));
    for (const char* item : kElementItems) box->addItem(QString::fromLatin1(item));
}

// The values of a list column, in list order.
std::vector<double> columnValues(const ElementList& list, int column) {
    // Sized up front to the row count, so an empty list yields an empty vector.
    std::vector<double> v(static_cast<std::size_t>(list.count()));
    for (int row = 0; row < list.count(); ++row) v[static_cast<std::size_t>(row)] = list.value(row, column);
    return v;
}

// Does nothing if there is no application instance or no template registered under docName; the
// callers clear their pending request afterwards in either case.
void openPlot(const char* docName) {
    fw::Application* app = fw::Application::instance();
    if (app == nullptr) return;
    if (fw::DocTemplate* t = app->findTemplate(docName)) app->openDocumentFile(*t, "");
}

// A read-only, frameless, unfocusable edit that shows a name like a label but can still be filled
// by data exchange.
QLineEdit* name_edit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFrame(false);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}  // namespace

// ---- The commands ----------------------------------------------------------------------

namespace elements {

// Loops until the user cancels, the limits fail, or a request is built; Prev in the limits dialog
// restarts from the element choice.
std::optional<HistogramRequest> prepareHistogram(const ElementList& list, const HistogramDialogs& dialogs) {
    const int code = list.derivedCode();
    for (;;) {
        const std::optional<int> selection = dialogs.element(code);
        if (!selection) return std::nullopt;
        // Example: selection 3 ("Peri") reads list column 5.
        const int column = *selection + 2;
        const int index = elementIndex(column, code);
        std::vector<double> values;
        HistProposal p;
        {
            WaitCursor wait;
            values = columnValues(list, column);
            p = proposeHistogram(values, index);
        }
        // The proposal is turned into editable texts, which the limits dialog may change in place.
        HistLimitTexts texts = histLimitTexts(p.min, p.max, p.step, fieldName(index));
        const int answer = dialogs.limits(texts, fieldName(index));
        if (answer == fw::kIdCancel) return std::nullopt;
        // Any answer other than OK or Cancel (the Prev command) goes back to the element dialog.
        if (answer != fw::kIdOk) continue;  // Prev: the element again
        // The texts are parsed again here to get numbers; the dialog's own onOK has already
        // rejected bad input, so a message here only ends the command.
        const LimitCheck limits = checkHistLimits(texts);
        if (!limits.message.empty()) return std::nullopt;  // the dialog refuses these
        std::optional<HistogramRequest> r;
        {
            WaitCursor wait;
            r = computeHistogram(values, index, limits.min, limits.max, limits.step);
        }
        // computeHistogram yields nothing when the chosen range holds none of the values, and the
        // user is told so.
        if (!r) {
            dialogs.message("Range is outside selected data");
            return std::nullopt;
        }
        // The list's fixed object number travels with the request for the plot window.
        r->FixedObjectNumber = list.setup().query.FixedObjectNumber;
        return r;
    }
}

// The request object is reused across Prev passes; its points are rebuilt on each pass, so stale
// points never survive.
std::optional<DistributionRequest> prepareDistribution(const ElementList& list, const DistributionDialogs& dialogs) {
    const int code = list.derivedCode();
    DistributionRequest r;
    for (;;) {
        const auto axes = dialogs.axes(code);
        if (!axes) return std::nullopt;
        // Example: X index 0 gives column 2; a Z selection of -1 ("None") gives column 1, so hasZ
        // is false, while Z "H" (selection 0) gives column 2.
        const int columns[3] = {(*axes)[0] + 2, (*axes)[1] + 2, (*axes)[2] + 2};
        const bool hasZ = columns[2] > 1;
        {
            WaitCursor wait;
            // assign resets every point, so z stays at its default when there is no Z axis.
            r.DistPoints.assign(static_cast<std::size_t>(list.count()), DistPoint{});
            for (int row = 0; row < list.count(); ++row) {
                DistPoint& p = r.DistPoints[static_cast<std::size_t>(row)];
                // Raw list values go through plotValue per column before they are plotted or used
                // for limits.
                p.x = plotValue(columns[0], list.value(row, columns[0]));
                p.y = plotValue(columns[1], list.value(row, columns[1]));
                if (hasZ) p.z = plotValue(columns[2], list.value(row, columns[2]));
            }
        }
        // Limits are proposed from the converted points; the dialog may overwrite them and the
        // projection flag.
        DistLimits limits = proposeDistribution(r.DistPoints, hasZ);
        int projection = 0;
        const std::array<std::string, 3> names = {fieldName(elementIndex(columns[0], code)),
                                                  fieldName(elementIndex(columns[1], code)),
                                                  hasZ ? fieldName(elementIndex(columns[2], code)) : std::string()};
        const int answer = dialogs.limits(limits, projection, hasZ, names);
        if (answer == fw::kIdCancel) return std::nullopt;
        // The Prev command returns to the axes dialog, which rebuilds the points for the new
        // choice.
        if (answer != fw::kIdOk) continue;
        // Without a Z axis the Z limits, element and projection are forced to fixed values so
        // leftovers from the dialog cannot reach the request.
        if (!hasZ) limits.zMin = limits.zMax = 0;
        r.DistXElement = elementIndex(columns[0], code);
        r.DistYElement = elementIndex(columns[1], code);
        r.DistZElement = hasZ ? elementIndex(columns[2], code) : 1;
        r.limits = limits;
        r.DistProjection = hasZ ? projection : 0;
        r.FixedObjectNumber = list.setup().query.FixedObjectNumber;
        return r;
    }
}

// Creates the shared request holder lazily on first use, so both commands and both views always
// see the same instance.
PlotRequests& plotRequests(AppContext& ctx) {
    ElementTaskState& st = elementState(ctx);
    if (!st.plots) st.plots = std::make_shared<PlotRequests>();
    return *st.plots;
}

// Wires the histogram dialogs into prepareHistogram as callbacks so the preparation logic never
// touches widgets itself.
void OnHistogram(AppContext& ctx, const ElementList& list, QWidget* parent) {
    HistogramDialogs d;
    d.element = [parent](int code) -> std::optional<int> {
        CElHistElementDlg dlg(code, parent);
        if (dlg.doModal() != fw::kIdOk) return std::nullopt;
        return dlg.selection;
    };
    // The dialog is built with zero limits and then gets the caller's texts, so what it shows
    // comes from the proposal; edited texts are copied back even on Cancel or Prev.
    d.limits = [parent](HistLimitTexts& texts, const std::string& name) {
        CElHistLimitsDlg dlg(0, 0, 0, name, parent);
        dlg.texts = texts;
        const int answer = dlg.doModal();
        texts = dlg.texts;
        return answer;
    };
    d.message = [](const std::string& text) { fw::message(text); };
    std::optional<HistogramRequest> r = prepareHistogram(list, d);
    if (!r) return;
    // The request must be stored before openPlot, because the new view takes it in createWidget
    // during the open.
    plotRequests(ctx).histogram = std::move(r);
    openPlot("Histogram");
    // Cleared afterwards so a request not consumed (for example when no template was found) is not
    // picked up by a later window.
    plotRequests(ctx).histogram.reset();
}

void OnDistribution(AppContext& ctx, const ElementList& list, QWidget* parent) {
    DistributionDialogs d;
    d.axes = [parent](int code) -> std::optional<std::array<int, 3>> {
        CElDistAxesDlg dlg(code, parent);
        if (dlg.doModal() != fw::kIdOk) return std::nullopt;
        return dlg.selection;
    };
    // Limits and projection are copied back whatever the answer; prepareDistribution uses them
    // only on OK.
    d.limits = [parent](DistLimits& limits, int& projection, bool hasZ, const std::array<std::string, 3>& names) {
        CElDistLimitsDlg dlg(hasZ, limits, names, parent);
        const int answer = dlg.doModal();
        limits = dlg.limits;
        projection = dlg.projection;
        return answer;
    };
    std::optional<DistributionRequest> r = prepareDistribution(list, d);
    if (!r) return;
    // Same hand-over as the histogram: store, open, then clear any unconsumed request.
    plotRequests(ctx).distribution = std::move(r);
    openPlot("Distribution");
    plotRequests(ctx).distribution.reset();
}

}  // namespace elements

// ---- Dialog 109 --------------------------------------------------------------------------

CElHistElementDlg::CElHistElementDlg(int derivedCode, QWidget* parent)
    : fw::Dialog(parent, help::kHistElement), derivedCode_(derivedCode), list_(new QComboBox(this)) {
    // A grid with the element combo on the first row and Next and Cancel below it; Next is the
    // default button.
    setWindowTitle(QStringLiteral("Select element"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Element:"), this), 0, 0);
    grid->addWidget(list_, 0, 1, 1, 2);
    fillElements(list_, false);
    auto* next = new QPushButton(QStringLiteral("Next"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    next->setDefault(true);
    grid->addWidget(next, 1, 0);
    grid->addWidget(cancel, 1, 2);
    connect(next, &QPushButton::clicked, this, [this] { onOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
}

// Fills the combo before it is shown; the list may gain one extra entry depending on the derived
// code.
bool CElHistElementDlg::onInitDialog() {
    fw::Dialog::onInitDialog();
    // The count check of nine (the element names alone) keeps "function" from being added a second
    // time if initialisation runs again.
    if (derivedCode_ >= 1 && derivedCode_ <= 13 && list_->count() == 9) list_->addItem(QStringLiteral("function"));
    list_->setCurrentIndex(0);
    return true;
}

void CElHistElementDlg::onOK() {
    // A combo with no current item reports -1, which is clamped to 0 so the selection is always a
    // valid index.
    selection = std::max(0, list_->currentIndex());
    fw::Dialog::onOK();
}

// ---- Dialog 111 --------------------------------------------------------------------------

CElHistLimitsDlg::CElHistLimitsDlg(double min, double max, double step, const std::string& element, QWidget* parent)
    : fw::Dialog(parent, help::kHistLimits),
      texts(histLimitTexts(min, max, step, element)),
      name(element),
      name_(name_edit(this)),
      min_(new QLineEdit(this)),
      max_(new QLineEdit(this)),
      step_(new QLineEdit(this)) {
    // Three rows of label, edit and button under the name row; the buttons sit beside the Min, Max
    // and Step edits.
    setWindowTitle(QStringLiteral("Limits"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Element :"), this), 0, 0);
    grid->addWidget(name_, 0, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* prev = new QPushButton(QStringLiteral("Prev"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    const std::pair<const char*, QLineEdit*> rows[] = {{"Min:", min_}, {"Max:", max_}, {"Step:", step_}};
    QPushButton* buttons[] = {ok, prev, cancel};
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(QString::fromLatin1(rows[k].first), this), k + 1, 0);
        grid->addWidget(rows[k].second, k + 1, 1);
        grid->addWidget(buttons[k], k + 1, 2);
        // With autoDefault off, none of these buttons becomes the default when it gets focus, so
        // Enter in a field does not press whichever button was last focused.
        buttons[k]->setAutoDefault(false);
    }
    connect(ok, &QPushButton::clicked, this, [this] { onOK(); });
    connect(prev, &QPushButton::clicked, this, [this] { OnPrev(); });
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
}

// Maps the field named by a limit check to its edit; None yields null, so onOK moves focus only
// when a field is named.
QLineEdit* CElHistLimitsDlg::edit(HistField f) const {
    switch (f) {
        case HistField::Min:
            return min_;
        case HistField::Max:
            return max_;
        case HistField::Step:
            return step_;
        case HistField::None:
            break;
    }
    return nullptr;
}

// Binds the name and the three limit texts to their edits; the direction is chosen by the
// DataExchange passed in.
void CElHistLimitsDlg::doDataExchange(fw::DataExchange& dx) {
    fw::ddx_text(dx, name_, name);
    fw::ddx_text(dx, min_, texts.min);
    fw::ddx_text(dx, max_, texts.max);
    fw::ddx_text(dx, step_, texts.step);
}

void CElHistLimitsDlg::onOK() {
    // Pulls the edit contents into texts first; if that fails the dialog stays open.
    if (!updateData(true)) return;
    const LimitCheck c = checkHistLimits(texts);
    // On a failed check the message is shown, focus goes to the offending field and the dialog
    // stays open.
    if (!c.message.empty()) {
        fw::message(c.message);
        if (QLineEdit* e = edit(c.focus)) fw::focus_field(e);
        return;
    }
    endDialog(fw::kIdOk);
}

// Closes with the Prev command id, which prepareHistogram treats as "choose the element again".
void CElHistLimitsDlg::OnPrev() { endDialog(cmd::kHistPrev); }

// ---- Dialog 113 --------------------------------------------------------------------------

CElDistAxesDlg::CElDistAxesDlg(int derivedCode, QWidget* parent)
    : fw::Dialog(parent, help::kDistAxes), derivedCode_(derivedCode) {
    // X, Y and Z combos sit in column 1 of rows 0 to 2; only the Z combo starts with "None", so a
    // distribution may be two-dimensional.
    setWindowTitle(QStringLiteral("Distribution: select elements."));
    auto* grid = new QGridLayout(this);
    const char* labels[] = {"Axes X:", "Axes Y:", "Axes Z:"};
    for (int k = 0; k < 3; ++k) {
        lists_[static_cast<std::size_t>(k)] = new QComboBox(this);
        fillElements(lists_[static_cast<std::size_t>(k)], k == 2);
        grid->addWidget(new QLabel(QString::fromLatin1(labels[k]), this), k, 0);
        grid->addWidget(lists_[static_cast<std::size_t>(k)], k, 1);
    }
    auto* next = new QPushButton(QStringLiteral("Next"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    next->setDefault(true);
    // Next and Cancel sit beside the Y and Z rows.
    grid->addWidget(next, 1, 2);
    grid->addWidget(cancel, 2, 2);
    connect(next, &QPushButton::clicked, this, [this] { onOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
}

bool CElDistAxesDlg::onInitDialog() {
    fw::Dialog::onInitDialog();
    // Checking the X combo against nine entries keeps "function" from being appended twice; it is
    // added to all three combos together so their indexes stay aligned.
    if (derivedCode_ >= 1 && derivedCode_ <= 13 && lists_[0]->count() == 9)
        for (QComboBox* box : lists_) box->addItem(QStringLiteral("function"));
    for (QComboBox* box : lists_) box->setCurrentIndex(0);
    return true;
}

void CElDistAxesDlg::onOK() {
    // X and Y are clamped to 0 when nothing is selected; Z drops one to undo the leading "None",
    // so "None" gives -1 and "H" gives 0.
    selection = {std::max(0, lists_[0]->currentIndex()), std::max(0, lists_[1]->currentIndex()),
                 std::max(0, lists_[2]->currentIndex()) - 1};
    fw::Dialog::onOK();
}

// ---- Dialog 116 --------------------------------------------------------------------------

CElDistLimitsDlg::CElDistLimitsDlg(bool hasZ, const DistLimits& l, const std::array<std::string, 3>& names,
                                   QWidget* parent)
    : fw::Dialog(parent, help::kDistLimits), limits(l), hasZ_(hasZ), names_(names) {
    // Without a Z axis the Z limits are zeroed at once, so whatever the caller passed for Z is
    // never shown or returned.
    if (!hasZ_) limits.zMin = limits.zMax = 0;
    setWindowTitle(QStringLiteral("Distribution: set Min/Max"));
    auto* grid = new QGridLayout(this);
    const char* axes[] = {"X:", "Y:", "Z:"};
    for (int k = 0; k < 3; ++k) {
        // edits_ holds min then max for each axis: X at 0 and 1, Y at 2 and 3, Z at 4 and 5.
        const auto kk = static_cast<std::size_t>(k);
        nameEdits_[kk] = name_edit(this);
        edits_[kk * 2] = new QLineEdit(this);
        edits_[kk * 2 + 1] = new QLineEdit(this);
        grid->addWidget(new QLabel(QString::fromLatin1(axes[k]), this), k * 2, 0);
        grid->addWidget(nameEdits_[kk], k * 2, 1, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Min:"), this), k * 2 + 1, 0);
        grid->addWidget(edits_[kk * 2], k * 2 + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Max:"), this), k * 2 + 1, 2);
        grid->addWidget(edits_[kk * 2 + 1], k * 2 + 1, 3);
    }
    projectionBox_ = new QCheckBox(QStringLiteral("Projection"), this);
    grid->addWidget(projectionBox_, 0, 4);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* prev = new QPushButton(QStringLiteral("Prev"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(ok, 1, 4);
    grid->addWidget(prev, 3, 4);
    grid->addWidget(cancel, 5, 4);
    // Same as the histogram limits dialog: no button turns into the default when it gets focus.
    for (QPushButton* b : {ok, prev, cancel}) b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { onOK(); });
    connect(prev, &QPushButton::clicked, this, [this] { OnPrev(); });
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
}

bool CElDistLimitsDlg::onInitDialog() {
    fw::Dialog::onInitDialog();
    // Flattened in the same min/max order as edits_, so values[k * 2 + j] matches edits_[k * 2 +
    // j].
    const double values[6] = {limits.xMin, limits.xMax, limits.yMin, limits.yMax, limits.zMin, limits.zMax};
    for (int k = 0; k < 3; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        // Axis names are stored as CP1252 bytes and converted for display.
        nameEdits_[kk]->setText(fw::fromCp1252(names_[kk]));
        for (int j = 0; j < 2; ++j) {
            QLineEdit* e = edits_[kk * 2 + static_cast<std::size_t>(j)];
            const double v = values[k * 2 + j];
            // Limit texts are formatted per axis name; Z edits show "0" and are disabled when
            // there is no Z axis.
            e->setText(k < 2 || hasZ_ ? QString::fromStdString(limit_text(names_[kk], v, j == 1))
                                      : QStringLiteral("0"));
            e->setEnabled(k < 2 || hasZ_);
        }
    }
    // Projection starts off every time and can only be turned on for a three-axis plot.
    projectionBox_->setChecked(false);
    projectionBox_->setEnabled(hasZ_);
    projection = 0;
    return true;
}

void CElDistLimitsDlg::onOK() {
    double values[6] = {};
    // Every enabled edit must parse as a number; the first one that fails gets focus and the
    // dialog stays open.
    for (int k = 0; k < 6; ++k) {
        // Without a Z axis the Z slots 4 and 5 are skipped and stay 0.
        if (k >= 4 && !hasZ_) continue;
        QLineEdit* e = edits_[static_cast<std::size_t>(k)];
        const auto v = number_field(fw::toCp1252(e->text()));
        if (!v) {
            fw::message("Please enter a number.");
            fw::focus_field(e);
            return;
        }
        values[k] = *v;
    }
    const DistLimits taken{values[0], values[1], values[2], values[3], values[4], values[5]};
    const DistCheck c = checkDistLimits(taken, hasZ_);
    if (!c.message.empty()) {
        fw::message(c.message);
        // A failed check names the min field of an axis: XMin focuses edit 0, YMin edit 2,
        // anything else the Z min at 4.
        const int at = c.focus == DistField::XMin ? 0 : c.focus == DistField::YMin ? 2 : 4;
        fw::focus_field(edits_[static_cast<std::size_t>(at)]);
        return;
    }
    // limits and projection change only once every check has passed, so a rejected OK leaves them
    // as they were.
    limits = taken;
    projection = projectionBox_->isChecked() ? 1 : 0;
    endDialog(fw::kIdOk);
}

// Closes with the Prev command id, which prepareDistribution treats as "choose the axes again".
void CElDistLimitsDlg::OnPrev() { endDialog(cmd::kDistPrev); }

// ---- The plot windows ----------------------------------------------------------------------

ElPlotView::ElPlotView(AppContext& ctx, const std::array<fw::Colorref, 5>& defaults,
                       const std::array<fw::Colorref, 5>& printColors, std::string settingsFile, int optionsCommand,
                       const char* defaultName, unsigned helpContext, fw::Size minimumCanvas)
    : colors(defaults),
      ctx_(ctx),
      canvas_(minimumCanvas),
      printColors_(printColors),
      settingsPath_(ctx.WorkDir + settingsFile),
      defaultName_(defaultName),
      minimumCanvas_(minimumCanvas) {
    // Stored colours and font from the settings file under the work directory replace the
    // defaults, if the file can be read.
    fw::SettingsFile f;
    f.colors(colors).font(font);
    f.read(settingsPath_);
    onCommandId(optionsCommand, [this] { OnOptions(); });
    onCommandId(cmd::kPlotSaveAs, [this] { OnSaveAs(); });
    onCommandId(fw::ids::kFilePrint, [this] { fw::printWithDialog(*this); });
    onCommandId(fw::ids::kFilePrintPreview, [this] { fw::printPreview(*this, view_); });
    onCommandId(fw::ids::kHelp,
                [this, helpContext] { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_), helpContext); });
}

// Settings are saved when the view is destroyed, so option changes persist without an explicit
// save.
ElPlotView::~ElPlotView() { writeSettings(); }

bool ElPlotView::writeSettings() const {
    // Works on copies so this const method leaves the members untouched while the settings file
    // binds them.
    std::array<fw::Colorref, 5> c = colors;
    fw::LogFont f = font;
    fw::SettingsFile file;
    file.colors(c).font(f);
    return file.write(settingsPath_);
}

QWidget* ElPlotView::createWidget(QWidget* parent) {
    view_ = new fw::DrawingView(*this, parent);
    // Scrolling is set up for the minimum canvas, so a window smaller than that can scroll.
    view_->setScrollSizes(minimumCanvas_);
    return view_;
}

void ElPlotView::paint(fw::Dc& dc) {
    // The canvas is recomputed from the current client size on each paint, so resizing the window
    // rescales the plot; the minimum canvas is used before the view exists.
    canvas_ = elements::windowCanvas(view_ != nullptr ? view_->clientSize() : minimumCanvas_, minimumCanvas_);
    draw(dc);
}

void ElPlotView::eraseBackground(fw::Dc& dc, const fw::Rect& area) {
    // Fills the area with the background colour, colors[0].
    dc.selectBrush(fw::Brush::solid(colors[0]));
    dc.patBlt(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void ElPlotView::OnOptions() {
    // Taken back only on OK; the window is repainted either way.
    colorsDialog();
    if (view_ != nullptr) view_->invalidate(true);
}

// Temporarily swaps colors[0] for a fixed value and sizes the canvas for the reference device;
// both are restored or recomputed afterwards, and the view is repainted.
fw::WriteStatus ElPlotView::saveMetafile(const std::string& path) {
    const fw::Colorref background = colors[0];
    colors[0] = 0xFFFFFF;
    // Without a view, or with a zero-sized one, the metafile falls back to 800 by 600 (with 96 dpi
    // when there is no view).
    fw::DeviceInfo ref = view_ != nullptr ? view_->deviceInfo() : fw::DeviceInfo{800, 600, 96.0, 96.0};
    if (ref.width <= 0 || ref.height <= 0) ref = {800, 600, ref.dpiX, ref.dpiY};
    canvas_ = elements::windowCanvas({ref.width, ref.height}, minimumCanvas_);
    fw::WriteStatus ok = fw::write_emf(path, ref, [this](fw::EmfDc& dc) {
        dc.setMapMode(fw::MapMode::Text);
        draw(dc);
    });
    colors[0] = background;
    if (view_ != nullptr) view_->invalidate(true);
    return ok;
}

void ElPlotView::OnSaveAs() {
    // Default file name is the per-view name passed at construction; the status of saveMetafile is
    // returned to the save helper.
    fw::save_as_emf(defaultName_, [this](const std::string& path) { return saveMetafile(path); });
}

void ElPlotView::onBeginPrinting(fw::PrintInfo& info) {
    printing_ = true;
    // Plots always print as a single page.
    info.maxPage = 1;
}

void ElPlotView::printPage(fw::Dc& dc, int width, int height) {
    // Screen colours are saved, print colours drawn with, and the screen colours put back; the
    // canvas is sized for the page.
    const std::array<fw::Colorref, 5> screen = colors;
    colors = printColors_;
    canvas_ = elements::preparePlotPage(dc, width, height);
    draw(dc);
    colors = screen;
}

void ElPlotView::onPrint(QPainter& painter, const fw::PrintInfo& info) {
    fw::QtDc dc(painter);
    printPage(dc, info.pageRect.width(), info.pageRect.height());
}

void ElPlotView::onEndPrinting(const fw::PrintInfo&) {
    // Clears the printing flag and repaints so the screen version is drawn again.
    printing_ = false;
    if (view_ != nullptr) view_->invalidate(true);
}

// Histogram.

CElHistView::CElHistView(AppContext& ctx)
    : ElPlotView(ctx, kHistDefaultColors, kHistPrintColors, "ElHist.cfg", cmd::kHistOptions, "Hist",
                 help::kHistogramView, histogramMinimumCanvas()) {}

// Must run while the command's openPlot call is in progress, or no request is waiting; with none
// waiting the default request is laid out.
QWidget* CElHistView::createWidget(QWidget* parent) {
    // The request of the command that opens this window becomes its own.
    PlotRequests& requests = plotRequests(ctx_);
    if (requests.histogram) {
        plot_.request = std::move(*requests.histogram);
        requests.histogram.reset();
    }
    // Layout is computed once here from the request, not on each paint.
    plot_.layout = layoutHistogram(plot_.request);
    return ElPlotView::createWidget(parent);
}

// printing_ is passed so the histogram can draw differently while printing.
void CElHistView::draw(fw::Dc& dc) { drawHistogram(dc, plot_, colors, font, printing_, canvas_); }

// The dialog's colour list is padded with zeros up to its slot count; on OK the first five colours
// and the single font are copied back.
bool CElHistView::colorsDialog() {
    CElHistColorsDlg dlg(drawingView());
    dlg.model().resultColors.assign(colors.begin(), colors.end());
    dlg.model().resultColors.resize(static_cast<std::size_t>(dlg.model().shape().colorSlots), 0);
    dlg.model().resultFonts = {font};
    if (dlg.doModal() != fw::kIdOk) return false;
    for (std::size_t k = 0; k < colors.size(); ++k) colors[k] = dlg.model().resultColors[k];
    font = dlg.model().resultFonts[0];
    return true;
}

// Distribution.

CElDistView::CElDistView(AppContext& ctx)
    : ElPlotView(ctx, kDistDefaultColors, kDistPrintColors, "ElDist.cfg", cmd::kDistOptions, "Dist",
                 help::kDistributionView, distributionMinimumCanvas()) {}

// Takes the pending distribution request the same way the histogram view does; there is no
// separate layout step.
QWidget* CElDistView::createWidget(QWidget* parent) {
    PlotRequests& requests = plotRequests(ctx_);
    if (requests.distribution) {
        request_ = std::move(*requests.distribution);
        requests.distribution.reset();
    }
    return ElPlotView::createWidget(parent);
}

void CElDistView::draw(fw::Dc& dc) { drawDistribution(dc, request_, colors, font, canvas_); }

// Same exchange as the histogram colours dialog, using the distribution dialog.
bool CElDistView::colorsDialog() {
    CElDistColorsDlg dlg(drawingView());
    dlg.model().resultColors.assign(colors.begin(), colors.end());
    dlg.model().resultColors.resize(static_cast<std::size_t>(dlg.model().shape().colorSlots), 0);
    dlg.model().resultFonts = {font};
    if (dlg.doModal() != fw::kIdOk) return false;
    for (std::size_t k = 0; k < colors.size(); ++k) colors[k] = dlg.model().resultColors[k];
    font = dlg.model().resultFonts[0];
    return true;
}

// ---- Program hooks ----------------------------------------------------------------------

void addPlotResources(fw::ResourceTables& r) {
    using namespace fw::ids;
    // Built by a lambda so each menu gets its own copy of the same File menu.
    const auto file = [] {
        return fw::MenuItem{"&File",
                            0,
                            {{"Save &As", cmd::kPlotSaveAs, {}},
                             {"&Print...\tCtrl+P", kFilePrint, {}},
                             {"Print Pre&view", kFilePrintPreview, {}},
                             {"P&rint Setup...", kFilePrintSetup, {}}}};
    };
    // Both plot menus share the File items and differ only in their Options command, which each
    // view binds to OnOptions.
    r.menus[cmd::kHistogramMenu] = taskWindowMenu(r, file(), fw::MenuItem{"&Options", cmd::kHistOptions, {}});
    r.menus[cmd::kDistributionMenu] = taskWindowMenu(r, file(), fw::MenuItem{"&Options", cmd::kDistOptions, {}});
}

// Each factory returns a fresh view that takes any pending request when its widget is created.
std::unique_ptr<fw::View> makeHistogramView(AppContext& ctx) { return std::make_unique<CElHistView>(ctx); }
std::unique_ptr<fw::View> makeDistributionView(AppContext& ctx) { return std::make_unique<CElDistView>(ctx); }

}  // namespace zelvo
