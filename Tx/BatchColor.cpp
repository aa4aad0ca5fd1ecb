/*
 * Computes the colour of a predicted mixture under three illuminants together, and its differences
 * from a standard. evaluatePrediction fills in the reflectance, takes X, Y, Z from the kernels and
 * gathers the CIELAB ratios of several steps in one LabRatios batch, so that a single compute call
 * serves both the coordinates and the metamerism indices. Results are read back by the position of
 * a colour's first ratio, so the order of the add calls fixes the offsets used later. When a table
 * is missing or not in use, evaluatePrediction falls back to the one-record colour functions.
 */
#include "BatchColor.h"

#include "ColorDifference.h"
#include "ColorSystem.h"
#include "Colorimetry.h"
#include "ColorimetryConstants.h"
#include "IlluminantSlots.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

using namespace colorimetry;

// The model passes no weighting factors of its own to the difference formulas.
constexpr double unitFactor = 1.0;

// The CIELAB function f(t) of a batch of ratios t = X / Xn, side by side so that the cube
// roots vectorise.
struct LabRatios
{
    double values[maximumLabRatios];
    double whites[maximumLabRatios];
    double t[maximumLabRatios];
    double f[maximumLabRatios];
    int count = 0;

    // Callers must keep count within maximumLabRatios, as nothing is checked here.
    // evaluatePrediction adds up to 7 colours, 21 ratios: three of the record and, against a
    // standard, two for each of two illuminants.
    void add(double X, double Y, double Z, const illuminant &table)
    {
        values[count] = X;
        values[count + 1] = Y;
        values[count + 2] = Z;
        whites[count] = table.Xn;
        whites[count + 1] = table.Yn;
        whites[count + 2] = table.Zn;
        count += 3;
    }

    // Fills t and f for everything added so far; it has to run after the last add and before lab
    // or distance.
    void compute(const MixtureKernels &kernels)
    {
        kernels.labFunctions(values, whites, count, t, f);
    }

    // L*, a*, b* of the three ratios from first on, as xyzToLab gives them.
    void lab(int first, double *values) const
    {
        const double ty = t[first + 1];
        const double fy = f[first + 1];
        // Above the threshold L* comes from the cube root, so t = 1 gives 116 - 16 = 100;
        // otherwise it is proportional to t itself. a* and b* use f in both cases.
        values[0] = ty > labThreshold ? 116.0 * fy - 16.0 : lightnessSlope * ty;
        values[1] = 500.0 * (f[first] - fy);
        values[2] = 200.0 * (fy - f[first + 2]);
    }

    // ΔE*ab between the colours of the ratios from first and from other on.
    double distance(int first, int other) const
    {
        double lab[3], otherLab[3];
        this->lab(first, lab);
        this->lab(other, otherLab);
        const double dL = lab[0] - otherLab[0];
        const double da = lab[1] - otherLab[1];
        const double db = lab[2] - otherLab[2];
        return std::sqrt(dL * dL + da * da + db * db);
    }
};

// Twin of xyzToDisplayColor, for the three illuminants' X, Y, Z at once.
void displayColors(sample &record)
{
    static const colorimetry::DisplayPrimaries primaries;
    // Rows are X, Y, Z and columns the illuminants, so one solve call converts all three colours
    // in place; afterwards row 2 holds red, row 1 green and row 0 blue.
    double v[3][3] = {{record.X1, record.X2, record.X3},
                      {record.Y1, record.Y2, record.Y3},
                      {record.Z1, record.Z2, record.Z3}};
    primaries.solve(v);
    qint32 *packed[3] = {&record.rgb1, &record.rgb2, &record.rgb3};
    for (int k = 0; k < 3; ++k) {
        const double channels[3] = {channelFull * v[2][k], channelFull * v[1][k],
                                    channelFull * v[0][k]}; // red, green, blue
        double scale = 1.0;
        for (double channel : channels) {
            if (channel > channelLimit)
                scale = channelLimit / channel;
        }
        scale = brightened(scale);
        qint32 value = 0;
        for (int c = 0; c < 3; ++c) {
            // A colour outside the display's range can have a negative channel; it is raised to 0
            // because its square root would be NaN.
            const double channel = std::max(channels[c] * scale, 0.0);
            // Red is shifted by 0 bits, green by 8 and blue by 16.
            value |= packedChannel(std::sqrt(channel) / channelScale) << (8 * c);
        }
        *packed[k] = value;
    }
}

