// The yearly element files and the catalogue epoch of a built package, read
// back through the library: the element search accepts the sets at the dates
// they are made for, and the positions they give agree with a direct
// integration from the catalogue epoch as closely as the spacing of the sets
// allows.
//
// The package is the small one that tools/make_package.sh builds; its
// directory (OUT_DIR of that script) comes from ZELVO_PACKAGE_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/datajd.h"
#include "core/destate.h"
#include "core/elmnt.h"
#include "core/force.h"
#include "core/frames.h"
#include "core/radau.h"
#include "core/reade403.h"
#include "core/setpar.h"
#include "core/twobody.h"
#include "core/utils.h"
#include "io/bytes.h"
#include "io/files.h"
#include "io/recfile.h"
#include "tasks/libstate.h"

using namespace zelvomat;

namespace {

constexpr double kArcsecPerRad = 206264.80624709636;

std::string package_dir() {
    const char* p = std::getenv("ZELVO_PACKAGE_DIR");
    return p != nullptr ? p : "";
}

double jan1(int year) {
    std::int32_t jd = 0;
    double fr = 0.0;
    caljd(year, 1, 1, 0.0, jd, fr, DayStart::Civil);
    return jd + fr;
}

// One object's sets of one year, read straight from the files.
struct ObjectYear {
    std::int32_t first = 0;
    std::vector<ElementSet> sets;
};

struct YearFiles {
    std::vector<std::uint8_t> ad, el;
    ObjectYear of(std::int32_t n) const {
        ObjectYear o;
        const std::int32_t word = io::get_i32(ad, static_cast<std::size_t>(n - 1) * yearly::kIndexRecord);
        o.first = word / yearly::kCountFactor;
        const std::int32_t count = word % yearly::kCountFactor;
        for (std::int32_t j = 0; j < count; ++j) {
            ElementSet s{};
            const std::size_t at = static_cast<std::size_t>(o.first - 1 + j) * yearly::kSetBytes;
            for (std::size_t w = 0; w < yearly::kSetWords; ++w) s[w] = io::get_f64(el, at + 8 * w);
            o.sets.push_back(s);
        }
        return o;
    }
};

class PackageYears : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string dir = package_dir();
        if (dir.empty() || !std::filesystem::exists(dir + "/work/setpar")) return;
        old_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir + "/work");
        ready_ = in_par(state_.core).ok() && catopen(state_.core.catalogue).ok() &&
                 de_open(state_.core.de, state_.core.de_copies, state_.core.data_paths).ok();
        auto bytes = io::read_file_bytes("setpar");
        if (!bytes) ready_ = false;
        if (ready_) settings_ = *decode_settings(*bytes);
        const PackageInfo& p = state_.core.package;
        for (int y = p.first_year; ready_ && y <= p.last_year; ++y) {
            YearFiles f;
            auto ad = io::read_file_bytes(data_file(state_.core.data_paths, files::yearly_index(y)));
            auto el = io::read_file_bytes(data_file(state_.core.data_paths, files::yearly_elements(y)));
            if (!ad || !el)
                ready_ = false;
            else {
                f.ad = std::move(*ad);
                f.el = std::move(*el);
            }
            years_.push_back(std::move(f));
        }
    }
    static void TearDownTestSuite() {
        if (!old_dir_.empty()) std::filesystem::current_path(old_dir_);
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no built package in ZELVO_PACKAGE_DIR";
    }

    // Present objects of the catalogue.
    static std::vector<std::int32_t> objects() {
        std::vector<std::int32_t> list;
        for (std::int32_t n = 1; n <= state_.core.package.objects; ++n)
            if (catalogue_has(state_.core.catalogue, n)) list.push_back(n);
        return list;
    }

    static Status search(std::int32_t n, double jd, OrbitElementsArray& el, ElementFlags& flags) {
        flags = {};
        return elmnt(state_.core, n, jd, 0, el, flags, state_.core.data_paths.data_dir);
    }

    static inline LibraryState state_;  // the package, loaded once for the suite
    static inline std::filesystem::path old_dir_;
    static inline bool ready_ = false;
    static inline PackageSettings settings_;
    static inline std::vector<YearFiles> years_;
};

