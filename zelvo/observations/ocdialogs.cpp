/*
 * Dialog models and Qt dialogs for the observation type, the source of the orbit parameters and
 * the O-C separation conditions. Each dialog forwards a click to its model, then redraws every
 * button and edit from model state in showModel, so the rules about what may be chosen together
 * live only in the models. The separation model keeps three texts, each with a remembered value
 * and an off text that shows while the field is disabled. A focus-in filter checks the field last
 * edited when the user enters another one. The syncing_ flag keeps focus moves made by showModel
 * from being taken as user entries.
 */
#include "zelvo/observations/ocdialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "framework/cp1252.h"
#include "framework/dialog.h"
#include "framework/messages.h"
#include "zelvo/app/dialogs.h"
#include "zelvo/app/helpcontexts.h"
#include "zelvo/app/tables.h"

namespace zelvo {

namespace {

// Guards every use of a 1..3 value as a table or button index.
bool in_range(int v) { return v >= 1 && v <= 3; }

// The standard decimal conversion: leading blanks, a sign, the number up to
// the first other character; 0 when there is none.
double decimalValue(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    double v = 0;
    // from_chars does not accept a leading '+', so the sign is removed first. Its result is
    // ignored: v stays 0 when no digits follow. Example: "  -12.5x" gives -12.5.
    std::from_chars(t.data(), t.data() + t.size(), v);
    return negative ? -v : v;
}

// Cuts t to n characters or pads it with blanks. Example: fitted("12345", 3) is "123", and
// fitted("7", 3) is "7  ".
std::string fitted(std::string_view t, std::size_t n) {
    std::string s(t.substr(0, std::min(t.size(), n)));
    s.resize(n, ' ');
    return s;
}

std::string ltrimmed(const std::string& t) {
    const std::size_t a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a);
}

QRadioButton* makeRadio(const char* text, int id) {
    auto* b = new QRadioButton(QString::fromUtf8(text));
    b->setObjectName(QStringLiteral("id%1").arg(id));
    // Auto-exclusion is off, so Qt never unchecks a sibling by itself; showModel decides every
    // checked state. This also lets onInitDialog leave whole groups unchecked.
    b->setAutoExclusive(false);
    return b;
}

}  // namespace

// ---- Observation type ----------------------------------------------------------------

void ObsTypeModel::start(int code) {
    // The three decimal digits of the code. Example: 213 gives positions 2, mainPlane 1 and
    // equinox 3.
    positions = code / 100;
    mainPlane = (code % 100) / 10;
    equinox = code % 10;
}

void ObsTypeModel::onShow() {
    // Reapplies the position rules to a loaded code, but only when positions is 1..3.
    if (in_range(positions)) choosePositions(positions);
}

void ObsTypeModel::choosePositions(int p) {
    positions = p;
    // Position 1 allows plane 1 and equinox 1–2; position 2 allows planes 1–2; position 3 allows
    // only equinox 3. Example: 223 with choosePositions(1) becomes plane 1 and equinox 1, giving
    // 111.
    switch (p) {
        case 1:
            if (mainPlane == 2 || mainPlane == 3) mainPlane = 1;
            if (equinox == 3) equinox = 1;
            break;
        case 2:
            if (mainPlane == 3) mainPlane = 1;
            break;
        case 3:
            if (equinox == 1 || equinox == 2) equinox = 3;
            break;
        default:
            break;
    }
}

void ObsTypeModel::chooseMainPlane(int c) {
    // Only the equinox is fitted to positions here. The plane itself is not checked; showModel
    // disables the planes that planeEnabled rejects.
    if (positions == 1 && equinox == 3) equinox = 1;
    if (positions == 3 && (equinox == 1 || equinox == 2)) equinox = 3;
    mainPlane = c;
}

void ObsTypeModel::chooseEquinox(int e) {
    if (positions == 1 && (mainPlane == 2 || mainPlane == 3)) mainPlane = 1;
    if (positions == 2 && mainPlane == 3) mainPlane = 1;
    equinox = e;
}

bool ObsTypeModel::planeEnabled(int c) const {
    // Positions 1 allows plane 1 only and positions 2 allows planes 1–2. Any other value,
    // including an unset one, enables all planes.
    switch (positions) {
        case 1:
            return c == 1;
        case 2:
            return c <= 2;
        default:
            return true;
    }
}

