#!/usr/bin/env python3
"""Reference letdowns for the K and S tests of the characterization window.

Written from the Kubelka-Munk relations alone, not from the program: a colorant with known
absorption k and scattering s per unit concentration is let down in a white (kw, sw) at a
few concentrations c; each tint has

    K = c k + (1 - c) kw,   S = c s + (1 - c) sw,
    rho = 1 + K/S - sqrt((K/S)^2 + 2 K/S)            (internal reflectance)
    R = k1 + (1 - k1)(1 - k2) rho / (1 - k2 rho),    k2 = (ka2 + kb2 rho) / (kc2 + kd2 rho)

(Saunderson's surface correction with the program's default coefficients). At two control
bands the colorant equals the white, so every tint has the white's reflectance there.

Run without arguments it prints the table ks_reference.txt, which the tests load at full
precision:
    k <32 values>             absorption per unit concentration
    s <32 values>             scattering per unit concentration
    white <kw> <sw>
    control <band> <band>
    letdown <set> <name> <c> <32 reflectances in percent>

Run with the path of a built Demo.sqlite it characterizes the demo's Yellow letdowns
independently (pair solutions of the two-constant model, their means, outliers judged per
unit concentration, a straight line through the origin) and prints how far the fitted
absorption lies from the stored one.
"""

import math
import sqlite3
import sys

BANDS = 32
K1, KA2, KB2, KC2, KD2 = 0.04, 0.65, 0.06, 1.0, 0.4
KW, SW = 0.01, 1.0
CONTROL = (5, 26)
SETS = {
    "with masstone": ("M", (0.1, 0.25, 0.5, 1.0)),
    "tints only": ("T", (0.05, 0.1, 0.25, 0.5)),
}


def wavelength(band):
    return 400 + 10 * band


def absorption(band):
    if band in CONTROL:
        return KW
    return 0.3 + 3.0 * math.exp(-((wavelength(band) - 560) / 60.0) ** 2)


def scattering(band):
    if band in CONTROL:
        return SW
    return 0.2 + 0.1 * band / 31.0


def internal_from_ks(K, S):
    q = K / S
    return 1 + q - math.sqrt(q * q + 2 * q)


def k2_of(rho):
    return (KA2 + KB2 * rho) / (KC2 + KD2 * rho)


def reflectance_from_internal(rho):
    k2 = k2_of(rho)
    return K1 + (1 - K1) * (1 - k2) * rho / (1 - k2 * rho)


def internal_from_reflectance(R):
    rho = 0.5
    for _ in range(200):
        k2 = k2_of(rho)
        rho = (R - K1) / (1 - K1 - k2 + k2 * R)
    return rho


def tint(band, c):
    if band in CONTROL:
        # Exactly the white's value, so that equal internal reflectances stay equal.
        return reflectance_from_internal(internal_from_ks(KW, SW))
    K = c * absorption(band) + (1 - c) * KW
    S = c * scattering(band) + (1 - c) * SW
    return reflectance_from_internal(internal_from_ks(K, S))


def print_table():
    print("k " + " ".join(repr(absorption(b)) for b in range(BANDS)))
    print("s " + " ".join(repr(scattering(b)) for b in range(BANDS)))
    print("white %r %r" % (KW, SW))
    print("control %d %d" % CONTROL)
    for key, (prefix, concentrations) in SETS.items():
        for c in concentrations:
            name = "%s%d" % (prefix, round(c * 100))
            values = " ".join(repr(100 * tint(b, c)) for b in range(BANDS))
            print("letdown %s %s %r %s" % (key.replace(" ", "_"), name, c, values))


# Independent characterization of stored letdowns ----------------------------------------

def ks_ratio(rho):
    return (1 - rho) ** 2 / (2 * rho)


def polynomial(coefficients, band, c):
    a1, a2, a3, kind = coefficients[band]
    if kind == 0:
        return a1 * c
    if kind in (1, 2):
        return a1 * c + a2 * c * c
    return a1 * c + a2 * c * c + a3 * c ** 3


def stored_coefficients(db, table, prefix, numero):
    row = db.execute("SELECT * FROM %s WHERE fichier = 'Demo colorants' AND numero = ?" % table,
                     (numero,)).fetchone()
    names = [d[0].lower() for d in db.execute("SELECT * FROM %s LIMIT 0" % table).description]
    value = dict(zip(names, row))
    result = []
    for b in range(BANDS):
        nm = wavelength(b)
        result.append((value["%s1_%d" % (prefix, nm)], value["%s2_%d" % (prefix, nm)],
                       value["%s3_%d" % (prefix, nm)], int(value["flaglissage_%d" % nm])))
    return result


def characterize_demo(path):
    db = sqlite3.connect(path)
    white_k = stored_coefficients(db, "COEFK", "coefk", 1)
    white_s = stored_coefficients(db, "COEFS", "coefs", 1)
    yellow_k = stored_coefficients(db, "COEFK", "coefk", 3)
    tints = []
    for c in (0.01, 0.05, 0.1, 0.25):
        name = "Yellow %d%%" % round(c * 100)
        row = db.execute("SELECT %s FROM SPECTRES WHERE fichier = 'Demo letdowns' AND nom = ?"
                         % ", ".join("ref%d" % wavelength(b) for b in range(BANDS)), (name,)).fetchone()
        tints.append((c, [v / 100 for v in row]))
    worst = 0.0
    for b in range(BANDS):
        n = len(tints)
        rho = [internal_from_reflectance(R[b]) for _, R in tints]
        cc = [c for c, _ in tints]
        K2 = [polynomial(white_k, b, 1 - c) for c in cc]
        S2 = [polynomial(white_s, b, 1 - c) for c in cc]
        q = [ks_ratio(r) for r in rho]
        d = [(q[i] * S2[i] - K2[i]) / cc[i] for i in range(n)]
        used = [True] * n
        mean = []
        for i in range(n):
            values = []
            for j in range(n):
                if j == i or abs(tints[i][1][b] - tints[j][1][b]) <= 0.10000000149011612:
                    continue
                s = (d[i] - d[j]) / (q[j] - q[i])
                values.append(d[i] + q[i] * s)
            mean.append(sum(values) / len(values) if values else -1.0)
            used[i] = bool(values)
        # Outliers against the used letdown of the highest concentration, per unit.
        reference = max((i for i in range(n) if used[i]), key=lambda i: cc[i], default=0)
        for i in range(n):
            if not 0.5 * mean[reference] <= mean[i] <= 1.5 * mean[reference]:
                used[i] = False
        total_c = sum(cc[i] for i in range(n) if used[i])
        a1 = sum(mean[i] * cc[i] for i in range(n) if used[i]) / total_c if total_c else 0.0
        deviation = abs(a1 / yellow_k[b][0] - 1)
        worst = max(worst, deviation)
        print("%d nm: a1 %.6g, stored %.6g, %.2f %%" % (wavelength(b), a1, yellow_k[b][0], 100 * deviation))
    print("largest deviation %.2f %%" % (100 * worst))


if __name__ == "__main__":
    if len(sys.argv) > 1:
        characterize_demo(sys.argv[1])
    else:
        print_table()
