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
