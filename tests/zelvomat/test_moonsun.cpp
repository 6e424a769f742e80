// Directions of the Sun, the Moon and a minor planet by body number (ephem2,
// MoonSun) on the small data package, against ERFA: the Earth of eraEpv00
// (heliocentric and barycentric, BCRS; within a few km of DE405) and the
// Moon of eraMoon98 (geocentric GCRS, the Meeus series; 2.9" rms, 18.3"
// worst against ELP/MPP02). The GCRS/BCRS axes and the library's mean
// equator and equinox J2000 differ by the frame bias (23 mas), far below the
// tolerances.
#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/corestate.h"
#include "core/elemcache.h"
#include "core/elmnt.h"
#include "core/ephem2.h"
#include "core/reade403.h"
#include "core/utils.h"
#include "small_package.h"
#include "support.h"
#include "zelvomat/zelvomat.h"

namespace {

using zelvomat::BodyDirection;
constexpr double kArcsec = zelvomat::kPi / (180.0 * 3600.0);
constexpr double kLightDaysPerAu = 0.00577551831;
// JD of the small package's planetary ephemeris file: 1999-01-01 .. 2031-01-01.
constexpr double kSmallFirstJd = 2451179.5;
constexpr double kSmallLastJd = 2462502.5;

class MoonSunTest : public zeltest::SmallPackageTest {};

// The reference direction: angles and their rates of the geocentric vector
// p (astrometric) with the geometric velocity v.
struct Reference {
    double ra, dec, ra_rate, dec_rate;
};
Reference reference(const double p[3], double pv_geometric[2][3]) {
    Reference r{};
    r.ra = eraAnp(std::atan2(p[1], p[0]));
    r.dec = std::atan2(p[2], std::hypot(p[0], p[1]));
    double theta = 0, phi = 0, dist = 0, td = 0, pd = 0, rd = 0;
    eraPv2s(pv_geometric, &theta, &phi, &dist, &td, &pd, &rd);
    r.ra_rate = td;
    r.dec_rate = pd;
    return r;
}

// Angle between two directions, radians.
double separation(double ra1, double dec1, double ra2, double dec2) { return eraSeps(ra1, dec1, ra2, dec2); }

// The Sun seen from the geocentre at jd: Sun(t - tau) - Earth(t), barycentric.
void sun_reference(double jd, double p[3], double pv[2][3]) {
    double pvh[2][3], pvb[2][3];
    eraEpv00(jd, 0.0, pvh, pvb);
    double tau = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
        double h[2][3], b[2][3];
        eraEpv00(jd - tau, 0.0, h, b);
        for (int i = 0; i < 3; ++i) p[i] = (b[0][i] - h[0][i]) - pvb[0][i];  // Sun = Earth_bary - Earth_helio
        tau = eraPm(p) * kLightDaysPerAu;
    }
    for (int i = 0; i < 3; ++i) {
        pv[0][i] = -pvh[0][i];
        pv[1][i] = -pvh[1][i];
    }
}

// The Moon seen from the geocentre at jd: Moon(t - tau) - Earth(t), as the
// geocentric Moon at t - tau plus the Earth's displacement over tau.
void moon_reference(double jd, double p[3], double pv[2][3]) {
    double pvh[2][3], pvb[2][3];
    eraEpv00(jd, 0.0, pvh, pvb);
    eraMoon98(jd, 0.0, pv);
    double tau = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
        double m[2][3], h[2][3], b[2][3];
        eraMoon98(jd - tau, 0.0, m);
        eraEpv00(jd - tau, 0.0, h, b);
        for (int i = 0; i < 3; ++i) p[i] = m[0][i] + b[0][i] - pvb[0][i];
        tau = eraPm(p) * kLightDaysPerAu;
    }
}

struct DateCase {
    const char* what;
    double jd;
    // Tolerances: direction (arcseconds) and rates (radians per day).
    double sun_arcsec, moon_arcsec, sun_rate, moon_rate;
};

