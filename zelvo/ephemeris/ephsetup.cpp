// The ephemeris set-up (ephsetup.h): loading and checking the task record,
// the check protocol of the typed fields, Run with the store of the pages,
// and the run of the ephemeris driver.
#include "zelvo/ephemeris/ephsetup.h"

#include <cstdio>
#include <cstring>

#include "framework/binfile.h"
#include "framework/messages.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/app/tables.h"
#include "zelvomat/core/setpar.h"
#include "zelvomat/io/bytes.h"
#include "zelvomat/io/files.h"

namespace zelvo::eph {

namespace F = zelvomat::eph_field;
using zelvomat::EphTaskRecord;

// record starts from the context's EphRecord, the buffer that load checks when no task file can be
// read.
EphSetup::EphSetup(AppContext& c, Library& l) : ctx(c), lib(l), record(c.EphRecord) {}

PackageYears packageYears(const std::string& workDir) {
    namespace sp = zelvomat::setpar;
    const fw::ReadResult read =
        fw::read_file(workDir + std::string(zelvomat::files::kSettings), fw::kMaxSettingsFileBytes);
    // The parameter record number is 1-based, so its bytes start (kRecParams - 1) record lengths
    // into the settings file.
    constexpr std::size_t kAt = (sp::kRecParams - 1) * sp::kRecordLength;
    std::array<std::uint8_t, sp::kRecordLength> rec{};
    // A missing or short settings file gives empty years, and defaultTaskRecord then keeps the
    // plain defaults.
    if (!read || read.bytes.size() < kAt + rec.size()) return {};
    std::memcpy(rec.data(), read.bytes.data() + kAt, rec.size());
    const zelvomat::PackageParams params = zelvomat::decode_params(rec);
    const int first = params.first_year, last = params.last_year;
    // Years outside 1-9999, or a last year before the first, are treated as unknown.
    if (first < 1 || last < first || last > 9999) return {};
    return {first, last};
}

EphTaskRecord defaultTaskRecord(PackageYears years, std::chrono::year_month_day today) {
    using namespace std::chrono;
    EphTaskRecord r = EphTaskRecord::defaults();
    // Without a valid year range, the dates of the default record are left unchanged.
    if (years.first < 1 || years.last < years.first) return r;
    constexpr days kSpan{10};
    const sys_days first{year{years.first} / January / 1}, end{year{years.last} / December / 31};
    sys_days begin = first;
    // Today is used only when it falls inside the package range, and it is moved back so the
    // 10-day interval ends by the last day. A today five days before the last day therefore begins
    // the interval ten days before the last day. A today outside the range, or an invalid one,
    // begins it on the first day of the first year.
    if (const sys_days t{today}; today.ok() && t >= first && t <= end) begin = std::min(t, end - kSpan);
    auto text = [](sys_days d) {
        const year_month_day c{d};
        char buf[32];
        // Dates are written as year, month and day digits followed by ".00000", which is the text
        // form of the begin and end fields.
        std::snprintf(buf, sizeof buf, "%04d%02u%02u.00000", static_cast<int>(c.year()),
                      static_cast<unsigned>(c.month()), static_cast<unsigned>(c.day()));
        return std::string(buf);
    };
    r.set(zelvomat::eph_field::beginDate, text(begin));
    r.set(zelvomat::eph_field::endDate, text(begin + kSpan));
    return r;
}

bool EphSetup::load() {
    // The check state and the code key from an earlier set-up are cleared first, so no stale
    // pending edit or restriction layout carries over.
    check = {};
    ctx.EphemerisMode = true;
    ctx.EphCodeKey.clear();
    // The record as saved by the last Run; whatever the buffer holds is
    // checked when the file is missing or short.
    auto loaded = zelvomat::load_eph_task();
    if (loaded.ok()) record = *loaded;
    int err = 0;
    std::array<int, 7> st{};
    // The record is checked by writing it to the check file and asking the library; when it cannot
    // be written, err is set to 2 and the record is treated as wrong.
    if (zelvomat::save_eph_check(record).ok())
        lib.confl(err, st.data());
    else
        err = 2;
    // The check file is removed whatever the outcome.
    zelvomat::remove_eph_check();
    // A task file that could not be loaded also asks for a new record, even when the buffer held
    // in the context passed the check.
    if (err != 0 || !loaded.ok()) {
        if (fw::message("No configuration file or it's wrong. Create new?", fw::Buttons::YesNo, fw::Icon::Question) !=
            fw::Answer::Yes) {
            fw::message("Copy configuration file from another folder\nor repeate call and create new configuration");
            // Declining the new record leaves the set-up closed and the pages unread.
            return false;
        }
        const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        // The new record spans 10 days, starting within the package years near today.
        record = defaultTaskRecord(packageYears(ctx.WorkDir), std::chrono::year_month_day{today});
    }
    initPages();
    return true;
}

void EphSetup::initPages() {
    // The order in which the pages read the record: each may look at the
    // pages before it.
    initFramePages();
    initCentrePage();
    initObjectPage();
    initIntervalPage();
    initRestrictionsPage();
    // The accuracy page reads the raw record text. Its flag is true for object choices above 3,
    // the choices StoreTaskRecord writes nothing for.
    accuracy.initFromRecord(std::string_view(record.text().data(), record.text().size()), object.radio > 3);
    // Cleared again because filling the pages may have marked a field as edited.
    check = {};
}

// ---- The check protocol ---------------------------------------------------------

std::optional<FieldError> EphSetup::checkPending(bool fromTree) {
    // Nothing is pending, so there is nothing to check.
    if (!check.pending()) return std::nullopt;
    std::optional<FieldError> e;
    switch (check.page) {
        case kObjectPage:
            e = ValidateObjectField(fromTree);
            break;
        case kCentrePage:
            e = validateCentreField(fromTree);
            break;
        case kIntervalPage:
            e = ValidateIntervalField(fromTree);
            break;
        case kRestrictionsPage:
            e = validateRestrictionField(fromTree);
            break;
        // Pages without a validator for typed fields just have their pending state cleared.
        default:
            break;
    }
    // A failed check keeps the pending edit, so the same field is checked again on the next focus
    // change, tree change or Run.
    if (!e) check.clear();
    return e;
}

std::optional<FieldError> EphSetup::fieldFocused(int page, int field) {
    check.focusedField = field;
    // Moving to another field or page checks the pending edit first. On an error the pending page
    // and field stay as they were, and the caller can return focus there.
    if (check.pending() && (check.page != page || check.editedField != field))
        if (auto e = checkPending(false)) return e;
    check.page = page;
    check.editedField = field;
    return std::nullopt;
}

bool EphSetup::treeSelecting(int to, std::optional<FieldError>* error) {
    if (auto e = checkPending(true)) {
        if (error != nullptr) *error = e;
        return false;
    }
    // Restrictions laid out for other codes no longer apply.
    if (!ctx.EphCodeKey.empty() && ctx.EphCodeKey != codeKey()) resetRestrictions();
    BuildTaskDescription();
    // The output and restrictions pages are refreshed from the record and codes as they stand when
    // they are shown.
    if (to == kOutputPage) onOutputPageShown();
    if (to == kRestrictionsPage) onRestrictionsPageShown();
    return true;
}

// ---- Run ---------------------------------------------------------------------

namespace {
// Every mark is four characters wide, so marked and unmarked lines of the description stay
// aligned.
const char* mark(int state) { return state == 1 ? " *  " : state == 2 ? " !  " : "    "; }
}  // namespace

EphSetup::RunResult EphSetup::runTaskCheck(std::optional<FieldError>* error) {
    // The seven section states are reset before the library fills them again, so a check that
    // returns early leaves no old marks.
    sections = {};
    if (auto e = checkPending(true)) {
        if (error != nullptr) *error = e;
        return RunResult::FieldError;
    }
    // Bounds typed for one coordinate set are never stored as bounds of
    // another: restrictions set for other codes are laid out again for the
    // current ones (from the record's block of the current set).
    if (restrict.choice == 1 && !ctx.EphCodeKey.empty() && ctx.EphCodeKey != codeKey()) onSetRestrictions();
    BuildTaskDescription();
    // The pages are written into the record before the check, so the library checks exactly what
    // Run will save.
    StoreTaskRecord();

    int err = 0;
    if (const auto st = zelvomat::save_eph_check(record); !st.ok()) {
        fw::message(st.message(), fw::Buttons::Ok, fw::Icon::Warning);
        return RunResult::RecordRejected;
    }
    // The library fills the seven section states: 1 means data is absent and 2 means data
    // conflicts.
    lib.confl(err, sections.data());
    if (err == 0) {
        // The task file is saved only after a clean check, and load reads it back at the next
        // set-up.
        if (const auto st = zelvomat::save_eph_task(record); !st.ok()) {
            fw::message(st.message(), fw::Buttons::Ok, fw::Icon::Warning);
            return RunResult::RecordRejected;
        }
        return RunResult::Accepted;
    }

    // The description with the faulty sections marked.
    const auto& s = sections;
    TaskDescription& d = description;
    d.block1 = mark(s[0]) + d.objectText + "\r\n" + mark(s[1]) + d.coordinatesText;
    d.block2 = mark(s[2]) + d.planeText + "\r\n" + mark(s[3]) + d.centreText + "\r\n" + mark(s[4]) + d.intervalText;
    // The accuracy line has no section of its own and always gets four blanks; the seventh state
    // marks the restrictions.
    d.block3 = mark(s[5]) + d.outputText + "\r\n" + "    " + d.accuracyText + "\r\n" + mark(s[6]) + d.restrictionsText +
               "\r\n\r\n\r\n\r\n";
    bool absent = false, conflict = false;
    // Each legend line is added only when its mark occurs. States {0,1,0,0,2,0,0} mark coordinates
    // with " *  " and the interval with " !  ", and both legend lines are added.
    for (int v : s) {
        absent = absent || v == 1;
        conflict = conflict || v == 2;
    }
    if (absent) d.block3 += " *   -    The data is absent\r\n\r\n";
    if (conflict) d.block3 += " !   -    The data conflict\r\n\r\n";
    fw::message("Task description error");
    return RunResult::RecordRejected;
}

void EphSetup::StoreTaskRecord() {
    // A system error message is shown, but storing goes on with a fallback value.
    const auto sys = [](const char* what) {
        fw::message(std::string("System error : wrong ") + what + " configuration");
    };
    // Object(s): typed orbits keep the key their choice set.
    switch (object.radio) {
        case 1:
            record.store_object_name(object.text[2]);
            break;
        case 2:
            record.store_oppositions(object.text[3], object.text[4]);
            break;
        case 3:
            if (const auto st = record.store_object_list(object.text[5]); !st.ok()) fw::message(st.message());
            break;
        case 4:
        case 5:
            break;
        default:
            // Choice 0 stores the numbers. Any other value not handled above shows the message and
            // then stores the numbers too.
            if (object.radio != 0) sys("Object");
            record.store_numbers(object.text[0], object.text[1]);
            break;
    }
    // Coordinates and main plane.
    if (frame.type < 0 || frame.position < 0) sys("Target");
    if (frame.plane < 0 || frame.equinox < 0) sys("MainPlain");
    static const char* const kPositions[3] = {"AST", "GMT", "APP"};
    static const char* const kEquinoxes[3] = {"2000", "1950", "INST"};
    // A negative index falls back to the first entry of each table: "AST" and "2000".
    record.store_frame(frame.coordinateCode(), kPositions[frame.position < 0 ? 0 : frame.position], frame.planeCode(),
                       kEquinoxes[frame.equinox < 0 ? 0 : frame.equinox]);
    // Centre and observer.
    const int centreIndex = centre.centre >= 0 && centre.centre <= 13 ? centre.centre : 3;
    // Centre 13 also writes the minor-body file from the typed number; a failed write only shows
    // its message.
    if (centreIndex == 13)
        if (const auto st = zelvomat::write_minor_file(centre.minorNumber); !st.ok()) fw::message(st.message());
    const auto& t = centre.text;
    const EphTaskRecord::ObserverEntry entry{t[0], centre.place, t[1], t[2], t[6], t[3], t[4], t[5]};
    // Modes 0-3 are stored as 1-4, and anything else as 1.
    const int mode = centre.mode >= 0 && centre.mode <= 3 ? centre.mode + 1 : 1;
    if (const auto st = record.store_centre(centreIndex, centre.observer == 1 ? "TOP" : "GEO", mode, entry); !st.ok())
        fw::message(st.message());
    // Interval.
    if (interval.kind == 1) {
        record.store_arbitrary_interval(interval.text[2], interval.text[3], interval.text[4]);
    } else {
        // Any kind other than 1 is stored as an opposition interval; kinds other than 0 also show
        // the message.
        if (interval.kind != 0) sys("Interval");
        record.store_opposition_interval(interval.text[0], interval.coverage, interval.text[1]);
    }
    // Output format.
    if (frame.output < 0) sys("OutputFormat");
    record.store_output(frame.outputCode());
    // The context keeps the codes just stored; the result window and the restriction layout
    // compare against them.
    ctx.CoordinateCode = frame.coordinateCode();
    ctx.PlaneCode = frame.planeCode();
    ctx.OutputCode = frame.outputCode();
    // Restrictions.
    std::array<EphTaskRecord::RestrictionEntry, 10> entries;
    for (std::size_t i = 0; i < 10; ++i)
        entries[i] = {restrict.rowOn[i] != 0 && restrict.laidOut, restrict.current[i], restrict.current[10 + i]};
    ctx.RestrictionMode = record.store_restrictions(restrict.choice == 1, restrict.reject != 0, entries);
    // Motion model; the bodies only for integration.
    OcAccuracySettings a;
    accuracy.store(a);
    std::string digits;
    // Each perturber index becomes one digit character, so { 1, 3, 5 } gives "135"; the code
    // assumes single-digit values.
    for (int p : a.perturbers) digits += static_cast<char>('0' + p);
    // A negative model is stored as '1'.
    record.store_motion(static_cast<char>('0' + (a.model < 0 ? 1 : a.model)), digits,
                        static_cast<char>('0' + a.relSun));
}

std::string EphSetup::RunEphemerisComputation() {
    const std::string result(zelvomat::files::kEphemerisResult);
    ctx.EphRun = {0, 2, 0};
    std::string error;
    const bool ran = runWithProgress(1, 100, 1, 1, [&] {
        // The old result file is removed inside the run, so a run that never starts leaves the
        // previous result in place.
        std::remove(result.c_str());
        lib.progr(ctx.EphRun.cont, ctx.EphRun.interrupted, ctx.EphRun.percent, ProgressStepBy);
        // The library's last error is read right after the call, before anything else can change
        // it.
        error = lib.lastError();
    });
    // A failed start or a library error sets interrupted to 0, so a window opened with these
    // counters offers no Continue.
    if (!ran || !error.empty()) ctx.EphRun.interrupted = 0;
    // A run that did not start or ended on the library's error (shown by the
    // call) has no result to show.
    return ran && error.empty() ? result : std::string();
}

}  // namespace zelvo::eph
