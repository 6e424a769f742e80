#!/usr/bin/python3
"""Positions of catalogued minor planets against an independent ephemeris.

    ephem_accuracy.py TOOL PACKAGE_WORK_DIR [--limit ARCSEC]

The reference is built here, sharing no code with the library:
  - the planets, the Moon and the Sun from the package's DE405 file, read
    with numpy from JPL's documented binary layout (the reader of
    tests/data/make_de405_reference.py);
  - each object and Ceres, Pallas, Vesta (settings records 11-13) integrated
    with scipy's DOP853 at tight tolerances from the catalogue elements at the
    catalogue epoch, heliocentric, with the Sun, the nine planets (the Earth
    and the Moon apart, DE405 masses from the file's header), the three minor
    planets (4.7e-10, 1e-10, 1.3e-10 solar masses) and the Sun's
    relativistic term (PPN beta = gamma = 1);
  - astrometric places: light time iterated with barycentric states (the
    object at t - tau and the Sun's barycentric position at t - tau, the
    Earth at t); apparent places: ERFA's stellar aberration (eraAb, with the
    Earth's barycentric velocity) and IAU 1976/1980 precession-nutation
    (eraPnm80), the frame of the library's "INST".
The library's positions come from TOOL (tools/ephem_positions) run in the
package's working directory, over ten years centred on the catalogue epoch.
Prints the largest differences per model and kind and exits 1 when the
integration model misses the limit (1" by default); 77 when something
needed is missing (skipped).
"""
import os
import shutil
import struct
import subprocess
import sys

try:
    import numpy as np
    from numpy.polynomial import chebyshev as C
    from scipy.integrate import solve_ivp
    import erfa
except ImportError as e:  # pragma: no cover
    print("skipped:", e)
    sys.exit(77)

WORDS = 1018
K = 0.01720209895
K2 = K * K
OBLIQUITY = 84381.448 / 206264.80624709636
ARCSEC = 1.0 / 206264.80624709636
OBJECTS = [3, 7, 10, 433, 1036]


