#!/usr/bin/env python3
"""Reference for the automatic K/S fit's search at one band, computed independently.

The working set is the "with masstone" set of ks_reference.py (concentrations 0.1, 0.25,
0.5, 1.0): each letdown holds its known K = k c and S = s c, the white's share
K_2 = (1 - c) kw, S_2 = (1 - c) sw, and its reflectance from the Kubelka-Munk and Saunderson
relations; every use flag is set, and the K of the letdown at c = 0.25 is tripled at 550 nm.

The search at 550 nm, written from the rules of the fit alone:
  * the colorant at the band is the cubic a1 c + a2 c^2 + a3 c^3 solving the moment
    equations sum(y - f) c^j = 0, j = 0, 1, 2; when a1 + a2 c + a3 c^2 has a root strictly
    inside (0, 1) the quadratic a1 c + a2 c^2 (j = 0, 1) replaces it, and when that has its
    root -a1/a2 inside (0, 1), the line with a1 = sum y / sum c;
  * a letdown's predicted reflectance adds K_2, S_2 below c = 1;
  * the error is the sum of |measured - predicted| in percent;
  * every iteration draws r = x % 10 from the Park-Miller generator
    x <- 48271 x mod (2^31 - 1) seeded with 1 + band, for each letdown K then S: a value
    above 0 becomes 2 r / 10 times itself (no candidate yet) or times the best one's, other
    values r / 10; a strictly lower error replaces the best.
Prints the error before the search, then the best error and the K and S per letdown.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ks_reference as ref  # noqa: E402

BAND = 15            # 550 nm
BUDGET = 2000
CONCENTRATIONS = ref.SETS["with masstone"][1]
MODULUS = 2147483647


def solve(matrix, rhs):
    n = len(rhs)
    a = [row[:] + [rhs[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(col + 1, n):
            f = a[r][col] / a[col][col]
            for c in range(col, n + 1):
                a[r][c] -= f * a[col][c]
    x = [0.0] * n
    for r in reversed(range(n)):
        x[r] = (a[r][n] - sum(a[r][c] * x[c] for c in range(r + 1, n))) / a[r][r]
    return x


def moment_fit(cs, ys, degree):
    matrix = [[sum(c ** (j + p + 1) for c in cs) for p in range(degree)] for j in range(degree)]
    rhs = [sum(y * c ** j for c, y in zip(cs, ys)) for j in range(degree)]
    return solve(matrix, rhs) + [0.0] * (3 - degree)


def inside(numerator, denominator):
    # A zero denominator puts the root at infinity or nowhere: never inside.
    return denominator != 0 and 0.0 < numerator / denominator < 1.0


def fit(cs, ys):
    a1, a2, a3 = moment_fit(cs, ys, 3)
    disc = a2 * a2 - 4 * a1 * a3
    if disc >= 0 and (inside(-a2 - math.sqrt(disc), 2 * a3) or inside(-a2 + math.sqrt(disc), 2 * a3)):
        a1, a2, a3 = moment_fit(cs, ys, 2)
        if inside(-a1, a2):
            a1, a2 = sum(ys) / sum(cs), 0.0
    return a1, a2, a3


def percent(K, S):
    rho = math.exp(-K) if S == 0 else ref.internal_from_ks(K, S)
    return 100 * ref.reflectance_from_internal(rho)


def error(Ks, Ss, measured):
    ak = fit(CONCENTRATIONS, Ks)
    as_ = fit(CONCENTRATIONS, Ss)
    total = 0.0
    for c, m in zip(CONCENTRATIONS, measured):
        K = ak[0] * c + ak[1] * c * c + ak[2] * c ** 3
        S = as_[0] * c + as_[1] * c * c + as_[2] * c ** 3
        if c < 1:
            K += (1 - c) * ref.KW
            S += (1 - c) * ref.SW
        total += abs(m - percent(K, S))
    return total


def main():
    k, s = ref.absorption(BAND), ref.scattering(BAND)
    measured = [percent(c * k + (1 - c) * ref.KW, c * s + (1 - c) * ref.SW) for c in CONCENTRATIONS]
    Ks = [k * c * (3 if c == 0.25 else 1) for c in CONCENTRATIONS]
    Ss = [s * c for c in CONCENTRATIONS]
    print(f"before {error(Ks, Ss, measured):.17g}")

    state = (1 + BAND) % MODULUS
    best = None  # (error, K, S)

    def draw():
        nonlocal state
        state = state * 48271 % MODULUS
        return state % 10

    def moved(value, best_value):
        r = draw()
        if value > 0:
            return (value if best is None else best_value) * (2.0 * r / 10.0)
        return r / 10.0

    for _ in range(BUDGET + 1):
        for i in range(len(Ks)):
            Ks[i] = moved(Ks[i], best[1][i] if best else 0.0)
            Ss[i] = moved(Ss[i], best[2][i] if best else 0.0)
        e = error(Ks, Ss, measured)
        if not math.isfinite(e):
            e = math.inf
        if best is None or e < best[0]:
            best = (e, Ks[:], Ss[:])
    print(f"best {best[0]:.17g}")
    print("K " + " ".join(f"{v:.17g}" for v in best[1]))
    print("S " + " ".join(f"{v:.17g}" for v in best[2]))


if __name__ == "__main__":
    main()
