/*
 * Writes a record reference into drag data twice, as a binary stream under its own MIME type and
 * as comma-separated text, and reads it back from either. Both readers return a
 * default-constructed reference on failure; its empty tag is not a known one, so isValid tells
 * success from failure.
 */
#include "RecordReference.h"

#include <QDataStream>
#include <QMimeData>
#include <QStringList>

RecordReference::RecordReference(const QString &name, const QString &fileName, const QString &sourceTag,
                                 int number)
    : m_name(name)
    , m_fileName(fileName)
    , m_sourceTag(sourceTag)
    , m_number(number)
{
}

bool RecordReference::isValid() const
{
    return isKnownSourceTag(m_sourceTag);
}

QString RecordReference::toText() const
{
    // The multi-argument arg() fills all places in one pass, so a "%1" inside a name stays as it
    // is.
    return QStringLiteral("%1,%2,%3,%4").arg(m_name, m_fileName, m_sourceTag, QString::number(m_number));
}

RecordReference RecordReference::fromText(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // "a,b,fromStdFile,7" splits into four fields; a comma in the name, as in
    // "a,x,b,fromStdFile,7", makes five and is refused.
    if (fields.size() != 4 || !isKnownSourceTag(fields.at(2)))
        return {};
    bool isNumber = false;
    const int number = fields.at(3).toInt(&isNumber, 10);
    if (!isNumber)
        return {};
    return RecordReference(fields.at(0), fields.at(1), fields.at(2), number);
}

QString RecordReference::mimeType()
{
    return QStringLiteral("application/x-tintrix-record-reference");
}

void RecordReference::writeMimeData(QMimeData *data) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The order and the qint32 must match what fromStructured reads.
    stream << m_name << m_fileName << m_sourceTag << qint32(m_number);
    data->setData(mimeType(), bytes);
    data->setText(toText());
}

RecordReference RecordReference::fromMimeData(const QMimeData *data)
{
    if (!data)
        return {};
    // Once this format is present it decides alone: damaged bytes give an invalid reference, not a
    // try at the text.
    if (data->hasFormat(mimeType()))
        return fromStructured(data->data(mimeType()));
    return fromText(data->text());
}

RecordReference RecordReference::fromStructured(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    RecordReference record;
    qint32 number = 0;
    stream >> record.m_name >> record.m_fileName >> record.m_sourceTag >> number;
    // Bytes left over after the four fields also make the data invalid.
    if (stream.status() != QDataStream::Ok || !stream.atEnd() || !record.isValid())
        return {};
    record.m_number = number;
    return record;
}

bool RecordReference::isKnownSourceTag(const QString &tag)
{
    return tag == QLatin1String("fromSpecFile") || tag == QLatin1String("fromStdFile")
           || tag == QLatin1String("fromFoFile");
}

bool RecordReference::operator==(const RecordReference &other) const
{
    return m_name == other.m_name && m_fileName == other.m_fileName && m_sourceTag == other.m_sourceTag
           && m_number == other.m_number;
}
