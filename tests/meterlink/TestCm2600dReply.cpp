/*
 * Feeds reply bytes straight to the two parsing functions, with no port or driver between. Each
 * data table pairs a reply with the verdict expected, and the test function below it runs one row.
 * Measurement replies start from the simulator's good one, which the helpers shorten, lengthen or
 * damage in one place, so a refusal has a single cause.
 */
#include "Cm2600dReply.h"
#include "SimulatedCm2600d.h"

#include <QtTest>

// The CM-2600d's replies as bytes: good ones, and the ways a line damages them.
class TestCm2600dReply : public QObject
{
    Q_OBJECT
private slots:
    void calibration_data();
    void calibration();
    void measurement_data();
    void measurement();
};

namespace {

// Passing the size keeps zero bytes inside the text, where a plain C string would end.
QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

QByteArray goodMeasurement(int fieldCount = 40)
{
    return bytes(SimulatedCm2600d::measurementReply(SimulatedCm2600d::defaultReflectances(), fieldCount));
}

// The index counts from the field after "OK00,", whose five characters mid(5) cuts off. The result
// has no line break, which the parser must accept as well.
QByteArray withField(int index, const QByteArray &value)
{
    QList<QByteArray> fields = goodMeasurement().trimmed().mid(5).split(',');
    fields[index] = value;
    return "OK00," + fields.join(',');
}

} // namespace

void TestCm2600dReply::calibration_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK00") << QByteArray("OK00") << true;
    QTest::newRow("line break trimmed") << QByteArray("OK00\r\n") << true;
    QTest::newRow("white space around") << QByteArray("  OK00 \t") << true;
    QTest::newRow("only the code is read") << QByteArray("XY00") << true;
    QTest::newRow("refused code") << QByteArray("OK01\r\n") << false;
    QTest::newRow("error reply") << QByteArray("ER10\r\n") << false;
    QTest::newRow("three characters") << QByteArray("OK0") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("code not a number") << QByteArray("OKxx") << false;
    QTest::newRow("half a number") << QByteArray("OK0x") << false;
    // The literal is in two parts because "\00" would be read as a single octal escape. The
    // explicit size of 5 keeps the zero byte and what follows it.
    QTest::newRow("zero byte cuts the code") << QByteArray("OK0\0" "0", 5) << false;
    QTest::newRow("zero byte first") << QByteArray("\0OK00", 5) << false;
    QTest::newRow("garbage in front") << QByteArray("\xFF\xFEOK00") << false;
}

void TestCm2600dReply::calibration()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QCOMPARE(cm2600d::calibrationAccepted(reply), accepted);
}

void TestCm2600dReply::measurement_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("40 fields") << goodMeasurement() << true;
    // Fields beyond the fortieth don't make a reply invalid.
    QTest::newRow("45 fields") << goodMeasurement(45) << true;
    QTest::newRow("tail after a zero byte ignored") << goodMeasurement() + QByteArray("\0junk", 5) << true;
    // Cutting at the last comma takes away the fortieth field and the line break with it.
    QTest::newRow("39 fields") << goodMeasurement().left(goodMeasurement().lastIndexOf(',')) << false;
    QTest::newRow("lower-case prefix") << "ok00" + goodMeasurement().mid(4) << false;
    QTest::newRow("refusal") << QByteArray("ER02\r\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // The zero byte ends the reply at byte 30, far too early for 40 fields.
    QTest::newRow("zero byte inside") << goodMeasurement().replace(30, 1, QByteArray(1, '\0')) << false;
    QTest::newRow("garbage in front") << "\xFF" + goodMeasurement() << false;
    // Fields 4 to 35 carry the 32 reflectances, so this row and the next damage the first and the
    // last one used.
    QTest::newRow("field 4 not a number") << withField(4, "x") << false;
    QTest::newRow("field 35 empty") << withField(35, "") << false;
    // Number parsers commonly accept nan and inf, so a value must also be finite.
    QTest::newRow("field 20 nan") << withField(20, "nan") << false;
    QTest::newRow("field 20 infinite") << withField(20, "inf") << false;
    QTest::newRow("field 20 overflows") << withField(20, "1e999") << false;
    // Fields 3 and 36 are the direct neighbours of the used range; damage there must not cost the
    // measurement.
    QTest::newRow("unused field 3 damaged") << withField(3, "x") << true;
    QTest::newRow("unused field 36 damaged") << withField(36, "x") << true;
}

void TestCm2600dReply::measurement()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    // Two values that no good reply gives, so a partly written or cleared vector shows after a
    // refusal.
    const QVector<double> before{-1.0, -2.0};
    QVector<double> values = before;
    QCOMPARE(cm2600d::parseMeasurement(reply, values), accepted);
    if (!accepted) {
        QCOMPARE(values, before);
        return;
    }
    const std::vector<double> sent = SimulatedCm2600d::defaultReflectances();
    QCOMPARE(values, QVector<double>(sent.begin(), sent.end()));
}

QTEST_GUILESS_MAIN(TestCm2600dReply)
#include "TestCm2600dReply.moc"
