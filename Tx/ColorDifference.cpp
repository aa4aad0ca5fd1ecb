/*
 * Computes colour coordinates, colour differences and metamerism measures of a sample against a
 * standard under up to three illuminants. evaluateColor runs the whole sequence and
 * computeDifferences the difference step alone; both build a LabValues cache that the CIELAB-based
 * steps share. Results go into each illuminant's slots of the records: 0 to 2 hold the
 * coordinates, 3 to 5 the components, 6 the total and 7 the metamerism index. X, Y and Z must be
 * in the records beforehand, and the Euclidean and NBS differences also need the coordinates of
 * both. The functions on plain numbers further down need no records.
 */
#include "ColorDifference.h"

#include "Colorimetry.h"
#include "IlluminantSlots.h"
#include "ColorSystem.h"

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

double distance(double d1, double d2, double d3)
{
    return std::sqrt(d1 * d1 + d2 * d2 + d3 * d3);
}

double labDistance(double X, double Y, double Z, double stdX, double stdY, double stdZ,
                   double Xn, double Yn, double Zn)
{
    double L = 0.0, a = 0.0, b = 0.0, stdL = 0.0, stdA = 0.0, stdB = 0.0;
    xyzToLab(X, Y, Z, Xn, Yn, Zn, L, a, b);
    xyzToLab(stdX, stdY, stdZ, Xn, Yn, Zn, stdL, stdA, stdB);
    return distance(L - stdL, a - stdA, b - stdB);
}

double labDistance(const double *lab, const double *stdLab)
{
    return distance(lab[0] - stdLab[0], lab[1] - stdLab[1], lab[2] - stdLab[2]);
}

// The CIELAB values of the sample and the standard under each illuminant, each taken from
// the record's X, Y, Z the first time it is asked for: the coordinates, the differences
// and the metamerism index of one evaluation all need them, and their cube roots are most
// of its cost.
class LabValues
{
public:
    // Only keeps the pointers, so the standard may be null as long as standard() is not called, as
    // in evaluateColor without a standard.
    LabValues(const tx::sample *sample, const tx::sample *standard)
        : m_records{sample, standard}
    {
    }

    const double *sample(int k, const tx::illuminant &table) { return of(0, k, table); }
    const double *standard(int k, const tx::illuminant &table) { return of(1, k, table); }

private:
    // Converts at the first request for a record and table and returns the stored triple after
    // that. Later changes to X, Y or Z, or another table for the same k, go unnoticed, so an
    // object should serve one evaluation only. The pointer stays valid as long as the object.
    const double *of(int record, int k, const tx::illuminant &table)
    {
        double *lab = m_lab[record][k];
        if (!m_known[record][k]) {
            const ConstIlluminantSlots slots = illuminantSlots(m_records[record], k);
            xyzToLab(slots.X, slots.Y, slots.Z, table.Xn, table.Yn, table.Zn, lab[0], lab[1],
                     lab[2]);
            m_known[record][k] = true;
        }
        return lab;
    }

    const tx::sample *m_records[2];
    // Indexed by record (0 sample, 1 standard), table and L*, a*, b*. An entry has no defined
    // value until its m_known flag is set.
    double m_lab[2][3][3];
    bool m_known[2][3] = {};
};

// Hue angles lie in [0, 360), so one turn brings their difference into (-180, 180].
double wrappedHueDifference(double h, double stdh)
{
    // 350 against 10 gives 340 and becomes -20; 10 against 350 becomes 20. A difference of exactly
    // -180 becomes 180, so opposite hues count as positive.
    double difference = h - stdh;
    if (difference > 180.0)
        difference -= 360.0;
    else if (difference <= -180.0)
        difference += 360.0;
    return difference;
}

// ΔH from the total and the other two components; the absolute value absorbs rounding,
// and the sign is that of the shorter way round the hue circle.
double signedHueDifference(double dE, double dL, double dC, double h, double stdh)
{
    // Rests on ΔE² = ΔL² + ΔC² + ΔH², so dE must be the unweighted distance. For equal L, C = 10
    // on both sides and hues 10 and 350, ΔE is 20 · sin 10° = 3.47, all of it ΔH, with a positive
    // sign.
    const double magnitude = std::sqrt(std::fabs(dE * dE - dL * dL - dC * dC));
    return wrappedHueDifference(h, stdh) < 0.0 ? -magnitude : magnitude;
}

