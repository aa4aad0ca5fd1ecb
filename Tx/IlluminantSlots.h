#pragma once

#include "Records.h"

// The fields of a sample that belong to one illuminant, so that the colour functions
// handle the three illuminants with one loop.
struct IlluminantSlots
{
    double &X;
    double &Y;
    double &Z;
    double *res;
    qint32 &rgb;
};

inline IlluminantSlots illuminantSlots(tx::sample *record, int k)
{
    switch (k) {
    case 0:
        return {record->X1, record->Y1, record->Z1, record->res1, record->rgb1};
    case 1:
        return {record->X2, record->Y2, record->Z2, record->res2, record->rgb2};
    default:
        return {record->X3, record->Y3, record->Z3, record->res3, record->rgb3};
    }
}

struct ConstIlluminantSlots
{
    double X;
    double Y;
    double Z;
    const double *res;
};

inline ConstIlluminantSlots illuminantSlots(const tx::sample *record, int k)
{
    switch (k) {
    case 0:
        return {record->X1, record->Y1, record->Z1, record->res1};
    case 1:
        return {record->X2, record->Y2, record->Z2, record->res2};
    default:
        return {record->X3, record->Y3, record->Z3, record->res3};
    }
}

inline bool isTableInUse(const tx::illuminant *table)
{
    return table && table->flag_use != 0;
}

// Calls visit(k, table) for each active table, k = 0, 1, 2 for illuminants 1, 2, 3.
template <typename Visit>
inline void forEachActiveTable(const tx::illuminant *w1, const tx::illuminant *w2,
                               const tx::illuminant *w3, Visit visit)
{
    const tx::illuminant *tables[3] = {w1, w2, w3};
    for (int k = 0; k < 3; ++k) {
        if (isTableInUse(tables[k]))
            visit(k, *tables[k]);
    }
}

// res1, res2 or res3 of a record: coordinates, differences and indices under the
// quality-control window's illuminant choice 0, 1 or 2; any other choice reads res1.
inline const double *resultsUnder(const tx::sample &record, int illuminant)
{
    return illuminantSlots(&record, illuminant == 1 || illuminant == 2 ? illuminant : 0).res;
}