// Twin of computeMetamerismIndex: under illuminants 2 and 3, the CIELAB distance between the
// standard and the sample corrected by the standard's to the sample's ratios under 1.
// Their ratios go into the batch in the order corrected sample, standard, per illuminant.
void addMetamerismRatios(const sample &record, const sample &standard,
                         const illuminant *const *tables, LabRatios &ratios)
{
    const double sampleReference[3] = {record.X1, record.Y1, record.Z1};
    const double standardReference[3] = {standard.X1, standard.Y1, standard.Z1};
    for (int k = 1; k < 3; ++k) {
        ConstIlluminantSlots s = illuminantSlots(&record, k);
        ConstIlluminantSlots t = illuminantSlots(&standard, k);
        const double sampleTest[3] = {s.X, s.Y, s.Z};
        double corrected[3];
        // Scales the sample by the factor that would make it match the standard under the first
        // illuminant. With X1 of 40 for the sample and 50 for the standard, a sample X2 of 42
        // becomes 42 * 50 / 40 = 52.5. The sample's reference values must not be zero.
        for (int i = 0; i < 3; ++i)
            corrected[i] = sampleTest[i] * standardReference[i] / sampleReference[i];
        ratios.add(corrected[0], corrected[1], corrected[2], *tables[k]);
        ratios.add(t.X, t.Y, t.Z, *tables[k]);
    }
}

void storeMetamerismIndices(sample &record, const LabRatios &ratios, int first)
{
    for (int k = 1; k < 3; ++k) {
        // Each illuminant takes six ratios, sample then standard. With first = 9 the pairs start
        // at 9 and 12 for k = 1, and at 15 and 18 for k = 2.
        const int sample = first + 6 * (k - 1);
        illuminantSlots(&record, k).res[7] = ratios.distance(sample, sample + 3);
    }
}

// computeDifferences; writable is the standard itself or a copy of it, needed only by the
// systems that rewrite the standard's coordinates.
void compare(sample &record, const sample &standard, sample *writable,
             const illuminant *const *tables, int system, int formula)
{
    // This branch takes the standard as const and leaves writable unused; the other one passes
    // writable instead of standard, so it must then point to a usable record.
    if (comparesCoordinatesAsTheyStand(system))
        differenceEuclidean(&record, &standard, tables[0], tables[1], tables[2]);
    else
        computeDifferences(&record, writable, tables[0], tables[1], tables[2], unitFactor,
                           unitFactor, unitFactor, unitFactor, unitFactor, unitFactor, system,
                           formula);
}

void evaluateWithColorFunctions(sample &record, const sample *standard, sample *writable,
                                const illuminant *const *tables, int system, int formula)
{
    const illuminant *w1 = tables[0], *w2 = tables[1], *w3 = tables[2];
    // Without flag_spec the X, Y, Z already in the record are kept, and the coordinates follow
    // from those.
    if (record.flag_spec)
        computeXYZ(&record, w1, w2, w3);
    computeCoordinates(&record, w1, w2, w3, system);
    computeDisplayColors(&record, w1, w2, w3);
    if (!standard)
        return;
    compare(record, *standard, writable, tables, system, formula);
    computeMetamerismIndex(&record, standard, w1, w2, w3);
    computeMeta(&record, standard);
}

} // namespace

bool allInUse(const illuminant *const *tables)
{
    // The null test comes first, so a missing table is never dereferenced.
    for (int k = 0; k < 3; ++k)
        if (!tables[k] || tables[k]->flag_use == 0)
            return false;
    return true;
}

bool comparesCoordinatesAsTheyStand(int system)
{
    return system == CieLab || system == HunterLab || system == CieLuv || system == Ucs64;
}

void tristimulusValues(sample &record, const illuminant *const *tables,
                       const MixtureKernels &kernels)
{
    double sums[9];
    kernels.tristimulus(record.reflectance, tables, sums);
    for (int k = 0; k < 3; ++k) {
        IlluminantSlots fields = illuminantSlots(&record, k);
        // The sums come as X, Y, Z per table, so the second table's start at sums[3]. res[0..2]
        // first hold the same numbers; for CieLab, evaluatePrediction then overwrites them with
        // L*, a*, b*.
        fields.X = fields.res[0] = sums[3 * k];
        fields.Y = fields.res[1] = sums[3 * k + 1];
        fields.Z = fields.res[2] = sums[3 * k + 2];
    }
}