// The layout that settings record 8 relies on: objects with sets around an
// opposition first, each with its sets spaced evenly over 120 days; then
// the objects with sets through the whole year, beyond the record 8 value:
// near-Earth objects 10 days apart from 5 days after 1 January, the others,
// in a year without an opposition, 15 days apart as in a window, centred on
// the middle of the year (23 x 15 days leave 10 days, or 10.5 in a leap
// year, at each end; none reaches into the next year, where the search
// takes the year's own sets). Every object has its sets in
// every year: no date of the package years is left to a set of another year
// months away.
TEST_F(PackageYears, RecordEightSeparatesWindowsFromWholeYears) {
    const PackageInfo& p = state_.core.package;
    int without_opposition = 0;
    for (int y = p.first_year; y <= p.last_year; ++y) {
        SCOPED_TRACE(y);
        const std::size_t k = static_cast<std::size_t>(y - p.first_year);
        const std::int32_t v = settings_.element_values[k];
        EXPECT_GT(v, 0);
        int windows = 0, whole = 0;
        for (std::int32_t n : objects()) {
            const ObjectYear o = years_[k].of(n);
            ASSERT_GE(o.sets.size(), 2u) << "object " << n;
            const auto count = static_cast<double>(o.sets.size());
            const double spacing = o.sets[1][0] - o.sets[0][0];
            if (o.first <= v) {
                ++windows;
                EXPECT_LE(o.first + static_cast<std::int32_t>(o.sets.size()) - 1, v) << "object " << n;
                // Nearest set within 60/count days of every date of the window.
                EXPECT_LE(spacing / 2.0, 60.0 / count) << "object " << n;
            } else {
                ++whole;
                // The largest distance from a date of the year to a set.
                double reach = spacing / 2.0;
                if (spacing == 15.0) {
                    ++without_opposition;
                    reach = 0.5 * (jan1(y + 1) - jan1(y) - 23.0 * 15.0);
                    EXPECT_EQ(o.sets.size(), 24u) << "object " << n;
                    EXPECT_NEAR(o.sets.front()[0] - jan1(y), reach, 1e-9) << "object " << n;
                }
                EXPECT_LE(o.sets.front()[0], jan1(y) + reach) << "object " << n;
                EXPECT_GE(o.sets.back()[0], jan1(y + 1) - reach) << "object " << n;
            }
            for (std::size_t s = 1; s < o.sets.size(); ++s) EXPECT_NEAR(o.sets[s][0] - o.sets[s - 1][0], spacing, 1e-9);
        }
        EXPECT_GT(windows, 10);
        EXPECT_GE(whole, 1);  // (433) Eros
    }
    EXPECT_GT(without_opposition, 0);
}

