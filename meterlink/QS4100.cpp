/*
 * Drives the instrument through a single QsApi handle, which open() obtains and close() gives
 * back. A null handle means not open, and the operations test it before calling QsApi. measure()
 * leaves the decoding of the record to linkrecords.
 */
#include "QS4100.h"

#include "LinkRecords.h"
#include "portcatalogue.h"

#include <QByteArray>

namespace {

constexpr int modeParameter = 1;

// Measurements the instrument sends on its own (its button) are not the program's: QsApi
// hands them here on its receiving thread and they are dropped.
void CALLBACK dropPushedMeasurement(int, const QsMeasurementResult *, void *)
{
}

} // namespace

QS4100::QS4100(const orv::PortInfo &port, QObject *parent)
    : SpectroAbstract(parent), portName(QString::fromStdString(port.name))
{
}

bool QS4100::open()
{
    // A second open() keeps the existing handle instead of overwriting and losing it.
    if (handle)
        return true;
    handle = qsOpen(portName.toUtf8().constData());
    if (!handle)
        return false;
    qsSetMeasurementResultReceivedCallback(handle, dropPushedMeasurement, this);
    return true;
}

void QS4100::close()
{
    if (!handle)
        return;
    qsClose(handle);
    // Lets a repeated close() do nothing and makes isValid() false.
    handle = nullptr;
}

bool QS4100::zeroCalibration()
{
    return handle && qsCalibrateBlack(handle) == QS_SUCCESS;
}

bool QS4100::whiteCalibration()
{
    return handle && qsCalibrateWhite(handle) == QS_SUCCESS;
}

bool QS4100::measure(QVector<double> &values)
{
    QsMeasurementResult record;
    if (!handle || qsMeasureStandard(handle, &record) != QS_SUCCESS)
        return false;
    // The decoder accepts the record only if its size is exactly recordSize.
    return linkrecords::qs4100Reflectances(QByteArray(reinterpret_cast<const char *>(&record), sizeof record), values);
}

void QS4100::setMode(int mode)
{
    // Modes 0 and 2 are both sent as 0. A mode set while closed is dropped, not kept for the next
    // open().
    if (handle)
        qsSetMeasurementParameter(handle, modeParameter, mode == 1 ? 1 : 0);
}

bool QS4100::isValid()
{
    return handle != nullptr;
}