struct Cie94Weights
{
    double SC;
    double SH;
};

Cie94Weights cie94Weights(double stdC)
{
    // Both depend on the standard's chroma alone, so swapping sample and standard can change the
    // result. A chroma of 20 gives SC = 1.9 and SH = 1.3.
    return {1.0 + 0.045 * stdC, 1.0 + 0.015 * stdC};
}

// Takes the unweighted differences and applies both the weights and the factors kL, kC and kH, so
// a caller must not divide them first.
double cie94Total(double dL, double dC, double dH, Cie94Weights weights, double kL, double kC,
                  double kH)
{
    return distance(dL / kL, dC / (kC * weights.SC), dH / (kH * weights.SH));
}

// The three weighted components and the total, divided by the commercial factor cf.
void cmcTerms(double dL, double dC, double dH, double stdL, double stdC, double stdh, double l,
              double c, double cf, double *terms)
{
    // The curve reaches 0.511 at L* = 16 to three decimals, so the two cases join there; L* = 50
    // gives 1.088.
    const double SL = stdL <= 16.0 ? 0.511 : 0.040975 * stdL / (1.0 + 0.01765 * stdL);
    const double SC = 0.0638 * stdC / (1.0 + 0.0131 * stdC) + 0.638;
    const double chroma4 = stdC * stdC * stdC * stdC;
    // F is 0 for a grey standard and nears 1 as chroma grows, 0.994 at 20. At F = 0 the hue term T
    // drops out of SH, so the arbitrary hue angle of a grey has no effect.
    const double F = std::sqrt(chroma4 / (chroma4 + 1900.0));
    // Angles are in degrees and converted for cos. The absolute value keeps T at or above 0.56 in
    // the range 164 to 345 and at or above 0.36 elsewhere.
    const double T = stdh >= 164.0 && stdh <= 345.0
            ? 0.56 + std::fabs(0.2 * std::cos((stdh + 168.0) * pi / 180.0))
            : 0.36 + std::fabs(0.4 * std::cos((stdh + 35.0) * pi / 180.0));
    const double SH = SC * (F * T + 1.0 - F);
    terms[0] = dL / (l * SL);
    terms[1] = dC / (c * SC);
    terms[2] = dH / SH;
    // Only the total is divided by cf; the three components stay without it, so their own distance
    // is cf times terms[3].
    terms[3] = distance(terms[0], terms[1], terms[2]) / cf;
}

// ΔE from polar coordinates through the rectangular differences.
double polarDistance(double L, double C, double h, double stdL, double stdC, double stdh)
{
    const double hue = h * pi / 180.0;
    const double stdHue = stdh * pi / 180.0;
    const double da = C * std::cos(hue) - stdC * std::cos(stdHue);
    const double db = C * std::sin(hue) - stdC * std::sin(stdHue);
    return distance(L - stdL, da, db);
}

void alphaBeta(double x, double y, double &alpha, double &beta)
{
    // Both results share this denominator. For x and y from 0 up it is at least 1.1054, so the
    // divisions are defined.
    const double A = x + 2.2633 * y + 1.1054;
    alpha = (2.4266 * x - 1.3631 * y - 0.3214) / A;
    beta = (0.571 * x + 1.2447 * y - 0.5708) / A;
}

bool isFlat(const double *spectrum)
{
    for (int i = 1; i < tx::bandCount; ++i) {
        if (spectrum[i] != spectrum[0])
            return false;
    }
    return true;
}

