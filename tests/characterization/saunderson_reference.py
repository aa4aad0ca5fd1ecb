#!/usr/bin/env python3
"""Reference internal reflectances for the characterization tests.

The Saunderson correction solved to convergence by plain fixed-point iteration, written
from the published relation R = k1 + (1 - k1)(1 - k2) rho / (1 - k2 rho) with the internal
reflection k2 = (ka2 + kb2 rho) / (kc2 + kd2 rho); run it to print the values the tests use.
"""


def internal_reflectance(R, k1, ka2, kb2, kc2, kd2):
    rho = 0.5
    for _ in range(200):
        k2 = (ka2 + kb2 * rho) / (kc2 + kd2 * rho)
        rho = (R - k1) / (1 - k1 - k2 + k2 * R)
    return rho


CASES = [
    # reflectance (fraction), k1, ka2, kb2, kc2, kd2
    (0.40, 0.04, 0.65, 0.06, 1.0, 0.4),   # the model's default coefficients
    (0.40, 0.02, 0.65, 0.06, 1.0, 0.4),   # K1 0.02 of a chosen colorant file
    (0.025, 0.04, 0.65, 0.06, 1.0, 0.4),
    (0.40, 0.024, 0.6, 0.05, 1.0, 0.35),  # K1 from a darkest 2.5 %, COEFK2 0.6 0.05 1 0.35
    (0.025, 0.024, 0.6, 0.05, 1.0, 0.35),
]

if __name__ == "__main__":
    for case in CASES:
        print("%r -> %.15g" % (case, internal_reflectance(*case)))
