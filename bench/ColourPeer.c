/*
 * Takes a sample's reflectance curve to tristimulus values, CIELAB, a packed display colour and
 * its differences from a standard under three weight tables. peerEvaluate drives the work in three
 * passes: the first fills XYZ and both CIELAB sets for every table, the second derives the
 * metamerism index from them, and the third lets difference replace the standard's a* and b* by
 * chroma and hue. The helpers share nothing but their arguments, so the order of the passes is
 * what keeps the data right.
 */
#include "ColourPeer.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

static const double pi = 3.141592653589793;

static double cubeRoot(double x)
{
    uint64_t bits;
    double y, cube;
    /* Written as a negation so that NaN also goes to cbrt, along with zero, negative and extreme
       values, for which the bit estimate below does not hold. */
    if (!(x > 1e-300 && x < 1e300))
        return cbrt(x);
    memcpy(&bits, &x, sizeof bits);
    /* Dividing the bit pattern by three roughly divides the exponent by three; the constant
       restores the exponent bias lost in the division. Two Halley steps and a final Newton step
       then refine the estimate. */
    bits = bits / 3 + 0x2A9F7893782DA1CEull;
    memcpy(&y, &bits, sizeof y);
    cube = y * y * y;
    y = y * (cube + 2.0 * x) / (2.0 * cube + x);
    cube = y * y * y;
    y = y * (cube + 2.0 * x) / (2.0 * cube + x);
    return y - (y * y * y - x) / (3.0 * y * y);
}

static double labF(double t)
{
    /* The straight line replaces the cube root near black, where the root's slope grows without
       bound. The two branches meet at about 0.2069. */
    return t > 0.008856 ? cubeRoot(t) : 7.787 * t + 16.0 / 116.0;
}

static void lab(const double *xyz, const struct PeerTable *table, double *out)
{
    const double fx = labF(xyz[0] / table->Xn);
    const double ty = xyz[1] / table->Yn;
    const double fy = labF(ty);
    const double fz = labF(xyz[2] / table->Zn);
    out[0] = ty > 0.008856 ? 116.0 * fy - 16.0 : 903.29 * ty;
    out[1] = 500.0 * (fx - fy);
    out[2] = 200.0 * (fy - fz);
}

static double distance(double a, double b, double c)
{
    return sqrt(a * a + b * b + c * c);
}

/* The hue lies in [0, 360). atan covers only the half plane a > 0, so a = -1, b = 1 gives -45 +
   180 = 135, and a = 1, b = -1 gives -45 + 360 = 315. A tiny negative angle can round up to 360
   and is then set to 0. Taking a and b by value lets a caller pass the same variables as outputs. */
static void chromaHue(double a, double b, double *C, double *h)
{
    *C = sqrt(a * a + b * b);
    if (a != 0.0) {
        double angle = atan(b / a) * 57.29577951308232;
        if (a < 0.0)
            angle += 180.0;
        else if (b < 0.0)
            angle += 360.0;
        *h = angle >= 360.0 ? 0.0 : angle;
    } else {
        *h = b == 0.0 ? 0.0 : b > 0.0 ? 90.0 : 270.0;
    }
}

/* The weights depend on the standard alone, so swapping sample and standard changes the result.
   For a neutral standard (C* = 0) F is 0 and SH equals SC, 0.638, whatever the hue. */
static void cmc(double dL, double dC, double dH, const double *std, double *out)
{
    const double SL = std[0] <= 16.0 ? 0.511 : 0.040975 * std[0] / (1.0 + 0.01765 * std[0]);
    const double SC = 0.0638 * std[1] / (1.0 + 0.0131 * std[1]) + 0.638;
    const double c4 = std[1] * std[1] * std[1] * std[1];
    const double F = sqrt(c4 / (c4 + 1900.0));
    const double T = std[2] >= 164.0 && std[2] <= 345.0
            ? 0.56 + fabs(0.2 * cos((std[2] + 168.0) * pi / 180.0))
            : 0.36 + fabs(0.4 * cos((std[2] + 35.0) * pi / 180.0));
    const double SH = SC * (F * T + 1.0 - F);
    out[0] = dL / (1.0 * SL);
    out[1] = dC / (1.0 * SC);
    out[2] = dH / SH;
    out[3] = distance(out[0], out[1], out[2]) / 1.0;
}

