#pragma once

#include <QtGlobal>

// What a K/S chart shows: the Y scale, the band (as its wavelength in nm) and K or S.
struct KSChartParam
{
    float min = 0.0f;
    float max = 10.0f;
    qint32 lambda = 400;
    bool isK = true;
};
