#pragma once

#include "Records.h"

// Colour coordinates and display colours. Every per-illuminant function takes the record
// first, then the weighting tables w1, w2, w3 of illuminants 1, 2 and 3, and handles
// illuminant k with table wk: Xk, Yk, Zk, resk[0..2] and rgbk. A table that is null or whose
// flag_use is 0 is skipped and its illuminant's fields keep their values; w1 is never null.
// The usual order is computeXYZ (records with a spectrum only), computeCoordinates,
// computeDisplayColors. Nothing allocates, checks or reports: a zero denominator leaves an
// IEEE infinity or NaN in the affected fields.

// Tristimulus values of the spectrum, also copied into resk[0..2]. All nine values are
// zeroed first, so a skipped illuminant gets zeros.
void computeXYZ(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                const tx::illuminant *w3);

// Dispatches on ColorSystem: CieXyz copies Xk, Yk, Zk into resk[0..2] for all three
// illuminants without looking at the tables; a value outside 0..7 changes nothing.
void computeCoordinates(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                        const tx::illuminant *w3, int system);

void computeLab(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                const tx::illuminant *w3);
void computeLabCh(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                  const tx::illuminant *w3);
void computeHunterLab(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                      const tx::illuminant *w3);
void computeLuv(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                const tx::illuminant *w3);
void computeLuvCh(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                  const tx::illuminant *w3);
// U*, V*, W* in that slot order.
void computeUcs64(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                  const tx::illuminant *w3);
void computeYxy(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                const tx::illuminant *w3);

// res1[0..2] in the given system back into X1, Y1, Z1 with the table's white point (its
// flag_use is not looked at). A system outside 0..7 writes nothing.
void coordinatesToXYZ(tx::sample *record, const tx::illuminant *table, int system);
// X1, Y1, Z1 from Y, x, y in res1[0..2].
void yxyToXYZ(tx::sample *record);

// rgb1..rgb3 packed as 0x00BBGGRR.
void computeDisplayColors(tx::sample *record, const tx::illuminant *w1, const tx::illuminant *w2,
                          const tx::illuminant *w3);
// The display channels as fractions, about 0..1.15 before the packing limits them.
void xyzToDisplayRgb(double X, double Y, double Z, double &r, double &g, double &b);

// Chroma and hue angle in degrees, h in [0, 360).
void chromaHue(double a, double b, double &C, double &h);

// Gauss elimination with partial pivoting on n rows of n + 1 columns (row-major, changed in
// place); the solution ends in the last column. Returns 0 when solved, 1 when singular.
int solveLinearSystem(double *matrix, int n);

// The same conversions on plain values, for one illuminant.

void spectrumToXYZ(const double *reflectance, const double *xs, const double *ys,
                   const double *zs, double &X, double &Y, double &Z);
// As buildWeightingTable: Yn is exactly 100.
void weightingTable(const double *xbar, const double *ybar, const double *zbar,
                    const double *power, double &Xn, double &Yn, double &Zn, double *xs,
                    double *ys, double *zs);

void xyzToLab(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
              double &a, double &b);
void xyzToLabCh(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
                double &C, double &h);
// Yn is not used.
void xyzToHunterLab(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
                    double &a, double &b);
void xyzToLuv(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
              double &u, double &v);
void xyzToLuvCh(double X, double Y, double Z, double Xn, double Yn, double Zn, double &L,
                double &C, double &h);
void xyzToUcs64(double X, double Y, double Z, double Xn, double Yn, double Zn, double &U,
                double &V, double &W);
void xyzToYxy(double X, double Y, double Z, double &outY, double &x, double &y);

void labToXYZ(double L, double a, double b, double Xn, double Yn, double Zn, double &X,
              double &Y, double &Z);
void labChToXYZ(double L, double C, double h, double Xn, double Yn, double Zn, double &X,
                double &Y, double &Z);
void hunterLabToXYZ(double L, double a, double b, double Xn, double Yn, double Zn, double &X,
                    double &Y, double &Z);
void luvToXYZ(double L, double u, double v, double Xn, double Yn, double Zn, double &X,
              double &Y, double &Z);
void luvChToXYZ(double L, double C, double h, double Xn, double Yn, double Zn, double &X,
                double &Y, double &Z);
void ucs64ToXYZ(double U, double V, double W, double Xn, double Yn, double Zn, double &X,
                double &Y, double &Z);
void yxyToXYZ(double Y, double x, double y, double &X, double &outY, double &Z);

// The packed 0x00BBGGRR value that computeDisplayColors stores.
qint32 xyzToDisplayColor(double X, double Y, double Z);

// a = C·cos h, b = C·sin h, h in degrees.
void polarToRectangular(double C, double h, double &a, double &b);

// 2 when rows < n or n <= 1, otherwise solveLinearSystem(matrix, n).
int solveLinearSystemChecked(double *matrix, int rows, int n);
