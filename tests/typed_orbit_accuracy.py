#!/usr/bin/python3
"""O-C residuals of typed orbits of the perturbing minor planets against an
independent ephemeris.

    typed_orbit_accuracy.py OC_RUN PACKAGE_WORK_DIR [--limit ARCSEC]

Ceres, Pallas and Vesta are typed as orbits (the O-C task's file of element
orbits) with their own catalogue elements, written as a user types them
(angles to 1e-5 degree, e to 1e-7, n to 1e-8 degree a day), under the
names by which the library must know them: "Ceres" (its name), "2" (a
number), "(4)Vesta" (both), and Ceres once more as "Copy" (neither: only its
orbit tells); and Juno's under Ceres' number "00001", which names an orbit
that is not Ceres': every perturber pulls it. Geocentric astrometric lines
(J2000) are written here from the independent ephemeris of
ephem_accuracy.py (DE405 read with numpy, scipy's DOP853, ERFA; nothing of
the library): two-body motion of the typed elements, and their integration
with the planets, the minor planets (a perturbing one feels no pull of its
own) and the Sun's relativistic term, from the catalogue epoch, over some
three years around it. OC_RUN (tools/oc_run) computes "result.oc4" with each motion model
(elliptic, nodes, integration with every perturber on); the residual of each
line must be the line's own angles minus the reference: under the integration
within the limit (0.15" by default: 0.05" of the record's one decimal, the
rest for the ephemeris), two-body motion within the same limit. The head
"omc.hat" must star the planet left out of its own orbit under the
integration, and nothing else. Exits 1 on a miss, 77 when something needed
is missing (skipped).
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import numpy as np
    import erfa
    import ephem_accuracy as ref
    import oc_accuracy as occ
except ImportError as e:  # pragma: no cover
    print("skipped:", e)
    sys.exit(77)

DEG = np.pi / 180.0
# (typed name, catalogue number, 1-based index among the perturbers; None
# for an object that is none of them)
CASES = [("Ceres", 1, 1), ("2", 2, 2), ("(4)Vesta", 4, 3), ("Copy", 1, 1), ("00001", 3, None)]
STAR = {1: "Ce*", 2: "Pa*", 3: "Vt*"}


def typed_elements(el):
    """The catalogue elements (radians) as typed: texts in degrees and the
    values those texts stand for (radians)."""
    m0, w, node, inc, e, n = el
    texts = ["%.5f" % (m0 / DEG), "%.5f" % (w / DEG), "%.5f" % (node / DEG), "%.5f" % (inc / DEG), "%.7f" % e,
             "%.8f" % (n / DEG)]
    vals = [float(t) for t in texts]
    return texts, (vals[0] * DEG, vals[1] * DEG, vals[2] * DEG, vals[3] * DEG, vals[4], vals[5] * DEG)


def task_record(orbits_file):
    """"omc.cfg": the user's file of element orbits in the column order name,
    H, G, epoch, M, perihelion, node, inclination, e, n."""
    rec = bytearray(b" " * 1418)
    rec[0:4] = b"FELM"
    rec[1218:1218 + len(orbits_file)] = orbits_file.encode()
    rec[1298:1318] = b"01020304050708091011"
    return bytes(rec)


def main():
    run = occ.Run(__doc__, 0.15)
    if run.exit is not None:
        return run.exit
    tool, work, limit, epoch, minor, de = run.tool, run.work, run.limit, run.epoch, run.minor, run.de
    dt_jd, dt_val, inv_c = run.dt_jd, run.dt_val, run.inv_c
    # Delta T past the end of the measured series is its last value (a second
    # of it moves a minor planet by a hundredth of an arc second).
    lo = max(epoch - 600.0, dt_jd[0] + 10)
    hi = min(epoch + 600.0, de.end - 10)
    uts = sorted(round(t, 5) for t in np.random.default_rng(20261212).uniform(lo, hi, 6))

    def place(obj, ut):
        """Geocentric astrometric place (J2000) at UT ut."""
        tt = ut + float(np.interp(ut, dt_jd, dt_val)) / 86400.0
        e_pos = de.earth_bary(tt)[0]
        tau = 0.0
        for _ in range(10):
            p = obj(tt - tau) + de.sun_bary(tt - tau) - e_pos
            tau = np.linalg.norm(p) * inv_c
        ra, dec = erfa.c2s(p)
        return erfa.anp(ra), dec

    tmp = tempfile.mkdtemp(prefix="typed-orbit-")
    bad = False
    try:
        wd = ref.scratch_work(work, tmp)
        open(os.path.join(wd, "omc.cfg"), "wb").write(task_record("orbits.txt"))
        for name, number, itself in CASES:
            texts, el = typed_elements(run.elements[number - 1])
            with open(os.path.join(wd, "orbits.txt"), "w") as f:
                f.write("%s 5.0 0.15 %.1f %s\n" % (name, epoch, " ".join(texts)))
            # The references: two-body motion, and the integration in which
            # the planet does not pull itself.
            states = [ref.kepler_state(el, epoch, epoch)] + [ref.kepler_state(m, epoch, epoch) for m in minor]
            fwd = ref.integrate(de, epoch, states, hi - epoch + 1.0, itself)
            bwd = ref.integrate(de, epoch, states, lo - epoch - 1.0, itself)

            def integrated(jd):
                t = jd - epoch
                return (fwd if t >= 0 else bwd).sol(t)[0:3]

            def two_body(jd):
                return ref.kepler_state(el, epoch, jd)[0]

            for model, obj in ((2, integrated), (0, two_body), (1, two_body)):
                rows = [(ref.line(number, ut, *place(obj, ut), "500"),) + place(obj, ut) for ut in uts]
                with open(os.path.join(wd, "input.oc1"), "wb") as f:
                    for r in rows:
                        f.write((r[0] + "\r\n").encode())
                out = subprocess.run([tool, "111", str(model), str(len(rows))], cwd=wd, capture_output=True,
                                     text=True)
                if out.returncode != 0:
                    print("O_C failed:", out.stderr.strip())
                    return 1
                recs = open(os.path.join(wd, "result.oc4"), "rb").read()
                # The typed-orbit mode's five records before the lines.
                worst = (0.0, "")
                for k, (text, ra, dec) in enumerate(rows):
                    rec = recs[70 * (5 + k):70 * (6 + k)].decode("cp1252")
                    worst = max(worst, (occ.residual_miss(rec, text, ra, dec), text[15:31]))
                head = open(os.path.join(wd, "omc.hat"), "rb").read()[70:140].decode("cp1252")
                # The planet's own star under the integration, and no other.
                stars = [w for w in head.split() if w.endswith("*")]
                wrong = stars != ([STAR[itself]] if model == 2 and itself is not None else [])
                print("%-9s %-11s largest |residual - expected| %8.3f\"  (%s)  %s"
                      % (name, ("elliptic", "nodes", "integration")[model], worst[0], worst[1], head.strip()))
                if worst[0] >= limit or wrong:
                    bad = True
        return 1 if bad else 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
