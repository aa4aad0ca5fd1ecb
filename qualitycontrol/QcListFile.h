#pragma once

#include "SampleEx.h"

#include <QString>
#include <QVector>

class QIODevice;

// qc.dat beside the program keeps the quality-control list from one run to the next: the
// standard count (0 or 1) as qint32, the standard, the sample count as qint32 and the
// samples, each in the stream form of kq::SampleEx.

// What a read of the list file found. damage is empty for a whole file; otherwise it
// names the first fault, and the lists hold the complete records before it.
struct QcList
{
    QVector<kq::SampleEx> standards;
    QVector<kq::SampleEx> samples;
    QString damage;
};

QString qcFilePath();

// The stream form of a list; false when the device refused a byte.
bool writeQcList(QIODevice &device, const QVector<kq::SampleEx> &standards,
                 const QVector<kq::SampleEx> &samples);
QcList parseQcList(QIODevice &device);

// Writes the working model's list through a temporary file and a rename, so that a failed
// write leaves the previous file whole; a failure is logged and gives false.
bool saveQcFile();

// Reads qc.dat into the working model: the standard, then every complete sample in one
// batch. A missing file changes nothing; a damaged one is kept as qc.dat.bad and logged.
// False when a file is there but cannot be opened: then nothing may be saved over it.
// A file that was read is logged as "qc.dat: N entries read", standard and samples counted.
bool readQcFile();
