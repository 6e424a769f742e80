// The ephemeris task record (ephrecord.h).
#include "tasks/ephrecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "io/fields.h"
#include "io/files.h"
#include "io/recfile.h"
#include "io/textfile.h"

namespace zelvomat {

namespace {

using namespace eph_field;

// The layout is contiguous: every field starts where the previous one ends
// and the last ends at the record length.
constexpr RecordField kOrder[] = {
    objectKey,       firstNumber,      lastNumber,         objectName,
    firstOpposition, lastOpposition,   objectListFile,     headingsSwitch,
    coordinateType,  positionKind,     mainPlane,          equinox,
    centreIndex,     observerKind,     observerMode,       observatoryCode,
    placeName,       siteLongitude,    rhoCosPhi,          rhoSinPhi,
    geoLongitude,    geoLatitude,      geoHeight,          intervalKind,
    oppositionYear,  coverage,         oppositionStep,     beginDate,
    endDate,         intervalStep,     outputKind,         restrictionSwitch,
    lowerBound,      upperBound,       restrictionMode,    motionModel,
    perturbers,      relativisticSun,  elementOrder,       coordinateOrder,
    elementListFile, elementListOrder, coordinateListFile, coordinateListOrder,
};
// Walks kOrder at compile time and requires each field's offset to equal the end of the one
// before, and the last end to equal kLength. For example, objectKey covers offsets 0-3, so
// firstNumber must start at 4.
constexpr bool contiguous() {
    std::size_t at = 0;
    for (const auto& f : kOrder) {
        if (f.offset != at) return false;
        at = f.end();
    }
    return at == EphTaskRecord::kLength;
}
// If a field in eph_field is widened or moved without shifting the fields after it, the layout
// gains a gap or an overlap and the build stops here.
static_assert(contiguous(), "the task record's fields must tile its 1418 bytes");

// Ten two-digit entries, which exactly fill the 2 x 10 characters of the order fields. The list
// defaults reuse the same texts.
constexpr std::string_view kElementOrderDefault = "01020304050708091011";
constexpr std::string_view kCoordinateOrderDefault = "01020304050607080910";

// The fields that a new ephemeris record and a new O-C record share: motion
// model, perturbers, relativistic term, column orders and orbit list files.
void put_orbit_defaults(EphTaskRecord& r) {
    // A 13-character field starting at motionModel covers the model byte and all 12 perturber
    // bytes in one write. The result is model '1' with every perturber on; the relativistic byte
    // at offset 1177 is set separately.
    r.set(RecordField{motionModel.offset, 1, 13}, "1111111111111");  // columns 1165-1177
    r.set(relativisticSun, "0");
    r.set(elementOrder, kElementOrderDefault);
    r.set(coordinateOrder, kCoordinateOrderDefault);
    r.set(elementListFile, files::kElementListDefault);
    r.set(elementListOrder, kElementOrderDefault);
    r.set(coordinateListFile, files::kCoordinateListDefault);
    r.set(coordinateListOrder, kCoordinateOrderDefault);
}

// Loads look their file up through io::find_file, while the save functions below pass the bare
// file name.
std::string work_path(std::string_view name) { return io::find_file("", name); }

// Both ranges are 1-based. Any other value throws, so no offset outside the 40-element repeated
// fields is ever computed.
void check_entry(int block, int quantity) {
    if (block < 1 || block > EphTaskRecord::kBlocks || quantity < 1 || quantity > EphTaskRecord::kQuantities)
        throw std::out_of_range("restriction entry out of range");
}

// The 1-based element index within the 40-element restriction fields. For block 3 and quantity 2
// this gives 10 x 2 + 2 = 22, and lowerBound.element(22) starts at offset 363 + 21 x 10 = 573.
int entry(int block, int quantity) {
    check_entry(block, quantity);
    return EphTaskRecord::kQuantities * (block - 1) + quantity;
}

// The form of each restriction type's bound (see ephrecord.h).
struct TypeForm {
    // restriction_width counts the mask only up to its last non-blank character.
    std::string_view mask;  // blank-padded to ten characters
    int decimals;
};
// clang-format off
constexpr TypeForm kForms[kRestrictionTypes] = {
    {"5223222222", 6},  //  1 +xx.xxxxxx   AU
    {"5232222222", 7},  //  2 +x.xxxxxxx   AU/day
    {"223222    ", 3},  //  3 xx.xxx       km/s
    {"222222322 ", 2},  //  4 hhmmss.ss
    {"522222232 ", 1},  //  5 +ddmmss.s
    {"5222222322", 2},  //  6 +hhmmss.ss   per day
    {"522222232 ", 1},  //  7 +ddmmss.s    per day
    {"22232     ", 1},  //  8 ddd.d        degrees
    {"2232      ", 1},  //  9 xx.x         magnitude
    {"222222232 ", 1},  // 10 dddmmss.s
    {"522232    ", 1},  // 11 +ddd.d       degrees
    {"223222222 ", 6},  // 12 xx.xxxxxx    AU
    {"          ", 0},  // 13 none
    {"          ", 0},  // 14 no quantity
};
// clang-format on

}  // namespace

// Every record, including the default records and those built by from_bytes, starts from this
// all-blank buffer.
EphTaskRecord::EphTaskRecord() { buf_.fill(' '); }

// Each set pads its text to the field width, so only the listed fields differ from blanks.
// put_orbit_defaults writes only offsets 1164 and later, so it overwrites nothing set above.
EphTaskRecord EphTaskRecord::defaults() {
    EphTaskRecord r;
    r.set(objectKey, "NUMB");
    r.set(firstNumber, "1");
    r.set(lastNumber, "1");
    r.set(headingsSwitch, "ISHD");
    r.set(coordinateType, "SPH");
    r.set(positionKind, "AST");
    r.set(mainPlane, "EQT");
    r.set(equinox, "2000");
    // Two-digit fields hold right-justified digits, so centre 3 is stored as a blank followed by
    // '3'.
    r.set(centreIndex, " 3");
    r.set(observerKind, "GEO");
    r.set(observerMode, "1");
    r.set(observatoryCode, " 95");
    r.set(intervalKind, "ARBT");
    r.set(beginDate, "20010101.00000");
    r.set(endDate, "20010111.00000");
    r.set(intervalStep, "1.0000000");
    r.set(outputKind, "EMP");
    r.set(restrictionSwitch, std::string(restrictionSwitch.size(), '1'));
    r.set(restrictionMode, "2");
    put_orbit_defaults(r);
    return r;
}

// Apart from the orbit defaults and the key, the record stays blank.
EphTaskRecord EphTaskRecord::oc_defaults() {
    EphTaskRecord r;
    put_orbit_defaults(r);
    r.set(objectKey, "ZELV");
    return r;
}

// Only the first kLength bytes are copied, so a longer input is accepted with its tail dropped.
Result<EphTaskRecord> EphTaskRecord::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kLength)
        return error_status("task record of " + std::to_string(bytes.size()) + " bytes, " + std::to_string(kLength) +
                            " expected");
    EphTaskRecord r;
    std::memcpy(r.buf_.data(), bytes.data(), kLength);
    return r;
}

