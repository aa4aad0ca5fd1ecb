#pragma once

#include <QObject>
#include <QVector>

// One instrument model behind the seven operations Meterlink forwards. Every call blocks
// until its exchange ends or times out, and runs only in the thread that created the
// driver.
class SpectroAbstract : public QObject
{
    Q_OBJECT
public:
    explicit SpectroAbstract(QObject *parent = nullptr) : QObject(parent) {}

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool zeroCalibration() = 0;
    virtual bool whiteCalibration() = 0;
    // On true, values holds the reflectances in percent, ascending wavelength.
    virtual bool measure(QVector<double> &values) = 0;
    virtual void setMode(int mode) = 0;
    virtual bool isValid() = 0;
};
