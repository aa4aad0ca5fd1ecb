/*
 * Judges reply bytes without touching the port: both checks first cut the reply to its text, then
 * test the code, and a measurement goes on to its fields.
 */
#include "Cm2600dReply.h"

#include <QStringList>
#include <cmath>

namespace cm2600d {

namespace {

constexpr int firstReflectanceField = 4;
constexpr int fieldsNeeded = 40;
const QString successPrefix = QStringLiteral("OK00");

} // namespace

QString replyText(const QByteArray &reply)
{
    const int zero = reply.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? reply : reply.left(zero)).trimmed();
}

bool calibrationAccepted(const QByteArray &reply)
{
    const QString text = replyText(reply);
    if (text.size() < 4)
        return false;
    bool isNumber = false;
    // For "OK00" this reads "00", which gives 0; letters in that place clear isNumber, so a code
    // that cannot be read is not mistaken for 0.
    const int code = text.mid(2, 2).toInt(&isNumber);
    return isNumber && code == 0;
}

bool parseMeasurement(const QByteArray &reply, QVector<double> &values)
{
    const QString text = replyText(reply);
    if (!text.startsWith(successPrefix))
        return false;
    // The extra 1 skips the separator. A bare "OK00" leaves an empty text, which splits into one
    // field and is refused below.
    const QStringList fields = text.mid(successPrefix.size() + 1).split(QLatin1Char(','));
    if (fields.size() < fieldsNeeded)
        return false;
    QVector<double> reflectances;
    reflectances.reserve(reflectanceCount);
    for (int i = firstReflectanceField; i < firstReflectanceField + reflectanceCount; ++i) {
        bool isNumber = false;
        const double value = fields.at(i).toDouble(&isNumber);
        if (!isNumber || !std::isfinite(value))
            return false;
        reflectances.append(value);
    }
    values = reflectances;
    return true;
}

} // namespace cm2600d