// The view points into this record's own buffer and is valid only while the record exists and is
// unchanged.
std::span<const std::uint8_t> EphTaskRecord::bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(buf_.data()), kLength};
}

// There is no bounds check; f must lie inside the record, as every eph_field constant and every
// element() of a repeated field does.
std::string_view EphTaskRecord::get(RecordField f) const { return {buf_.data() + f.offset, f.size()}; }

Result<std::int64_t> EphTaskRecord::get_int(RecordField f) const { return io::read_int(get(f)); }

// memcpy copies exactly f.size() bytes, so this relies on io::pad returning text of the field's
// size, blank-padded or cut.
void EphTaskRecord::set(RecordField f, std::string_view text) {
    const std::string v = io::pad(text, f.size());
    std::memcpy(buf_.data() + f.offset, v.data(), f.size());
}

// Trailing blanks are trimmed before the length test, so "abc   " fits a 3-character field. When
// the text is refused, the buffer is left untouched.
Status EphTaskRecord::set_name(RecordField f, std::string_view text) {
    const std::string_view t = io::trim_right(text);
    if (t.size() > f.size())
        return error_status("name too long for its field (" + std::to_string(f.size()) +
                            " characters): " + std::string(t));
    set(f, t);
    return ok_status();
}

// Any '*' in the text from io::fmt_i is taken as a number that overflowed its width, and the field
// is then not written.
Status EphTaskRecord::set_int(RecordField f, std::int64_t value) {
    const std::string v = io::fmt_i(value, static_cast<int>(f.size()));
    if (v.find('*') != std::string::npos)
        return error_status("number " + std::to_string(value) + " too long for its field");
    set(f, v);
    return ok_status();
}

// These are static because they only compute positions; entry() throws for an invalid block or
// quantity.
RecordField EphTaskRecord::switch_field(int block, int quantity) {
    return restrictionSwitch.element(entry(block, quantity));
}
RecordField EphTaskRecord::lower_field(int block, int quantity) { return lowerBound.element(entry(block, quantity)); }
RecordField EphTaskRecord::upper_field(int block, int quantity) { return upperBound.element(entry(block, quantity)); }