// Within the ephemeris file's span (the only dates MoonSun takes) the Sun is
// limited by eraEpv00 (a few km, 0.01"; 0.013" found over these dates) and
// the Moon by eraMoon98 (18.3" worst; 10.6" found). Rates: ERFA's Earth
// velocity is good to ~1e-9 AU/day (7e-10 rad/day found), eraMoon98's worst
// 172 mm/s is 4e-5 rad/day (8e-6 found).
constexpr double kRateSun = 5e-9;   // 0.001"/day
constexpr double kRateMoon = 2e-5;  // 4"/day
const DateCase kDates[] = {
    {"first day of the file", kSmallFirstJd + 0.25, 0.05, 20.0, kRateSun, kRateMoon},
    {"J2000.0", 2451545.0, 0.05, 20.0, kRateSun, kRateMoon},
    {"2010 June 15.3", 2455362.8, 0.05, 20.0, kRateSun, kRateMoon},
    {"2024 April 15.8 (first quarter)", 2460416.3, 0.05, 20.0, kRateSun, kRateMoon},
    {"2024 May 1.5 (last quarter)", 2460432.0, 0.05, 20.0, kRateSun, kRateMoon},
    {"last day of the file", kSmallLastJd - 0.1, 0.05, 20.0, kRateSun, kRateMoon},
};

TEST_F(MoonSunTest, SunAndMoonAgreeWithErfa) {
    bool east = false, west = false;
    for (const DateCase& c : kDates) {
        SCOPED_TRACE(c.what);
        double out[5] = {9, 9, 9, 9, 9};
        // The Sun: direction and rates, index 5 zero.
        MoonSun(-10, c.jd, out);
        ASSERT_EQ(errmsg(nullptr, 0), 0);
        double p[3], pv[2][3];
        sun_reference(c.jd, p, pv);
        const Reference sun = reference(p, pv);
        EXPECT_LT(separation(out[0], out[1], sun.ra, sun.dec) / kArcsec, c.sun_arcsec);
        EXPECT_NEAR(out[2], sun.ra_rate, c.sun_rate);
        EXPECT_NEAR(out[3], sun.dec_rate, c.sun_rate);
        EXPECT_EQ(out[4], 0.0);
        EXPECT_GE(out[0], 0.0);
        EXPECT_LT(out[0], zelvomat::kTwoPi);

        // The Moon: direction, rates and the elongation on its side.
        MoonSun(-11, c.jd, out);
        ASSERT_EQ(errmsg(nullptr, 0), 0);
        double m[3], mpv[2][3];
        moon_reference(c.jd, m, mpv);
        const Reference moon = reference(m, mpv);
        EXPECT_LT(separation(out[0], out[1], moon.ra, moon.dec) / kArcsec, c.moon_arcsec);
        EXPECT_NEAR(out[2], moon.ra_rate, c.moon_rate);
        EXPECT_NEAR(out[3], moon.dec_rate, c.moon_rate);
        // Elongation of the geometric Moon from the geometric Sun; the Moon is
        // east of the Sun when its right ascension is ahead by less than
        // half a turn.
        const double elong = eraSepp(mpv[0], pv[0]);
        const bool is_east = eraAnp(moon.ra - sun.ra) < zelvomat::kPi;
        (is_east ? east : west) = true;
        const double expected = is_east ? elong : zelvomat::kTwoPi - elong;
        EXPECT_NEAR(out[4], expected, (c.moon_arcsec + c.sun_arcsec) * kArcsec);
        EXPECT_EQ(out[4] < zelvomat::kPi, is_east);
    }
    EXPECT_TRUE(east && west) << "the dates should put the Moon on both sides of the Sun";
}

