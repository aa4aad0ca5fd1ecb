#!/usr/bin/env python3
"""Reference reflectances for the K/S dialog's refit test, computed independently.

Letdowns of a colorant with K = 2 c and S = c at every band (a cubic fit reproduces them
exactly), each let down in a base with K_2 = 0.1 and S_2 = 0.5. Below concentration 1 the
base is added; the internal reflectance follows from Kubelka-Munk and the surface from the
Saunderson relation with the default coefficients k1 = 0.04, k2 = (0.65 + 0.06 R) / (1 + 0.4 R).
Prints the reflectance in percent for each concentration.
"""
from fractions import Fraction
import math

k1, ka2, kb2, kc2, kd2 = 0.04, 0.65, 0.06, 1.0, 0.4

for c in (0.25, 1 / 3, 0.5, 1.0):
    k, s = 2 * c, c
    if c < 1:
        k, s = k + 0.1, s + 0.5
    a = k / s
    rho = 1 + a - math.sqrt(a * a + 2 * a)
    k2 = (ka2 + kb2 * rho) / (kc2 + kd2 * rho)
    r = (k1 + rho * (1 - k1 - k2)) / (1 - rho * k2)
    print(f"{c:.6g} {100 * r:.12f}")
