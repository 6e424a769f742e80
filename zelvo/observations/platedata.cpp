/*
 * Reads the objects that a plate search left in "result.pl4" and "resul2.pl4", keeps those that
 * fall on the searched plate, and hands them to the plate windows as a CPlateListDoc. Plate lines
 * and object records are fixed-column text: ParsePlateLine and PlateObjectFromText cut fields out
 * by column through fieldInt and fieldDouble, and PlateObjectToText writes them back in the same
 * columns. loadPlateObjects walks the result bytes in 82-byte records and requires each record to
 * survive a text round trip. It then attaches the record's daily motion by index and tests it
 * against the plate's tangent-plane half sizes. readPlateSearchRun reads the files once into a
 * shared, read-only PlateSearchRun, which CPlateListDoc::load then parses.
 */
#include "zelvo/observations/platedata.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "framework/binfile.h"
#include "framework/messages.h"
#include "zelvo/app/angles.h"
#include "zelvo/app/listprint.h"
#include "zelvomat/core/constants.h"
#include "zelvomat/io/files.h"

namespace zelvo {

namespace {

// Characters first .. first + count - 1 of line (blanks beyond its end).
std::string_view cols(std::string_view line, std::size_t first, std::size_t count) {
    // A start past the end gives an empty view, and a field that runs past the end is cut short
    // rather than padded, so the number readers see the missing part as absent.
    if (first >= line.size()) return {};
    return line.substr(first, std::min(count, line.size() - first));
}

// Out-of-range columns read as a blank, so a short line tests like a blank-padded one, as in the
// point checks at columns 37 and 50.
char col(std::string_view line, std::size_t i) { return i < line.size() ? line[i] : ' '; }

bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads the sign and digits of a number from the start of t (after blanks);
// the characters taken go into out.
std::size_t number_prefix(std::string_view t, bool floating) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
    if (floating) {
        if (i < t.size() && t[i] == '.') {
            ++i;
            while (i < t.size() && digit(t[i])) ++i, ++digits;
        }
        // The exponent is taken only after at least one mantissa digit, and only when a digit
        // follows the 'e' and its optional sign, so "1.5e" ends before the 'e' while "1.5e+3" is
        // taken whole.
        if (digits > 0 && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
            if (j < t.size() && digit(t[j])) {
                while (j < t.size() && digit(t[j])) ++j;
                i = j;
            }
        }
    }
    // With no digit at all the end is start, so a lone sign or point yields a prefix of blanks
    // only, which both readers turn into 0. Example: " -12x" gives 4 (one blank, the sign and two
    // digits).
    return digits == 0 ? start : i;
}

void put(PlateObjectText& text, std::size_t column, std::size_t width, const std::string& s) {
    for (std::size_t k = 0; k < width; ++k) text[column + k] = k < s.size() ? s[k] : ' ';
}

std::string printed(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string printedInt(const char* format, long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

std::int32_t fieldInt(std::string_view text) {
    // For " -12x" the prefix ends at 4; the loop below skips the blank, notes the sign and builds
    // 12, giving -12.
    const std::size_t end = number_prefix(text, false);
    std::size_t i = 0;
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < end; ++i) {
        v = v * 10 + (text[i] - '0');
        // Clamping at each step keeps v within long long; a negative overflow therefore gives
        // -2147483647 rather than the int32 minimum.
        if (v > 2147483647LL) v = 2147483647LL;
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

double fieldDouble(std::string_view text) {
    const std::size_t end = number_prefix(text, true);
    const std::string s(text.substr(0, end));
    // A prefix with no digit (blanks, a sign or a point) reads as 0 without calling strtod.
    if (s.find_first_of("0123456789") == std::string::npos) return 0.0;
    const double v = std::strtod(s.c_str(), nullptr);
    // strtod returns an infinite value when the exponent overflows, as in "1e999", and that case
    // is read as 0 too.
    return std::isfinite(v) ? v : 0.0;
}

std::string fixedText(const char* format, double v) {
    std::string s = printed(format, v);
    // A negative value that rounds to zero prints with a sign: with "%4.2f", -0.001 gives "-0.00",
    // which has a '-' and no nonzero digit, so it is printed again from 0.0 as "0.00".
    if (s.find('-') != std::string::npos && s.find_first_of("123456789") == std::string::npos) s = printed(format, 0.0);
    return s;
}

// R.A. divides by 12 where Decl. divides by 180 because 24 hours and 360 degrees each make one
// full turn; the R.A. passes a blank sign.
double ParsedPlate::alpha0() const { return SexagesimalTimesPi(raHours, raMinutes, raSeconds, ' ') / 12.0; }
double ParsedPlate::delta0() const {
    return SexagesimalTimesPi(declDegrees, declMinutes, declSeconds, declSign) / 180.0;
}

ParsedPlate ParsePlateLine(std::string_view line) {
    ParsedPlate p;
    p.designation = std::string(cols(line, 0, 14));
    // A zero byte inside the first 14 columns ends the designation there.
    if (const auto z = p.designation.find('\0'); z != std::string::npos) p.designation.resize(z);
    p.year = fieldInt(cols(line, 15, 4));
    p.month = fieldInt(cols(line, 20, 2));
    p.day = fieldDouble(cols(line, 23, 8));
    p.raHours = fieldInt(cols(line, 32, 2));
    // Without a point in column 37 the R.A. is hh mm ss.ss; with one, columns 35-39 hold minutes
    // with decimals, so "12.50" gives 12 minutes and 60 × 0.5 = 30 seconds. fabs drops any sign in
    // that field.
    if (col(line, 37) != '.') {
        p.raMinutes = fieldInt(cols(line, 35, 2));
        p.raSeconds = fieldDouble(cols(line, 38, 5));
    } else {
        const double m = std::fabs(fieldDouble(cols(line, 35, 5)));
        p.raMinutes = static_cast<std::int32_t>(std::trunc(m));
        p.raSeconds = 60.0 * (m - std::trunc(m));
    }
    p.declSign = col(line, 44);
    p.declDegrees = fieldInt(cols(line, 45, 2));
    // The same split applies to Decl.: a point in column 50 means columns 48-51 hold minutes with
    // decimals, so "30.5" gives 30' 30". The sign lives only in declSign.
    if (col(line, 50) != '.') {
        p.declMinutes = fieldInt(cols(line, 48, 2));
        p.declSeconds = fieldDouble(cols(line, 51, 4));
    } else {
        const double a = std::fabs(fieldDouble(cols(line, 48, 4)));
        p.declMinutes = static_cast<std::int32_t>(std::trunc(a));
        p.declSeconds = 60.0 * (a - std::trunc(a));
    }
    p.raHalfSize = fieldDouble(cols(line, 58, 5));
    p.declHalfSize = fieldDouble(cols(line, 66, 4));
    p.observatory = fieldInt(cols(line, 77, 3));
    return p;
}

void PlateHalfSizeTangents(const ParsedPlate& plate, double& tanRA, double& tanDecl) {
    using zelvomat::kPi;
    // One minute of time is a quarter of a degree, i.e. π/720 radians, so a half size of 60
    // minutes gives tan(π/12) ≈ 0.268; the Decl. half size is in degrees, hence π/180.
    tanRA = std::tan(kPi * plate.raHalfSize / 720.0);
    tanDecl = std::tan(kPi * plate.declHalfSize / 180.0);
}

// strnlen is bounded by the array, so a name with no zero byte still stops at 30 characters.
std::string PlateObjectRecord::nameText() const { return std::string(name.data(), strnlen(name.data(), name.size())); }

double PlateObjectRecord::alpha() const { return SexagesimalTimesPi(raHours, raMinutes, raSeconds, ' ') / 12.0; }
double PlateObjectRecord::delta() const {
    return SexagesimalTimesPi(declDegrees, declMinutes, declSeconds, declSign) / 180.0;
}

bool PlateObjectFromText(std::span<const char, kPlateObjectBytes> text, PlateObjectRecord& rec) {
    const std::string_view all(text.data(), text.size());
    // Only the text before the first zero byte is searched for "No objects".
    const std::string_view line = all.substr(0, std::min(all.find('\0'), all.size()));
    if (line.find("No objects") != std::string_view::npos) {
        // The all-zero record has name[0] == '\0', which is what loadPlateObjects tests to stop.
        rec = PlateObjectRecord{};
        return false;
    }
    // Resetting first clears motionXi and motionEta, which the text does not carry, so the
    // round-trip comparison in loadPlateObjects sees zeros on both sides.
    rec = PlateObjectRecord{};
    // Column 29 is not kept; name[29] is the terminator that nameText relies on.
    std::memcpy(rec.name.data(), text.data(), 29);
    rec.name[29] = '\0';
    rec.flag = text[30];
    // Every substr below lies inside the 82 bytes, so none of them can throw. Columns that no
    // field reads, such as 31 or 43-48, are not kept in the record.
    rec.raHours = fieldInt(all.substr(32, 2));
    rec.raMinutes = fieldInt(all.substr(35, 2));
    rec.raSeconds = fieldDouble(all.substr(38, 5));
    rec.declSign = text[49];
    rec.declDegrees = fieldInt(all.substr(50, 2));
    rec.declMinutes = fieldInt(all.substr(53, 2));
    rec.declSeconds = fieldDouble(all.substr(56, 4));
    rec.magnitude = fieldDouble(all.substr(69, 4));
    return true;
}

PlateObjectText PlateObjectToText(const PlateObjectRecord& rec) {
    PlateObjectText t;
    // Columns that no field owns stay blank, so a source record passes the check in
    // loadPlateObjects only if those columns are blank too.
    t.fill(' ');
    std::memcpy(t.data(), rec.name.data(), 29);
    t[30] = rec.flag;
    // put clips or blank-pads each printed value to its field width, so a value of three digits
    // loses its last digit.
    put(t, 32, 2, printedInt("%2ld", rec.raHours));
    put(t, 35, 2, printedInt("%2ld", rec.raMinutes));
    put(t, 38, 5, printed("%5.2f", rec.raSeconds));
    t[49] = rec.declSign;
    // The degrees are written unsigned because the sign goes in column 49.
    put(t, 50, 2, printedInt("%2ld", std::labs(rec.declDegrees)));
    put(t, 53, 2, printedInt("%2ld", rec.declMinutes));
    put(t, 56, 4, printed("%4.1f", rec.declSeconds));
    put(t, 69, 4, printed("%4.1f", rec.magnitude));
    // Columns 80-81 are zero bytes, so a matching source record must end with two zeros.
    t[80] = t[81] = '\0';
    return t;
}

bool IsObjectOnPlate(const PlateObjectRecord& rec, const ParsedPlate& plate, double tanRA, double tanDecl) {
    double xi = 0, eta = 0;
    GnomonicProject(rec.alpha(), rec.delta(), plate.alpha0(), plate.delta0(), xi, eta);
    // Both sides are taken as absolute values and compared with <=, so an object exactly on an
    // edge counts as on the plate.
    return std::fabs(xi) <= std::fabs(tanRA) && std::fabs(eta) <= std::fabs(tanDecl);
}

PlateObjects loadPlateObjects(std::string_view result, const std::string* motion, std::string_view plateLine) {
    PlateObjects out;
    const ParsedPlate plate = ParsePlateLine(plateLine);
    double tanRA = 0, tanDecl = 0;
    PlateHalfSizeTangents(plate, tanRA, tanDecl);
    std::size_t passed = 0;  // records that passed the check: the motion file's index
    bool endedByRecord = false;
    // Only whole 82-byte records are read; a shorter tail is ignored.
    for (std::size_t at = 0; at + kPlateObjectBytes <= result.size(); at += kPlateObjectBytes) {
        const std::span<const char, kPlateObjectBytes> text(result.data() + at, kPlateObjectBytes);
        PlateObjectRecord rec;
        PlateObjectFromText(text, rec);
        // Any record whose first byte is zero, not only the "No objects" record, ends loading here
        // with that notice.
        if (rec.name[0] == '\0') {
            out.messages.emplace_back(kNoObjectsMessage);
            endedByRecord = true;
            break;
        }
        // The record must be the text form of its own parse.
        const PlateObjectText again = PlateObjectToText(rec);
        PlateObjectRecord back;
        PlateObjectFromText(again, back);
        // Parsing must be exact both ways. A record reading " 5.5 " in the R.A. seconds parses to
        // 5.5 but prints back as " 5.50", so the bytes differ and loading stops; the records
        // already kept remain.
        if (!(back == rec) || !std::equal(again.begin(), again.end(), text.begin())) {
            out.messages.emplace_back(kConversionMessage);
            endedByRecord = true;
            break;
        }
        // Record k's rates are bytes 16k to 16k+15 of the motion file, read as two doubles in the
        // machine's layout. When the file is too short for this index, the object keeps zero
        // motion.
        if (motion != nullptr && (passed + 1) * 16 <= motion->size()) {
            double rates[2];
            std::memcpy(rates, motion->data() + passed * 16, 16);
            // Rates that are not finite leave the motion at zero.
            if (std::isfinite(rates[0]) && std::isfinite(rates[1])) {
                // The library writes rates of R.A. and Decl.; on the plate
                // the R.A. rate shrinks with the cosine of the declination.
                rec.motionXi = rates[0] * std::cos(rec.delta());
                rec.motionEta = rates[1];
            }
        }
        // passed also counts records that are off the plate, since the motion file has an entry
        // for every record that passed the check.
        ++passed;
        if (IsObjectOnPlate(rec, plate, tanRA, tanDecl)) {
            out.records.push_back(rec);
            PlateObjectText kept;
            // The source bytes are kept rather than the rewritten text; the check above has made
            // the two equal.
            std::copy(text.begin(), text.end(), kept.begin());
            out.texts.push_back(kept);
        }
    }
    // The motion notice is inserted first so that it shows before any notice from the loop; it is
    // added only if some record reached the motion step.
    if (motion == nullptr && passed > 0) out.messages.insert(out.messages.begin(), kMotionMessage);
    // endedByRecord prevents a second notice after the loop already gave one; an empty file, or
    // one whose objects are all off the plate, gets the no-objects notice here.
    if (!endedByRecord && out.records.empty()) out.messages.emplace_back(kNoObjectsMessage);
    return out;
}

fw::FileLimit plate_result_limit(const fw::Memory& memory) {
    // A record: the object list's line and its export (result_file_limit),
    // its motion, and on the plot its record and its text, which the
    // plot's lists hold room for up to twice over as they grow, and the
    // picture's copy of the record with its pixel; the run's bytes once
    // more.
    constexpr std::uint64_t length = kPlateObjectBytes;
    constexpr std::uint64_t record = sizeof(PlateObjectRecord);
    constexpr std::uint64_t perRecord = 96 + 2 * length + 16 + 2 * (record + length) + record + 8;
    // With a 96-byte record, perRecord is 96 + 164 + 16 + 356 + 96 + 8 = 736. Rounded up to whole
    // 82-byte units that is 9, and the added 1 for the run's own copy makes 10 bytes of memory per
    // byte of file.
    const fw::FileCost cost{1 + (perRecord + length - 1) / length, 0, fw::LineEnds::None};
    return fw::memory_file_limit(memory, cost, std::uint64_t{256} << 20, std::size_t{4} << 30);
}

namespace {
// The bytes of a regular file within limit; none when it cannot be read
// (error: why).
std::optional<std::string> read_run_file(const std::string& path, const fw::FileLimit& limit,
                                         std::string* error = nullptr) {
    fw::ReadResult read = fw::read_file(path, limit);
    // error is filled only when the caller asked for it; the motion read passes none.
    if (!read) {
        if (error != nullptr) *error = std::move(read.error);
        return std::nullopt;
    }
    return std::move(read.bytes);
}
}  // namespace

std::string PlateSearchRun::description() const {
    std::string out;
    // There are always two lines: a missing head, or one with fewer records, gives blank lines in
    // their place.
    for (std::size_t k = 0; k < 2; ++k) out += (head && k < head->size() ? (*head)[k] : std::string()) + "\r\n";
    return out;
}

PlateSearchRun readPlateSearchRun(const std::string& resultPath, std::string plateLine) {
    const std::filesystem::path dir = std::filesystem::path(resultPath).parent_path();
    PlateSearchRun run;
    run.plateLine = std::move(plateLine);
    run.result = read_run_file(resultPath, plate_result_limit(), &run.error);
    // The motion file is read only when the results were read; the head is read either way.
    if (run.result)
        run.motion =
            read_run_file((dir / std::string(zelvomat::files::kPlateMotion)).string(), fw::document_file_limit());
    run.head = readHeadFile((dir / std::string(zelvomat::files::kPlateHeader)).string(), 0, 8);
    return run;
}

bool CPlateListDoc::load(const std::string& path) {
    // A run given to the constructor is used as it is. Otherwise the files are read here once and
    // kept, so a later load parses the same bytes again.
    if (!run_) run_ = std::make_shared<const PlateSearchRun>(readPlateSearchRun(path, plateLine_));
    if (!run_->result) {
        setLoadError(run_->error);
        return false;
    }
    // Parsing happens on every load and uses the run's plate line, which is empty for a run read
    // without one.
    objects_ = loadPlateObjects(*run_->result, run_->motion ? &*run_->motion : nullptr, run_->plateLine);
    // Notices are shown in the order that loadPlateObjects collected them.
    for (const std::string& m : objects_.messages) fw::message(m);
    return true;
}

bool CPlateListDoc::save(const std::string& path) const {
    std::string bytes;
    // Only the records on the plate are saved, in their rewritten text form. Motion has no room in
    // the text and is not saved, and an empty list passes empty bytes to writeFile.
    for (const PlateObjectRecord& r : objects_.records) {
        const PlateObjectText t = PlateObjectToText(r);
        bytes.append(t.data(), t.size());
    }
    return writeFile(path, bytes);
}

}  // namespace zelvo
