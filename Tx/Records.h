#pragma once

#include <QtGlobal>

class QDataStream;
class QDebug;

// Plain fixed-size colour records. Every default constructor zeroes every field;
// copying is a block copy. Spectra have 32 bands at 400, 410, ..., 710 nm.
namespace tx {

constexpr int bandCount = 32;

// The band of a wavelength in nm (400 nm is band 0, steps of 10 nm) and back.
constexpr int bandOf(int wavelength)
{
    return (wavelength - 400) / 10;
}

constexpr int wavelengthOf(int band)
{
    return 400 + 10 * band;
}

// One measured, typed-in or predicted colour with everything computed for it.
struct sample
{
    double reflectance[bandCount] = {}; // percent
    double gloss[bandCount] = {};
    double X1 = 0.0, Y1 = 0.0, Z1 = 0.0;
    double X2 = 0.0, Y2 = 0.0, Z2 = 0.0;
    double X3 = 0.0, Y3 = 0.0, Z3 = 0.0;
    // Per illuminant: three coordinates, three component differences, the total
    // difference and (in res2, res3) the metamerism index against illuminant 1.
    double res1[8] = {};
    double res2[8] = {};
    double res3[8] = {};
    double meta = 0.0;   // 1 - correlation with the standard's spectrum; -1 without spectra
    qint32 rgb1 = 0;     // display colours packed as 0x00BBGGRR
    qint32 rgb2 = 0;
    qint32 rgb3 = 0;
    qint32 mode = 0;
    qint32 flag_spec = 0; // 1 when reflectance holds a spectrum
    qint32 visible = 0;
};

// The weighting table of one illuminant and observer.
struct illuminant
{
    double xs[bandCount] = {};
    double ys[bandCount] = {};
    double zs[bandCount] = {};
    double Xn = 0.0, Yn = 0.0, Zn = 0.0;
    qint32 flag_use = 0;
};

// Fitted K and S polynomials of one colorant: three runs of 32 coefficients
// (linear, quadratic, cubic) and a fit type per band.
struct colorant
{
    double coefK[3 * bandCount] = {};
    char typek[bandCount] = {};
    double coefS[3 * bandCount] = {};
    char typeS[bandCount] = {};
    double price = 0.0;
};

// One tint of a colorant, or one colorant of a mixture. Reflectances are fractions.
struct letdown
{
    double reflectance[bandCount] = {};
    double refl_2[bandCount] = {};
    double rint[bandCount] = {};
    double rint_2[bandCount] = {};
    double K_by_S[bandCount] = {};
    char flag_use_K[bandCount] = {};
    double K[bandCount] = {};
    char flag_use_S[bandCount] = {};
    double S[bandCount] = {};
    double K_2[bandCount] = {};
    double S_2[bandCount] = {};
    double cc = 0.0;
    double thick = 0.0;
};

// K and S of one letdown with their use flags.
struct ks
{
    double K[bandCount] = {};
    double S[bandCount] = {};
    char flag_use_K[bandCount] = {};
    char flag_use_S[bandCount] = {};
};

// Up to 20 letdowns of one colorant with their statistics.
struct letdownTable
{
    static constexpr int capacity = 20;

    double Kmoy[bandCount] = {};
    double Smoy[bandCount] = {};
    double Sdiff[bandCount] = {};
    ks tab_ld[capacity];
};

// Per-band batch correction of a recipe.
struct ksFactor
{
    double reflectance[bandCount] = {};
    double K_by_S[bandCount] = {};
    double factor[bandCount] = {};

    void clear() { *this = ksFactor(); }
};

// Stream form of a sample: 808 bytes, the two spectra interleaved band by band and
// the three result arrays interleaved element by element.
QDataStream &operator<<(QDataStream &out, const sample &record);
QDataStream &operator>>(QDataStream &in, sample &record);

QDebug operator<<(QDebug debug, const sample &record);
QDebug operator<<(QDebug debug, const illuminant &record);
QDebug operator<<(QDebug debug, const colorant &record);
QDebug operator<<(QDebug debug, const letdown &record);
QDebug operator<<(QDebug debug, const ks &record);
QDebug operator<<(QDebug debug, const letdownTable &record);
QDebug operator<<(QDebug debug, const ksFactor &record);

} // namespace tx

// Two spectra; kept for its dump.
struct back
{
    double reflectance[tx::bandCount] = {};
    double rint[tx::bandCount] = {};
};

QDebug operator<<(QDebug debug, const back &record);
