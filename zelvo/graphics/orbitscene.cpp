/*
 * Computes and draws a picture of the Sun, up to three objects and three major planets with their
 * orbits, and holds the view, animation and settings logic around it. OrbitViewState and Animation
 * take the user's stepped commands. PictureProjection turns heliocentric x, y, z into picture
 * points from the view's longitude, latitude and scale. loadElements fills each slot's elements
 * and, if unset, the scene date; drawOrbitPicture then traces and clips the orbits, places the
 * bodies through lib.TXYZ and lays out the legend, captions and axis labels so that they do not
 * overlap. Object names and numbers pass to and from the library through a fixed-size record file.
 */
#include "zelvo/graphics/orbitscene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include "framework/binfile.h"
#include "framework/dc.h"
#include "framework/plotsettings.h"
#include "zelvo/app/library.h"
#include "zelvomat/core/constants.h"

namespace zelvo::orbit {

namespace {

// Output arguments start as NaN, so a library call that leaves them unset is caught by the
// isfinite checks that follow.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Picture points beyond this many units are held there: far outside every
// window, and safe to convert and map.
constexpr double kPictureLimit = 1.0e6;

// Output longer than the 63 characters the buffer holds is cut off by snprintf.
std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

// The three planet slots default to planets 3, 4 and 5, each with its name from the table below.
void OrbitScene::setDefaultPlanets() {
    static const int kNumbers[3] = {3, 4, 5};
    for (int j = 0; j < 3; ++j) {
        planets[static_cast<std::size_t>(j)].number = kNumbers[j];
        planets[static_cast<std::size_t>(j)].name = majorPlanetName(kNumbers[j]);
    }
}

// ---- Commands ------------------------------------------------------------------

bool OrbitViewState::scaleDown() {
    // Scale moves in whole units, and a step that would leave [kMinScale, kMaxScale] is refused
    // with the scale unchanged, so a value half a unit above the minimum cannot be stepped down.
    if (scale - 1 < kMinScale) return false;
    scale -= 1;
    return true;
}

bool OrbitViewState::scaleUp() {
    if (scale + 1 > kMaxScale) return false;
    scale += 1;
    return true;
}

// Latitude is held between the poles, so repeated steps stop at plus or minus 90.
void OrbitViewState::latitudeStep(double deltaDeg) { latitude = std::clamp(latitude + deltaDeg, -90.0, 90.0); }

// One wrap each way: with steps under 360 degrees the result stays in [0, 360), e.g. 350 + 15
// gives 365 and then 5.
void OrbitViewState::longitudeStep(double deltaDeg) {
    longitude += deltaDeg;
    if (longitude >= 360) longitude -= 360;
    if (longitude < 0) longitude += 360;
}

// NaN, infinities and out-of-range values are refused; the scale is then unchanged.
bool OrbitViewState::setScale(double s) {
    if (!std::isfinite(s) || s < kMinScale || s > kMaxScale) return false;
    scale = s;
    return true;
}

// The step grows by one day away from zero while keeping its direction: 3 becomes 4, -2 becomes
// -3, and 0 counts as negative and becomes -1.
void Animation::faster() {
    stepDays += stepDays > 0 ? 1 : -1;
    timerStarted = true;
    running = true;
}

// The step shrinks by one day but never reaches zero: -3 becomes -2, while any magnitude of 1 or
// less becomes plus or minus 1 with its direction (0 becomes -1).
void Animation::slower() {
    if (std::fabs(stepDays) > 1)
        stepDays += stepDays > 0 ? -1 : 1;
    else
        stepDays = stepDays > 0 ? 1 : -1;
    timerStarted = true;
    running = true;
}

// Reverses direction only; running and the timer are left as they are.
void Animation::back() { stepDays = -stepDays; }

void Animation::stop() { running = false; }

// ---- Geometry -------------------------------------------------------------------

double semiAxisOfMotion(double n) {
    // Returns 0 for a non-positive, NaN or infinite motion, or an unusable result, so the max() in
    // fitSceneScale simply ignores such a slot.
    if (!(n > 0) || !std::isfinite(n)) return 0;
    const double a = std::pow(kGaussK / n, 2.0 / 3.0);
    return std::isfinite(a) ? a : 0;
}

// Places the body on its conic: r = p / (1 + e cos v), then rotates by the argument of latitude,
// the node and the inclination, all in radians. For an eccentricity of 1 or more, r can come out
// non-positive or infinite; the callers drop those points.
OrbitPoint orbitPointAt(const ElementSet& e, double v) {
    // a from the mean motion alone: the object's own mass is left out.
    const double a = std::pow(kGaussK / e[el::kMotion], 2.0 / 3.0);
    const double ecc = e[el::kEcc];
    const double p = a * (1 - ecc * ecc);
    OrbitPoint o;
    o.r = p / (1 + ecc * std::cos(v));
    const double u = v + e[el::kPeri];  // argument of latitude
    const double node = e[el::kNode], incl = e[el::kIncl];
    const double cu = std::cos(u), su = std::sin(u), cn = std::cos(node), sn = std::sin(node), ci = std::cos(incl);
    o.x = o.r * (cu * cn - su * sn * ci);
    o.y = o.r * (cu * sn + su * cn * ci);
    o.z = o.r * su * std::sin(incl);
    return o;
}

// Turns the ecliptic plane by 2 pi minus the longitude, then tilts it by the latitude. At B = 90
// degrees, Y = y sin phi - x cos phi, a view from above; at B = 0, Y = z, an edge-on view.
Projected projectToView(double x, double y, double z, double L, double B) {
    const double phi = zelvomat::kTwoPi - L;
    return {y * std::cos(phi) + x * std::sin(phi),
            (y * std::sin(phi) - x * std::cos(phi)) * std::sin(B) + z * std::cos(B)};
}

// Degrees become radians; a NaN or infinite scale falls back to 5.2, and any other scale is held
// in range.
PictureProjection::PictureProjection(const OrbitViewState& v)
    : L_(v.longitude * kPicturePi / 180),
      B_(v.latitude * kPicturePi / 180),
      scale_(std::isfinite(v.scale) ? std::clamp(v.scale, kMinScale, kMaxScale) : 5.2) {}

// 500 picture units per scale unit, shifted 100 units right because the Sun stands at (100, 0): at
// scale 5.2 a point with q.X = 5.2 lands at x = 600. Coordinates are clamped before the int cast
// so that the cast stays defined.
std::optional<fw::Point> PictureProjection::point(double x, double y, double z) const {
    const Projected q = projectToView(x, y, z, L_, B_);
    const double X = 500 * q.X / scale_, Y = 500 * q.Y / scale_;
    if (!std::isfinite(X) || !std::isfinite(Y)) return std::nullopt;
    const auto held = [](double c) {
        return static_cast<int>(std::trunc(std::clamp(c, -kPictureLimit, kPictureLimit)));
    };
    return fw::Point{held(X) + 100, held(Y)};
}

int objectOrbitPoints(double scale, bool output) {
    const double s = std::isfinite(scale) ? std::clamp(scale, kMinScale, kMaxScale) : 5.2;
    int n = static_cast<int>(std::trunc(s * (output ? 7200.0 : 1800.0) / 5.2));
    if (n % 2 != 0) ++n;
    return n;
}

// The count is proportional to the planet's semi-axis over the scale, at least 2; a number outside
// 1 to 9 gives 0. A semi-axis of 1 at scale 5.2 gives 346.
int planetOrbitPoints(int planet, double scale) {
    if (planet < 1 || planet > 9) return 0;
    const double s = std::isfinite(scale) ? std::clamp(scale, kMinScale, kMaxScale) : 5.2;
    const int n = static_cast<int>(std::trunc(1800 * kPlanetSemiAxis[static_cast<std::size_t>(planet)] / s));
    return std::max(n, 2);
}

// The scale is the largest semi-axis among the filled slots; if that is under 5, 3.5 is used
// instead, and the result is held in range.
double fitSceneScale(const OrbitScene& s) {
    double largest = 0;
    for (const OrbitBodySlot& o : s.objects) largest = std::max(largest, semiAxisOfMotion(o.elements[el::kMotion]));
    for (const OrbitBodySlot& p : s.planets)
        if (p.number >= 1 && p.number <= 9)
            largest = std::max(largest, kPlanetSemiAxis[static_cast<std::size_t>(p.number)]);
    const double scale = largest >= 5 ? largest : 3.5;
    return std::clamp(scale, kMinScale, kMaxScale);
}

// A non-finite input returns a default CivilDate. Worked: 12345678.5 gives year 1234, month 56 and
// day 78.5.
CivilDate splitPackedDate(double packed) {
    // YYYYMMDD.dd taken apart on its whole part, so that a month or day
    // never comes out one short by rounding.
    CivilDate d;
    if (!std::isfinite(packed)) return d;
    const double whole = std::floor(packed);
    const auto w = static_cast<long long>(whole);
    d.year = static_cast<int>(w / 10000);
    d.month = static_cast<int>((w / 100) % 100);
    d.day = static_cast<double>(w % 100) + (packed - whole);
    return d;
}

// Planet slots 0 to 2 take colors 4 to 6; any other index gets the fixed fallback color.
fw::Colorref planetSlotColor(const std::array<fw::Colorref, 11>& colors, int j) {
    return j >= 0 && j <= 2 ? colors[static_cast<std::size_t>(4 + j)] : 0xFF00FF;
}

// Object slots 0 to 2 take colors 7 to 9; any other index gets the fixed fallback color.
fw::Colorref objectSlotColor(const std::array<fw::Colorref, 11>& colors, int i) {
    return i >= 0 && i <= 2 ? colors[static_cast<std::size_t>(7 + i)] : 0xFF00FF;
}

// ---- Planet names -------------------------------------------------------------------

namespace {
constexpr const char* kPlanetNames[10] = {"",        "Mercury", "Venus",  "Earth",   "Mars",
                                          "Jupiter", "Saturn",  "Uranus", "Neptune", "Pluto"};
}

// Numbers outside 1 to 9 give an empty name; entry 0 of the table is never returned.
std::string majorPlanetName(int number) {
    if (number < 1 || number > 9) return {};
    return kPlanetNames[number];
}

// Matching is on the first three letters, ignoring case. On a match, number is set and text
// becomes the full name. With no match, text becomes the lower-cased three letters and number is
// untouched. With fewer than three characters, text is cleared and number is also untouched.
void majorPlanetByPrefix(int& number, std::string& text) {
    if (text.size() < 3) {
        text.clear();
        return;
    }
    std::string prefix = text.substr(0, 3);
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int k = 1; k <= 9; ++k) {
        std::string p(kPlanetNames[k], 3);
        for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (p == prefix) {
            number = k;
            text = kPlanetNames[k];
            return;
        }
    }
    text = prefix;
}

// ---- Settings files ------------------------------------------------------------------

void OrbitColors::load(const std::string& path) {
    *this = OrbitColors{};
    // The object is reset to defaults just before this, then the settings file is pointed at the
    // colors and font and read.
    fw::SettingsFile f;
    f.colors(colors).font(font);
    f.read(path);
}

bool OrbitColors::save(const std::string& path) const {
    // A copy is used, so the fields of this const object are not handed to the settings file.
    OrbitColors copy = *this;
    fw::SettingsFile f;
    f.colors(copy.colors).font(copy.font);
    return f.write(path);
}

// Writes object and planet numbers in pairs, slot by slot, then the date with six decimals, e.g. a
// date of 100.5 ends the line with "100.500000".
std::string formatLastState(const OrbitScene& s) {
    std::string line;
    for (std::size_t i = 0; i < 3; ++i)
        line += std::to_string(s.objects[i].number) + " " + std::to_string(s.planets[i].number) + " ";
    return line + format("%f", s.date);
}

// Fields start from before. Each token that strtol can read an int from replaces its field; a
// token with no leading number is used up and its field is kept, and once the text runs out, all
// later fields are kept. A date of zero, one that cannot be read or one that is not finite becomes
// -1, the negative value that loadElements and drawOrbitPicture take as unset.
LastState parseLastState(std::string_view text, const LastState& before) {
    LastState st = before;
    std::istringstream in{std::string(text)};
    std::string word;
    const auto readInt = [&](int& into) {
        if (!(in >> word)) return;
        char* end = nullptr;
        const long v = std::strtol(word.c_str(), &end, 10);
        if (end != word.c_str() && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            into = static_cast<int>(v);
    };
    for (std::size_t i = 0; i < 3; ++i) {
        readInt(st.objects[i]);
        readInt(st.planets[i]);
    }
    double date = 0;
    if (in >> word) date = std::strtod(word.c_str(), nullptr);
    st.date = date != 0 && std::isfinite(date) ? date : -1.0;
    return st;
}

bool writeTextFile(const std::string& path, std::string_view text) { return fw::write_file_or_warn(path, text); }

// ---- orbit.tmp -------------------------------------------------------------------------

bool writeTmpRecord(const std::string& path, const TmpRecord& r) {
    // Record layout: the name, cut or padded with spaces to kTmpNameBytes, then the number as four
    // bytes, least significant first; a negative number goes through its unsigned 32-bit form.
    std::string bytes = r.name.substr(0, std::min(r.name.size(), kTmpNameBytes));
    bytes.resize(kTmpNameBytes, ' ');
    const auto n = static_cast<std::uint32_t>(r.number);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((n >> (8 * k)) & 0xFF));
    return fw::write_file_or_warn(path, bytes);
}

std::optional<TmpRecord> readTmpRecord(const std::string& path) {
    const fw::ReadResult read = fw::read_file(path, fw::kMaxSettingsFileBytes);
    // A file that cannot be read, or is shorter than a full record, gives no record.
    if (!read || read.bytes.size() < kTmpRecordBytes) return std::nullopt;
    const char* buf = read.bytes.data();
    TmpRecord r;
    r.name.assign(buf, kTmpNameBytes);
    std::uint32_t n = 0;
    // The number is rebuilt from the four bytes at offset 18, least significant first, then turned
    // back to signed.
    for (int k = 0; k < 4; ++k) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(buf[18 + k])) << (8 * k);
    r.number = static_cast<std::int32_t>(n);
    return r;
}

