// The track window and its dialogs (see trackview.h).
#include "zelvo/graphics/trackview.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <cctype>
#include <cmath>
#include <cstring>

#include "framework/application.h"
#include "framework/childframe.h"
#include "framework/dialog.h"
#include "framework/emfdc.h"
#include "framework/emfexport.h"
#include "framework/filedialogs.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/messages.h"
#include "zelvo/app/colorsfonts.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/app/tables.h"
#include "zelvo/graphics/plottoolbars.h"
#include "zelvomat/io/fields.h"

namespace zelvo {

using namespace fw::ids;

namespace {

constexpr int kSunBody = -10;  // the Sun's body number of MoonSun

// Makes a line edit with the given minimum width and puts it in one grid cell; the grid's widget
// becomes its parent, so the caller keeps only a pointer.
QLineEdit* field(QGridLayout* g, int row, int col, int width = 60) {
    auto* e = new QLineEdit;
    e->setMinimumWidth(width);
    g->addWidget(e, row, col);
    return e;
}

// Up to 15 significant digits with trailing zeros dropped, so a stored 12.5 shows as "12.5" rather
// than a long tail of digits.
QString number_text(double v) { return QString::number(v, 'g', 15); }

using zelvomat::io::trim;

// Case-blind equality: lengths must match first, then each byte is lowered through unsigned char,
// so bytes above 127 are safe to pass to tolower; "ceres" and "CERES" match, "Cere" and "Ceres" do
// not.
bool sameCaseBlind(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An optional sign and digits, nothing else.
bool numberText(std::string_view t) {
    // At most one sign is dropped, so "+-5" fails on the '-', and a lone "-" leaves nothing and
    // fails.
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

// A packed catalogue number: a letter and four digits, or "~" and four
// base-62 digits.
bool packedNumberText(std::string_view t) {
    // The text must be exactly five characters: "K1234" passes, "K12A4" fails because only the "~"
    // form allows letters, and "~0Az9" passes.
    if (t.size() != 5 || !(std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '~')) return false;
    for (char c : t.substr(1))
        if (!std::isalnum(static_cast<unsigned char>(c)) ||
            (t[0] != '~' && !std::isdigit(static_cast<unsigned char>(c))))
            return false;
    return true;
}

// Width of the blank-padded buffer the library reads and overwrites; a longer text is refused
// before the library is asked.
constexpr std::size_t kObjectField = 30;

// The body that text names as the library reads it, and the name the
// library gives it; number 0 when the library refuses the text. A name is
// taken only when it is the whole text: the library reads a planet by its
// first two letters, and the first 18 characters of a longer text.
track::TrackObject askLibrary(Library& lib, std::string_view text) {
    track::TrackObject r;
    if (text.empty() || text.size() > kObjectField) return r;
    // The buffer is filled with blanks and is not null-terminated, because the library is given
    // its length.
    char field[kObjectField];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, text.data(), text.size());
    int number = 0, err = 0;
    double jd = 0.0;
    // On return the buffer holds the library's name for the body and number holds its number; a
    // number of 0 or a non-zero err means the library refused the text.
    lib.Control(1, field, static_cast<int>(sizeof field), number, jd, err);
    if (number == 0 || err != 0) return r;
    const std::string_view name = trim(std::string_view(field, sizeof field));
    // A plain number, or a packed number that gave a positive body number, is taken as given; any
    // other text must equal the library's own name, ignoring case, so "Cer" is refused even if the
    // library matched it to something.
    const bool asNumber = numberText(text) || (number > 0 && packedNumberText(text));
    if (!asNumber && !sameCaseBlind(name, text)) return r;
    r.number = number;
    // The shown name is the number, two blanks, then the library's name: number 1 named "Ceres"
    // gives "1  Ceres".
    r.name = std::to_string(number) + "  " + std::string(name);
    return r;
}

}  // namespace

namespace track {

// First the whole trimmed text is tried; when that fails, a "number name" form such as "1  Ceres"
// is accepted only if the number and the name both resolve to the same body. This lets a name that
// askLibrary produced be read back. Blank text returns the default object without setting refused.
TrackObject resolveTrackObject(Library& lib, std::string_view text) {
    const std::string_view t = trim(text);
    if (t.empty()) return {};
    TrackObject whole = askLibrary(lib, t);
    if (whole.number != 0) return whole;
    // A number followed by the name of the same object.
    const std::size_t blank = t.find(' ');
    if (blank != std::string_view::npos && numberText(t.substr(0, blank))) {
        const TrackObject byNumber = askLibrary(lib, t.substr(0, blank));
        const TrackObject byName = askLibrary(lib, trim(t.substr(blank)));
        // The part after the blank must not itself be a number, so "5 5" is refused even though
        // both halves resolve to body 5.
        if (byNumber.number != 0 && byNumber.number == byName.number && !numberText(trim(t.substr(blank))))
            return byName;
    }
    TrackObject refused;
    refused.refused = true;
    return refused;
}

// i picks the ordinal from a three-entry table, so it must be 0, 1 or 2.
std::string wrongObjectMessage(int i) {
    static const char* const kWhich[3] = {"1st", "2nd", "3rd"};
    return std::string("Wrong name or number of the ") + kWhich[i] + " minor planet";
}

}  // namespace track

// When loading, the value is written into the edit. When saving, the trimmed text must parse as a
// finite double inside [lo, hi], both ends included, and value changes only on success. Once dx
// has failed, later calls do nothing, so only the first error is shown. Example: with lo 0 and hi
// 31, "31.5" is refused and "0" is taken.
void ddxDoubleRange(fw::DataExchange& dx, QLineEdit* edit, double& value, double lo, double hi) {
    if (dx.failed()) return;
    if (!dx.saving()) {
        edit->setText(number_text(value));
        return;
    }
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        fw::message("Please enter a number.", fw::Buttons::Ok, fw::Icon::Warning);
        dx.fail(edit);
        return;
    }
    if (v < lo || v > hi) {
        fw::message("Please enter a number between " + number_text(lo).toStdString() + " and " +
                        number_text(hi).toStdString() + ".",
                    fw::Buttons::Ok, fw::Icon::Warning);
        dx.fail(edit);
        return;
    }
    value = v;
}

// Same contract as ddxDoubleRange but for integers: "3.5" fails the parse rather than being
// rounded.
void ddxIntRange(fw::DataExchange& dx, QLineEdit* edit, int& value, int lo, int hi) {
    if (dx.failed()) return;
    if (!dx.saving()) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        fw::message("Please enter an integer.", fw::Buttons::Ok, fw::Icon::Warning);
        dx.fail(edit);
        return;
    }
    if (v < lo || v > hi) {
        fw::message("Please enter an integer between " + std::to_string(lo) + " and " + std::to_string(hi) + ".",
                    fw::Buttons::Ok, fw::Icon::Warning);
        dx.fail(edit);
        return;
    }
    value = v;
}