void copyTriple(const double *from, double *to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// For each active table: the rectangular coordinates of both records from
// rectangular(k, table, sample's slots 0..2, standard's slots 0..2) and their distance,
// then the polar coordinates, then ΔL, ΔC and the signed ΔH handed to finish(sample
// slots, standard slots, ΔL, ΔC, ΔH).
template <typename Rectangular, typename Finish>
void polarDifferences(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                      const tx::illuminant *w2, const tx::illuminant *w3, Rectangular rectangular,
                      Finish finish)
{
    // The standard's slots are written as well as the sample's, so both records end up with
    // lightness, chroma and hue in slots 0 to 2.
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &table) {
        IlluminantSlots s = illuminantSlots(sample, k);
        IlluminantSlots t = illuminantSlots(standard, k);
        rectangular(k, table, s.res, t.res);
        // Must be taken while slots 1 and 2 still hold rectangular values; the two chromaHue calls
        // overwrite them with chroma and hue, so that a = 3, b = 4 leaves a chroma of 5.
        const double dE = distance(s.res[0] - t.res[0], s.res[1] - t.res[1], s.res[2] - t.res[2]);
        chromaHue(s.res[1], s.res[2], s.res[1], s.res[2]);
        chromaHue(t.res[1], t.res[2], t.res[1], t.res[2]);
        const double dL = s.res[0] - t.res[0];
        const double dC = s.res[1] - t.res[1];
        finish(s.res, t.res, dL, dC, signedHueDifference(dE, dL, dC, s.res[2], t.res[2]));
    });
}

// Stores the plain differences. The total is rebuilt from them and equals the rectangular distance
// up to rounding, because ΔH was derived from it.
void storeLch76(double *res, const double *, double dL, double dC, double dH)
{
    res[3] = dL;
    res[4] = dC;
    res[5] = dH;
    res[6] = distance(dL, dC, dH);
}

void luvUnder(const tx::sample *record, int k, const tx::illuminant &table, double *luv)
{
    const ConstIlluminantSlots slots = illuminantSlots(record, k);
    xyzToLuv(slots.X, slots.Y, slots.Z, table.Xn, table.Yn, table.Zn, luv[0], luv[1], luv[2]);
}

// The CIELAB-based polar differences (ΔE*ab, CIE94, CMC) with both records' L*, a*, b*
// from labs.
template <typename Finish>
void labPolarDifferences(LabValues &labs, tx::sample *sample, tx::sample *standard,
                         const tx::illuminant *w1, const tx::illuminant *w2,
                         const tx::illuminant *w3, Finish finish)
{
    polarDifferences(sample, standard, w1, w2, w3,
                     [&](int k, const tx::illuminant &table, double *s, double *t) {
                         // Copies are needed because polarDifferences turns slots 1 and 2 into
                         // chroma and hue in place; the cached a* and b* must survive for the
                         // metamerism index.
                         copyTriple(labs.sample(k, table), s);
                         copyTriple(labs.standard(k, table), t);
                     },
                     finish);
}

void labCh76Differences(LabValues &labs, tx::sample *sample, tx::sample *standard,
                        const tx::illuminant *w1, const tx::illuminant *w2,
                        const tx::illuminant *w3)
{
    labPolarDifferences(labs, sample, standard, w1, w2, w3, storeLch76);
}

void cie94Differences(LabValues &labs, tx::sample *sample, tx::sample *standard,
                      const tx::illuminant *w1, const tx::illuminant *w2,
                      const tx::illuminant *w3, double kL, double kC, double kH)
{
    labPolarDifferences(labs, sample, standard, w1, w2, w3,
                        [=](double *res, const double *stdRes, double dL, double dC, double dH) {
                            const Cie94Weights weights = cie94Weights(stdRes[1]);
                            res[3] = dL;
                            // Slots 4 and 5 carry the weights SC and SH only. kL, kC and kH enter
                            // the total alone, so with factors other than 1 the total need not be
                            // the distance of slots 3 to 5.
                            res[4] = dC / weights.SC;
                            res[5] = dH / weights.SH;
                            res[6] = cie94Total(dL, dC, dH, weights, kL, kC, kH);
                        });
}

void cmcDifferences(LabValues &labs, tx::sample *sample, tx::sample *standard,
                    const tx::illuminant *w1, const tx::illuminant *w2, const tx::illuminant *w3,
                    double l, double c, double cf)
{
    labPolarDifferences(labs, sample, standard, w1, w2, w3,
                        [=](double *res, const double *stdRes, double dL, double dC, double dH) {
                            // The offset of 3 lets the four terms land in slots 3 to 6, total
                            // last.
                            cmcTerms(dL, dC, dH, stdRes[0], stdRes[1], stdRes[2], l, c, cf,
                                     res + 3);
                        });
}

