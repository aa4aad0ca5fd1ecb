/*
 * Converts a model snapshot and colorant records into the inputs of the recipe peer. colorant
 * unpacks the flat coefficient arrays, and setup gathers weights, whites, the standard's aims and
 * the reflection constants. The saturation constant k1 is no part of the setup; the peer takes it
 * separately with each call. Everything is copied, so the results do not depend on the model's
 * lifetime.
 */
#pragma once

#include "ModelSnapshot.h"
#include "RecipePeer.h"
#include "Records.h"

#include <cmath>

// The peer's inputs from the project's records: the same numbers, nothing of the
// project's arithmetic.
namespace peerSetup {

inline int degreeOfType(char type)
{
    // Any code outside 0 to 4 counts as degree 1. The lower bound matters where char is signed,
    // since a negative code would index before the table.
    static const int degrees[] = {1, 2, 2, 3, 3};
    return type >= 0 && type < 5 ? degrees[int(type)] : 1;
}

// The colorants the benchmarks use have one fit type in every band.
inline peer::Colorant colorant(const tx::colorant &record)
{
    peer::Colorant result;
    // Band 0 speaks for all the bands, so a record with mixed fit types must not be passed here.
    result.degreeK = degreeOfType(record.typek[0]);
    result.degreeS = degreeOfType(record.typeS[0]);
    for (int i = 0; i < 3; ++i) {
        for (int b = 0; b < peer::bands; ++b) {
            // The records store coefficient by coefficient, 32 bands each: index 69 = 2 * 32 + 5
            // is the cubic coefficient of band 5.
            result.K[i][b] = record.coefK[i * peer::bands + b];
            result.S[i][b] = record.coefS[i * peer::bands + b];
        }
    }
    return result;
}

inline double labFunction(double t)
{
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

inline peer::Setup setup(const kq::ModelSnapshot &model, bool byCurve)
{
    peer::Setup result;
    const tx::illuminant *tables[3] = {&model.illuminant1, &model.illuminant2, &model.illuminant3};
    for (int k = 0; k < 3; ++k) {
        for (int b = 0; b < peer::bands; ++b) {
            // Rows go in threes by illuminant, so k = 1 fills rows 3, 4 and 5; whites and aim
            // follow the same order.
            result.weights[3 * k][b] = tables[k]->xs[b];
            result.weights[3 * k + 1][b] = tables[k]->ys[b];
            result.weights[3 * k + 2][b] = tables[k]->zs[b];
        }
        result.whites[3 * k] = tables[k]->Xn;
        result.whites[3 * k + 1] = tables[k]->Yn;
        result.whites[3 * k + 2] = tables[k]->Zn;
    }
    // The model must hold at least one standard; only the first is used.
    const tx::sample &standard = model.standard.at(0).sample();
    const double aim[9] = {standard.X1, standard.Y1, standard.Z1, standard.X2, standard.Y2,
                           standard.Z2, standard.X3, standard.Y3, standard.Z3};
    for (int i = 0; i < 9; ++i)
        result.aim[i] = aim[i];
    // Percent to fractions, the scale of the peer's predicted reflectance.
    for (int b = 0; b < peer::bands; ++b)
        result.aimReflectance[b] = standard.reflectance[b] * 0.01;
    const double ty = aim[1] / result.whites[1];
    const double fx = labFunction(aim[0] / result.whites[0]);
    const double fy = labFunction(ty);
    const double fz = labFunction(aim[2] / result.whites[2]);
    result.aimLab[0] = ty > 0.008856 ? 116.0 * fy - 16.0 : 903.29 * ty;
    result.aimLab[1] = 500.0 * (fx - fy);
    result.aimLab[2] = 200.0 * (fy - fz);
    result.internalReflection[0] = model.ka2;
    result.internalReflection[1] = model.kb2;
    result.internalReflection[2] = model.kc2;
    result.internalReflection[3] = model.kd2;
    result.quantity = model.quantityForFormulation;
    result.byCurve = byCurve;
    return result;
}

} // namespace peerSetup