std::optional<std::string> objectNameOf(Library& lib, const std::string& tmpPath, int number) {
    // A blank name and the number are written, lib.NamePl(2, ...) is called, and the record is
    // read back from the same path.
    if (!writeTmpRecord(tmpPath, {std::string(kTmpNameBytes, ' '), number})) return std::nullopt;
    int n = number;
    lib.NamePl(2, n);
    const auto r = readTmpRecord(tmpPath);
    if (!r) return std::nullopt;
    // The name is cut at the first double space, which drops the padding but keeps single spaces
    // inside a name; a name with no double space is kept whole.
    const std::size_t cut = r->name.find("  ");
    return cut == std::string::npos ? r->name : r->name.substr(0, cut);
}

int objectNumberOf(Library& lib, const std::string& tmpPath, std::string_view text) {
    // An empty name, or one too long for the record, gives 0 without touching the file.
    if (text.empty() || text.size() > kTmpNameBytes) return 0;
    // The record holds a defined number (0) beside the name.
    if (!writeTmpRecord(tmpPath, {std::string(text), 0})) return 0;
    int n = 0;
    lib.NamePl(1, n);
    const auto r = readTmpRecord(tmpPath);
    if (!r) return 0;
    // A negative number read back becomes 0, so 0 stands for every failure as well as for no
    // match.
    return std::max(r->number, 0);
}