// For each active table: ΔE*ab of the two records into the sample's slot 6, then
// components(sample slots, standard slots) for the other slots.
template <typename Components>
void withCielabTotal(LabValues &labs, tx::sample *sample, tx::sample *standard,
                     const tx::illuminant *w1, const tx::illuminant *w2,
                     const tx::illuminant *w3, Components components)
{
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &table) {
        IlluminantSlots s = illuminantSlots(sample, k);
        IlluminantSlots t = illuminantSlots(standard, k);
        // The total is the CIELAB distance, not the distance of the components that follow in
        // slots 3 to 5.
        s.res[6] = labDistance(labs.sample(k, table), labs.standard(k, table));
        components(s, t);
    });
}

void xyzDifferences(LabValues &labs, tx::sample *sample, tx::sample *standard,
                    const tx::illuminant *w1, const tx::illuminant *w2, const tx::illuminant *w3)
{
    withCielabTotal(labs, sample, standard, w1, w2, w3, [](IlluminantSlots &s, IlluminantSlots &t) {
        s.res[3] = s.X - t.X;
        s.res[4] = s.Y - t.Y;
        s.res[5] = s.Z - t.Z;
        s.res[0] = s.X;
        s.res[1] = s.Y;
        s.res[2] = s.Z;
        t.res[0] = t.X;
        t.res[1] = t.Y;
        t.res[2] = t.Z;
    });
}

void yxyDifferences(LabValues &labs, tx::sample *sample, tx::sample *standard,
                    const tx::illuminant *w1, const tx::illuminant *w2, const tx::illuminant *w3)
{
    withCielabTotal(labs, sample, standard, w1, w2, w3, [](IlluminantSlots &s, IlluminantSlots &t) {
        xyzToYxy(s.X, s.Y, s.Z, s.res[0], s.res[1], s.res[2]);
        xyzToYxy(t.X, t.Y, t.Z, t.res[0], t.res[1], t.res[2]);
        for (int slot = 0; slot < 3; ++slot)
            s.res[3 + slot] = s.res[slot] - t.res[slot];
    });
}

void differences(LabValues &labs, tx::sample *sample, tx::sample *standard,
                 const tx::illuminant *w1, const tx::illuminant *w2, const tx::illuminant *w3,
                 double kL, double kC, double kH, double l, double c, double cf, int system,
                 int formula)
{
    // The Euclidean systems and CieLuvCh ignore formula. A pair of system and formula without a
    // branch here writes nothing, so the slots keep their earlier values.
    switch (system) {
    case CieLab:
    case HunterLab:
    case CieLuv:
    case Ucs64:
        differenceEuclidean(sample, standard, w1, w2, w3);
        break;
    case CieLabCh:
        if (formula == DiffDefault)
            labCh76Differences(labs, sample, standard, w1, w2, w3);
        else if (formula == DiffLabCh94)
            cie94Differences(labs, sample, standard, w1, w2, w3, kL, kC, kH);
        else if (formula == DiffCmc)
            cmcDifferences(labs, sample, standard, w1, w2, w3, l, c, cf);
        break;
    case CieLuvCh:
        differenceLuvCh(sample, standard, w1, w2, w3);
        break;
    case CieXyz:
        if (formula == DiffDefault)
            xyzDifferences(labs, sample, standard, w1, w2, w3);
        else if (formula == DiffFmc2)
            differenceFmc2(sample, standard, w1, w2, w3);
        break;
    case CieYxy:
        // The default refills the Yxy coordinates of both records itself, while the NBS branch
        // relies on the ones already there.
        if (formula == DiffDefault)
            yxyDifferences(labs, sample, standard, w1, w2, w3);
        else if (formula == DiffNbs)
            differenceNbs(sample, standard, w1, w2, w3);
        break;
    default:
        break;
    }
}

// L*, a*, b* of the sample corrected by the standard's to the sample's ratios under
// illuminant 1, under the test illuminant.
void correctedLab(const double *sampleReference, const double *sampleTest,
                  const double *standardReference, const double *testWhite, double *lab)
{
    double corrected[3];
    // With a sample X of 50 and a standard X of 52 under the reference, a test value of 40 becomes
    // 40 · 52 / 50 = 41.6. Where both already match under the reference, the factor is 1 and the
    // test value is kept.
    for (int i = 0; i < 3; ++i)
        corrected[i] = sampleTest[i] * standardReference[i] / sampleReference[i];
    xyzToLab(corrected[0], corrected[1], corrected[2], testWhite[0], testWhite[1],
             testWhite[2], lab[0], lab[1], lab[2]);
}

