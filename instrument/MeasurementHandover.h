#pragma once

#include <QString>
#include <QVector>

// A measured spectrum goes into the working model the same way from every instrument window:
// as a new sample, or, with automatic matching on, as the new standard (the old standard kept
// as the last sample), after which matching starts. The 32 bands are read from `start`; bands
// the instrument did not send stay zero.
void handMeasurementToModel(const QVector<double> &values, int start, const QString &name, int origin,
                            bool automaticMatch);