// ---- Dialog 155 ------------------------------------------------------------------

CTraceInputDlg::CTraceInputDlg(Library& lib, QWidget* parent) : fw::Dialog(parent, help::kTrackInput), lib_(lib) {
    setWindowTitle(QStringLiteral("Input Data (Track task)"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Objects:")), 0, 0);
    // The three object edits take rows 0 to 2 and span columns 1 to 6, above the two date rows.
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit;
        fw::set_fixed_width(e, 30);
        g->addWidget(e, i, 1, 1, 6);
        objects_[static_cast<std::size_t>(i)] = e;
    }
    const char* units[3] = {"Y", "M", "D"};
    g->addWidget(new QLabel(QStringLiteral("Initial date:")), 3, 0);
    g->addWidget(new QLabel(QStringLiteral("Final date:")), 4, 0);
    for (int k = 0; k < 6; ++k) {
        // k 0 to 2 are the initial Y, M and D fields on row 3, and k 3 to 5 are the final ones on
        // row 4. Labels go in columns 1, 3 and 5, with edits to their right: k = 4 gives row 4,
        // label "M" in column 3, and dates_[4] in column 4.
        const int row = 3 + k / 3, col = 1 + 2 * (k % 3);
        g->addWidget(new QLabel(QString::fromLatin1(units[k % 3])), row, col);
        dates_[static_cast<std::size_t>(k)] = field(g, row, col + 1);
    }
    g->addWidget(fw::ok_cancel_buttons(this), 5, 0, 1, 7);
}

void CTraceInputDlg::doDataExchange(fw::DataExchange& dx) {
    // Texts are edited in a copy so that numbers are only replaced after all three objects have
    // passed.
    std::array<std::string, 3> typed = objects;
    for (int i = 0; i < 3; ++i)
        fw::ddx_fixed(dx, objects_[static_cast<std::size_t>(i)], typed[static_cast<std::size_t>(i)]);
    if (dx.saving()) {
        // Each object must name a body; the one shown is taken as it is.
        std::array<std::int32_t, 3> taken = numbers;
        for (int i = 0; i < 3; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // A field that still shows the name already resolved, blanks aside, keeps its number
            // without asking the library again.
            if (numbers[k] != 0 && trim(typed[k]) == trim(objects[k])) continue;
            const track::TrackObject o = track::resolveTrackObject(lib_, typed[k]);
            // The first refused object stops the exchange with that field focused and its text
            // selected; numbers stay unchanged because taken is discarded.
            if (o.refused) {
                fw::titled_message("Error!", track::wrongObjectMessage(i), fw::Buttons::Ok, fw::Icon::Error);
                dx.fail(objects_[k]);
                objects_[k]->selectAll();
                return;
            }
            taken[k] = o.number;
        }
        numbers = taken;
    }
    objects = typed;
    // Fields are exchanged from the final day back to the initial year; since each call is skipped
    // after a failure, only the first wrong field in this order is reported.
    ddxDoubleRange(dx, dates_[5], day2, 0, 31);
    ddxIntRange(dx, dates_[4], month2, 1, 12);
    ddxIntRange(dx, dates_[3], year2, 1, 9999);
    ddxDoubleRange(dx, dates_[2], day1, 0, 31);
    ddxIntRange(dx, dates_[1], month1, 1, 12);
    ddxIntRange(dx, dates_[0], year1, 1, 9999);
    if (dx.failed()) return;
    if (dx.saving()) {
        // A day that the month does not have gives no date.
        for (const auto& [msg, edit] : {std::pair{track::checkDay(year1, month1, day1, "initial"), dates_[2]},
                                        std::pair{track::checkDay(year2, month2, day2, "final"), dates_[5]}}) {
            if (!msg.empty()) {
                fw::message(msg, fw::Buttons::Ok, fw::Icon::Warning);
                dx.fail(edit);
                return;
            }
        }
    }
    // Both dates are turned into Julian dates through their packed form, which happens on loading
    // too, so an inverted stored span fails the exchange.
    double jd1 = 0.0, jd2 = 0.0;
    lib_.DateT(1, track::packedDate(year1, month1, day1), jd1);
    lib_.DateT(1, track::packedDate(year2, month2, day2), jd2);
    if (jd2 < jd1) {
        fw::message("Final date should be greater then or equal to initial date", fw::Buttons::Ok, fw::Icon::Warning);
        dx.fail(dates_[3]);
        return;
    }
    // Dates the planetary ephemeris file does not cover: the library places
    // nothing there (its message names the file's span).
    if (!dx.saving()) return;
    // The Sun's position at each end is computed only to see whether the library reports an error;
    // the five numbers it returns are thrown away.
    for (const auto& [jd, edit] : {std::pair{jd1, dates_[0]}, std::pair{jd2, dates_[3]}}) {
        std::array<double, 5> sun{};
        lib_.MoonSun(kSunBody, jd, sun.data());
        if (const std::string e = lib_.lastError(); !e.empty()) {
            fw::message(e, fw::Buttons::Ok, fw::Icon::Warning);
            dx.fail(edit);
            return;
        }
    }
}

// ---- Dialog 157 --------------------------------------------------------------------

CTraceScaleDlg::CTraceScaleDlg(QWidget* parent) : fw::Dialog(parent, help::kTrackScale) {
    setWindowTitle(QStringLiteral("Scale Change"));
    auto* g = new QGridLayout(this);
    // A row: from <major> <unit> <minor> <subunit> to <major> <unit> <minor> <subunit>.
    auto row = [&](int r, const char* from, const char* unit, const char* subunit) {
        g->addWidget(new QLabel(QString::fromLatin1(from)), r, 0);
        for (int end = 0; end < 2; ++end) {
            // The "from" end starts at column 1 and the "to" end at column 6, with the "to" label
            // in column 5 between them.
            const int c = 5 * end;
            if (end == 1) g->addWidget(new QLabel(QStringLiteral("to")), r, 5);
            edits_[static_cast<std::size_t>(4 * r + 2 * end)] = field(g, r, c + 1, 40);
            g->addWidget(new QLabel(QString::fromLatin1(unit)), r, c + 2);
            edits_[static_cast<std::size_t>(4 * r + 2 * end + 1)] = field(g, r, c + 3, 40);
            g->addWidget(new QLabel(QString::fromLatin1(subunit)), r, c + 4);
        }
    };
    row(0, "in R.A.:  from", "h", "m");
    row(1, "in Decl.: from", "o", "'");
    g->addWidget(fw::ok_cancel_buttons(this), 2, 0, 1, 10);
}

void CTraceScaleDlg::doDataExchange(fw::DataExchange& dx) {
    // Minutes are range-checked at 0 to 59. Hours use the plain integer exchange, and degrees are
    // exchanged as text; the whole set is then judged by checkScaleValues.
    ddxIntRange(dx, edits_[1], values.raFromM, 0, 59);
    if (!dx.failed()) fw::ddx_int(dx, edits_[0], values.raFromH);
    if (!dx.failed()) fw::ddx_int(dx, edits_[2], values.raToH);
    ddxIntRange(dx, edits_[3], values.raToM, 0, 59);
    ddxIntRange(dx, edits_[5], values.declFromMin, 0, 59);
    ddxIntRange(dx, edits_[7], values.declToMin, 0, 59);
    if (dx.failed()) return;
    fw::ddx_text(dx, edits_[4], values.declFromDeg);
    fw::ddx_text(dx, edits_[6], values.declToDeg);
    const std::string msg = track::checkScaleValues(values);
    if (!msg.empty()) {
        fw::message(msg, fw::Buttons::Ok, fw::Icon::Warning);
        // A failure of the whole set puts focus on the first edit, the R.A. start hour, whichever
        // value was at fault.
        dx.fail(edits_[0]);
    }
}

// ---- Dialog 120 ---------------------------------------------------------------------

CTraceStepDlg::CTraceStepDlg(QWidget* parent) : fw::Dialog(parent, help::kTrackStep) {
    setWindowTitle(QStringLiteral("Step Change"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Step:")), 0, 0);
    edit_ = field(g, 0, 1, 120);
    g->addWidget(fw::ok_cancel_buttons(this), 1, 0, 1, 2);
}

// The step must lie between 0.01 and 10000, both ends included.
void CTraceStepDlg::doDataExchange(fw::DataExchange& dx) { ddxDoubleRange(dx, edit_, step, 0.01, 10000); }

// ---- The view -----------------------------------------------------------------------------

CTraceView::CTraceView(AppContext& ctx, Library& lib) : ctx_(ctx), lib_(lib), pic_(lib) {
    // Settings are read before anything else so that objects, dates, step, colours and font are in
    // place before the first drawing.
    loadSettings();
    // FrameOnly starts true, so the window shows an empty frame until input has been applied.
    pic_.FrameOnly = true;
    // The library loads its settings and opens the catalogue that the
    // object names and the positions need.
    const std::string why = lib_.inpo();
    // A library failure is reported, but the view is still built.
    if (!why.empty()) fw::message(why, fw::Buttons::Ok, fw::Icon::Error);

    onCommandId(cmd::kTracksInputData, [this] { OnTracksInputData(); });
    onCommandId(cmd::kTracksScale, [this] { OnTracksScale(); });
    onUpdateId(cmd::kTracksScale, [this](fw::CommandUI& ui) { ui.enable(scaleEnabled_); });
    onCommandId(cmd::kTracksStep, [this] { OnTracksStep(); });
    onUpdateId(cmd::kTracksStep, [this](fw::CommandUI& ui) { ui.enable(stepEnabled_); });
    onCommandId(cmd::kTracksOptions, [this] { OnTracksOptions(); });
    // The toolbar route to the scale dialog checks commandsEnabled_ itself, while the menu route
    // is greyed through scaleEnabled_.
    onCommandId(cmd::kTraceChangeScale, [this] {
        if (commandsEnabled_) OnTracksScale();
    });
    onCommandId(cmd::kTraceShowSun, [this] { OnShowSun(); });
    onCommandId(cmd::kTraceShowMoon, [this] { OnShowMoon(); });
    onCommandId(cmd::kTraceTimeBackward, [this] { OnTimeBackward(); });
    onCommandId(cmd::kTraceTimeForward, [this] { OnTimeForward(); });
    onCommandId(kFileSaveAs, [this] { OnFileSaveAs(); });
    onCommandId(kFilePrint, [this] { fw::printWithDialog(*this); });
    onCommandId(kFilePrintPreview, [this] { OnFilePrintPreview(); });
    onCommandId(kHelp, [this] { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_), help::kTrackView); });
}

// Teardown order: the timer is stopped first so no drawing step runs on a dying view, and a
// pending wait cursor is popped so the override stack stays balanced. Then settings are saved,
// buffers freed and the library closed.
CTraceView::~CTraceView() {
    if (view_ != nullptr) view_->killTimer(1);
    if (waitCursor_) QApplication::restoreOverrideCursor();
    saveSettings();  // a failure is shown with the file and the reason
    DestroyTrackBuffers();
    lib_.Closlae();
    if (MainFrame* mf = main_frame()) mf->ResetStatusPanes();
}

void CTraceView::loadSettings() {
    track::TraceSettings s;
    s.read(settingsPath);
    pic_.ObjectName = s.names;
    pic_.ObjectNumber = s.numbers;
    year1 = s.year1;
    month1 = s.month1;
    day1 = s.day1;
    year2 = s.year2;
    month2 = s.month2;
    day2 = s.day2;
    pic_.TimeStep = s.step;
    pic_.colors = s.colors;
    pic_.LabelFont = s.font;
}

bool CTraceView::saveSettings() {
    track::TraceSettings s;
    s.names = pic_.ObjectName;
    s.numbers = pic_.ObjectNumber;
    s.year1 = year1;
    s.month1 = month1;
    s.day1 = day1;
    s.year2 = year2;
    s.month2 = month2;
    s.day2 = day2;
    s.step = pic_.TimeStep;
    // While a print is under way the screen colours are the saved ones.
    s.colors = paletteSwapped_ ? savedColors_ : pic_.colors;
    s.font = pic_.LabelFont;
    return s.write(settingsPath);
}

QWidget* CTraceView::createWidget(QWidget* parent) {
    // view_ exists only from here on; other members check it for null because they can run before
    // the widget is made.
    view_ = new fw::DrawingView(*this, parent);
    return view_;
}

void CTraceView::onInitialUpdate() {
    const fw::Size s = view_->clientSize();
    clientW_ = s.cx;
    clientH_ = s.cy;
    // Both buffers take the client size at the first update, then the empty frame is drawn.
    CreateTrackBuffers();
    DrawEmptyFrame();
}

void CTraceView::onActivateView(bool) {
    MainFrame* mf = main_frame();
    if (mf == nullptr) return;
    mf->loadToolBar(cmd::kTraceToolbar);
    mf->toolBar()->show();
    // The view's toolbar is loaded on each activation and recorded as the current one.
    ctx_.CurrentToolbarId = cmd::kTraceToolbar;
}

void CTraceView::CreateTrackBuffers() {
    // A zero-size client, for example a minimized window, still gets 1x1 buffers, so the drawing
    // code always has a surface.
    const int w = std::max(1, clientW_), h = std::max(1, clientH_);
    pictureDc_ = std::make_unique<fw::MemoryDc>(w, h);
    workDc_ = std::make_unique<fw::MemoryDc>(w, h);
}

void CTraceView::DestroyTrackBuffers() {
    pictureDc_.reset();
    workDc_.reset();
}

void CTraceView::DrawEmptyFrame() {
    if (!pictureDc_) return;
    pic_.render(track::Pass::EmptyFrame, pictureDc_->dc(), clientW_, clientH_, true);
    // invalidate(false) asks for a repaint without erasing, which matches the empty
    // eraseBackground.
    if (view_ != nullptr) view_->invalidate(false);
}

const QImage* CTraceView::shownImage() const {
    // DrawState 1, set when drawing stops, and 7, which the timer treats as finished, show the
    // finished picture. Any other state, such as 3 during drawing, shows the work buffer as it
    // grows.
    const bool showPicture = pic_.DrawState == 1 || pic_.DrawState == 7;
    const fw::MemoryDc* m = showPicture ? pictureDc_.get() : workDc_.get();
    return m != nullptr ? &m->image() : nullptr;
}

// Nothing is erased, because paint covers the whole client area with a buffer.
void CTraceView::eraseBackground(fw::Dc&, const fw::Rect&) {}

void CTraceView::paint(fw::Dc& dc) {
    // lock_ keeps the buffers from being replaced or stepped while they are copied to the screen.
    std::lock_guard<std::mutex> hold(lock_);
    const QImage* img = shownImage();
    auto* q = dynamic_cast<fw::QtDc*>(&dc);
    // Only a Qt device context can take the image; anything else draws nothing.
    if (img == nullptr || q == nullptr) return;
    q->bitBlt(0, 0, clientW_, clientH_, *img, 0, 0);
}

void CTraceView::resized(int width, int height) {
    // Size changes are ignored while printing or previewing; OnFilePrintPreview catches up with
    // the size afterwards.
    if (pic_.Printing) return;
    clientW_ = width;
    clientH_ = height;
    if (!pictureDc_) return;
    {
        // The buffers are rebuilt under lock_, because paint and the drawing steps read them;
        // their content is then redrawn at the new size.
        std::lock_guard<std::mutex> hold(lock_);
        DestroyTrackBuffers();
        CreateTrackBuffers();
    }
    if (pic_.FrameOnly)
        DrawEmptyFrame();
    else
        StartTraceDrawing();
}

void CTraceView::setStatus(const std::string& text) {
    // The drawing's state belongs to this window: shown while it is the
    // active one, and not in the window the user went on to meanwhile.
    if (fw::ChildFrame* f = frame()) f->setMessageText(text);
}

void CTraceView::StepTraceDrawing() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!workDc_ || !pictureDc_) return;
    // Each call advances the drawing by one step. The callback copies the work buffer into the
    // picture buffer whenever the picture code asks for it.
    pic_.stepDrawing(workDc_->dc(), pictureDc_->dc(), clientW_, clientH_,
                     [this] { pictureDc_->dc().bitBlt(0, 0, clientW_, clientH_, workDc_->image(), 0, 0); });
}

