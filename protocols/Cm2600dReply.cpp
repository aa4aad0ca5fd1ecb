/*
 * Turns the raw bytes of a serial reply into text, codes or reflectances, and builds one padded
 * command. Most parsers first pass the bytes through replyText, whose rules decide where the text
 * ends, and then look at fixed characters or comma-separated fields. takeReplyLines and errorCode
 * work on the bytes themselves. Nothing is kept between calls: the receive buffer belongs to the
 * caller.
 */
#include "Cm2600dReply.h"

#include "ReflectanceRange.h"

#include <cstdio>

namespace cm2600d {

namespace {

// Bands are read from fields 4 to 4 + 32 - 1 = 35, so a fieldsNeeded below 36 would let parts.at()
// run past the list.
constexpr int firstReflectanceField = 4;
constexpr int parameterCommandSize = 12;
const QString successPrefix = QStringLiteral("OK00");

Qt::SplitBehavior splitting(const ReplyRules &rules)
{
    return rules.emptyFields == ReplyRules::EmptyFields::dropped ? Qt::SkipEmptyParts : Qt::KeepEmptyParts;
}

} // namespace

QString replyText(const QByteArray &reply, const ReplyRules &rules)
{
    if (rules.text == ReplyRules::Text::everyByte)
        return QString::fromLatin1(reply.constData(), reply.size()).trimmed();
    const int zero = reply.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? reply : reply.left(zero)).trimmed();
}

int calibrationCode(const QByteArray &reply, const ReplyRules &rules)
{
    const QString text = replyText(reply, rules);
    if (text.size() < 4)
        return -1;
    bool isNumber = false;
    const int code = text.mid(2, 2).toInt(&isNumber);
    return isNumber ? code : -1;
}

bool calibrationAccepted(const QByteArray &reply)
{
    return calibrationCode(reply, meterlinkRules) == 0;
}

bool parseMeasurement(const QByteArray &reply, QVector<double> &values, const ReplyRules &rules, QString *refusal)
{
    const QString text = replyText(reply, rules);
    if (!text.startsWith(successPrefix))
        return false;
    // The + 1 skips the separator, whichever character it is. With empty parts dropped, an empty
    // field moves each later one down by one place.
    const QStringList parts = text.mid(successPrefix.size() + 1).split(QLatin1Char(','), splitting(rules));
    if (parts.size() < rules.fieldsNeeded)
        return false;
    // Collected aside, so that a fault in a late field does not leave values half filled.
    QVector<double> reflectances;
    reflectances.reserve(reflectanceCount);
    for (int i = firstReflectanceField; i < firstReflectanceField + reflectanceCount; ++i) {
        bool isNumber = false;
        const double value = parts.at(i).toDouble(&isNumber);
        if (!isNumber)
            return false;
        if (!reflectancerange::contains(value)) {
            // Field 6 gives 400 + 10 * (6 - 4) = 420 nm.
            if (refusal)
                *refusal = reflectancerange::refusal(value, 400 + 10 * (i - firstReflectanceField));
            return false;
        }
        reflectances.append(value);
    }
    values = reflectances;
    return true;
}

int takeReplyLines(QByteArray &bytes)
{
    const QByteArray end("\r\n");
    const int last = bytes.lastIndexOf(end);
    if (last < 0)
        return 0;
    // "OK00\r\nER" counts 1 and leaves "ER". A lone CR at the end also stays, so an end split
    // between two reads is still found.
    const int lines = bytes.left(last + end.size()).count(end);
    bytes.remove(0, last + end.size());
    return lines;
}

QStringList fields(const QByteArray &reply)
{
    return replyText(reply, olderWindowRules).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

int statusCode(const QByteArray &reply)
{
    const QStringList parts = replyText(reply, olderWindowRules).split(QLatin1Char(','));
    if (parts.size() < 3)
        return -1;
    for (int field : {1, 2}) {
        bool isNumber = false;
        // toInt() also gives 0 for text that is no number, so the flag has to be tested as well.
        if (parts[field].toInt(&isNumber) != 0 || !isNumber)
            return -1;
    }
    return 0;
}

int errorCode(const QByteArray &reply)
{
    if (reply.size() < 4 || !reply.startsWith("ER"))
        return 0;
    return reply.mid(2, 2).toInt();
}

int identificationCheck(const QByteArray &reply)
{
    return errorCode(reply) > 0 ? -1 : 0;
}

QByteArray parameterCommand(int first, int second)
{
    char text[64];
    // snprintf gives the length the whole text needs: "CPS,1,2" with CR LF is 9 characters,
    // followed by 3 zero bytes.
    const int length = std::snprintf(text, sizeof text, "CPS,%d,%d\r\n", first, second);
    if (length < 0 || length > parameterCommandSize)
        return QByteArray();
    QByteArray command(text, length);
    command.append(parameterCommandSize - length, '\0');
    return command;
}

} // namespace cm2600d
