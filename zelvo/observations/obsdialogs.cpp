/*
 * Qt dialogs for the tolerance on O-C, the observatory choice and the parallax-constant
 * calculator, each paired with a model that holds the typed texts. A dialog copies model texts
 * into its edits on init, reads them back when OK or Run is pressed, and leaves validation to the
 * model. The models check each field by padding it to a fixed width and passing it to
 * Library::contreph through check_dialog_field; the parallax model then converts values with
 * Library::obscl. When a check fails, the model shows a message and records which field failed,
 * and the dialog puts the focus back there.
 */
#include "zelvo/observations/obsdialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "framework/messages.h"
#include "zelvo/app/helpcontexts.h"

namespace zelvo {

namespace {

// Gives exactly n characters: resize pads with blanks when s is shorter and cuts it when it is
// longer.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Strips only trailing blanks and tabs; other whitespace stays.
std::string trim_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

std::string trimLeft(const std::string& s) {
    // An all-blank or empty text gives an empty string, not the original.
    const std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

std::string trim(const std::string& s) { return trim_right(trimLeft(s)); }

// Whether the text is a number of value 0 and nothing else ("0", "0.000",
// "-0."); a text that is no number is not zero but goes to the check.
bool isZeroNumber(const std::string& s) {
    // Example: " -0. " trims to "-0.", strtod consumes all three characters and gives 0, so the
    // result is true; "0abc" stops after "0" and gives false.
    const std::string t = trim(s);
    if (t.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && v == 0.0;
}

// The message ends with a blank after the closing quote of the field name.
std::string fieldMessage(const char* field) {
    return std::string("Wrong field definition. Please enter number in field \"") + field + "\" ";
}

// Both directions use Latin-1, so characters that Latin-1 cannot hold do not survive the trip from
// an edit to the model.
QString q(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string b(const QString& s) { return s.toLatin1().toStdString(); }

// A maxLength of 0 leaves the width unset. The object name is set to the given id text.
QLineEdit* makeEdit(const char* id, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(id));
    if (maxLength > 0) fw::set_fixed_width(e, maxLength);
    return e;
}

}  // namespace

// Cuts or pads text to exactly width characters, then hands the buffer to contreph with kind as
// given. Each non-null out-pointer receives the buffer as it stands after the call, and the value
// and aux contreph wrote. Callers treat a zero return as accepted. Example: "12.5" with width 7 is
// passed as "12.5   ".
int check_dialog_field(Library& lib, int kind, const std::string& text, int width, std::string* normalized,
                       double* value, int* aux) {
    std::string field = padded(text.substr(0, static_cast<std::size_t>(width)), static_cast<std::size_t>(width));
    int err = 0, a = 0;
    double v = 0;
    lib.contreph(kind, field.data(), width, err, v, a);
    if (normalized != nullptr) *normalized = field;
    if (value != nullptr) *value = v;
    if (aux != nullptr) *aux = a;
    return err;
}

// ---- Tolerance ------------------------------------------------------------------------

bool ToleranceModel::ok() {
    // Reset first, so a passing check leaves no field marked as failed.
    failed_ = -1;
    const std::string* texts[2] = {&raText, &declText};
    const char* names[2] = {"R.A.", "Decl."};
    for (int i = 0; i < 2; ++i) {
        const std::string& t = *texts[i];
        // Only the exact text "0.0" skips the check. " 0" or "0" still go to contreph.
        if (t == "0.0") continue;
        if (check_dialog_field(lib_, 13, t, 7) != 0) {
            fw::message(fieldMessage(names[i]));
            // 0 stands for R.A. and 1 for Decl.; CToleranceDlg::onOK reads this to choose the edit
            // to focus.
            failed_ = i;
            return false;
        }
    }
    return true;
}

// Example: 0.25 prints as "0.2500000"; the whole part "0" loses its zeros and becomes empty, so
// the fraction is not cut, and trailing zeros leave ".25". 12.5 gives whole "12", keep 5, fraction
// "50000", result "12.5". The sign is always dropped.
std::string tolerancePaneText(double tolerance) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f", std::fabs(tolerance));
    const std::string all(buf);
    const std::size_t point = all.find('.');
    std::string whole = all.substr(0, point);
    std::string frac = point == std::string::npos ? std::string("0") : all.substr(point + 1);
    // find_first_not_of gives npos for "0", and min with the size then erases the whole text.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // Seven significant places in all, at least one after the point.
    const std::size_t keep = whole.size() >= 7 ? 1 : 7 - whole.size();
    // A value below 1 keeps all seven printed decimals before the zero trimming.
    if (!whole.empty()) frac = frac.substr(0, keep);
    while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
    return whole + "." + frac;
}

CToleranceDlg::CToleranceDlg(ToleranceModel& model, QWidget* parent)
    : fw::Dialog(parent, help::kTolerance), m_(model), ra_(makeEdit("id1221", 0)), decl_(makeEdit("id1223", 0)) {
    setWindowTitle(QStringLiteral("Tolerance"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Place a tolerance on O-C(in arcsec) ")), 0, 0, 1, 4);
    // The "xxxx.x" labels sit above each edit and show the expected format.
    grid->addWidget(new QLabel(QStringLiteral("xxxx.x")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("xxxx.x")), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("R.A.")), 2, 0);
    grid->addWidget(ra_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("\" Decl.")), 2, 2);
    grid->addWidget(decl_, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("\"")), 2, 4);
    grid->addWidget(fw::ok_cancel_buttons(this), 3, 0, 1, 5);
}

bool CToleranceDlg::onInitDialog() {
    ra_->setText(q(m_.raText));
    decl_->setText(q(m_.declText));
    return fw::Dialog::onInitDialog();
}

void CToleranceDlg::onOK() {
    // The edits are written into the model before ok(), so the check sees what was typed. On
    // failure the dialog stays open.
    m_.raText = b(ra_->text());
    m_.declText = b(decl_->text());
    if (!m_.ok()) {
        // Any failure other than field 0 focuses the Decl. edit.
        fw::focus_field(m_.failedField() == 0 ? ra_ : decl_);
        return;
    }
    endDialog(fw::kIdOk);
}

// ---- Observatory choice ---------------------------------------------------------------

bool ObsChoiceModel::ok() {
    // Choice 1 is the name path: the name is only trimmed and is always accepted.
    if (choice == 1) {
        nameText = trim(nameText);
        return true;
    }
    // Only the first three characters after leading blanks count, padded to three. Example: "  12"
    // becomes "12 ".
    const std::string code = padded(trimLeft(numberText).substr(0, 3), 3);
    // aux starts at -1, so a call that does not set it still counts as no observatory.
    int aux = -1;
    check_dialog_field(lib_, 6, code, 3, nullptr, nullptr, &aux);
    // A blank field names no observatory either.
    if (aux < 0 || trim(code).empty()) {
        fw::message("Wrong observatory number.");
        return false;
    }
    number = aux;
    // The stored text is the three-character code without trailing blanks, "12 " → "12"; onOK
    // writes it back into the edit.
    numberText = trim_right(code);
    return true;
}

CObsChoiceDlg::CObsChoiceDlg(ObsChoiceModel& model, QWidget* parent)
    : fw::Dialog(parent, help::kObservatoryChoice),
      m_(model),
      byNumber_(new QRadioButton(QStringLiteral("Observatory number: "))),
      byName_(new QRadioButton(QStringLiteral("Observatory name: "))),
      number_(makeEdit("id1012", 0)),
      name_(makeEdit("id1014", 0)) {
    setWindowTitle(QStringLiteral("Data retrieval from Observatory list"));
    byNumber_->setObjectName(QStringLiteral("id1011"));
    byName_->setObjectName(QStringLiteral("id1013"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(byNumber_, 0, 0);
    grid->addWidget(number_, 0, 1);
    grid->addWidget(byName_, 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(fw::ok_cancel_buttons(this), 2, 0, 1, 2);
    // Clicking a radio button updates the model choice at once and enables only the matching edit.
    QObject::connect(byNumber_, &QRadioButton::clicked, this, [this] {
        m_.choice = 0;
        showChoice();
    });
    QObject::connect(byName_, &QRadioButton::clicked, this, [this] {
        m_.choice = 1;
        showChoice();
    });
}

void CObsChoiceDlg::showChoice() {
    // Any choice other than 1 counts as the number path.
    byNumber_->setChecked(m_.choice != 1);
    byName_->setChecked(m_.choice == 1);
    number_->setEnabled(m_.choice != 1);
    name_->setEnabled(m_.choice == 1);
}

bool CObsChoiceDlg::onInitDialog() {
    // Each opening starts on the number path, whatever choice the model held before.
    m_.choice = 0;
    showChoice();
    number_->setText(q(m_.numberText));
    name_->setText(q(m_.nameText));
    number_->setFocus();
    return fw::Dialog::onInitDialog();
}

void CObsChoiceDlg::onOK() {
    // The choice is read again from the radio button, so OK never depends on a click having
    // reached the model.
    m_.choice = byName_->isChecked() ? 1 : 0;
    m_.numberText = b(number_->text());
    m_.nameText = b(name_->text());
    if (!m_.ok()) {
        // Only the number path can fail, so the number edit gets the focus.
        fw::focus_field(number_);
        return;
    }
    number_->setText(q(m_.numberText));
    name_->setText(q(m_.nameText));
    endDialog(fw::kIdOk);
}

// ---- Parallax constants ---------------------------------------------------------------

void ParallaxModel::startFrom(const std::string& record) {
    // Padding to 79 keeps both substr calls in range for short records. Zero-based columns 13–20
    // hold dxy (8 characters) and 21–29 hold dz (9 characters).
    const std::string r = padded(record, 79);
    dxyText = r.substr(13, 8);
    dzText = r.substr(21, 9);
}

bool ParallaxModel::runToLatitude() {
    focus.clear();
    // On failure both old results are cleared so no stale values stay shown. focus names the field
    // showModel should focus; an empty name focuses nothing.
    auto fail = [this](const std::string& text, const char* field) {
        fw::message(text);
        latitudeResult.clear();
        heightResult.clear();
        focus = field;
        return false;
    };
    // One parallax constant: blank counts as "0"; a zero is kept as typed.
    auto take = [&](std::string& t, int kind, int width, const char* name, const char* field, bool& zero) {
        t = trim_right(t);
        // Example: "0.000000000" in the 8-character dxy field is zero, so it is kept but cut to
        // "0.000000" without going to contreph.
        if (trimLeft(t).empty()) t = "0";
        zero = isZeroNumber(t);
        if (zero) {
            t = t.substr(0, static_cast<std::size_t>(width));
            return true;
        }
        std::string norm;
        // A non-zero value is replaced by the buffer contreph left behind.
        if (check_dialog_field(lib_, kind, t, width, &norm) != 0) return fail(fieldMessage(name), field);
        t = norm;
        return true;
    };
    bool dxyZero = false, dzZero = false;
    if (!take(dxyText, 8, 8, "dxy", "dxy", dxyZero)) return false;
    if (!take(dzText, 9, 9, "dz", "dz", dzZero)) return false;
    // Both constants zero is refused with an empty focus name, so no edit takes the focus.
    if (dxyZero && dzZero) return fail("Wrong field definition. Zero value of dxy and dz", "");
    std::string in1 = padded(dxyText, 8), in2 = padded(dzText, 9);
    std::string out1(9, ' '), out2(9, ' ');
    // Mode 1 with inputs of widths 8 and 9; the outputs start as nine blanks, and whatever obscl
    // leaves in them becomes the results.
    lib_.obscl(1, in1.data(), 8, in2.data(), 9, out1.data(), 9, out2.data(), 9);
    latitudeResult = out1;
    heightResult = out2;
    return true;
}

bool ParallaxModel::runToParallax() {
    // Unlike runToLatitude, this direction only accepts the three exact spellings below as zero,
    // keeps them untrimmed, and checks every other text at width 9.
    focus.clear();
    auto fail = [this](const std::string& text, const char* field) {
        fw::message(text);
        dxyResult.clear();
        dzResult.clear();
        focus = field;
        return false;
    };
    auto take = [&](std::string& t, int kind, const char* name, const char* field, bool showChecked) {
        if (trim(t).empty()) t = "0";
        const std::string bare = trim(t);
        if (bare == "0" || bare == "0." || bare == "0.0") return true;
        std::string norm;
        if (check_dialog_field(lib_, kind, t, 9, &norm) != 0) {
            // Only the latitude shows the text as contreph left it after a failed check; the
            // height keeps what was typed.
            if (showChecked) t = norm;
            return fail(fieldMessage(name), field);
        }
        t = norm;
        return true;
    };
    if (!take(latitudeText, 10, "Latitude", "latitude", true)) return false;
    if (!take(heightText, 11, "Height", "height", false)) return false;
    std::string in1 = padded(latitudeText, 9), in2 = padded(heightText, 9);
    std::string out1(9, ' '), out2(9, ' ');
    // Mode 2: both inputs and both outputs are nine characters wide.
    lib_.obscl(2, in1.data(), 9, in2.data(), 9, out1.data(), 9, out2.data(), 9);
    dxyResult = out1;
    dzResult = out2;
    return true;
}

CParallaxCalcDlg::CParallaxCalcDlg(ParallaxModel& model, QWidget* parent)
    : fw::Dialog(parent, help::kParallaxCalc),
      m_(model),
      dxy_(makeEdit("id1145", 8)),
      dz_(makeEdit("id1006", 9)),
      lat_(makeEdit("id1019", 9)),
      height_(makeEdit("id1020", 9)),
      latRes_(makeEdit("id1172", 0)),
      heightRes_(makeEdit("id1125", 0)),
      dxyRes_(makeEdit("id1183", 0)),
      dzRes_(makeEdit("id1177", 0)) {
    setWindowTitle(QStringLiteral("Calculation"));
    // The four result edits are output only; the model fills them through showModel.
    for (QLineEdit* e : {latRes_, heightRes_, dxyRes_, dzRes_}) e->setReadOnly(true);
    // One direction of the conversion: the prompt, two values in, Run, two
    // results out.
    auto group = [](const char* title, const char* prompt, const char* in1, QLineEdit* edit1, const char* in2,
                    QLineEdit* edit2, const char* runId, const char* out1, QLineEdit* res1, const char* out2,
                    QLineEdit* res2) {
        auto* box = new QGroupBox(QString::fromLatin1(title));
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel(QString::fromLatin1(prompt)), 0, 0, 1, 2);
        g->addWidget(new QLabel(QString::fromLatin1(in1)), 1, 0);
        g->addWidget(edit1, 1, 1);
        g->addWidget(new QLabel(QString::fromLatin1(in2)), 2, 0);
        g->addWidget(edit2, 2, 1);
        auto* run = new QPushButton(QStringLiteral("Run"));
        run->setObjectName(QString::fromLatin1(runId));
        g->addWidget(run, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("Results: ")), 4, 0, 1, 2);
        g->addWidget(new QLabel(QString::fromLatin1(out1)), 5, 0);
        g->addWidget(res1, 5, 1);
        g->addWidget(new QLabel(QString::fromLatin1(out2)), 6, 0);
        g->addWidget(res2, 6, 1);
        return std::pair{box, run};
    };
    auto [left, runLeftButton] =
        group("Geographic latitude", "Please insert dxy and dz   \nof some point(in parts of\nEarth equatorial radius)",
              "dxy: ", dxy_, "dz: ", dz_, "id1170", "Lat.: ", latRes_, "Height:", heightRes_);
    auto [right, runRightButton] =
        group("dxy,dz",
              "Please insert geographic latitude\nof some point (in degrees) and its\n"
              "height above the sea level(in meters)",
              "Geographic latitude: ", lat_, "Height: ", height_, "id1026", "dxy: ", dxyRes_, "dz: ", dzRes_);
    auto* exit = new QPushButton(QStringLiteral("Exit"));
    auto* top = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    groups->addWidget(left);
    groups->addWidget(right);
    top->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exit);
    top->addLayout(buttons);
    // None of the three buttons may become the default button, so Enter in an edit presses neither
    // Run nor Exit.
    for (QPushButton* p : {runLeftButton, runRightButton, exit}) p->setAutoDefault(false);
    QObject::connect(runLeftButton, &QPushButton::clicked, this, [this] { runLeft(); });
    QObject::connect(runRightButton, &QPushButton::clicked, this, [this] { runRight(); });
    // Exit closes the dialog as a cancel.
    QObject::connect(exit, &QPushButton::clicked, this, [this] { onCancel(); });
}

// Maps each numeric id, the same number used in the edit's object name, to its edit. Any other id
// gives nullptr.
QLineEdit* CParallaxCalcDlg::edit(int id) const {
    switch (id) {
        case 1145:
            return dxy_;
        case 1006:
            return dz_;
        case 1019:
            return lat_;
        case 1020:
            return height_;
        case 1172:
            return latRes_;
        case 1125:
            return heightRes_;
        case 1183:
            return dxyRes_;
        case 1177:
            return dzRes_;
        default:
            return nullptr;
    }
}

bool CParallaxCalcDlg::onInitDialog() {
    showModel();
    return fw::Dialog::onInitDialog();
}

void CParallaxCalcDlg::showModel() {
    // The four typed fields are fixed-width: shown trimmed, read padded.
    fw::set_fixed_field(dxy_, m_.dxyText);
    fw::set_fixed_field(dz_, m_.dzText);
    fw::set_fixed_field(lat_, m_.latitudeText);
    fw::set_fixed_field(height_, m_.heightText);
    latRes_->setText(q(m_.latitudeResult));
    heightRes_->setText(q(m_.heightResult));
    dxyRes_->setText(q(m_.dxyResult));
    dzRes_->setText(q(m_.dzResult));
    // "dxy", "dz", "latitude" and "height" each map to an edit; the empty name or any other name
    // moves no focus.
    QLineEdit* f = m_.focus == "dxy"        ? dxy_
                   : m_.focus == "dz"       ? dz_
                   : m_.focus == "latitude" ? lat_
                   : m_.focus == "height"   ? height_
                                            : nullptr;
    if (f != nullptr) fw::focus_field(f);
}

void CParallaxCalcDlg::readEdits() {
    // All four typed fields are read whichever Run was pressed, so switching between directions
    // keeps both pairs of texts.
    m_.dxyText = fw::fixed_field_bytes(dxy_);
    m_.dzText = fw::fixed_field_bytes(dz_);
    m_.latitudeText = fw::fixed_field_bytes(lat_);
    m_.heightText = fw::fixed_field_bytes(height_);
}

void CParallaxCalcDlg::runLeft() {
    readEdits();
    // The result is ignored: showModel shows new results, or cleared ones and the failing field's
    // focus.
    m_.runToLatitude();
    showModel();
}

void CParallaxCalcDlg::runRight() {
    readEdits();
    m_.runToParallax();
    showModel();
}

}  // namespace zelvo