void CTraceView::StartTraceDrawing() {
    // Stopping first resets the timer, the cursor and DrawState before the restart.
    StopTraceDrawing();
    pic_.DrawState = 3;
    running_ = true;
    // Qt stacks override cursors, so waitCursor_ ensures exactly one is pushed, matching the one
    // restore in StopTraceDrawing.
    if (!waitCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    }
    // The first step runs at once, then timer 1 with a zero interval keeps calling
    // StepTraceDrawing from the event loop until DrawState reaches 7.
    StepTraceDrawing();
    if (view_ != nullptr) {
        view_->invalidate(false);
        view_->setTimer(1, 0);
    }
}

void CTraceView::StopTraceDrawing() {
    // The cursor is restored even when no drawing is running, so a leftover override is still
    // cleared.
    if (waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
    if (!running_) return;
    pic_.DrawState = 1;
    running_ = false;
    if (view_ != nullptr) view_->killTimer(1);
    setStatus("Ready: trace drawing process done");
}

void CTraceView::timer(int id) {
    if (id != 1) return;
    StepTraceDrawing();
    if (view_ != nullptr) view_->invalidate(false);
    setStatus("Wait: trace drawing process...");
    // Reaching state 7 ends the run: the timer is killed, DrawState goes to 1 and the status shows
    // done.
    if (pic_.DrawState == 7) StopTraceDrawing();
}

// ---- Input ------------------------------------------------------------------------------------

void CTraceView::ResolveTrackObject(int i, const std::string& text) {
    const auto k = static_cast<std::size_t>(i);
    // An all-blank field empties the slot: no name and number 0.
    if (text.find_first_not_of(' ') == std::string::npos) {
        pic_.ObjectName[k].clear();
        pic_.ObjectNumber[k] = 0;
        return;
    }
    // The field reads padded to its width: the same name with other
    // trailing blanks is the object already resolved.
    const auto unpadded = [](std::string_view t) { return t.substr(0, t.find_last_not_of(' ') + 1); };
    if (pic_.ObjectNumber[k] != 0 && unpadded(text) == unpadded(pic_.ObjectName[k])) return;
    pic_.ObjectName[k].clear();
    const track::TrackObject o = track::resolveTrackObject(lib_, text);
    // The number is stored before the refusal check, so a refused text leaves an empty name and
    // the refused result's number.
    pic_.ObjectNumber[k] = o.number;
    if (o.refused) {
        fw::titled_message("Error!", track::wrongObjectMessage(i), fw::Buttons::Ok, fw::Icon::Error);
        return;
    }
    // Names are cut to 29 characters.
    pic_.ObjectName[k] = o.name.substr(0, 29);
}

bool CTraceView::ComputeTrackInterval() {
    const double p1 = track::packedDate(year1, month1, day1), p2 = track::packedDate(year2, month2, day2);
    // Start and end are cleared first, so a date the library cannot convert leaves 0. The shown
    // time goes back to the start.
    pic_.StartJd = 0.0;
    pic_.EndJd = 0.0;
    lib_.DateT(1, p1, pic_.StartJd);
    lib_.DateT(1, p2, pic_.EndJd);
    pic_.ShownJd = pic_.StartJd;
    const bool anyObject = pic_.ObjectNumber[0] != 0 || pic_.ObjectNumber[1] != 0 || pic_.ObjectNumber[2] != 0;
    double w[4] = {};
    if (anyObject) {
        // With at least one object the library computes the tracks over the packed dates and step;
        // its four output values are not used here.
        lib_.Track(pic_.ObjectNumber.data(), p1, p2, pic_.TimeStep, w[0], w[1], w[2], w[3]);
        if (const std::string e = lib_.lastError(); !e.empty()) {
            fw::message(e, fw::Buttons::Ok, fw::Icon::Warning);
            return false;
        }
    } else {
        // Without an object the library is not asked: the same steps.
        const double d = pic_.EndJd - pic_.StartJd;
        // The step follows the span in days: 365 days gives 30, 50 gives 10, and exactly 20 gives
        // 1, since the test is strictly greater.
        pic_.TimeStep = d > 200 ? 30.0 : d > 20 ? 10.0 : 1.0;
    }
    // The sky window is reset to the whole sky, with R.A. 0 to 2π and Decl. -π/2 to π/2, and the
    // work range to the full R.A. circle.
    pic_.SkyWindow = {0.0, track::kTwoPi, -track::kPi / 2, track::kPi / 2};
    pic_.workFrom = 0.0;
    pic_.workTo = track::kTwoPi;
    return true;
}

void CTraceView::ApplyTrackInput(bool keep, const std::array<std::string, 3>& texts) {
    pic_.FrameOnly = false;
    // With keep set, only FrameOnly is cleared; the objects, the interval and the drawing stay as
    // they are.
    if (keep) return;
    for (int i = 0; i < 3; ++i) ResolveTrackObject(i, texts[static_cast<std::size_t>(i)]);
    if (!ComputeTrackInterval()) {
        // No track: the empty frame, nothing to step or scale.
        pic_.FrameOnly = true;
        pic_.GridOn = commandsEnabled_ = stepEnabled_ = scaleEnabled_ = false;
        DrawEmptyFrame();
        return;
    }
    pic_.updateScales();
    const bool any = pic_.ObjectNumber[0] != 0 || pic_.ObjectNumber[1] != 0 || pic_.ObjectNumber[2] != 0;
    // Grid and commands are enabled only when at least one slot holds an object.
    pic_.GridOn = commandsEnabled_ = stepEnabled_ = scaleEnabled_ = any;
    StartTraceDrawing();
}

void CTraceView::OnTracksInputData() {
    CTraceInputDlg dlg(lib_, view_);
    dlg.objects = pic_.ObjectName;
    dlg.numbers = pic_.ObjectNumber;
    dlg.year1 = year1;
    dlg.month1 = month1;
    dlg.day1 = day1;
    dlg.year2 = year2;
    dlg.month2 = month2;
    dlg.day2 = day2;
    if (runDialog(dlg) != fw::kIdOk) return;
    // A span that gives no date is refused.
    double jd1 = 0.0, jd2 = 0.0;
    lib_.DateT(1, track::packedDate(dlg.year1, dlg.month1, dlg.day1), jd1);
    lib_.DateT(1, track::packedDate(dlg.year2, dlg.month2, dlg.day2), jd2);
    // The negated tests also refuse a NaN date; equal dates, a zero-length span, are allowed.
    if (!(jd1 > 0) || !(jd2 >= jd1)) {
        fw::message("The dates of the track give no interval of time; the input is not applied.", fw::Buttons::Ok,
                    fw::Icon::Warning);
        return;
    }
    const bool changed = dlg.year1 != year1 || dlg.month1 != month1 || dlg.day1 != day1 || dlg.year2 != year2 ||
                         dlg.month2 != month2 || dlg.day2 != day2 || pic_.ShownJd != pic_.StartJd;
    if (changed) pic_.sunStale = pic_.moonStale = true;
    year1 = dlg.year1;
    month1 = dlg.month1;
    day1 = dlg.day1;
    year2 = dlg.year2;
    month2 = dlg.month2;
    day2 = dlg.day2;
    // Objects are resolved again from the dialog texts; slots whose names did not change keep
    // their numbers.
    ApplyTrackInput(false, dlg.objects);
}

void CTraceView::OnTracksScale() {
    // The dialog starts from the current sky window, so an OK with nothing edited compares equal
    // and nothing is redrawn.
    shownScale_ = track::scaleValuesOf(pic_.SkyWindow);
    CTraceScaleDlg dlg(view_);
    dlg.values = shownScale_;
    if (runDialog(dlg) != fw::kIdOk) return;
    if (dlg.values == shownScale_) return;
    pic_.GridOn = true;
    shownScale_ = dlg.values;
    pic_.SkyWindow = track::skyWindowOf(dlg.values);
    pic_.updateScales();
    // The work range follows the new R.A. bounds before drawing restarts.
    pic_.workFrom = pic_.SkyWindow[0];
    pic_.workTo = pic_.SkyWindow[1];
    StartTraceDrawing();
}

void CTraceView::OnTracksStep() {
    CTraceStepDlg dlg(view_);
    {
        // The step is read and written under lock_, which paint and the drawing steps also hold.
        std::lock_guard<std::mutex> hold(lock_);
        dlg.step = pic_.TimeStep;
    }
    if (runDialog(dlg) != fw::kIdOk) return;
    // An exactly equal step is a no-op.
    if (dlg.step == pic_.TimeStep) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        pic_.TimeStep = dlg.step;
    }
    ApplyTrackInput(true, {});
}

