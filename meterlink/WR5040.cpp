/*
 * Adapts KPL::Spectrophotometer to the driver interface by turning result code 0 into true and
 * other codes into false. The decoding of a measured record is left to linkrecords.
 */
#include "WR5040.h"

#include "KplSpectrophotometer.h"
#include "LinkRecords.h"

WR5040::WR5040(const orv::PortInfo &, QObject *parent)
    : SpectroAbstract(parent), spectrophotometer(std::make_shared<KPL::Spectrophotometer>())
{
}

WR5040::~WR5040() = default;

bool WR5040::open()
{
    close();
    // The null name starts the port search, which accepts only device type 0.
    return spectrophotometer->open(nullptr) == 0;
}

void WR5040::close()
{
    if (spectrophotometer->is_open())
        spectrophotometer->close();
}

bool WR5040::zeroCalibration()
{
    return spectrophotometer->calibrate(0) == 0;
}

bool WR5040::whiteCalibration()
{
    return spectrophotometer->calibrate(1) == 0;
}

bool WR5040::measure(QVector<double> &values)
{
    // The instrument's 256 bytes are written straight into this buffer, so it needs its full size
    // beforehand.
    QByteArray record(linkrecords::recordSize, '\0');
    if (spectrophotometer->measure_standard(reinterpret_cast<std::uint8_t *>(record.data())) != 0)
        return false;
    return linkrecords::wr5040Reflectances(record, values);
}

void WR5040::setMode(int)
{
}

bool WR5040::isValid()
{
    return spectrophotometer->is_open();
}
