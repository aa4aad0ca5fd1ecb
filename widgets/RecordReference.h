#pragma once

#include <QMetaType>
#include <QString>

class QMimeData;

// A stored record as a drag carries it: record name, record file, source tag
// ("fromSpecFile", "fromStdFile" or "fromFoFile") and record number. Its text form
// "name,file,tag,number" cannot carry a comma in the name or the file, so a drag also
// carries a structured form of its own, which drop targets read first.
class RecordReference
{
public:
    RecordReference() = default;
    RecordReference(const QString &name, const QString &fileName, const QString &sourceTag, int number);

    // A reference to a record: its source tag is one of the three known tags.
    bool isValid() const;

    QString name() const { return m_name; }
    QString fileName() const { return m_fileName; }
    QString sourceTag() const { return m_sourceTag; }
    int number() const { return m_number; }

    QString toText() const;
    // Four comma-separated fields, a known source tag and a decimal number, or an
    // invalid reference.
    static RecordReference fromText(const QString &text);

    static QString mimeType();
    // Sets both forms: the text for any drop target, the structured form for ours.
    void writeMimeData(QMimeData *data) const;
    // The structured form when the data has one, else the text form; an invalid
    // reference when the data names no record.
    static RecordReference fromMimeData(const QMimeData *data);

    static bool isKnownSourceTag(const QString &tag);

    bool operator==(const RecordReference &other) const;
    bool operator!=(const RecordReference &other) const { return !(*this == other); }

private:
    static RecordReference fromStructured(const QByteArray &bytes);

    QString m_name;
    QString m_fileName;
    QString m_sourceTag;
    int m_number = 0;
};

Q_DECLARE_METATYPE(RecordReference)