// Every day of every window, and every day of a whole-year object's year,
// that the yearly files serve (J1 - 70 days to J2 + 100 days): the search
// accepts a set that lies within half its spacing of the date (near the turn
// of a year the set of the date's own year, which need not be the nearest
// of all); in a year of sets through the whole year, beyond the record 8
// value, the nearest of them at any date of the year. Dates more than 100
// days from every set are not accepted.
TEST_F(PackageYears, SearchAcceptsTheSetsThroughTheYears) {
    const PackageInfo& p = state_.core.package;
    const double from = p.j1 - 70.0, to = p.j2 + 100.0;
    int accepted = 0, refused = 0;
    for (std::int32_t n : objects()) {
        // All sets of the object, each with half its spacing; and the years
        // whose sets are accepted at any of their dates.
        std::vector<std::pair<ElementSet, double>> sets;
        std::vector<std::vector<ElementSet>> whole_year(years_.size());
        for (std::size_t k = 0; k < years_.size(); ++k) {
            const ObjectYear o = years_[k].of(n);
            for (const ElementSet& s : o.sets)
                sets.push_back({s, o.sets.size() > 1 ? (o.sets[1][0] - o.sets[0][0]) / 2.0 : 0.0});
            if (o.first > settings_.element_values[k]) whole_year[k] = o.sets;
        }
        for (double jd = std::floor(from) + 0.5; jd < to; jd += 1.0) {
            SCOPED_TRACE("object " + std::to_string(n) + " JD " + std::to_string(jd));
            std::vector<ElementSet> covering;
            double nearest = 1e9;
            for (const auto& [set, half] : sets) {
                nearest = std::min(nearest, std::abs(set[0] - jd));
                if (std::abs(set[0] - jd) <= half) covering.push_back(set);
            }
            for (std::size_t k = 0; k < years_.size(); ++k) {
                const int y = p.first_year + static_cast<int>(k);
                if (whole_year[k].empty() || jd < jan1(y) || jd >= jan1(y + 1)) continue;
                covering = {*std::min_element(whole_year[k].begin(), whole_year[k].end(), [&](auto& a, auto& b) {
                    return std::abs(a[0] - jd) < std::abs(b[0] - jd);
                })};
            }
            OrbitElementsArray el{};
            ElementFlags flags;
            const Status s = search(n, jd, el, flags);
            ASSERT_TRUE(s.ok()) << s.message();
            if (!covering.empty()) {
                EXPECT_TRUE(flags.accepted);
                EXPECT_FALSE(flags.from_catalogue);
                // The set returned: its elements, M carried to the date.
                const auto it = std::find_if(covering.begin(), covering.end(), [&](const ElementSet& set) {
                    return el[1] == set[2] && el[5] == set[6] &&
                           std::abs(std::remainder(el[0] - set[1] - set[6] * (jd - set[0]), 2 * kPi)) < 1e-12;
                });
                EXPECT_NE(it, covering.end());
                ++accepted;
            } else if (nearest > 100.0) {
                EXPECT_FALSE(flags.accepted);
                ++refused;
            }
        }
    }
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}

// Direct integration with the model the package uses: the object and Ceres,
// Pallas, Vesta (settings records 11-13) from the catalogue epoch, all
// planets (the Earth and the Moon apart), the Sun's relativistic term; RADAU
// order 11, LL = 10.
struct DirectIntegration {
    CoreState& core;
    std::vector<double> x, v;
    double now = 0.0;
    double size = 0.0;

    DirectIntegration(CoreState& state, std::int32_t n, const PackageSettings& s) : core(state) {
        force_reader_setup(core.de);
        MotionConfig& m = core.motion;
        m = {};
        m.catalogue_epoch = core.package.catalogue_epoch;
        m.relativity = 1;
        m.minor_perturbers = 3;
        m.perturber_switch.fill(1);
        m.perturber_switch[perturber_index(Perturber::Earth)] = kEarthAndMoon;
        core.integrated_bodies.count = 1;
        auto push = [&](const OrbitElements& el) {
            StateVector st{};
            EXPECT_TRUE(twobody(0.0, 0, 0.0, el, 0, 0.0, kObliquityJ2000, st).ok());
            x.insert(x.end(), st.begin(), st.begin() + 3);
            v.insert(v.end(), st.begin() + 3, st.end());
        };
        const ElementSet cat = *catelem(core.catalogue, n);
        push(OrbitElements::from(cat.data() + 1));
        for (const auto& p : s.perturbers) push(OrbitElements::from(p.data()));
        now = m.catalogue_epoch;
    }
    // Heliocentric equatorial position at jd (dates in one direction from the
    // catalogue epoch, in order).
    Vec3 at(double jd) {
        if (jd != now) {
            std::int32_t nf = 0, ns = 0, ncl = kRadauSecondOrderVelocity;
            ForceContext ctx = force_context(core);
            RadauOptions opt;
            opt.first_size = size;
            opt.next_size = &size;
            const double e = core.motion.catalogue_epoch;
            const Status s = radau(x, v, now - e, jd - e, 5.0, 10, static_cast<std::int32_t>(x.size()), 2, nf, ns, ncl,
                                   11, radau_force_of(force2, ctx), opt);
            EXPECT_TRUE(s.ok()) << s.message() << " " << ctx.failure.message();
            now = jd;
        }
        return {x[0], x[1], x[2]};
    }
};

