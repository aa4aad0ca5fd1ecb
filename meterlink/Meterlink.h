#pragma once

#include <QString>
#include <QVector>

#if defined(METERLINK_LIBRARY)
#define METERLINK_EXPORT __attribute__((visibility("default")))
#else
#define METERLINK_EXPORT
#endif

// The instrument library's one class: it finds a spectrophotometer among the serial ports
// by the description or manufacturer the port reports, creates the driver of that model
// and forwards calibration and measurement to it. Every call blocks its thread until the
// instrument's exchange ends or times out; the object starts no thread and takes no lock,
// and everything after connection() runs in the thread that called connection().
class METERLINK_EXPORT Meterlink
{
public:
    // Only the QS4100 tells a mode apart, and only ModeOne; the other drivers ignore it.
    enum Mode { ModeZero = 0, ModeOne = 1, ModeTwo = 2 };

    Meterlink();
    ~Meterlink();
    Meterlink(const Meterlink &) = delete;
    Meterlink &operator=(const Meterlink &) = delete;

    // Closes an open driver, searches the ports and opens the driver of the model found.
    bool connection();
    void disconnect();
    bool zeroCalibration();
    bool whiteCalibration();
    // On true, values holds reflectances in percent: 32 (400 to 710 nm) or 43 (360 to
    // 780 nm) by model; on false it is left as it was.
    bool measure(QVector<double> &values);
    void setMode(Meterlink::Mode mode);
    bool isValid();
    // "WR2040", "WR5040", "CM2600D", "QS4100" for the first known port, or "NULL".
    QString findSpecroDevice();

private:
    struct Private;
    Private *d;
};

// Callers allocate the object at the size of one pointer.
static_assert(sizeof(Meterlink) == sizeof(void *), "Meterlink holds only its private pointer");
