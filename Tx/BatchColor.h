#pragma once

#include "MixtureKernels.h"
#include "Records.h"

// The batch colour path of the recipe core: the colour of a predicted mixture with the work
// of the three illuminants side by side, through the band loops of a kernel set. Each
// function names the one-record colour functions it must agree with; the tristimulus
// values, display colours and correlation value are theirs exactly, the CIELAB values to
// the last bits of the cube roots.
namespace tx {

// True when all three tables are set and in use; the batch path needs all three.
bool allInUse(const illuminant *const *tables);

// The systems whose differences come from the coordinates as they stand; the others
// recompute the standard's coordinates and write them into it.
bool comparesCoordinatesAsTheyStand(int system);

// Twin of computeXYZ with all three tables in use: X, Y, Z and resk[0..2] of the record's
// reflectance under tables[k].
void tristimulusValues(sample &record, const illuminant *const *tables,
                       const MixtureKernels &kernels);

// Twin of differenceXyz's differences: resk[3..6] = ΔX, ΔY, ΔZ and ΔE*ab of the record's
// X, Y, Z against reference (X1, Y1, Z1, X2, ... Z3) under each table in use, ΔE*ab to the
// last bits of the cube roots.
void tristimulusDifferences(sample &record, const double *reference,
                            const illuminant *const *tables, const MixtureKernels &kernels);

// Twin of evaluateMixture's one-record steps (computeXYZ when flag_spec is set,
// computeCoordinates, computeDisplayColors and, against a standard, computeDifferences,
// computeMetamerismIndex and computeMeta): record's reflectance in percent from the
// prediction and its colour under tables[0..2]. writable is the standard itself or a copy
// of it, written only by the systems that rewrite the standard's coordinates. Tables not
// all in use take the one-record functions.
void evaluatePrediction(sample &record, const sample *standard, sample *writable,
                        const letdown &prediction, const illuminant *const *tables, int system,
                        int formula, const MixtureKernels &kernels);

// CIELAB L*, a*, b* of X, Y, Z under one table, as evaluatePrediction computes them from the
// kernels' tristimulus sums under each of its tables: the kernels' cube roots.
void labOfTristimulus(const double *XYZ, const illuminant &table, const MixtureKernels &kernels,
                      double *lab);

// labOfTristimulus of count colours (X, Y, Z after one another) into lab (L*, a*, b* after one
// another), their ratios side by side: the same values, colour by colour.
void labsOfTristimulus(const double *XYZ, int count, const illuminant &table,
                       const MixtureKernels &kernels, double *lab);

} // namespace tx
