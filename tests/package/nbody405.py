"""The independent N-body model of the package checks: JPL DE405 as Debian's
casacore-data-jpl-de405 ships it (read here with python-casacore, not
through the package's "coorbp" or the library's reader), Kepler's equation,
the force model and scipy's DOP853 integrator.

Force model, the same physics as the package's: heliocentric, equator and
equinox J2000; the Sun (k^2), the planets with the DE405 masses (for an
object the Earth and the Moon apart, for the perturbers their barycentre),
Ceres, Pallas and Vesta (4.7e-10, 1e-10, 1.3e-10 solar masses) integrated
along, each point mass with its indirect term, and the Sun's 1PN
relativistic term (Schwarzschild, beta = gamma = 1).
"""
import math
import sys

import numpy as np
from casacore.tables import table
from scipy.integrate import solve_ivp

K2 = 0.01720209895 ** 2
INV_C2 = (1.0 / (86400.0 * 299792.458 / 149597870.691)) ** 2  # (day/AU)^2
EPS = math.radians(84381.448 / 3600.0)  # obliquity of J2000 (IAU 1976)
INV_MASS = [6023600.0, 408523.71, 328900.5614, 3098708.0, 1047.3486, 3497.898, 22902.98, 19412.24, 135200000.0]
EMRAT = 81.30056
GM_EMB = K2 / INV_MASS[2]
GM_EARTH = GM_EMB * EMRAT / (EMRAT + 1.0)
GM_MOON = GM_EMB - GM_EARTH
GM_MINOR = [K2 * m for m in (4.7e-10, 1e-10, 1.3e-10)]
INV_C = math.sqrt(INV_C2)  # day/AU: light time per AU


# ---- DE405 from the casacore table ------------------------------------------
class DE405:
    def __init__(self, path="/usr/share/casacore/data/ephemerides/DE405"):
        t = table(path, ack=False, readonly=True)
        kw = t.getkeywords()
        self.au = float(kw["AU"])
        self.step = float(kw["dMJD"])
        desc = np.asarray(t.getcolkeywords("x")["Description"]).reshape(3, 13)
        self.ptr = [(int(desc[0, b]) - 3, int(desc[1, b]), int(desc[2, b])) for b in range(11)]
        self.mjd = np.asarray(t.getcol("MJD"))
        self.table = t
        self.cache = {}

    def rows(self, i):
        if i not in self.cache:
            self.cache[i] = np.asarray(self.table.getcell("x", i))
        return self.cache[i]

    def position(self, body, jd):
        """Barycentric (the Moon geocentric) position in AU, body 0-based:
        0 Mercury .. 8 Pluto, 9 Moon, 10 Sun; 2 is the Earth-Moon barycentre."""
        mjd = jd - 2400000.5
        i = int(np.searchsorted(self.mjd, mjd, side="right")) - 1
        c = self.rows(i)
        off, n, sub = self.ptr[body]
        x = (mjd - self.mjd[i]) / self.step * sub
        j = min(int(x), sub - 1)
        tc = 2.0 * (x - j) - 1.0
        block = c[off + 3 * n * j: off + 3 * n * (j + 1)].reshape(3, n)
        return np.polynomial.chebyshev.chebval(tc, block.T) / self.au

    def sun(self, jd):
        """The Sun's barycentric position (AU)."""
        return self.position(10, jd)

    def helio(self, jd):
        """Heliocentric positions: Mercury .. Pluto (the Earth-Moon
        barycentre third), then the Earth, then the Moon."""
        sun = self.position(10, jd)
        p = [self.position(b, jd) - sun for b in range(9)]
        moon = self.position(9, jd)
        earth = p[2] - moon / (EMRAT + 1.0)
        return p, earth, earth + moon


# ---- Two-body conversions -----------------------------------------------------------
def rotation(peri, node, incl):
    cw, sw, cn, sn, ci, si = math.cos(peri), math.sin(peri), math.cos(node), math.sin(node), math.cos(incl), math.sin(incl)
    p = np.array([cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si])
    q = np.array([-sw * cn - cw * sn * ci, -sw * sn + cw * cn * ci, cw * si])
    ce, se = math.cos(EPS), math.sin(EPS)
    to_eq = np.array([[1, 0, 0], [0, ce, -se], [0, se, ce]])
    return to_eq @ p, to_eq @ q


