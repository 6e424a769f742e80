// The settings file: layout, loading, and the path records kept in step with "setpath".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/destate.h"
#include "core/elemcache.h"
#include "core/setpar.h"
#include "io/bytes.h"
#include "sample_settings.h"
#include "small_package.h"
#include "support.h"
#include "tasks/libstate.h"
#include "zelvomat/zelvomat.h"

using namespace zelvomat;

namespace {

// Encodes the settings and writes them to "setpar" in the current directory. The ASSERT returns
// from this void helper on an encoding failure, so no file is written then.
void write_settings(const PackageSettings& s) {
    auto bytes = encode_settings(s);
    ASSERT_TRUE(bytes.ok()) << bytes.message();
    zeltest::write_bytes("setpar", *bytes);
}

// Blank-pads to the 80 columns of a settings record. Callers pass at most 80 characters.
std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// Returns record n (1-based) of a file of 80-byte records; for example, n = 3 gives bytes 160 to
// 239.
std::string record_text(const std::vector<std::uint8_t>& file, int n) {
    return std::string(file.begin() + (n - 1) * 80, file.begin() + n * 80);
}

}  // namespace

// Record k starts at byte (k-1)*80, so the 14 records make 1120 bytes. Record 10 starts at 720,
// and its sixth 4-byte entry is at 720 + 20. Record 6 starts at 400 and packs the epoch (f64),
// three i32 counts, two i16 years and the two f64 ephemeris bounds at 400 to 439.
TEST(SettingsFile, RecordsSitAtTheirOffsets) {
    const PackageSettings s = zeltest::sample_settings("/pkg/el/");
    auto bytes = encode_settings(s);
    ASSERT_TRUE(bytes.ok());
    ASSERT_EQ(bytes->size(), 14u * 80u);
    const io::Bytes b(*bytes);
    EXPECT_EQ(io::get_i32(b, 0), 4);                 // record 1, first list entry
    EXPECT_EQ(io::get_i32(b, 720 + 20), 99);         // record 10, sixth entry
    EXPECT_EQ(io::get_text(b, 240, 8), "/pkg/el/");  // record 4
    EXPECT_EQ(io::get_f64(b, 400), 2460600.5);       // record 6
    EXPECT_EQ(io::get_i32(b, 408), 7200);
    EXPECT_EQ(io::get_i32(b, 412), 7000);
    EXPECT_EQ(io::get_i32(b, 416), 12);
    EXPECT_EQ(io::get_i16(b, 420), 1999);
    EXPECT_EQ(io::get_i16(b, 422), 2003);
    EXPECT_EQ(io::get_f64(b, 424), 2436912.5);
    EXPECT_EQ(io::get_f64(b, 432), 2473488.5);
    EXPECT_EQ(io::get_i32(b, 480 + 16), 50);     // record 7
    EXPECT_EQ(io::get_i32(b, 560 + 8), 3);       // record 8
    EXPECT_EQ(io::get_i32(b, 644), 9);           // record 9, slope-list length
    // Record 12 starts at 880, and +40 is its sixth 8-byte value, the mean motion of the second
    // perturber.
    EXPECT_EQ(io::get_f64(b, 880 + 40), 0.004);  // record 12, mean motion
    EXPECT_EQ(io::get_i32(b, 1040), 1);          // record 14
    auto back = decode_settings(b);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->data_dir, "/pkg/el/");
    EXPECT_EQ(back->perturbers[1], s.perturbers[1]);
    EXPECT_EQ(back->params.eph_last_jd, s.params.eph_last_jd);
    // Thirteen records (1040 bytes) are one short of a whole file, so decoding is refused.
    EXPECT_FALSE(decode_settings(b.first(13 * 80)).ok());

    // The data directory fills one 80-byte record, so 81 characters cannot be encoded.
    PackageSettings too_long = s;
    too_long.data_dir = std::string(81, 'x');
    EXPECT_FALSE(encode_settings(too_long).ok());
}