void metamerismIndices(LabValues &labs, tx::sample *sample, const tx::sample *standard,
                       const tx::illuminant *w2, const tx::illuminant *w3)
{
    // X1, Y1, Z1 belong to illuminant 1, which is thus the reference; w2 and w3 are the test
    // illuminants.
    const double sampleReference[3] = {sample->X1, sample->Y1, sample->Z1};
    const double standardReference[3] = {standard->X1, standard->Y1, standard->Z1};
    forEachActiveTable(nullptr, w2, w3, [&](int k, const tx::illuminant &table) {
        IlluminantSlots s = illuminantSlots(sample, k);
        const double sampleTest[3] = {s.X, s.Y, s.Z};
        const double white[3] = {table.Xn, table.Yn, table.Zn};
        double lab[3];
        correctedLab(sampleReference, sampleTest, standardReference, white, lab);
        // The standard's L*, a*, b* come from the cache when an earlier step has already asked for
        // them; the corrected sample's are new for each table. Slot 7 lies past the difference
        // slots, so those stay intact.
        s.res[7] = labDistance(lab, labs.standard(k, table));
    });
}

bool writesLabChCoordinates(int system, int formula)
{
    // Has to list exactly the formulas that differences() handles for CieLabCh. A formula accepted
    // here but without a branch there would leave the sample's coordinates unwritten in
    // evaluateColor.
    return system == CieLabCh
            && (formula == DiffDefault || formula == DiffLabCh94 || formula == DiffCmc);
}

// computeCoordinates, with the CIELAB systems' values from labs.
void coordinates(LabValues &labs, tx::sample *record, const tx::illuminant *w1,
                 const tx::illuminant *w2, const tx::illuminant *w3, int system)
{
    if (system != CieLab && system != CieLabCh) {
        computeCoordinates(record, w1, w2, w3, system);
        return;
    }
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &table) {
        const double *lab = labs.sample(k, table);
        double *res = illuminantSlots(record, k).res;
        res[0] = lab[0];
        if (system == CieLab) {
            res[1] = lab[1];
            res[2] = lab[2];
        } else {
            chromaHue(lab[1], lab[2], res[1], res[2]);
        }
    });
}

} // namespace

// Writes neither display colours nor slot 7 nor meta. Unlike evaluateColor it has no branch for a
// missing standard, so one must be given.
void computeDifferences(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                        const tx::illuminant *w2, const tx::illuminant *w3, double kL, double kC,
                        double kH, double l, double c, double cf, int system, int formula)
{
    LabValues labs(sample, standard);
    differences(labs, sample, standard, w1, w2, w3, kL, kC, kH, l, c, cf, system, formula);
}

// Works on the sample's coordinates and colours first, then on the comparison. coordinates() is
// called for the sample only, so a Euclidean or NBS difference uses the coordinates that the
// standard already holds.
void evaluateColor(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3, double kL, double kC,
                   double kH, double l, double c, double cf, int system, int formula)
{
    LabValues labs(sample, standard);
    // The polar differences write the sample's L*, C*ab, hab themselves.
    if (!(standard && writesLabChCoordinates(system, formula)))
        coordinates(labs, sample, w1, w2, w3, system);
    computeDisplayColors(sample, w1, w2, w3);
    // Without a standard the sample still has its coordinates and display colours; the steps for
    // differences, index and meta are left out.
    if (!standard)
        return;
    differences(labs, sample, standard, w1, w2, w3, kL, kC, kH, l, c, cf, system, formula);
    metamerismIndices(labs, sample, standard, w2, w3);
    computeMeta(sample, standard);
}

void differenceEuclidean(tx::sample *sample, const tx::sample *standard, const tx::illuminant *w1,
                         const tx::illuminant *w2, const tx::illuminant *w3)
{
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &) {
        IlluminantSlots s = illuminantSlots(sample, k);
        ConstIlluminantSlots t = illuminantSlots(standard, k);
        euclideanDifference(s.res[0], s.res[1], s.res[2], t.res[0], t.res[1], t.res[2], s.res[3],
                            s.res[4], s.res[5], s.res[6]);
    });
}

