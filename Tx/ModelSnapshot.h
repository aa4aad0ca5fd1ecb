#pragma once

#include "Records.h"
#include "SampleEx.h"

#include <QMetaType>
#include <QVector>

namespace kq {

// Everything a matching or fitting run reads of the working model, copied when the run
// starts. A worker thread takes it by value and never touches the live model, which the
// GUI thread keeps changing meanwhile.
struct ModelSnapshot
{
    QVector<SampleEx> standard; // no entry or one
    tx::illuminant illuminant1;
    tx::illuminant illuminant2;
    tx::illuminant illuminant3;
    double k1 = 0.0;
    double ka2 = 0.0;
    double kb2 = 0.0;
    double kc2 = 0.0;
    double kd2 = 0.0;
    int cieSystem = 0;
    int cieDiff = 0;
    double matchColorDE = 0.0;
    int matchColorIteration = 0;
    double quantityForFormulation = 0.0;

    bool hasStandard() const { return !standard.isEmpty(); }
    // In the order the Saunderson conversions take them.
    QVector<double> coefficients() const { return {k1, ka2, kb2, kc2, kd2}; }
};

} // namespace kq

Q_DECLARE_METATYPE(kq::ModelSnapshot)