void CTraceView::OnTracksOptions() {
    CTraceColorsDlg dlg(view_);
    dlg.model().resultColors.assign(pic_.colors.begin(), pic_.colors.end());
    dlg.model().resultFonts = {pic_.LabelFont};
    if (runDialog(dlg) != fw::kIdOk) return;
    // Colours are copied pairwise up to the shorter list; of the fonts only the first is used.
    for (std::size_t i = 0; i < pic_.colors.size() && i < dlg.model().resultColors.size(); ++i)
        pic_.colors[i] = dlg.model().resultColors[i];
    if (!dlg.model().resultFonts.empty()) pic_.LabelFont = dlg.model().resultFonts[0];
    if (!pictureDc_) return;
    if (pic_.FrameOnly)
        DrawEmptyFrame();
    else
        StartTraceDrawing();
}

void CTraceView::redrawLegend() {
    if (!pictureDc_ || !workDc_) return;
    // The picture restarts from the work buffer's image, and then the legend pass draws on top of
    // it.
    pictureDc_->dc().bitBlt(0, 0, clientW_, clientH_, workDc_->image(), 0, 0);
    pic_.render(track::Pass::Legend, pictureDc_->dc(), clientW_, clientH_, false);
    if (view_ != nullptr) view_->invalidate(false);
}

