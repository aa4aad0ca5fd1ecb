#pragma once

// Brightness, whiteness and yellowness indices of one colour. Tristimulus values are on the
// 0..100 scale (Y = 100 for the perfect white).

// ISO brightness: the reflectances (percent) of the first twelve bands, 400 to 510 nm,
// weighted by the R457 function, whose weights sum to 100.
double brightnessR457(const double *reflectance);

// ASTM E313 whiteness 3.388 Z - 3 Y; a negative value gives 0.
double whitenessE313(double Y, double Z);

// ASTM E313 yellowness 100 (1 - 0.847 Z / Y); 0 when Y is 0.
double yellownessE313(double Y, double Z);

// ASTM D1925 yellowness 100 (1.28 X - 1.06 Z) / Y; 0 when Y is 0.
double yellownessD1925(double X, double Y, double Z);

// CIE whiteness Y + 800 (xn - x) + 1700 (yn - y) of a colour (Y, x, y) against the white
// (xn, yn); 0 outside its range of use, 40 <= W <= 5 Y - 280.
double whitenessCie(double Y, double x, double y, double xn, double yn);

namespace tx {

struct illuminant;
struct sample;

// The kind codes of the main window's index actions.
enum IndexKind { IndexR457 = 0, IndexWIE313 = 1, IndexWICIE = 2, IndexYI313 = 3, IndexYID1925 = 4 };

// Why an index was not computed; the window words the warning.
enum class IndexRefusal {
    None,
    NeedsXyzTwoDegree, // WIE313, YI313 and YID1925 read X, Y, Z of the 2° observer
    NeedsYxy,          // CIE whiteness reads Y, x, y
};

struct IndexInput
{
    const sample *record = nullptr;    // the standard, or without one the sample of the row
    const sample *rowRecord = nullptr; // the entry of the table row, whose spectrum R457 reads
    int system = 0;                    // Cie/system: what the result blocks hold
    int observer = 0;                  // Observer/observer
    int shownIlluminant = 0;           // the result block the table shows, 0..2
    // The weighting tables the perfect white of the CIE whiteness is computed with.
    const illuminant *w1 = nullptr;
    const illuminant *w2 = nullptr;
    const illuminant *w3 = nullptr;
};

// Writes the index of that kind into value; a kind outside the list leaves it as it was.
IndexRefusal computeIndexValue(double *value, int kind, const IndexInput &input);

} // namespace tx