// ---- The picture ---------------------------------------------------------------------

void loadElements(OrbitScene& s, Library& lib) {
    // Objects with a positive number are loaded. If the scene has no date yet, it takes the epoch
    // of the first slot with a positive epoch, with objects checked before planets.
    for (OrbitBodySlot& o : s.objects) {
        if (o.number <= 0) continue;
        lib.NElem(o.number, o.elements.data());
        if (s.date < 0 && o.elements[el::kEpoch] > 0) s.date = o.elements[el::kEpoch];
    }
    for (OrbitBodySlot& p : s.planets) {
        if (p.number < 1 || p.number > 9) continue;
        // A planet is asked for by its number minus 100.
        lib.NElem(p.number - 100, p.elements.data());
        if (s.date < 0 && p.elements[el::kEpoch] > 0) s.date = p.elements[el::kEpoch];
    }
    s.elementsLoaded = true;
}

// Samples run with u = v + omega = k pi / half, so the trace starts at the ascending node (u = 0)
// and passes the descending node at k = half. points and north stay parallel because a dropped
// sample adds to neither.
OrbitTrace objectOrbitTrace(const ElementSet& e, const PictureProjection& p, bool output) {
    OrbitTrace t;
    t.n = objectOrbitPoints(p.scale(), output);
    const int half = t.n / 2;
    t.points.reserve(static_cast<std::size_t>(t.n));
    t.north.reserve(static_cast<std::size_t>(t.n));
    for (int k = 0; k < t.n; ++k) {
        const double v = k * kPicturePi / half - e[el::kPeri];
        const OrbitPoint o = orbitPointAt(e, v);
        if (!(o.r > 0) || !std::isfinite(o.r)) continue;  // no point of an open orbit there
        const auto q = p.point(o.x, o.y, o.z);
        if (!q) continue;
        t.points.push_back(*q);
        // At the descending node, z is sin(pi) times r and can come out a hair below zero, so that
        // sample is marked north explicitly.
        t.north.push_back(o.z >= 0 || k == half);
    }
    return t;
}