// The fields are preset to values that in_par must reset: a held ephemeris record, cached years
// and a cache directory. Each must come back zero or empty after the load.
TEST(SettingsFile, InparLoadsTheSharedAreas) {
    CoreState core;
    zeltest::ScopedWorkDir wd;
    write_settings(zeltest::sample_settings(wd.dir_slash()));
    core.de.record_held = 17;
    core.element_cache.data_dir = "/elsewhere/";
    core.element_cache.years.resize(2);
    const Status loaded = in_par(core);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    const PackageInfo& p = core.package;
    EXPECT_EQ(p.first_year, 1999);
    EXPECT_EQ(p.last_year, 2003);
    // The year fields give 1999 and 2003, while j1 is the start of 2000 and j2 the start of 2003.
    EXPECT_EQ(p.j1, 2451544.5);  // 2000-01-01 0h
    EXPECT_EQ(p.j2, 2452640.5);  // 2003-01-01 0h
    EXPECT_EQ(p.catalogue_epoch, 2460600.5);
    EXPECT_EQ(p.objects, 7200);
    EXPECT_EQ(p.numbered, 7000);
    EXPECT_EQ(p.special, 12);
    const DataPaths& d = core.data_paths;
    // The data directory is kept as stored, blank-padded to 80 columns.
    EXPECT_EQ(d.data_dir, pad80(wd.dir_slash()));
    // Record 7 starts at 480, and its i32 at +16 is the fifth entry, opp_counts[4].
    EXPECT_EQ(d.opp_counts[4], 50);
    EXPECT_EQ(core.de.first_jd, 2436912.5);
    EXPECT_EQ(core.de.last_jd, 2473488.5);
    EXPECT_EQ(core.de.record_held, 0);
    EXPECT_TRUE(core.element_cache.years.empty());
    EXPECT_TRUE(core.element_cache.data_dir.empty());
    // Record 8 starts at 560, and its third i32 (at +8) becomes values[2] = 3.
    EXPECT_EQ(core.element_cache.values[2], 3);
    // A second load gives the same state.
    ASSERT_TRUE(in_par(core).ok());
    EXPECT_EQ(core.package.j2, 2452640.5);
}

// Inpo reports failures through the library's message instead of a Status, so the test reads
// last_message and then checks that the loaded package was left as it was.
TEST(SettingsFile, AFailedLoadIsReportedAndChangesNothing) {
    LibraryState state;  // a fresh library, current on this thread
    ScopedLibraryState current(state);
    zeltest::ScopedWorkDir wd;
    write_settings(zeltest::sample_settings(wd.dir_slash()));
    ASSERT_TRUE(in_par(state.core).ok());
    const PackageInfo before = state.core.package;
    // Missing file.
    std::filesystem::remove("setpar");
    Inpo();
    EXPECT_NE(zeltest::last_message().find("error in_par"), std::string::npos) << zeltest::last_message();
    EXPECT_EQ(state.core.package.objects, before.objects);
    // A file that ends inside record 5.
    zeltest::write_bytes("setpar", std::vector<std::uint8_t>(4 * 80 + 10, 0));
    Inpo();
    EXPECT_NE(zeltest::last_message().find("setpar"), std::string::npos);
    EXPECT_EQ(state.core.package.j1, before.j1);
}

namespace {
// rec3 is record 3, the directory plus "coorbp". rec4 is record 4, the directory. rec5 is record
// 5, the temporary directory, or blank.
struct SetpatCase {
    const char* what;
    std::string path_line;  // first line of "setpath" (the directory is appended to the work dir)
    std::string rec3, rec4, rec5;
};
}  // namespace

