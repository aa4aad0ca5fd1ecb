#pragma once

#include "Records.h"

#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVector>

#include <array>

class QColor;
class QDataStream;
class QDebug;

namespace kq {

// Where an entry of the quality-control list came from; stored as a plain int.
enum SampleOrigin {
    OriginNone = -1,
    OriginSpectrumRecord = 0,
    OriginStandardRecord = 1,
    OriginRecipeRecord = 2,
    OriginMeasurement = 3,
    OriginCorrectedRecipe = 4,
    OriginPredictedLetdown = 5,
    OriginUnused = 6,
    OriginCombinationRecipe = 7,
    OriginAutomaticMatch = 8,
};

// Colorant numbers of a recipe and their quantities, in the same order.
using Composition = QPair<QVector<int>, QVector<float>>;

// One entry of the quality-control list: the standard or a sample.
class SampleEx
{
public:
    SampleEx();
    explicit SampleEx(const tx::sample &record);
    SampleEx(const QString &name, const tx::sample &record, int origin);

    tx::sample &sample() { return m_sample; }
    const tx::sample &sample() const { return m_sample; }

    // The name, or the display colour under that illuminant as #rrggbb when it is empty.
    QString name(int illuminant) const;
    void setName(const QString &name) { m_name = name; }

    // Opaque display colour under illuminant 0, 1 or 2, opaque black for any other index.
    // The core links no GUI library, so the colour is only built in code that includes
    // <QColor>.
    template <typename Color = QColor>
    Color color(int illuminant) const
    {
        const std::array<quint8, 4> bytes = colorBytes(displayColor(illuminant));
        return Color(bytes[0], bytes[1], bytes[2]);
    }

    int origin() const { return m_origin; }
    void setOrigin(const int &origin) { m_origin = origin; }

    QString colorantFile() const { return m_colorantFile; }
    void setColorantFile(const QString &file) { m_colorantFile = file; }

    Composition composition() const { return m_composition; }
    void setComposition(const Composition &composition) { m_composition = composition; }

    // Tells this entry from every other one made in this process; copies keep it. It is not
    // part of the stored record, so an entry read back from a file gets a new one.
    quint64 identity() const { return m_identity; }

    // Empties the name and zeroes the colour record; the other members stay.
    void reset();

    // The packed 0x00BBGGRR display colour under illuminant 0..2, 0 for any other index.
    qint32 displayColor(int illuminant) const;
    // The four bytes of a packed display colour, low byte (red) first.
    static std::array<quint8, 4> colorBytes(qint32 packed);
    // "#rrggbb" of a packed display colour.
    static QString colorName(qint32 packed);

private:
    static quint64 nextIdentity();

    friend QDataStream &operator<<(QDataStream &out, const SampleEx &entry);
    friend QDataStream &operator>>(QDataStream &in, SampleEx &entry);

    QString m_name;
    tx::sample m_sample;

public:
    // A predicted letdown curve, removed when the next letdown record is pushed. The
    // characterization windows set it directly.
    bool temporary = false;

private:
    qint32 m_origin = OriginNone;
    QString m_colorantFile;
    Composition m_composition;
    quint64 m_identity = nextIdentity();
};

// The qc.dat record. The reader checks every count against the bytes left; a damaged
// record sets ReadCorruptData and leaves the entry default.
QDataStream &operator<<(QDataStream &out, const SampleEx &entry);
QDataStream &operator>>(QDataStream &in, SampleEx &entry);

QDebug operator<<(QDebug debug, const SampleEx &entry);

} // namespace kq

Q_DECLARE_METATYPE(kq::SampleEx)