void CTraceView::OnShowSun() {
    if (!commandsEnabled_) return;
    pic_.ShowSun = !pic_.ShowSun;
    // Switching the Sun on marks it stale so its position is taken afresh at the shown time.
    if (pic_.ShowSun) pic_.sunStale = true;
    redrawLegend();
}

void CTraceView::OnShowMoon() {
    if (!commandsEnabled_) return;
    pic_.ShowMoon = !pic_.ShowMoon;
    if (pic_.ShowMoon) pic_.moonStale = true;
    redrawLegend();
}

void CTraceView::OnTimeForward() {
    if (!commandsEnabled_) return;
    // The step is clamped at the end: with EndJd 2460100, step 30 and ShownJd 2460080, 2460080 >
    // 2460070 holds, so ShownJd becomes 2460100 instead of 2460110.
    if (pic_.ShownJd > pic_.EndJd - pic_.TimeStep)
        pic_.ShownJd = pic_.EndJd;
    else
        pic_.ShownJd += pic_.TimeStep;
    pic_.sunStale = pic_.moonStale = true;
    redrawLegend();
}

void CTraceView::OnTimeBackward() {
    if (!commandsEnabled_) return;
    // Mirror of OnTimeForward: a step that would pass StartJd lands on StartJd.
    if (pic_.ShownJd < pic_.StartJd + pic_.TimeStep)
        pic_.ShownJd = pic_.StartJd;
    else
        pic_.ShownJd -= pic_.TimeStep;
    pic_.sunStale = pic_.moonStale = true;
    redrawLegend();
}

