// The layout of "setpar": its records encoded and decoded, record 6 checked.
// Keeps no state: the main program takes these objects too.
#include <cmath>
#include <cstdio>

#include "core/constants.h"
#include "core/setpar.h"
#include "io/fields.h"
#include "io/files.h"

namespace zelvomat {

using namespace setpar;

// Reads the eight fields of record 6 from their fixed offsets, little-endian; they end at byte 40,
// so bytes 40 to 79 of the record are never read.
PackageParams decode_params(io::Bytes rec) {
    PackageParams p;
    p.catalogue_epoch = io::get_f64(rec, kParEpoch);
    p.objects = io::get_i32(rec, kParObjects);
    p.numbered = io::get_i32(rec, kParNumbered);
    p.special = io::get_i32(rec, kParSpecial);
    p.first_year = io::get_i16(rec, kParFirstYear);
    p.last_year = io::get_i16(rec, kParLastYear);
    p.eph_first_jd = io::get_f64(rec, kParEphFirst);
    p.eph_last_jd = io::get_f64(rec, kParEphLast);
    return p;
}

// Writes only the eight fields, so bytes 40 to 79 of rec keep whatever the caller left there;
// encode_settings hands it a zero-filled record.
void encode_params(io::MutBytes rec, const PackageParams& p) {
    io::put_f64(rec, kParEpoch, p.catalogue_epoch);
    io::put_i32(rec, kParObjects, p.objects);
    io::put_i32(rec, kParNumbered, p.numbered);
    io::put_i32(rec, kParSpecial, p.special);
    io::put_i16(rec, kParFirstYear, p.first_year);
    io::put_i16(rec, kParLastYear, p.last_year);
    io::put_f64(rec, kParEphFirst, p.eph_first_jd);
    io::put_f64(rec, kParEphLast, p.eph_last_jd);
}

namespace {

// Julian dates the calendar routines serve (years -4712 to about 270000).
constexpr double kLatestJd = 1.0e8;

// Rejects NaN, both infinities, negative dates and dates from 1.0e8 on: 2451545.0 passes, -0.5 and
// NaN fail.
bool usable_jd(double jd) { return std::isfinite(jd) && jd >= 0.0 && jd < kLatestJd; }

// Non-finite values, infinities included, print as "NaN" and never reach fmt_f.
std::string jd_text(double jd) { return std::isfinite(jd) ? std::string(io::trim(io::fmt_f(jd, 20, 1))) : "NaN"; }

// Produces messages such as: The settings file "setpar" is damaged: record 6 counts no objects.
Status damaged_file(std::string_view file, const std::string& why) {
    return error_status("The settings file \"" + std::string(file) + "\" is damaged: " + why + ".");
}

// The checks of record 6 and 7, their messages naming file.
Status params_status(const PackageParams& p, std::string_view file) {
    auto damaged = [file](int record, const std::string& why) {
        return damaged_file(file, "record " + std::to_string(record) + " " + why);
    };
    // The checks run in this order and only the first failure is reported.
    if (!usable_jd(p.catalogue_epoch))
        return damaged(kRecParams, "gives the catalogue epoch JD " + jd_text(p.catalogue_epoch));
    // Zero objects pass here and are refused only by package_status; 100 objects with 120 numbered
    // fail.
    if (p.objects < 0 || p.numbered < 0 || p.numbered > p.objects)
        return damaged(kRecParams, "counts " + std::to_string(p.objects) + " objects of which " +
                                       std::to_string(p.numbered) + " are numbered");
    if (p.special < 0)
        return damaged(kRecParams, "counts " + std::to_string(p.special) + " objects of the special list");
    // Only both dates exactly 0 mean no ephemeris file; otherwise the span must be strictly
    // increasing, so 2451545 to 2451545 fails.
    const bool no_file = p.eph_first_jd == 0.0 && p.eph_last_jd == 0.0;
    if (!no_file && !(usable_jd(p.eph_first_jd) && usable_jd(p.eph_last_jd) && p.eph_first_jd < p.eph_last_jd))
        return damaged(kRecParams, "gives the planetary ephemeris file the span JD " + jd_text(p.eph_first_jd) +
                                       " to " + jd_text(p.eph_last_jd));
    // Years 0 to 0 mean none and return at once; otherwise 1 to 9999 in order, with a single year
    // such as 2024 to 2024 allowed.
    const bool no_years = p.first_year == 0 && p.last_year == 0;
    if (no_years) return ok_status();
    if (p.first_year < 1 || p.first_year > p.last_year || p.last_year > 9999)
        return damaged(kRecParams, "gives the package years " + std::to_string(p.first_year) + " to " +
                                       std::to_string(p.last_year));
    return ok_status();
}

// Reports the first negative count with a year numbered from 1: counts[2] = -5 gives "package year
// 3 -5 records".
Status opposition_status(const std::array<std::int32_t, 5>& counts, std::string_view file) {
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] < 0)
            return damaged_file(file, "record " + std::to_string(kRecOppCounts) +
                                          " gives the opposition file of package year " + std::to_string(i + 1) + " " +
                                          std::to_string(counts[i]) + " records");
    return ok_status();
}

}  // namespace

