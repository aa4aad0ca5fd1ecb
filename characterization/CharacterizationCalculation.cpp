/*
 * Converts between stored percent spectra and the fractional reflectances that the Kubelka-Munk
 * code works on. A spectrum becomes a letdown with its Saunderson correction applied, and a
 * prediction goes back to percent as a quality-control sample. The functions keep no state, so
 * after a coefficient change the caller must run the correction again over its existing letdowns.
 */
#include "CharacterizationCalculation.h"

#include "KubelkaMunk.h"
#include "LetdownKS.h"
#include "StoredCoefficients.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// Serves both as the margin subtracted from the darkest reflectance and as the lower bound of K1,
// so changing it moves both.
constexpr double lowestK1 = 0.001;
constexpr double highestK1 = 0.04;

void correct(letdown &record, const double *coefficients)
{
    saundersonCorrection(record, coefficients[0], coefficients[1], coefficients[2], coefficients[3],
                         coefficients[4]);
}

} // namespace

bool letdownFromSpectrum(letdown &record, const QVector<double> &percent, const double *coefficients)
{
    // Tested before the reset below, so a short spectrum leaves the record as it was.
    if (percent.size() < bandCount)
        return false;
    record = letdown();
    for (int band = 0; band < bandCount; ++band) {
        record.reflectance[band] = percent[band] * 0.01;
        record.flag_use_K[band] = 1;
        record.flag_use_S[band] = 1;
    }
    // Must follow the loop, because the correction works from the reflectances just filled in.
    correct(record, coefficients);
    return true;
}

void correctLetdowns(letdown *letdowns, int count, const double *coefficients)
{
    for (int i = 0; i < count; ++i)
        correct(letdowns[i], coefficients);
}

bool takeStoredCoefficients(double *coefficients, char *types, const QVector<double> &flags,
                            const QVector<double> &c1, const QVector<double> &c2, const QVector<double> &c3)
{
    return coefficientsFromStoredRows(coefficients, types, flags, c1, c2, c3, characterizationRows);
}

double k1FromLowestReflectance(double lowestPercent)
{
    // A lowest value of 3 percent gives 0.03 - 0.001 = 0.029; 5 percent gives 0.049, cut to 0.04;
    // 0.1 percent gives 0, raised to 0.001.
    return std::clamp(lowestPercent * 0.01 - lowestK1, lowestK1, highestK1);
}

kq::SampleEx predictedLetdownSample(const letdown &record, const colorant &coefficients, const double *saunderson,
                                    const QString &name, int origin)
{
    // The prediction runs on a copy, so the caller's letdown keeps its measured reflectance.
    letdown predicted = record;
    predictLetdown(predicted, coefficients, saunderson);
    sample spectrum;
    for (int band = 0; band < bandCount; ++band)
        spectrum.reflectance[band] = predicted.reflectance[band] * 100;
    spectrum.flag_spec = 1;
    spectrum.visible = 1;
    // One substitution for both, so that a name holding "%2" stays as it is.
    return kq::SampleEx(QStringLiteral("%1 %2").arg(name, QStringLiteral("%1").arg(record.cc * 100)), spectrum, origin);
}

} // namespace tx