// ---- Printing and the metafile ----------------------------------------------------------------

void CTraceView::onBeginPrinting(fw::PrintInfo& info) {
    info.maxPage = 1;
    // The screen colours are saved only once, so a second begin, such as the metafile's inside a
    // preview, cannot overwrite them with the print palette.
    if (!paletteSwapped_) {
        savedColors_ = pic_.colors;
        paletteSwapped_ = true;
    }
    pic_.colors = track::printPalette();
    pic_.Printing = true;
}

void CTraceView::onPrint(QPainter& painter, const fw::PrintInfo& info) {
    // An empty page rectangle falls back to the client size.
    const int w = info.pageRect.width() > 0 ? info.pageRect.width() : clientW_;
    const int h = info.pageRect.height() > 0 ? info.pageRect.height() : clientH_;
    fw::QtDc dc(painter);
    setStatus("Wait: trace drawing process...");
    pic_.printPage(dc, w, h);
    setStatus("Ready: trace drawing process done");
}

void CTraceView::onEndPrinting(const fw::PrintInfo&) {
    if (paletteSwapped_) {
        pic_.colors = savedColors_;
        paletteSwapped_ = false;
    }
    pic_.Printing = false;
    // invalidate(true) repaints with erase now that the screen colours are back.
    if (view_ != nullptr) view_->invalidate(true);
}

