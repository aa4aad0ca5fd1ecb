/*
 * Tests the WR2040's request builders and reply checks purely on bytes, with no port and no
 * driver. Good replies come from the simulator's measurementReply(), and the data rows damage them
 * by cutting, replacing a byte or announcing another length. Completeness and acceptance are
 * separate questions: the first tells whether waiting for more bytes is worthwhile, the second
 * whether the reply gives a spectrum.
 */
#include "SimulatedWr2040.h"
#include "Wr2040Reply.h"

#include <QtTest>
#include <limits>

// The WR2040's frames as bytes: the four requests, and replies good and damaged.
class TestWr2040Reply : public QObject
{
    Q_OBJECT
private slots:
    void requests();
    void calibration_data();
    void calibration();
    void measurement_data();
    void measurement();
    void completeness_data();
    void completeness();
};

namespace {

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

// Each value tells its own position, counted from 1, so a shifted or skipped one is noticed.
std::vector<float> ramp(int count)
{
    std::vector<float> values;
    for (int i = 1; i <= count; ++i)
        values.push_back(float(i));
    return values;
}

// A length of -1 means the one that fits the values. The parameter has 64 bits so that both -1 and
// the largest length, 0xFFFFFFFF, can be passed.
QByteArray reply(int count, std::int64_t length = -1, std::uint8_t status = 0)
{
    return bytes(SimulatedWr2040::measurementReply(ramp(count), length, status));
}

// index must be below count, as operator[] does not check it.
QByteArray withValue(int count, int index, float value)
{
    std::vector<float> values = ramp(count);
    values[std::size_t(index)] = value;
    return bytes(SimulatedWr2040::measurementReply(values));
}

const QByteArray calibrationReply = QByteArray::fromHex("55aaa500000000020002");

} // namespace

void TestWr2040Reply::requests()
{
    QCOMPARE(wr2040::statusQuery(), QByteArray::fromHex("55aaa1000000020002"));
    // false asks for zero and true for white. The last two bytes are a sum and follow the
    // argument: 3 + 0 = 3 and 3 + 1 = 4.
    QCOMPARE(wr2040::calibrationRequest(false), QByteArray::fromHex("55aaa500000003000003"));
    QCOMPARE(wr2040::calibrationRequest(true), QByteArray::fromHex("55aaa500000003010004"));
    QCOMPARE(wr2040::measurementRequest(), QByteArray::fromHex("55aaa6000000020002"));
}

void TestWr2040Reply::calibration_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("10 bytes") << calibrationReply << true;
    QTest::newRow("any six bytes after the head") << QByteArray::fromHex("55aaa500ffffffffffff") << true;
    // Adding the character appends one zero byte, so only the length is wrong.
    QTest::newRow("11 bytes") << calibrationReply + '\0' << false;
    QTest::newRow("9 bytes") << calibrationReply.left(9) << false;
    QTest::newRow("status 1") << QByteArray::fromHex("55aaa501000000020002") << false;
    QTest::newRow("other frame type") << QByteArray::fromHex("55aaa600000000020002") << false;
    QTest::newRow("markers swapped") << QByteArray::fromHex("aa55a500000000020002") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestWr2040Reply::calibration()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QCOMPARE(wr2040::calibrationAccepted(reply), accepted);
}

