#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

class QDebug;

namespace kq {

// A colour typed in by hand or loaded from a stored spectrum.
class KeyboardEx
{
public:
    enum Type {
        Coordinates = 0, // three coordinates of the colour system in Cie/system
        Reflectances = 1, // 32 reflectances in percent, 400..710 nm
    };

    KeyboardEx() = default;
    // Keeps at most 32 values for reflectances and 3 for coordinates; the rest are
    // dropped with a warning.
    KeyboardEx(const QString &name, const QVector<double> &values, int type);

    static int maximumValueCount(int type);

    QString name() const { return m_name; }
    QVector<double> values() const { return m_values; }
    int type() const { return m_type; }

private:
    qint32 m_type = Coordinates;
    QString m_name;
    QVector<double> m_values;
};

QDebug operator<<(QDebug debug, const KeyboardEx &entry);

} // namespace kq

Q_DECLARE_METATYPE(kq::KeyboardEx)