void CTraceView::OnFilePrintPreview() {
    // Printing is set before the preview so that size changes during it are ignored by resized.
    pic_.Printing = true;
    fw::printPreview(*this, view_);
    // However the preview ended, the screen colours are back and the window
    // follows its size again.
    if (paletteSwapped_) {
        pic_.colors = savedColors_;
        paletteSwapped_ = false;
    }
    pic_.Printing = false;
    if (view_ != nullptr) {
        const fw::Size s = view_->clientSize();
        if (s.cx != clientW_ || s.cy != clientH_) resized(s.cx, s.cy);
    }
}

void CTraceView::OnFileSaveAs() {
    fw::save_as_emf("Trace", [this](const std::string& path) { return saveMetafile(path); });
}

fw::WriteStatus CTraceView::saveMetafile(const std::string& path) {
    // Without a widget, the reference device is the client size at 96 dpi in both directions.
    fw::DeviceInfo ref = view_ != nullptr ? view_->deviceInfo() : fw::DeviceInfo{clientW_, clientH_, 96.0, 96.0};
    return fw::write_emf(path, ref, [this](fw::EmfDc& emf) {
        fw::PrintInfo info;
        // The print palette is borrowed for the metafile. Printing is cleared only for the render,
        // with MetafileMode set instead, then set again so onEndPrinting restores the colours as
        // after a print.
        onBeginPrinting(info);
        pic_.Printing = false;
        pic_.MetafileMode = true;
        pic_.render(pic_.FrameOnly ? track::Pass::EmptyFrame : track::Pass::Whole, emf, clientW_, clientH_, true);
        pic_.MetafileMode = false;
        pic_.Printing = true;
        onEndPrinting(info);
    });
}