bool ObsTypeModel::equinoxEnabled(int e) const {
    // Positions 1 allows equinoxes 1–2 and positions 3 allows equinox 3 only; any other value
    // enables all three.
    switch (positions) {
        case 1:
            return e <= 2;
        case 3:
            return e == 3;
        default:
            return true;
    }
}

bool ObsTypeModel::ok() {
    // Only a negative part fails, so zero parts pass. Example: 2, 1, 3 rebuild typeCode 213.
    if (positions < 0 || mainPlane < 0 || equinox < 0) return false;
    typeCode = 100 * positions + 10 * mainPlane + equinox;
    return true;
}

std::string obsTypeHeader(int positions, int mainPlane, int equinox, const OcAccuracySettings& accuracy) {
    static const char* planes[3] = {"Equator and equinox  ", "Ecliptic and equinox ", "Horizon  and meridian "};
    static const char* equinoxes[3] = {" 2000.0  ", " 1950.0  ", " True  "};
    static const char* kinds[3] = {"Astrometric positions  ", "Geometric positions  ", "Apparent positions  "};
    // Parts outside 1..3 are left out. Example: (1, 1, 1) gives " Equator and equinox   2000.0
    // Astrometric positions  " followed by the accuracy text.
    std::string t = " ";
    if (in_range(mainPlane)) t += planes[mainPlane - 1];
    if (in_range(equinox)) t += equinoxes[equinox - 1];
    if (in_range(positions)) t += kinds[positions - 1];
    return t + accuracy_text(accuracy.model, accuracy, false);
}

CObsTypeDlg::CObsTypeDlg(ObsTypeModel& model, QWidget* parent) : fw::Dialog(parent, help::kObservationType), m_(model) {
    setWindowTitle(QStringLiteral("Observation type"));
    auto* layout = new QVBoxLayout(this);
    auto* pos = new QGroupBox(QStringLiteral("Positions"));
    auto* posLayout = new QVBoxLayout(pos);
    const char* posTexts[3] = {"Astrometric", "Geometric", "Apparent"};
    for (int i = 0; i < 3; ++i) {
        positions_[static_cast<std::size_t>(i)] = makeRadio(posTexts[i], 1002 + i);
        posLayout->addWidget(positions_[static_cast<std::size_t>(i)]);
        QObject::connect(positions_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            m_.choosePositions(i + 1);
            showModel();
        });
    }
    auto* plane = new QGroupBox(QStringLiteral("Main Plane         Equinox"));
    auto* grid = new QGridLayout(plane);
    const char* planeTexts[3] = {"Equator", "Ecliptic", "Horizon"};
    const char* eqTexts[3] = {"2000.0", "1950.0", "True"};
    for (int i = 0; i < 3; ++i) {
        planes_[static_cast<std::size_t>(i)] = makeRadio(planeTexts[i], 1043 + i);
        equinoxes_[static_cast<std::size_t>(i)] = makeRadio(eqTexts[i], 1046 + i);
        grid->addWidget(planes_[static_cast<std::size_t>(i)], i, 0);
        grid->addWidget(equinoxes_[static_cast<std::size_t>(i)], i, 1);
        QObject::connect(planes_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            m_.chooseMainPlane(i + 1);
            showModel();
        });
        QObject::connect(equinoxes_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            m_.chooseEquinox(i + 1);
            showModel();
        });
    }
    auto* row = new QHBoxLayout;
    row->addWidget(pos);
    row->addWidget(plane);
    layout->addLayout(row);
    layout->addWidget(fw::ok_cancel_buttons(this));
}

bool CObsTypeDlg::onInitDialog() {
    // Every button in all three groups starts unchecked; showEvent then sets them from the model.
    fw::Dialog::onInitDialog();
    for (auto* group : {&positions_, &planes_, &equinoxes_})
        for (QRadioButton* b : *group) b->setChecked(false);
    return true;
}

void CObsTypeDlg::showEvent(QShowEvent* event) {
    // The model's rules are applied again at each show, before the buttons are redrawn.
    fw::Dialog::showEvent(event);
    m_.onShow();
    showModel();
}