// The public checks take their messages from the settings file name files::kSettings;
// check_settings passes its own name instead.
Status check_params(const PackageParams& p) { return params_status(p, files::kSettings); }

Status check_opposition_counts(const std::array<std::int32_t, 5>& counts) {
    return opposition_status(counts, files::kSettings);
}

namespace {

// Record n occupies bytes (n - 1) x 80 to n x 80 - 1, so record 14 is bytes 1040 to 1119; the
// buffer must already hold record n.
io::MutBytes record(std::vector<std::uint8_t>& file, int n) {
    return io::MutBytes(file.data() + (n - 1) * kRecordLength, kRecordLength);
}
io::Bytes record(io::Bytes file, int n) { return file.subspan((n - 1) * kRecordLength, kRecordLength); }

}  // namespace

// Path lengths are checked before anything is built, so a failure returns no partial file; a path
// of exactly 80 characters fits.
Result<std::vector<std::uint8_t>> encode_settings(const PackageSettings& s) {
    for (const std::string* t : {&s.ephemeris_path, &s.data_dir, &s.temp_dir})
        if (t->size() > kPathLength)
            return error_status("the path \"" + *t + "\" is longer than the 80 characters of its settings record");
    // The zero fill leaves every byte not written below at 0, for example bytes 8 to 79 of record
    // 9 and bytes 48 to 79 of records 11 to 13.
    std::vector<std::uint8_t> out(kRecordCount * kRecordLength, 0);
    // The 60 list entries go 20 to a record: 0 to 19 into record 1, 20 to 39 into record 2, 40 to
    // 59 into record 10.
    for (int i = 0; i < 20; ++i) {
        io::put_i32(record(out, kRecEmpephList1), 4 * i, s.empeph_list[i]);
        io::put_i32(record(out, kRecEmpephList2), 4 * i, s.empeph_list[20 + i]);
        io::put_i32(record(out, kRecEmpephList3), 4 * i, s.empeph_list[40 + i]);
    }
    io::put_text(record(out, kRecEphemerisPath), 0, kPathLength, s.ephemeris_path);
    io::put_text(record(out, kRecDataDir), 0, kPathLength, s.data_dir);
    io::put_text(record(out, kRecTempDir), 0, kPathLength, s.temp_dir);
    encode_params(record(out, kRecParams), s.params);
    for (int i = 0; i < kPackageYears; ++i) {
        io::put_i32(record(out, kRecOppCounts), 4 * i, s.opp_counts[i]);
        io::put_i32(record(out, kRecElementValues), 4 * i, s.element_values[i]);
    }
    io::put_i32(record(out, kRecSlopeList), 0, s.slope_word1);
    // The slope-list length sits in bytes 4 to 7 of record 9, after the word read as slope_word1.
    io::put_i32(record(out, kRecSlopeList), kSlopeCount, s.slope_count);
    // Each perturber takes six doubles, 48 bytes, in its own record: perturbers 0, 1 and 2 go to
    // records 11, 12 and 13.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 6; ++i) io::put_f64(record(out, kRecPerturber1 + k), 8 * i, s.perturbers[k][i]);
    io::put_i32(record(out, kRecEditionFlag), 0, s.comet_edition);
    return out;
}

// Needs at least 1120 bytes; anything after record 14 is ignored.
Result<PackageSettings> decode_settings(io::Bytes bytes) {
    if (bytes.size() < kRecordCount * kRecordLength) return error_status("the settings file has fewer than 14 records");
    PackageSettings s;
    for (int i = 0; i < 20; ++i) {
        s.empeph_list[i] = io::get_i32(record(bytes, kRecEmpephList1), 4 * i);
        s.empeph_list[20 + i] = io::get_i32(record(bytes, kRecEmpephList2), 4 * i);
        s.empeph_list[40 + i] = io::get_i32(record(bytes, kRecEmpephList3), 4 * i);
    }
    // Only the right end is trimmed, so leading blanks of a path record stay in the string.
    s.ephemeris_path = std::string(io::trim_right(io::get_text(record(bytes, kRecEphemerisPath), 0, kPathLength)));
    s.data_dir = std::string(io::trim_right(io::get_text(record(bytes, kRecDataDir), 0, kPathLength)));
    s.temp_dir = std::string(io::trim_right(io::get_text(record(bytes, kRecTempDir), 0, kPathLength)));
    s.params = decode_params(record(bytes, kRecParams));
    for (int i = 0; i < kPackageYears; ++i) {
        s.opp_counts[i] = io::get_i32(record(bytes, kRecOppCounts), 4 * i);
        s.element_values[i] = io::get_i32(record(bytes, kRecElementValues), 4 * i);
    }
    s.slope_word1 = io::get_i32(record(bytes, kRecSlopeList), 0);
    s.slope_count = io::get_i32(record(bytes, kRecSlopeList), kSlopeCount);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 6; ++i) s.perturbers[k][i] = io::get_f64(record(bytes, kRecPerturber1 + k), 8 * i);
    s.comet_edition = io::get_i32(record(bytes, kRecEditionFlag), 0);
    return s;
}