// Ceres (catalogue number 1) from its catalogue elements, solved here and
// seen from ERFA's Earth.
Reference ceres_reference(const zelvomat::ElementSet& el, double jd, double& r_sun, double& delta, double& phase) {
    // Kepler's equation by Newton's method; the state in the ecliptic of
    // J2000, turned to the equator by the obliquity 84381.448".
    const auto state = [&el](double t, double x[3], double v[3]) {
        const double e = el[5], n = el[6];
        const double a = std::cbrt(0.01720209895 * 0.01720209895 / (n * n));
        const double M = el[1] + n * (t - el[0]);
        double E = M;
        for (int i = 0; i < 50; ++i) E -= (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
        const double xo = a * (std::cos(E) - e), yo = a * std::sqrt(1 - e * e) * std::sin(E);
        const double edot = n / (1.0 - e * std::cos(E));
        const double vxo = -a * std::sin(E) * edot, vyo = a * std::sqrt(1 - e * e) * std::cos(E) * edot;
        // Orbit plane to ecliptic: Rz(node) Rx(incl) Rz(peri), applied to the
        // vector (ERFA's eraRz(-a) turns a vector by +a).
        double rm[3][3];
        eraIr(rm);
        eraRz(-el[2], rm);  // argument of perihelion
        eraRx(-el[4], rm);  // inclination
        eraRz(-el[3], rm);  // node
        double po[3] = {xo, yo, 0}, vo[3] = {vxo, vyo, 0}, pe[3], ve[3];
        eraRxp(rm, po, pe);
        eraRxp(rm, vo, ve);
        double eq[3][3];
        eraIr(eq);
        eraRx(-84381.448 * kArcsec, eq);
        eraRxp(eq, pe, x);
        eraRxp(eq, ve, v);
    };
    double pvh[2][3], pvb[2][3];
    eraEpv00(jd, 0.0, pvh, pvb);
    double x[3], v[3];
    state(jd, x, v);
    double p[3], geo[2][3];
    for (int i = 0; i < 3; ++i) {
        geo[0][i] = x[i] - pvh[0][i];
        geo[1][i] = v[i] - pvh[1][i];
    }
    delta = eraPm(geo[0]);
    r_sun = eraPm(x);
    // The object moved back along its velocity by the light time.
    double tau = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
        for (int i = 0; i < 3; ++i) p[i] = x[i] - v[i] * tau - pvh[0][i];
        tau = eraPm(p) * kLightDaysPerAu;
    }
    phase = std::acos(
        std::clamp((r_sun * r_sun + delta * delta - eraPm(pvh[0]) * eraPm(pvh[0])) / (2 * r_sun * delta), -1.0, 1.0));
    return reference(p, geo);
}

// The small package has no yearly element files: Ceres is integrated from
// its catalogue elements at the catalogue epoch. Within a day of the epoch
// the planets' pull has moved it by less than 2e-8 AU (0.003"), so there the
// direction is that of the catalogue orbit itself. (The integrated orbit far
// from the epoch is checked against an independent integration by
// tests/track_accuracy.py.)
TEST_F(MoonSunTest, MinorPlanetNearTheCatalogueEpoch) {
    auto el = zelvomat::catelem(state_.core.catalogue, 1);
    ASSERT_TRUE(el.ok()) << el.message();
    auto ph = zelvomat::catphot(state_.core.catalogue, 1);
    ASSERT_TRUE(ph.ok()) << ph.message();
    const double epoch = (*el)[0];
    for (double jd : {epoch, epoch + 1.0, epoch - 0.75}) {
        SCOPED_TRACE(jd);
        BodyDirection out{};
        std::int16_t status = 9;
        const zelvomat::Status s = zelvomat::ephem2(state_.core, 1, jd, out, status);
        ASSERT_TRUE(s.ok()) << s.message();
        EXPECT_EQ(status, zelvomat::kEphem2Integrated);  // no yearly files: integrated
        double r = 0, delta = 0, phase = 0;
        const Reference ref = ceres_reference(*el, jd, r, delta, phase);
        // The same orbit: only the Earth differs (DE405 against eraEpv00;
        // 0.002" and 2e-10 rad/day found), and the perturbations of a day.
        EXPECT_LT(separation(out[0], out[1], ref.ra, ref.dec) / kArcsec, 0.05);
        EXPECT_NEAR(out[2], ref.ra_rate, 5e-9);
        EXPECT_NEAR(out[3], ref.dec_rate, 5e-9);
        // H, G magnitude (Bowell et al. 1989) with these distances.
        const double t = std::tan(phase / 2);
        const double phi1 = std::exp(-3.33 * std::pow(t, 0.63)), phi2 = std::exp(-1.87 * std::pow(t, 1.22));
        const double mag = ph->h + 5 * std::log10(r * delta) - 2.5 * std::log10((1 - ph->g) * phi1 + ph->g * phi2);
        EXPECT_NEAR(out[4], mag, 1e-6);  // 3e-8 found
    }
}