void CObsTypeDlg::showModel() {
    for (int i = 1; i <= 3; ++i) {
        // A button is checked only when the model value equals its number, so at most one is
        // checked per group.
        positionsButton(i)->setChecked(m_.positions == i);
        planeButton(i)->setChecked(m_.mainPlane == i);
        equinoxButton(i)->setChecked(m_.equinox == i);
        planeButton(i)->setEnabled(m_.planeEnabled(i));
        equinoxButton(i)->setEnabled(m_.equinoxEnabled(i));
    }
}

void CObsTypeDlg::onOK() {
    if (!m_.ok()) {
        // When a part is unset the user is asked. Any answer other than Yes keeps the dialog open;
        // Yes calls acceptUnknown and closes it.
        if (fw::message("Unknown file format.Ignore?", fw::Buttons::YesNo, fw::Icon::Question) != fw::Answer::Yes)
            return;
        m_.acceptUnknown();
    }
    endDialog(fw::kIdOk);
}

// ---- Orbit parameters ------------------------------------------------------------------

OcChoices::OcChoices() {
    // Both accuracy models start at 1 and every perturber starts switched on.
    accuracy.model = accuracy.runModel = 1;
    accuracy.perturbers.fill(1);
}

OrbitParamModel::Choice OrbitParamModel::init() {
    // Padding to 1418 keeps the 80-character reads at 1218 and 1318 in range, since 1318 + 80 =
    // 1398.
    if (record_.size() < 1418) record_.resize(1418, ' ');
    std::string key = record_.substr(0, 4);
    // The key is uppercased, so "eelm" is accepted and written back into the record as "EELM".
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key == "ZELV") {
        // A catalogue key only sets the choice; unlike chooseCatalogue it leaves choices_ and the
        // record as they were.
        choice_ = Catalogue;
    } else if (key == "EELM" || key == "FELM") {
        record_.replace(0, 4, key);
        chooseElements();
    } else if (key == "XXYZ" || key == "FXYZ") {
        record_.replace(0, 4, key);
        chooseCoordinates();
    } else {
        // An unknown key leaves the record unchanged.
        choice_ = None;
    }
    return choice_;
}

void OrbitParamModel::chooseCatalogue() {
    choices_.orbitIntroduced = false;
    record_.replace(0, 4, "ZELV");
    choice_ = Catalogue;
}

void OrbitParamModel::chooseElements() {
    choices_.orbitIntroduced = true;
    choices_.orbitAsElements = true;
    // The F form is kept only if the record already has it. Example: a record that starts with
    // "FXYZ" switched to elements becomes "EELM", not "FELM".
    record_.replace(0, 4, record_.compare(0, 4, "FELM") == 0 ? "FELM" : "EELM");
    // The file name is the 80 characters from offset 1218, trailing blanks included.
    choices_.orbitListFile = record_.substr(1218, 80);
    choice_ = Elements;
}

void OrbitParamModel::chooseCoordinates() {
    choices_.orbitIntroduced = true;
    choices_.orbitAsElements = false;
    record_.replace(0, 4, record_.compare(0, 4, "FXYZ") == 0 ? "FXYZ" : "XXYZ");
    choices_.orbitListFile = record_.substr(1318, 80);
    choice_ = Coordinates;
}

COrbitParamDlg::COrbitParamDlg(OrbitParamModel& model, std::function<void(bool)> openOrbitInput, QWidget* parent)
    : fw::Dialog(parent, help::kOrbitParameters),
      m_(model),
      openOrbitInput_(std::move(openOrbitInput)),
      elementsButton_(new QPushButton(QStringLiteral("..."))),
      coordinatesButton_(new QPushButton(QStringLiteral("..."))) {
    setWindowTitle(QString::fromStdString(fw::messageTitle()));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Orbit parameters"));
    auto* grid = new QGridLayout(group);
    // showModel checks radio i when choice() equals i, so the order of radios_ must follow the
    // order of the Choice values.
    radios_[0] = makeRadio("Orbit from data base of the package", 1235);
    radios_[1] = makeRadio("Introduced orbital elements", 1234);
    radios_[2] = makeRadio("Introduced coordinates and  velocities", 1233);
    elementsButton_->setObjectName(QStringLiteral("id1237"));
    coordinatesButton_->setObjectName(QStringLiteral("id1236"));
    grid->addWidget(radios_[0], 0, 0);
    grid->addWidget(radios_[1], 1, 0);
    grid->addWidget(elementsButton_, 1, 1);
    grid->addWidget(radios_[2], 2, 0);
    grid->addWidget(coordinatesButton_, 2, 1);
    layout->addWidget(group);
    layout->addWidget(fw::ok_cancel_buttons(this));
    QObject::connect(radios_[0], &QRadioButton::clicked, this, [this] {
        m_.chooseCatalogue();
        showModel();
    });
    QObject::connect(radios_[1], &QRadioButton::clicked, this, [this] {
        m_.chooseElements();
        showModel();
    });
    QObject::connect(radios_[2], &QRadioButton::clicked, this, [this] {
        m_.chooseCoordinates();
        showModel();
    });
    QObject::connect(elementsButton_, &QPushButton::clicked, this, [this] {
        if (openOrbitInput_) openOrbitInput_(true);
    });
    QObject::connect(coordinatesButton_, &QPushButton::clicked, this, [this] {
        if (openOrbitInput_) openOrbitInput_(false);
    });
}

