#!/usr/bin/python3
"""Checks the catalogue that the package step 22-epoch.sh brought to the
package epoch against an integration of this script's own: the source
elements of the JPL extract (tools/catalogue_extract.py), the planets from
JPL DE405 as Debian's casacore-data-jpl-de405 ships it (read here with
python-casacore, not through the package's "coorbp" or the library's
reader), Kepler's equation, the force model and scipy's DOP853 integrator
(tests/package/nbody405.py).

    check_epoch.py SOURCE_DIR PACKAGE_DIR [NUMBER ...]

PACKAGE_DIR is the OUT_DIR of tools/make_package.sh (work/setpar, el/elitel).
Checked: the elements of "elitel" of the objects given (default 3 Juno,
433 Eros, 881 Athene) and the three perturbers of settings records 11-13,
as heliocentric positions at the catalogue epoch of settings record 6.
"""
import math
import os
import struct
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nbody405 import DE405, K2, integrate, state  # noqa: E402

SRC, PKG = sys.argv[1], sys.argv[2]
NUMBERS = [int(a) for a in sys.argv[3:]] or [3, 433, 881]
# Tolerance of the comparison (AU): the two integrations agree to about
# 1.5e-11 AU (2 m) after 1200 days; what remains are their errors and the
# rounding of the conversions.
TOL_POSITION = 1e-10   # 15 m
failures = []


def check(cond, what):
    print(("ok:   " if cond else "FAIL: ") + what)
    if not cond:
        failures.append(what)


def source_elements():
    tsv = subprocess.run(["/usr/bin/python3", SRC + "/tools/catalogue_extract.py", "/usr/share/kstars/asteroids.dat"],
                         check=True, capture_output=True).stdout.decode("cp1252")
    out = {}
    for line in tsv.splitlines():
        f = line.split("\t")
        if f[0] != "0":
            out[int(f[0])] = [float(x) for x in f[5:12]]
    return out


def source_state(el):
    epoch, a, e, i, node, peri, M = el
    n = math.sqrt(K2) / a ** 1.5
    return epoch, state(math.radians(M), math.radians(peri), math.radians(node), math.radians(i), e, n)


def main():
    with open(PKG + "/work/setpar", "rb") as f:
        setpar = f.read()
    epoch = struct.unpack_from("<d", setpar, 400)[0]
    perturbers = [struct.unpack_from("<6d", setpar, 800 + 80 * k) for k in range(3)]
    with open(PKG + "/el/elitel", "rb") as f:
        elitel = f.read()
    src = source_elements()
    de = DE405()
    pert_src = [source_state(src[n]) for n in (1, 2, 4)]
    t0 = pert_src[0][0]
    if any(p[0] != t0 for p in pert_src):
        sys.exit("the perturbers' source epochs differ")

    # The objects and the perturbers in one integration (the perturbers do
    # not feel the objects, so they move as they would alone).
    objects = []
    for n in NUMBERS:
        t_src, s0 = source_state(src[n])
        if t_src != t0:
            print("skip: object %d has another source epoch" % n)
            continue
        objects.append((n, s0))
    got = integrate([s for _, s in objects] + [s for _, s in pert_src], t0, epoch, de, len(objects))
    for k, name in enumerate(("Ceres", "Pallas", "Vesta")):
        diff = np.linalg.norm(state(*perturbers[k])[:3] - got[len(objects) + k])
        check(diff < TOL_POSITION, "%s at JD %.1f (settings record %d): %.2e AU (tolerance %.0e)"
              % (name, epoch, 11 + k, diff, TOL_POSITION))
    for (n, s0), pos in zip(objects, got):
        el = struct.unpack_from("<6d", elitel, 48 * (n - 1))
        diff = np.linalg.norm(state(*el)[:3] - pos)
        moved = np.linalg.norm(pos - s0[:3])
        check(diff < TOL_POSITION, "object %d at JD %.1f: %.2e AU (tolerance %.0e; moved %.2f AU since JD %.1f)"
              % (n, epoch, diff, TOL_POSITION, moved, t0))
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)


main()