void differenceLabCh76(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                       const tx::illuminant *w2, const tx::illuminant *w3)
{
    LabValues labs(sample, standard);
    labCh76Differences(labs, sample, standard, w1, w2, w3);
}

void differenceLuvCh(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                     const tx::illuminant *w2, const tx::illuminant *w3)
{
    // Chroma and hue come from u* and v* here, and as there is no cache for these, both records
    // are converted on each call.
    polarDifferences(sample, standard, w1, w2, w3,
                     [&](int k, const tx::illuminant &table, double *s, double *t) {
                         luvUnder(sample, k, table, s);
                         luvUnder(standard, k, table, t);
                     },
                     storeLch76);
}

void differenceXyz(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3)
{
    LabValues labs(sample, standard);
    xyzDifferences(labs, sample, standard, w1, w2, w3);
}

void differenceYxy(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3)
{
    LabValues labs(sample, standard);
    yxyDifferences(labs, sample, standard, w1, w2, w3);
}

void differenceFmc2(tx::sample *sample, const tx::sample *standard, const tx::illuminant *w1,
                    const tx::illuminant *w2, const tx::illuminant *w3)
{
    // Works from X, Y, Z alone and needs no table values, so slots 0 to 2 remain untouched.
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &) {
        IlluminantSlots s = illuminantSlots(sample, k);
        ConstIlluminantSlots t = illuminantSlots(standard, k);
        fmc2Difference(s.X, s.Y, s.Z, t.X, t.Y, t.Z, s.res[3], s.res[4], s.res[5], s.res[6]);
    });
}

void differenceNbs(tx::sample *sample, const tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3)
{
    forEachActiveTable(w1, w2, w3, [&](int k, const tx::illuminant &) {
        IlluminantSlots s = illuminantSlots(sample, k);
        ConstIlluminantSlots t = illuminantSlots(standard, k);
        // Slot 3 gets the plain difference of Y, and slots 4 to 6 the lightness, chromaticness and
        // total. Slots 0 to 2 of both records must hold Y, x, y.
        s.res[3] = s.res[0] - t.res[0];
        nbsDifference(s.Y, s.res[1], s.res[2], t.Y, t.res[1], t.res[2], s.res[4], s.res[5],
                      s.res[6]);
    });
}

void differenceCie94(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                     const tx::illuminant *w2, const tx::illuminant *w3, double kL, double kC,
                     double kH)
{
    LabValues labs(sample, standard);
    cie94Differences(labs, sample, standard, w1, w2, w3, kL, kC, kH);
}

void differenceCmc(tx::sample *sample, tx::sample *standard, const tx::illuminant *w1,
                   const tx::illuminant *w2, const tx::illuminant *w3, double l, double c,
                   double cf)
{
    LabValues labs(sample, standard);
    cmcDifferences(labs, sample, standard, w1, w2, w3, l, c, cf);
}

void computeMetamerismIndex(tx::sample *sample, const tx::sample *standard,
                            const tx::illuminant *, const tx::illuminant *w2,
                            const tx::illuminant *w3)
{
    LabValues labs(sample, standard);
    metamerismIndices(labs, sample, standard, w2, w3);
}

void computeMeta(tx::sample *sample, const tx::sample *standard)
{
    // A flag_spec of 0 on either record rules out the spectral comparison. The mark -1 can't be
    // mistaken for a result, as 1 minus a correlation lies between 0 and 2.
    if (standard->flag_spec == 0 || sample->flag_spec == 0) {
        sample->meta = -1.0;
        return;
    }
    sample->meta = correlationValue(sample->reflectance, standard->reflectance);
}

void euclideanDifference(double s1, double s2, double s3, double t1, double t2, double t3,
                         double &d1, double &d2, double &d3, double &dE)
{
    d1 = s1 - t1;
    d2 = s2 - t2;
    d3 = s3 - t3;
    dE = distance(d1, d2, d3);
}

void xyzDifference(double X, double Y, double Z, double stdX, double stdY, double stdZ,
                   double Xn, double Yn, double Zn, double &dX, double &dY, double &dZ,
                   double &dE)
{
    dE = labDistance(X, Y, Z, stdX, stdY, stdZ, Xn, Yn, Zn);
    dX = X - stdX;
    dY = Y - stdY;
    dZ = Z - stdZ;
}