bool COrbitParamDlg::onInitDialog() {
    fw::Dialog::onInitDialog();
    // init's return value is not needed, because showModel reads choice() itself.
    m_.init();
    showModel();
    return true;
}

void COrbitParamDlg::showModel() {
    for (int i = 0; i < 3; ++i) radios_[static_cast<std::size_t>(i)]->setChecked(m_.choice() == i);
    elementsButton_->setEnabled(m_.elementsButtonEnabled());
    coordinatesButton_->setEnabled(m_.coordinatesButtonEnabled());
}

// ---- Separation -------------------------------------------------------------------------

SeparationModel::SeparationModel(AppContext& ctx, Library& lib) : ctx_(ctx), lib_(lib) {}

// Example: " -1.0 " trims to "-1.0 ", the last non-blank is at index 3, and from_chars reads "1.0"
// exactly to that point, giving true. "-1" written with any other value gives false.
bool SeparationModel::isNoLowerLimit(std::string_view text) {
    // The configuration's own "no lower limit": -1, however it is written,
    // and nothing else ("-1abc" is no number).
    const std::string t = ltrimmed(std::string(text));
    const std::size_t end = t.find_last_not_of(' ');
    if (t.empty() || t.front() != '-' || end == std::string::npos) return false;
    double v = 0;
    const auto r = std::from_chars(t.data() + 1, t.data() + end + 1, v);
    return r.ec == std::errc() && r.ptr == t.data() + end + 1 && v == 1.0;
}

bool SeparationModel::isNoUpperLimit(std::string_view text) {
    // The configuration's "no upper limit", 1.0E+26: a number no field of
    // nine characters can be typed as, so the field shows it blank.
    const std::string t = ltrimmed(std::string(text));
    double v = 0;
    // Only the parsed prefix counts; text after the number is not checked.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && v >= kNoUpperLimit;
}

void SeparationModel::init() {
    // editedField -1 means no field is being edited. field and fieldEnabled use indexes 1..3
    // (code, maximum, minimum); index 0 is never shown.
    editedField = -1;
    editing = false;
    // Blank is "no upper limit" in the field and in the result's footer.
    if (isNoUpperLimit(maxText)) maxText = std::string(9, ' ');
    // The three texts are remembered, so they can return when a box is checked again after the
    // fields showed their off texts.
    savedCode_ = codeText;
    savedMax_ = maxText;
    savedMin_ = minText;
    fieldEnabled = {false, false, false, false};
    observatoryBoxChecked = selectObservatory != 0;
    limitsBoxChecked = separateByOC != 0;
    field[1] = offCodeText;
    field[2] = offMaxText;
    field[3] = offMinText;
    // A field is enabled only when conditions are on and its box is checked; any other field shows
    // its off text.
    if (conditionsOn != 0) {
        noSeparationsChecked = false;
        conditionsChecked = true;
        boxesEnabled = true;
        if (selectObservatory != 0) {
            fieldEnabled[1] = true;
            field[1] = savedCode_;
            observatory = observatoryOf(savedCode_);
        }
        if (separateByOC != 0) {
            fieldEnabled[2] = fieldEnabled[3] = true;
            field[2] = savedMax_;
            field[3] = savedMin_;
        }
    } else {
        noSeparationsChecked = true;
        conditionsChecked = false;
        boxesEnabled = false;
    }
}

