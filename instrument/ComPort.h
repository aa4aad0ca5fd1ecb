#pragma once

// A small synchronous serial port: every call blocks the caller's thread, a write until
// its bytes are out, a read until its bytes are in or its time-out has passed. Failures
// are reported by the result and as one short line on the standard error stream.
//
// Time-outs follow the total-time-out rule of the serial ports the drivers were written
// for: a read of n bytes waits at most constant + multiplier x n milliseconds, a write
// likewise with its own pair. open() sets all four values to the link's com_port_ms
// (orv::link_timeouts), 2500 ms.

#include <QByteArray>

class ComPort
{
public:
    ComPort();
    ~ComPort();
    ComPort(const ComPort &) = delete;
    ComPort &operator=(const ComPort &) = delete;

    // A name "COMn" is looked up in the serial port catalogue; any other name is a device path.
    void setPortName(const QByteArray &name);
    void setBaudRate(int baudRate);

    // Opens the port held exclusively, raw at 8N1 with the baud rate, then pauses 100 ms.
    bool open();
    bool setTimeouts(int readTotalConstant, int readTotalMultiplier, int writeTotalConstant,
                     int writeTotalMultiplier);
    // The longest a read of count bytes waits, in milliseconds.
    qint64 readTimeout(int count) const;
    // Bytes waiting in the input queue; -1 when not open or when the query fails.
    int bytesAvailable();
    // Bytes written; -1 when not open or when the device refuses.
    int write(const char *bytes, int count);
    // Reads one byte at a time and stops after a stored line feed or carriage return, after
    // maximum bytes, or when a byte does not come within the read time-out. The bytes
    // stored (terminator included, no zero byte added); -1 when not open.
    int readLine(char *buffer, int maximum);
    void close();

private:
    struct Private;
    Private *d;
};