// The line end (CR LF or LF) and trailing blanks are dropped, and a final slash is added. Only a
// lower-case "/el/" yields a temporary directory: the text up to its first occurrence plus "TMP/".
// Records 3 to 5 span bytes 160 to 399, so bytes 0 to 159 and 400 onward must stay unchanged.
TEST(SetpathRecords, RewritesRecords3To5) {
    zeltest::ScopedWorkDir wd;
    const std::string base = wd.dir_slash();
    const SetpatCase cases[] = {
        {"an el directory gives TMP beside it", base + "el/\r\n", base + "el/coorbp", base + "el/", base + "TMP/"},
        {"no /el/: blank temporary directory", base + "data/\n", base + "data/coorbp", base + "data/", ""},
        {"capital EL is not the el rule", base + "EL/", base + "EL/coorbp", base + "EL/", ""},
        {"/el/ twice: the first one counts", base + "el/x/el/", base + "el/x/el/coorbp", base + "el/x/el/",
         base + "TMP/"},
        {"a missing final slash is added", base + "el  ", base + "el/coorbp", base + "el/", base + "TMP/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the same "/old/el/" file, so the cases do not depend on one
        // another.
        write_settings(zeltest::sample_settings("/old/el/"));
        const auto before = zeltest::read_bytes("setpar");
        zeltest::write_text("setpath", c.path_line);
        setpat();
        // The test takes a zero from errmsg(nullptr, 0) to mean that no error was reported.
        ASSERT_EQ(errmsg(nullptr, 0), 0) << zeltest::last_message();
        const auto after = zeltest::read_bytes("setpar");
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(record_text(after, 3), pad80(c.rec3));
        EXPECT_EQ(record_text(after, 4), pad80(c.rec4));
        EXPECT_EQ(record_text(after, 5), pad80(c.rec5));
        // Nothing but records 3, 4 and 5 changes.
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 160, after.begin()));
        EXPECT_TRUE(std::equal(before.begin() + 400, before.end(), after.begin() + 400));
    }
}

// Record 4 already names the directory that "setpath" gives. Because the odd ephemeris path would
// have been replaced by the directory plus "coorbp" on any write, an identical file shows that
// setpat wrote nothing.
TEST(SetpathRecords, AnUnchangedDirectoryLeavesTheFileAlone) {
    zeltest::ScopedWorkDir wd;
    PackageSettings s = zeltest::sample_settings(wd.dir_slash() + "el/");
    s.ephemeris_path = "something else entirely";  // would be rewritten by any write
    write_settings(s);
    const auto before = zeltest::read_bytes("setpar");
    zeltest::write_text("setpath", wd.dir_slash() + "el/\r\n");
    setpat();
    EXPECT_EQ(errmsg(nullptr, 0), 0);
    EXPECT_EQ(zeltest::read_bytes("setpar"), before);
}

TEST(SetpathRecords, RefusesWhatItCannotStore) {
    zeltest::ScopedWorkDir wd;
    write_settings(zeltest::sample_settings("/old/el/"));
    const auto before = zeltest::read_bytes("setpar");
    // 75 characters: no room for "coorbp" in an 80-character record.
    zeltest::write_text("setpath", "/" + std::string(73, 'd') + "/\n");
    setpat();
    EXPECT_NE(zeltest::last_message().find("too long"), std::string::npos) << zeltest::last_message();
    EXPECT_EQ(zeltest::read_bytes("setpar"), before);
    // 74 characters fit exactly.
    zeltest::write_text("setpath", "/" + std::string(72, 'd') + "/\n");
    setpat();
    EXPECT_EQ(errmsg(nullptr, 0), 0) << zeltest::last_message();
    // 74 + 6 = 80 characters fill record 3 exactly, with no padding.
    EXPECT_EQ(record_text(zeltest::read_bytes("setpar"), 3), "/" + std::string(72, 'd') + "/coorbp");

    zeltest::write_text("setpath", "");
    setpat();
    EXPECT_NE(zeltest::last_message().find("setpath"), std::string::npos);
    zeltest::write_text("setpath", "/x/el/\n");
    // A valid "setpath" is paired with a "setpar" of only four blank records, which is reported as
    // damaged.
    zeltest::write_bytes("setpar", std::vector<std::uint8_t>(4 * 80, ' '));
    setpat();
    EXPECT_NE(zeltest::last_message().find("damaged"), std::string::npos);
    std::filesystem::remove("setpath");
    setpat();
    // Without a "setpath" file an error must be reported, whatever its wording.
    EXPECT_GT(errmsg(nullptr, 0), 0);
}