// Samples u from 0 to pi inclusive, the northern half of the orbit from node to node, with
// repeated points dropped, then closes the shape through the Sun. Fewer than two distinct points
// give an empty polygon.
std::vector<fw::Point> nodeHalfPlane(const ElementSet& e, const PictureProjection& p, int n) {
    std::vector<fw::Point> poly;
    const int half = std::max(n / 2, 1);
    for (int k = 0; k <= half; ++k) {
        const double v = k * kPicturePi / half - e[el::kPeri];
        const OrbitPoint o = orbitPointAt(e, v);
        if (!(o.r > 0) || !std::isfinite(o.r)) continue;
        const auto q = p.point(o.x, o.y, o.z);
        if (q && (poly.empty() || !(poly.back() == *q))) poly.push_back(*q);
    }
    if (poly.size() < 2) return {};
    poly.push_back({100, 0});  // the line of nodes runs through the Sun
    return poly;
}

// Returns the bare "T =" for a negative or NaN day, or when lib.DateT leaves the value NaN;
// otherwise year, month and the day to one decimal, separated by two spaces.
std::string dateCaption(Library& lib, double jd) {
    std::string text = "T =";
    if (!(jd >= 0) || !std::isfinite(jd)) return text;
    double packed = kNaN;
    lib.DateT(2, jd, packed);
    if (!std::isfinite(packed)) return text;
    const CivilDate d = splitPackedDate(packed);
    return text + std::to_string(d.year) + "  " + std::to_string(d.month) + "  " + format("%3.1f", d.day);
}

