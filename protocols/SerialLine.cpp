/*
 * Puts the caller's port into one fixed line format; QSerialPort keeps settings made before open()
 * and applies them then.
 */
#include "SerialLine.h"

#include <QSerialPort>

namespace serialline {

void setRaw8N1(QSerialPort &port, qint32 baudRate)
{
    port.setBaudRate(baudRate, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setStopBits(QSerialPort::OneStop);
}

} // namespace serialline
