// The pages of the ephemeris set-up (ephsetup.h): object choice, coordinates,
// main plane and output format, centre and observer, interval, restrictions;
// their start values from the task record, their handlers and the checks of
// their typed fields through the library.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "framework/binfile.h"
#include "framework/messages.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephsetup.h"

namespace zelvo::eph {

namespace F = zelvomat::eph_field;

// Fourteen centre names, indexed by the centre index the record stores. Index 3 is the Earth and
// 13 the minor object, which kEarth and kMinorObject below name; initCentrePage accepts stored
// indices 0 to 13 only.
const std::array<const char*, 14> kCentreNames{"S.s. barycenter", "Mercury",     "Venus",   "Earth", "Mars", "Jupiter",
                                               "Saturn",          "Uranus",      "Neptune", "Pluto", "Sun",  "Moon",
                                               "E+M barycenter",  "Minor object"};

// Seven coverage texts, each three characters wide and right-aligned. The last one, all blanks, is
// the entry the arbitrary interval gets, and coverageIndex returns it for any text that matches
// none of the first six.
const std::array<const char*, 7> CoverageChoices{"120", "100", " 80", " 60", " 40", " 20", "   "};

namespace {

// Both constants index kCentreNames.
constexpr int kEarth = 3;
constexpr int kMinorObject = 13;
// The text of a blank bound. Switched-off rows, rows without a quantity and empty bounds all hold
// it, and every bound is stored at this width of ten.
const std::string kBlank10(10, ' ');

// Cuts s to width, or pads it with blanks up to width. For example, fit("abc", 5) gives "abc  "
// and fit("abcdef", 3) gives "abc"; a width of 0 gives an empty string.
std::string fit(std::string_view s, std::size_t width) {
    std::string r(s.substr(0, std::min(s.size(), width)));
    r.resize(width, ' ');
    return r;
}

// Whole-code equality that ignores case. Texts of different lengths never match, so a code with a
// trailing blank differs from the same code without it.
bool sameCode(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Index of code in codes (case-blind), -1 when none.
template <std::size_t N>
int codeIndex(std::string_view code, const std::array<const char*, N>& codes) {
    // Linear search, so the first matching entry wins.
    for (std::size_t i = 0; i < N; ++i)
        if (sameCode(code, codes[i])) return static_cast<int>(i);
    return -1;
}

// The number written at the start of a text, up to its first blank (0 when
// there is none), in the C convention.
double leadingValue(std::string_view t) {
    // The head runs up to the first blank, and strtod reads as much of it as it can. "12 x" and
    // "12abc" both give 12, and "abc" gives 0. A text that starts with a blank has an empty head
    // and gives 0.
    const std::string head(t.substr(0, t.find(' ')));
    return head.empty() ? 0.0 : std::strtod(head.c_str(), nullptr);
}

// The number of a text with leading blanks.
double text_value(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    // Without the stripping above, a field padded on the left would reach leadingValue with an
    // empty head and read as 0.
    return leadingValue(t);
}

// Error codes 0 to 10 pick their own ControlErrorText entry; any code outside that range falls
// back to entry 1.
std::string error_text(int err) {
    return std::string(ControlErrorText[static_cast<std::size_t>(err >= 0 && err <= 10 ? err : 1)]);
}

// Builds a FieldError with the message and an optional first hint; its other members stay empty or
// false.
FieldError error(std::string message, std::string hint1 = {}) {
    return FieldError{std::move(message), std::move(hint1), {}, false};
}

}  // namespace

// ---- Object(s) -------------------------------------------------------------------

bool ObjectPageState::fieldEnabled(int k) const {
    // Each catalogue radio enables its own fields, the same ones catalogueChoice restores: 0 gives
    // fields 0 and 1, 1 gives field 2, 2 gives fields 3 and 4, and 3 gives field 5. The
    // typed-orbit radios 4 and 5, and no choice, enable none.
    switch (radio) {
        case 0:
            return k == 0 || k == 1;
        case 1:
            return k == 2;
        case 2:
            return k == 3 || k == 4;
        case 3:
            return k == 5;
        default:
            return false;
    }
}

// While initialising is set, catalogueChoice and orbitChoice stop before they touch the interval,
// centre and accuracy pages, which have their own start values. orbitChoice still sets the
// context's orbit form and list file before it stops.
void EphSetup::initObjectPage() {
    object.initialising = true;
    check.clear();
    // The six texts come straight from the record. The saved copy lets a later radio switch give
    // back the record's value for each field that the new choice keeps.
    object.text = {std::string(record.get(F::firstNumber)),    std::string(record.get(F::lastNumber)),
                   std::string(record.get(F::objectName)),     std::string(record.get(F::firstOpposition)),
                   std::string(record.get(F::lastOpposition)), std::string(record.get(F::objectListFile))};
    object.saved = object.text;
    static const std::array<const char*, 8> kKeys{"NUMB", "NAME", "OPPO", "LIST", "EELM", "FELM", "XXYZ", "FXYZ"};
    // "EELM" and "FELM" both select elements, and "XXYZ" and "FXYZ" both select coordinates.
    // orbitChoice then keeps the key's F or typed form. An unknown key runs no handler, so the
    // radio stays as it was and all six texts keep their record values.
    switch (codeIndex(record.get(F::objectKey), kKeys)) {
        case 0:
            OnNumbers();
            break;
        case 1:
            OnObjectName();
            break;
        case 2:
            OnOppositions();
            break;
        case 3:
            OnObjectList();
            break;
        case 4:
        case 5:
            OnElements();
            break;
        case 6:
        case 7:
            OnCoordinatesVelocities();
            break;
        default:
            break;
    }
    // Cleared only after the handler has run, so the early return in the handler applies during
    // start-up.
    object.initialising = false;
}

// All six texts are blanked and then only the chosen catalogue's fields are restored from saved.
// Switching from Numbers to Name therefore drops the typed numbers. A pending check is cleared
// because its field may no longer be in use.
void EphSetup::catalogueChoice(int radio, std::initializer_list<int> fields) {
    check.clear();
    for (std::string& t : object.text) t.clear();
    for (int k : fields) object.text[static_cast<std::size_t>(k)] = object.saved[static_cast<std::size_t>(k)];
    object.radio = radio;
    if (object.initialising) return;
    // Outside start-up this undoes what orbitChoice switched off: the near-opposition interval and
    // the nodes are enabled again. The current centre is passed through onCentreSelected again so
    // that its rules apply to the new object.
    interval.nearOppositionEnabled = true;
    onCentreSelected(centre.centre);
    accuracy.nodesEnabled = true;
}

void EphSetup::OnNumbers() { catalogueChoice(0, {0, 1}); }
void EphSetup::OnObjectName() { catalogueChoice(1, {2}); }
void EphSetup::OnOppositions() { catalogueChoice(2, {3, 4}); }
void EphSetup::OnObjectList() { catalogueChoice(3, {5}); }

// Radio 4 is elements and 5 is coordinates. Only the list file text is restored, although
// fieldEnabled enables no field for these radios.
void EphSetup::orbitChoice(int radio) {
    check.clear();
    for (std::size_t k = 0; k < 5; ++k) object.text[k].clear();
    object.text[5] = object.saved[5];
    object.radio = radio;
    const bool elements = radio == 4;
    // Set during start-up too, so that the orbit input dialog opens in the chosen form with the
    // matching list file.
    ctx.OrbitAsElements = elements;
    ctx.OrbitListFile = std::string(record.get(elements ? F::elementListFile : F::coordinateListFile));
    if (object.initialising) return;
    // The F form survives only if the key already holds it for the same kind. For example, "FELM"
    // stays "FELM" when Elements is chosen, but becomes "XXYZ" when Coordinates is chosen. "NUMB"
    // becomes "EELM" when Elements is chosen.
    const bool fromFile = sameCode(record.get(F::objectKey), elements ? "FELM" : "FXYZ");
    record.set(F::objectKey, elements ? (fromFile ? "FELM" : "EELM") : (fromFile ? "FXYZ" : "XXYZ"));
    // Typed orbits have no oppositions and no osculating elements of the
    // yearly files.
    interval.nearOppositionEnabled = false;
    OnArbitrary();
    // When the accuracy model is 1, its elliptic-motion handler is run before the nodes are
    // disabled.
    if (accuracy.model == 1) accuracy.onEllipticMotion();
    accuracy.nodesEnabled = false;
}

void EphSetup::OnElements() { orbitChoice(4); }
void EphSetup::OnCoordinatesVelocities() { orbitChoice(5); }

// The path goes into saved first, because OnObjectList restores field 5 from saved. Otherwise the
// browsed path would be lost in favour of the record's file name.
void EphSetup::setBrowsedListFile(const std::string& path) {
    check.clear();
    object.saved[5] = path;
    OnObjectList();
    object.text[5] = path;
}

// Checks the object field named by check.editedField; an index outside 0 to 5 means nothing to
// check. On success the field text is replaced by its normalised form, and on failure the error is
// returned with the text left as typed. fromTree adds the From/To order check, which is made only
// when the page is left through the tree.
std::optional<FieldError> EphSetup::ValidateObjectField(bool fromTree) {
    const int k = check.editedField;
    if (k < 0 || k > 5) return std::nullopt;
    std::string& t = object.text[static_cast<std::size_t>(k)];
    const std::size_t width = ObjectPageState::kWidth[static_cast<std::size_t>(k)];
    const std::string typed = t.substr(0, std::min(t.size(), width));
    // The library writes its normalised text back into this 80-blank buffer; only its first 6 or
    // 10 characters are kept.
    std::string buf(80, ' ');
    int err = 0, aux = 0;
    double value = 0;
    if (k == 0 || k == 1) {
        // A blank number is refused here, so find_first_not_of on the next line always finds a
        // character.
        if (IsBlankText(typed)) return error(k == 0 ? "Change the field \"From\" ." : "Change the field \"To\" .");
        const std::string from = typed.substr(typed.find_first_not_of(' '));
        buf.replace(0, from.size(), from);
        // Leading blanks are stripped before the call, so the number is handed over left-justified
        // in the buffer.
        lib.contreph(1, buf.data(), 6, err, value, aux);
        if (err != 0)
            return error(error_text(err) +
                         (k == 0 ? ". Change the field \"Number(s) From\"." : ". Change the field \"Number(s) To\". "));
        if (fromTree) {
            // A worked case: editing From to 25 while To holds 20 gives self 25 and other 20.
            // Since other is less than self, the order error is returned and the From text is left
            // unchanged.
            const double self = leadingValue(buf.substr(0, 6));
            const double other = leadingValue(object.text[k == 0 ? 1 : 0]);
            if ((k == 0 ? other < self : self < other))
                return error("\"Number To\" is less than \"Number From\".", "Change the field \"From\" or \"To\".");
        }
        t = buf.substr(0, 6);
    } else if (k == 2) {
        if (IsBlankText(typed)) return error("Change the field \"Object name\" .");
        // A name is stripped of leading blanks and stored at exactly 18 characters, cut or padded.
        t = fit(typed.substr(typed.find_first_not_of(' ')), 18);
    } else if (k == 3 || k == 4) {
        // Unlike the numbers, opposition text goes to the library with its leading blanks kept, at
        // a width of 10.
        buf.replace(0, typed.size(), typed);
        lib.contreph(2, buf.data(), 10, err, value, aux);
        if (err != 0)
            return error(error_text(err),
                         k == 3 ? "Change the field \"Oppositions From\". " : "Change the field \"Oppositions To\". ");
        if (fromTree) {
            const double self = leadingValue(buf.substr(0, 10));
            const double other = leadingValue(object.text[k == 3 ? 4 : 3]);
            if ((k == 3 ? other < self : self < other))
                return error("\"Oppositions To\" is less than \"Oppositions From\".",
                             k == 3 ? "Change the field \"From\" or \"To\"." : "Change the fields \"From\" or \"To\".");
        }
        t = buf.substr(0, 10);
    } else {
        // The list file name gets no library check; it is only cut or padded to 80 characters.
        t = fit(typed, 80);
    }
    return std::nullopt;
}

// ---- Coordinates, Main plane, Output format ----------------------------------------

void EphSetup::initFramePages() {
    // Each record code is matched case-blind against these tables. A code that matches none gives
    // -1, which leaves that radio group with nothing selected.
    static const std::array<const char*, 3> kPositions{"AST", "GMT", "APP"};
    static const std::array<const char*, 2> kTypes{"SPH", "REC"};
    static const std::array<const char*, 3> kPlanes{"EQT", "ECL", "HRZ"};
    static const std::array<const char*, 3> kEquinoxes{"2000", "1950", "INST"};
    static const std::array<const char*, 3> kOutputs{"EMP", "POS", "PSV"};
    // Reset first, so every enable set starts from its default before the rules below narrow it.
    frame = {};
    // Kept apart from position because rectangular coordinates force position 1. OnSpherical later
    // gives back this stored kind.
    frame.savedPositionKind = codeIndex(record.get(F::positionKind), kPositions);
    frame.type = codeIndex(record.get(F::coordinateType), kTypes);
    // Rectangular coordinates allow only the geometric position.
    if (frame.type == 0) {
        frame.position = frame.savedPositionKind;
    } else if (frame.type == 1) {
        frame.positionEnabled = {false, true, false};
        frame.position = 1;
    }
    frame.plane = codeIndex(record.get(F::mainPlane), kPlanes);
    frame.equinox = codeIndex(record.get(F::equinox), kEquinoxes);
    // The choices the coordinates allow.
    if (frame.type == 1) {
        frame.planeEnabled = {true, true, false};
        frame.equinoxEnabled = {true, true, false};
    } else if (frame.type == 0 && frame.position == 0) {
        frame.planeEnabled = {true, false, false};
        frame.equinoxEnabled = {true, true, false};
    } else if (frame.type == 0 && frame.position == 1) {
        frame.planeEnabled = {true, true, false};
        frame.equinoxEnabled = {true, true, true};
    } else if (frame.type == 0 && frame.position == 2) {
        frame.planeEnabled = {true, true, true};
        frame.equinoxEnabled = {false, false, true};
    }
    frame.output = codeIndex(record.get(F::outputKind), kOutputs);
}

// Switching to rectangular forces the geometric position. An EMP output moves to POS. The
// instantaneous equinox and the horizon plane are not allowed here, so they fall back to index 0,
// that is 2000 and the equator. The geocentre is enabled again.
void EphSetup::OnRectangular() {
    frame.type = 1;
    frame.positionEnabled = {false, true, false};
    frame.position = 1;
    if (frame.output == 0) frame.output = 1;
    frame.outputEnabled[0] = false;
    frame.planeEnabled = {true, true, false};
    frame.equinoxEnabled = {true, true, false};
    if (frame.equinox == 2) frame.equinox = 0;
    centre.geoEnabled = true;
    if (frame.plane == 2) frame.plane = 0;
}

// The stored position kind comes back, and its handler sets the plane and equinox choices. Then
// the centre moves to the Earth geocentre if it was elsewhere; a centre that was already the Earth
// is switched to its topocentre.
void EphSetup::OnSpherical() {
    frame.type = 0;
    frame.positionEnabled = {true, true, true};
    frame.position = frame.savedPositionKind;
    switch (frame.position) {
        case 0:
            OnAstrometric();
            break;
        case 1:
            OnGeometric();
            break;
        case 2:
            OnApparent();
            break;
        default:
            break;
    }
    centre.geoEnabled = centre.topoEnabled = true;
    if (centre.centre != kEarth) {
        centre.numberShown = false;
        centre.centre = kEarth;
        centre.observer = 0;
        onGeocenter();
    } else {
        centre.observer = 1;
        onTopocenter();
    }
    interval.nearOppositionEnabled = true;
    // The horizon plane needs a place on the Earth, so the geocentre stays unavailable while the
    // horizon plane is chosen.
    if (frame.plane == 2) centre.geoEnabled = false;
}

// Astrometric positions allow only the equator. The plane is forced to it, and an instantaneous
// equinox falls back to 2000.
void EphSetup::OnAstrometric() {
    frame.position = 0;
    centre.geoEnabled = true;
    frame.planeEnabled = {true, false, false};
    frame.equinoxEnabled = {true, true, false};
    if (frame.equinox == 2) frame.equinox = 0;
    frame.plane = 0;
}

// Geometric positions allow every equinox but not the horizon plane, which falls back to the
// equator.
void EphSetup::OnGeometric() {
    frame.position = 1;
    centre.geoEnabled = true;
    frame.planeEnabled = {true, true, false};
    frame.equinoxEnabled = {true, true, true};
    if (frame.plane == 2) frame.plane = 0;
}

// Apparent positions have no PSV output, so a chosen PSV moves to POS. Every plane is allowed, but
// only the instantaneous equinox, which is forced.
void EphSetup::OnApparent() {
    frame.position = 2;
    frame.outputEnabled[1] = true;
    frame.outputEnabled[2] = false;
    if (frame.output == 2) frame.output = 1;
    frame.planeEnabled = {true, true, true};
    frame.equinoxEnabled = {false, false, true};
    frame.equinox = 2;
}

void EphSetup::OnEquator() {
    frame.plane = 0;
    // Leaving the horizon plane frees the geocentre again, but only for spherical coordinates.
    if (spherical()) centre.geoEnabled = true;
}

void EphSetup::OnEcliptic() {
    frame.plane = 1;
    if (spherical()) centre.geoEnabled = true;
}

// Apparent spherical positions on the horizon of the true equinox are seen
// from a place on the Earth.
void EphSetup::OnHorizon() {
    frame.plane = 2;
    // The plane is set first because earthTopocentreForced may depend on it. Only when that rule
    // holds does the centre become the Earth, seen from a topocentre in mode 0 with the geocentre
    // disabled.
    if (!earthTopocentreForced()) return;
    if (centre.centre != kEarth) {
        centre.centre = kEarth;
        centre.numberShown = false;
    }
    centre.geoEnabled = false;
    centre.topoEnabled = true;
    centre.observer = 1;
    centre.mode = 0;
    onTopocenter();
}

void EphSetup::OnTrueEquinox() {
    frame.equinox = 2;
    // Choosing the true equinox may complete the condition for forcing a topocentre, so the
    // horizon rules are applied again.
    if (earthTopocentreForced()) OnHorizon();
}

void EphSetup::onEquinox(int index) { frame.equinox = index; }

void EphSetup::onOutput(int index) { frame.output = index; }

// Worked out each time the page is shown, because the coordinates and position may have changed on
// other pages. For rectangular coordinates EMP is only disabled here; OnRectangular is what moves
// a chosen EMP to POS.
void EphSetup::onOutputPageShown() {
    frame.outputEnabled[0] = frame.type != 1;
    frame.outputEnabled[1] = true;
    if (frame.type == 0 && frame.position == 2) {
        frame.outputEnabled[2] = false;
        if (frame.output == 2) frame.output = 1;
    } else {
        frame.outputEnabled[2] = true;
    }
}

// ---- Center (observer) ---------------------------------------------------------------

bool CentrePageState::fieldEnabled(int k) const {
    // Fields are enabled only for a topocentre. Mode 0 enables the code field 0, mode 2 enables
    // fields 1, 2 and 6, and mode 3 enables fields 3, 4 and 5. Mode 1, the place search, enables
    // none, and neither does a missing mode.
    if (observer != 1) return false;
    switch (mode) {
        case 0:
            return k == 0;
        case 2:
            return k == 1 || k == 2 || k == 6;
        case 3:
            return k == 3 || k == 4 || k == 5;
        default:
            return false;
    }
}

void EphSetup::initCentrePage() {
    check.clear();
    const char m = record.get_char(F::observerMode);
    // The record's mode character '1' to '4' becomes mode 0 to 3; any other character leaves no
    // mode (-1).
    centre.mode = m >= '1' && m <= '4' ? m - '1' : -1;
    centre.text = {std::string(record.get(F::observatoryCode)), std::string(record.get(F::siteLongitude)),
                   std::string(record.get(F::rhoCosPhi)),       std::string(record.get(F::geoLongitude)),
                   std::string(record.get(F::geoLatitude)),     std::string(record.get(F::geoHeight)),
                   std::string(record.get(F::rhoSinPhi))};
    centre.place = std::string(record.get(F::placeName));
    centre.saved = centre.text;
    centre.savedPlace = centre.place;
    const auto index = record.get_int(F::centreIndex);
    // An unreadable or out-of-range stored index falls back to the Earth.
    centre.centre = index.ok() && *index >= 0 && *index <= 13 ? static_cast<int>(*index) : kEarth;
    const auto minor = zelvomat::read_minor_file();
    // The minor object number is the first six characters of the minor file, or "1" when that file
    // cannot be read.
    centre.minorNumber = minor.ok() ? minor->substr(0, 6) : "1";
    centre.geoEnabled = centre.topoEnabled = true;
    centre.numberShown = centre.centre == kMinorObject;
    // No observer is selected until the rules below choose one. A non-Earth centre with spherical
    // coordinates keeps -1.
    centre.observer = -1;
    // A non-Earth centre with rectangular coordinates gets no observer at all. onGeocenter blanks
    // the texts, and then the observer is set back to none.
    if (rectangular() && centre.centre != kEarth) {
        centre.geoEnabled = centre.topoEnabled = false;
        onGeocenter();
        centre.observer = -1;
    } else if (centre.centre == kEarth) {
        // Only the stored kinds GEO and TOP select an observer; any other kind leaves none
        // selected.
        const std::string_view kind = record.get(F::observerKind);
        if (sameCode(kind, "GEO")) {
            onGeocenter();
        } else if (sameCode(kind, "TOP")) {
            centre.observer = 1;
            if (centre.mode >= 0) onObserverMode(centre.mode);
            onTopocenter();
            if (sameCode(record.get(F::mainPlane), "HRZ")) centre.geoEnabled = false;
        }
    }
    // Cleared once more so that the page opens with no check pending after the handlers above.
    check.clear();
}

// Only the shown texts and place are blanked. The saved copies stay, so choosing the topocentre
// again brings the record's values back.
void EphSetup::onGeocenter() {
    check.clear();
    centre.observer = 0;
    for (std::string& t : centre.text) t.clear();
    centre.place.clear();
}

// Running the mode's handler again refills that mode's fields from saved.
void EphSetup::onTopocenter() {
    check.clear();
    centre.observer = 1;
    if (centre.mode >= 0) onObserverMode(centre.mode);
}

void EphSetup::onObserverMode(int mode) {
    check.clear();
    centre.mode = mode;
    // Blanks all seven texts and then restores only the listed fields from saved, so switching
    // modes drops what was typed in the other mode's fields.
    const auto keep = [&](std::initializer_list<int> fields) {
        for (std::size_t k = 0; k < 7; ++k) centre.text[k].clear();
        for (int k : fields) centre.text[static_cast<std::size_t>(k)] = centre.saved[static_cast<std::size_t>(k)];
    };
    switch (mode) {
        case 0:
            keep({0});
            centre.place = centre.savedPlace;
            break;
        case 1: {
            keep({});
            centre.place = centre.savedPlace;
            // The code of the first observatory whose name holds the place.
            // A search that finds nothing leaves no code: the list file may
            // still hold an earlier search's matches. A match is a real
            // observatory whatever its code: "000" is Greenwich, whose task
            // would otherwise be stored without a code and refused.
            int count = 0;
            std::string fileName;
            const std::string place = fit(centre.place, CentrePageState::kPlaceWidth);
            // The place is padded to its full width before the call; sea_obs reports the number of
            // matches and the name of the file that holds them.
            lib.sea_obs(place.data(), static_cast<int>(place.size()), count, fileName);
            if (count <= 0) break;
            const fw::ReadResult read = fw::read_file(fileName, fw::kMaxSettingsFileBytes);
            // A file that cannot be read, or has fewer than 54 bytes, gives the message and leaves
            // the code blank.
            if (!read || read.bytes.size() < 54) {
                fw::message("System error: No temporary file created");
                break;
            }
            centre.text[0] = read.bytes.substr(0, 3);
            break;
        }
        case 2:
            keep({1, 2, 6});
            centre.place.clear();
            break;
        case 3:
            keep({3, 4, 5});
            centre.place.clear();
            break;
        // An unknown mode keeps no fields.
        default:
            keep({});
            break;
    }
}

// line comes from the observatory search dialog: a three-character code, a blank, then the name.
// If the code fails the library check, the error is tied to the centre page. Only text[0] changes,
// not saved, so choosing mode 0 later restores the record's code.
std::optional<FieldError> EphSetup::setChosenObservatory(const std::string& line) {
    std::string code = fit(line, 3);
    int err = 0, aux = 0;
    double value = 0;
    lib.contreph(6, code.data(), 3, err, value, aux);
    if (err != 0) {
        check.page = kCentrePage;
        return error("Wrong observatory name.");
    }
    // The name starts after the code and its blank and is cut to kPlaceWidth; a line of four
    // characters or fewer gives an empty place.
    centre.place = line.size() > 4 ? line.substr(4, CentrePageState::kPlaceWidth) : std::string();
    centre.text[0] = fit(line, 3);
    return std::nullopt;
}

void EphSetup::onCentreSelected(int index) {
    check.clear();
    centre.centre = index;
    // A minor object with rectangular coordinates can have no topocentre.
    if (index == kMinorObject && rectangular()) {
        centre.topoEnabled = false;
        onGeocenter();
        centre.observer = -1;
    }
    if (index != kEarth) {
        // With spherical coordinates any other centre is turned back into the Earth. The early
        // return skips the numberShown update below, so that flag is cleared here.
        if (!rectangular()) {
            // Spherical positions are seen from the Earth.
            centre.centre = kEarth;
            centre.numberShown = false;
            interval.nearOppositionEnabled = true;
            return;
        }
        // A non-Earth centre with rectangular coordinates has no near-opposition interval and no
        // observer.
        interval.nearOppositionEnabled = false;
        OnArbitrary();
        centre.geoEnabled = centre.topoEnabled = false;
        onGeocenter();
        centre.observer = -1;
    } else {
        interval.nearOppositionEnabled = true;
        // For the Earth, a forced topocentre wins. Otherwise the geocentre is chosen unless a
        // topocentre is already selected, which is kept with its fields.
        if (earthTopocentreForced()) {
            centre.geoEnabled = false;
            centre.topoEnabled = true;
            centre.observer = 1;
            onTopocenter();
        } else if (centre.observer != 1) {
            centre.geoEnabled = centre.topoEnabled = true;
            onGeocenter();
        }
    }
    // The minor object's number is shown only for centre 13.
    centre.numberShown = centre.centre == kMinorObject;
    check.clear();
}

std::optional<FieldError> EphSetup::validateCentreField(bool fromTree) {
    // kKind gives the library check kind for each of the seven centre fields, and kName gives the
    // field name used in the error message.
    static constexpr std::array<int, 7> kKind{6, 7, 8, 7, 10, 11, 9};
    static constexpr std::array<const char*, 7> kName{"Catalog code", "Par. Longtitude", "dxy", "Longtitude",
                                                      "Latitude",     "Height",          "dz"};
    const int k = check.editedField;
    if (k < 0 || k > 6) return std::nullopt;
    const auto ku = static_cast<std::size_t>(k);
    const std::size_t width = CentrePageState::kWidth[ku];
    std::string typed = centre.text[ku].substr(0, std::min(centre.text[ku].size(), width));
    // Height (field 5) may be left empty. A blank height is accepted without the library check,
    // and its text is left as it was.
    if (k == 5) {
        typed.erase(0, typed.find_first_not_of(' ') == std::string::npos ? typed.size() : typed.find_first_not_of(' '));
        if (typed.empty()) return std::nullopt;
    }
    std::string buf = fit(typed, width);
    int err = 0, aux = 0;
    double value = 0;
    lib.contreph(kKind[ku], buf.data(), static_cast<int>(width), err, value, aux);
    if (err != 0)
        return error(error_text(err) + ". Change the field \"" + kName[ku] + "\"." +
                     (k == 2 || k == 5 || k == 6 ? " " : ""));
    // When the page is left through the tree, dxy and dz together must not both be zero. A blank
    // field reads as 0, so dxy "0.0" with a blank dz is refused. text_value is used because the
    // other field may keep leading blanks.
    if (fromTree && (k == 2 || k == 6)) {
        const double dxy = text_value(k == 2 ? buf : centre.text[2]);
        const double dz = text_value(k == 6 ? buf : centre.text[6]);
        if (dxy == 0.0 && dz == 0.0) {
            FieldError e = error("Wrong field definition. Zero value of dxy and dz");
            e.plainBox = true;
            return e;
        }
    }
    // The library's normalised text, cut to the field width, replaces what was typed.
    centre.text[ku] = buf.substr(0, width);
    return std::nullopt;
}

// ---- Interval ---------------------------------------------------------------------

int IntervalPageState::coverageIndex() const {
    // The comparison is exact, blanks included. For example, " 80" gives 2, while "80" gives 6,
    // the blank entry.
    for (int i = 0; i < 6; ++i)
        if (coverage == CoverageChoices[static_cast<std::size_t>(i)]) return i;
    return 6;
}

// This reads centre.centre and object.radio, so those pages must be set up before it runs. A
// non-Earth centre or a typed orbit (radio above 3) allows only the arbitrary interval. An unknown
// interval kind leaves none selected (-1).
void EphSetup::initIntervalPage() {
    check.clear();
    interval.saved = {std::string(record.get(F::oppositionYear)), std::string(record.get(F::oppositionStep)),
                      std::string(record.get(F::beginDate)), std::string(record.get(F::endDate)),
                      std::string(record.get(F::intervalStep))};
    interval.savedCoverage = std::string(record.get(F::coverage));
    interval.text = interval.saved;
    interval.coverage = interval.savedCoverage;
    interval.nearOppositionEnabled = true;
    interval.kind = -1;
    if (centre.centre != kEarth || object.radio > 3) {
        interval.nearOppositionEnabled = false;
        OnArbitrary();
    } else if (sameCode(record.get(F::intervalKind), "NOPP")) {
        OnNearOpposition();
    } else if (sameCode(record.get(F::intervalKind), "ARBT")) {
        OnArbitrary();
    }
    check.clear();
}

void EphSetup::OnNearOpposition() {
    check.clear();
    interval.kind = 0;
    // Near opposition keeps the year and step and blanks the three date fields.
    interval.text = {interval.saved[0], interval.saved[1], "", "", ""};
    // A spare state is used so that coverageIndex can test the saved coverage without touching the
    // page. A saved coverage that is not one of the six choices becomes the blank entry.
    IntervalPageState probe;
    probe.coverage = interval.savedCoverage;
    interval.coverage = CoverageChoices[static_cast<std::size_t>(probe.coverageIndex())];
}

void EphSetup::OnArbitrary() {
    check.clear();
    interval.kind = 1;
    // The arbitrary interval keeps begin, end and step, blanks the opposition fields, and takes
    // the blank coverage.
    interval.text = {"", "", interval.saved[2], interval.saved[3], interval.saved[4]};
    interval.coverage = CoverageChoices[6];
}

std::optional<FieldError> EphSetup::ValidateIntervalField(bool) {
    // The library check kind for each of the five interval fields.
    static constexpr std::array<int, 5> kKind{3, 12, 5, 5, 4};
    const int k = check.editedField;
    if (k < 0 || k > 4) return std::nullopt;
    const auto ku = static_cast<std::size_t>(k);
    const std::size_t width = IntervalPageState::kWidth[ku];
    std::string buf = fit(interval.text[ku], width);
    // The buffer is padded to 14 characters beyond the field width, but the library is told only
    // the width. The result is then cut back to that width.
    buf.resize(14, ' ');
    int err = 0, aux = 0;
    double value = 0;
    lib.contreph(kKind[ku], buf.data(), static_cast<int>(width), err, value, aux);
    if (err != 0) {
        switch (k) {
            // The year and step of an opposition get fixed messages without the library's error
            // text.
            case 0:
                return error("Wrong field definition. Change the field Year");
            case 1:
                return error("Wrong field definition. Change the field Step");
            case 2:
                return error(error_text(err) + ". Change the field \"Begin\"");
            case 3:
                return error(error_text(err) + ". Change the field \"End\"");
            default:
                return error(error_text(err) + ". Change the field \"Step\"");
        }
    }
    interval.text[ku] = buf.substr(0, width);
    return std::nullopt;
}

// ---- Restrictions -----------------------------------------------------------------------

const std::array<const char*, 10>& restrictionCaptions(int layoutMode) {
    // The caption set follows the layout mode that restr reports: 1 is rectangular, 3 the
    // ecliptic, 4 the horizon, and any other mode the equator. Each caption is 16 characters wide,
    // and validateRestrictionField takes characters 2 to 13 of it as the quantity's name.
    static const std::array<const char*, 10> kRectangular{
        "<=      X     <=", "<=      Y     <=", "<=      Z     <=", "<=    dX/dt   <=", "<=    dY/dt   <=",
        "<=    dZ/dt   <=", "<=      R     <=", "<=    dR/dt   <=", "<=      r     <=", "<=      v     <="};
    static const std::array<const char*, 10> kEquator{
        "<=    R.A.    <=", "<=    Decl.   <=", "<=    Dist.   <=", "<=  d(RA)/dt  <=", "<= d(Decl)/dt <=",
        "<= d(Dist)/dt <=", "<=      r     <=", "<=    Phase   <=", "<=      V     <=", "<=    Elong.  <="};
    static const std::array<const char*, 10> kEcliptic{
        "<=    Long.   =<", "<=    Lat.    =<", "<=    Dist.   =<", "<= d(Long)/dt =<", "<=  d(Lat)/dt =<",
        "<= d(Dist)/dt =<", "<=      r     <=", "<=    Phase   <=", "<=      V     <=", "<=    Elong.  <="};
    static const std::array<const char*, 10> kHorizon{
        "<=      A     <=", "<=      h     <=", "<=     Dist.  <=", "<=            <=", "<=            <=",
        "<=            <=", "<=      r     <=", "<=    Phase   <=", "<=      V     <=", "<=    Elong.  <="};
    switch (layoutMode) {
        case 1:
            return kRectangular;
        case 3:
            return kEcliptic;
        case 4:
            return kHorizon;
        default:
            return kEquator;
    }
}

// Each restriction type gets a line showing the lower bound's form, the unit and the upper bound's
// form. Types 5, 7 and 10 are assembled: the angle form at columns 0 and 30 and the unit text
// between them. Type 5 puts "o ' \"" at column 19 of a 44-blank line. Unknown types give 44
// blanks.
std::string restrictionHint(int type) {
    // Angles: sign, degrees "oo", minutes "''", seconds, a point and tenths.
    const std::string angle = "+oo''\"\".\"";
    std::string h;
    switch (type) {
        case 1:
            return "+xx.xxxxx          a.u.       +xx.xxxxx     ";
        case 2:
            return "+x.xxxxxxx       a.u./day     +x.xxxxxxx    ";
        case 3:
            return "xx.xxx           km/sec.      xx.xxx        ";
        case 4:
            return "hhmmss.ss     hour min. sec.  hhmmss.ss     ";
        case 5:
        case 7:
            h.assign(44, ' ');
            h.replace(0, 9, angle);
            h.replace(30, 9, angle);
            if (type == 5)
                h.replace(19, 5, "o ' \"");
            else
                h.replace(15, 12, "(o '  \")/day");
            return h;
        case 6:
            return "+hhmmss.ss     (h m s)/day    +hhmmss.ss    ";
        case 8:
            return "ooo.o            degrees      ooo.o         ";
        case 9:
            return "xx.x            magnitudes    xx.x       ";
        case 10:
            h.assign(39, ' ');
            h.replace(0, 9, "ooo''\"\".\"");
            h.replace(30, 9, "ooo''\"\".\"");
            h.replace(19, 5, "o ' \"");
            return h;
        case 11:
            return "+ooo.o        degrees(EW,+-)  +ooo.o        ";
        case 12:
            return "xx.xxxxx           a.u.       xx.xxxxx      ";
        case 13:
            return std::string(18, ' ') + "a.u./day" + std::string(18, ' ');
        default:
            return std::string(44, ' ');
    }
}

namespace {

// The form of a restriction type's bound, read from its mask: a sign column,
// the digits before the point, the decimals; for the sexagesimal forms (six
// or more digits before the point) the digits of the hours or degrees at their
// head, then minutes and seconds, two digits each.
struct BoundForm {
    // leadDigits is 0 for a plain decimal form; otherwise it counts the hour or degree digits
    // before four digits of minutes and seconds.
    bool sign;
    int integerDigits, decimals, leadDigits;
};

// In the mask, the position of '3' gives the count of columns before the point, and a leading '5'
// marks a sign column. For example, a mask starting with '5' and holding '3' at index 3 gives a
// sign and 2 integer digits. Seven integer digits give 3 lead digits.
std::optional<BoundForm> boundForm(int type) {
    const std::string_view mask = zelvomat::restriction_mask(type);
    const std::size_t point = mask.find('3');
    if (point == std::string_view::npos) return std::nullopt;
    BoundForm form{};
    form.sign = mask.front() == '5';
    form.integerDigits = static_cast<int>(point) - (form.sign ? 1 : 0);
    form.decimals = zelvomat::restriction_decimals(type);
    form.leadDigits = form.integerDigits >= 6 ? form.integerDigits - 4 : 0;
    return form;
}

// Pads with zeros on the left only, so zeroPadded(5, 3) gives "005" and a longer number stays as
// it is.
std::string zeroPadded(long long n, int digits) {
    std::string t = std::to_string(n);
    if (static_cast<int>(t.size()) < digits) t.insert(0, static_cast<std::size_t>(digits) - t.size(), '0');
    return t;
}

// n of 0 or less gives 1.
long long powerOfTen(int n) {
    long long p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

// Rewrites a plainly typed number into the fixed layout of the type's mask: a sign, zero-padded
// digits, the point and rounded decimals. It gives nothing when the text is not a plain number or
// does not fit. validateRestrictionField then checks the text as typed.
std::optional<std::string> layOutRestrictionNumber(int type, std::string_view typed) {
    const std::optional<BoundForm> form = boundForm(type);
    if (!form) return std::nullopt;
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    // Trimmed at both ends, so any columns the number was typed in give the same result.
    std::string_view t = typed.substr(first, typed.find_last_not_of(' ') + 1 - first);
    // sign, integer digits, point, decimals
    char sign = '\0';
    if (t.front() == '+' || t.front() == '-') {
        sign = t.front();
        t.remove_prefix(1);
    }
    const auto point = t.find('.');
    const std::string_view whole = t.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
    const auto digits = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Only digits are allowed around a single point, and at least one digit is needed, so "+", "."
    // and "1e3" are all refused.
    if (!digits(whole) || !digits(fraction) || whole.size() + fraction.size() == 0) return std::nullopt;
    if (whole.size() + fraction.size() > 12) return std::nullopt;  // more than a bound field holds
    // A minus is refused for a form without a sign column.
    if (sign == '-' && !form->sign) return std::nullopt;
    const bool negative = sign == '-';

    // The number in units of the last decimal, rounded half up.
    const auto scaled = [&](int decimals) {
        std::string d(whole);
        d +=
            std::string(fraction.substr(0, std::min<std::size_t>(fraction.size(), static_cast<std::size_t>(decimals))));
        d.resize(whole.size() + static_cast<std::size_t>(decimals), '0');
        long long n = d.empty() ? 0 : std::stoll(d);
        if (fraction.size() > static_cast<std::size_t>(decimals) && fraction[static_cast<std::size_t>(decimals)] >= '5')
            ++n;
        return n;
    };
    std::string out;
    // The sexagesimal forms also take a number typed as decimal hours or degrees when its whole
    // part fits the lead digits; longer whole parts are read as already written in minutes and
    // seconds.
    if (form->leadDigits == 0 || static_cast<int>(whole.size()) <= form->leadDigits) {
        long long n = 0;
        std::string digitsText;
        if (form->leadDigits == 0) {
            n = scaled(form->decimals);
            const long long unit = powerOfTen(form->decimals);
            // Worked case: 2 integer digits, 3 decimals, a sign column and "-1.23456" give n 1235
            // and unit 1000, so "-01.235". A whole part of 100 does not fit 2 digits and is
            // refused.
            if (n / unit >= powerOfTen(form->integerDigits)) return std::nullopt;
            digitsText = zeroPadded(n / unit, form->integerDigits) + "." + zeroPadded(n % unit, form->decimals);
        } else {
            // Hours or degrees, with a fraction of them: the number in units
            // of the last decimal of the seconds.
            const long long unit = powerOfTen(form->decimals);
            const long long billionths = scaled(9);
            // Worked case: 2 lead digits, 2 decimals and "1.5" give 540000 hundredths of a second.
            // That is 1 hour and 30 minutes with no seconds, so "013000.00".
            n = (billionths * 3600 * unit + powerOfTen(9) / 2) / powerOfTen(9);
            const long long lead = n / (3600 * unit), rest = n % (3600 * unit);
            if (lead >= powerOfTen(form->leadDigits)) return std::nullopt;
            const long long minutes = rest / (60 * unit), seconds = rest % (60 * unit);
            digitsText = zeroPadded(lead, form->leadDigits) + zeroPadded(minutes, 2) + zeroPadded(seconds / unit, 2) +
                         "." + zeroPadded(seconds % unit, form->decimals);
        }
        // A value that rounds to zero is written with '+' even when it was typed negative.
        if (form->sign) out += negative && n != 0 ? '-' : '+';
        out += digitsText;
    } else {
        // Written in the sexagesimal form itself: the library fills it.
        if (form->sign) out += negative ? '-' : '+';
        out += t;
        const std::size_t width =
            static_cast<std::size_t>((form->sign ? 1 : 0) + form->integerDigits + 1 + form->decimals);
        if (out.size() > width) return std::nullopt;
    }
    return out;
}

void EphSetup::initRestrictionsPage() {
    const char d = record.get_char(F::restrictionMode);
    // A non-digit mode reads as 0. Modes below 5 start with no restrictions.
    ctx.RestrictionMode = d >= '0' && d <= '9' ? d - '0' : 0;
    if (ctx.RestrictionMode < 5)
        onNoRestrictions();
    else
        onSetRestrictions();
}

// Unlike resetRestrictions, this also drops a pending check and switches every row off.
void EphSetup::onNoRestrictions() {
    check.clear();
    restrict.choice = 0;
    restrict.laidOut = false;
    restrict.reject = 0;
    restrict.rejectEnabled = false;
    for (std::string& c : restrict.captions) c.assign(16, ' ');
    for (std::string& t : restrict.current) t = kBlank10;
    restrict.rowOn = {};
    restrict.hintRow = -1;
}

// Keeps the row switches and any pending check, but blanks the captions and bounds and goes back
// to no restrictions.
void EphSetup::resetRestrictions() {
    restrict.choice = 0;
    restrict.laidOut = false;
    restrict.reject = 0;
    restrict.rejectEnabled = false;
    for (std::string& c : restrict.captions) c.assign(16, ' ');
    for (std::string& t : restrict.current) t = kBlank10;
    restrict.hintRow = -1;
}

void EphSetup::onSetRestrictions() {
    check.clear();
    restrict.laidOut = false;
    restrict.choice = 1;
    restrict.rejectEnabled = true;
    restrict.reject = sameCode(record.get(F::headingsSwitch), "NOHD") ? 1 : 0;
    layOutRestrictions();
}

void EphSetup::layOutRestrictions() {
    const std::string coord = frame.coordinateCode(), plane = frame.planeCode(), output = frame.outputCode();
    // The block numbers 1 to 4 are the same numbering restrictionCaptions uses for its layout
    // modes.
    const int block = coord == "REC" ? 1 : plane == "ECL" ? 3 : plane == "HRZ" ? 4 : 2;
    for (int i = 0; i < 10; ++i) {
        const auto iu = static_cast<std::size_t>(i);
        // A row's switch character '2' means it is on; only rows that are on take their stored
        // bounds.
        const bool on = record.restriction_switch(block, i + 1) == '2';
        restrict.rowOn[iu] = on ? 1 : 0;
        restrict.current[iu] = on ? std::string(record.lower_bound(block, i + 1)) : kBlank10;
        restrict.current[10 + iu] = on ? std::string(record.upper_bound(block, i + 1)) : kBlank10;
    }
    // loaded keeps the stored bounds so that switching a row off and on again brings them back.
    restrict.loaded = restrict.current;
    int mode = 0;
    lib.restr(coord, plane, output, restrict.types.data(), restrict.widths.data(), mode);
    restrict.layoutMode = mode;
    // A layout mode of 0 from restr leaves the page blank and not laid out, and it does not record
    // the code key.
    if (mode == 0) {
        for (std::string& c : restrict.captions) c.assign(16, ' ');
        for (std::string& t : restrict.current) t = kBlank10;
        restrict.rowOn = {};
        return;
    }
    // The key records the combination this layout belongs to; onRestrictionsPageShown compares it
    // to decide whether the layout is out of date.
    ctx.EphCodeKey = coord + plane + output;
    const auto& captions = restrictionCaptions(mode);
    for (std::size_t i = 0; i < 10; ++i) {
        restrict.captions[i] = captions[i];
        // Rows without a quantity (the horizon's rates) take no bounds.
        if (restrict.types[i] == 14) {
            restrict.rowOn[i] = 0;
            restrict.current[i] = restrict.current[10 + i] = kBlank10;
        }
    }
    restrict.hintRow = -1;
    restrict.laidOut = true;
    check.clear();
}

// Refused for a row outside 0 to 9, for disabled rows and for rows without a quantity. A pending
// check on this row's own bound, left or right (for example edited field 13 is row 3's right
// bound), is dropped. Any other pending check must pass first; otherwise its error goes to
// errorOut and the switch is refused.
bool EphSetup::onRowSwitch(int row, bool on, std::optional<FieldError>* errorOut) {
    if (row < 0 || row > 9 || !restrict.rowEnabled()) return false;
    const auto r = static_cast<std::size_t>(row);
    if (restrict.types[r] == 14) return false;
    if (check.pending()) {
        if (check.page == kRestrictionsPage && check.editedField % 10 == row) {
            // Switching the row off (or on again) drops its pending bound.
            check.clear();
        } else if (auto e = checkPending(false)) {
            if (errorOut != nullptr) *errorOut = e;
            return false;
        }
    }
    restrict.rowOn[r] = on ? 1 : 0;
    // Switching on brings back the record's bounds, not what was last typed.
    restrict.current[r] = on ? restrict.loaded[r] : kBlank10;
    restrict.current[10 + r] = on ? restrict.loaded[10 + r] : kBlank10;
    restrict.hintRow = -1;
    return true;
}

// The same key changes nothing. A changed key after an earlier layout goes back to no
// restrictions, because the old rows no longer match. The first visit, with an empty key, only
// records it. A pending check on this page is dropped because its field may no longer apply.
void EphSetup::onRestrictionsPageShown() {
    const std::string key = codeKey();
    if (key == ctx.EphCodeKey) return;
    if (!ctx.EphCodeKey.empty()) resetRestrictions();
    ctx.EphCodeKey = key;
    if (check.page == kRestrictionsPage) check.clear();
}

// Fields 0 to 9 are the rows' left bounds and 10 to 19 their right bounds, so field 12 is row 2's
// right bound. The width comes from restr, clamped to 0 to 10. A blank bound is accepted and
// stored as ten blanks.
std::optional<FieldError> EphSetup::validateRestrictionField(bool) {
    const int k = check.editedField;
    if (k < 0 || k > 19) return std::nullopt;
    const auto ku = static_cast<std::size_t>(k);
    const auto row = static_cast<std::size_t>(k % 10);
    const auto width = static_cast<std::size_t>(std::clamp(restrict.widths[row], 0, 10));
    std::string typed = fit(restrict.current[ku], width);
    // A plain number is the number typed, whatever columns it was typed in.
    if (const auto laidOut = layOutRestrictionNumber(restrict.types[row], restrict.current[ku]);
        laidOut && laidOut->size() <= width)
        typed = fit(*laidOut, width);
    if (IsBlankText(typed)) {
        restrict.current[ku] = kBlank10;
        return std::nullopt;
    }
    std::string buf = typed;
    int err = 0;
    double value = 0;
    lib.contr_vv(restrict.types[row], buf.data(), static_cast<int>(width), err, value);
    // The hint names the row's quantity from its caption and says which bound failed.
    if (err != 0)
        return error("Wrong field definition. Change the field value",
                     restrict.captions[row].substr(2, 12) + (k < 10 ? "  (left)" : "  (right)"));
    // The library's text is stored at the common width of ten, whatever the row's own width.
    restrict.current[ku] = fit(buf, 10);
    return std::nullopt;
}

}  // namespace zelvo::eph
