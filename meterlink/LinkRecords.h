#pragma once

// The 256-byte measurement records of the link instruments, read as pure functions over
// the record's bytes. Reflectance values are unsigned 16-bit little-endian, percent × 100.
//
// QS4100: byte 0 bits 1-2 the measurement mode m; block A (bytes 25-86) and block B
// (bytes 87-148) each hold 31 values at 400, 410, ..., 700 nm. Mode 0 or 2 reads block A,
// mode 1 block B; mode 3 names neither.
// WR5040: 43 values at 360, 370, ..., 780 nm in bytes 32-117.

#include <QByteArray>
#include <QVector>

namespace linkrecords {

inline constexpr int recordSize = 256;
inline constexpr int bandCount = 43;   // 360 to 780 nm

// The QS4100's 31 bands spread onto 360-780 nm: the first value stands for 360-390 nm
// and the last for 710-780 nm. False, with values untouched, for mode 3 or a record of
// another size.
bool qs4100Reflectances(const QByteArray &record, QVector<double> &values);

// False, with values untouched, for a record of another size.
bool wr5040Reflectances(const QByteArray &record, QVector<double> &values);

} // namespace linkrecords