void TestWr2040Reply::measurement_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Counted apart from the verdict, because a reply may be read in full and still be refused; 0
    // means it was turned down before its values were read.
    QTest::addColumn<int>("valuesRead");
    QTest::addColumn<bool>("accepted");
    // Only 30 and 61 values are accepted. The rows with 29, 31, 60 and 62 stand right beside these
    // counts and are read but refused.
    QTest::newRow("30 values") << reply(30) << 30 << true;
    QTest::newRow("61 values") << reply(61) << 61 << true;
    QTest::newRow("30 values without checksum") << reply(30).chopped(2) << 30 << true;
    QTest::newRow("N = 130 reads 31") << reply(31, 132) << 31 << false;
    QTest::newRow("60 values") << reply(60) << 60 << false;
    QTest::newRow("29 values") << reply(29) << 29 << false;
    QTest::newRow("62 values") << reply(62) << 62 << false;
    QTest::newRow("length 0") << reply(30, 0) << 0 << false;
    QTest::newRow("length 1") << reply(30, 1) << 0 << false;
    // With the largest length the number of values considered stops at 62: a reply with only 30
    // falls short and none is read, while one with 62 is read in full, then refused for its count.
    QTest::newRow("length at its largest") << reply(30, 0xFFFFFFFF) << 0 << false;
    QTest::newRow("length at its largest, 62 values sent") << reply(62, 0xFFFFFFFF) << 62 << false;
    QTest::newRow("shorter than its length") << reply(30).left(100) << 0 << false;
    // The values start at byte 10, so 30 of them end after 130 bytes. At 129 the last float lacks
    // a byte, and none of the values is read.
    QTest::newRow("last value cut") << reply(30).left(10 + 4 * 30 - 1) << 0 << false;
    QTest::newRow("status 1") << reply(30, -1, 1) << 0 << false;
    QTest::newRow("calibration type") << reply(30).replace(2, 1, "\xA5") << 0 << false;
    QTest::newRow("10 bytes") << reply(30).left(10) << 0 << false;
    QTest::newRow("head only") << reply(30).left(4) << 0 << false;
    QTest::newRow("empty") << QByteArray() << 0 << false;
    QTest::newRow("a value not a number")
        << withValue(30, 7, std::numeric_limits<float>::quiet_NaN()) << 30 << false;
    // The last of 61 values lies beyond the bands that are returned, yet it still spoils the whole
    // reply.
    QTest::newRow("a value infinite") << withValue(61, 60, std::numeric_limits<float>::infinity()) << 61 << false;
}

void TestWr2040Reply::measurement()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, valuesRead);
    QFETCH(bool, accepted);
    wr2040::Measurement measurement;
    QCOMPARE(wr2040::parseMeasurement(reply, measurement), accepted);
    QCOMPARE(measurement.read.size(), valuesRead);
    if (!accepted) {
        // A refused reply leaves no reflectances, even where its raw values stay in
        // measurement.read.
        QVERIFY(measurement.reflectances.isEmpty());
        return;
    }
    // The values 1, 2, 3, ... sent; 700 and 710 nm continue the straight line.
    QCOMPARE(measurement.reflectances.size(), wr2040::reflectanceCount);
    // The first value sent, 1, becomes 100. The band after the 30th is 2 * 30 - 29 = 31, thus
    // 3100, so one formula fits the extrapolated bands too.
    for (int band = 0; band < wr2040::reflectanceCount; ++band)
        QCOMPARE(measurement.reflectances[band], 100.0 * (band + 1));
}

void TestWr2040Reply::completeness_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("complete");
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("seven bytes") << reply(30).left(7) << false;
    // Eight bytes are enough to see status and length. A good head still has its values to come,
    // so the driver has to go on waiting.
    QTest::newRow("head of 30 values") << reply(30).left(8) << false;
    QTest::newRow("one byte short") << reply(30).left(10 + 4 * 30 - 1) << false;
    QTest::newRow("every value, no checksum") << reply(30).left(10 + 4 * 30) << true;
    // A head that already rules the reply out is complete at once: waiting for values would only
    // cost time. The same holds for a wrong type and for a length too small to hold values.
    QTest::newRow("refusing head") << reply(30, -1, 3).left(8) << true;
    QTest::newRow("other type") << reply(30).replace(2, 1, "\xA1").left(8) << true;
    QTest::newRow("length 1") << reply(30, 1).left(10) << true;
    // A huge announced length must not keep the reader waiting for bytes that never come; 10 + 4 *
    // 62 = 258 bytes are enough.
    QTest::newRow("length at its largest") << reply(62, 0xFFFFFFFF).left(10 + 4 * 62) << true;
}

void TestWr2040Reply::completeness()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, complete);
    QCOMPARE(wr2040::measurementReplyComplete(reply), complete);
}

QTEST_GUILESS_MAIN(TestWr2040Reply)
#include "TestWr2040Reply.moc"
