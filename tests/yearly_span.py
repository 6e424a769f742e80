#!/usr/bin/python3
"""The yearly element sets through every date the line check takes, against
an independent N-body ephemeris.

    yearly_span.py EPHEM_POSITIONS OC_RUN PACKAGE_WORK_DIR

The reference is tests/package/nbody405.py: DE405 read from Debian's
casacore table (not the package's "coorbp"), scipy's DOP853, objects 1-10
and 433 integrated together from the catalogue elements at the catalogue
epoch with Ceres, Pallas and Vesta of settings records 11-13; geocentric
astrometric places of J2000 with the light time iterated.

1. Every second day from 1 November of the first package year to 31 March
   of the last (the line check's span), 0h TT: the library's places
   (EPHEM_POSITIONS, tools/ephem_positions) with the nodes model (the yearly
   element sets) within 60" of the reference, with the integration model
   within 1"; in a year in which an object comes to no opposition (none in
   the package's opposition file of the year), whose dates lie months from
   its oppositions, the nodes model within 1" as well ((6) Hebe in 2026).
2. A table of dates around the ends of that span: observation lines from
   the geocentre at the reference places go through the line check, O-C with
   both models and the identification (OC_RUN, tools/oc_run, IdCalc with
   30" in both coordinates), which must find the object of each line the
   check takes and refuse the others with the check's answer.

Exits 1 on a fault, 77 when the package or a Python package is missing.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "package")]
try:
    import erfa
    import numpy as np
    from nbody405 import DE405, INV_C, solve, state
    import ephem_accuracy
except ImportError as e:  # pragma: no cover
    print("skipped:", e)
    sys.exit(77)

from checks import check, finish, read  # noqa: E402

ARCSEC = math.pi / 180.0 / 3600.0
OBJECTS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 433]
LIMITS = {1: 60.0, 2: 1.0}  # nodes, integration: arcseconds from the reference
NO_OPPOSITION_LIMIT = 1.0  # nodes, in a year without an opposition of the object
TT_MINUS_UTC = 69.184 / 86400.0  # 32.184 s + 37 leap seconds (since 2017)
NAMES = {1: "nodes", 2: "integration"}
def package(work):
    """Data directory, catalogue epoch, first and last year, perturbers."""
    data_dir, epoch, minor = ephem_accuracy.settings(work)
    first, last = struct.unpack_from("<2h", read(os.path.join(work, "setpar")), 420)
    return data_dir, epoch, first, last, minor


class Reference:
    """Geocentric astrometric places of the objects from the integration."""

    def __init__(self, data_dir, epoch, minor, lo, hi):
        self.de = DE405()
        el = np.fromfile(os.path.join(data_dir, "elitel"), dtype="<f8").reshape(-1, 6)
        states = [state(*el[n - 1]) for n in OBJECTS] + [state(*m) for m in minor]
        self.epoch = epoch
        self.fwd = solve(states, epoch, hi, self.de, len(OBJECTS), dense=True)
        self.bwd = solve(states, epoch, lo, self.de, len(OBJECTS), dense=True)

    def helio(self, k, jd):
        y = (self.fwd if jd >= self.epoch else self.bwd).sol(jd)
        return y[3 * k:3 * k + 3]

    def place(self, n, tt):
        """RA, Dec (radians) of object n at TT tt."""
        k = OBJECTS.index(n)
        _, earth, _ = self.de.helio(tt)
        earth_bary = earth + self.de.sun(tt)
        tau = 0.0
        for _ in range(4):
            p = self.helio(k, tt - tau) + self.de.sun(tt - tau) - earth_bary
            tau = np.linalg.norm(p) * INV_C
        ra, dec = erfa.c2s(p)
        return erfa.anp(ra), dec


def separation(a, b):
    return erfa.seps(a[0], a[1], b[0], b[1]) / ARCSEC


def jd_of(y, m, d, hours=0.0):
    return sum(erfa.cal2jd(y, m, d)) + hours / 24.0


def oc_run(tool, wd, *args):
    return subprocess.run([tool] + [str(a) for a in args], cwd=wd, capture_output=True, text=True)


def years_without_opposition(data_dir, first, last):
    """(object, year) of the objects that the opposition file of a package
    year does not list."""
    out = set()
    for y in range(first, last + 1):
        raw = open(os.path.join(data_dir, "opp%d" % y), "rb").read()
        listed = {struct.unpack_from("<i", raw, 12 * k + 8)[0] for k in range(len(raw) // 12)}
        out |= {(n, y) for n in OBJECTS if n not in listed}
    return out


def span_positions(tool, work, ref, data_dir, first, last):
    """Part 1: every second day of the line check's span."""
    start = jd_of(first, 11, 1)
    count = int((jd_of(last, 3, 31) - start) // 2) + 1
    quiet = years_without_opposition(data_dir, first, last)
    for model in (1, 2):
        rows = ephem_accuracy.library(tool, work, model, "AST", "2000", start, 2.0, count, OBJECTS)
        over, worst, quiet_worst = 0, (0.0, 0, 0.0), (0.0, 0, 0.0)
        for n in OBJECTS:
            for i in range(count):
                jd = start + 2.0 * i
                d = separation(rows[(n, round(jd, 4))], ref.place(n, jd))
                worst = max(worst, (d, n, jd))
                over += d > LIMITS[model]
                if (n, int(erfa.jd2cal(jd, 0.0)[0])) in quiet:
                    quiet_worst = max(quiet_worst, (d, n, jd))
        print("%-11s %d of %d places more than %.0f\" from the reference; largest %.2f\" (object %d, JD %.1f)"
              % (NAMES[model], over, count * len(OBJECTS), LIMITS[model], *worst))
        check(over == 0, "%s: %d places over %.0f\"" % (NAMES[model], over, LIMITS[model]))
        print("%-11s in the %d years of an object without an opposition largest %.2f\" (object %d, JD %.1f)"
              % (NAMES[model], len(quiet), *quiet_worst))
        check(quiet_worst[0] <= NO_OPPOSITION_LIMIT, "%s: %.1f\" in a year without an opposition (object %d, JD %.1f)"
              % (NAMES[model], *quiet_worst))


# Part 2: UT dates around the ends of the span and what the line check of the
# identification answers: 0 taken (the identification must find the object
# of the line), 7 "Date out of range for present package".
END_ROWS = [
    ("the day before the first", (0, 10, 31, 23.0), 7),
    ("the first day", (0, 11, 1, 1.0), 0),
    ("70 days after 1 January of the last year", (1, 3, 10, 22.0), 0),
    ("the day after", (1, 3, 11, 22.0), 0),
    ("three weeks later", (1, 3, 20, 12.0), 0),
    ("the last evening", (1, 3, 31, 21.0), 0),
    ("the last hour", (1, 3, 31, 23.5), 0),
    ("the day after the last", (1, 4, 1, 0.5), 7),
]
END_OBJECTS = [1, 2, 4, 10, 433]


def span_ends(tool, work, ref, first, last, tmp):
    wd = ephem_accuracy.scratch_work(work, tmp)
    rows = []  # (label, object, ut, line, expected check)
    for label, (which, m, d, h), code in END_ROWS:
        ut = round(jd_of(first if which == 0 else last, m, d, h), 5)
        for n in END_OBJECTS:
            ra, dec = ref.place(n, ut + TT_MINUS_UTC)
            rows.append((label, n, ut, ephem_accuracy.line(n, ut, ra, dec, "500"), code, (ra, dec)))
    with open(os.path.join(wd, "input.oc1"), "wb") as f:
        for r in rows:
            f.write((r[3] + "\r\n").encode())
    out = oc_run(tool, wd, "check", len(rows), 2)
    checks = [int(t.split()[0]) for t in out.stdout.splitlines()]
    check(out.returncode == 0 and len(checks) == len(rows), "line check: " + out.stderr)
    residuals = {}
    for model in (1, 2):
        out = oc_run(tool, wd, 111, model, len(rows))
        check(out.returncode == 0, "O-C: " + out.stderr)
        recs = open(os.path.join(wd, "result.oc4"), "rb").read()
        for k, r in enumerate(rows):
            rec = recs[70 * k:70 * k + 70].decode()
            got = (float(rec[31:44].replace(" ", "")), float(rec[44:57].replace(" ", "")))
            ra_l, dec_l = ephem_accuracy.line_angles(r[3])
            want = (((ra_l - r[5][0] + math.pi) % (2 * math.pi) - math.pi) * math.cos(dec_l) / ARCSEC,
                    (dec_l - r[5][1]) / ARCSEC)
            residuals[(k, model)] = max(abs(got[0] - want[0]), abs(got[1] - want[1]))
    # The identification of each line alone: the object found where the check
    # takes the line, else the check's answer.
    found = {}
    for k, r in enumerate(rows):
        with open(os.path.join(wd, "input.id1"), "wb") as f:
            f.write((r[3] + "\r\n").encode())
        out = oc_run(tool, wd, "identify", 1, 30.0)
        if r[4] != 0:
            found[k] = "refused" if out.returncode == 1 and "Date out of range for present package" in out.stderr \
                else out.stdout + out.stderr
            continue
        check(out.returncode == 0, "IdCalc: " + out.stderr)
        recs = open(os.path.join(wd, "result.id4"), "rb").read().decode("cp1252")
        found[k] = any(recs[82 * i + 30:82 * i + 36].strip() == str(r[1]) for i in range(len(recs) // 82))
    print("%-42s %6s %5s %6s %12s %5s" % ("date (UT)", "object", "check", "nodes", "integration", "found"))
    for k, (label, n, ut, text, code, _) in enumerate(rows):
        print("%-42s %6d %5d %6.2f %12.3f %5s" % (text[15:31] + " " + label, n, checks[k] if k < len(checks) else -1,
                                                  residuals[(k, 1)], residuals[(k, 2)], found.get(k, "-")))
        check(k < len(checks) and checks[k] == code, "%s, object %d: line check %s, not %d" % (
            label, n, checks[k] if k < len(checks) else "missing", code))
        # O-C takes any date of its years: both models hold through the span
        # and past its ends; the record carries one decimal.
        check(residuals[(k, 1)] <= LIMITS[1], "%s, object %d: nodes %.1f\"" % (label, n, residuals[(k, 1)]))
        check(residuals[(k, 2)] <= 0.1, "%s, object %d: integration %.2f\"" % (label, n, residuals[(k, 2)]))
        if code == 0:
            check(found[k] is True, "%s, object %d: not identified" % (label, n))
        else:
            check(found[k] == "refused", "%s, object %d: the identification gives %s" % (label, n, found[k]))


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    positions_tool, oc_tool, work = (os.path.abspath(a) for a in sys.argv[1:4])
    if not os.path.exists(os.path.join(work, "setpar")):
        print("skipped: no package at", work)
        return 77
    data_dir, epoch, first, last, minor = package(work)
    ref = Reference(data_dir, epoch, minor, jd_of(first, 10, 25), jd_of(last, 4, 5))
    span_positions(positions_tool, work, ref, data_dir, first, last)
    tmp = tempfile.mkdtemp(prefix="yearly-span-")
    try:
        span_ends(oc_tool, work, ref, first, last, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    finish("the yearly sets serve every date the line check takes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
