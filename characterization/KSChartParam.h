#pragma once

#include <QString>
#include <QtGlobal>

// What a K/S chart shows: the Y scale, the band (as its wavelength in nm) and K or S.
struct KSChartParam
{
    float min = 0.0f;
    float max = 10.0f;
    qint32 lambda = 400;
    bool isK = true;
};

// The Y scale typed into a dialog's two fields, trimmed, text that is not a number read as
// 0. False, with p untouched, when the range is narrower than narrowest (also when it is
// reversed).
inline bool readScale(const QString &minText, const QString &maxText, double narrowest, KSChartParam &p)
{
    const double min = minText.trimmed().toDouble();
    const double max = maxText.trimmed().toDouble();
    if (max - min < narrowest)
        return false;
    p.min = float(min);
    p.max = float(max);
    return true;
}
