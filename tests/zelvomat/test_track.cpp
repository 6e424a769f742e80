// Set-up of a track plot (Track, inp2) on the small data package: the step
// and the choice between the whole sky and a fitted frame, frames that hold
// the paths the view then draws (MoonSun date by date), and failures that
// are reported to the caller.
#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/track.h"
#include "core/utils.h"
#include "io/fields.h"
#include "small_package.h"
#include "support.h"
#include "zelvomat/zelvomat.h"

namespace {

using zelvomat::kPi;
using zelvomat::kTwoPi;

// Packed civil date YYYYMMDD.ddddd of a Julian date, by ERFA's calendar.
double packed(double jd) {
    // eraJd2cal splits the date into year, month, day and fraction of day, and the fraction is
    // rounded to five decimals, so JD 2460676.5 packs as 20250101.0 and JD 2460677.0 as
    // 20250101.5; a failed conversion is only recorded, and the zeros are still packed.
    int y = 0, m = 0, d = 0;
    double fd = 0;
    EXPECT_EQ(eraJd2cal(jd, 0.0, &y, &m, &d, &fd), 0);
    return y * 10000.0 + m * 100.0 + d + std::round(fd * 1e5) / 1e5;
}

struct Frame {
    // Every field starts at -1, so a test can tell whether Track wrote it; the failure tests
    // expect these -1 values to survive.
    double step = -1, ra_from = -1, ra_to = -1, decl_from = -1, decl_to = -1;
    // The comparisons are exact, so any frame Track narrows from the full 0..2 pi, -pi/2..pi/2
    // range counts as fitted.
    bool whole_sky() const { return ra_from == 0.0 && ra_to == kTwoPi && decl_from == -kPi / 2 && decl_to == kPi / 2; }
};

// Track takes packed civil dates, not Julian dates, so both ends go through packed() first; each
// of the three object slots holds 0 when it is empty.
Frame run_track(std::array<int, 3> objects, double jd1, double jd2) {
    Frame f;
    Track(objects.data(), packed(jd1), packed(jd2), &f.step, &f.ra_from, &f.ra_to, &f.decl_from, &f.decl_to);
    return f;
}

class TrackTest : public zeltest::SmallPackageTest {};

constexpr double kJan2025 = 2460676.5;  // 2025 January 1, 0h

TEST_F(TrackTest, StepAndWholeSky) {
    struct Case {
        const char* what;
        std::array<int, 3> objects;
        double span;  // days, JD2 - JD1
        double step;
        bool whole_sky;
    };
    // The table expects a step of 1 day up to 20 days, 10 up to 200 and 30 beyond. It also expects
    // a step of 1 for any backward span. The whole sky is expected beyond 1000 days in either
    // direction, and for no object, for more than one object, and for the Sun, the Moon or the
    // Earth.
    const Case cases[] = {
        {"equal dates", {1, 0, 0}, 0.0, 1.0, true},
        {"20 days", {1, 0, 0}, 20.0, 1.0, false},
        {"20.5 days", {1, 0, 0}, 20.5, 10.0, false},
        {"200 days", {1, 0, 0}, 200.0, 10.0, false},
        {"200.5 days", {1, 0, 0}, 200.5, 30.0, false},
        {"exactly 1000 days", {1, 0, 0}, 1000.0, 30.0, false},
        {"1000.5 days", {1, 0, 0}, 1000.5, 30.0, true},
        {"backwards over 100 days", {1, 0, 0}, -100.0, 1.0, false},
        {"backwards over 1000.5 days", {1, 0, 0}, -1000.5, 1.0, true},
        {"object in the last slot", {0, 0, 1}, 50.0, 10.0, false},
        {"a planet", {-4, 0, 0}, 50.0, 10.0, false},
        {"two objects", {1, -4, 0}, 30.0, 10.0, true},
        {"two objects over a day", {1, 0, 2}, 1.0, 1.0, true},
        {"three objects", {1, -5, -6}, 300.0, 30.0, true},
        {"no object", {0, 0, 0}, 30.0, 10.0, true},
        {"the Sun", {-10, 0, 0}, 30.0, 10.0, true},
        {"the Moon", {-11, 0, 0}, 30.0, 10.0, true},
        {"the Earth", {-3, 0, 0}, 30.0, 10.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame f = run_track(c.objects, kJan2025, kJan2025 + c.span);
        // A zero from errmsg with no buffer is taken as no pending error; a positive value marks a
        // failure.
        ASSERT_EQ(errmsg(nullptr, 0), 0);
        EXPECT_EQ(f.step, c.step);
        EXPECT_EQ(f.whole_sky(), c.whole_sky);
        // A successful set-up marks the track as set up and keeps the first object slot as given.
        EXPECT_TRUE(state_.core.track.set_up);
        EXPECT_EQ(state_.core.track.objects[0], c.objects[0]);
    }
}

// Right ascension ra inside [from, to], a range that may pass 2 pi.
bool ra_inside(double ra, double from, double to) {
    // A fitted range that crosses 0h ends above 2 pi, so the right ascension is also tried one
    // turn up: with a range of 6.1 to 6.5, an RA of 0.1 becomes about 6.38 and lies inside.
    for (double r : {ra, ra + kTwoPi})
        if (r >= from && r <= to) return true;
    return false;
}

TEST_F(TrackTest, FittedFrameHoldsThePath) {
    struct Case {
        const char* what;
        int object;
        double jd1, jd2;
    };
    const Case cases[] = {
        {"Ceres over 100 days", 1, kJan2025 + 30.0, kJan2025 + 130.0},
        {"Mars through its retrograde loop", -4, kJan2025 - 40.0, kJan2025 + 60.0},
        {"Jupiter over 300 days", -5, kJan2025, kJan2025 + 300.0},
        {"Saturn across 0h", -6, kJan2025, kJan2025 + 270.0},
        {"Venus backwards over 40 days", -2, kJan2025 + 40.0, kJan2025},
        {"Ceres over 3 days", 1, kJan2025 + 10.0, kJan2025 + 13.0},
    };
    // At least one case must give a frame whose right ascension ends past 2 pi, so the wrap-around
    // in ra_inside is exercised.
    bool crossed_zero = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame f = run_track({c.object, 0, 0}, c.jd1, c.jd2);
        ASSERT_EQ(errmsg(nullptr, 0), 0);
        ASSERT_FALSE(f.whole_sky());
        EXPECT_LT(f.ra_from, f.ra_to);
        EXPECT_LT(f.decl_from, f.decl_to);
        // Each fitted frame spans less than half a turn in right ascension.
        EXPECT_LT(f.ra_to - f.ra_from, kPi);
        if (f.ra_to > kTwoPi) crossed_zero = true;
        // The frame is snapped to whole minutes of time and whole degrees.
        const zelvomat::TrackFrame& tf = state_.core.track.frame;
        // A day of 1440 minutes of time is 2 pi, so m minutes is m * pi / 720; for example, 720
        // minutes gives pi.
        EXPECT_NEAR(f.ra_from, tf.ra_from_min * kPi / 720.0, 1e-12);
        EXPECT_NEAR(f.decl_to, tf.decl_to_deg * kPi / 180.0, 1e-12);
        // The path the view draws, every quarter day.
        const double from = std::min(c.jd1, c.jd2), to = std::max(c.jd1, c.jd2);
        // Sampling runs from the earlier date to the later, so the backward Venus case is covered
        // the same way as the forward ones.
        for (double jd = from; jd <= to; jd += 0.25) {
            double out[5];
            // The test reads right ascension from out[0] and declination from out[1].
            MoonSun(c.object, jd, out);
            ASSERT_EQ(errmsg(nullptr, 0), 0);
            EXPECT_TRUE(ra_inside(out[0], f.ra_from, f.ra_to)) << "JD " << jd << " RA " << out[0];
            EXPECT_GE(out[1], f.decl_from) << "JD " << jd;
            EXPECT_LE(out[1], f.decl_to) << "JD " << jd;
        }
    }
    EXPECT_TRUE(crossed_zero) << "one path should cross 0h";
}

TEST_F(TrackTest, FailuresAreReportedAndLeaveTheOutputs) {
    // Five past the catalogue's total count, so no loaded object matches.
    const std::array<int, 3> missing_object = {state_.core.catalogue.counts.total() + 5, 0, 0};
    const std::array<int, 3> ceres = {1, 0, 0};
    struct Case {
        const char* what;
        std::array<int, 3> objects;
        bool remove_ephemeris;
    };
    const Case cases[] = {
        {"object beyond the catalogue", missing_object, false},
        {"no planetary ephemeris file", ceres, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reloads the package, so the ephemeris path changed by a previous case does not
        // carry over.
        ASSERT_TRUE(zeltest::load_small_package(pkg_, state_.core));
        // The path points into a directory that does not exist under the test directory.
        if (c.remove_ephemeris) state_.core.data_paths.ephemeris_path = dir_.dir_slash() + "none/coorbp";
        Frame f;
        Track(c.objects.data(), 20250101.0, 20250301.0, &f.step, &f.ra_from, &f.ra_to, &f.decl_from, &f.decl_to);
        EXPECT_GT(errmsg(nullptr, 0), 0);
        // A failed set-up leaves the outputs at their -1 starting values.
        EXPECT_EQ(f.step, -1.0);
        EXPECT_EQ(f.ra_from, -1.0);
        EXPECT_FALSE(state_.core.track.set_up);
    }
    // The library goes on: a new set-up works.
    ASSERT_TRUE(zeltest::load_small_package(pkg_, state_.core));
    const Frame f = run_track(ceres, kJan2025, kJan2025 + 30.0);
    EXPECT_EQ(errmsg(nullptr, 0), 0);
    EXPECT_EQ(f.step, 10.0);
}

// A track with a date outside the planetary ephemeris file is refused with
// a message that names the file's span; the outputs are left and the view
// gets no track to draw.
TEST_F(TrackTest, DatesOutsideTheEphemerisFileAreRefused) {
    // These are the span ends of the loaded planetary ephemeris file, which the refusal message
    // must quote.
    const double first = state_.core.de.first_jd, last = state_.core.de.last_jd;
    struct Case {
        const char* what;
        std::array<int, 3> objects;
        double date1, date2;  // packed civil dates
        const char* which;
    };
    // The prefix names which end of the track is out of range. The 2070 date is reported as the
    // first date when the track starts there, and as the last date when it ends there.
    const Case cases[] = {
        {"Ceres in 1950", {1, 0, 0}, 19500101.0, 19500601.0, "The first date of the track, JD 2433282.5 (1950-01-01)"},
        {"the Sun and Mars in 2070",
         {-10, -4, 0},
         20700101.0,
         20700301.0,
         "The first date of the track, JD 2477112.5 (2070-01-01)"},
        {"Vesta up to 2070",
         {4, 0, 0},
         20250101.0,
         20700101.0,
         "The last date of the track, JD 2477112.5 (2070-01-01)"},
        {"Mars from a day before the file",
         {-4, 0, 0},
         packed(first - 1.0),
         packed(first + 30.0),
         "The first date of the track"},
        {"Mars to a day after the file",
         {-4, 0, 0},
         packed(last - 30.0),
         packed(last + 1.0),
         "The last date of the track"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        Track(c.objects.data(), c.date1, c.date2, &f.step, &f.ra_from, &f.ra_to, &f.decl_from, &f.decl_to);
        const std::string message = zeltest::last_message();
        // rfind with a start of 0 finds the text only at position 0, so this checks that the
        // message begins with the expected prefix.
        EXPECT_EQ(message.rfind(c.which, 0), 0u) << message;
        EXPECT_NE(message.find("lies outside the planetary ephemeris file, which spans"), std::string::npos) << message;
        // The span must be printed with the same number_text formatting as the file's first and
        // last JD.
        EXPECT_NE(
            message.find("(JD " + zelvomat::io::number_text(first) + " to " + zelvomat::io::number_text(last) + ")"),
            std::string::npos)
            << message;
        EXPECT_EQ(f.step, -1.0);
        EXPECT_EQ(f.ra_from, -1.0);
        EXPECT_FALSE(state_.core.track.set_up);
    }
}

TEST_F(TrackTest, PackedDatesAreCivilDays) {
    const std::array<int, 3> none = {0, 0, 0};
    double step = 0, a = 0, b = 0, c = 0, d = 0;
    // 2025 January 1.5 (noon) and March 1.0 (midnight).
    Track(none.data(), 20250101.5, 20250301.0, &step, &a, &b, &c, &d);
    ASSERT_EQ(errmsg(nullptr, 0), 0);
    double jd1 = 0, jd2 = 0, d1 = 0, d2 = 0;
    // eraCal2jd gives the Julian date of 0h on that day in two parts; adding 0.5 to their sum
    // turns the first date into noon.
    ASSERT_EQ(eraCal2jd(2025, 1, 1, &d1, &d2), 0);
    jd1 = d1 + d2 + 0.5;
    ASSERT_EQ(eraCal2jd(2025, 3, 1, &d1, &d2), 0);
    jd2 = d1 + d2;
    // The stored dates must match ERFA's calendar, showing that the fraction after the day in a
    // packed date is read as a fraction of a civil day.
    EXPECT_NEAR(state_.core.track.jd1, jd1, 1e-9);
    EXPECT_NEAR(state_.core.track.jd2, jd2, 1e-9);
}

}  // namespace
