/*
 * Copies a measured spectrum into a sample record and passes it to the shared model, as a sample
 * or as the new standard.
 */
#include "MeasurementHandover.h"

#include "QualityControlEx.h"

void handMeasurementToModel(const QVector<double> &values, int start, const QString &name, int origin,
                            bool automaticMatch)
{
    tx::sample record;
    record.flag_spec = 1;
    record.visible = 1;
    for (int band = 0; band < tx::bandCount && start + band < values.size(); ++band)
        record.reflectance[band] = values[start + band];
    kq::QualityControlEx *model = kq::QualityControlEx::instance();
    const kq::SampleEx measured(name, record, origin);
    if (!automaticMatch) {
        model->addSample(measured);
        return;
    }
    // Must come before setStandarSample: afterwards the first standard would no longer be the old
    // one to keep.
    if (model->hasStandarSample())
        model->addSample(kq::SampleEx(model->standarSamples().first()));
    model->setStandarSample(measured);
    emit model->autoColorMatching();
}
