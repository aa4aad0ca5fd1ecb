/*
 * Checks how a RecordReference is read from plain text and from mime data, with tables of rows
 * that Qt Test feeds to one check for each form. A text is parsed and, where it is valid, written
 * out again, and must come back unchanged. For the mime form a helper writes a byte array, which
 * rows then shorten, extend or replace, and the record read from it is compared with the expected
 * one. A default-built record stands for a refusal.
 */
#include "RecordReference.h"

#include <QDataStream>
#include <QMimeData>
#include <QTest>

class TestRecordReference : public QObject
{
    Q_OBJECT

private slots:
    void textForm_data();
    void textForm();
    void structuredFormIsPreferred_data();
    void structuredFormIsPreferred();
};

void TestRecordReference::textForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("number");
    QTest::newRow("standard") << "Red 01,PAINTS,fromStdFile,12" << true << "Red 01" << "PAINTS" << "fromStdFile" << 12;
    QTest::newRow("spectrum") << "S1,lab.db,fromSpecFile,0" << true << "S1" << "lab.db" << "fromSpecFile" << 0;
    QTest::newRow("recipe, empty name") << ",F,fromFoFile,7" << true << "" << "F" << "fromFoFile" << 7;
    QTest::newRow("three fields") << "Red 01,PAINTS,12" << false << "" << "" << "" << 0;
    // The name's comma makes five fields. The row expects a refusal, not a guess at where the name
    // ends.
    QTest::newRow("comma in the name") << "a,b,PAINTS,fromStdFile,12" << false << "" << "" << "" << 0;
    QTest::newRow("unknown tag") << "Red 01,PAINTS,fromColorant,12" << false << "" << "" << "" << 0;
    QTest::newRow("tag in another case") << "Red 01,PAINTS,fromstdfile,12" << false << "" << "" << "" << 0;
    QTest::newRow("number not an integer") << "Red 01,PAINTS,fromStdFile,12a" << false << "" << "" << "" << 0;
    // 4294967296 is 2^32: cut to 32 bits it would pass as record 0.
    QTest::newRow("number beyond int") << "Red 01,PAINTS,fromStdFile,4294967296" << false << "" << "" << ""
                                       << 0;
    QTest::newRow("no number") << "Red 01,PAINTS,fromStdFile," << false << "" << "" << "" << 0;
    QTest::newRow("empty") << "" << false << "" << "" << "" << 0;
}

void TestRecordReference::textForm()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const RecordReference record = RecordReference::fromText(text);
    QCOMPARE(record.isValid(), valid);
    // Rows for refused texts carry placeholders in the other columns, so nothing more is compared.
    if (!valid)
        return;
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, tag);
    QFETCH(int, number);
    QCOMPARE(record, RecordReference(name, file, tag, number));
    QCOMPARE(record.toText(), text);
}

namespace {

// QDataStream writes each string as a 32-bit byte count and its UTF-16 units; qint32 fixes the
// number at four bytes.
QByteArray structured(const QString &name, const QString &file, const QString &tag, qint32 number)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << name << file << tag << number;
    return bytes;
}

} // namespace

void TestRecordReference::structuredFormIsPreferred_data()
{
    const QString type = RecordReference::mimeType();
    const QByteArray whole = structured("a,b", "x,y", "fromStdFile", 12);
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<RecordReference>("expected");
    QTest::newRow("structured beats text") << whole << "Red 01,PAINTS,fromStdFile,3"
                                           << RecordReference("a,b", "x,y", "fromStdFile", 12);
    QTest::newRow("text alone") << QByteArray() << "Red 01,PAINTS,fromStdFile,3"
                                << RecordReference("Red 01", "PAINTS", "fromStdFile", 3);
    // The last two of the number's four bytes are missing, and the valid text beside them must not
    // be used.
    QTest::newRow("cut short") << whole.left(whole.size() - 2) << "Red 01,PAINTS,fromStdFile,3"
                               << RecordReference();
    QTest::newRow("trailing bytes") << whole + QByteArray(1, '\0') << "" << RecordReference();
    QTest::newRow("unknown tag") << structured("a", "f", "fromNowhere", 1) << "" << RecordReference();
    // The count says 3 bytes, which cannot be whole UTF-16 units of two bytes each.
    QTest::newRow("odd string length") << QByteArray::fromHex("00000003616263") << "" << RecordReference();
}

// A damaged structured form refuses the drop rather than falling back to the text, which
// could name another record.
void TestRecordReference::structuredFormIsPreferred()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(RecordReference, expected);
    QMimeData mime;
    // An empty array leaves the format out altogether, so that "text alone" tests a missing
    // structured form, not an empty one.
    if (!data.isEmpty())
        mime.setData(RecordReference::mimeType(), data);
    mime.setText(text);
    QCOMPARE(RecordReference::fromMimeData(&mime), expected);
}

QTEST_GUILESS_MAIN(TestRecordReference)
#include "TestRecordReference.moc"