namespace {

// Uses EXPECT instead of ASSERT because gtest's ASSERT macros only work in functions returning
// void. On a failure it records the error and returns an empty file.
std::vector<std::uint8_t> settings_file(const PackageSettings& s) {
    auto bytes = encode_settings(s);
    EXPECT_TRUE(bytes.ok()) << bytes.message();
    return bytes.ok() ? *bytes : std::vector<std::uint8_t>();
}

// The message of check_settings for a delivered file ("" when it passes).
std::string delivered_check(const std::vector<std::uint8_t>& bytes) {
    // A Status that tests true means the check passed; the path appears only in the message.
    const Status s = check_settings(io::Bytes(bytes), "/pkg/el/setpar.new");
    return s ? std::string() : s.message();
}

}  // namespace

// A delivered settings file holds what every package holds: what a crash
// can leave of one (a file of zeros, or its start followed by zeros) and a
// file cut short are refused, a record that a package may leave at zero or
// blank is not.
TEST(DeliveredSettings, WhatEveryPackageHoldsIsThere) {
    const PackageSettings sample = zeltest::sample_settings("/pkg/el/");
    const auto sound = settings_file(sample);
    // Copies the sample, applies one captureless change and encodes the result, so each case
    // differs from the sound file in a single field.
    auto with = [&sample](void (*change)(PackageSettings&)) {
        PackageSettings s = sample;
        change(s);
        return settings_file(s);
    };
    // Takes the file by value, so the sound original is not altered.
    auto zeros_from = [](std::vector<std::uint8_t> b, std::size_t from) {
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), 0);
        return b;
    };
    const std::string damaged = "The settings file \"/pkg/el/setpar.new\" is damaged: ";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string reason;  // empty: sound
    } cases[] = {
        {"sound", sound, ""},
        {"the comets edition", with([](PackageSettings& s) { s.comet_edition = 1; }), ""},
        {"the minor planets edition", with([](PackageSettings& s) { s.comet_edition = 0; }), ""},
        {"no temporary directory", with([](PackageSettings& s) { s.temp_dir.clear(); }), ""},
        {"an empty special list", with([](PackageSettings& s) { s.params.special = 0; }), ""},
        {"a year without oppositions", with([](PackageSettings& s) { s.opp_counts[4] = 0; }), ""},
        {"no slope parameters", with([](PackageSettings& s) { s.slope_count = 0; }), ""},
        {"no extra records", with([](PackageSettings& s) { s.empeph_list.fill(0); }), ""},
        {"1120 zero bytes", std::vector<std::uint8_t>(14 * 80, 0), "record 3 holds no path"},
        {"400 bytes followed by zeros", zeros_from(sound, 400), "record 6 gives no catalogue epoch"},
        {"800 bytes followed by zeros", zeros_from(sound, 800),
         "record 11 holds no elements of a perturbing minor planet: its mean motion is 0 radians per day"},
        {"400 bytes", std::vector<std::uint8_t>(sound.begin(), sound.begin() + 400), "it has fewer than 14 records"},
        {"800 bytes", std::vector<std::uint8_t>(sound.begin(), sound.begin() + 800), "it has fewer than 14 records"},
        {"1119 bytes", std::vector<std::uint8_t>(sound.begin(), sound.end() - 1), "it has fewer than 14 records"},
        {"no ephemeris path", with([](PackageSettings& s) { s.ephemeris_path.clear(); }), "record 3 holds no path"},
        {"no data directory", with([](PackageSettings& s) { s.data_dir.clear(); }), "record 4 holds no path"},
        {"no catalogue epoch", with([](PackageSettings& s) { s.params.catalogue_epoch = 0; }),
         "record 6 gives no catalogue epoch"},
        {"no objects", with([](PackageSettings& s) { s.params.objects = s.params.numbered = 0; }),
         "record 6 counts no objects"},
        {"no span of the planetary ephemeris file",
         with([](PackageSettings& s) { s.params.eph_first_jd = s.params.eph_last_jd = 0; }),
         "record 6 gives no span of the planetary ephemeris file"},
        {"no package years", with([](PackageSettings& s) { s.params.first_year = s.params.last_year = 0; }),
         "record 6 gives no package years"},
        {"the third perturbing minor planet missing", with([](PackageSettings& s) { s.perturbers[2].fill(0); }),
         "record 13 holds no elements of a perturbing minor planet: its mean motion is 0 radians per day"},
        {"a perturbing minor planet that does not move", with([](PackageSettings& s) { s.perturbers[0][5] = 1e-300; }),
         "record 11 holds no elements of a perturbing minor planet: its mean motion is 1e-300 radians per day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each refusal is the shared prefix, then the reason, then a full stop.
        EXPECT_EQ(delivered_check(c.bytes), c.reason.empty() ? std::string() : damaged + c.reason + ".");
    }
}