// Only the key and this choice's fields change; the other choices' fields keep their text.
void EphTaskRecord::store_numbers(std::string_view first, std::string_view last) {
    set(objectKey, "NUMB");
    set(firstNumber, first);
    set(lastNumber, last);
}

void EphTaskRecord::store_object_name(std::string_view name) {
    set(objectKey, "NAME");
    set(objectName, name);
}

void EphTaskRecord::store_oppositions(std::string_view first, std::string_view last) {
    set(objectKey, "OPPO");
    set(firstOpposition, first);
    set(lastOpposition, last);
}

// The name is checked before the key is set, so a refused file name leaves both the key and the
// file field as they were.
Status EphTaskRecord::store_object_list(std::string_view file_name) {
    ZEL_TRY(set_name(objectListFile, file_name));
    set(objectKey, "LIST");
    return ok_status();
}

void EphTaskRecord::store_frame(std::string_view coordinate_type, std::string_view position_kind,
                                std::string_view main_plane, std::string_view equinox_code) {
    set(coordinateType, coordinate_type);
    set(positionKind, position_kind);
    set(mainPlane, main_plane);
    set(equinox, equinox_code);
}

// Both ranges are checked before anything is written, so a rejected call changes nothing.
Status EphTaskRecord::store_centre(int centre_index, std::string_view observer_kind, int observer_mode,
                                   const ObserverEntry& e) {
    if (centre_index < 0 || centre_index > 13)
        return error_status("centre index " + std::to_string(centre_index) + " is not 0-13");
    if (observer_mode < 1 || observer_mode > 4)
        return error_status("observer mode " + std::to_string(observer_mode) + " is not 1-4");
    // The place name is the only write here that can fail, since 0-13 and 1-4 always fit their
    // fields. Doing it first means a refused name leaves the record unchanged.
    if (observer_kind == "TOP" && observer_mode == 2) ZEL_TRY(set_name(placeName, e.place));
    ZEL_TRY(set_int(centreIndex, centre_index));
    set(observerKind, observer_kind);
    ZEL_TRY(set_int(observerMode, observer_mode));
    // For "GEO" the topocentric fields are not touched and keep whatever they held before.
    if (observer_kind != "TOP") return ok_status();
    switch (observer_mode) {
        case 1:
        case 2:  // the place name of mode 2 is written above
            set(observatoryCode, e.code);
            break;
        case 3:
            set(siteLongitude, e.site_longitude);
            set(rhoCosPhi, e.rho_cos_phi);
            set(rhoSinPhi, e.rho_sin_phi);
            break;
        // Only mode 4 reaches this branch, because the mode was limited to 1-4 above.
        default:
            set(geoLongitude, e.geo_longitude);
            set(geoLatitude, e.geo_latitude);
            set(geoHeight, e.geo_height);
            break;
    }
    return ok_status();
}

// The NOPP kind code is written with its three fields; the ARBT fields keep their content.
void EphTaskRecord::store_opposition_interval(std::string_view year, std::string_view coverage_days,
                                              std::string_view step) {
    set(intervalKind, "NOPP");
    set(oppositionYear, year);
    set(coverage, coverage_days);
    set(oppositionStep, step);
}

void EphTaskRecord::store_arbitrary_interval(std::string_view begin, std::string_view end, std::string_view step) {
    set(intervalKind, "ARBT");
    set(beginDate, begin);
    set(endDate, end);
    set(intervalStep, step);
}

void EphTaskRecord::store_output(std::string_view output_kind) { set(outputKind, output_kind); }

// The codes are trimmed first, so the blank-padded texts read back from the record compare equal.
// For example, "REC" with "POS" gives 1, and an unknown plane gives 0, the same as REC with EMP.
int EphTaskRecord::restriction_base(std::string_view coordinate_type, std::string_view main_plane,
                                    std::string_view output_kind) {
    if (io::trim(coordinate_type) == "REC") return io::trim(output_kind) == "EMP" ? 0 : 1;
    const std::string_view p = io::trim(main_plane);
    if (p == "EQT") return 2;
    if (p == "ECL") return 3;
    if (p == "HRZ") return 4;
    return 0;
}