int SeparationModel::observatoryOf(const std::string& text) {
    // The first three characters after leading blanks are passed to contreph kind 6. aux starts at
    // -1, and callers treat a negative result as an unknown observatory.
    std::string code = fitted(ltrimmed(text), 3);
    int err = 0, aux = -1;
    double value = 0;
    lib_.contreph(6, code.data(), 3, err, value, aux);
    return aux;
}

void SeparationModel::clickObservatory(bool checked) {
    observatoryBoxChecked = checked;
    if (checked) {
        // Checking the box brings back the remembered code, not the off text still in the field.
        codeText = savedCode_;
        observatory = observatoryOf(codeText);
        selectObservatory = 1;
        fieldEnabled[1] = true;
        field[1] = codeText;
    } else {
        // Unchecking keeps what was typed in savedCode_ for the next time the box is checked.
        savedCode_ = field[1];
        field[1] = offCodeText;
        fieldEnabled[1] = false;
        selectObservatory = 0;
    }
}

void SeparationModel::clickLimits(bool checked) {
    limitsBoxChecked = checked;
    if (checked) {
        // Same pattern as clickObservatory, for both limits together.
        maxText = savedMax_;
        minText = savedMin_;
        separateByOC = 1;
        fieldEnabled[2] = fieldEnabled[3] = true;
        field[2] = maxText;
        field[3] = minText;
    } else {
        savedMax_ = field[2];
        savedMin_ = field[3];
        field[2] = offMaxText;
        field[3] = offMinText;
        fieldEnabled[2] = fieldEnabled[3] = false;
        separateByOC = 0;
    }
}

void SeparationModel::clickNoSeparations() {
    // A field that is switched off shows its off text: its remembered text
    // stays what it was.
    if (fieldEnabled[1]) savedCode_ = field[1];
    if (fieldEnabled[2]) savedMax_ = field[2];
    if (fieldEnabled[3]) savedMin_ = field[3];
    boxesEnabled = false;
    observatoryBoxChecked = limitsBoxChecked = false;
    fieldEnabled = {false, false, false, false};
    field[1] = offCodeText;
    field[2] = offMaxText;
    field[3] = offMinText;
    conditionsChecked = false;
    noSeparationsChecked = true;
    conditionsOn = 0;
}

void SeparationModel::clickConditions() {
    // The remembered texts return, and each field is enabled again according to the
    // selectObservatory and separateByOC flags kept while conditions were off.
    codeText = savedCode_;
    maxText = savedMax_;
    minText = savedMin_;
    fieldEnabled = {false, false, false, false};
    noSeparationsChecked = false;
    conditionsChecked = true;
    boxesEnabled = true;
    observatoryBoxChecked = selectObservatory != 0;
    limitsBoxChecked = separateByOC != 0;
    field[1] = selectObservatory != 0 ? codeText : offCodeText;
    fieldEnabled[1] = selectObservatory != 0;
    field[2] = separateByOC != 0 ? maxText : offMaxText;
    field[3] = separateByOC != 0 ? minText : offMinText;
    fieldEnabled[2] = fieldEnabled[3] = separateByOC != 0;
    conditionsOn = 1;
}

void SeparationModel::takeFields() {
    // Disabled fields hold their off texts, and those are copied too.
    codeText = field[1];
    maxText = field[2];
    minText = field[3];
}

bool SeparationModel::checkEditedField() {
    focus = 0;  // the hidden box while the field is checked
    lastCheckPassed = false;
    editing = false;
    takeFields();
    // The check is of the field last edited, not of the one the focus may be moving to.
    const int f = editedField;
    auto refuse = [&](const std::string& line1, const std::string& line2) {
        if (showFieldError) showFieldError({f, line1, line2});
        focus = f;
        editing = true;  // the field keeps the focus and stays the one edited
        return false;
    };
    if (f == 1) {
        const int aux = observatoryOf(field[1]);
        // A failed check keeps focus on the field and returns before takeFields, so
        // lastCheckPassed stays false.
        if (aux < 0) return refuse(" Change the number of Observatory.", "");
        observatory = aux;
    } else if (f == 2 || f == 3) {
        // Only the first nine characters count; anything past them is dropped.
        std::string text = field[static_cast<std::size_t>(f)].substr(0, 9);
        if (IsBlankText(text)) {
            field[static_cast<std::size_t>(f)] = std::string(9, ' ');
        } else if (f == 3 && isNoLowerLimit(text)) {
            // Accepted as it stands: the limit is off.
            field[3] = fitted(ltrimmed(text), 9);
        } else {
            text = fitted(text, 9);
            int err = 0, aux = 0;
            double value = 0;
            // The field keeps the buffer as contreph left it, once err is zero.
            lib_.contreph(15, text.data(), 9, err, value, aux);
            if (err != 0)
                return refuse("Wrong field definition.", f == 2 ? " Change the field abs(O-C)(arcsec) <="
                                                                : " Change the field abs(O-C)(arcsec) >=");
            field[static_cast<std::size_t>(f)] = text;
        }
    }
    // Run again, so the accepted and rewritten texts reach codeText, maxText and minText.
    takeFields();
    lastCheckPassed = true;
    // After a pass, focus moves to the field the user was entering, which becomes the one being
    // edited. ok() sets enteredField to -1 so its check moves nothing.
    if (enteredField > 0) {
        focus = enteredField;
        editedField = enteredField;
        editing = true;
    }
    return true;
}