// The yearly element files: a data directory of links to the package's files
// with a year file for Ceres holding its catalogue orbit as a set at
// 2025 January 20. The yearly sets serve where the integration does not
// reach: the ephemeris file's span is made to end, for these calls, before
// the catalogue epoch (the dates stay inside it). Near that date the set is
// accepted (status 1); 90 days later, the record 8 value not letting it
// through, it is still taken but not accepted (status 0); the direction is
// that of the same orbit.
TEST_F(MoonSunTest, StatusOfTheYearlyElements) {
    auto el = zelvomat::catelem(state_.core.catalogue, 1);
    ASSERT_TRUE(el.ok()) << el.message();
    const std::string data = dir_.dir_slash() + "el/";
    std::filesystem::create_directory(data);
    // The reference directory holds the package without its yearly element
    // files, so that its elements are the catalogue's own.
    const std::string pkg_data = dir_.dir_slash() + "catalogue-only/";
    std::filesystem::create_directory(pkg_data);
    const std::regex yearly("(ad|el)[0-9]{4}");
    for (const auto& f : std::filesystem::directory_iterator(pkg_ + "/el/")) {
        const std::string name = f.path().filename().string();
        std::filesystem::create_symlink(f.path(), data + name);
        if (!std::regex_match(name, yearly)) std::filesystem::create_symlink(f.path(), pkg_data + name);
    }
    for (int year = 2024; year <= 2028; ++year)
        for (const char* prefix : {"ad", "el"}) std::filesystem::remove(data + prefix + std::to_string(year));
    const double epoch = 2460695.5;
    zelvomat::ElementSet set = *el;
    set[0] = epoch;
    set[1] = eraAnp((*el)[1] + (*el)[6] * (epoch - (*el)[0]));
    zelvomat::YearlyElementsWriter w(state_.core.catalogue.counts.total());
    ASSERT_TRUE(w.add(1, std::vector<zelvomat::ElementSet>{set}).ok());
    ASSERT_TRUE(w.write(data, 2025).ok());

    struct Case {
        double jd;
        std::int16_t status;
    };
    for (const Case& c : {Case{epoch + 0.3, 1}, Case{epoch + 90.0, 0}}) {
        SCOPED_TRACE(c.jd);
        BodyDirection ref{}, out{};
        std::int16_t status = 9;
        const double last_jd = state_.core.de.last_jd;
        state_.core.de.last_jd = (*el)[0] - 1.0;
        ASSERT_LT(c.jd, state_.core.de.last_jd);
        state_.core.data_paths.data_dir = pkg_data;
        const zelvomat::Status rs = zelvomat::ephem2(state_.core, 1, c.jd, ref, status);
        EXPECT_EQ(status, zelvomat::kEphem2Catalogue);
        state_.core.data_paths.data_dir = data;
        state_.core.element_cache.values.fill(1000);  // no set accepted for its index alone
        const zelvomat::Status s = zelvomat::ephem2(state_.core, 1, c.jd, out, status);
        state_.core.de.last_jd = last_jd;
        ASSERT_TRUE(rs.ok()) << rs.message();
        ASSERT_TRUE(s.ok()) << s.message();
        EXPECT_EQ(status, c.status);
        // The same orbit carried from another epoch: to rounding (1e-9 rad
        // is 0.2 mas).
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(out[i], ref[i], 1e-9) << i;
        EXPECT_NEAR(out[4], ref[4], 1e-9);
    }
}

// The integrated orbit: the direction at a date does not depend on the
// dates asked before it, nor on the objects asked in between (more than the
// orbits kept at once); the integration is carried out to a date once, and
// asked again it adds nothing.
TEST_F(MoonSunTest, IntegratedDirectionsDoNotDependOnTheOrderAsked) {
    const double epoch = state_.core.package.catalogue_epoch;
    const double dates[] = {2451545.0, 2451546.0, 2451547.5, 2451600.25, 2451545.0 + 3.3, 2459000.5, epoch + 1000.0};
    const int others[] = {2, 3, 4, 5, 6};
    auto ask = [&](int n, double jd) {
        BodyDirection out{};
        std::int16_t status = 9;
        const zelvomat::Status s = zelvomat::ephem2(state_.core, n, jd, out, status);
        EXPECT_TRUE(s.ok()) << s.message();
        EXPECT_EQ(status, zelvomat::kEphem2Integrated);
        return out;
    };
    std::vector<BodyDirection> first;
    for (double jd : dates) first.push_back(ask(1, jd));
    const auto& orbits = state_.core.ephem2_integration.orbits;
    auto ceres = std::find_if(orbits.begin(), orbits.end(), [](const auto& o) { return o.number == 1; });
    ASSERT_NE(ceres, orbits.end());
    const std::size_t back = ceres->backward.size(), fwd = ceres->forward.size();
    // Checkpoint 0 at the epoch, then one a leg out to the one nearest the date.
    EXPECT_NEAR(static_cast<double>(back), 1.0 + (epoch - 2451545.0) / zelvomat::kEphem2CheckpointDays, 0.5);
    first.push_back(ask(1, dates[0]));
    EXPECT_EQ(ceres->backward.size(), back);
    EXPECT_EQ(ceres->forward.size(), fwd);
    EXPECT_EQ(first.back(), first.front());

    // Afresh, the dates the other way round, other objects in between.
    state_.core.ephem2_integration = {};
    for (std::size_t i = std::size(dates); i-- > 0;) {
        SCOPED_TRACE(dates[i]);
        for (int n : others) ask(n, dates[i] + 0.5 * static_cast<double>(n));
        EXPECT_EQ(ask(1, dates[i]), first[i]);
    }
}