// The base is computed from codes already in the buffer, so store_frame and store_output must come
// first. For SPH with ECL and restrictions set, the base is 3, the digit is 7 and block 3 is
// written.
int EphTaskRecord::store_restrictions(bool restricted, bool reject_solitary,
                                      std::span<const RestrictionEntry, kQuantities> entries) {
    const int base = restriction_base(get(coordinateType), get(mainPlane), get(outputKind));
    const int digit = restricted ? base + 4 : base;
    // The digit ranges over 0-8, so it always fits the one-character field.
    buf_[restrictionMode.offset] = static_cast<char>('0' + digit);
    // This return covers every unrestricted case, and also REC with EMP when restricted (0 + 4 =
    // 4). Those calls write only the mode digit and never reach switch_field with block 0.
    if (digit <= 4) return digit;
    set(headingsSwitch, reject_solitary ? "NOHD" : "ISHD");
    // All ten switches of the block are reset to '1' first, so entries switched on earlier are
    // cleared. Their bound texts stay in the buffer.
    for (int q = 1; q <= kQuantities; ++q) set(switch_field(base, q), "1");
    for (int q = 1; q <= kQuantities; ++q) {
        const RestrictionEntry& e = entries[static_cast<std::size_t>(q - 1)];
        if (!e.on) continue;
        set(switch_field(base, q), "2");
        set(lower_field(base, q), e.lower);
        set(upper_field(base, q), e.upper);
    }
    return digit;
}

// The model byte is always written; the perturber and relativistic bytes keep their old content
// unless the model is '2'.
void EphTaskRecord::store_motion(char model, std::string_view perturber_digits, char relativistic_sun) {
    buf_[motionModel.offset] = model;
    if (model != '2') return;
    set(perturbers, perturber_digits);
    buf_[relativisticSun.offset] = relativistic_sun;
}

// ---- Restriction types -------------------------------------------------------

std::string_view restriction_mask(int type) {
    // Types are 1-based; an invalid type gives an empty view.
    if (type < 1 || type > kRestrictionTypes) return {};
    return kForms[type - 1].mask;
}

// For example, type 3 "223222    " gives 6, while the all-blank types 13 and 14 and an invalid
// type give 0.
int restriction_width(int type) { return static_cast<int>(io::trim_right(restriction_mask(type)).size()); }

// Invalid types return 0, like types 13 and 14.
int restriction_decimals(int type) {
    if (type < 1 || type > kRestrictionTypes) return 0;
    return kForms[type - 1].decimals;
}

// ---- Files -------------------------------------------------------------------

Result<EphTaskRecord> load_task_record(const std::string& path) {
    // Any read failure is passed on as it is. A file that is too short gets the path added to the
    // message from from_bytes.
    auto bytes = io::read_file_bytes(path);
    if (!bytes) return bytes.status();
    auto rec = EphTaskRecord::from_bytes(*bytes);
    if (!rec) return error_status(path + ": " + rec.message());
    return rec;
}

Status save_task_record(const std::string& path, const EphTaskRecord& rec) {
    return io::write_file_bytes(path, rec.bytes());
}

// Each load/save pair uses the same file name, but only the loads go through work_path.
Result<EphTaskRecord> load_eph_task() { return load_task_record(work_path(files::kEphTask)); }
Status save_eph_task(const EphTaskRecord& rec) { return save_task_record(std::string(files::kEphTask), rec); }
Result<EphTaskRecord> load_eph_check() { return load_task_record(work_path(files::kEphCheck)); }
Status save_eph_check(const EphTaskRecord& rec) { return save_task_record(std::string(files::kEphCheck), rec); }
// The result of std::remove is ignored, so a missing "eph.cf1" is not reported.
void remove_eph_check() { std::remove(std::string(files::kEphCheck).c_str()); }
Result<EphTaskRecord> load_oc_task() { return load_task_record(work_path(files::kOcTask)); }
Status save_oc_task(const EphTaskRecord& rec) { return save_task_record(std::string(files::kOcTask), rec); }

// The key is forced to "ZELV" even when "omc.cfg" loaded and held another key.
EphTaskRecord load_oc_task_or_defaults() {
    auto rec = load_oc_task();
    EphTaskRecord r = rec ? std::move(*rec) : EphTaskRecord::oc_defaults();
    r.set(eph_field::objectKey, "ZELV");
    return r;
}

// The text is written as raw bytes, without a line end or terminator.
Status write_minor_file(std::string_view number_text) {
    return io::write_file_bytes(
        std::string(files::kMinorCentre),
        std::span(reinterpret_cast<const std::uint8_t*>(number_text.data()), number_text.size()));
}

// The file is looked up through work_path, and only its first line is returned.
Result<std::string> read_minor_file() { return io::read_first_line(work_path(files::kMinorCentre)); }

}  // namespace zelvomat