Vec3 earth_at(CoreState& core, double jd) {
    State9 s{};
    EXPECT_TRUE(bodystate(core.de, core.de_copies, core.data_paths, DeReader::Position, jd, 3, 11, s).ok());
    core.de.forget_records();  // the force models' reader runs next
    return {s[0], s[1], s[2]};
}

// Positions from the accepted elements against the integration, every 2
// days through the sets of each year. With sets dt days away the elements
// lack the perturbations of dt days: about a dt^2 / 2 with a perturbing
// acceleration a of a few 1e-8 AU/day^2 (Jupiter on a main-belt orbit), so
// about 1e-6 AU at dt = 7.5 days. Measured on the small package: at most
// 7.1e-7 AU and 0.066" seen from the Earth. Tolerances: 1.5e-6 AU and 0.25"
// for sets 15 days apart; the same for (433) Eros with sets 10 days apart,
// which passes no planet closely in these years.
TEST_F(PackageYears, PositionsAgreeWithDirectIntegration) {
    const double epoch = state_.core.package.catalogue_epoch;
    const PackageInfo& p = state_.core.package;
    const double from = p.j1 - 70.0, to = p.j2 + 100.0;
    std::vector<std::int32_t> chosen = {3, 7, 433, 881};
    const std::vector<std::int32_t> all = objects();
    chosen.push_back(all.back());  // an unnumbered object
    for (std::int32_t n : chosen) {
        SCOPED_TRACE("object " + std::to_string(n));
        ASSERT_TRUE(catalogue_has(state_.core.catalogue, n));
        // Dates of the accepted sets, on both sides of the catalogue epoch.
        std::vector<double> dates;
        for (const YearFiles& f : years_) {
            const ObjectYear o = f.of(n);
            if (o.sets.empty()) continue;
            const double half = (o.sets.size() > 1 ? o.sets[1][0] - o.sets[0][0] : 0.0) / 2.0;
            for (double jd = o.sets.front()[0] - half; jd <= o.sets.back()[0] + half; jd += 2.0)
                if (jd >= from && jd < to) dates.push_back(jd);
        }
        std::sort(dates.begin(), dates.end());
        double worst_au = 0.0, worst_arcsec = 0.0;
        for (int sense : {-1, 1}) {
            DirectIntegration direct(state_.core, n, settings_);
            std::vector<double> side;
            for (double jd : dates)
                if ((jd - epoch) * sense >= 0.0) side.push_back(jd);
            if (sense < 0) std::reverse(side.begin(), side.end());
            for (double jd : side) {
                OrbitElementsArray el{};
                ElementFlags flags;
                ASSERT_TRUE(search(n, jd, el, flags).ok());
                ASSERT_TRUE(flags.accepted) << jd;
                StateVector st{};
                const auto day = static_cast<std::int32_t>(std::floor(jd));
                ASSERT_TRUE(
                    twobody(0.0, day, jd - day, OrbitElements::from(el.data()), day, jd - day, kObliquityJ2000, st)
                        .ok());
                const Vec3 ref = direct.at(jd);
                const Vec3 e = earth_at(state_.core, jd);
                const double d = std::hypot(st[0] - ref[0], st[1] - ref[1], st[2] - ref[2]);
                const double delta = std::hypot(ref[0] - e[0], ref[1] - e[1], ref[2] - e[2]);
                worst_au = std::max(worst_au, d);
                worst_arcsec = std::max(worst_arcsec, d / delta * kArcsecPerRad);
            }
        }
        std::printf("object %d: %zu dates, largest difference %.2e AU, %.3f arcsec from the Earth\n", n, dates.size(),
                    worst_au, worst_arcsec);
        EXPECT_FALSE(dates.empty());
        EXPECT_LT(worst_au, 1.5e-6);
        EXPECT_LT(worst_arcsec, 0.25);
    }
}