static void cie94(double dL, double dC, double dH, const double *std, double *out)
{
    const double SC = 1.0 + 0.045 * std[1];
    const double SH = 1.0 + 0.015 * std[1];
    out[0] = dL;
    out[1] = dC / SC;
    out[2] = dH / SH;
    out[3] = distance(dL / 1.0, dC / (1.0 * SC), dH / (1.0 * SH));
}

/* res[0..6] of one illuminant from both colours' L*, a*, b*; std becomes L*, C*, h. */
static void difference(const double *sampleLab, double *std, enum PeerFormula formula,
                       double *res)
{
    double dL, dC, dH, turn;
    /* Has to be computed first: std still holds a* and b* here, and the second chromaHue call
       overwrites them. */
    const double dE = distance(sampleLab[0] - std[0], sampleLab[1] - std[1],
                               sampleLab[2] - std[2]);
    res[0] = sampleLab[0];
    chromaHue(sampleLab[1], sampleLab[2], &res[1], &res[2]);
    chromaHue(std[1], std[2], &std[1], &std[2]);
    dL = res[0] - std[0];
    dC = res[1] - std[1];
    /* The hue difference is what lightness and chroma leave of dE squared; fabs keeps a rounding
       error below zero out of the root. */
    dH = sqrt(fabs(dE * dE - dL * dL - dC * dC));
    /* The turn is brought into (-180, 180] to give dH its sign: sample hue 10 against 350 is -340,
       then +20, so dH stays positive. */
    turn = res[2] - std[2];
    if (turn > 180.0)
        turn -= 360.0;
    else if (turn <= -180.0)
        turn += 360.0;
    if (turn < 0.0)
        dH = -dH;
    if (formula == peerCmc)
        cmc(dL, dC, dH, std, res + 3);
    else
        cie94(dL, dC, dH, std, res + 3);
}

static int packed(double fraction)
{
    const double value = fraction * 255.0;
    /* The negated test sends NaN to 0 as well as negative values, so the conversion to int stays
       in range. */
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? 255 : (int)value;
}

/* Gauss elimination with partial pivoting (ties to the later row) on the primaries'
 * 3 x 4 system, then the channel limit, the brightening and a gamma of 1/2. */
static int displayColour(const double *xyz)
{
    /* Each of the first three columns is one primary's X, Y, Z, computed from its chromaticity x,
       y and luminance Y as xY/y, Y, (1 - x - y)Y/y. The fourth is the colour to be matched. */
    double m[3][4] = {
        {0.154 * 10.0 / 0.068, 0.285 * 90.0 / 0.595, 0.675 * 32.0 / 0.325, xyz[0]},
        {10.0, 90.0, 32.0, xyz[1]},
        {(1.0 - 0.154 - 0.068) * 10.0 / 0.068, (1.0 - 0.285 - 0.595) * 90.0 / 0.595,
         (1.0 - 0.675 - 0.325) * 32.0 / 0.325, xyz[2]},
    };
    double channel[3], scale = 1.0;
    int i, row, column, result = 0;
    for (i = 0; i < 3; ++i) {
        int pivotRow = i;
        double largest = fabs(m[i][i]);
        for (row = i + 1; row < 3; ++row) {
            if (fabs(m[row][i]) >= largest) {
                largest = fabs(m[row][i]);
                pivotRow = row;
            }
        }
        if (largest == 0.0)
            break;
        for (column = i; column < 4; ++column) {
            const double swap = m[i][column];
            m[i][column] = m[pivotRow][column];
            m[pivotRow][column] = swap;
        }
        /* Starting at i + 1 leaves the pivot intact while the row is divided by it; the back
           substitution then takes the diagonal as 1. */
        for (column = i + 1; column < 4; ++column)
            m[i][column] /= m[i][i];
        for (row = i + 1; row < 3; ++row)
            for (column = i + 1; column < 4; ++column)
                m[row][column] -= m[row][i] * m[i][column];
    }
    for (row = 1; row >= 0; --row) {
        double sum = 0.0;
        for (column = row + 1; column < 3; ++column)
            sum += m[row][column] * m[column][3];
        m[row][3] -= sum;
    }
    /* The unknowns go to the channels in reverse, so the third primary ends in the lowest byte of
       the result. */
    channel[0] = 65025.0 * m[2][3];
    channel[1] = 65025.0 * m[1][3];
    channel[2] = 65025.0 * m[0][3];
    for (i = 0; i < 3; ++i)
        if (channel[i] > 65536.0)
            scale = 65536.0 / channel[i];
    scale = scale * 132.0 / 100.0;
    for (i = 0; i < 3; ++i) {
        channel[i] = channel[i] * scale;
        if (channel[i] < 0.0)
            channel[i] = 0.0;
        /* With no channel over the limit, a solved value of 0.5 gives 32512.5 * 1.32 = 42916.5,
           whose root 207.16 is packed as 207. */
        result |= packed(sqrt(channel[i]) / 255.0) << (8 * i);
    }
    return result;
}