void SeparationModel::enterField(int i) {
    // enteredField is set before the check because checkEditedField reads it to decide where the
    // focus goes after a pass.
    enteredField = i;
    focus = i;
    // Moving from an edited field to another one checks the old field first. If the check fails,
    // focus and editing stay on the old field.
    if (editedField > 0 && editedField != i && editing) {
        checkEditedField();
        return;
    }
    editedField = i;
    editing = true;
}

void SeparationModel::enter() {
    // Only a field that is still being edited takes the focus back.
    if (editedField > 0 && editing) focus = editedField;
}

bool SeparationModel::ok() {
    // Preset to true, so OK passes when no edited field is pending.
    lastCheckPassed = true;
    enteredField = -1;
    // codeFieldText is the code field as it stood before any check rewrote it.
    codeFieldText = field[1];
    if (editedField > 0 && editing) checkEditedField();
    if (!lastCheckPassed) return false;
    // Blank or unparsable text reads as 0 and passes. Only the minimum may be negative, and then
    // only as the -1 no-limit value.
    if (decimalValue(field[2]) < 0) {
        fw::message("The maximum value (0-C) must be positive");
        return false;
    }
    if (decimalValue(field[3]) < 0 && !isNoLowerLimit(field[3])) {
        fw::message("The minimum value (0-C) must be positive");
        return false;
    }
    takeFields();
    return true;
}

CSeparationDlg::CSeparationDlg(SeparationModel& model, QWidget* parent)
    : fw::Dialog(parent, help::kSeparation),
      m_(model),
      noSep_(makeRadio("No separations", 1257)),
      conditions_(makeRadio("Separation conditions", 1008)),
      observatory_(new QCheckBox(QStringLiteral("Selection of observatory  "))),
      limits_(new QCheckBox(QStringLiteral("O-C separating out "))) {
    setWindowTitle(QStringLiteral("Separation Dialogue"));
    observatory_->setObjectName(QStringLiteral("id1219"));
    limits_->setObjectName(QStringLiteral("id1010"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(noSep_, 0, 0);
    grid->addWidget(conditions_, 0, 1);
    grid->addWidget(observatory_, 1, 0);
    labels_[0] = new QLabel(QStringLiteral(" with number:"));
    labels_[1] = new QLabel(QStringLiteral("abs(O-C)(arcsec)<="));
    labels_[2] = new QLabel(QStringLiteral("abs(O-C)(arcsec)>="));
    // Entry 0 is never used: edits_ is indexed 1..3 to match the model's fields.
    const int ids[4] = {0, 1256, 1255, 1006};
    for (int i = 1; i <= 3; ++i) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("id%1").arg(ids[i]));
        // The widths 3 and 9 match the widths the model cuts each field to.
        fw::set_fixed_width(e, i == 1 ? 3 : 9);
        // The filter sees focus-in on each edit, which drives enterField.
        e->installEventFilter(this);
        edits_[static_cast<std::size_t>(i)] = e;
    }
    grid->addWidget(labels_[0], 2, 0);
    grid->addWidget(edits_[1], 2, 1);
    grid->addWidget(limits_, 3, 0);
    grid->addWidget(labels_[1], 4, 0);
    grid->addWidget(edits_[2], 4, 1);
    grid->addWidget(labels_[2], 5, 0);
    grid->addWidget(edits_[3], 5, 1);
    // An unseen check box; showModel never focuses it, so focus 0 moves no edit.
    auto* hidden = new QCheckBox;
    hidden->setObjectName(QStringLiteral("id1097"));
    hidden->hide();
    grid->addWidget(hidden, 6, 0);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("id1108"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("id2"));
    // With neither button as default, Enter presses neither and goes to onOK instead.
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 7, 0, 1, 2);
    QObject::connect(ok, &QPushButton::clicked, this, [this] {
        // The dialog is redrawn before closing so a failed check shows its focus and texts. It
        // only closes when ok() passes.
        readEdits();
        const bool done = m_.ok();
        showModel();
        if (done) endDialog(fw::kIdOk);
    });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
    QObject::connect(noSep_, &QRadioButton::clicked, this, [this] {
        // Each click reads the enabled edits first, so typed text reaches the model before it
        // swaps in remembered or off texts.
        readEdits();
        m_.clickNoSeparations();
        showModel();
    });
    QObject::connect(conditions_, &QRadioButton::clicked, this, [this] {
        readEdits();
        m_.clickConditions();
        showModel();
    });
    QObject::connect(observatory_, &QCheckBox::clicked, this, [this](bool on) {
        readEdits();
        m_.clickObservatory(on);
        showModel();
    });
    QObject::connect(limits_, &QCheckBox::clicked, this, [this](bool on) {
        readEdits();
        m_.clickLimits(on);
        showModel();
    });
    // The model calls this hook only when it is set; here each refused field opens a modal error
    // dialog with the two lines.
    m_.showFieldError = [this](const SeparationModel::FieldError& e) {
        CFieldErrorDlg dlg(this);
        dlg.message = e.line1;
        dlg.hint1 = e.line2;
        dlg.doModal();
    };
}