TEST_F(MoonSunTest, NumbersWithoutADirection) {
    // No body, or the observer itself: zeros, no error.
    for (int n : {0, -13, -1000, -3}) {
        SCOPED_TRACE(n);
        double out[5] = {7, 7, 7, 7, 7};
        MoonSun(n, 2460000.5, out);
        EXPECT_EQ(errmsg(nullptr, 0), 0);
        for (double v : out) EXPECT_EQ(v, 0.0);
    }
    // A number beyond the catalogue: zeros and a message.
    double out[5] = {7, 7, 7, 7, 7};
    MoonSun(state_.core.catalogue.counts.total() + 1, 2460000.5, out);
    EXPECT_GT(errmsg(nullptr, 0), 0);
    for (double v : out) EXPECT_EQ(v, 0.0);
    // The next call works again.
    MoonSun(-10, 2460000.5, out);
    EXPECT_EQ(errmsg(nullptr, 0), 0);
    EXPECT_NE(out[0], 0.0);
}

// Outside the planetary ephemeris file the Sun, the Moon and the objects
// would come from the fallback theory and two-body motion, degrees off
// decades away: every body is refused there, with a message that names the
// file's span; the result stays zero.
TEST_F(MoonSunTest, DatesOutsideTheEphemerisFileAreRefused) {
    const double first = state_.core.de.first_jd, last = state_.core.de.last_jd;
    ASSERT_LT(first, last);
    const std::string span = "lies outside the planetary ephemeris file, which spans " + zeltest::iso_date(first) +
                             " to " + zeltest::iso_date(last) + " (JD ";
    struct Case {
        const char* what;
        double jd;
    };
    double j1950 = 0, j2070 = 0, z = 0;
    ASSERT_EQ(eraCal2jd(1950, 1, 1, &z, &j1950), 0);
    j1950 += z;
    ASSERT_EQ(eraCal2jd(2070, 1, 1, &z, &j2070), 0);
    j2070 += z;
    const Case cases[] = {
        {"1950", j1950},
        {"2070", j2070},
        {"a day before the file", first - 1.0},
        {"a day after the file", last + 1.0},
    };
    for (const Case& c : cases)
        for (int n : {-10, -11, -5, 1}) {
            SCOPED_TRACE(std::string(c.what) + ", body " + std::to_string(n));
            double out[5] = {7, 7, 7, 7, 7};
            MoonSun(n, c.jd, out);
            const std::string message = zeltest::last_message();
            EXPECT_EQ(message.rfind("The date JD ", 0), 0u) << message;
            EXPECT_NE(message.find("(" + zeltest::iso_date(c.jd) + ") " + span), std::string::npos) << message;
            for (double v : out) EXPECT_EQ(v, 0.0);
        }
    // The first and last days of the file are taken.
    for (double jd : {first, last}) {
        double out[5] = {7, 7, 7, 7, 7};
        MoonSun(-10, jd, out);
        EXPECT_EQ(errmsg(nullptr, 0), 0) << zeltest::last_message();
        EXPECT_NE(out[0], 0.0);
    }
}

TEST_F(MoonSunTest, MissingFilesAreReportedErrors) {
    double out[5] = {7, 7, 7, 7, 7};
    // Inside the span: the ephemeris file; outside: refused.
    zelvomat::de_close(state_.core.de, state_.core.de_copies);
    state_.core.data_paths.ephemeris_path = dir_.dir_slash() + "none/coorbp";
    state_.core.data_paths.data_dir = dir_.dir_slash() + "none/";
    for (double jd : {2460000.5, kSmallLastJd + 100.0}) {
        SCOPED_TRACE(jd);
        MoonSun(-11, jd, out);
        EXPECT_GT(errmsg(nullptr, 0), 0);
        for (double v : out) EXPECT_EQ(v, 0.0);
    }
}

}  // namespace