// Up to ten significant digits, with no trailing zeros.
std::string scaleText(double scale) { return format("%.10g", scale); }

// The frame's center maps to the window's center; the negative viewport height makes logical y
// point up.
void mapScreenPicture(fw::Dc& dc, int width, int height) {
    const fw::Rect& f = kPictureFrame;
    dc.setMapMode(fw::MapMode::Isotropic);
    dc.setWindowExt(f.width(), f.height());
    dc.setWindowOrg((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    dc.setViewportExt(width, -height);
    dc.setViewportOrg(width / 2, height / 2);
}

// The viewport extent is read back because isotropic mapping may have changed it.
void mapPagePicture(fw::Dc& dc, int width, int height) {
    // The output picture's y points down: the frame upside down.
    const fw::Rect& f = kPictureFrame;
    dc.setMapMode(fw::MapMode::Isotropic);
    dc.setWindowExt(f.width(), f.height());
    dc.setWindowOrg((f.left + f.right) / 2, -(f.top + f.bottom) / 2);
    dc.setViewportExt(width, height);
    dc.setViewportOrg(width / 2, std::abs(dc.viewportExt().cy) / 2);
}

// Only the map mode and the window origin are set; the extents are left as they are.
void mapMetafilePicture(fw::Dc& dc) {
    dc.setMapMode(fw::MapMode::Anisotropic);
    dc.setWindowOrg(kPictureFrame.left, -kPictureFrame.bottom);
}

namespace {

// The frame in the coordinates drawn (y negated in the output), a few units
// inside its edges, so that a line cut there still lands on the device
// after rounding.
struct Frame {
    // Bounds in drawing coordinates, so in the output low and high come from the negated bottom
    // and top.
    double left, right, low, high;
    explicit Frame(bool output)
        : left(kPictureFrame.left + kInset),
          right(kPictureFrame.right - kInset),
          low(output ? -kPictureFrame.bottom + kInset : kPictureFrame.top + kInset),
          high(output ? -kPictureFrame.top - kInset : kPictureFrame.bottom - kInset) {}
    static constexpr int kInset = 4;
    // Edges count as inside.
    bool inside(fw::Point p) const { return p.x >= left && p.x <= right && p.y >= low && p.y <= high; }
    // Widened to the part of the screen picture that the window shows
    // beside the frame (a window of another shape than the picture).
    void widen(const fw::Dc& dc) {
        // Maps the device's corner pixels to logical units; the frame only ever grows here, never
        // shrinks.
        const fw::DeviceInfo d = dc.device();
        const fw::Point a = dc.dpToLp({0, 0}), b = dc.dpToLp({d.width - 1, d.height - 1});
        left = std::min(left, std::min(a.x, b.x) + static_cast<double>(kInset));
        right = std::max(right, std::max(a.x, b.x) - static_cast<double>(kInset));
        low = std::min(low, std::min(a.y, b.y) + static_cast<double>(kInset));
        high = std::max(high, std::max(a.y, b.y) - static_cast<double>(kInset));
    }
};

// The part of the segment a-b inside the frame (Liang and Barsky), or
// nothing.
std::optional<std::pair<fw::Point, fw::Point>> clipSegment(fw::Point a, fw::Point b, const Frame& f) {
    // t runs from a (0) to b (1). For each edge, p and q give the entry or exit parameter, and t0
    // and t1 narrow to the part inside.
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - f.left, f.right - a.x, a.y - f.low, f.high - a.y};
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to an edge is either wholly outside it (rejected) or puts no limit on
        // t.
        if (p[k] == 0) {
            if (q[k] < 0) return std::nullopt;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return std::nullopt;
    }
    const auto at = [&](double t) {
        return fw::Point{static_cast<int>(std::lround(a.x + t * dx)), static_cast<int>(std::lround(a.y + t * dy))};
    };
    // Endpoints that were not cut are returned as they are; only cut points are rounded.
    return std::make_pair(t0 > 0 ? at(t0) : a, t1 < 1 ? at(t1) : b);
}

// A polyline cut at the frame: the pieces inside it.
void clippedPolyline(fw::Dc& dc, const std::vector<fw::Point>& pts, const Frame& f) {
    // Pieces that meet end to start are joined into one run; a run ends where a segment leaves the
    // frame or the next piece starts elsewhere.
    std::vector<fw::Point> run;
    const auto flush = [&] {
        if (run.size() >= 2) dc.polyline(run);
        run.clear();
    };
    for (std::size_t k = 1; k < pts.size(); ++k) {
        const auto seg = clipSegment(pts[k - 1], pts[k], f);
        if (!seg) {
            flush();
            continue;
        }
        if (run.empty() || !(run.back() == seg->first)) {
            flush();
            run.push_back(seg->first);
        }
        run.push_back(seg->second);
        if (!(seg->second == pts[k])) flush();
    }
    flush();
    // The current position ends on the last input point, even when that point lies outside the
    // frame.
    if (!pts.empty()) dc.moveTo(pts.back().x, pts.back().y);
}

// A polygon cut at the frame (Sutherland and Hodgman).
std::vector<fw::Point> clippedPolygon(std::vector<fw::Point> poly, const Frame& f) {
    // Each edge pass keeps the inside vertices and adds a crossing where an edge of the polygon
    // passes the frame line; the wrap from the last vertex to the first keeps the polygon closed.
    // The result can be empty.
    const auto edge = [&](auto inside, auto cross) {
        std::vector<fw::Point> out;
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const fw::Point a = poly[(k + poly.size() - 1) % poly.size()], b = poly[k];
            if (inside(b)) {
                if (!inside(a)) out.push_back(cross(a, b));
                out.push_back(b);
            } else if (inside(a)) {
                out.push_back(cross(a, b));
            }
        }
        poly = std::move(out);
    };
    const auto atX = [](fw::Point a, fw::Point b, double x) {
        const double t = (x - a.x) / (b.x - a.x);
        // On a vertical frame edge, x is the edge truncated and y is rounded; atY does the same
        // the other way round.
        return fw::Point{static_cast<int>(x), static_cast<int>(std::lround(a.y + t * (b.y - a.y)))};
    };
    const auto atY = [](fw::Point a, fw::Point b, double y) {
        const double t = (y - a.y) / (b.y - a.y);
        return fw::Point{static_cast<int>(std::lround(a.x + t * (b.x - a.x))), static_cast<int>(y)};
    };
    edge([&](fw::Point p) { return p.x >= f.left; }, [&](fw::Point a, fw::Point b) { return atX(a, b, f.left); });
    edge([&](fw::Point p) { return p.x <= f.right; }, [&](fw::Point a, fw::Point b) { return atX(a, b, f.right); });
    edge([&](fw::Point p) { return p.y >= f.low; }, [&](fw::Point a, fw::Point b) { return atY(a, b, f.low); });
    edge([&](fw::Point p) { return p.y <= f.high; }, [&](fw::Point a, fw::Point b) { return atY(a, b, f.high); });
    return poly;
}

// Lines through the north points of a trace, dots at the south ones (the
// screen), or one line through all of them (the output); cut at the frame.
void drawTrace(fw::Dc& dc, const OrbitTrace& t, fw::Colorref color, bool dotted, const Frame& f) {
    // The first point always starts the line. When dotted, south points become pixels only if they
    // are inside the frame and differ from the previous dot.
    if (t.points.empty()) return;
    std::vector<fw::Point> run{t.points[0]};
    std::vector<fw::Point> dots;
    for (std::size_t k = 1; k < t.points.size(); ++k) {
        const fw::Point q = t.points[k];
        if (dotted && !t.north[k]) {
            if (f.inside(q) && (dots.empty() || !(dots.back() == q))) dots.push_back(q);
            continue;
        }
        if (!(run.back() == q)) run.push_back(q);
    }
    clippedPolyline(dc, run, f);
    if (!dots.empty()) dc.setPixels(dots, color);
}

}  // namespace