// ---- Integrations against saved values ------------------------------------------

// The force models read the planets through read403b, which reads each row of
// a record once for a date and keeps the states of its last date. The values
// below were saved from a run of the reader that computed every body
// separately at every call (the library before that change); the
// integrations must give them to 1e-12 AU. Their accuracy against outside
// references is the business of ephem_accuracy and progr_accuracy.
//
// Start: circular Ceres-, Pallas- and Vesta-like perturbers and three objects
// (main belt, near-Earth, Hilda-like) at JD 2460600.5.
constexpr double kStartEpoch = 2460600.5;

void push_orbit(std::vector<double>& x, std::vector<double>& v, double a, double e, double inc, double lon) {
    // At perihelion (e > 0) or on a circle, the node on the x axis.
    const double q = a * (1.0 - e), w = std::sqrt(kGaussK2 * (1.0 + e) / q);
    x.insert(x.end(), {q * std::cos(lon), q * std::sin(lon) * std::cos(inc), q * std::sin(lon) * std::sin(inc)});
    v.insert(v.end(), {-w * std::sin(lon), w * std::cos(lon) * std::cos(inc), w * std::cos(lon) * std::sin(inc)});
}

struct SavedRun {
    CoreState& core;
    std::vector<double> x, v;
    double now = 0.0, size = 0.0;
    // The package's model (mkyearly): relativity, the Earth and the Moon
    // apart, order 11; or the ephemeris task's with the Earth at the
    // barycentre, order 15.
    SavedRun(CoreState& state, int own, const std::array<double, 4>& object, bool package_model) : core(state) {
        force_reader_setup(core.de);
        MotionConfig& m = core.motion;
        m = {};
        m.catalogue_epoch = kStartEpoch;
        m.relativity = package_model ? 1 : 0;
        m.minor_perturbers = 3;
        m.perturber_switch.fill(1);
        m.perturber_switch[perturber_index(Perturber::Earth)] = package_model ? kEarthAndMoon : kEarthAsBarycentre;
        core.integrated_bodies.count = own;
        if (own > 0) push_orbit(x, v, object[0], object[1], object[2], object[3]);
        push_orbit(x, v, 2.77, 0.0, 0.17, 1.0);
        push_orbit(x, v, 2.77, 0.0, 0.6, 2.5);
        push_orbit(x, v, 2.36, 0.0, 0.12, 4.0);
        now = kStartEpoch;
        order = package_model ? 11 : 15;
    }
    int order = 11;
    // Integrates to jd; chain: start at the size the last call proposed.
    void to(double jd, bool chain) {
        std::int32_t nf = 0, ns = 0, ncl = kRadauSecondOrderVelocity;
        ForceContext ctx = force_context(core);
        RadauOptions opt;
        if (chain) {
            opt.first_size = size;
            opt.next_size = &size;
        }
        const Status s = radau(x, v, now - kStartEpoch, jd - kStartEpoch, 5.0, 10, static_cast<std::int32_t>(x.size()),
                               2, nf, ns, ncl, order, radau_force_of(force2, ctx), opt);
        ASSERT_TRUE(s.ok()) << s.message() << " " << ctx.failure.message();
        now = jd;
    }
};