def state(M, peri, node, incl, e, n):
    """Equatorial J2000 state of ecliptic elements (radians, rad/day)."""
    a = (math.sqrt(K2) / n) ** (2.0 / 3.0)
    E = M
    for _ in range(50):
        E -= (E - e * math.sin(E) - M) / (1.0 - e * math.cos(E))
    p, q = rotation(peri, node, incl)
    b = a * math.sqrt(1.0 - e * e)
    r = a * (math.cos(E) - e) * p + b * math.sin(E) * q
    edot = n / (1.0 - e * math.cos(E))
    v = -a * math.sin(E) * edot * p + b * math.cos(E) * edot * q
    return np.concatenate([r, v])


def elements(s):
    """Osculating ecliptic J2000 elements (M, peri, node, incl in radians, e,
    n in radians per day) of an equatorial state."""
    ce, se = math.cos(EPS), math.sin(EPS)
    to_ecl = np.array([[1, 0, 0], [0, ce, se], [0, -se, ce]])
    r, v = to_ecl @ s[:3], to_ecl @ s[3:]
    rn = np.linalg.norm(r)
    h = np.cross(r, v)
    incl = math.atan2(math.hypot(h[0], h[1]), h[2])
    node = math.atan2(h[0], -h[1]) % (2 * math.pi)
    ev = np.cross(v, h) / K2 - r / rn
    e = np.linalg.norm(ev)
    a = 1.0 / (2.0 / rn - v @ v / K2)
    n = math.sqrt(K2 / a ** 3)
    # Argument of perihelion and true anomaly in the orbit's plane.
    nvec = np.array([math.cos(node), math.sin(node), 0.0])
    hn = h / np.linalg.norm(h)
    peri = math.atan2(np.cross(nvec, ev) @ hn, nvec @ ev) % (2 * math.pi)
    nu = math.atan2(np.cross(ev, r) @ hn, ev @ r)
    E = 2.0 * math.atan2(math.sqrt(1.0 - e) * math.sin(nu / 2.0), math.sqrt(1.0 + e) * math.cos(nu / 2.0))
    M = (E - e * math.sin(E)) % (2 * math.pi)
    return M, peri, node, incl, e, n


# ---- Force model and integration ------------------------------------------------
def accelerations(t, y, de, own):
    """y: positions of all bodies, then velocities; the first `own` bodies
    are objects, the last three Ceres, Pallas, Vesta."""
    nb = len(y) // 6
    x = y[:3 * nb].reshape(nb, 3)
    v = y[3 * nb:].reshape(nb, 3)
    planets, earth, moon = de.helio(t)
    a = np.zeros_like(x)
    minor = [(x[own + k], GM_MINOR[k]) for k in range(3)]
    for b in range(nb):
        r = np.linalg.norm(x[b])
        a[b] = -K2 * x[b] / r ** 3
        if b < own:
            src = [(planets[i], K2 / INV_MASS[i]) for i in range(9) if i != 2] + [(earth, GM_EARTH), (moon, GM_MOON)]
        else:
            src = [(planets[i], K2 / INV_MASS[i]) for i in range(9)]
        src += [(p, gm) for p, gm in minor if np.linalg.norm(p - x[b]) > 1e-8]
        for p, gm in src:
            d = x[b] - p
            a[b] -= gm * (d / np.linalg.norm(d) ** 3 + p / np.linalg.norm(p) ** 3)
        w = v[b]
        a[b] += K2 * INV_C2 / r ** 3 * ((4.0 * K2 / r - w @ w) * x[b] + 4.0 * (x[b] @ w) * w)
    return np.concatenate([v.ravel(), a.ravel()])


def solve(states, t0, t1, de, own, dense=False):
    """scipy's solution from t0 to t1 (Julian dates) of the bodies' states
    (objects first, then Ceres, Pallas, Vesta): y holds all positions, then
    all velocities."""
    x = np.concatenate([s[:3] for s in states])
    v = np.concatenate([s[3:] for s in states])
    sol = solve_ivp(accelerations, (t0, t1), np.concatenate([x, v]), method="DOP853", rtol=1e-13, atol=1e-16,
                    args=(de, own), dense_output=dense)
    if not sol.success:
        sys.exit("integration failed: " + sol.message)
    return sol


def integrate(states, t0, t1, de, own):
    """The bodies' positions at t1."""
    y = solve(states, t0, t1, de, own).y[:, -1]
    return [y[3 * b:3 * b + 3] for b in range(len(states))]