// ---- Resources -------------------------------------------------------------------------------

void addTraceResources(fw::ResourceTables& r) {
    // The Tracks commands are menu items here; their toolbar counterparts are wired in the view's
    // constructor.
    const fw::MenuItem file{"&File",
                            0,
                            {{"Save &As...", kFileSaveAs, {}},
                             {},
                             {"&Print...\tCtrl+P", kFilePrint, {}},
                             {"Print Pre&view", kFilePrintPreview, {}},
                             {"P&rint Setup...", kFilePrintSetup, {}}}};
    const fw::MenuItem tracks{"&Tracks",
                              0,
                              {{"&Input data", cmd::kTracksInputData, {}},
                               {"&Scale", cmd::kTracksScale, {}},
                               {"S&tep", cmd::kTracksStep, {}},
                               {},
                               {"&Options...", cmd::kTracksOptions, {}}}};
    r.menus[cmd::kTraceMenu] = taskWindowMenu(r, file, tracks);
}

// Factories that the framework uses to build the track document and its view.
std::unique_ptr<fw::Document> makeTraceDocument() { return std::make_unique<CTraceDoc>(); }

std::unique_ptr<fw::View> makeTraceView(AppContext& ctx, Library& lib) {
    return std::make_unique<CTraceView>(ctx, lib);
}

}  // namespace zelvo
