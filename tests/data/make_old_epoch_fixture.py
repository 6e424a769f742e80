#!/usr/bin/python3
"""Writes the fixture of the test package_old_epochs: twelve real objects
given twice in MPCORB.DAT's format, once at their own epoch and once at an
older one, with their independent places.

    make_old_epoch_fixture.py MPCORB_KSTARS.dat OUT.dat PLACES.txt

MPCORB_KSTARS.dat is tests/data/mpcorb-kstars.dat (KStars' objects, epoch
JD 2459800.5). OUT.dat receives, as MPCORB.DAT holds them, (1) Ceres,
(2) Pallas, (4) Vesta and the twelve objects at the MPC's standard epoch
JD 2461000.5 (2025 November 21.0 TT, the package epoch), then the twelve
again as unnumbered objects "2014 XA99" .. "2014 XM99" (no I) at
JD 2457000.5 (2014 December 9.0 TT), as the file gives one-opposition and
lost objects at old epochs: osculating heliocentric elements, ecliptic
J2000. PLACES.txt receives the astrometric places (geocentric, equator and
equinox J2000, light time included) of the twelve every 25 days from
JD 2460615.5 (2024 November 1) to JD 2461815.5 (2028 February 14), through
the years of the package.

All come from an integration of this script's own (tests/package/nbody405.py:
JPL DE405 as Debian's casacore-data-jpl-de405 ships it, read with
python-casacore; scipy's DOP853; the planets, Ceres, Pallas and Vesta and
the Sun's relativistic term) of the elements of MPCORB_KSTARS.dat, backwards
to the old epoch and forwards to the standard epoch and the places; nothing
of the project's library or package takes part. Places with the light
time: the object at t - tau and the Sun's barycentric position at t - tau
against the Earth's at t (all barycentric, TT taken for TDB).
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "package"))
from nbody405 import DE405, INV_C, K2, elements, solve, state  # noqa: E402

NUMBERS = [3, 6, 7, 10, 15, 31, 153, 433, 588, 944, 1036, 2060]
PERTURBERS = [1, 2, 4]
OLD_EPOCH = 2457000.5
OLD_PACKED = "K14C9"  # 2014 December 9
STANDARD_EPOCH = 2461000.5
STANDARD_PACKED = "K25BL"  # 2025 November 21
SECONDS = "ABCDEFGHJKLM"
FIRST_PLACE, PLACE_STEP, PLACE_COUNT = 2460615.5, 25.0, 49
GAUSS_DEG = math.degrees(math.sqrt(K2))


def packed_date(t):
    year = (ord(t[0]) - ord("I") + 18) * 100 + int(t[1:3])
    code = lambda c: int(c) if c.isdigit() else ord(c) - ord("A") + 10  # noqa: E731
    m, d = code(t[3]), code(t[4])
    a = (14 - m) // 12
    y, mm = year + 4800 - a, m + 12 * a - 3
    return d + (153 * mm + 2) // 5 + 365 * y + y // 4 - y // 100 + y // 400 - 32045 - 0.5


def line_state(line):
    """Epoch and equatorial state of an MPCORB line (n from a, as the
    catalogue takes it)."""
    m, peri, node, incl = (math.radians(float(line[a:b])) for a, b in ((26, 35), (37, 46), (48, 57), (59, 68)))
    e, a = float(line[70:79]), float(line[92:103])
    return packed_date(line[20:25]), state(m, peri, node, incl, e, math.sqrt(K2) / a ** 1.5)


def with_elements(line, packed, readable, epoch_text, el):
    """The line with another designation, epoch and elements."""
    m, peri, node, incl, e, n = el
    a = (math.sqrt(K2) / n) ** (2.0 / 3.0)
    fields = "%-7s%s%s %9.5f  %9.5f  %9.5f  %9.5f  %9.7f %11.8f %11.7f" % (
        packed, line[7:20], epoch_text, math.degrees(m), math.degrees(peri), math.degrees(node), math.degrees(incl),
        e, GAUSS_DEG / a ** 1.5, a)
    return fields + line[103:166] + "%-28s" % readable + line[194:]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    lines = {}
    for line in open(sys.argv[1], encoding="ascii"):
        line = line.rstrip("\r\n")
        rd = line[166:194].strip()
        if len(line) >= 194 and rd.startswith("("):
            lines[int(rd[1:rd.index(")")])] = line
    de = DE405()
    objects = [lines[n] for n in NUMBERS]
    start = [line_state(l) for l in objects + [lines[n] for n in PERTURBERS]]
    t0 = start[0][0]
    if any(t != t0 for t, _ in start):
        sys.exit("the objects' epochs differ")
    states = [s for _, s in start]
    own = len(objects)

    # The elements at the old and at the standard epoch.
    nb = len(states)

    def elements_at(t):
        y = solve(states, t0, t, de, own).y[:, -1]
        return [elements(np.concatenate([y[3 * b:3 * b + 3], y[3 * (nb + b):3 * (nb + b) + 3]])) for b in range(nb)]

    old, standard = elements_at(OLD_EPOCH), elements_at(STANDARD_EPOCH)

    # Forwards through the package years: the places.
    dates = [FIRST_PLACE + k * PLACE_STEP for k in range(PLACE_COUNT)]
    sol = solve(states, t0, dates[-1] + 1.0, de, own, dense=True)
    places = []
    for jd in dates:
        earth = de.sun(jd) + de.helio(jd)[1]
        for b, n in enumerate(NUMBERS):
            tau = 0.0
            for _ in range(10):
                p = sol.sol(jd - tau)[3 * b:3 * b + 3] + de.sun(jd - tau) - earth
                tau = np.linalg.norm(p) * INV_C
            ra = math.atan2(p[1], p[0]) % (2 * math.pi)
            dec = math.atan2(p[2], math.hypot(p[0], p[1]))
            places.append("%d %.1f %.12f %.12f %.10f" % (n, jd, ra, dec, np.linalg.norm(p)))

    header = [
        "Ceres, Pallas, Vesta and twelve objects of tests/data/mpcorb-kstars.dat at JD 2461000.5, then the same",
        "twelve as \"2014 XA99\" .. \"2014 XM99\" at JD 2457000.5, for the test package_old_epochs. Elements from",
        "an independent integration over DE405 by tests/data/make_old_epoch_fixture.py. Not an MPC product.",
        "",
        "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e            n           a",
        "-" * 202,
    ]
    body = []
    for line, el in zip([lines[n] for n in PERTURBERS] + objects, standard[own:] + standard[:own]):
        body.append(with_elements(line, line[0:7], line[166:194], STANDARD_PACKED, el))
    for k, (line, el) in enumerate(zip(objects, old)):
        body.append(with_elements(line, "K14X99" + SECONDS[k], "2014 X%s99" % SECONDS[k], OLD_PACKED, el))
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(header + body) + "\n")
    with open(sys.argv[3], "w", encoding="ascii", newline="\n") as f:
        f.write("# number JD(TT) RA Dec (radians, astrometric, J2000) distance (AU): tests/data/"
                "make_old_epoch_fixture.py\n")
        f.write("\n".join(places) + "\n")


if __name__ == "__main__":
    main()