void drawOrbitPicture(fw::Dc& dc, const OrbitScene& s, const OrbitViewState& v, const OrbitColors& c, Library& lib,
                      PictureKind kind) {
    const bool out = kind == PictureKind::Output;
    // Picture y values are multiplied by this wherever they become drawing coordinates.
    const int ys = out ? -1 : 1;  // the output's y axis points down
    const PictureProjection proj(v);
    const auto& col = c.colors;

    dc.setBkMode(fw::BkMode::Transparent);
    // The old font, pen and brush are kept so that they can be restored at the end.
    const fw::LogFont oldFont = dc.selectFont(c.font);
    dc.setTextColor(col[1]);
    const fw::Pen oldPen = dc.pen();
    const fw::Brush oldBrush = dc.brush();

    // Orbits and bodies are cut at the frame, on the screen at the window.
    const Frame textFrame(out);
    Frame frame(out);
    // Only the screen picture widens its frame to the window.
    if (!out) frame.widen(dc);
    // Picture points are tested before y is negated, so the output uses the frame in screen
    // orientation.
    const Frame screenFrame = out ? Frame(false) : frame;  // the bodies' test, on unnegated values
    const auto body = [&](const ElementSet& e, double mass, int radius) {
        double x = kNaN, y = kNaN, z = kNaN;
        // With no scene date, no bodies are placed.
        if (s.date < 0) return;
        lib.TXYZ(e.data(), s.date, x, y, z, mass);
        const auto q = proj.point(x, y, z);
        // A disc only where the whole of it is inside the frame.
        if (!q || !screenFrame.inside({q->x - radius, q->y - radius}) ||
            !screenFrame.inside({q->x + radius, q->y + radius}))
            return;
        dc.ellipse(q->x - radius, ys * (q->y - radius), q->x + radius, ys * (q->y + radius));
    };

    // The texts of the legend and the captions, measured first, so that the
    // axis labels can keep clear of them. Drawing coordinates: a text's
    // cell hangs below its point on the screen, stands below it in the
    // output (y down) too.
    const int th = std::max(1, dc.textExtent("0").cy);
    std::vector<fw::Rect> placed;
    // On the screen, y points up, so the cell lies below the point by extending to lower y; in the
    // output it extends to higher y.
    const auto cell = [&](int x, int y, const std::string& text) {
        const int w = dc.textExtent(text).cx;
        return out ? fw::Rect{x, y, x + w, y + th} : fw::Rect{x, y - th, x + w, y};
    };
    const auto overlaps = [&](const fw::Rect& a) {
        for (const fw::Rect& b : placed)
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) return true;
        return false;
    };

    // Each filled object slot draws its orbit, an optional node half-plane, its body at the scene
    // date and a legend entry.
    for (int i = 0; i < 3; ++i) {
        const OrbitBodySlot& o = s.objects[static_cast<std::size_t>(i)];
        if (o.number <= 0) continue;
        const fw::Colorref color = objectSlotColor(col, i);
        dc.selectPen(fw::Pen::solid(1, color));
        OrbitTrace t = objectOrbitTrace(o.elements, proj, out);
        if (out)
            for (fw::Point& q : t.points) q.y = -q.y;
        drawTrace(dc, t, color, !out, frame);
        if (v.nodesShown) {
            // The last element of half is the appended Sun, so half.size() - 2 is the
            // descending-node end of the orbit; the node line runs from the ascending node through
            // the Sun to there.
            std::vector<fw::Point> half = nodeHalfPlane(o.elements, proj, t.n);
            if (!half.empty()) {
                if (out)
                    for (fw::Point& q : half) q.y = -q.y;
                const std::vector<fw::Point> inside = clippedPolygon(half, frame);
                const fw::Brush before = dc.selectBrush(fw::Brush::solid(0xFA0000));
                if (inside.size() >= 3) dc.polygon(inside);
                dc.selectBrush(before);
                // The line of nodes itself, over the fill.
                clippedPolyline(dc, {half.front(), {100, 0}, half[half.size() - 2]}, frame);
            }
        }
        dc.selectBrush(fw::Brush::solid(color));
        // Objects are placed with mass 0 and a radius of 7.
        body(o.elements, 0, 7);
        if (out) {
            dc.textOut(-680, 212 + 50 * i, o.name);
            dc.ellipse(-720, 232 + 50 * i, -706, 218 + 50 * i);
        } else {
            dc.textOut(-680, -207 - 50 * i, o.name);
            dc.ellipse(-720, -232 - 50 * i, -706, -218 - 50 * i);
        }
        placed.push_back(cell(-680, out ? 212 + 50 * i : -207 - 50 * i, o.name));
    }

    for (int j = 0; j < 3; ++j) {
        const OrbitBodySlot& p = s.planets[static_cast<std::size_t>(j)];
        if (p.number < 1 || p.number > 9) continue;
        const fw::Colorref color = planetSlotColor(col, j);
        dc.selectPen(fw::Pen::solid(1, color));
        dc.selectBrush(fw::Brush::solid(color));
        const int n = planetOrbitPoints(p.number, proj.scale());
        const int half = n / 2;
        std::vector<fw::Point> dots;
        dots.reserve(static_cast<std::size_t>(n) + 1);
        // k runs to n inclusive, so the last sample returns to u = 2 pi and the planet's orbit
        // closes.
        for (int k = 0; k <= n; ++k) {
            const OrbitPoint o = orbitPointAt(p.elements, k * kPicturePi / half - p.elements[el::kPeri]);
            if (!(o.r > 0) || !std::isfinite(o.r)) continue;
            const auto q = proj.point(o.x, o.y, o.z);
            if (!q) continue;
            const fw::Point d{q->x, ys * q->y};
            if (dots.empty() || !(dots.back() == d)) dots.push_back(d);
        }
        if (out) {
            clippedPolyline(dc, dots, frame);
        } else {
            // On the screen, the orbit is pixels inside the frame; in the output, it is a clipped
            // line.
            std::erase_if(dots, [&](fw::Point q) { return !frame.inside(q); });
            if (!dots.empty()) dc.setPixels(dots, color);
        }
        // Planets pass the reciprocal of their table mass and a radius of 8.
        body(p.elements, 1 / kPlanetMass[static_cast<std::size_t>(p.number)], 8);
        if (out) {
            dc.textOut(-680, -310 + 50 * j, p.name);
            dc.ellipse(-720, -288 + 50 * j, -706, -302 + 50 * j);
        } else {
            dc.textOut(-680, 310 - 50 * j, p.name);
            dc.ellipse(-720, 288 - 50 * j, -706, 302 - 50 * j);
        }
        placed.push_back(cell(-680, out ? -310 + 50 * j : 310 - 50 * j, p.name));
    }

    // The captions, drawn last, keep their places.
    const std::string degree = "\xB0";
    const std::string scaleDigits = scaleText(proj.scale());
    const int headX = out ? -680 : -700;
    // The scale is padded on the left to four characters: "5.2" has three, so one space comes
    // first.
    const std::pair<fw::Point, std::string> captions[] = {
        {{-400, -450 * ys}, "Longitude =" + format("%4.1f", v.longitude) + degree},
        {{-25, -450 * ys}, "Latitude =" + format("%4.1f", v.latitude) + degree},
        {{300, -450 * ys},
         "Scale =" + std::string(4 - std::min<std::size_t>(4, scaleDigits.size()), ' ') + scaleDigits + " a.u."},
        {{-700, 450 * ys}, dateCaption(lib, s.date)},
        {{headX, 357 * ys}, "Major planets:"},
        {{headX, -160 * ys}, "Objects:"},
    };
    // The captions' cells are reserved before the axes so that axis labels avoid them; the
    // captions are drawn last so they stay on top.
    for (const auto& [at, text] : captions) placed.push_back(cell(at.x, at.y, text));

    // The axes, in logical units; a label that would stand on another text
    // moves beside it.
    dc.selectPen({fw::PenStyle::DashDot, 1, col[2]});
    // Axis tips are fixed picture units from the Sun, not scaled by the view scale.
    static const struct {
        double x, y, z;
        const char* label;
    } kAxes[3] = {{550, 0, 0, "x"}, {0, 550, 0, "y"}, {0, 0, 500, "z"}};
    for (const auto& a : kAxes) {
        const Projected q = projectToView(a.x, a.y, a.z, proj.longitudeRad(), proj.latitudeRad());
        const int X = static_cast<int>(std::trunc(q.X)) + 100, Y = ys * static_cast<int>(std::trunc(q.Y));
        fw::Point label{X, Y};
        // Offsets, in text heights, tried in order; the first cell that overlaps nothing and lies
        // wholly inside the unwidened frame wins, otherwise the label stays at the axis tip.
        static constexpr int kShifts[][2] = {{0, 0}, {0, 1},  {0, -1}, {1, 0},  {-1, 0},
                                             {0, 2}, {0, -2}, {1, 1},  {-1, -1}};
        for (const auto& d : kShifts) {
            const fw::Point at{X + d[0] * th, Y + d[1] * th};
            const fw::Rect box = cell(at.x, at.y, a.label);
            if (!overlaps(box) && textFrame.inside({box.left, box.top}) && textFrame.inside({box.right, box.bottom})) {
                label = at;
                break;
            }
        }
        placed.push_back(cell(label.x, label.y, a.label));
        dc.textOut(label.x, label.y, a.label);
        // Each axis runs from the Sun to its unshifted tip.
        dc.moveTo(100, 0);
        dc.lineTo(X, Y);
    }

    // The Sun.
    dc.selectPen(fw::Pen::solid(1, col[3]));
    dc.selectBrush(fw::Brush::solid(col[3]));
    // Drawn after the axes, so the disc covers the point where they meet.
    dc.ellipse(90, -10, 110, 10);

    for (const auto& [at, text] : captions) dc.textOut(at.x, at.y, text);

    // The pen, brush and font are restored in the same order they were saved.
    dc.selectPen(oldPen);
    dc.selectBrush(oldBrush);
    dc.selectFont(oldFont);
}

}  // namespace zelvo::orbit
