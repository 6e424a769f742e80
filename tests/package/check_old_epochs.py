#!/usr/bin/python3
"""Orbits at another epoch than the catalogue's, through the package builder.

    check_old_epochs.py SOURCE_DIR BUILD_DIR SMALL_PACKAGE

tests/data/mpcorb-old-epochs.dat holds, as MPCORB.DAT would, twelve real
objects (and Ceres, Pallas, Vesta) at the package epoch JD 2461000.5 and
the same twelve again as "2014 XA99" .. "2014 XM99" with their elements at
JD 2457000.5, all from an independent integration over DE405
(tests/data/make_old_epoch_fixture.py, which also wrote their places
through the package years, tests/data/old_epoch_places.txt). A package
of that catalogue must give each copy the places of its original: within 5" with the integration model, within 60"
with the nodes model (the yearly element sets), and both within 5" of the
independent places; the epoch step must say in its log how many objects it
integrated from their own epochs, and in how long. One more copy, at an
epoch before the planetary ephemeris file, must be named in that log as
moved into the file by two-body motion.

The package is the small package SMALL_PACKAGE (the tests' fixture: its
planetary file spans 1999-2031, its epoch is the package epoch) with the
catalogue steps of tools/make_package.sh run again on a copy of it for
this file, as make_package.sh --mpcorb runs them: catalogue, epoch, yearly
element sets, oppositions, settings.

Exits 1 on a fault.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

from checks import check, finish, read

SRC, BUILD, SMALL = sys.argv[1:4]
STEPS = ["20-catalogue.sh", "22-epoch.sh", "27-yearly.sh", "28-opposition.sh", "98-epochtext.sh", "99-settings.sh"]
FIXTURE = os.path.join(SRC, "tests", "data", "mpcorb-old-epochs.dat")
PLACES = os.path.join(SRC, "tests", "data", "old_epoch_places.txt")
FIRST, STEP, COUNT = 2460615.5, 25.0, 49  # the dates of PLACES
ARCSEC = math.pi / 180 / 3600
LIMITS = {"integration": 5.0, "nodes": 60.0, "independent": 5.0}


def separation(a, b):
    """Angle between two directions (RA, Dec in radians), in arcseconds."""
    (ra1, d1), (ra2, d2) = a, b
    s = math.sin((d2 - d1) / 2) ** 2 + math.cos(d1) * math.cos(d2) * math.sin((ra2 - ra1) / 2) ** 2
    return 2 * math.asin(min(1.0, math.sqrt(s))) / ARCSEC


def positions(work, model, numbers):
    """(number, JD) -> (RA, Dec) of tools/ephem_positions: astrometric, J2000."""
    out = subprocess.run([os.path.join(BUILD, "tools", "ephem_positions"), str(model), "AST", "2000", repr(FIRST),
                          repr(STEP), str(COUNT)] + [str(n) for n in numbers], cwd=work, check=True,
                         capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        f = line.split()
        rows[(int(f[0]), round(float(f[1]), 1))] = (float(f[2]), float(f[3]))
    return rows


def main():
    lines = open(FIXTURE, encoding="ascii").read().splitlines()
    originals = [int(l[166:194].strip()[1:l[166:194].strip().index(")")]) for l in lines
                 if l[166:194].strip().startswith("(")]
    originals = [n for n in originals if n not in (1, 2, 4)]
    copies = [l[0:7] for l in lines if l.startswith("K14X99")]
    check(len(originals) == 12 and len(copies) == 12, f"fixture: {len(originals)} originals, {len(copies)} copies")
    # One copy more, at 1958 January 1.0 (JD 2436204.5), before the planetary
    # file: "1958 AZ99".
    early = "J58A99Z" + lines[-1][7:20] + "J5811" + lines[-1][25:166] + "%-28s" % "1958 AZ99" + lines[-1][194:]
    tmp = tempfile.mkdtemp(prefix="check-old-epochs-")
    try:
        mpcorb = os.path.join(tmp, "MPCORB.DAT")
        with open(mpcorb, "w", encoding="ascii") as f:
            f.write("\n".join(lines + [early]) + "\n")
        pkg = os.path.join(tmp, "pkg")
        shutil.copytree(os.path.join(SMALL, "el"), os.path.join(pkg, "el"))
        shutil.copytree(os.path.join(SMALL, "work", "setpar.d"), os.path.join(pkg, "work", "setpar.d"))
        work = os.path.join(pkg, "work")
        env = dict(os.environ, PKG_DATA=os.path.join(pkg, "el") + "/", PKG_WORK=work,
                   PKG_DATA_FINAL=os.path.join(pkg, "el") + "/", PKG_BUILD=BUILD, PKG_SMALL="0", PKG_COMETS="0",
                   PKG_MPCORB=mpcorb, PKG_YEARLY_LIMIT="", PKG_SRC=SRC, PKG_JOBS="2")
        for step in STEPS:
            r = subprocess.run(["bash", os.path.join(SRC, "tools", "package", step)], capture_output=True, text=True,
                               env=env)
            if r.returncode != 0:
                print(r.stdout[-2000:], r.stderr[-2000:])
                sys.exit(f"the package step {step} failed")
        catalogue_log = open(os.path.join(work, "catalogue.log")).read()
        epoch_log = open(os.path.join(work, "epoch.log")).read()
        print(epoch_log.strip())
        check("13 objects at other epochs than JD 2461000.5 (JD 2436204.5 to 2457000.5)" in catalogue_log,
              "catalogue.log: " + catalogue_log)
        check(re.search(r"the catalogue is at the package epoch JD 2461000\.5; 13 objects of other epochs "
                        r"\(JD 2436204\.5 to 2457000\.5\) integrated from their own epochs to it in [0-9.]+ s with 2 "
                        r"threads \([0-9.]+ s of CPU, [0-9.]+ ms an object", epoch_log),
              "epoch.log does not count the objects of their own epochs")
        check(re.search(r"object \d+ J58A99Z: its epoch JD 2436204\.5 lies outside the planetary ephemeris file "
                        r"\(JD [0-9.]+ to [0-9.]+\); moved to JD [0-9.]+ by two-body motion", epoch_log) and
              "1 of them brought into the span" in epoch_log,
              "epoch.log does not name the object before the planetary file")

        # The catalogue numbers of the copies: their names in "elinm".
        names = read(os.path.join(pkg, "el", "elinm"))
        number_of = {names[18 * k:18 * k + 18].decode("ascii").strip(): k + 1 for k in range(len(names) // 18)}
        copy_numbers = [number_of[c] for c in copies]
        places = {}
        for line in open(PLACES):
            if not line.startswith("#"):
                f = line.split()
                places[(int(f[0]), float(f[1]))] = (float(f[2]), float(f[3]))
        worst = {}
        for model, name in ((2, "integration"), (1, "nodes")):
            rows = positions(work, model, originals + copy_numbers)
            for n, c in zip(originals, copy_numbers):
                for k in range(COUNT):
                    jd = FIRST + k * STEP
                    d = separation(rows[(n, jd)], rows[(c, jd)])
                    worst[name] = max(worst.get(name, (0.0,)), (d, n, jd))
                    check(d <= LIMITS[name], f"{name}: ({n}) and its copy differ by {d:.1f}\" on JD {jd}")
                    if model == 2:
                        for who in (n, c):
                            d = separation(rows[(who, jd)], places[(n, jd)])
                            worst["independent"] = max(worst.get("independent", (0.0,)), (d, n, jd))
                            check(d <= LIMITS["independent"],
                                  f"object {who} ({n}) is {d:.1f}\" from the independent place on JD {jd}")
        for name, (d, n, jd) in sorted(worst.items()):
            print(f"{name:12s} largest difference {d:8.3f}\" (object {n}, JD {jd}); limit {LIMITS[name]}\"")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    finish("the objects at the old epoch come out of the builder with the places of their originals")


if __name__ == "__main__":
    main()