namespace {

// The values every package holds, of which a file that lost its bytes (cut
// short and filled up with zeros, as a crash while it was written can leave
// it) holds zeros or blanks: the ephemeris path and the data directory
// (records 3, 4), a catalogue epoch, objects in the catalogue, the span of
// the planetary ephemeris file and the package years (record 6), and the
// three perturbing minor planets (records 11 to 13), each with its mean
// motion.
Status package_status(const PackageSettings& s, std::string_view file) {
    auto damaged = [file](int record, const std::string& why) {
        return damaged_file(file, "record " + std::to_string(record) + " " + why);
    };
    if (s.ephemeris_path.empty()) return damaged(kRecEphemerisPath, "holds no path");
    if (s.data_dir.empty()) return damaged(kRecDataDir, "holds no path");
    const PackageParams& p = s.params;
    // An epoch of exactly 0 is a valid date for params_status but is taken here as a value that
    // was never written.
    if (p.catalogue_epoch == 0.0) return damaged(kRecParams, "gives no catalogue epoch");
    if (p.objects == 0) return damaged(kRecParams, "counts no objects");
    if (p.eph_first_jd == 0.0 && p.eph_last_jd == 0.0)
        return damaged(kRecParams, "gives no span of the planetary ephemeris file");
    if (p.first_year == 0 && p.last_year == 0) return damaged(kRecParams, "gives no package years");
    // A perturbing minor planet goes round the Sun in less than ten
    // thousand years.
    constexpr double kLeastMeanMotion = kTwoPi / (10000.0 * 365.25);
    // The bound is 2π / 3652500, about 1.72e-6 radians per day; a mean motion of 0, a negative one
    // or any smaller one fails.
    for (std::size_t k = 0; k < s.perturbers.size(); ++k)
        if (const double n = s.perturbers[k][5]; !(n > kLeastMeanMotion)) {
            char text[32];
            // %.6g keeps the value short, printing 0 as "0" and 1.2e-7 as "1.2e-07".
            std::snprintf(text, sizeof text, "%.6g", n);
            return damaged(kRecPerturber1 + static_cast<int>(k),
                           "holds no elements of a perturbing minor planet: its mean motion is " + std::string(text) +
                               " radians per day");
        }
    return ok_status();
}

}  // namespace

// Checks run from the cheapest up: size, control characters in the path records, the range checks
// of records 6, 7, 9 and 11 to 13, and last the presence checks of package_status.
Status check_settings(io::Bytes bytes, std::string_view file) {
    if (bytes.size() < kRecordCount * kRecordLength)
        return damaged_file(file, "it has fewer than " + std::to_string(kRecordCount) + " records");
    // The path records: text, blank-padded (zero bytes after the text are
    // taken as padding too).
    for (int n : {kRecEphemerisPath, kRecDataDir, kRecTempDir}) {
        const io::Bytes rec = record(bytes, n);
        std::size_t end = rec.size();
        while (end > 0 && (rec[end - 1] == ' ' || rec[end - 1] == 0)) --end;
        for (std::size_t i = 0; i < end; ++i)
            if (rec[i] < 0x20 || rec[i] == 0x7F)
                return damaged_file(file, "record " + std::to_string(n) + " holds no path: column " +
                                              std::to_string(i + 1) + " holds the control character " +
                                              std::to_string(rec[i]));
    }
    // The dereference holds because decode_settings fails only on a file shorter than 14 records,
    // already refused above.
    const PackageSettings s = *decode_settings(bytes);
    ZEL_TRY(params_status(s.params, file));
    ZEL_TRY(opposition_status(s.opp_counts, file));
    if (s.slope_count < 0)
        return damaged_file(file, "record " + std::to_string(kRecSlopeList) + " counts " +
                                      std::to_string(s.slope_count) + " entries of the slope list");
    // Any NaN or infinite element fails here, including the mean motion that package_status later
    // compares.
    for (std::size_t k = 0; k < s.perturbers.size(); ++k)
        for (double v : s.perturbers[k])
            if (!std::isfinite(v))
                return damaged_file(file, "record " + std::to_string(kRecPerturber1 + static_cast<int>(k)) +
                                              " holds elements of a perturbing minor planet that are not numbers");
    // Runs last because a zero-filled file passes the range checks above (epoch 0, years 0 to 0,
    // span 0 to 0), and only these presence checks refuse it.
    return package_status(s, file);
}

}  // namespace zelvomat