class De:
    def __init__(self, path):
        raw = open(path, "rb").read()
        self.start, self.end, self.step = struct.unpack_from("<3d", raw, 2652)
        ncon = struct.unpack_from("<i", raw, 2676)[0]
        self.au, self.emrat = struct.unpack_from("<2d", raw, 2680)
        self.ipt = np.array(struct.unpack_from("<36i", raw, 2696)).reshape(12, 3)
        names = [raw[252 + 6 * i:258 + 6 * i].decode().strip() for i in range(ncon)]
        values = struct.unpack_from("<%dd" % ncon, raw, WORDS * 8)
        self.const = dict(zip(names, values))
        self.data = np.frombuffer(raw, dtype="<f8")[2 * WORDS:].reshape(-1, WORDS)

    def raw(self, body, jd, vel=False):
        i = min(int((jd - self.data[0, 0]) // self.step), len(self.data) - 1)
        rec = self.data[i]
        first, n, nsub = self.ipt[body - 1]
        dsub = self.step / nsub
        k = min(int((jd - rec[0]) // dsub), nsub - 1)
        x = 2.0 * (jd - (rec[0] + k * dsub)) / dsub - 1.0
        c = rec[first - 1 + k * 3 * n: first - 1 + (k + 1) * 3 * n].reshape(3, n).T
        p = C.chebval(x, c) / self.au
        if not vel:
            return p
        return p, C.chebval(x, C.chebder(c)) * (2.0 / dsub) / self.au

    def bary(self, jd):
        """Barycentric positions: planets 1..9 (3 the Earth), Moon, Sun."""
        out = {b: self.raw(b, jd) for b in (1, 2, 4, 5, 6, 7, 8, 9, 11)}
        emb = self.raw(3, jd)
        moon = self.raw(10, jd)
        out[3] = emb - moon / (1.0 + self.emrat)
        out[10] = out[3] + moon
        return out

    def earth_bary(self, jd):
        emb, vemb = self.raw(3, jd, True)
        moon, vmoon = self.raw(10, jd, True)
        f = 1.0 / (1.0 + self.emrat)
        return emb - moon * f, vemb - vmoon * f

    def sun_bary(self, jd):
        return self.raw(11, jd)


def kepler_state(el, epoch, jd):
    m0, w, node, inc, e, n = el
    a = (K / n) ** (2.0 / 3.0)
    M = m0 + n * (jd - epoch)
    E = M
    for _ in range(100):
        E = E - (E - e * np.sin(E) - M) / (1 - e * np.cos(E))
    xp, yp = a * (np.cos(E) - e), a * np.sqrt(1 - e * e) * np.sin(E)
    edot = n / (1 - e * np.cos(E))
    vxp, vyp = -a * np.sin(E) * edot, a * np.sqrt(1 - e * e) * np.cos(E) * edot
    R = rot_z(-node) @ rot_x(-inc) @ rot_z(-w)
    eq = rot_x(-OBLIQUITY)
    return eq @ R @ np.array([xp, yp, 0.0]), eq @ R @ np.array([vxp, vyp, 0.0])


def rot_x(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[1, 0, 0], [0, c, s], [0, -s, c]])


def rot_z(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])


def make_force(de, epoch, itself=None):
    """The force of the four bodies (the object, Ceres, Pallas, Vesta); with
    itself = 1, 2 or 3 the object is that minor planet and does not feel it."""
    c = de.const
    gm = {b: c["GM%d" % b] for b in (1, 2, 4, 5, 6, 7, 8, 9)}
    gm[3] = c["GMB"] * de.emrat / (1.0 + de.emrat)
    gm[10] = c["GMB"] / (1.0 + de.emrat)
    gms = c["GMS"]
    gm_minor = [gms * m for m in (4.7e-10, 1e-10, 1.3e-10)]
    inv_c2 = (c["AU"] / (c["CLIGHT"] * 86400.0)) ** 2

    def f(t, y):
        jd = epoch + t
        b = de.bary(jd)
        sun = b[11]
        planets = [(b[k] - sun, gm[k]) for k in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10)]
        x = y[:12].reshape(4, 3)
        v = y[12:].reshape(4, 3)
        a = np.zeros((4, 3))
        for i in range(4):
            r = np.linalg.norm(x[i])
            a[i] = -K2 * x[i] / r ** 3
            a[i] += K2 * inv_c2 / r ** 3 * ((4 * K2 / r - v[i] @ v[i]) * x[i] + 4 * (x[i] @ v[i]) * v[i])
            for p, m in planets:
                d = x[i] - p
                a[i] -= m * (d / np.linalg.norm(d) ** 3 + p / np.linalg.norm(p) ** 3)
            for j in range(1, 4):
                if j == i or (i == 0 and j == itself):
                    continue
                d = x[i] - x[j]
                a[i] -= gm_minor[j - 1] * (d / np.linalg.norm(d) ** 3 + x[j] / np.linalg.norm(x[j]) ** 3)
        return np.concatenate([v.ravel(), a.ravel()])

    return f


def integrate(de, epoch, states, t_end, itself=None):
    y0 = np.concatenate([np.ravel([s[0] for s in states]), np.ravel([s[1] for s in states])])
    return solve_ivp(make_force(de, epoch, itself), (0.0, t_end), y0, method="DOP853", rtol=1e-13, atol=1e-16,
                     dense_output=True)


def settings(work):
    b = open(os.path.join(work, "setpar"), "rb").read()
    data_dir = b[240:320].decode().strip()
    epoch = struct.unpack_from("<d", b, 400)[0]
    minor = [struct.unpack_from("<6d", b, (k - 1) * 80) for k in (11, 12, 13)]
    return data_dir, epoch, minor


def library(tool, work, model, kind, equinox, start, step, count, objects=OBJECTS):
    """(number, JD) -> (RA, Dec) of TOOL for the objects over the dates."""
    out = subprocess.run([tool, str(model), kind, equinox, repr(start), repr(step), str(count)] +
                         [str(n) for n in objects], cwd=work, check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.split("\n"):
        if line:
            f = line.split()
            rows[(int(f[0]), round(float(f[1]), 4))] = (float(f[2]), float(f[3]))
    return rows


def scratch_work(work, tmp):
    """A working directory for a run of the library's tools under tmp: the
    package's settings and the task record."""
    wd = os.path.join(tmp, "work")
    os.makedirs(wd)
    shutil.copyfile(os.path.join(work, "setpar"), os.path.join(wd, "setpar"))
    open(os.path.join(wd, "omc.cfg"), "wb").write(b"ZELV".ljust(1418))
    return wd


# Observation lines in the Minor Planet Center's 80-column format.

def ra_text(ra):
    cs = int(round(ra / (2 * np.pi) * 86400 * 100)) % 8640000
    return "%02d %02d %05.2f" % (cs // 360000, cs // 6000 % 60, (cs % 6000) / 100.0)


def dec_text(dec):
    ds = int(round(abs(dec) / ARCSEC * 10))
    return "%s%02d %02d %04.1f" % ("-" if dec < 0 else "+", ds // 36000, ds // 600 % 60, (ds % 600) / 10.0)


def ra_of(t):
    return (int(t[0:2]) + int(t[3:5]) / 60 + float(t[6:]) / 3600) * 15 * np.pi / 180


def dec_of(t):
    v = (int(t[1:3]) + int(t[4:6]) / 60 + float(t[7:]) / 3600) * np.pi / 180
    return -v if t[0] == "-" else v


def line(number, ut_jd, ra, dec, code):
    """The line of object number at UT ut_jd (five decimals of the day) from
    the observatory code, RA and Dec in radians."""
    y, m, d, f = erfa.jd2cal(ut_jd, 0.0)
    l = [" "] * 80
    put = lambda col, text: l.__setitem__(slice(col - 1, col - 1 + len(text)), list(text))
    put(1, "%05d" % number)
    put(15, "C")
    put(16, "%04d %02d %02d.%05d" % (y, m, d, int(round(f * 1e5))))
    put(33, ra_text(ra))
    put(45, dec_text(dec))
    put(78, code)
    return "".join(l)


def line_angles(text):
    """RA and Dec (radians) of an observation line."""
    return ra_of(text[32:43]), dec_of(text[44:55])


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tool, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    limit = float(sys.argv[sys.argv.index("--limit") + 1]) if "--limit" in sys.argv else 1.0
    if not os.path.exists(os.path.join(work, "setpar")) or not os.access(tool, os.X_OK):
        print("skipped: no package at", work, "or no tool", tool)
        return 77
    data_dir, epoch, minor = settings(work)
    de = De(os.path.join(data_dir, "coorbp"))
    elements = np.fromfile(os.path.join(data_dir, "elitel"), dtype="<f8").reshape(-1, 6)
    half, step = 1825.0, 25.0
    count = int(2 * half / step) + 1
    start = epoch - half
    dates = [start + i * step for i in range(count)]
    inv_c = de.const["AU"] / (de.const["CLIGHT"] * 86400.0)

    lib = {(m, k): library(tool, work, m, k, eq, start, step, count)
           for m, k, eq in ((2, "AST", "2000"), (2, "APP", "INST"), (0, "AST", "2000"), (1, "AST", "2000"))}
    worst = {}
    for n in OBJECTS:
        states = [kepler_state(elements[n - 1], epoch, epoch)] + [kepler_state(m, epoch, epoch) for m in minor]
        fwd = integrate(de, epoch, states, half + 1.0)
        bwd = integrate(de, epoch, states, -half - 1.0)

        def obj(jd):
            t = jd - epoch
            return (fwd if t >= 0 else bwd).sol(t)[0:3]

        for jd in dates:
            e_pos, e_vel = de.earth_bary(jd)
            tau = 0.0
            for _ in range(10):
                p = obj(jd - tau) + de.sun_bary(jd - tau) - e_pos
                tau = np.linalg.norm(p) * inv_c
            ra, dec = erfa.c2s(p)
            # Apparent: aberration by the Earth's barycentric velocity, then
            # to the true equator and equinox of date.
            s_e = e_pos - de.sun_bary(jd)
            v = e_vel * inv_c
            u = erfa.ab(p / np.linalg.norm(p), v, np.linalg.norm(s_e), np.sqrt(1 - v @ v))
            ra_app, dec_app = erfa.c2s(erfa.pnm80(2400000.5, jd - 2400000.5) @ u)
            for (m, k), rows in lib.items():
                r = rows[(n, round(jd, 4))]
                want = (ra_app, dec_app) if k == "APP" else (ra, dec)
                sep = erfa.seps(r[0], r[1], want[0], want[1]) / ARCSEC
                key = (m, k)
                worst[key] = max(worst.get(key, (0.0, 0, 0.0)), (sep, n, jd))
    names = {0: "elliptic", 1: "nodes", 2: "integration"}
    for (m, k), (sep, n, jd) in sorted(worst.items(), key=lambda kv: (-kv[0][0], kv[0][1])):
        print("%-12s %s  largest difference %10.4f\"  (object %d, JD %.1f)" % (names[m], k, sep, n, jd))
    bad = [key for key, w in worst.items() if key[0] == 2 and w[0] >= limit]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
