/*
 * Loads reference letdowns from a text file whose path is set at build time, so that tests can
 * hold computed K and S against known values. Each line is split at spaces, and its first word
 * decides which part of the Reference the rest fills. Loading succeeds only with full k and s
 * spectra and exactly eight tints.
 */
#pragma once

#include "Records.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QVector>

// The letdowns of tests/characterization/ks_reference.py: a colorant of known k and s per
// unit concentration let down in a white, in reflectances at full precision.
namespace ksreference {

struct Reference
{
    struct Tint
    {
        QString name;
        double cc = 0;
        QVector<double> percent;
    };

    QVector<double> k;
    QVector<double> s;
    double kw = 0;
    double sw = 0;
    QVector<int> control;
    QVector<Tint> tints; // both sets, the set with the masstone first

    bool isControl(int band) const { return control.contains(band); }
};

inline QVector<double> numbers(const QStringList &fields)
{
    QVector<double> values;
    for (const QString &field : fields)
        values << field.toDouble();
    return values;
}

// Tints are appended, so the reference passed in must be new: a second load into it would reach
// sixteen and fail.
inline bool loadReference(Reference &reference)
{
    QFile file(QStringLiteral(TINTRIX_KS_REFERENCE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        const QString key = fields.first();
        // In a letdown line the word after the key is skipped; the name, cc and the percents
        // follow.
        if (key == QLatin1String("k"))
            reference.k = numbers(fields.mid(1));
        else if (key == QLatin1String("s"))
            reference.s = numbers(fields.mid(1));
        else if (key == QLatin1String("white"))
            reference.kw = fields.value(1).toDouble(), reference.sw = fields.value(2).toDouble();
        else if (key == QLatin1String("control"))
            reference.control = {fields.value(1).toInt(), fields.value(2).toInt()};
        else if (key == QLatin1String("letdown"))
            reference.tints << Reference::Tint{fields.value(2), fields.value(3).toDouble(), numbers(fields.mid(4))};
    }
    return reference.k.size() == tx::bandCount && reference.s.size() == tx::bandCount
           && reference.tints.size() == 8;
}

} // namespace ksreference