std::vector<double> saved_run_values(CoreState& core) {
    std::vector<double> out;
    auto keep = [&](const std::vector<double>& w, std::size_t from, std::size_t n) {
        out.insert(out.end(), w.begin() + static_cast<std::ptrdiff_t>(from),
                   w.begin() + static_cast<std::ptrdiff_t>(from + n));
    };
    const std::array<std::array<double, 4>, 3> objects = {
        {{2.7, 0.15, 0.2, 0.3}, {1.4, 0.45, 0.1, 2.0}, {3.97, 0.2, 0.15, 5.0}}};
    // Each object daily for 5 days, then every 30 days to day 305, forward.
    for (const auto& o : objects) {
        SavedRun r(core, 1, o, true);
        for (int d = 1; d <= 5; ++d) {
            r.to(kStartEpoch + d, true);
            keep(r.x, 0, 3);
        }
        for (int d = 35; d <= 305; d += 30) {
            r.to(kStartEpoch + d, true);
            keep(r.x, 0, 3);
        }
        keep(r.v, 0, 3);
    }
    // The main-belt object backwards, every 50 days to day -300.
    {
        SavedRun r(core, 1, objects[0], true);
        for (int d = 50; d <= 300; d += 50) {
            r.to(kStartEpoch - d, true);
            keep(r.x, 0, 3);
        }
    }
    // As the package moves a catalogue to its epoch: one call over 1,200
    // days, the object with the perturbers, and the perturbers alone.
    {
        SavedRun r(core, 1, objects[1], true);
        r.to(kStartEpoch - 800.0, false);
        keep(r.x, 0, 12);
        keep(r.v, 0, 3);
        SavedRun p(core, 0, objects[1], true);
        p.to(kStartEpoch + 400.0, false);
        keep(p.x, 0, 9);
    }
    // As the ephemeris task continues an object from date to date: 10 days.
    {
        SavedRun r(core, 1, objects[0], false);
        for (int d = 1; d <= 10; ++d) {
            r.to(kStartEpoch + d + 0.25, false);
            keep(r.x, 0, 3);
        }
    }
    return out;
}