void yxyDifference(double Y, double x, double y, double stdY, double stdx, double stdy,
                   double Xn, double Yn, double Zn, double &dY, double &dx, double &dy,
                   double &dE)
{
    double X = 0.0, luminance = 0.0, Z = 0.0, stdX = 0.0, stdLuminance = 0.0, stdZ = 0.0;
    // ΔE*ab needs tristimulus values, so both colours go back from Y, x, y to X, Y, Z first; the
    // differences themselves are taken on the inputs.
    yxyToXYZ(Y, x, y, X, luminance, Z);
    yxyToXYZ(stdY, stdx, stdy, stdX, stdLuminance, stdZ);
    dE = labDistance(X, luminance, Z, stdX, stdLuminance, stdZ, Xn, Yn, Zn);
    dY = Y - stdY;
    dx = x - stdx;
    dy = y - stdy;
}

void lchDifference(double L, double C, double h, double stdL, double stdC, double stdh,
                   double &dL, double &dC, double &dH, double &dE)
{
    const double dEab = polarDistance(L, C, h, stdL, stdC, stdh);
    const double lightness = L - stdL;
    const double chroma = C - stdC;
    // dEab serves only to split off the hue part; the returned total is rebuilt from the three
    // parts and agrees with it up to rounding.
    const double hue = signedHueDifference(dEab, lightness, chroma, h, stdh);
    dL = lightness;
    dC = chroma;
    dH = hue;
    dE = distance(lightness, chroma, hue);
}

void cie94Difference(double L, double C, double h, double stdL, double stdC, double stdh,
                     double kL, double kC, double kH, double &dL, double &dC, double &dH,
                     double &dE)
{
    const double dEab = polarDistance(L, C, h, stdL, stdC, stdh);
    const double lightness = L - stdL;
    const double chroma = C - stdC;
    const double hue = signedHueDifference(dEab, lightness, chroma, h, stdh);
    const Cie94Weights weights = cie94Weights(stdC);
    // Here the components are divided by kL, kC and kH as well, unlike the slots written by
    // cie94Differences, so dE is the distance of dL, dC and dH.
    dL = lightness / kL;
    dC = chroma / (kC * weights.SC);
    dH = hue / (kH * weights.SH);
    dE = cie94Total(lightness, chroma, hue, weights, kL, kC, kH);
}

void cmcDifference(double L, double C, double h, double stdL, double stdC, double stdh,
                   double l, double c, double cf, double &dL, double &dC, double &dH,
                   double &dE)
{
    const double dEab = polarDistance(L, C, h, stdL, stdC, stdh);
    const double lightness = L - stdL;
    const double chroma = C - stdC;
    double terms[4];
    cmcTerms(lightness, chroma, signedHueDifference(dEab, lightness, chroma, h, stdh), stdL,
             stdC, stdh, l, c, cf, terms);
    dL = terms[0];
    dC = terms[1];
    dH = terms[2];
    dE = terms[3];
}

void fmc2Difference(double X, double Y, double Z, double stdX, double stdY, double stdZ,
                    double &dL, double &dCrg, double &dCyb, double &dE)
{
    const double P = 0.724 * stdX + 0.382 * stdY - 0.098 * stdZ;
    const double Q = -0.48 * stdX + 1.37 * stdY + 0.1276 * stdZ;
    const double S = 0.686 * stdZ;
    const double dP = 0.724 * X + 0.382 * Y - 0.098 * Z - P;
    const double dQ = -0.48 * X + 1.37 * Y + 0.1276 * Z - Q;
    const double dS = 0.686 * Z - S;

    const double P2 = P * P;
    const double Q2 = Q * Q;
    // a and b scale the differences and depend on the standard alone, so swapping the two colours
    // can change more than the signs.
    const double a2 = 1.73e-5 * (P2 + Q2) / (1.0 + 2.73 * P2 * Q2 / (P2 * P2 + Q2 * Q2));
    const double b2 = 3.098e-4 * (S * S + 0.2015 * stdY * stdY);
    const double a = std::sqrt(a2);
    const double b = std::sqrt(b2);

    const double Y2 = stdY * stdY;
    const double Y3 = Y2 * stdY;
    const double Y4 = Y3 * stdY;
    const double K1 = 0.55669 + 0.049434 * stdY - 0.00082575 * Y2 + 7.9172e-6 * Y3
            - 3.0087e-8 * Y4;
    const double K2 = 0.17548 + 0.027556 * stdY - 0.00057262 * Y2 + 6.3893e-6 * Y3
            - 2.6731e-8 * Y4;

    const double root = std::sqrt(P2 + Q2);
    // Length of (dP, dQ) along the standard's (P, Q): for P = 3, Q = 4 and changes of 3 and 4 it
    // is 25 / 5 = 5. The red-green term below takes the part across that direction, here 12 - 12 =
    // 0.
    const double dL1 = (P * dP + Q * dQ) / root;
    const double lightness = K2 * 0.279 * dL1 / a;
    const double redGreen = K1 * (Q * dP - P * dQ) / (a * root);
    // A change that scales P, Q and S by one common factor cancels here, so it shows up as
    // lightness alone.
    const double yellowBlue = K1 * (S * dL1 / root - dS) / b;
    dL = lightness;
    dCrg = redGreen;
    dCyb = yellowBlue;
    dE = distance(lightness, redGreen, yellowBlue);
}