// The settings files the builder makes, of each edition the tests build
// (minor planets, comets, a catalogue in the MPCORB format; each skipped
// when it cannot be built here), pass; each of them cut short, or followed
// by zeros from any byte on, is refused, but where the zeros leave it as
// it was or take only the edition flag of record 14 (the one value a
// package may hold as zero that a file of zeros cannot be told from).
TEST(DeliveredSettings, TheBuildersFilesPassAndTheirDamagedCopiesDoNot) {
    struct Package {
        const char* what;
        std::filesystem::path dir;
    } packages[] = {{"minor planets", zeltest::small_package()},
                    {"comets", zeltest::small_comet_package()},
                    {"MPCORB format", zeltest::small_neo_package()}};
    int checked = 0;
    for (const Package& p : packages) {
        SCOPED_TRACE(p.what);
        // An empty directory means this package could not be built here, so it is skipped.
        if (p.dir.empty()) continue;
        ++checked;
        const auto sound = zeltest::read_bytes(p.dir / "work" / "setpar");
        ASSERT_EQ(sound.size(), 14u * 80u);
        EXPECT_EQ(delivered_check(sound), "");
        // Byte 1040 is the first byte of record 14, the edition flag, the same offset read in the
        // layout test.
        constexpr std::size_t kEditionFlag = 13 * 80;
        // For each cut from 0 to 1119, the test builds a copy zeroed from that byte on, and a copy
        // cut to that many bytes. Every cut copy has fewer than 14 records and must be refused.
        for (std::size_t cut = 0; cut < sound.size(); ++cut) {
            std::vector<std::uint8_t> torn = sound;
            std::fill(torn.begin() + static_cast<std::ptrdiff_t>(cut), torn.end(), 0);
            std::vector<std::uint8_t> flagKept = torn;
            flagKept[kEditionFlag] = sound[kEditionFlag];
            // Restoring the flag byte in the zeroed copy tests whether zeroing changed anything
            // besides the flag. If not (for example, a cut past the last nonzero byte, or one that
            // only zeroes a flag), the copy cannot be told from a sound file and is not expected
            // to fail.
            if (flagKept != sound) {
                EXPECT_NE(delivered_check(torn), "") << "zeros from byte " << cut;
            }
            EXPECT_NE(delivered_check(std::vector<std::uint8_t>(sound.begin(), sound.begin() + cut)), "")
                << cut << " bytes";
        }
    }
    // The skip is reported only when no package was built; otherwise the packages that were built
    // still count.
    if (checked == 0) GTEST_SKIP() << "no package can be built here";
}