// Saved from the reader that computed every body separately at every call.
constexpr double kSavedRunValues[] = {
    2.1888718784548082,    0.67609268185816285,   0.13705077249062486,     2.1851929235819827,
    0.68746916733631414,   0.13935690311279589,   2.1814604688182375,      0.6988288293879783,
    0.14165962538272378,   2.1776746069523418,    0.71017139042464328,     0.14395888305241816,
    2.1738354326628775,    0.72149657348225682,   0.14625462000026065,     2.034415045831552,
    1.051827430864666,     0.21321727686316888,   1.8505738569937815,      1.3592177313153446,
    0.27553191329993793,   1.6269607852503016,    1.6374398174147273,      0.33193665214585566,
    1.3692324679062906,    1.8813918159537431,    0.38139820792499729,     1.0837098202615585,
    2.0872439492260715,    0.42314132803664145,   0.77703033413638711,     2.2524738152135559,
    0.45665604001775817,   0.45583300119953679,   2.3758044126011173,      0.48168498674667387,
    0.12650435972169466,   2.4570716301141471,    0.49819596596948029,     -0.2050057205049271,
    2.4970532381269104,    0.5063472190908459,    -0.53330230671951984,    2.4972832889807131,
    0.50644979181024141,   -0.010834787561228829, -0.00063273069277129581, -0.00012624546606652121,
    -0.34179167034627134,  0.68666201387689085,   0.068896008756719487,    -0.36292886187888118,
    0.67621806421374819,   0.067848120740970491,  -0.38383125587470529,    0.66533662925215076,
    0.066756339217947117,  -0.40448587230092536,  0.65402568542036599,     0.065621464447138941,
    -0.42488017364448055,  0.64229381737751612,   0.064444357713414752,    -0.87706044440905129,
    0.15111301456824044,   0.015162413158702179,  -1.0147739224707077,     -0.41550307269525816,
    -0.041688709549477371, -0.94424262616442978,  -0.90775756817655573,    -0.091080185105612527,
    -0.75914550001105008,  -1.2953783411836517,   -0.12997490756840796,    -0.51316728004023549,
    -1.5825229739208091,   -0.15879000439132093,  -0.23699073911389423,    -1.7792831069083141,
    -0.17853767566794024,  0.050415948845941305,  -1.8951595729407555,     -0.19017065222167187,
    0.33613008246675802,   -1.9379321114722519,   -0.19446936154285435,    0.61036878980412523,
    -1.9137507427278668,   -0.19205084697908084,  0.86485848298215862,     -1.8274622526176116,
    -0.18340135689066242,  0.0080671688476466157, 0.0038661059263014799,   0.00038762062232439046,
    0.9110464130537278,    -3.008365712350598,    -0.45467000873806701,    0.92117330583339074,
    -3.0053583151630296,   -0.45421548751953422,  0.93129168587136557,     -3.0023231622399513,
    -0.45375677304438056,  0.94140145979744261,   -2.9992602820273038,     -0.4532938696163023,
    0.95150253437244003,   -2.9961697033809647,   -0.45282678160127193,    1.2500331263722371,
    -2.8907322290880964,   -0.43689247365679762,  1.5382168280382047,      -2.7613751598622454,
    -0.41734485530691096,  1.8137757173366837,    -2.6093559821839007,     -0.39437431945231638,
    2.0746426384387799,    -2.4361974136808784,   -0.36821101540427004,    2.3189979741188318,
    -2.2436433043677284,   -0.339118408292304,    2.5452951333849696,      -2.0336083983866304,
    -0.30738553729185319,  2.7522727556996647,    -1.8081271596097219,     -0.27331932953772442,
    2.9389578119757558,    -1.5693044026323677,   -0.23723767818382796,    3.1046592043195931,
    -1.3192675864317633,   -0.19946209604068263,  3.2489514986831551,      -1.0601249569003401,
    -0.16031126109022562,  0.0044502764184210656, 0.0087668263753554344,   0.0013244663079174401,
    2.3039953539863571,    0.080227626109221045,  0.016264748582788546,    2.2773799771967553,
    -0.50920297884514831,  -0.10321517975111802,  2.1193697396119888,      -1.0695457792719261,
    -0.21679934230957093,  1.8461010832080389,    -1.5721339468009554,     -0.31867757997108331,
    1.4796510662643643,    -1.9958894230625686,   -0.40457737046057535,    1.0445333012404201,
    -2.3276672025295624,   -0.47183446155632391,  1.4819558179851684,      -1.086422697605413,
    -0.10892095167153443,  -1.1182577836461189,   -2.491933472989984,      -0.42745616264394137,
    2.4584095603132479,    -1.0646406851410917,   -0.72942290508190166,    2.3103525415532196,
    0.4720106944522362,    0.056931543361557452,  0.0029969855795466014,   0.010006918033465083,
    0.0010040039170799309, -2.206726921437975,    1.6526926650690292,      0.28478715429183438,
    -1.8258561640819575,   -1.7191943043846147,   -1.1761110112186313,     2.1870803446575438,
    -0.8811350509724486,   -0.10636694512657265,  2.187957160354038,       0.67893836522012585,
    0.13762762159843661,   2.1842648219119458,    0.69031067089877451,     0.1399329054125131,
    2.1805190065979954,    0.70166608369592631,   0.14223476680063618,     2.176719807673936,
    0.71300432617768872,   0.14453314954610427,   2.1728673202899218,      0.72432512153860273,
    0.14682799755939602,   2.1689616414787753,    0.73562819361750065,     0.14911925488139391,
    2.1650028701500754,    0.74691326691329529,   0.15140686568659426,     2.1609911070840608,
    0.75818006660070048,   0.15369077428630157,   2.1569264549253617,      0.76942831854588012,
    0.15597092513180855,   2.1528090181765598,    0.78065774932202237,     0.15824726281755985,
};

TEST_F(PackageYears, IntegrationsAgreeWithSavedValues) {
    state_.core.de.forget_records();
    const std::vector<double> got = saved_run_values(state_.core);
    ASSERT_EQ(got.size(), std::size(kSavedRunValues));
    double worst = 0.0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], kSavedRunValues[i], 1e-12) << "value " << i;
        worst = std::max(worst, std::abs(got[i] - kSavedRunValues[i]));
    }
    std::printf("largest difference from the saved values: %.3g\n", worst);
}

}  // namespace