void nbsDifference(double Y, double x, double y, double stdY, double stdx, double stdy,
                   double &lightness, double &chromaticness, double &dE)
{
    double alpha = 0.0, beta = 0.0, stdAlpha = 0.0, stdBeta = 0.0;
    alphaBeta(x, y, alpha, beta);
    alphaBeta(stdx, stdy, stdAlpha, stdBeta);
    const double dAlpha = alpha - stdAlpha;
    const double dBeta = beta - stdBeta;
    // Keeps its sign: Y = 36 against 25 gives 10 · (6 - 5) = 10. The chromaticness term below is a
    // length and has none.
    const double lightnessTerm = 10.0 * (std::sqrt(Y) - std::sqrt(stdY));
    // 70·√10
    const double chromaticnessTerm = 221.35943621178657 * std::pow(stdY, 0.25)
            * std::sqrt(dAlpha * dAlpha + dBeta * dBeta);
    lightness = lightnessTerm;
    chromaticness = chromaticnessTerm;
    dE = std::sqrt(lightnessTerm * lightnessTerm + chromaticnessTerm * chromaticnessTerm);
}

// Does for plain X, Y, Z triples what metamerismIndices does per table, without a cache. The
// result is 0 when the corrected sample equals the standard under the test illuminant.
double metamerismIndex(const double *sampleReference, const double *sampleTest,
                       const double *standardReference, const double *standardTest,
                       const double *testWhite)
{
    double lab[3], standardLab[3];
    correctedLab(sampleReference, sampleTest, standardReference, testWhite, lab);
    xyzToLab(standardTest[0], standardTest[1], standardTest[2], testWhite[0], testWhite[1],
             testWhite[2], standardLab[0], standardLab[1], standardLab[2]);
    return labDistance(lab, standardLab);
}

double correlationValue(const double *sample, const double *standard)
{
    // A flat curve has no variance, so the denominator is 0; in floating point the sums
    // below rarely cancel to exactly 0 for it (32·Σt² − (Σt)² comes out at ±1e-9 for
    // t = 37.3), so the curve itself is tested.
    if (isFlat(sample) || isFlat(standard))
        return 0.0;
    double sumSample = 0.0, sumStandard = 0.0;
    double sumProduct = 0.0, sumSampleSquares = 0.0, sumStandardSquares = 0.0;
    for (int i = 0; i < tx::bandCount; ++i) {
        sumSample += sample[i];
        sumStandard += standard[i];
        sumProduct += sample[i] * standard[i];
        sumSampleSquares += sample[i] * sample[i];
        sumStandardSquares += standard[i] * standard[i];
    }
    const double n = tx::bandCount;
    const double denominator = std::sqrt((n * sumStandardSquares - sumStandard * sumStandard)
                                         * (n * sumSampleSquares - sumSample * sumSample));
    if (denominator == 0.0)
        return 0.0;
    // A spectrum that is a positive multiple of the other, or is shifted by a constant, has
    // correlation 1 and gives 0 up to rounding, so the value compares shape and not level; a
    // mirrored one gives 2.
    return 1.0 - (n * sumProduct - sumSample * sumStandard) / denominator;
}
