#pragma once

// The line settings every instrument on a QSerialPort uses: 8 data bits, no parity, one
// stop bit, no flow control, at the instrument's baud rate in both directions.

#include <QtGlobal>

class QSerialPort;

namespace serialline {

// Sets, in this order, the baud rate, 8 data bits, no parity, no flow control and one stop
// bit; request-to-send and data-terminal-ready are left as they are.
void setRaw8N1(QSerialPort &port, qint32 baudRate);

} // namespace serialline