void tristimulusDifferences(sample &record, const double *reference,
                            const illuminant *const *tables, const MixtureKernels &kernels)
{
    if (!allInUse(tables)) {
        // Only the slots of the tables visited are written; the others keep their old res[3..6].
        forEachActiveTable(tables[0], tables[1], tables[2], [&](int k, const illuminant &table) {
            IlluminantSlots s = illuminantSlots(&record, k);
            const double *aim = reference + 3 * k;
            xyzDifference(s.X, s.Y, s.Z, aim[0], aim[1], aim[2], table.Xn, table.Yn, table.Zn,
                          s.res[3], s.res[4], s.res[5], s.res[6]);
        });
        return;
    }
    LabRatios ratios;
    for (int k = 0; k < 3; ++k) {
        ConstIlluminantSlots s = illuminantSlots(static_cast<const sample *>(&record), k);
        const double *aim = reference + 3 * k;
        ratios.add(s.X, s.Y, s.Z, *tables[k]);
        ratios.add(aim[0], aim[1], aim[2], *tables[k]);
    }
    ratios.compute(kernels);
    for (int k = 0; k < 3; ++k) {
        IlluminantSlots s = illuminantSlots(&record, k);
        const double *aim = reference + 3 * k;
        s.res[3] = s.X - aim[0];
        s.res[4] = s.Y - aim[1];
        s.res[5] = s.Z - aim[2];
        // The record's colour and its reference were added in turn, so the pair for k = 2 starts
        // at ratios 12 and 15.
        s.res[6] = ratios.distance(6 * k, 6 * k + 3);
    }
}

void evaluatePrediction(sample &record, const sample *standard, sample *writable,
                        const letdown &prediction, const illuminant *const *tables, int system,
                        int formula, const MixtureKernels &kernels)
{
    // The prediction holds fractions and the record percent: 0.45 becomes 45. This precedes the
    // choice of path because both may compute X, Y, Z from the record's reflectance.
    for (int b = 0; b < bandCount; ++b)
        record.reflectance[b] = prediction.reflectance[b] * 100.0;
    if (!allInUse(tables)) {
        evaluateWithColorFunctions(record, standard, writable, tables, system, formula);
        return;
    }
    if (record.flag_spec)
        tristimulusValues(record, tables, kernels);
    LabRatios ratios;
    if (system == CieLab) {
        for (int k = 0; k < 3; ++k) {
            IlluminantSlots fields = illuminantSlots(&record, k);
            ratios.add(fields.X, fields.Y, fields.Z, *tables[k]);
        }
    }
    // 9 for CieLab, whose own coordinates occupy the first nine ratios, and 0 for the other
    // systems.
    const int metamerismFirst = ratios.count;
    // Needs the record's X, Y, Z, hence its place after tristimulusValues. The standard's values
    // are copied here, before compare may write into the standard through writable.
    if (standard)
        addMetamerismRatios(record, *standard, tables, ratios);
    // For a system other than CieLab and no standard the batch is empty, and the kernels are
    // called with a count of 0.
    ratios.compute(kernels);
    if (system == CieLab) {
        for (int k = 0; k < 3; ++k)
            ratios.lab(3 * k, illuminantSlots(&record, k).res);
    } else {
        computeCoordinates(&record, tables[0], tables[1], tables[2], system);
    }
    displayColors(record);
    if (!standard)
        return;
    compare(record, *standard, writable, tables, system, formula);
    storeMetamerismIndices(record, ratios, metamerismFirst);
    computeMeta(&record, standard);
}

void labOfTristimulus(const double *XYZ, const illuminant &table, const MixtureKernels &kernels,
                      double *lab)
{
    labsOfTristimulus(XYZ, 1, table, kernels, lab);
}

void labsOfTristimulus(const double *XYZ, int count, const illuminant &table,
                       const MixtureKernels &kernels, double *lab)
{
    // Whole colours per batch, three ratios each. If maximumLabRatios were 24, 20 colours would go
    // in batches of 8, 8 and 4.
    constexpr int batch = maximumLabRatios / 3;
    for (int first = 0; first < count; first += batch) {
        const int colours = std::min(batch, count - first);
        // A new batch for each round starts again at count 0. The inputs are copied into it before
        // any result of that round is written, so lab may be the same array as XYZ.
        LabRatios ratios;
        for (int c = 0; c < colours; ++c) {
            const double *values = XYZ + 3 * (first + c);
            ratios.add(values[0], values[1], values[2], table);
        }
        ratios.compute(kernels);
        for (int c = 0; c < colours; ++c)
            ratios.lab(3 * c, lab + 3 * (first + c));
    }
}

} // namespace tx