bool CSeparationDlg::onInitDialog() {
    fw::Dialog::onInitDialog();
    m_.init();
    showModel();
    return true;
}

void CSeparationDlg::readEdits() {
    // Only enabled edits are read, so the off texts shown in disabled edits never overwrite the
    // model's fields.
    for (int i = 1; i <= 3; ++i)
        if (edits_[static_cast<std::size_t>(i)]->isEnabled())
            m_.type(i, fw::fixed_field_bytes(edits_[static_cast<std::size_t>(i)]));
}

void CSeparationDlg::showModel() {
    // Focus moves made while redrawing would raise FocusIn; eventFilter ignores them while this
    // flag is set.
    syncing_ = true;
    noSep_->setChecked(m_.noSeparationsChecked);
    conditions_->setChecked(m_.conditionsChecked);
    observatory_->setChecked(m_.observatoryBoxChecked);
    limits_->setChecked(m_.limitsBoxChecked);
    observatory_->setEnabled(m_.boxesEnabled);
    limits_->setEnabled(m_.boxesEnabled);
    for (QLabel* l : labels_) l->setEnabled(m_.boxesEnabled);
    for (int i = 1; i <= 3; ++i) {
        QLineEdit* e = edits_[static_cast<std::size_t>(i)];
        fw::set_fixed_field(e, m_.field[static_cast<std::size_t>(i)]);
        e->setEnabled(m_.fieldEnabled[static_cast<std::size_t>(i)]);
    }
    // Focus 0 or any value above 3 moves no edit. A disabled edit or one that already has focus is
    // left alone.
    if (m_.focus > 0 && m_.focus <= 3) {
        QLineEdit* e = edits_[static_cast<std::size_t>(m_.focus)];
        if (e->isEnabled() && !e->hasFocus()) fw::focus_field(e);
    }
    syncing_ = false;
}

bool CSeparationDlg::eventFilter(QObject* watched, QEvent* event) {
    // A user's focus-in on one of the three edits runs the field-change check. The event always
    // goes on to the base filter and is not consumed.
    if (event->type() == QEvent::FocusIn && !syncing_) {
        for (int i = 1; i <= 3; ++i)
            if (watched == edits_[static_cast<std::size_t>(i)]) {
                readEdits();
                m_.enterField(i);
                showModel();
                break;
            }
    }
    return fw::Dialog::eventFilter(watched, event);
}

void CSeparationDlg::onOK() {
    // Enter does not close the dialog: the caret goes back to the field
    // being edited.
    readEdits();
    // Reading first means the field kept in focus shows what was typed.
    m_.enter();
    showModel();
}

}  // namespace zelvo