static int isFlat(const double *curve)
{
    int i;
    for (i = 1; i < peerBands; ++i)
        if (curve[i] != curve[0])
            return 0;
    return 1;
}

/* Returns one minus the correlation coefficient: about 0 for curves of the same shape, even at
   different levels, and up to 2 for opposed ones. A flat curve has no variance to divide by, so it
   yields 0. */
static double correlation(const double *sample, const double *standard)
{
    double s = 0.0, t = 0.0, st = 0.0, ss = 0.0, tt = 0.0, denominator;
    const double n = peerBands;
    int i;
    if (isFlat(sample) || isFlat(standard))
        return 0.0;
    for (i = 0; i < peerBands; ++i) {
        s += sample[i];
        t += standard[i];
        st += sample[i] * standard[i];
        ss += sample[i] * sample[i];
        tt += standard[i] * standard[i];
    }
    denominator = sqrt((n * tt - t * t) * (n * ss - s * s));
    return denominator == 0.0 ? 0.0 : 1.0 - (n * st - s * t) / denominator;
}

void peerEvaluate(const double *reflectance, const double *standardReflectance,
                  const double standardXYZ[3][3], const struct PeerTable tables[3],
                  enum PeerFormula formula, struct PeerColour *out)
{
    double sampleLab[3][3], standardLab[3][3];
    int k, b;
    for (k = 0; k < 3; ++k) {
        double X = 0.0, Y = 0.0, Z = 0.0;
        for (b = 0; b < peerBands; ++b) {
            /* Reflectances arrive in percent; the weights expect fractions. */
            const double r = 0.01 * reflectance[b];
            X += r * tables[k].xs[b];
            Y += r * tables[k].ys[b];
            Z += r * tables[k].zs[b];
        }
        out->XYZ[k][0] = X;
        out->XYZ[k][1] = Y;
        out->XYZ[k][2] = Z;
        lab(out->XYZ[k], &tables[k], sampleLab[k]);
        lab(standardXYZ[k], &tables[k], standardLab[k]);
        out->rgb[k] = displayColour(out->XYZ[k]);
    }
    /* Scales the sample by the ratio that would make it equal the standard under table 0, and
       measures what difference remains under the other two. It needs standardLab with a* and b*,
       so it must precede the loop that calls difference. res[0][7] is not written. */
    for (k = 1; k < 3; ++k) {
        double corrected[3], correctedLab[3];
        for (b = 0; b < 3; ++b)
            corrected[b] = out->XYZ[k][b] * standardXYZ[0][b] / out->XYZ[0][b];
        lab(corrected, &tables[k], correctedLab);
        out->res[k][7] = distance(correctedLab[0] - standardLab[k][0],
                                  correctedLab[1] - standardLab[k][1],
                                  correctedLab[2] - standardLab[k][2]);
    }
    for (k = 0; k < 3; ++k)
        difference(sampleLab[k], standardLab[k], formula, out->res[k]);
    out->meta = correlation(reflectance, standardReflectance);
}
